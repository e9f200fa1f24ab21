#include "web/PageParser.h"

#include "platform/AnsiCodec.h"
#include "platform/SiteRoot.h"
#include "web/ServiceReply.h"

#include <QRegularExpression>
#include <algorithm>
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

// The named references a title is likely to hold; those a browser also
// reads without their ";" are marked so. Names are matched in their case: a
// browser knows a few in upper case too (&AMP; but not &NBSP;), and those are
// listed apart.
struct NamedReference {
    QLatin1StringView name;
    char16_t character;
    bool bare;
};
constexpr NamedReference NamedReferences[] = {
    {QLatin1StringView("amp"), u'&', true},         {QLatin1StringView("lt"), u'<', true},
    {QLatin1StringView("gt"), u'>', true},          {QLatin1StringView("quot"), u'"', true},
    {QLatin1StringView("apos"), u'\'', false},      {QLatin1StringView("nbsp"), u' ', true},
    {QLatin1StringView("copy"), u'\u00A9', true},   {QLatin1StringView("reg"), u'\u00AE', true},
    {QLatin1StringView("middot"), u'\u00B7', true}, {QLatin1StringView("times"), u'\u00D7', true},
    {QLatin1StringView("laquo"), u'\u00AB', true},  {QLatin1StringView("raquo"), u'\u00BB', true},
    {QLatin1StringView("ndash"), u'\u2013', false}, {QLatin1StringView("mdash"), u'\u2014', false},
    {QLatin1StringView("lsquo"), u'\u2018', false}, {QLatin1StringView("rsquo"), u'\u2019', false},
    {QLatin1StringView("ldquo"), u'\u201C', false}, {QLatin1StringView("rdquo"), u'\u201D', false},
    {QLatin1StringView("bull"), u'\u2022', false},  {QLatin1StringView("hellip"), u'\u2026', false},
    {QLatin1StringView("trade"), u'\u2122', false}, {QLatin1StringView("AMP"), u'&', true},
    {QLatin1StringView("LT"), u'<', true},          {QLatin1StringView("GT"), u'>', true},
    {QLatin1StringView("QUOT"), u'"', true},        {QLatin1StringView("COPY"), u'\u00A9', true},
    {QLatin1StringView("REG"), u'\u00AE', true},    {QLatin1StringView("TRADE"), u'\u2122', false},
};

// What a browser makes of a numeric reference: the characters 0x80 to 0x9F
// as code page 1252 has them, nothing that is no character as U+FFFD.
char32_t referencedCharacter(char32_t code)
{
    static constexpr char16_t cp1252[32] = {
        u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021', u'\u02C6', u'\u2030', u'\u0160',
        u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F', u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022',
        u'\u2013', u'\u2014', u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};
    if (code >= 0x80 && code <= 0x9F)
        return cp1252[code - 0x80];
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    return code;
}

// The title as the browser's title bar shows it, made fit for a name.
QString cleanTitle(const QString& page)
{
    QString title = DecodeReferences(page);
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
    r.name = trimSpaces(DecodeReferences(firstSubmatch(field(f, 6), page)));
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

QString DecodeReferences(const QString& text)
{
    // The value of a digit of the base, or -1.
    const auto digit = [](QChar c, bool hex) {
        if (c >= u'0' && c <= u'9')
            return c.unicode() - u'0';
        const char16_t lower = c.toLower().unicode();
        return hex && lower >= u'a' && lower <= u'f' ? lower - u'a' + 10 : -1;
    };
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf(u'&', i);
        if (amp < 0)
            break;
        out += QStringView(text).mid(i, amp - i);
        i = amp + 1;
        if (i < text.size() && text[i] == u'#') {
            const bool hex = i + 1 < text.size() && (text[i + 1] == u'x' || text[i + 1] == u'X');
            qsizetype end = i + (hex ? 2 : 1);
            char32_t code = 0;
            for (int d; end < text.size() && (d = digit(text[end], hex)) >= 0; ++end) {
                // Past the last character the value only has to stay out of range.
                code = std::min<char32_t>(code * (hex ? 16 : 10) + char32_t(d), 0x110000);
            }
            if (end == i + (hex ? 2 : 1)) {
                out += u'&';
                continue;
            }
            const char32_t character = referencedCharacter(code);
            out += QString::fromUcs4(&character, 1);
            i = end < text.size() && text[end] == u';' ? end + 1 : end;
            continue;
        }
        bool found = false;
        for (const NamedReference& r : NamedReferences) {
            if (QStringView(text).mid(i).startsWith(r.name)) {
                const qsizetype end = i + r.name.size();
                const bool closed = end < text.size() && text[end] == u';';
                if (closed || r.bare) {
                    out += QChar(r.character);
                    i = closed ? end + 1 : end;
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            out += u'&';
    }
    out += QStringView(text).mid(i);
    return out;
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
