/*
 * Reads the version service's reply into a release, decides from its caption and date whether it
 * is newer than the running program, and checks that the package address ends in a plain file
 * name.
 */
#include "web/Upgrade.h"

#include <QRegularExpression>

namespace mipo::web {

Release ChooseRelease(const ServiceRecords& records)
{
    if (records.isEmpty())
        return {};
    // A reply ending in "|#|" splits into a last record of one empty field, so record 0 is used
    // instead.
    const QStringList& fields = records.last().size() == 1 && records.last().first().isEmpty() ? records.first() : records.last();
    return {fields.value(0), fields.value(1), fields.value(2)};
}

std::optional<QDate> ReleaseDate(const QString& text)
{
    // The \2 makes the second separator match the first: "2011-4-22" and "2011/4/22" read, but
    // "2011-4/22" does not.
    static const QRegularExpression form(QStringLiteral(R"(^\s*(\d{1,4})([-/])(\d{1,2})\2(\d{1,2})\s*$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool IsNewerRelease(const Release& release, const QString& localVersion, const QString& localDate)
{
    const std::optional<QDate> announced = ReleaseDate(release.date);
    const std::optional<QDate> running = ReleaseDate(localDate);
    // Both dates must read; an unreadable one on either side never reports an update.
    return release.version != localVersion && announced && running && *announced > *running
        && !release.version.trimmed().isEmpty();
}

std::optional<QString> PackageFileName(const QString& packageAddress)
{
    const QString name = packageAddress.mid(packageAddress.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    for (const QChar c : name) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
    }
    return name;
}

} // namespace mipo::web
