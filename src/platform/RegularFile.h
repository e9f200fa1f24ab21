#pragma once

#include <QFile>
#include <QString>

struct stat;

namespace mipo::platform {

// Why a path the user gave cannot be read as a file. Every place that opens
// one (the player, the collection readers, the DIY page, the library) takes
// the cause from here and says it in its own words; whether the bytes then
// make sense (a damaged file) is for each reader to judge.
enum class FileProblem {
    None,
    Missing,    // nothing there, a link to nothing, or a path through something that is no folder
    Folder,     // a folder
    NotAFile,   // a pipe, a device, a socket: anything else that is no regular file
    Unreadable, // the system refuses to let us read it (no permission), also when a folder on
                // the way cannot be searched, so that whether it is there is not known
    OpenFailed, // the system could not open it for a reason of its own (a failing disk, too
                // many files open): nobody's permission, and the file may well be fine
};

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
// The cause in plain words for the trace.
QString fileProblemCause(FileProblem problem);

} // namespace mipo::platform
