#include "platform/WrittenFile.h"

#include "platform/FileNameBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mipo::platform {
namespace {

std::atomic<bool> namedOnly{false};

const char* const LeftoverMark = ".mipowrite-";
// The characters mkostemp and the naming of an unnamed file put after the mark.
constexpr qsizetype LeftoverRandom = 6;

WriteFailure failureOf(FileProblem problem, int error = 0)
{
    return {problem, error};
}

// What the error of a failed stat, open or rename says about the write.
WriteFailure failureOfError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return failureOf(FileProblem::Unwritable, error);
    case ENOENT:
    case ENOTDIR: return failureOf(FileProblem::NoFolder, error);
    case EISDIR: return failureOf(FileProblem::Folder, error);
    case ELOOP: return failureOf(FileProblem::LinkToNothing, error);
    case ENXIO:
    case ENODEV: return failureOf(FileProblem::NotAFile, error);
    case EEXIST: return failureOf(FileProblem::Taken, error);
    default: return failureOf(FileProblem::WriteFailed, error);
    }
}

// What an entry that is no regular file is to a writer.
WriteFailure failureOfMode(mode_t mode)
{
    return failureOf(S_ISDIR(mode) ? FileProblem::Folder : FileProblem::NotAFile);
}

bool refuse(WriteFailure* failure, const WriteFailure& why)
{
    if (failure)
        *failure = why;
    return false;
}

int refuseDescriptor(WriteFailure* failure, const WriteFailure& why)
{
    refuse(failure, why);
    return -1;
}

// The start of a leftover's name beside a file of this name: the name, cut
// on whole characters where it is so long that the leftover's name would not
// fit the file system, and the mark.
QString leftoverNamePrefix(const QString& fileName)
{
    const qsizetype room = FileNameMax - FileNameBytes(QLatin1String(LeftoverMark)) - LeftoverRandom;
    return CutFileName(fileName, room) + QLatin1String(LeftoverMark);
}

QByteArray leftoverPrefix(const QString& target)
{
    const qsizetype nameStart = target.lastIndexOf(QLatin1Char('/')) + 1;
    return QFile::encodeName(target.left(nameStart) + leftoverNamePrefix(target.mid(nameStart)));
}

mode_t usualMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes all of the bytes, or says why not.
bool writeAll(int fd, const char* data, qsizetype length, WriteFailure* failure)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, size_t(length));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return refuse(failure, failureOfError(written < 0 ? errno : ENOSPC));
        data += written;
        length -= written;
    }
    return true;
}

} // namespace

QString systemErrorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("没有访问权限");
    case ENOENT: return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR: return QStringLiteral("路径中有一部分不是文件夹");
    case EISDIR: return QStringLiteral("这是一个文件夹");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘空间不足");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case EIO: return QStringLiteral("磁盘读写出错");
    case EFBIG: return QStringLiteral("文件太大");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case EMFILE:
    case ENFILE: return QStringLiteral("打开的文件太多");
    default: return QStringLiteral("系统错误 %1").arg(error);
    }
}

QString writeFailureText(const WriteFailure& failure)
{
    static const FileProblemWords words{
        .read =
            {
                // A file read before it is written anew that is not there holds nothing yet: no failure.
                .missing = {},
                .folder = QStringLiteral("这是一个文件夹"),
                .notAFile = QStringLiteral("这不是普通文件"),
                .unreadable = QStringLiteral("没有权限读取"),
                .openFailed = QStringLiteral("读取时出错"),
            },
        .linkToNothing = QStringLiteral("这是一个链接，它指向的文件不存在"),
        .taken = QStringLiteral("这个名称已经被占用"),
        .noFolder = QStringLiteral("所在的文件夹不存在"),
        .unwritable = QStringLiteral("没有权限写入"),
        .writeFailed = QStringLiteral("系统错误"),
    };
    if (failure.problem == FileProblem::WriteFailed && failure.error != 0)
        return systemErrorText(failure.error);
    return words.of(failure.problem);
}

QString writeFailureCause(const WriteFailure& failure)
{
    const QString cause = fileProblemCause(failure.problem);
    if (failure.problem == FileProblem::WriteFailed && failure.error != 0)
        return QStringLiteral("%1 %2").arg(cause).arg(failure.error);
    return cause;
}

WriteTarget writeTarget(const QString& path)
{
    WriteTarget target;
    target.path = path;
    // A NUL would end the name the system sees early: another file.
    if (path.isEmpty() || path.contains(QChar(0))) {
        target.failure = failureOf(FileProblem::NoFolder, ENOENT);
        return target;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat st { };
    if (::lstat(name.constData(), &st) != 0) {
        if (errno != ENOENT) {
            target.failure = failureOfError(errno);
            return target;
        }
        // Nothing there: the folder it goes in has to be one.
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        if (::stat(folder.constData(), &st) != 0)
            target.failure = failureOfError(errno);
        else if (!S_ISDIR(st.st_mode))
            target.failure = failureOf(FileProblem::NoFolder, ENOTDIR);
        return target;
    }
    if (S_ISLNK(st.st_mode)) {
        if (::stat(name.constData(), &st) != 0) {
            const int error = errno;
            target.failure = error == ENOENT || error == ENOTDIR || error == ELOOP ? failureOf(FileProblem::LinkToNothing, error)
                                                                                   : failureOfError(error);
            return target;
        }
        if (!S_ISREG(st.st_mode)) {
            target.failure = failureOfMode(st.st_mode);
            return target;
        }
        // The file itself, by a path without links, so that its replacement
        // is written beside it and the rename lands on it, not on the link.
        char* real = ::realpath(name.constData(), nullptr);
        if (!real) {
            target.failure = failureOfError(errno);
            return target;
        }
        target.path = QFile::decodeName(real);
        std::free(real);
    } else if (!S_ISREG(st.st_mode)) {
        target.failure = failureOfMode(st.st_mode);
        return target;
    }
    target.exists = true;
    target.mode = st.st_mode;
    return target;
}

int openForWriting(const QString& path, WriteMode mode, WriteFailure* failure, mode_t newMode)
{
    constexpr int Flags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    if (mode == WriteMode::New) {
        if (path.isEmpty() || path.contains(QChar(0)))
            return refuseDescriptor(failure, failureOf(FileProblem::NoFolder, ENOENT));
        // O_EXCL makes the file or fails: it never follows a link, never opens what stands there.
        const int fd = ::open(QFile::encodeName(path).constData(), Flags | O_CREAT | O_EXCL, newMode);
        if (fd < 0)
            return refuseDescriptor(failure, failureOfError(errno));
        if (failure)
            *failure = {};
        return fd;
    }
    // Looked at again when something came between the look and the open.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const WriteTarget target = writeTarget(path);
        if (!target.ok())
            return refuseDescriptor(failure, target.failure);
        if (mode == WriteMode::OwnEmpty && target.path != path)
            return refuseDescriptor(failure, failureOf(FileProblem::NotAFile));
        const QByteArray name = QFile::encodeName(target.path);
        const int flags = Flags | O_NONBLOCK | (mode == WriteMode::Append ? O_APPEND : 0);
        const int fd =
            target.exists ? ::open(name.constData(), flags) : ::open(name.constData(), flags | O_CREAT | O_EXCL, newMode);
        if (fd < 0) {
            if (errno == EEXIST || errno == ELOOP)
                continue;
            return refuseDescriptor(failure, failureOfError(errno));
        }
        // Without waiting, and its status taken from what was opened, in
        // case a FIFO took the file's place meanwhile.
        struct stat st { };
        WriteFailure why;
        if (::fstat(fd, &st) != 0)
            why = failureOfError(errno);
        else if (!S_ISREG(st.st_mode))
            why = failureOfMode(st.st_mode);
        else if (::fcntl(fd, F_SETFL, mode == WriteMode::Append ? O_APPEND : 0) != 0
                 || (mode != WriteMode::Append && target.exists && ::ftruncate(fd, 0) != 0))
            why = failureOfError(errno);
        if (why.failed()) {
            ::close(fd);
            return refuseDescriptor(failure, why);
        }
        if (failure)
            *failure = {};
        return fd;
    }
    return refuseDescriptor(failure, failureOf(FileProblem::Taken, EEXIST));
}

bool openFileForWriting(QFile& file, const QString& path, WriteMode mode, WriteFailure* failure, mode_t newMode)
{
    file.close();
    file.setFileName(path);
    const int fd = openForWriting(path, mode, failure, newMode);
    if (fd < 0)
        return false;
    const QIODevice::OpenMode how = QIODevice::WriteOnly | (mode == WriteMode::Append ? QIODevice::Append : QIODevice::NotOpen);
    if (!file.open(fd, how, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        // A new file was made here for this write alone: it goes with it.
        if (mode == WriteMode::New)
            ::unlink(QFile::encodeName(path).constData());
        return refuse(failure, failureOf(FileProblem::WriteFailed, EBADF));
    }
    return true;
}

bool putInPlace(const QString& finished, const WriteTarget& target, WriteFailure* failure)
{
    const QByteArray from = QFile::encodeName(finished);
    const QByteArray to = QFile::encodeName(target.path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const WriteTarget now = writeTarget(target.path);
        if (!now.ok())
            return refuse(failure, now.failure);
        // A link that came meanwhile would be replaced itself, not what it leads to.
        if (now.path != target.path)
            return refuse(failure, failureOf(FileProblem::Taken, EEXIST));
        if (now.exists) {
            if (::rename(from.constData(), to.constData()) == 0)
                return true;
            return refuse(failure, failureOfError(errno));
        }
        // Nothing there: whatever comes meanwhile is not replaced unseen.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        // A file system that cannot refuse to replace: the look just taken stands.
        if (errno == EINVAL || errno == ENOSYS) {
            if (::rename(from.constData(), to.constData()) == 0)
                return true;
        }
        return refuse(failure, failureOfError(errno));
    }
    return refuse(failure, failureOf(FileProblem::Taken, EEXIST));
}

void ReplacingFile::setNamedOnly(bool only)
{
    namedOnly = only;
}

ReplacingFile::ReplacingFile(const QString& target, Access access, Flush flush)
    : target_(target)
    , access_(access)
    , flush_(flush)
{
}

ReplacingFile::~ReplacingFile()
{
    if (!committed_ && file_.isOpen()) {
        file_.close();
        if (!temporary_.isEmpty())
            ::unlink(temporary_.constData());
    }
}

bool ReplacingFile::fail(const QString& what, const WriteFailure& failure)
{
    failure_ = failure;
    error_ = QStringLiteral("%1%2（%3）").arg(what, target_, writeFailureText(failure));
    return false;
}

bool ReplacingFile::open()
{
    resolved_ = writeTarget(target_);
    if (!resolved_.ok())
        return fail(QStringLiteral("无法写入文件："), resolved_.failure);
    const QByteArray name = QFile::encodeName(resolved_.path);
    // A file the user may not write is not replaced either, though its folder would let us.
    if (resolved_.exists && ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
        return fail(QStringLiteral("无法写入文件："), failureOfError(errno));
    removeDeadLeftovers();
    mode_t mode = 0600;
    if (access_ == Access::Shared)
        mode = resolved_.exists ? resolved_.mode & 07777 : usualMode();
    const QByteArray folder = QFile::encodeName(QFileInfo(resolved_.path).absolutePath());
    // Naming the unnamed file at the end goes through /proc.
    if (!namedOnly && ::access("/proc/self/fd", X_OK) == 0 && openUnnamed(folder, mode))
        return true;
    return openNamed(mode);
}

bool ReplacingFile::openUnnamed(const QByteArray& folder, mode_t mode)
{
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Locked like a named one, for the moment it carries a name before the rename.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fchmod(fd, mode) != 0
        || !file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    temporary_.clear();
    return true;
}

bool ReplacingFile::openNamed(mode_t mode)
{
    temporary_ = leftoverPrefix(resolved_.path) + "XXXXXX";
    const int fd = ::mkostemp(temporary_.data(), O_CLOEXEC); // always mode 0600
    if (fd < 0) {
        const int saved = errno;
        temporary_.clear();
        return fail(QStringLiteral("无法创建临时文件："), failureOfError(saved));
    }
    // The lock tells the next writer that this file is still being written.
    ::flock(fd, LOCK_EX | LOCK_NB);
    ::fchmod(fd, mode);
    if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(temporary_.constData());
        temporary_.clear();
        return fail(QStringLiteral("无法创建临时文件："), failureOf(FileProblem::WriteFailed, EBADF));
    }
    return true;
}

bool ReplacingFile::nameUnnamed()
{
    const QByteArray source = "/proc/self/fd/" + QByteArray::number(file_.handle());
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = leftoverPrefix(resolved_.path);
        const quint32 r = QRandomGenerator::system()->generate();
        name += QByteArray::number(r, 36).rightJustified(LeftoverRandom, '0').right(LeftoverRandom);
        if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = name;
            return true;
        }
        if (errno != EEXIST)
            return fail(QStringLiteral("无法保存文件："), failureOfError(errno));
    }
    return fail(QStringLiteral("无法保存文件："), failureOfError(EEXIST));
}

bool ReplacingFile::commit()
{
    if (!file_.isOpen())
        return false;
    if (!file_.flush())
        return fail(QStringLiteral("无法写入文件："), failureOf(FileProblem::WriteFailed, errno != 0 ? errno : EIO));
    if (flush_ == Flush::ToDisk && ::fsync(file_.handle()) != 0)
        return fail(QStringLiteral("无法写入文件："), failureOfError(errno));
    if (temporary_.isEmpty() && !nameUnnamed())
        return false;
    // The file stays open, and so locked, until it has the target's name.
    WriteFailure why;
    if (!putInPlace(QFile::decodeName(temporary_), resolved_, &why)) {
        file_.close();
        ::unlink(temporary_.constData());
        temporary_.clear();
        return fail(QStringLiteral("无法替换文件："), why);
    }
    file_.close();
    committed_ = true;
    return true;
}

void ReplacingFile::removeDeadLeftovers() const
{
    const QFileInfo info(resolved_.path);
    const QString prefix = leftoverNamePrefix(info.fileName());
    const QDir folder(info.absolutePath());
    // Regular files only: a FIFO, device or socket of such a name is never opened.
    const QStringList names = folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (name.size() != prefix.size() + LeftoverRandom)
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {
        }, named{};
        // Only a file no writer holds, and still the one that was opened.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev
            && named.st_ino == opened.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, WriteFailure* failure)
{
    ReplacingFile file(path, ReplacingFile::Access::Shared);
    if (!file.open())
        return refuse(failure, file.failure());
    if (!writeAll(file.device().handle(), bytes.constData(), bytes.size(), failure))
        return false;
    if (!file.commit())
        return refuse(failure, file.failure());
    if (failure)
        *failure = {};
    return true;
}

} // namespace mipo::platform

namespace mipo::platform {

WriteFailure writeFailureOfError(int error)
{
    return failureOfError(error);
}

} // namespace mipo::platform
