#include "web/SegmentName.h"

namespace mipo::web::SegmentName {

namespace {
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

SetName fromFirstSegment(const QString& firstSegmentPath)
{
    const qsizetype dot = firstSegmentPath.lastIndexOf(u'.');
    if (dot < 0)
        return {firstSegmentPath.left(qMax<qsizetype>(0, firstSegmentPath.size() - 3)), QString()};
    return {firstSegmentPath.left(qMax<qsizetype>(0, dot - 3)), firstSegmentPath.mid(dot + 1)};
}

QString number(int index)
{
    return index < 10 ? QStringLiteral("0%1").arg(index) : QString::number(index);
}

QString segmentPath(const SetName& set, int index)
{
    return set.base + u'_' + number(index) + u'.' + set.ext;
}

QString mergedTarget(const SetName& set)
{
    return set.base + u'.' + set.ext;
}

std::optional<QString> recognise(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 3)
        return std::nullopt;
    if (path.at(dot - 3) != u'_' || !isAsciiDigit(path.at(dot - 2)) || !isAsciiDigit(path.at(dot - 1)))
        return std::nullopt;
    return path.left(dot - 3) + path.mid(dot);
}

} // namespace mipo::web::SegmentName
