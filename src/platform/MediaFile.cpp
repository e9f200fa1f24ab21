#include "platform/MediaFile.h"

#include <QFile>
#include <functional>
#include <sys/stat.h>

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

enum : int { Sound = 8, Picture = 9, Aac = 10, Avc = 7, Hevc = 12, SetUp = 0 };

// One tag of an FLV file as a walk along them finds it.
struct FlvTag {
    int type = 0;
    qint64 length = 0; // of its data
    QByteArray data;   // the first two bytes of it at most
    bool whole = false; // false for the tag the file ends in
};

enum class Walk { Stopped, FileEnded, Bounded };

// Hands the tags of an FLV file to `stop`, from the first on, until it
// answers true, the file ends (the tag it ends in is handed over too, not
// whole) or `maxTags` have been seen.
Walk walkTags(QFile& file, const QByteArray& header, int maxTags, const std::function<bool(const FlvTag&)>& stop)
{
    if (header.size() < 9)
        return Walk::FileEnded;
    const qint64 size = file.size();
    qint64 at = bigEndian(header, 5, 4) + 4; // past the first back pointer
    for (int i = 0; i < maxTags; ++i) {
        if (!file.seek(at))
            return Walk::FileEnded;
        const QByteArray bytes = file.read(13); // the tag's header and the first two bytes of its data
        if (bytes.isEmpty())
            return Walk::FileEnded;
        FlvTag tag;
        tag.type = bytes[0] & 0x1F;
        tag.length = bytes.size() >= 4 ? bigEndian(bytes, 1, 3) : 0;
        tag.data = bytes.mid(11);
        tag.whole = bytes.size() >= 11 && at + 11 + tag.length <= size;
        if (stop(tag))
            return Walk::Stopped;
        if (!tag.whole)
            return Walk::FileEnded;
        at += 11 + tag.length + 4;
    }
    return Walk::Bounded;
}

// Whether an FLV file holds one whole tag with a frame of sound or picture
// in it. The tags before it (the script data, the decoder set-up of H.264
// and AAC) are stepped over; how many is bounded, and past that the media
// player is left to judge the file.
bool holdsWholeFrame(QFile& file, const QByteArray& header)
{
    const Walk walk = walkTags(file, header, 64, [](const FlvTag& tag) {
        if (!tag.whole || tag.length == 0)
            return false;
        const int codec = uchar(tag.data[0]);
        const bool setUp = tag.length > 1 && tag.data[1] == SetUp;
        if (tag.type == Picture)
            return !(((codec & 0x0F) == Avc || (codec & 0x0F) == Hevc) && setUp);
        return tag.type == Sound && !((codec >> 4) == Aac && setUp);
    });
    return walk != Walk::FileEnded;
}

// As checkMediaFile, the file left open at its start when it can be played.
MediaFileState openMediaFile(QFile& file, const QString& path)
{
    struct stat st { };
    FileProblem problem = FileProblem::None;
    if (!openRegularFile(file, path, &st, &problem))
        return problem;
    if (st.st_size == 0)
        return MediaFault::Empty;
    // The media player's demuxer fails at once on an FLV video without a
    // single frame, and the player now and then loses that failure (it comes
    // while the player is still starting the demuxer): it would neither play
    // nor say a word. Such a file never reaches it.
    if (const QByteArray header = flvHeader(file); !header.isEmpty() && !holdsWholeFrame(file, header))
        return MediaFault::Cut;
    return file.seek(0) ? MediaFileState() : FileProblem::Unreadable;
}

} // namespace

MediaFileState checkMediaFile(const QString& path, bool* picturesHeld)
{
    QFile file;
    const MediaFileState state = openMediaFile(file, path);
    if (picturesHeld) {
        // Interleaved by time, a video's first picture comes within its
        // first second or so, long before this many tags.
        constexpr int MaxTags = 1024;
        const QByteArray header = state.ok() ? flvHeader(file) : QByteArray();
        *picturesHeld = !header.isEmpty()
            && walkTags(file, header, MaxTags, [](const FlvTag& tag) { return tag.type == Picture; }) == Walk::Stopped;
    }
    return state;
}

MediaFileState checkGameFile(const QString& path)
{
    QFile file;
    if (const MediaFileState state = openMediaFile(file, path); !state.ok())
        return state;
    const QByteArray head = file.read(3);
    if (head == "FWS" || head == "CWS" || head == "ZWS")
        return {};
    return MediaFault::NotAGame;
}

QString fileProblemText(FileProblem problem)
{
    static const ReadProblemWords words{
        .missing = QStringLiteral("找不到这个文件。"),
        .folder = QStringLiteral("这是一个文件夹，不是文件。"),
        .notAFile = QStringLiteral("这不是普通文件。"),
        .unreadable = QStringLiteral("没有权限读取这个文件。"),
        .openFailed = QStringLiteral("读取这个文件时出错。"),
    };
    return words.of(problem);
}

QString missingFileText()
{
    return QStringLiteral("无法播放：") + fileProblemText(FileProblem::Missing);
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
    if (state.problem() != FileProblem::None)
        return QStringLiteral("无法播放：") + fileProblemText(state.problem());
    return state.ok() ? QString() : unplayableFileText();
}

QString mediaFileCause(MediaFileState state)
{
    switch (state.own()) {
    case MediaFault::None: return fileProblemCause(state.problem());
    case MediaFault::Empty: return QStringLiteral("empty");
    case MediaFault::NotAGame: return QStringLiteral("not a Flash movie");
    case MediaFault::Cut: return QStringLiteral("cut short before its first whole frame");
    }
    return {};
}

} // namespace mipo::platform
