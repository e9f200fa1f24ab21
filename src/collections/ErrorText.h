#pragma once

#include <QString>

class QFileDevice;

namespace mipo::collections {

// What went wrong with a file, in words a user of the program reads: the
// system's own texts are English, and the messages around them are not.
QString systemErrorText(int error);
QString fileErrorText(const QFileDevice& file);

} // namespace mipo::collections
