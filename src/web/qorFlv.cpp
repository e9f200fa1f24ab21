#include "web/qorFlv.h"

#include "platform/AnsiCodec.h"
#include "platform/RegularFile.h"
#include "platform/WrittenFile.h"
#include "web/SegmentName.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace mipo::web::qorFlv {

namespace {

constexpr qint64 kFirstSlot = 9;
// Slot to tag data: PreviousTagSize 4 + the tag header 11.
constexpr qint64 kSlotHeader = 15;
constexpr qint64 kTagHeader = 11;

quint32 be32(const char* p)
{
    return qFromBigEndian<quint32>(p);
}

quint32 be24(const char* p)
{
    const auto* u = reinterpret_cast<const uchar*>(p);
    return (quint32(u[0]) << 16) | (quint32(u[1]) << 8) | quint32(u[2]);
}

quint16 be16(const char* p)
{
    return qFromBigEndian<quint16>(p);
}

// Reads at given offsets, never past the end of the file. Only a regular
// file is opened: a FIFO given as a segment would hold the join until
// someone wrote to it.
class ByteReader {
public:
    explicit ByteReader(const QString& path)
    {
        if (platform::openRegularFile(file_, path, nullptr, &problem_))
            length_ = file_.size();
    }
    bool isOpen() const { return file_.isOpen(); }
    // Why it is not open.
    platform::FileProblem problem() const { return problem_; }
    qint64 length() const { return length_; }

    // Exactly `count` bytes at `offset` into `out`, or false when they are not all there.
    bool read(qint64 offset, qint64 count, char* out)
    {
        if (offset < 0 || count < 0 || offset > length_ || count > length_ - offset)
            return false;
        return file_.seek(offset) && file_.read(out, count) == count;
    }
    std::optional<QByteArray> read(qint64 offset, qint64 count)
    {
        QByteArray bytes(count, Qt::Uninitialized);
        if (!read(offset, count, bytes.data()))
            return std::nullopt;
        return bytes;
    }

private:
    QFile file_;
    platform::FileProblem problem_ = platform::FileProblem::None;
    qint64 length_ = -1;
};

// Why a file cannot be read, in the words of the join's message.
QString readCause(platform::FileProblem problem)
{
    static const platform::ReadProblemWords words{
        .missing = QStringLiteral("文件不存在"),
        .folder = QStringLiteral("这是一个文件夹"),
        .notAFile = QStringLiteral("这不是普通文件"),
        .unreadable = QStringLiteral("没有权限读取"),
        .openFailed = QStringLiteral("读取时出错"),
    };
    return words.of(problem);
}

// The walk of a joinable file: where its second tag starts, how far its tags
// go, and the timestamp of its last tag.
struct TagWalk {
    qint64 secondTag = 0;
    qint64 length = 0;
    quint32 lastTimestamp = 0;
};

// 32-bit timestamp from the three low bytes and the extension byte behind them.
quint32 timestampAt(const char* p)
{
    return (quint32(uchar(p[3])) << 24) | be24(p);
}

std::optional<TagWalk> walkTags(ByteReader& in)
{
    if (!in.isOpen())
        return std::nullopt;
    char head[kFirstSlot];
    if (!in.read(0, kFirstSlot, head) || std::memcmp(head, "FLV", 3) != 0)
        return std::nullopt;
    const qint64 length = in.length();
    TagWalk walk;
    walk.length = length;
    qint64 s = kFirstSlot;
    int tags = 0;
    quint32 lastSize = 0;
    quint32 lastTimestamp = 0;
    // The walk ends where only the final PreviousTagSize is left.
    while (s + 4 < length) {
        // PreviousTagSize, TagType, DataSize, Timestamp, TimestampExtended.
        char slot[12];
        if (!in.read(s, sizeof slot, slot))
            return std::nullopt;
        const quint32 dataSize = be24(slot + 5);
        const qint64 next = s + kSlotHeader + dataSize;
        if (next + 4 > length)
            return std::nullopt;
        ++tags;
        if (tags == 1) {
            char behind[4];
            if (!in.read(next, 4, behind) || be32(behind) != kTagHeader + dataSize)
                return std::nullopt;
            walk.secondTag = next + 4;
        }
        lastSize = quint32(kTagHeader + dataSize);
        lastTimestamp = timestampAt(slot + 8);
        s = next;
    }
    if (tags == 0 || s + 4 != length)
        return std::nullopt;
    char last[4];
    if (!in.read(s, 4, last) || be32(last) != lastSize)
        return std::nullopt;
    walk.lastTimestamp = lastTimestamp;
    return walk;
}

// The header of a joined file: onMetaData with one entry, "duration", the
// ECMA array closed by its end marker (an empty key and 09) as strict
// readers want it, so DataSize is 40 and the closing PreviousTagSize 51.
QByteArray joinedHeader(double duration)
{
    return HexToBytes(QStringLiteral("464C56010500000009") + QStringLiteral("000000001200002800000000000000")
                      + QStringLiteral("02000A6F6E4D65746144617461080000000100086475726174696F6E00") + DoubleToHex(duration)
                      + QStringLiteral("000009") + QStringLiteral("00000033"));
}

QString canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

using Problem = JoinResult::Problem;

// Copies one file's tags from its second tag on into the output, moving
// each timestamp on by `base` as the bytes pass. Answers the last timestamp
// written, or nothing when a read or write failed or a timestamp would pass
// 32 bits, with `problem` saying which.
std::optional<quint32> appendTags(ByteReader& in, const TagWalk& walk, quint32 base, QFile& out, std::vector<char>& buffer,
                                  Problem& problem)
{
    problem = Problem::Unreadable;
    if (in.length() != walk.length)
        return std::nullopt;
    constexpr qint64 kChunk = 1 << 20;
    if (buffer.size() < size_t(kChunk + kTagHeader))
        buffer.resize(size_t(kChunk + kTagHeader));
    quint32 last = base;
    qint64 nextTag = walk.secondTag; // file offset of the next TagType byte
    qint64 at = walk.secondTag;
    while (at < walk.length) {
        qint64 count = std::min(kChunk, walk.length - at);
        if (!in.read(at, count, buffer.data()))
            return std::nullopt;
        // Patch every tag header that starts in this chunk; one that runs on
        // behind it is read in full first.
        while (nextTag < at + count) {
            if (nextTag + kTagHeader > at + count) {
                const qint64 more = nextTag + kTagHeader - (at + count);
                if (!in.read(at + count, more, buffer.data() + count))
                    return std::nullopt;
                count += more;
            }
            char* header = buffer.data() + (nextTag - at);
            const quint64 t = quint64(timestampAt(header + 4)) + base;
            if (t > 0xFFFFFFFFu) {
                problem = Problem::TooLong;
                return std::nullopt;
            }
            if (base != 0) {
                const auto u = quint32(t);
                header[4] = char(u >> 16);
                header[5] = char(u >> 8);
                header[6] = char(u);
                header[7] = char(u >> 24);
            }
            last = quint32(t);
            nextTag += kTagHeader + be24(header + 1) + 4;
        }
        if (out.write(buffer.data(), count) != count) {
            problem = Problem::CannotWrite;
            return std::nullopt;
        }
        at += count;
    }
    problem = Problem::None;
    return last;
}

} // namespace

QString DoubleToHex(double value)
{
    char bytes[8];
    qToBigEndian(value, bytes);
    return BytesToHex(QByteArray(bytes, 8));
}

double HexToDouble(const QString& hex)
{
    QString digits = hex.left(16);
    digits = QString(16 - digits.size(), u'0') + digits;
    const QByteArray bytes = HexToBytes(digits);
    const double value = qFromBigEndian<double>(bytes.constData());
    // Through decimal text and back, as the value is shown.
    return QString::number(value, 'g', 15).toDouble();
}

QString BytesToHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray HexToBytes(const QString& hex)
{
    auto digit = [](QChar c) -> int {
        if (c >= u'0' && c <= u'9')
            return c.unicode() - u'0';
        if (c >= u'A' && c <= u'F')
            return c.unicode() - u'A' + 10;
        if (c >= u'a' && c <= u'f')
            return c.unicode() - u'a' + 10;
        return -1;
    };
    QByteArray out(hex.size() / 2, '\0');
    for (qsizetype i = 0; i < out.size(); ++i) {
        // As much of the pair as reads as hex: "1G" is 1, "G1" is 0.
        const int high = digit(hex.at(2 * i));
        const int low = digit(hex.at(2 * i + 1));
        out[i] = char(high < 0 ? 0 : low < 0 ? high : high * 16 + low);
    }
    return out;
}

FlvTagInfo GetFlvTagInfo(const QString& path, int n)
{
    ByteReader in(path);
    if (!in.isOpen() || n < 0)
        return {};
    const qint64 length = in.length();
    qint64 s = kFirstSlot;
    char size[3];
    if (n >= 1) {
        for (int i = 1; i < n; ++i) {
            if (!in.read(s + 5, 3, size))
                return {};
            s += kSlotHeader + be24(size);
        }
    } else {
        char last[4];
        if (!in.read(length - 4, 4, last))
            return {};
        // Signed, as the field is read: a size of 80000000 and above is negative.
        s = length - 8 - qint64(qint32(be32(last)));
        if (s < kFirstSlot)
            return {};
    }
    char slot[kSlotHeader];
    if (!in.read(s, kSlotHeader, slot))
        return {};
    const qint64 next = s + kSlotHeader + be24(slot + 5);
    if (n == 0 && next != length - 4)
        return {};
    char behind[4];
    if (!in.read(next, 4, behind))
        return {};
    auto hex = [&](int offset, int count) { return BytesToHex(QByteArray(slot + offset, count)); };
    return {hex(0, 4), hex(4, 1), hex(5, 3), hex(8, 3), hex(11, 1), hex(12, 3), BytesToHex(QByteArray(behind, 4))};
}

QString GetFlvMetaValue(const QString& path, const QString& name)
{
    const bool wantsCount = name.toLower() == QLatin1String("number");
    QByteArray data;
    {
        ByteReader in(path);
        char size[3];
        if (in.isOpen() && in.read(14, 3, size)) {
            // Stated sizes past the end: as much of the data as is there.
            const qint64 count = std::min<qint64>(be24(size), std::max<qint64>(0, in.length() - 24));
            data = in.read(24, count).value_or(QByteArray());
        }
    }
    // Data offsets 0 to 12: the string "onMetaData"; 13: the ECMA array marker.
    if (data.size() < 18)
        return wantsCount ? QStringLiteral("0") : QString();
    const auto entries = qint32(be32(data.constData() + 14));
    if (wantsCount)
        return QString::number(entries);

    const char* d = data.constData();
    const qint64 end = data.size();
    qint64 p = 18;
    for (qint32 i = 0; i < entries; ++i) {
        if (p + 2 > end)
            return {};
        const qint64 keyLength = be16(d + p);
        if (p + 3 + keyLength > end)
            return {};
        const QString key = platform::AnsiCodec::fromAnsi(d + p + 2, keyLength);
        const char type = d[p + 2 + keyLength];
        const qint64 valueAt = p + 3 + keyLength;
        QString value;
        switch (type) {
        case 0: // Number
            if (valueAt + 8 > end)
                return {};
            value = QString::number(HexToDouble(BytesToHex(QByteArray(d + valueAt, 8))), 'g', 15);
            p = valueAt + 8;
            break;
        case 1: // Boolean
            if (valueAt + 1 > end)
                return {};
            value = BytesToHex(QByteArray(d + valueAt, 1));
            p = valueAt + 1;
            break;
        case 2: { // String
            if (valueAt + 2 > end)
                return {};
            const qint64 textLength = be16(d + valueAt);
            if (valueAt + 2 + textLength > end)
                return {};
            value = platform::AnsiCodec::fromAnsi(d + valueAt + 2, textLength);
            p = valueAt + 2 + textLength;
            break;
        }
        default:
            // Its length cannot be told, so nothing behind it can be reached.
            return {};
        }
        if (key == name)
            return value;
    }
    return {};
}

std::optional<QString> JoinedTarget(const QString& segmentPath)
{
    std::optional<QString> target = SegmentName::recognise(segmentPath);
    if (!target)
        return target;
    const qsizetype name = std::max(target->lastIndexOf(u'/'), target->lastIndexOf(u'\\')) + 1;
    const qsizetype dot = target->lastIndexOf(u'.');
    if (dot < name)
        return target;
    // "_01.flv" would join into ".flv", a file with no name that the file
    // manager and the library hide; leading dots would hide it as well.
    qsizetype stem = name;
    while (stem < dot && target->at(stem) == u'.')
        ++stem;
    const QString kept = stem < dot ? target->mid(stem, dot - stem) : QStringLiteral("合并视频");
    return target->left(name) + kept + target->mid(dot);
}

bool isJoinable(const QString& path)
{
    ByteReader in(path);
    return walkTags(in).has_value();
}

platform::NamedText JoinProblemText(const JoinResult& result)
{
    const auto naming = [&result](const QString& pattern) { return platform::NamedText::fill(pattern, {result.file}); };
    switch (result.problem) {
    case Problem::None: return {};
    case Problem::TooFew: return QStringLiteral("合并文件不得少于两个！");
    case Problem::Unreadable:
        if (!result.detail.isEmpty())
            return platform::NamedText::fill(QStringLiteral("无法读取“%1”"), {result.file})
                .say(QStringLiteral("：%1。").arg(result.detail));
        return naming(QStringLiteral("无法读取“%1”。"));
    case Problem::Damaged: return naming(QStringLiteral("“%1”已损坏或不完整。"));
    case Problem::IsOutput: return naming(QStringLiteral("“%1”既是要合并的视频，又是合并后的文件。"));
    case Problem::TooLong: return naming(QStringLiteral("“%1”接在前面的视频后，时长超出了FLV文件能记录的范围。"));
    case Problem::CannotWrite:
        if (!result.detail.isEmpty())
            return platform::NamedText::fill(QStringLiteral("无法写入“%1”"), {result.file})
                .say(QStringLiteral("：%1。").arg(result.detail));
        return naming(QStringLiteral("无法写入“%1”。"));
    }
    return {};
}

JoinResult JoinFlvFiles(const QStringList& files, const QString& output, const JoinProgress& progress)
{
    if (files.size() < 2)
        return {Problem::TooFew, {}, {}};
    const qint32 max = qint32(4 * files.size() + 6);
    qint32 value = 0;
    auto step = [&] {
        ++value;
        if (progress)
            progress(max, value);
    };
    if (progress)
        progress(max, 0);

    // Every input is checked before anything is written, and none may be the output.
    const QString target = canonical(output);
    std::vector<TagWalk> walks;
    for (const QString& file : files) {
        if (canonical(file) == target)
            return {Problem::IsOutput, file, {}};
        ByteReader in(file);
        if (!in.isOpen())
            return {Problem::Unreadable, file, readCause(in.problem())};
        const auto walk = walkTags(in);
        if (!walk)
            return {Problem::Damaged, file, {}};
        walks.push_back(*walk);
    }

    double sum = 0;
    for (const QString& file : files) {
        bool ok = false;
        const double d = GetFlvMetaValue(file, QStringLiteral("duration")).toDouble(&ok);
        if (ok && std::isfinite(d))
            sum += d;
    }
    step();

    // Written only where nothing or a regular file stands: a folder, a FIFO
    // or a device there is left as it is, and said. The segments may be
    // deleted right after: the joined file reaches the disk first.
    platform::ReplacingFile replacing(output, platform::ReplacingFile::Access::Shared);
    const auto cannotWrite = [&replacing] {
        return JoinResult{Problem::CannotWrite, replacing.failedPath(), platform::writeFailureText(replacing.failure())};
    };
    if (!replacing.open())
        return cannotWrite();
    QFile& out = replacing.device();
    const QByteArray header = joinedHeader(sum);
    if (out.write(header) != header.size())
        return {Problem::CannotWrite, output, {}};
    step();

    std::vector<char> buffer;
    quint32 last = 0; // the header's script tag has timestamp 0
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The first file keeps its timestamps; the later ones continue from
        // the last tag written before them.
        const quint32 base = i == 0 ? 0 : last;
        if (i > 0)
            step();
        ByteReader in(files[i]);
        if (!in.isOpen())
            return {Problem::Unreadable, files[i], readCause(in.problem())};
        Problem problem = Problem::None;
        const auto appended = appendTags(in, walks[size_t(i)], base, out, buffer, problem);
        if (!appended)
            return {problem, problem == Problem::CannotWrite ? output : files[i], {}};
        last = *appended;
        step();
        step();
        if (i > 0)
            step();
    }
    if (!replacing.commit())
        return cannotWrite();
    if (progress)
        progress(max, max);
    return {};
}

} // namespace mipo::web::qorFlv
