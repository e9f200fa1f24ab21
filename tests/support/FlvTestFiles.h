#pragma once

// Small FLV files made byte by byte for the tests of the media check, the
// reader, the joiner and the windows, and the places of the tags in a file.
// Qt Core only: any test program may use it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <vector>

namespace FlvTestFiles {

inline QByteArray be(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

// Big-endian numbers read from bytes (0 past the end).
inline quint32 beAt(const QByteArray& bytes, qsizetype at, int count)
{
    quint32 v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 8) | (at + i < bytes.size() ? uchar(bytes[at + i]) : 0u);
    return v;
}
inline quint32 be24(const QByteArray& bytes, qsizetype at)
{
    return beAt(bytes, at, 3);
}
inline quint32 be32(const QByteArray& bytes, qsizetype at)
{
    return beAt(bytes, at, 4);
}

inline QByteArray amfString(const QByteArray& text)
{
    return be(quint32(text.size()), 2) + text;
}

// One onMetaData entry: key, type marker and value bytes.
inline QByteArray numberEntry(const QByteArray& key, double value)
{
    char bytes[8];
    qToBigEndian(value, bytes);
    return amfString(key) + '\0' + QByteArray(bytes, 8);
}
inline QByteArray booleanEntry(const QByteArray& key, bool value)
{
    return amfString(key) + '\1' + char(value ? 1 : 0);
}
inline QByteArray stringEntry(const QByteArray& key, const QByteArray& value)
{
    return amfString(key) + '\2' + amfString(value);
}
// An anonymous object holding one number, closed by its end marker.
inline QByteArray objectEntry(const QByteArray& key)
{
    return amfString(key) + '\3' + numberEntry("x", 1) + QByteArray("\0\0\x09", 3);
}

// The onMetaData script data: the event name, then an ECMA array of the entries.
inline QByteArray metaData(const std::vector<QByteArray>& entries)
{
    QByteArray out = '\2' + amfString("onMetaData") + '\x08' + be(quint32(entries.size()), 4);
    for (const QByteArray& e : entries)
        out += e;
    return out;
}

// The header, sound and pictures announced unless told (flags 0x04 sound,
// 0x01 pictures), as long as `dataOffset` says, then PreviousTagSize0.
inline QByteArray header(char flags = 0x05, int dataOffset = 9)
{
    return QByteArray("FLV\x01", 4) + flags + be(quint32(dataOffset), 4) + QByteArray(dataOffset - 9, 'x') + be(0, 4);
}

// A tag (8 sound, 9 picture, 18 script) with its trailing PreviousTagSize:
// type, size, timestamp (low 24 bits, then the high 8), stream 0, data.
inline QByteArray tag(quint8 type, const QByteArray& data, quint32 timestamp = 0)
{
    return char(type) + be(quint32(data.size()), 3) + be(timestamp & 0xFFFFFF, 3) + char(timestamp >> 24) + be(0, 3) + data
        + be(quint32(11 + data.size()), 4);
}

struct Tag {
    quint8 type;
    QByteArray data;
    quint32 timestamp;
};

// The header with both flags and the tags.
inline QByteArray flv(const std::vector<Tag>& tags)
{
    QByteArray out = header();
    for (const Tag& t : tags)
        out += tag(t.type, t.data, t.timestamp);
    return out;
}

// A segment: onMetaData with one "duration", then one-byte video tags at the given times.
inline QByteArray segment(double duration, const std::vector<quint32>& timestamps)
{
    std::vector<Tag> tags{{18, metaData({numberEntry("duration", duration)}), 0}};
    char n = 'a';
    for (quint32 t : timestamps)
        tags.push_back({9, QByteArray(1, n++), t});
    return flv(tags);
}

// The timestamp of a file's last tag, found from its final PreviousTagSize.
inline quint32 lastTimestamp(const QByteArray& file)
{
    const qsizetype slot = file.size() - 8 - qsizetype(be32(file, file.size() - 4));
    return (beAt(file, slot + 11, 1) << 24) | be24(file, slot + 8);
}

// Where the n-th tag of a kind starts in an FLV file, and where it ends
// (before its PreviousTagSize); -1 when no such tag begins in the file.
struct FlvTag {
    qsizetype start = -1, end = -1;
};

inline FlvTag flvTag(const QByteArray& flv, int type, int n = 0)
{
    for (qsizetype at = beAt(flv, 5, 4) + 4; at + 11 <= flv.size(); at += 11 + beAt(flv, at + 1, 3) + 4) {
        if ((flv[at] & 0x1F) == type && n-- == 0)
            return {at, at + 11 + beAt(flv, at + 1, 3)};
    }
    return {};
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace FlvTestFiles
