/*
 * Does the widget-free work of the download button. It reads a file type and a name out of an
 * address, and turns a page title or that name into a file name that still fits once a segment
 * number, the extension and "_mipo" are added. It also proposes default names and paths for the
 * save dialog and writes the comma-separated triples that the queue reads. listAddress and
 * listPath keep commas out of every field, so ReadDownloadList splits them back three by three.
 * Every segment path comes from SegmentTarget, so the existence test, the length check and the
 * list name the same files.
 */
#include "web/DownloadListBuilder.h"

#include "web/DownloadList.h"
#include "web/SegmentName.h"

#include "platform/AnsiCodec.h"
#include "platform/FileNameBytes.h"
#include "platform/WrittenFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace mipo::web {
namespace {

// No field of a list may hold a ",": an address gets it escaped as the web
// writes it, a path gets the full-width comma (which names the file so).
QString listAddress(QString address)
{
    // For example "a,b" becomes "a%2Cb".
    return address.replace(QLatin1Char(','), QStringLiteral("%2C"));
}

QString listPath(QString path)
{
    return path.replace(QLatin1Char(','), QChar(0xFF0C));
}

// The last segment of an address's path, query and fragment left out; past
// "scheme://host" only the path counts, as a host name is no file name.
QString lastPathSegment(const QString& address)
{
    QString path = address;
    // Query and fragment are cut first, so a "/" or "." inside them is never taken as part of the
    // path.
    const qsizetype end = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (end >= 0)
        path.truncate(end);
    const qsizetype scheme = path.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        const qsizetype pathStart = path.indexOf(QLatin1Char('/'), scheme + 3);
        path = pathStart < 0 ? QString() : path.mid(pathStart);
    }
    // With no "/" at all, lastIndexOf gives -1 and mid(0) keeps the whole text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The "." that starts the extension of the path's file name, or -1.
qsizetype extensionDot(const QString& path)
{
    // Both separators count, so in "a.b\c" the dot lies inside a folder name and -1 is returned.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? dot : -1;
}

} // namespace

QString SaveFilter()
{
    return QStringLiteral("FLV视频(*.flv)|*.flv|F4V视频(*.f4v)|*.f4v|MP4视频(*.mp4)|*.mp4|SWF游戏(*.swf)|*.swf|"
                          "RAR压缩文件(*.rar)|*.rar|所有文件(*.*)|*.*");
}

int FileTypeIndex(const QString& extension)
{
    static const QString types[] = {QStringLiteral("flv"), QStringLiteral("f4v"), QStringLiteral("mp4"), QStringLiteral("swf"),
                                    QStringLiteral("rar")};
    // The index is i + 1, in the same order as SaveFilter's types.
    for (int i = 0; i < 5; ++i) {
        if (extension == types[i])
            return i + 1;
    }
    // An empty extension also lands here.
    return 6;
}

QString AddressExtension(const QString& address)
{
    const QString segment = lastPathSegment(address);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    // For example "x/Video.MP4 " gives "mp4".
    QString ext = segment.mid(dot + 1).toLower().trimmed();
    ext.remove(QLatin1Char('\n'));
    ext.remove(QLatin1Char('\r'));
    // A name with such an "extension" would have no room left, or take
    // characters the name itself may not hold.
    if (platform::FileNameBytes(ext) > MaxExtensionBytes || CleanFileName(ext) != ext)
        return {};
    return ext;
}

QString AddressFileName(const QString& address)
{
    const QString segment = lastPathSegment(address);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    // The dot is found before decoding, so an escaped "%2E" never splits the name. UTF-8 is tried
    // first, and bytes that are no UTF-8 are read through the ANSI code page.
    const QByteArray bytes = QByteArray::fromPercentEncoding(segment.left(dot < 0 ? segment.size() : dot).toUtf8());
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString name = utf8.decode(bytes);
    return utf8.hasError() ? platform::AnsiCodec::fromAnsi(bytes) : name;
}

QString CleanFileName(const QString& name)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // These characters are dropped, not replaced, so "a:b" becomes "ab".
        if (refused.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f)
            continue;
        out += c;
    }
    qsizetype dots = 0;
    // Dots are stripped only after the removal above: "./.x" becomes "..x" and then "x".
    while (dots < out.size() && out[dots] == QLatin1Char('.'))
        ++dots;
    return out.mid(dots);
}

QString SaveName(const QString& pageName, const QString& address, int count)
{
    const QString extension = AddressExtension(address);
    QString longest = count > 1 ? QLatin1Char('_') + SegmentName::number(count) : QString();
    if (!extension.isEmpty())
        longest += QLatin1Char('.') + extension;
    longest += DownloadTempSuffix;
    // The room is what the longest suffix a file of this download can carry leaves of the file
    // name limit.
    const qsizetype room = platform::FileNameMax - platform::FileNameBytes(longest);
    for (const QString& candidate : {pageName, AddressFileName(address)}) {
        // A name of spaces alone is no name to find a file by.
        const QString name = platform::CutFileName(listPath(CleanFileName(candidate)), room);
        if (!name.trimmed().isEmpty())
            return name;
    }
    // Reached only when both candidates clean away to nothing or to spaces.
    return UntitledName(extension);
}

QString UntitledName(const QString& extension)
{
    switch (FileTypeIndex(extension)) {
    case 1:
    case 2:
    case 3: return QStringLiteral("未命名视频");
    case 4: return QStringLiteral("未命名游戏");
    case 5: return QStringLiteral("未命名压缩文件");
    default: return QStringLiteral("未命名文件");
    }
}

bool FitsWhileArriving(const QString& target, int count)
{
    // For a set, only the last segment's path is checked.
    const QString last = count > 1 ? SegmentTarget(target, count) : target;
    return platform::FileNameBytes(QFileInfo(last).fileName() + DownloadTempSuffix) <= platform::FileNameMax;
}

QString DefaultName(const QString& name, const QString& extension)
{
    // ("a", "txt") gives "a.txt", while ("a", "flv") and ("a", "") give "a".
    if (FileTypeIndex(extension) == 6 && !extension.isEmpty())
        return name + QLatin1Char('.') + extension;
    return name;
}

QString DefaultPath(const QString& folder, const QString& name, const QString& extension)
{
    QString path = folder + QLatin1Char('/') + name;
    if (!extension.isEmpty())
        path += QLatin1Char('.') + extension;
    return path;
}

QString ChosenTarget(const QString& chosen, const QString& extension)
{
    // "d/v" with "flv" gives "d/v.flv", while "d/v.mp4" is kept as it is.
    if (extension.isEmpty() || extensionDot(chosen) >= 0)
        return chosen;
    return chosen + QLatin1Char('.') + extension;
}

QString SegmentTarget(const QString& firstTarget, int index)
{
    return SegmentName::segmentPath(SegmentName::fromFirstSegment(firstTarget), index);
}

bool AllSegmentsExist(const QString& firstTarget, int count)
{
    for (int i = 1; i <= count; ++i) {
        // The test stops at the first missing segment, and a count of 0 gives true.
        if (!platform::writeTarget(SegmentTarget(firstTarget, i)).exists)
            return false;
    }
    return true;
}

QString SingleFileList(const QString& address, const QString& target, bool replaceExisting)
{
    // No trailing ",": ReadDownloadList reads three fields as one triple either way.
    return listAddress(address) + QLatin1Char(',') + listPath(target) + QLatin1Char(',')
        + (replaceExisting ? ReplaceFlag : PlainFlag);
}

QString SegmentSetList(const QStringList& addresses, const QString& firstTarget)
{
    QString list;
    for (int i = 0; i < addresses.size(); ++i)
        list +=
            listAddress(addresses[i]) + QLatin1Char(',') + listPath(SegmentTarget(firstTarget, i + 1)) + QStringLiteral(",0,");
    return list;
}

} // namespace mipo::web
