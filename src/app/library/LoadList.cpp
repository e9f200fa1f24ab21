#include "app/library/LoadList.h"

#include "platform/AnsiCodec.h"
#include "platform/MediaFile.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace mipo::app {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kEntryMark = QStringLiteral("|*|");

QByteArray utf16le(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray withBom(const QString& text)
{
    return QByteArray("\xFF\xFE", 2) + utf16le(text);
}

bool startsWithBom(const QByteArray& bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE;
}

QString lastPathPart(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace

const QString& LoadList::Marker()
{
    // Sixteen characters, no entry mark in it: the first line of every list.
    static const QString marker = QStringLiteral("mipoviewloadlist");
    return marker;
}

LoadList LoadList::inFolder(const QString& downloadFolder)
{
    QString path = downloadFolder + QLatin1Char('/') + fileName();
    path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return LoadList(path);
}

bool LoadList::exists() const
{
    return QFileInfo(path_).isFile();
}

bool LoadList::create(platform::WriteFailure* failure) const
{
    return rewrite(Marker() + kCrLf + kCrLf, failure);
}

bool LoadList::isUtf16() const
{
    QFile file;
    if (!platform::openRegularFile(file, path_))
        return false;
    return startsWithBom(file.read(2));
}

QString LoadList::readAll() const
{
    QFile file;
    if (!platform::openRegularFile(file, path_))
        return {};
    const QByteArray bytes = file.readAll();
    if (startsWithBom(bytes)) {
        const qsizetype units = (bytes.size() - 2) / 2;
        return QString(reinterpret_cast<const QChar*>(bytes.constData() + 2), units);
    }
    return platform::AnsiCodec::fromAnsi(bytes);
}

bool LoadList::append(const QString& name, const QString& path, platform::WriteFailure* failure) const
{
    if (!exists() && !create(failure))
        return false;
    const bool wide = isUtf16();
    const QString line = Entry{name, path}.line() + kCrLf;
    const QByteArray narrow = wide ? QByteArray() : platform::AnsiCodec::toAnsi(line);
    // A narrow list cannot hold every name: then the whole list moves to UTF-16 rather than lose characters.
    if (!wide && platform::AnsiCodec::fromAnsi(narrow) != line)
        return rewrite(readAll() + line, failure);
    QFile file;
    if (!platform::openFileForWriting(file, path_, platform::WriteMode::Append, failure))
        return false;
    const QByteArray bytes = wide ? utf16le(line) : narrow;
    // A full disk shows only when the buffered bytes go out.
    if (file.write(bytes) == bytes.size() && file.flush())
        return true;
    if (failure)
        *failure = {platform::FileProblem::WriteFailed, errno != 0 ? errno : EIO};
    return false;
}

bool LoadList::rewrite(const QString& text, platform::WriteFailure* failure) const
{
    return platform::writeWholeFile(path_, withBom(text), failure);
}

QList<LoadList::Entry> LoadList::entries(const QString& text)
{
    const QStringList pieces = text.split(kCrLf);
    QList<Entry> result;
    // Piece 0 is the marker, piece 1 the blank line, the last the empty text after the final line end.
    for (qsizetype i = 2; i + 1 < pieces.size(); ++i) {
        const qsizetype mark = pieces[i].indexOf(kEntryMark);
        if (mark < 0)
            continue;
        const QString rest = pieces[i].mid(mark + kEntryMark.size());
        // A path never holds the mark; anything after a second one is not part of it.
        result.append({pieces[i].left(mark), rest.left(rest.indexOf(kEntryMark))});
    }
    return result;
}

QList<LibraryRow> LoadList::libraryRows(const QString& text)
{
    QList<LibraryRow> rows;
    if (!text.contains(kEntryMark))
        return rows;
    const QList<Entry> all = entries(text);
    const QString lower = text.toLower();
    for (const MediaType& type : mediaTypes()) {
        // The separator follows the text, not the entries: an extension anywhere after
        // the marker line shows it, even when no entry's path is of that type.
        if (lower.indexOf(type.extension, 15) < 0)
            continue;
        rows.append({type.separatorText, -1, true, {}, {}});
        for (const Entry& entry : all)
            if (entry.path.right(4).toLower() == type.extension)
                rows.append({entry.name, type.picture, false, entry.name, entry.path});
    }
    return rows;
}

bool LoadList::isRecordableStartFile(const QString& path)
{
    if (!isLibraryFile(path))
        return false;
    // A game must be one the player takes; the other types only have to be files.
    if (path.right(4).toLower() == QLatin1String(".swf"))
        return platform::checkGameFile(path).ok();
    return QFileInfo(path).isFile();
}

bool LoadList::insertStartFile(const QString& startFile) const
{
    if (!isRecordableStartFile(startFile))
        return false;
    const QString path = QFileInfo(startFile).isRelative() ? QFileInfo(startFile).absoluteFilePath() : startFile;
    if (!exists() && !create())
        return false;
    const QString text = readAll();
    for (const Entry& entry : entries(text))
        if (entry.path == path)
            return false;
    const QString head = Marker() + kCrLf + kCrLf;
    if (!text.contains(head))
        return false;
    QString changed = text;
    changed.replace(head, head + Entry{nameFromStartFile(path), path}.line() + kCrLf);
    return rewrite(changed);
}

bool LoadList::contains(const QString& name, const QString& path) const
{
    for (const Entry& entry : entries(readAll()))
        if (entry.name == name && entry.path == path)
            return true;
    return false;
}

bool LoadList::remove(const QString& name, const QString& path, platform::WriteFailure* failure) const
{
    if (!exists())
        return false;
    const QString line = Entry{name, path}.line();
    QStringList lines = readAll().split(kCrLf);
    // The last piece is what follows the final line end; it is never a whole line.
    const QString tail = lines.takeLast();
    lines.removeAll(line);
    lines.append(tail);
    return rewrite(lines.join(kCrLf), failure);
}

QString LoadList::nameFromChosenFile(const QString& path)
{
    const QString file = lastPathPart(path);
    return file.left(file.indexOf(QLatin1Char('.')));
}

QString LoadList::nameFromStartFile(const QString& path)
{
    const QString file = lastPathPart(path);
    return file.left(std::max<qsizetype>(0, file.size() - 4));
}

} // namespace mipo::app
