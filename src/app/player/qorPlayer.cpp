/*
 * Reads the player resources built into the program and writes one of them to disk. It also holds
 * two small helpers: a widget lookup by object name and a command-line scan.
 */
#include "app/player/qorPlayer.h"

#include "platform/WrittenFile.h"

#include <QFile>
#include <QWidget>

#include <cerrno>
#include <unistd.h>

static void initPlayerResources()
{
    // The resources live in a static library: nothing pulls them in unless asked.
    Q_INIT_RESOURCE(player);
}

namespace mipo::app::qorPlayer {

QByteArray resourceBytes(int resourceId)
{
    initPlayerResources();
    // Resources are found by number under :/player/; a missing one and an empty one both come back
    // empty, which ExtractResFile treats as failure.
    QFile f(QStringLiteral(":/player/%1").arg(resourceId));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool ExtractResFile(int resourceId, const QString& path)
{
    const QByteArray bytes = resourceBytes(resourceId);
    if (bytes.isEmpty() || path.isEmpty())
        return false;
    const int fd = platform::openForWriting(path, platform::WriteMode::OwnEmpty, nullptr, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    // write() may take fewer bytes than asked, so the loop resumes from the last offset; EINTR
    // retries, while a zero or failed write stops the loop and leaves done short, so the result is
    // false.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    return done == bytes.size();
}

bool ControlExists(const QString& name, const QWidget* window)
{
    if (!window)
        return false;
    // findChildren searches recursively, so nested widgets count, not only direct children.
    const auto children = window->findChildren<QWidget*>();
    for (const QWidget* w : children) {
        if (w->objectName() == name)
            return true;
    }
    return false;
}

QString GetCmdArg(const QString& key, const QString& commandLine)
{
    const qsizetype p = commandLine.indexOf(key);
    if (p < 0)
        return {};
    // The rest is returned unchanged: key -f in app -f x.mip gives " x.mip" with its leading
    // space.
    return commandLine.mid(p + key.size());
}

} // namespace mipo::app::qorPlayer
