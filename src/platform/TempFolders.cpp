#include "platform/TempFolders.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace mipo::platform {
namespace {

QString fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return {};
}

} // namespace

QString TempFolders::privateFolder(QString* error)
{
    const QString path = QDir::tempPath() + QStringLiteral("/mipoview-") + QString::number(getuid());
    const QByteArray native = QFile::encodeName(path);

    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(error, QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));

    // Whoever created it, it must be ours and nobody else's before we put
    // anything in it: a folder planted by another user, or a link to one,
    // would let them swap the files we are about to play.
    struct stat st { };
    if (::lstat(native.constData(), &st) != 0)
        return fail(error, QStringLiteral("cannot inspect %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISDIR(st.st_mode))
        return fail(error, QStringLiteral("%1 is not a folder").arg(path));
    if (st.st_uid != getuid())
        return fail(error, QStringLiteral("%1 belongs to another user").arg(path));
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return fail(error, QStringLiteral("cannot make %1 private: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return path;
}

void TempFolders::provideRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return;
    const QString path = folder + QStringLiteral("/runtime");
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return;
    // Inside our own private folder, so only a folder of ours can stand
    // there; its mode is kept as the runtime folder's rules want it.
    struct stat st { };
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return;
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", native);
}

} // namespace mipo::platform
