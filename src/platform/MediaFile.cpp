#include "platform/MediaFile.h"

#include <QFile>
#include <QFileInfo>

namespace mipo::platform {

namespace {

qint64 bigEndian(const QByteArray& bytes, qsizetype at, int count)
{
    qint64 n = 0;
    for (int i = 0; i < count; ++i)
        n = n * 256 + uchar(bytes[at + i]);
    return n;
}

// An FLV file's header: "FLV", a version, the flags of what it holds and
// where its first tag's back pointer stands (nine bytes, fewer in a file cut
// inside it); empty for anything else.
QByteArray flvHeader(QFile& file)
{
    const QByteArray header = file.read(9);
    return header.startsWith("FLV") ? header : QByteArray();
}

// Whether an FLV file holds one whole tag with a frame of sound or picture
// in it. The tags before it (the script data, the decoder set-up of H.264
// and AAC) are stepped over; how many is bounded, and past that the media
// player is left to judge the file.
bool holdsWholeFrame(QFile& file, const QByteArray& header)
{
    constexpr int MaxTags = 64;
    enum : int { Sound = 8, Picture = 9, Aac = 10, Avc = 7, Hevc = 12, SetUp = 0 };
    if (header.size() < 9)
        return false;
    const qint64 size = file.size();
    qint64 at = bigEndian(header, 5, 4) + 4; // past the first back pointer
    for (int i = 0; i < MaxTags; ++i) {
        if (!file.seek(at))
            return false;
        const QByteArray tag = file.read(13); // the tag's header and the first two bytes of its data
        if (tag.size() < 11)
            return false;
        const qint64 length = bigEndian(tag, 1, 3), end = at + 11 + length;
        if (end > size)
            return false;
        if (length > 0) {
            const int type = tag[0] & 0x1F, codec = uchar(tag[11]);
            const bool setUp = length > 1 && tag[12] == SetUp;
            if (type == Picture && !(((codec & 0x0F) == Avc || (codec & 0x0F) == Hevc) && setUp))
                return true;
            if (type == Sound && !((codec >> 4) == Aac && setUp))
                return true;
        }
        at = end + 4;
    }
    return true;
}

} // namespace

MediaFileState checkMediaFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return MediaFileState::Missing;
    if (!info.isFile())
        return MediaFileState::NotAFile;
    if (info.size() == 0)
        return MediaFileState::Empty;
    // The media player's demuxer fails at once on an FLV video without a
    // single frame, and the player now and then loses that failure (it comes
    // while the player is still starting the demuxer): it would neither play
    // nor say a word. Such a file never reaches it.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        if (const QByteArray header = flvHeader(file); !header.isEmpty() && !holdsWholeFrame(file, header))
            return MediaFileState::Cut;
    }
    return MediaFileState::Ok;
}

bool flvAnnouncesPictures(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = flvHeader(file);
    return header.size() > 4 && (header[4] & 0x01);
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
    case MediaFileState::NotAGame:
    case MediaFileState::Cut: return unplayableFileText();
    }
    return unplayableFileText();
}

} // namespace mipo::platform
