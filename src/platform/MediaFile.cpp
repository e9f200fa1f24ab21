#include "platform/MediaFile.h"

#include <QFile>
#include <QFileInfo>

namespace mipo::platform {

MediaFileState checkMediaFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return MediaFileState::Missing;
    if (!info.isFile())
        return MediaFileState::NotAFile;
    if (info.size() == 0)
        return MediaFileState::Empty;
    return MediaFileState::Ok;
}

MediaFileState checkGameFile(const QString& path)
{
    const MediaFileState state = checkMediaFile(path);
    if (state != MediaFileState::Ok)
        return state;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return MediaFileState::Missing;
    const QByteArray head = file.read(3);
    if (head == "FWS" || head == "CWS" || head == "ZWS")
        return MediaFileState::Ok;
    return MediaFileState::NotAGame;
}

QString missingFileText()
{
    return QStringLiteral("无法播放：找不到这个文件。");
}

QString unplayableFileText()
{
    return QStringLiteral("无法播放：文件已损坏，或者不是能播放的格式。");
}

QString missingGamePlayerText()
{
    return QStringLiteral("找不到 Flash 播放组件，请重新运行安装脚本。");
}

QString mediaFileText(MediaFileState state)
{
    switch (state) {
    case MediaFileState::Ok: return {};
    case MediaFileState::Missing:
    case MediaFileState::NotAFile: return missingFileText();
    case MediaFileState::Empty:
    case MediaFileState::NotAGame: return unplayableFileText();
    }
    return unplayableFileText();
}

} // namespace mipo::platform
