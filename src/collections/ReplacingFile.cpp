/*
 * Carries out the replace-on-commit write. open() first clears dead leftovers of earlier writers
 * and picks the new file's mode, then tries an unnamed O_TMPFILE file in the target's folder and
 * falls back to a locked, named one. The caller writes through device(). commit() flushes, gives
 * an unnamed file a leftover-style name through its /proc link, and renames it over the target.
 * temporary_ and committed_ carry the state between these calls, and the destructor discards an
 * open file that was never committed.
 */
#include "collections/ReplacingFile.h"

#include "collections/ErrorText.h"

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

namespace mipo::collections {
namespace {

// Process-wide and read on every open(); it is atomic, so a test may set it from any thread.
std::atomic<bool> namedOnly{false};

const char* const LeftoverMark = ".mipowrite-";

// Shared by the named temporaries and by removeDeadLeftovers, so both agree on which names are
// leftovers: for example "/a/b.pmi" gives "/a/b.pmi.mipowrite-".
QByteArray leftoverPrefix(const QString& target)
{
    return QFile::encodeName(target) + LeftoverMark;
}

} // namespace

void ReplacingFile::setNamedOnly(bool only)
{
    namedOnly = only;
}

ReplacingFile::ReplacingFile(const QString& target, Access access)
    : target_(target)
    , access_(access)
{
    // Replace what a link points at, not the link.
    if (const QFileInfo info(target); info.isSymLink())
        target_ = info.symLinkTarget();
}

ReplacingFile::~ReplacingFile()
{
    // After a failed commit the file is already closed and unlinked, so this only runs when commit
    // was never reached. An unnamed file with no name vanishes when it is closed.
    if (!committed_ && file_.isOpen()) {
        file_.close();
        if (!temporary_.isEmpty())
            ::unlink(temporary_.constData());
    }
}

bool ReplacingFile::fail(const QString& what, int error)
{
    // For example "无法保存文件：<target>（<system text>）".
    error_ = QStringLiteral("%1%2（%3）").arg(what, target_, systemErrorText(error));
    return false;
}

bool ReplacingFile::open()
{
    removeDeadLeftovers();
    mode_t mode = 0600;
    if (access_ == Access::Shared) {
        struct stat st { };
        if (::stat(QFile::encodeName(target_).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            // The low 12 bits keep the setuid, setgid and sticky bits along with the permissions.
            mode = st.st_mode & 07777;
        } else {
            // The umask can only be read by setting it, so it is put back at once. A mask of 022
            // gives 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(target_).absolutePath());
    // Naming the unnamed file at the end goes through /proc.
    if (!namedOnly && ::access("/proc/self/fd", X_OK) == 0 && openUnnamed(folder, mode))
        return true;
    return openNamed(mode);
}

bool ReplacingFile::openUnnamed(const QByteArray& folder, mode_t mode)
{
    // O_TMPFILE takes the folder, not a file name; the mode given here is replaced by fchmod
    // below.
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Locked like a named one, for the moment it carries a name before the rename.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fchmod(fd, mode) != 0
        || !file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // An empty temporary_ is what tells commit() that the file still needs a name.
    temporary_.clear();
    return true;
}

bool ReplacingFile::openNamed(mode_t mode)
{
    temporary_ = leftoverPrefix(target_) + "XXXXXX";
    // mkostemp replaces the XXXXXX in place, inside temporary_'s own buffer, which is why data()
    // is passed.
    const int fd = ::mkostemp(temporary_.data(), O_CLOEXEC); // always mode 0600
    if (fd < 0) {
        const int saved = errno;
        temporary_.clear();
        return fail(QStringLiteral("无法创建临时文件："), saved);
    }
    // The lock tells the next writer that this file is still being written.
    ::flock(fd, LOCK_EX | LOCK_NB);
    ::fchmod(fd, mode);
    if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(temporary_.constData());
        temporary_.clear();
        error_ = QStringLiteral("无法创建临时文件：%1（%2）").arg(target_, fileErrorText(file_));
        return false;
    }
    return true;
}

bool ReplacingFile::nameUnnamed()
{
    // Linking through the /proc entry with AT_SYMLINK_FOLLOW links the open file itself, not the
    // /proc symlink.
    const QByteArray source = "/proc/self/fd/" + QByteArray::number(file_.handle());
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = leftoverPrefix(target_);
        const quint32 r = QRandomGenerator::system()->generate();
        // Base 36, padded and cut to exactly six characters: r = 35 gives "00000z". That length is
        // the one removeDeadLeftovers accepts.
        name += QByteArray::number(r, 36).rightJustified(6, '0').right(6);
        if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = name;
            return true;
        }
        // EEXIST means only that the random name is taken, so another is tried, up to 100 times.
        if (errno != EEXIST)
            return fail(QStringLiteral("无法保存文件："), errno);
    }
    return fail(QStringLiteral("无法保存文件："), EEXIST);
}

bool ReplacingFile::commit()
{
    // This pushes only QFile's buffer to the descriptor; there is no fsync.
    if (!file_.flush()) {
        error_ = QStringLiteral("无法写入文件：%1（%2）").arg(target_, fileErrorText(file_));
        return false;
    }
    if (temporary_.isEmpty() && !nameUnnamed())
        return false;
    // The file stays open, and so locked, until it has the target's name.
    if (::rename(temporary_.constData(), QFile::encodeName(target_).constData()) != 0) {
        const int saved = errno;
        // Closing drops the lock, and unlinking removes the named copy, so nothing of this write
        // is left.
        file_.close();
        ::unlink(temporary_.constData());
        return fail(QStringLiteral("无法替换文件："), saved);
    }
    // The lock is released only now, after the file carries the target's name.
    file_.close();
    committed_ = true;
    return true;
}

void ReplacingFile::removeDeadLeftovers() const
{
    const QFileInfo info(target_);
    const QString prefix = info.fileName() + QLatin1String(LeftoverMark);
    const QDir folder(info.absolutePath());
    const QStringList names =
        folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        // Only the exact prefix plus a six-character suffix is a leftover; any longer or shorter
        // name is left alone.
        if (name.size() != prefix.size() + 6)
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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

} // namespace mipo::collections
