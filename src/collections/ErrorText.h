#pragma once

#include <QString>

class QFileDevice;

namespace mipo::collections {

// What went wrong with a file, in words a user of the program reads: the
// system's own texts are English, and the messages around them are not.
// (platform::systemErrorText says a system error number.)
QString fileErrorText(const QFileDevice& file);

} // namespace mipo::collections
