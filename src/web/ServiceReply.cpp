/*
 * Reads the services' replies in steps. serviceInfo gives a service's path and key,
 * HiddenDivPayload pulls the hidden division's text out of the page, DecipherPayload strips line
 * breaks, deciphers and cuts trailing NULs, and SplitRecords breaks the text into records of
 * fields. ReadServiceReply chains them in that order.
 */
#include "web/ServiceReply.h"

#include "cipher/qorCLS.h"
#include "web/ServiceKeys.h"

#include <QRegularExpression>

namespace mipo::web {

ServiceInfo serviceInfo(Service service)
{
    switch (service) {
    case Service::ParseRules: return {QStringLiteral("/zodirezo/getQor.html"), ParseKey};
    case Service::Version: return {QStringLiteral("/zodirezo/getQorUpdate.html"), VersionKey};
    case Service::PlayList: return {QStringLiteral("/zodirezo/getQorList.html"), ListKey};
    }
    // Reached only for a value outside the enumeration; it gives an empty path and key.
    return {};
}

std::optional<QString> HiddenDivPayload(const QString& page)
{
    // Because of [^>]*, a payload holding a ">" does not match at all. The pattern is static, so
    // it compiles once.
    static const QRegularExpression hiddenDiv(QStringLiteral(R"(<div style="display:none;">([^>]*)</div>)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = hiddenDiv.match(page);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString DecipherPayload(const QString& payload, const QString& key)
{
    QString hex = payload;
    hex.remove(QLatin1Char('\r'));
    hex.remove(QLatin1Char('\n'));
    QString text = qorCLS().qorDeString(hex, key);
    // The padding is at most seven NULs, but a reply may also end in NULs of
    // its own; none of them belongs in a control.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isNull())
        --end;
    text.truncate(end);
    return text;
}

ServiceRecords SplitRecords(const QString& text)
{
    ServiceRecords records;
    if (text.isEmpty())
        return records;
    // "a|*|b|#|c" gives two records, ["a","b"] and ["c"].
    for (const QString& record : text.split(QStringLiteral("|#|")))
        records.append(record.split(QStringLiteral("|*|")));
    return records;
}

std::optional<ServiceRecords> ReadServiceReply(const QString& page, Service service)
{
    const std::optional<QString> payload = HiddenDivPayload(page);
    if (!payload)
        return std::nullopt;
    return SplitRecords(DecipherPayload(*payload, serviceInfo(service).key));
}

} // namespace mipo::web
