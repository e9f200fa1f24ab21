#include "platform/RegularFile.h"

#include "platform/RaceWindow.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mipo::platform {

namespace {

// What an entry's status says about reading it as a file.
FileProblem problemOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileProblem::None;
    return S_ISDIR(mode) ? FileProblem::Folder : FileProblem::NotAFile;
}

bool refuse(FileProblem* problem, FileProblem why)
{
    if (problem)
        *problem = why;
    return false;
}

} // namespace

bool openRegularFile(QFile& file, const QString& path, struct stat* info, FileProblem* problem)
{
    file.close();
    file.setFileName(path);
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened, so that only a regular file ever is.
    struct stat st { };
    if (::stat(name.constData(), &st) != 0)
        return refuse(problem, fileProblemOf(errno));
    if (const FileProblem kind = problemOf(st.st_mode); kind != FileProblem::None)
        return refuse(problem, kind);
    // Without waiting, and its status taken again from what was opened, in
    // case a pipe took the file's place meanwhile; nor does a terminal put
    // there become the program's own. O_NONBLOCK has no effect on the reads
    // of a regular file.
    raceWindow(name);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(problem, fileProblemOf(errno));
    FileProblem why = ::fstat(fd, &st) == 0 ? problemOf(st.st_mode) : fileProblemOf(errno);
    if (why == FileProblem::None && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        why = FileProblem::OpenFailed;
    if (why != FileProblem::None) {
        ::close(fd);
        return refuse(problem, why);
    }
    if (info)
        *info = st;
    if (problem)
        *problem = FileProblem::None;
    return true;
}

FileProblem fileProblemOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return FileProblem::Missing;
    case EACCES:
    case EPERM: return FileProblem::Unreadable;
    default: return FileProblem::OpenFailed;
    }
}

FileProblem regularFileProblem(const QString& path)
{
    QFile file;
    FileProblem problem = FileProblem::None;
    openRegularFile(file, path, nullptr, &problem);
    return problem;
}

} // namespace mipo::platform
