/*
 * Turns EngineReport values into one text line each and reads such lines back. formatReport writes
 * the kind's name, that kind's fields as bare words and key=value tokens, then " | " and the page
 * state sampled with the report. parseReport splits the line at that bar, tokenizes each side with
 * fieldsOf, and has a Reader take each expected field out of the token set, so a missing,
 * malformed or left-over field rejects the whole line. Enum values travel as their index into the
 * name arrays below, so those arrays must keep their enumerations' order.
 */
#include "platform/EngineReports.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <utility>

namespace mipo::platform {

namespace {

using Kind = EngineReport::Kind;
using Navigation = EngineReport::Navigation;
using End = EngineReport::End;
using Domain = EngineReport::Domain;
using Shows = EngineReport::Shows;

// The names of each enumeration's values, in the order of the values.
constexpr std::array kKindNames{"asked",    "started",        "urlchanged", "leaves", "ended", "finished",
                                "download", "errorpageready", "queued",     "screen", "act"};
constexpr std::array kNavigationNames{"typed", "link", "form", "backforward", "reload", "redirect", "other"};
constexpr std::array kEndNames{"succeeded", "failed", "stopped"};
constexpr std::array kDomainNames{"none", "internal", "connection", "certificate", "http", "ftp", "dns", "httpstatus"};
constexpr std::array kShowsNames{"page", "errorpage", "ownpage"};
// Each assert ties an array's length to its enumeration's last value, so a value added without a
// name stops the build.
static_assert(kKindNames.size() == size_t(Kind::Act) + 1);
static_assert(kNavigationNames.size() == size_t(Navigation::Other) + 1);
static_assert(kDomainNames.size() == size_t(Domain::HttpStatus) + 1);

// Looks the name up by the enumerator's integer value: Navigation::Form is 2 and gives "form".
template <class E, size_t N> QString name(const std::array<const char*, N>& names, E value)
{
    return QLatin1String(names[size_t(value)]);
}

// The inverse of name: a linear, case-sensitive search that returns the index as E, or nothing for
// an unknown word such as "Form".
template <class E, size_t N> std::optional<E> valueOf(const std::array<const char*, N>& names, QStringView text)
{
    for (size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(names[i]))
            return E(i);
    }
    return std::nullopt;
}

QString bit(bool b)
{
    // These two spellings are the only ones Reader::flag accepts.
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

QString address(const QUrl& url, const QString& root)
{
    // The encoded form has no spaces, so fieldsOf never splits an address.
    const QString whole = QString::fromLatin1(url.toEncoded());
    if (!root.isEmpty() && whole.startsWith(root)) {
        const QString rest = whole.mid(root.size());
        if (rest.startsWith(QLatin1Char('/')))
            return rest;
    }
    return whole;
}

// The fields of a line after its kind: bare words in order, and key=value.
struct Fields {
    QStringList words;
    QHash<QString, QString> values;

    // Removing the key as it is read lets the caller tell afterwards, from what is left, whether
    // the line held a key nobody asked for.
    std::optional<QString> take(const QString& key)
    {
        const auto it = values.constFind(key);
        if (it == values.constEnd())
            return std::nullopt;
        QString value = *it;
        values.erase(it);
        return value;
    }
};

// Splits on spaces, dropping empty pieces, and cuts each token at its first '=': "url=/a?x=1"
// gives key "url" with value "/a?x=1", and "url=" gives an empty value. Tokens without '=' stay
// words, in order. A key given twice makes the whole side unreadable.
std::optional<Fields> fieldsOf(QStringView text)
{
    Fields fields;
    for (QStringView token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = token.indexOf(QLatin1Char('='));
        if (eq < 0)
            fields.words << token.toString();
        else if (fields.values.contains(token.left(eq).toString()))
            return std::nullopt;
        else
            fields.values.insert(token.left(eq).toString(), token.mid(eq + 1).toString());
    }
    return fields;
}

// Reads one field into a report; false when it is missing or malformed.
class Reader {
public:
    explicit Reader(Fields& fields)
        : fields_(fields)
    {
    }
    // ok_ only ever turns false, and reads go on after a failure, so callers make all their reads
    // and check ok() once.
    bool ok() const { return ok_; }
    void url(const QString& key, QUrl& out)
    {
        if (const auto v = need(key))
            out = v->isEmpty() ? QUrl() : QUrl::fromEncoded(v->toLatin1());
    }
    void flag(const QString& key, bool& out)
    {
        if (const auto v = need(key)) {
            // Anything but exactly "0" or "1" fails, though out is still set, to false.
            ok_ = ok_ && (*v == QLatin1String("0") || *v == QLatin1String("1"));
            out = *v == QLatin1String("1");
        }
    }
    template <class Int> void number(const QString& key, Int& out)
    {
        if (const auto v = need(key)) {
            bool good = false;
            out = Int(v->toLongLong(&good));
            ok_ = ok_ && good;
        }
    }
    template <class E, size_t N> void named(const std::array<const char*, N>& names, const std::optional<QString>& text, E& out)
    {
        // Takes an optional so need() or word() can be passed straight in; no text and an unknown
        // name both fail, leaving out unchanged.
        const std::optional<E> value = text ? valueOf<E>(names, *text) : std::nullopt;
        if (value)
            out = *value;
        ok_ = ok_ && value.has_value();
    }
    std::optional<QString> need(const QString& key)
    {
        std::optional<QString> v = fields_.take(key);
        ok_ = ok_ && v.has_value();
        return v;
    }
    std::optional<QString> word()
    {
        if (fields_.words.isEmpty()) {
            ok_ = false;
            return std::nullopt;
        }
        // Words are taken in the order they were written.
        return fields_.words.takeFirst();
    }

private:
    Fields& fields_;
    bool ok_ = true;
};

} // namespace

QString nameOf(EngineReport::Kind kind)
{
    return name(kKindNames, kind);
}

QString nameOf(EngineReport::Navigation navigation)
{
    return name(kNavigationNames, navigation);
}

// Each kind writes its bare words in the order parseReport's matching case takes them; key=value
// tokens may come back in any order. The context after "|" is written for every kind.
QString formatReport(const EngineReport& r, const QString& root, bool withTime)
{
    const QString url = QStringLiteral("url=") + address(r.url, root);
    QStringList parts{nameOf(r.kind)};
    switch (r.kind) {
    case Kind::Asked:
        parts << url << QStringLiteral("type=") + nameOf(r.navigation) << QStringLiteral("main=") + bit(r.mainFrame)
              << QStringLiteral("accepted=") + bit(r.accepted);
        break;
    case Kind::Started:
    case Kind::UrlChanged: parts << url; break;
    case Kind::Leaves:
        // The method is a bare word right after the kind: "leaves POST url=/f body=1 blocked=0".
        parts << QString::fromLatin1(r.method) << url << QStringLiteral("body=") + bit(r.body)
              << QStringLiteral("blocked=") + bit(r.blocked);
        break;
    case Kind::Ended:
        // The end name is a bare word too; the code goes out in decimal, as in code=-102.
        parts << name(kEndNames, r.end) << url << QStringLiteral("code=%1").arg(r.errorCode)
              << QStringLiteral("domain=") + name(kDomainNames, r.domain) << QStringLiteral("http=%1").arg(r.httpStatus)
              << QStringLiteral("errorpage=") + bit(r.errorPage);
        break;
    case Kind::Finished: parts << QStringLiteral("ok=") + bit(r.ok); break;
    case Kind::Download: parts << url << QStringLiteral("mime=") + r.mimeType << QStringLiteral("page=") + bit(r.ofPage); break;
    case Kind::ErrorPageReady: break;
    // `of` uses the kind names: "queued of=asked url=/a".
    case Kind::Queued: parts << QStringLiteral("of=") + nameOf(r.of) << url; break;
    case Kind::Screen:
        parts << QStringLiteral("shows=") + name(kShowsNames, r.shows) << url << QStringLiteral("write=%1").arg(r.write);
        break;
    case Kind::Act: parts << r.act << url; break;
    }
    // The "|" joined with spaces gives the " | " parseReport splits at; history is written as
    // index/count, as in hist=1/2.
    parts << QStringLiteral("|") << QStringLiteral("hist=%1/%2").arg(r.historyIndex).arg(r.historyCount)
          << QStringLiteral("loading=") + bit(r.loading) << QStringLiteral("page=") + address(r.pageUrl, root);
    // Without the time, reports differing only in atMs format the same.
    if (withTime)
        parts << QStringLiteral("t=%1").arg(r.atMs);
    return parts.join(QLatin1Char(' '));
}

// Each case mirrors formatReport's; after it any untaken word or key rejects the line, so
// "finished ok=1 extra=0 | ..." fails.
std::optional<EngineReport> parseReport(QStringView line)
{
    const qsizetype bar = line.indexOf(QLatin1String(" | "));
    if (bar < 0)
        return std::nullopt;
    std::optional<Fields> fields = fieldsOf(line.left(bar));
    std::optional<Fields> context = fieldsOf(line.mid(bar + 3));
    // The fields need at least the kind word; the context may hold key=value tokens only.
    if (!fields || !context || fields->words.isEmpty() || !context->words.isEmpty())
        return std::nullopt;
    EngineReport r;
    const std::optional<Kind> kind = valueOf<Kind>(kKindNames, fields->words.takeFirst());
    if (!kind)
        return std::nullopt;
    r.kind = *kind;
    Reader read(*fields);
    switch (r.kind) {
    case Kind::Asked:
        read.url(QStringLiteral("url"), r.url);
        read.named(kNavigationNames, read.need(QStringLiteral("type")), r.navigation);
        read.flag(QStringLiteral("main"), r.mainFrame);
        read.flag(QStringLiteral("accepted"), r.accepted);
        break;
    case Kind::Started:
    case Kind::UrlChanged: read.url(QStringLiteral("url"), r.url); break;
    case Kind::Leaves:
        if (const auto method = read.word())
            r.method = method->toLatin1();
        read.url(QStringLiteral("url"), r.url);
        read.flag(QStringLiteral("body"), r.body);
        read.flag(QStringLiteral("blocked"), r.blocked);
        break;
    case Kind::Ended:
        read.named(kEndNames, read.word(), r.end);
        read.url(QStringLiteral("url"), r.url);
        read.number(QStringLiteral("code"), r.errorCode);
        read.named(kDomainNames, read.need(QStringLiteral("domain")), r.domain);
        read.number(QStringLiteral("http"), r.httpStatus);
        read.flag(QStringLiteral("errorpage"), r.errorPage);
        break;
    case Kind::Finished: read.flag(QStringLiteral("ok"), r.ok); break;
    case Kind::Download:
        read.url(QStringLiteral("url"), r.url);
        if (const auto mime = read.need(QStringLiteral("mime")))
            r.mimeType = *mime;
        read.flag(QStringLiteral("page"), r.ofPage);
        break;
    case Kind::ErrorPageReady: break;
    case Kind::Queued:
        read.named(kKindNames, read.need(QStringLiteral("of")), r.of);
        read.url(QStringLiteral("url"), r.url);
        break;
    case Kind::Screen:
        read.named(kShowsNames, read.need(QStringLiteral("shows")), r.shows);
        read.url(QStringLiteral("url"), r.url);
        read.number(QStringLiteral("write"), r.write);
        break;
    case Kind::Act:
        if (const auto act = read.word())
            r.act = *act;
        read.url(QStringLiteral("url"), r.url);
        break;
    }
    // Checked after every read so the leftovers reflect everything this kind takes.
    if (!read.ok() || !fields->words.isEmpty() || !fields->values.isEmpty())
        return std::nullopt;

    Reader around(*context);
    // hist must be two integers split at '/': "1/2" gives index 1 and count 2, while "1/2/3", "1"
    // or "x/2" reject the line. A missing hist fails through need.
    if (const auto hist = around.need(QStringLiteral("hist"))) {
        const QStringList parts = hist->split(QLatin1Char('/'));
        bool indexOk = false;
        bool countOk = false;
        if (parts.size() == 2) {
            r.historyIndex = parts[0].toInt(&indexOk);
            r.historyCount = parts[1].toInt(&countOk);
        }
        if (!indexOk || !countOk)
            return std::nullopt;
    }
    around.flag(QStringLiteral("loading"), r.loading);
    // Addresses written relative to root come back as relative URLs; root is not added back.
    around.url(QStringLiteral("page"), r.pageUrl);
    // t is optional: a line formatted without time parses with atMs 0.
    if (context->values.contains(QStringLiteral("t")))
        around.number(QStringLiteral("t"), r.atMs);
    if (!around.ok() || !context->values.isEmpty())
        return std::nullopt;
    return r;
}

QString formatReports(const QList<EngineReport>& reports, const QString& root, bool withTime)
{
    QString text;
    for (const EngineReport& r : reports)
        text += formatReport(r, root, withTime) + QLatin1Char('\n');
    return text;
}

std::optional<QList<EngineReport>> parseReports(QStringView text)
{
    QList<EngineReport> reports;
    for (QStringView line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        // Lines are trimmed, so "\r\n" endings and indentation pass. An empty text gives an empty
        // list, but one line that is neither blank, '#' nor a report rejects the whole text.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        std::optional<EngineReport> r = parseReport(line);
        if (!r)
            return std::nullopt;
        reports << *r;
    }
    return reports;
}

} // namespace mipo::platform
