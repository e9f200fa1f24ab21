#include "collections/ReplacingFile.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace mipo::collections {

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
    const int fd = ::mkstemp(temporary_.data()); // always mode 0600
    if (fd < 0)
        return fail(QStringLiteral("cannot create a file beside"));
    if (access_ == Access::Shared) {
        struct stat st { };
        mode_t mode;
        if (::stat(QFile::encodeName(target_).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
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

bool ReplacingFile::commit()
{
    if (!file_.flush())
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
