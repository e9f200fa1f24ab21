/*
 * Turns play-list service records into address-box entries joined around "]：", and reads a page
 * address back out of a chosen entry by splitting at that same separator.
 */
#include "web/PlayAddressList.h"

namespace mipo::web {

namespace {
const QString EntrySeparator = QStringLiteral("]：");
}

QStringList PlayListEntries(const ServiceRecords& records)
{
    QStringList entries;
    for (const QStringList& record : records)
        entries << (entries.isEmpty() ? QString() : QStringLiteral("[")) + record.join(EntrySeparator);
    return entries;
}

bool StartsParseByItself(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    const QString s = text.left(end).toLower();
    return (s.endsWith(QLatin1String(".htm")) || s.endsWith(QLatin1String(".html"))) && s.contains(QLatin1String("http://"));
}

std::optional<QString> EntryAddress(const QString& text)
{
    const QStringList pieces = text.split(EntrySeparator);
    if (pieces.size() < 2)
        return std::nullopt;
    return pieces[1];
}

} // namespace mipo::web
