/*
 * Edits a mimeapps.list text held as a list of lines, so the lines it does not touch come back
 * unchanged from text(). A lookup goes through groupLine, then groupEnd, then keyLine. entries
 * reads a key's semicolon list, and setEntries rewrites, removes or inserts that one line.
 * makeDefault chains these calls over the default, added and removed groups.
 */
#include "app/settings/MimeAppsList.h"

namespace mipo::app {
namespace {

bool isHeader(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

QString keyOf(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

} // namespace

MimeAppsList::MimeAppsList(const QString& text)
{
    if (!text.isEmpty()) {
        lines_ = text.split(QLatin1Char('\n'));
        // Splitting "a\nb\n" gives a, b and an empty last part; dropping that part lets text()
        // rebuild the same text.
        if (lines_.last().isEmpty())
            lines_.removeLast();
    }
}

QString MimeAppsList::text() const
{
    // No lines give an empty text rather than a lone newline; otherwise a final newline is always
    // added, even to input that had none.
    return lines_.isEmpty() ? QString() : lines_.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

qsizetype MimeAppsList::groupLine(const QString& group) const
{
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (lines_[i].trimmed() == header)
            return i;
    return -1;
}

qsizetype MimeAppsList::groupEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    // The result is one past the group's last line: either the next header or the line count.
    while (i < lines_.size() && !isHeader(lines_[i]))
        ++i;
    return i;
}

qsizetype MimeAppsList::keyLine(const QString& group, const QString& mimeType) const
{
    const qsizetype header = groupLine(group);
    if (header < 0)
        return -1;
    const qsizetype end = groupEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (!lines_[i].trimmed().startsWith(QLatin1Char('#')) && keyOf(lines_[i]) == mimeType)
            return i;
    return -1;
}

QStringList MimeAppsList::entries(const QString& group, const QString& mimeType) const
{
    const qsizetype line = keyLine(group, mimeType);
    if (line < 0)
        return {};
    // This takes everything after the first '='; parts are trimmed and empty ones dropped, so "x=
    // a;;b;" gives a and b.
    const QString value = lines_[line].mid(lines_[line].indexOf(QLatin1Char('=')) + 1);
    QStringList ids;
    for (const QString& id : value.split(QLatin1Char(';')))
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    return ids;
}

void MimeAppsList::setEntries(const QString& group, const QString& mimeType, const QStringList& ids)
{
    const qsizetype line = keyLine(group, mimeType);
    // An empty list removes the key line rather than writing "type=;".
    if (ids.isEmpty()) {
        if (line >= 0)
            lines_.removeAt(line);
        return;
    }
    const QString text = mimeType + QLatin1Char('=') + ids.join(QLatin1Char(';')) + QLatin1Char(';');
    if (line >= 0) {
        lines_[line] = text;
        return;
    }
    qsizetype header = groupLine(group);
    if (header < 0) {
        // A missing group is appended at the end, after a blank line unless the text already ends
        // with one.
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
            lines_ << QString();
        lines_ << QLatin1Char('[') + group + QLatin1Char(']');
        header = lines_.size() - 1;
    }
    // After the group's last entry, before any blank lines that close it.
    qsizetype at = groupEnd(header);
    // Example: header at 3, entries at 4 and 5, blank at 6, next header at 7. groupEnd gives 7,
    // the loop steps back to 6, and the entry goes in before the blank.
    while (at > header + 1 && lines_[at - 1].trimmed().isEmpty())
        --at;
    lines_.insert(at, text);
}

void MimeAppsList::makeDefault(const QString& mimeType, const QString& desktopId)
{
    for (const char* group : {DefaultGroup, AddedGroup}) {
        QStringList ids = entries(QLatin1String(group), mimeType);
        // Example: "x=b;a;" with id a becomes [b], then [a, b], and is written back as "x=a;b;".
        ids.removeAll(desktopId);
        ids.prepend(desktopId);
        setEntries(QLatin1String(group), mimeType, ids);
    }
    QStringList removed = entries(QLatin1String(RemovedGroup), mimeType);
    // The removed list is rewritten only when it held the id; an empty result deletes its line.
    if (removed.removeAll(desktopId) > 0)
        setEntries(QLatin1String(RemovedGroup), mimeType, removed);
}

} // namespace mipo::app
