#pragma once

#include "platform/FileProblem.h"

#include <QFile>
#include <QString>

struct stat;

namespace mipo::platform {

// Opens `path` for reading only when it is a regular file; false, and
// *problem (when given) says why, otherwise. Nothing but a regular file is
// ever opened: a named pipe would hold the window until someone writes to it,
// and opening some devices does something. *info (when given) receives the
// open file's status.
bool openRegularFile(QFile& file, const QString& path, struct stat* info = nullptr, FileProblem* problem = nullptr);
// The same, the file closed again: None for a regular file that can be read.
FileProblem regularFileProblem(const QString& path);
// What the error of a failed look at a path, or of a failed open, says.
FileProblem fileProblemOf(int error);

} // namespace mipo::platform
