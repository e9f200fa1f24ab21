/*
 * Names video segments as base_NN.ext and reads such names back. fromFirstSegment derives a set's
 * base and extension from segment 01's path, segmentPath and mergedTarget rebuild names from that
 * pair, and recognise maps a segment path straight to its merged file.
 */
#include "web/SegmentName.h"

#include <algorithm>

namespace mipo::web::SegmentName {

namespace {
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

SetName fromFirstSegment(const QString& firstSegmentPath)
{
    // The later of the last "/" or "\" bounds the file name; it is -1 when the path has neither.
    const qsizetype slash = std::max(firstSegmentPath.lastIndexOf(u'/'), firstSegmentPath.lastIndexOf(u'\\'));
    const qsizetype dot = firstSegmentPath.lastIndexOf(u'.');
    SetName set{firstSegmentPath, QString()};
    if (dot > slash) {
        set.base = firstSegmentPath.left(dot);
        set.ext = firstSegmentPath.mid(dot + 1);
    }
    const qsizetype n = set.base.size();
    // n - 3 > slash keeps the "_NN" inside the file name: "dir/ab_01.mp4" gives base "dir/ab" and
    // ext "mp4".
    if (n - 3 > slash && set.base.at(n - 3) == u'_' && isAsciiDigit(set.base.at(n - 2)) && isAsciiDigit(set.base.at(n - 1)))
        set.base.chop(3);
    return set;
}

QString number(int index)
{
    // 7 gives "07" and 123 gives "123".
    return index < 10 ? QStringLiteral("0%1").arg(index) : QString::number(index);
}

QString segmentPath(const SetName& set, int index)
{
    const QString path = set.base + u'_' + number(index);
    return set.ext.isEmpty() ? path : path + u'.' + set.ext;
}

QString mergedTarget(const SetName& set)
{
    return set.ext.isEmpty() ? set.base : set.base + u'.' + set.ext;
}

std::optional<QString> recognise(const QString& path)
{
    // Only the file's own name counts: a folder such as "a_01.d" makes no
    // segment of a file without an extension in it.
    const qsizetype name = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    // With no dot, dot - 3 is negative and fails here too.
    if (dot - 3 < name)
        return std::nullopt;
    if (path.at(dot - 3) != u'_' || !isAsciiDigit(path.at(dot - 2)) || !isAsciiDigit(path.at(dot - 1)))
        return std::nullopt;
    return path.left(dot - 3) + path.mid(dot);
}

} // namespace mipo::web::SegmentName
