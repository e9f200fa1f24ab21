#include "platform/RunFolder.h"

#include "platform/TempFolders.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mipo::platform {
namespace {

constexpr char LockName[] = "lock";
// Taken while a folder is being made and while dead runs' folders are swept,
// so that a sweep never sees a new folder before its lock is held.
constexpr char GuardName[] = "runs.lock";
const QByteArray FolderPrefix = QByteArrayLiteral("run-");

RunFolder* currentFolder = nullptr;

QString systemError(const QString& what)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

bool ownedByUs(const struct stat& st)
{
    return st.st_uid == ::getuid();
}

bool lockExclusive(int fd, int flags)
{
    int r;
    do
        r = ::flock(fd, LOCK_EX | flags);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

std::vector<QByteArray> entriesOf(int folderFd)
{
    std::vector<QByteArray> names;
    const int fd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0); // the stream takes this one over
    if (fd < 0)
        return names;
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return names;
    }
    ::rewinddir(dir.get());
    while (const dirent* e = ::readdir(dir.get()))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    return names;
}

// Unlinks everything in a run folder but subfolders: a link goes as a link,
// whatever it points to.
void removeContents(int folderFd)
{
    for (const QByteArray& name : entriesOf(folderFd)) {
        struct stat st { };
        if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
            ::unlinkat(folderFd, name.constData(), 0);
    }
}

// Empties the run folder open as folderFd and removes it from its parent,
// provided the parent's entry still is that folder.
void removeFolder(int parentFd, const QByteArray& name, int folderFd)
{
    removeContents(folderFd);
    struct stat opened { };
    struct stat named { };
    if (::fstat(folderFd, &opened) == 0 && ::fstatat(parentFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR);
}

// Removes the folders of runs whose lock nobody holds any more. Called with
// the guard held.
void sweepDeadRuns(int parentFd)
{
    for (const QByteArray& name : entriesOf(parentFd)) {
        if (!name.startsWith(FolderPrefix))
            continue;
        RunFolder::Fd folder(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st { };
        if (!folder || ::fstat(folder.get(), &st) != 0 || !S_ISDIR(st.st_mode) || !ownedByUs(st))
            continue;
        // O_NONBLOCK: a pipe in the lock's place must not stop the start.
        RunFolder::Fd lock(::openat(folder.get(), LockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat ls { };
        if (!lock || ::fstat(lock.get(), &ls) != 0 || !S_ISREG(ls.st_mode) || !ownedByUs(ls))
            continue;
        if (!lockExclusive(lock.get(), LOCK_NB))
            continue; // its run is alive
        removeFolder(parentFd, name, folder.get());
    }
}

QByteArray randomFolderName()
{
    static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = FolderPrefix;
    for (int i = 0; i < 10; ++i)
        name += digits[QRandomGenerator::system()->bounded(static_cast<int>(sizeof digits - 1))];
    return name;
}

} // namespace

void RunFolder::Fd::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

RunFolder::RunFolder()
{
    if (!make()) {
        lockFd_.reset();
        folderFd_.reset();
        parentFd_.reset();
        path_.clear();
    }
}

RunFolder::~RunFolder()
{
    if (currentFolder == this)
        currentFolder = nullptr;
    remove();
}

bool RunFolder::make()
{
    const QString parent = TempFolders::privateFolder(&error_);
    if (parent.isEmpty())
        return false;
    // Everything below works on descriptors: once open, the folders cannot
    // be swapped for others under their names.
    parentFd_.reset(::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st { };
    if (!parentFd_ || ::fstat(parentFd_.get(), &st) != 0) {
        error_ = systemError(QStringLiteral("cannot open %1").arg(parent));
        return false;
    }
    if (!ownedByUs(st) || (st.st_mode & 077) != 0) {
        error_ = QStringLiteral("%1 is not private").arg(parent);
        return false;
    }

    const Fd guard(::openat(parentFd_.get(), GuardName, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat gs { };
    if (!guard || ::fstat(guard.get(), &gs) != 0 || !S_ISREG(gs.st_mode) || !ownedByUs(gs) || !lockExclusive(guard.get(), 0)) {
        error_ = systemError(QStringLiteral("cannot lock %1/%2").arg(parent, QLatin1String(GuardName)));
        return false;
    }
    sweepDeadRuns(parentFd_.get());

    for (int attempt = 0;; ++attempt) {
        name_ = randomFolderName();
        if (::mkdirat(parentFd_.get(), name_.constData(), 0700) == 0)
            break;
        if (errno != EEXIST || attempt == 100) {
            error_ = systemError(QStringLiteral("cannot create a folder in %1").arg(parent));
            return false;
        }
    }
    path_ = parent + QLatin1Char('/') + QFile::decodeName(name_);
    folderFd_.reset(::openat(parentFd_.get(), name_.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // The mode must not depend on the umask.
    if (!folderFd_ || ::fchmod(folderFd_.get(), 0700) != 0) {
        error_ = systemError(QStringLiteral("cannot open %1").arg(path_));
        if (folderFd_)
            removeFolder(parentFd_.get(), name_, folderFd_.get());
        return false;
    }
    lockFd_.reset(::openat(folderFd_.get(), LockName, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lockFd_ || !lockExclusive(lockFd_.get(), LOCK_NB)) {
        error_ = systemError(QStringLiteral("cannot lock %1").arg(path_));
        removeFolder(parentFd_.get(), name_, folderFd_.get());
        return false;
    }
    return true;
}

void RunFolder::remove()
{
    if (!isValid())
        return;
    // The lock is held until the folder is gone, so no start sweeps it meanwhile.
    removeFolder(parentFd_.get(), name_, folderFd_.get());
    lockFd_.reset();
    folderFd_.reset();
    parentFd_.reset();
}

void RunFolder::makeCurrent()
{
    currentFolder = this;
}

QString RunFolder::current()
{
    if (currentFolder)
        return currentFolder->path();
    static RunFolder ownFolder;
    return ownFolder.path();
}

} // namespace mipo::platform
