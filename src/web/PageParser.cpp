#include "web/PageParser.h"

#include "platform/AnsiCodec.h"
#include "platform/SiteRoot.h"
#include "web/ServiceReply.h"

#include <QRegularExpression>
#include <optional>

namespace mipo::web {

namespace {

// Any step that cannot go on: the parse ends as a failure.
struct ParseFailure { };

// The address separator of a play-address list entry: "[title]：address".
const QString EntrySeparator = QStringLiteral("]：");

QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

const QString& field(const QStringList& record, qsizetype index)
{
    if (index >= record.size())
        throw ParseFailure{};
    return record[index];
}

QRegularExpression compile(const QString& pattern)
{
    QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    // A pattern without a group has no first submatch to take.
    if (!re.isValid() || re.captureCount() < 1)
        throw ParseFailure{};
    return re;
}

// The first submatch of the first match. A match that the engine gave up on
// (its step or memory limit) is no match: it must not pass for one.
QString firstSubmatch(const QString& pattern, const QString& subject)
{
    const QRegularExpressionMatch m = compile(pattern).match(subject);
    if (!m.isValid() || !m.hasMatch())
        throw ParseFailure{};
    return m.captured(1);
}

// The first submatch of every match, left to right; after an empty match the
// search goes on one character further.
template <typename Each> void everySubmatch(const QString& pattern, const QString& subject, Each each)
{
    const QRegularExpression re = compile(pattern);
    qsizetype offset = 0;
    while (offset <= subject.size()) {
        const QRegularExpressionMatch m = re.match(subject, offset);
        if (!m.isValid())
            throw ParseFailure{};
        if (!m.hasMatch())
            return;
        each(m.captured(1));
        offset = m.capturedEnd(0);
        if (m.capturedLength(0) == 0) {
            ++offset;
            if (offset < subject.size() && subject[offset - 1].isHighSurrogate() && subject[offset].isLowSurrogate())
                ++offset;
        }
    }
}

QString fetchPage(const ParserHooks& hooks, const QString& url)
{
    return hooks.fetchPage ? hooks.fetchPage(url) : QString();
}

// The address as a site rule sees it, in its own case and lowered, the two
// of the same length so that a position found in one holds in the other.
struct SiteAddress {
    QString own;
    QString lower;
};

SiteAddress siteAddress(const QString& text)
{
    SiteAddress a{trimSpaces(text), {}};
    a.lower = LowerInPlace(a.own);
    const qsizetype sep = a.lower.indexOf(EntrySeparator);
    if (sep >= 0) {
        a.own = a.own.mid(sep + EntrySeparator.size());
        a.lower = a.lower.mid(sep + EntrySeparator.size());
    }
    return a;
}

// Every `from` found in the lowered address replaced by `to`, at the same
// places in both forms.
SiteAddress rewrite(const SiteAddress& a, const QString& from, const QString& to)
{
    SiteAddress out;
    qsizetype pos = 0;
    for (qsizetype at = a.lower.indexOf(from); at >= 0; at = a.lower.indexOf(from, pos)) {
        out.own += a.own.mid(pos, at - pos) + to;
        out.lower += a.lower.mid(pos, at - pos) + to;
        pos = at + from.size();
    }
    out.own += a.own.mid(pos);
    out.lower += a.lower.mid(pos);
    return out;
}

QString cleanTitle(QString title)
{
    title.remove(QLatin1Char('\n'));
    title.remove(QLatin1Char('\r'));
    title.replace(QLatin1Char(':'), QChar(0xFF1A));
    title.remove(QLatin1Char('-'));
    title.remove(QChar(0x3000));
    return trimSpaces(title);
}

// A site rule that fits: its result, or nothing to go on with the next rule.
std::optional<ParseResult> applySiteRule(const QStringList& f, const QString& address, const ParserHooks& hooks)
{
    SiteAddress u = siteAddress(address);
    if (!u.lower.contains(field(f, 0)))
        return std::nullopt;
    SiteAddress v = u;
    const QString& from = field(f, 1);
    if (!from.isEmpty() && u.lower.contains(from))
        v = rewrite(u, from, field(f, 2));
    if (!v.lower.contains(field(f, 2))) {
        if (hooks.notice)
            hooks.notice(parser_text::WrongPage);
        return std::nullopt;
    }
    const QString page = fetchPage(hooks, v.own);
    const QString found = firstSubmatch(field(f, 3), page);
    ParseResult r;
    if (!field(f, 4).isEmpty() && found.contains(QLatin1String("http://"))) {
        r.outcome = ParseResult::Outcome::MultiFileRefused;
        r.message = parser_text::MultiFile;
        return r;
    }
    const QString addr = field(f, 5) + found;
    r.outcome = ParseResult::Outcome::SiteRule;
    r.downloadAddresses = {addr};
    r.chosenAddress = addr;
    r.name = trimSpaces(firstSubmatch(field(f, 6), page));
    return r;
}

ParseResult applyGenericRule(const QStringList& g, const ParseRequest& request, const ParserHooks& hooks)
{
    QString url = field(g, 0);
    url.replace(QLatin1String("[kw]"), FormValue(request.address));
    url.replace(QLatin1String("[passwd]"), FormValue(request.password));
    const QString page = fetchPage(hooks, url);
    const QString body = firstSubmatch(field(g, 1), page);

    ParseResult r;
    const QString& excluding = field(g, 3);
    everySubmatch(field(g, 2), body, [&](const QString& a) {
        if (excluding.isEmpty() || !a.contains(excluding))
            r.rawAddresses << a;
    });

    QString title = firstSubmatch(field(g, 4), body);
    const QString lt = LowerInPlace(title);
    for (qsizetype marker : {5, 8, 11}) {
        const QString& m = field(g, marker);
        if (!m.isEmpty() && lt.contains(m)) {
            title = GetStr(lt, field(g, marker + 1), field(g, marker + 2));
            break;
        }
    }
    const QString& cut = field(g, 14);
    if (!cut.isEmpty()) {
        const qsizetype at = title.indexOf(cut);
        if (at >= 0)
            title.truncate(at);
    }
    r.name = cleanTitle(title);

    // A page that yields no address has not been parsed.
    if (r.rawAddresses.isEmpty())
        throw ParseFailure{};
    for (const QString& raw : std::as_const(r.rawAddresses)) {
        const QString target = hooks.redirectTarget ? hooks.redirectTarget(raw) : QString();
        r.downloadAddresses << (target.isNull() ? QStringLiteral("") : target);
    }
    r.outcome = ParseResult::Outcome::GenericRule;
    return r;
}

} // namespace

QString GetStr(const QString& TmpBody, const QString& Str1, const QString& Str2)
{
    const qsizetype p1 = TmpBody.indexOf(Str1);
    if (p1 < 0)
        return {};
    const qsizetype start = p1 + Str1.size();
    const qsizetype p2 = TmpBody.indexOf(Str2, start);
    if (p2 < 0)
        return {};
    return TmpBody.mid(start, p2 - start);
}

QString LowerInPlace(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, out[i + 1]));
            if (QChar::requiresSurrogates(lower)) {
                out[i] = QChar(QChar::highSurrogate(lower));
                out[i + 1] = QChar(QChar::lowSurrogate(lower));
            }
            ++i;
        } else {
            out[i] = c.toLower();
        }
    }
    return out;
}

QString FormValue(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char byte : platform::AnsiCodec::toAnsi(text)) {
        const auto b = static_cast<unsigned char>(byte);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '*' || b == '-' || b == '.'
            || b == '_') {
            out += QLatin1Char(static_cast<char>(b));
        } else if (b == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

ParseResult ParsePageAddress(const ParseRequest& request, const ParserHooks& hooks)
{
    if (trimSpaces(request.address).isEmpty()) {
        ParseResult r;
        r.outcome = ParseResult::Outcome::EmptyAddress;
        r.message = parser_text::EmptyAddress;
        return r;
    }
    try {
        const std::optional<ServiceRecords> rules =
            ReadServiceReply(fetchPage(hooks, platform::SiteRoot() + serviceInfo(Service::ParseRules).path), Service::ParseRules);
        if (!rules || rules->isEmpty())
            throw ParseFailure{};
        for (qsizetype i = 0; i + 1 < rules->size(); ++i) {
            if (std::optional<ParseResult> r = applySiteRule(rules->at(i), request.address, hooks))
                return *r;
        }
        return applyGenericRule(rules->last(), request, hooks);
    } catch (const ParseFailure&) {
        ParseResult r;
        r.outcome = ParseResult::Outcome::Failed;
        r.message = parser_text::Failed;
        return r;
    }
}

} // namespace mipo::web
