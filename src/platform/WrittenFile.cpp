#include "platform/WrittenFile.h"

#include "platform/FileNameBytes.h"
#include "platform/RaceWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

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

// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A file opened by looking at its path first.
struct LookedOpen {
    int fd = -1;
    int error = 0; // the open's own error; 0 when what it opened was refused
    WriteFailure failure;
    struct stat status { };
};

// Opens name, looked at just before, only if a regular file stands there
// still: a link put there meanwhile is not followed, a FIFO is not waited
// on, and a terminal does not become the program's own. The file stays
// non-blocking, which changes nothing for a regular file.
LookedOpen openLooked(const QByteArray& name, int flags, mode_t newMode = 0)
{
    LookedOpen opened;
    raceWindow(name);
    const int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, newMode);
    if (fd < 0) {
        opened.error = errno;
        opened.failure = failureOfError(opened.error);
        return opened;
    }
    if (::fstat(fd, &opened.status) != 0)
        opened.failure = failureOfError(errno);
    else if (!S_ISREG(opened.status.st_mode))
        opened.failure = failureOfMode(opened.status.st_mode);
    if (opened.failure.failed()) {
        ::close(fd);
        return opened;
    }
    opened.fd = fd;
    return opened;
}

// What stands at name instead of the file open at fd; nothing when it is that file.
WriteFailure standsInstead(int fd, const QByteArray& name)
{
    struct stat held { }, named{};
    if (::fstat(fd, &held) != 0)
        return failureOfError(errno);
    if (::lstat(name.constData(), &named) != 0)
        return failureOf(FileProblem::WriteFailed, errno);
    if (named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        return {};
    if (S_ISREG(named.st_mode))
        return failureOf(FileProblem::Taken, EEXIST);
    return failureOfMode(named.st_mode); // a link is no regular file either
}

// Writes the count bytes at fd's offset from on to the same offset of `to`.
bool copyBytes(int from, int to, off_t count, WriteFailure* failure)
{
    std::vector<char> buffer(size_t(1) << 20);
    for (off_t at = 0; at < count;) {
        const ssize_t got = ::pread(from, buffer.data(), size_t(std::min<off_t>(count - at, off_t(buffer.size()))), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return refuse(failure, failureOfError(got < 0 ? errno : EIO));
        for (ssize_t put = 0; put < got;) {
            const ssize_t written = ::pwrite(to, buffer.data() + put, size_t(got - put), at + put);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return refuse(failure, failureOfError(written < 0 ? errno : ENOSPC));
            put += written;
        }
        at += got;
    }
    return true;
}

const char* const AccessControlList = "system.posix_acl_access";

// The user's extended attributes and the access control list of the file
// at `from`, on the file open at `to`. Where one cannot be read or set
// (another file system's rules, no room), the new file goes without it.
void copyAttributes(const QByteArray& from, int to)
{
    QByteArray names;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::llistxattr(from.constData(), nullptr, 0);
        if (size <= 0)
            break;
        names.resize(size);
        const ssize_t got = ::llistxattr(from.constData(), names.data(), size_t(size));
        if (got >= 0) {
            names.resize(got);
            break;
        }
        names.clear(); // the list grew meanwhile: asked again
    }
    bool hasList = false;
    for (const QByteArray& name : names.split('\0')) {
        if (!name.startsWith("user.") && name != AccessControlList)
            continue;
        hasList = hasList || name == AccessControlList;
        const ssize_t size = ::lgetxattr(from.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            continue;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = ::lgetxattr(from.constData(), name.constData(), value.data(), size_t(size));
        if (got >= 0)
            ::fsetxattr(to, name.constData(), value.constData(), size_t(got), 0);
    }
    // A list the new file took from its folder's default is not the old file's.
    if (!hasList)
        ::fremovexattr(to, AccessControlList);
}

// Gives the file open at fd to this owner and group; where the user may not
// give it away, it keeps their own owner (as a new file would) and takes the
// group if the user belongs to it.
bool giveTo(int fd, uid_t owner, gid_t group)
{
    return ::fchown(fd, owner, group) == 0 || ::fchown(fd, uid_t(-1), group) == 0;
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
    target.device = st.st_dev;
    target.inode = st.st_ino;
    target.owner = st.st_uid;
    target.group = st.st_gid;
    return target;
}

int openForWriting(const QString& path, WriteMode mode, WriteFailure* failure, mode_t newMode)
{
    if (mode == WriteMode::New) {
        if (path.isEmpty() || path.contains(QChar(0)))
            return refuseDescriptor(failure, failureOf(FileProblem::NoFolder, ENOENT));
        // O_EXCL makes the file or fails: it never follows a link, never opens what stands there.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newMode);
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
        const int flags = O_WRONLY | (mode == WriteMode::Append ? O_APPEND : 0);
        const LookedOpen opened = target.exists ? openLooked(name, flags) : openLooked(name, flags | O_CREAT | O_EXCL, newMode);
        if (opened.error == EEXIST || opened.error == ELOOP)
            continue;
        if (opened.fd < 0)
            return refuseDescriptor(failure, opened.failure);
        if (::fcntl(opened.fd, F_SETFL, mode == WriteMode::Append ? O_APPEND : 0) != 0
            || (mode != WriteMode::Append && target.exists && ::ftruncate(opened.fd, 0) != 0)) {
            const int error = errno;
            ::close(opened.fd);
            return refuseDescriptor(failure, failureOfError(error));
        }
        if (failure)
            *failure = {};
        return opened.fd;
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

bool namesOpenFile(const QString& name, int fd, WriteFailure* failure)
{
    const WriteFailure instead = standsInstead(fd, QFile::encodeName(name));
    if (failure)
        *failure = instead;
    return !instead.failed();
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
        dropName();
        file_.close();
    }
}

bool ReplacingFile::fail(const QString& what, const WriteFailure& failure)
{
    return failAt(target_, what, failure);
}

bool ReplacingFile::failAt(const QString& path, const QString& what, const WriteFailure& failure)
{
    failure_ = failure;
    failedPath_ = path;
    error_ = QStringLiteral("%1%2（%3）").arg(what, path, writeFailureText(failure));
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
    // The set-user-ID and set-group-ID bits were given to the program that
    // stood there, not to whatever is written in its place: a root program
    // writing a file a user may lead it to through a link must not hand
    // them a program that runs as someone else.
    if (access_ == Access::Shared)
        mode = resolved_.exists ? resolved_.mode & 07777 & ~mode_t(S_ISUID | S_ISGID) : usualMode();
    const QByteArray folder = QFile::encodeName(QFileInfo(resolved_.path).absolutePath());
    // Naming the unnamed file at the end goes through /proc.
    if (!namedOnly && ::access("/proc/self/fd", X_OK) == 0) {
        switch (openUnnamed(folder, mode)) {
        case Unnamed::Opened: return true;
        case Unnamed::Refused: return false;
        case Unnamed::Unsupported: break;
        }
    }
    if (openNamed(mode))
        return true;
    // A folder the user may not write, around a file they may: the file is written where it is.
    if (resolved_.exists && (failure_.error == EACCES || failure_.error == EPERM))
        return openCopy();
    return false;
}

ReplacingFile::Unnamed ReplacingFile::openUnnamed(const QByteArray& folder, mode_t mode)
{
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return Unnamed::Unsupported; // the named way says why, where it fails too
    // Locked like a named one, for the moment it carries a name before the rename.
    WriteFailure why;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fchmod(fd, mode) != 0)
        why = failureOfError(errno);
    else if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        why = failureOf(FileProblem::WriteFailed, EBADF);
    if (why.failed()) {
        ::close(fd);
        fail(QStringLiteral("无法创建临时文件："), why);
        return Unnamed::Refused;
    }
    temporary_.clear();
    return Unnamed::Opened;
}

bool ReplacingFile::openNamed(mode_t mode)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray name = leftoverPrefix(resolved_.path) + "XXXXXX";
        const int fd = ::mkostemp(name.data(), O_CLOEXEC); // always mode 0600
        if (fd < 0)
            return fail(QStringLiteral("无法创建临时文件："), failureOfError(errno));
        // Until it is locked, another copy's sweep of dead leftovers may take
        // it for one: a file it holds locked, or removed before the lock, is
        // left to it and another one made.
        raceWindow(name);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error != EWOULDBLOCK && !standsInstead(fd, name).failed())
                ::unlink(name.constData());
            ::close(fd);
            if (error == EWOULDBLOCK)
                continue;
            return fail(QStringLiteral("无法创建临时文件："), failureOfError(error));
        }
        if (standsInstead(fd, name).failed()) {
            ::close(fd);
            continue;
        }
        WriteFailure why;
        if (::fchmod(fd, mode) != 0)
            why = failureOfError(errno);
        else if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
            why = failureOf(FileProblem::WriteFailed, EBADF);
        if (why.failed()) {
            ::unlink(name.constData());
            ::close(fd);
            return fail(QStringLiteral("无法创建临时文件："), why);
        }
        temporary_ = name;
        return true;
    }
    return fail(QStringLiteral("无法创建临时文件："), failureOfError(EWOULDBLOCK));
}

bool ReplacingFile::openCopy()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        QByteArray name = folder + "/mipoview-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.constData());
    }
    if (fd < 0)
        return fail(QStringLiteral("无法创建临时文件："), failureOfError(errno));
    if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(QStringLiteral("无法创建临时文件："), failureOf(FileProblem::WriteFailed, EBADF));
    }
    failure_ = {};
    error_.clear();
    failedPath_.clear();
    inPlace_ = true;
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
    if (inPlace_)
        return commitInPlace();
    const int fd = file_.handle();
    if (access_ == Access::Shared && resolved_.exists)
        keepOwnerAndAttributes(fd);
    if (flush_ != Flush::Later && ::fsync(fd) != 0)
        return fail(QStringLiteral("无法写入文件："), failureOfError(errno));
    if (temporary_.isEmpty() && !nameUnnamed())
        return false;
    // Only the file written takes the target's name: whatever else stands
    // at the temporary name now is not the program's, and stays there.
    raceWindow(temporary_);
    if (const WriteFailure instead = standsInstead(fd, temporary_); instead.failed()) {
        const QString at = QFile::decodeName(temporary_);
        temporary_.clear();
        file_.close();
        return failAt(at, QStringLiteral("无法保存文件："), instead);
    }
    // The file stays open, and so locked, until it has the target's name.
    WriteFailure why;
    if (!putInPlace(QFile::decodeName(temporary_), resolved_, &why)) {
        dropName();
        file_.close();
        return fail(QStringLiteral("无法替换文件："), why);
    }
    file_.close();
    temporary_.clear();
    committed_ = true;
    if (flush_ == Flush::Durable) {
        const QByteArray folder = QFile::encodeName(QFileInfo(resolved_.path).absolutePath());
        const Descriptor named(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (named.get() < 0 || ::fsync(named.get()) != 0)
            return fail(QStringLiteral("无法保存文件："), failureOfError(errno));
    }
    return true;
}

bool ReplacingFile::commitInPlace()
{
    const int copy = file_.handle();
    struct stat written { };
    if (::fstat(copy, &written) != 0)
        return fail(QStringLiteral("无法写入文件："), failureOfError(errno));
    const LookedOpen opened = openLooked(QFile::encodeName(resolved_.path), O_WRONLY);
    if (opened.fd < 0)
        return fail(QStringLiteral("无法写入文件："), opened.failure);
    const Descriptor target(opened.fd);
    // Another file put in its place meanwhile is not the one the user chose.
    if (opened.status.st_dev != resolved_.device || opened.status.st_ino != resolved_.inode)
        return fail(QStringLiteral("无法写入文件："), failureOf(FileProblem::Taken, EEXIST));
    // Room first, so that a full disk refuses before the file changes.
    if (written.st_size > 0 && ::fallocate(target.get(), FALLOC_FL_KEEP_SIZE, 0, written.st_size) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS)
        return fail(QStringLiteral("无法写入文件："), failureOfError(errno));
    WriteFailure why;
    if (!copyBytes(copy, target.get(), written.st_size, &why))
        return fail(QStringLiteral("无法写入文件："), why);
    if (::ftruncate(target.get(), written.st_size) != 0
        || ((opened.status.st_mode & (S_ISUID | S_ISGID)) != 0
            && ::fchmod(target.get(), opened.status.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID)) != 0)
        || (flush_ != Flush::Later && ::fsync(target.get()) != 0))
        return fail(QStringLiteral("无法写入文件："), failureOfError(errno));
    file_.close();
    committed_ = true;
    return true;
}

void ReplacingFile::keepOwnerAndAttributes(int fd) const
{
    const QByteArray old = QFile::encodeName(resolved_.path);
    struct stat st { }, mine{};
    if (::lstat(old.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return; // the rename looks at what stands there
    copyAttributes(old, fd);
    if (::fstat(fd, &mine) == 0 && (mine.st_uid != st.st_uid || mine.st_gid != st.st_gid))
        giveTo(fd, st.st_uid, st.st_gid);
}

void ReplacingFile::dropName()
{
    if (!temporary_.isEmpty() && file_.isOpen() && !standsInstead(file_.handle(), temporary_).failed())
        ::unlink(temporary_.constData());
    temporary_.clear();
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
        const LookedOpen opened = openLooked(path, O_RDONLY);
        if (opened.fd < 0)
            continue;
        const Descriptor held(opened.fd);
        // Only a file no writer holds, and still the one that was opened.
        if (opened.status.st_uid == ::geteuid() && ::flock(held.get(), LOCK_EX | LOCK_NB) == 0
            && !standsInstead(held.get(), path).failed())
            ::unlink(path.constData());
    }
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, WriteFailure* failure, ReplacingFile::Flush flush)
{
    ReplacingFile file(path, ReplacingFile::Access::Shared, flush);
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

bool folderTakesNewFiles(const QString& folder, WriteFailure* failure)
{
    const QByteArray name = QFile::encodeName(folder);
    int fd = ::open(name.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: one named for the moment of the look.
        QByteArray probe = name + "/.mipowrite-XXXXXX";
        fd = ::mkostemp(probe.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(probe.constData());
    }
    if (fd < 0)
        return refuse(failure, failureOfError(errno));
    ::close(fd);
    if (failure)
        *failure = {};
    return true;
}

bool letOwnerRun(const QString& path, WriteFailure* failure)
{
    const WriteTarget target = writeTarget(path);
    if (!target.ok())
        return refuse(failure, target.failure);
    if (!target.exists)
        return refuse(failure, failureOf(FileProblem::WriteFailed, ENOENT));
    const LookedOpen opened = openLooked(QFile::encodeName(target.path), O_RDONLY);
    if (opened.fd < 0)
        return refuse(failure, opened.failure);
    const Descriptor file(opened.fd);
    if (::fchmod(file.get(), (opened.status.st_mode & 07777) | S_IXUSR) != 0)
        return refuse(failure, failureOfError(errno));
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
