#include "collections/ReplacingFile.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mipo::collections {

ReplacingFile::ReplacingFile(const QString& target, Durability durability) : target_(target), durability_(durability)
{
    // Replace what a link points at, not the link.
    if (const QFileInfo info(target); info.isSymLink())
        target_ = info.symLinkTarget();
}

ReplacingFile::~ReplacingFile()
{
    if (!committed_ && file_.isOpen()) {
        file_.close();
        ::unlink(temporary_.constData());
    }
}

bool ReplacingFile::fail(const QString& what)
{
    error_ = QStringLiteral("%1 %2: %3").arg(what, target_, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool ReplacingFile::open()
{
    temporary_ = QFile::encodeName(target_) + ".XXXXXX";
    const int fd = ::mkstemp(temporary_.data());
    if (fd < 0)
        return fail(QStringLiteral("cannot create a file beside"));
    // mkstemp makes the file private; a collection gets the usual mode of a
    // new file (or keeps the mode of the file it replaces), a work file stays private.
    if (durability_ == Durability::Durable) {
        struct stat st {};
        mode_t mode;
        if (::stat(QFile::encodeName(target_).constData(), &st) == 0) {
            mode = st.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::fchmod(fd, mode);
    }
    if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(temporary_.constData());
        error_ = file_.errorString();
        return false;
    }
    return true;
}

void ReplacingFile::startWriteBack()
{
    if (durability_ != Durability::Durable || !file_.flush())
        return;
    const int64_t end = file_.pos();
    if (end > writeBackStarted_)
        ::sync_file_range(file_.handle(), writeBackStarted_, end - writeBackStarted_, SYNC_FILE_RANGE_WRITE);
    writeBackStarted_ = end;
}

bool ReplacingFile::commit()
{
    if (!file_.flush())
        return fail(QStringLiteral("cannot write"));
    if (durability_ == Durability::Durable && ::fdatasync(file_.handle()) != 0)
        return fail(QStringLiteral("cannot write"));
    file_.close();
    if (::rename(temporary_.constData(), QFile::encodeName(target_).constData()) != 0) {
        const int saved = errno;
        ::unlink(temporary_.constData());
        errno = saved;
        return fail(QStringLiteral("cannot replace"));
    }
    committed_ = true;
    return true;
}

} // namespace mipo::collections
