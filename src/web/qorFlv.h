#pragma once

// FLV files: reading the tag structure and the onMetaData entries, and
// joining the numbered segments of one video into one playable file.
//
// Every multi-byte number in an FLV file is big-endian. A tag is addressed by
// its slot, the offset of the PreviousTagSize field in front of it: the first
// slot is at 9, right behind the 9-byte file header; at slot s lie
// PreviousTagSize (4 bytes), TagType (1), DataSize (3), Timestamp (3, low
// bits), TimestampExtended (1, high bits), StreamID (3), the data from s + 15
// on, and the next slot at s + 15 + DataSize.

#include "platform/NamedText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace mipo::web::qorFlv {

// The 8 bytes of the double, big-endian, as 16 upper-case hex digits
// (1.0 gives 3FF0000000000000).
QString DoubleToHex(double value);
// The inverse: fewer than 16 digits are filled with "0" on the left, only the
// first 16 count, and the value comes back rounded to 15 significant digits.
double HexToDouble(const QString& hex);
// Two upper-case hex digits per byte.
QString BytesToHex(const QByteArray& bytes);
// One byte per pair of digits; an odd last digit is ignored and a pair that
// is not hex reads as much of it as is.
QByteArray HexToBytes(const QString& hex);

// The fields of one tag as upper-case hex texts:
// 0 PreviousTagSize in front, 1 TagType, 2 DataSize, 3 Timestamp,
// 4 TimestampExtended, 5 StreamID, 6 PreviousTagSize behind the tag.
using FlvTagInfo = std::array<QString, 7>;

// Tag n of the file counted from 1; n = 0 is the last tag, found from the
// final PreviousTagSize. Seven empty texts when the tag is not there: the file
// is missing, the walk runs past the end, a tag's end lies beyond the file,
// or the final PreviousTagSize leads to no tag that ends right before it.
FlvTagInfo GetFlvTagInfo(const QString& path, int n);

// The value of the entry `name` (letter case counts) of the onMetaData array
// in the file's first tag, as text: a Number in decimal (up to 15 significant
// digits), a Boolean as "00" or "01", a String as it is. "number" in any
// letter case gives the entry count instead. Empty when there is no such
// entry, when an entry of another type stands before it, or when the stated
// sizes run past the data.
QString GetFlvMetaValue(const QString& path, const QString& name);

// The file the numbered segment base_NN.ext joins into: base.ext beside it
// (the extension as written), or nothing when the path is not a segment.
// The name is never hidden nor empty: leading dots of the base are left out,
// and a base of nothing else ("_01.flv") gives "合并视频.flv".
std::optional<QString> JoinedTarget(const QString& segmentPath);

// Whether the file can be joined: it starts with "FLV", its tags walk from
// offset 9 to a final PreviousTagSize that ends exactly at the end of the
// file, it has at least one tag, and the PreviousTagSize behind its first and
// its last tag match those tags (the join starts behind the first and
// continues from the last).
bool isJoinable(const QString& path);

// Where the join stands, for a progress bar: its maximum and current value.
using JoinProgress = std::function<void(qint32 max, qint32 value)>;

// How a join ended; true when it succeeded. A failure names the file it
// concerns: the input that cannot be read, is damaged or cut short, is the
// output itself or runs the timestamps past 32 bits, or the output that
// cannot be written.
struct JoinResult {
    enum class Problem { None, TooFew, Unreadable, Damaged, IsOutput, TooLong, CannotWrite };
    Problem problem = Problem::None;
    QString file;
    QString detail; // why the file cannot be read or written, where that is known ("这是一个文件夹")
    explicit operator bool() const { return problem == Problem::None; }
};

// What went wrong, in a few words naming the file it concerns; empty on
// success. The join itself shows nothing: the window that asked for it says.
platform::NamedText JoinProblemText(const JoinResult& result);

// Joins the files, in order, into `output`: a 68-byte header whose onMetaData
// holds only the summed "duration", then each file from its second tag on,
// the timestamps of the second and later files moved on by the timestamp of
// the last tag written before them. Fewer than two files are refused
// (TooFew). Nothing is written when a file is not joinable,
// when the output is one of the files, or when a timestamp would pass 32 bits;
// the result is written through platform::ReplacingFile, so an older file
// of that name survives a failure. Only regular files are read: a FIFO, a
// folder or a device given as a file is named for what it is (Unreadable).
JoinResult JoinFlvFiles(const QStringList& files, const QString& output, const JoinProgress& progress = {});

} // namespace mipo::web::qorFlv
