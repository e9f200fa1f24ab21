#pragma once

#include <QFile>
#include <QString>

struct stat;

namespace mipo::collections {

// Opens `path` for reading only when it is a regular file. The file is opened
// without waiting, so a named pipe given a collection's or project's name is
// refused at once instead of hanging the window until someone writes to it.
// *info (when given) receives the open file's status.
bool openRegularFile(QFile& file, const QString& path, struct stat* info = nullptr);

} // namespace mipo::collections
