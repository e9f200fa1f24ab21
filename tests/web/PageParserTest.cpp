// The page-address parser against the stand-in web server: the rule list
// from the parse service, site rules, the generic rule with its redirect
// lookups, title cleaning, and every way a parse fails.
#include "platform/AnsiCodec.h"
#include "platform/Http.h"
#include "support/SiteTest.h"
#include "web/PageParser.h"

#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using namespace mipo::web;
using mipo::platform::AnsiCodec;
using Outcome = ParseResult::Outcome;

namespace {

// Joins one rule record's fields with "|*|", keeping empty fields as empty slots so that every
// later field stays at its index; EveryFailureEndsWithTheMessageAndNoResult splits the generic
// rule back apart on the same separator to change one field.
QString rule(const QStringList& fields)
{
    return fields.join(QStringLiteral("|*|"));
}

// Runs the parser against SiteTest's test server, collecting the parser's notices and the targets
// of the server's requests, so a test can check which pages were fetched, in which order, and what
// the user was told.
class PageParser : public SiteTest {
protected:
    // The parse service answers with these records.
    void setRules(const QStringList& records) const
    {
        // Records are joined with "|#|". The test below with too few site-rule fields puts a
        // two-field site record ahead of the generic rule this way.
        site().writeServiceReply(Service::ParseRules, records.join(QStringLiteral("|#|")));
    }
    // A page in code page 936 at a path of the site.
    void servePage(const QString& path, const QString& html) const { site().writeFile(path, AnsiCodec::toAnsi(html)); }

    // A generic rule that searches the site's "/search" page for the
    // address: the body in <div id=r>, addresses in href, titles in <h1>.
    QString genericRule(const QString& excluding = QStringLiteral("skip"), const QStringList& markers = {},
                        const QString& cut = QString()) const
    {
        // Pads the markers to nine empty-filled entries so the cut text always lands at index 14:
        // five leading fields plus nine markers plus the cut make 15 fields. The failure case with
        // too few fields keeps only the first 14.
        QStringList m = markers;
        while (m.size() < 9)
            m << QString();
        // Fields by index: 0 is the search address, whose [kw] and [passwd] the parser fills in; 1
        // is the body pattern; 2 is the address pattern; 3 is the excluding text; 4 is the title
        // pattern. EveryFailureEndsWithTheMessageAndNoResult replaces fields 0, 2 and 4 by these
        // indexes.
        return rule(QStringList{site().url(QStringLiteral("/search?kw=[kw]&pw=[passwd]")),
                                QStringLiteral("<div id=r>([\\s\\S]*)</div>"), QStringLiteral("href=\"([^\"]*)\""), excluding,
                                QStringLiteral("<h1>([^<]*)</h1>")}
                    + m + QStringList{cut});
    }

    // MissingRequiredText… checks that the default password is sent as the pw value of the search
    // request, encoded in code page 936.
    ParseResult parse(const QString& address, const QString& password = QStringLiteral("默认值"))
    {
        // The hooks route every fetch and redirect lookup through the platform HTTP calls, so the
        // server's request log sees them all.
        ParserHooks hooks;
        hooks.fetchPage = [](const QString& url) { return mipo::platform::GetHtml(url); };
        hooks.redirectTarget = [this](const QString& url) {
            // An address listed in noTarget gets an empty target, as a failed lookup would. The
            // generic-rule test expects an empty download address in that slot.
            return noTarget.contains(url) ? QString() : mipo::platform::GetRedirectUrl(url);
        };
        hooks.notice = [this](const QString& text) { notices << text; };
        return ParsePageAddress({address, password}, hooks);
    }

    // Targets are returned in the order the server received them. Tests that clear the log before
    // parsing see the rule service page first.
    QStringList targets() const
    {
        QStringList out;
        for (const SiteFixture::Request& r : site().requests())
            out << QString::fromLatin1(r.target);
        return out;
    }

    QStringList notices;
    QStringList noTarget; // addresses whose redirect lookup gives nothing
};

// The host part that site rules match. A rule whose first field is this text applies to addresses
// on the test server.
const QString siteText = QStringLiteral("127.0.0.1");

} // namespace

// Both addresses end in the same fetch. Leading and trailing spaces are dropped, and so is the
// "[大标题]：" prefix. "/play/" matches "/PLAY/" regardless of case, and only that part is replaced,
// so "/Video/PLAY/Abc.htm" becomes "/Video/view/Abc.htm". Only the first src match is taken:
// "other.flv" does not appear in the result.
TEST_F(PageParser, SiteRuleFetchesTheRewrittenAddressInItsOwnCaseAndAddsThePrefix)
{
    // Site rule fields in order: the site text, the text to replace, its replacement, the address
    // pattern, the multi-file flag, the prefix, and the title pattern.
    setRules({rule({siteText, QStringLiteral("/play/"), QStringLiteral("/view/"), QStringLiteral("src=\"([^\"]+)\""), QString(),
                    QStringLiteral("http://cdn.test/"), QStringLiteral("<title>([^<]*)</title>")}),
              genericRule()});
    servePage(QStringLiteral("/Video/view/Abc.htm"),
              QStringLiteral("<title>  名字 &amp; 标题 </title><embed src=\"clip/Abc.flv\"><embed src=\"other.flv\">"));
    // Typed or taken from the play-address list: the rule sees the address alone.
    for (const QString& address : {QStringLiteral("  ") + site().url(QStringLiteral("/Video/PLAY/Abc.htm")) + QStringLiteral(" "),
                                   QStringLiteral("[大标题]：") + site().url(QStringLiteral("/Video/play/Abc.htm"))}) {
        SCOPED_TRACE(address.toStdString());
        // The log is cleared each round so each address's targets start with the rule list fetch.
        site().clearRequests();
        const ParseResult r = parse(address);
        EXPECT_EQ(r.outcome, Outcome::SiteRule);
        EXPECT_TRUE(r.message.isEmpty());
        EXPECT_EQ(r.downloadAddresses, QStringList{QStringLiteral("http://cdn.test/clip/Abc.flv")});
        EXPECT_EQ(r.chosenAddress, QStringLiteral("http://cdn.test/clip/Abc.flv"));
        EXPECT_EQ(r.name, QStringLiteral("名字 & 标题"));
        EXPECT_TRUE(r.rawAddresses.isEmpty());
        // Exactly two requests are made: the rule list, then the rewritten page. The generic
        // rule's search is never reached.
        EXPECT_EQ(targets(), (QStringList{QStringLiteral("/zodirezo/getQor.html"), QStringLiteral("/Video/view/Abc.htm")}));
    }
}

// Each noView record needs "/view/", which the address lacks, so each gives one WrongPage notice,
// two in all. The other-site and capital records fit nothing and say nothing. Only then does the
// generic rule run.
TEST_F(PageParser, MissingRequiredTextTellsTheUserPerRuleThenTheGenericRuleSearchesTheWholeTextEncoded)
{
    const QString noView =
        rule({siteText, QString(), QStringLiteral("/view/"), QStringLiteral("(x)"), QString(), QString(), QStringLiteral("(x)")});
    const QString otherSite = rule(
        {QStringLiteral("other.test"), QString(), QString(), QStringLiteral("(x)"), QString(), QString(), QStringLiteral("(x)")});
    // A capital letter in a site text never fits: the address is lowered.
    const QString capital = rule({QStringLiteral("127.0.0.1/V"), QString(), QString(), QStringLiteral("(x)"), QString(),
                                  QString(), QStringLiteral("(x)")});
    setRules({noView, otherSite, capital, noView, genericRule()});
    servePage(QStringLiteral("/search"),
              QStringLiteral("<div id=r><h1>Abc-Def: Ghi</h1><a href=\"%1\"></div>")
                  .arg(site().reply(302, QStringLiteral("http://cdn.test/1.flv"))));

    // The address mixes a title prefix, Chinese text, a space and the characters &, = and +. The
    // generic search sends it whole, prefix included.
    const QString address = QStringLiteral("[标题]：") + site().url(QStringLiteral("/v/视频 a&b=c+.htm"));
    const ParseResult r = parse(address);
    EXPECT_EQ(notices, (QStringList{parser_text::WrongPage, parser_text::WrongPage}));
    EXPECT_EQ(r.outcome, Outcome::GenericRule);
    EXPECT_EQ(r.downloadAddresses, QStringList{QStringLiteral("http://cdn.test/1.flv")});
    // The whole text as one form value in code page 936, the password too.
    const QStringList sent = targets();
    ASSERT_GE(sent.size(), 2);
    // The space becomes "+", while "&", "=", "+" and "/" are percent-encoded. In the site root,
    // only the characters *-._ stay unescaped.
    EXPECT_EQ(sent[1],
              QStringLiteral("/search?kw=%5B%B1%EA%CC%E2%5D%A3%BA")
                  + QString::fromLatin1(QUrl::toPercentEncoding(site().root(), "*-._"))
                  + QStringLiteral("%2Fv%2F%CA%D3%C6%B5+a%26b%3Dc%2B.htm&pw=%C4%AC%C8%CF%D6%B5"));
}

// With the multi-file flag "1", an absolute address found on the page is refused with the
// MultiFile message and no name. A relative one gets the rule's prefix as usual.
TEST_F(PageParser, MultiFileFlagRefusesAnAbsoluteAddressAndPrefixesARelativeOne)
{
    const struct {
        const char* found;
        Outcome outcome;
        QString message;
        QStringList addresses;
    } cases[] = {
        {"http://cdn.test/game.swf", Outcome::MultiFileRefused, parser_text::MultiFile, {}},
        {"game.swf", Outcome::SiteRule, QString(), {QStringLiteral("http://pre.test/game.swf")}},
    };
    setRules({rule({siteText, QString(), QString(), QStringLiteral("src=\"([^\"]+)\""), QStringLiteral("1"),
                    QStringLiteral("http://pre.test/"), QStringLiteral("<b>([^<]*)</b>")}),
              genericRule()});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.found);
        // The same page path is rewritten for each case, so each parse reads only that case's
        // address.
        servePage(QStringLiteral("/g.htm"), QStringLiteral("<b>游戏</b><embed src=\"%1\">").arg(QLatin1String(c.found)));
        const ParseResult r = parse(site().url(QStringLiteral("/g.htm")));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.downloadAddresses, c.addresses);
        EXPECT_EQ(r.name, c.addresses.isEmpty() ? QString() : QStringLiteral("游戏"));
    }
}

// There are five links. The first is an absolute redirect, kept as its target. The second is a
// relative redirect, resolved against the site. The third contains "skip" and is dropped from both
// lists. The fourth has no redirect target and gets an empty download address in its slot. The
// fifth is a 404 and is kept unchanged. Both lists have four entries, and their indexes match.
TEST_F(PageParser, GenericRuleKeepsTheListsParallelThroughRedirectsExcludingAndFailedLookups)
{
    setRules({genericRule()});
    const QString absolute = site().reply(302, QStringLiteral("http://cdn.test/1.flv"));
    const QString relative = site().reply(302, QStringLiteral("/files/2.flv"));
    const QString excluded = site().url(QStringLiteral("/skip/3.flv"));
    const QString unchanged = site().reply(404);
    const QString lost = site().url(QStringLiteral("/lost.flv"));
    noTarget << lost;
    servePage(QStringLiteral("/search"),
              QStringLiteral("<div id=r><h1>Abc-Def: Ghi</h1>"
                             "<a href=\"%1\"><a href=\"%2\"><a href=\"%3\"><a href=\"%4\"><a href=\"%5\"></div>")
                  .arg(absolute, relative, excluded, lost, unchanged));
    const ParseResult r = parse(QStringLiteral("http://v.test/a.htm"));
    ASSERT_EQ(r.outcome, Outcome::GenericRule);
    EXPECT_EQ(r.rawAddresses, (QStringList{absolute, relative, lost, unchanged}));
    EXPECT_EQ(
        r.downloadAddresses,
        (QStringList{QStringLiteral("http://cdn.test/1.flv"), site().url(QStringLiteral("/files/2.flv")), QString(), unchanged}));
    // "Abc-Def: Ghi" loses its hyphen, and the ASCII colon becomes a full-width one.
    EXPECT_EQ(r.name, QStringLiteral("AbcDef： Ghi"));
}

// Markers come in threes: a keyword, then the start and end texts to cut between. The title is
// lowered before the keywords are searched, so the result is lower case. A keyword with a capital
// letter never matches. A start text without its end gives an empty name.
TEST_F(PageParser, TitleMarkersCutTextAndCleaning)
{
    const QStringList markers = {QStringLiteral("video"), QStringLiteral("["), QStringLiteral("]"),
                                 QStringLiteral("clip"),  QStringLiteral("{"), QStringLiteral("}"),
                                 QStringLiteral("Cap"),   QStringLiteral("("), QStringLiteral(")")};
    const struct {
        const char* title;
        QString cut;
        const char* name;
    } cases[] = {
        {"Abc-Def: Ghi", QString(), "AbcDef： Ghi"},
        {"My VIDEO [The Clip] {x}", QString(), "the clip"}, // first marker, lower case
        {"a CLIP {Part-2: b} [c]", QString(), "part2： b"}, // second marker; no first
        {"Cap (x)", QString(), "Cap (x)"},                  // a marker with a capital never fits
        {"video [no end", QString(), ""},                   // a cut without its end text
        {"\r\n　片名　 - 站点名", QStringLiteral(" - 站点"), "片名"},
        {"片名 - 站点", QStringLiteral("|"), "片名  站点"},
        // References read as a browser shows the title, before the cleaning.
        {"Tom &amp; Jerry &lt;1&gt; &quot;x&quot;", QString(), "Tom & Jerry <1> \"x\""},
        {"a&#45;b&#x2d;c&#58;d", QString(), "abc：d"},
        {"&nbsp;片名&nbsp;", QString(), "片名"},
        {"&amp;amp; &lt &unknown; & &#; &#x;", QString(), "&amp; < &unknown; & &#; &#x;"},
        {"&#150;&#0;&#xD800;&#99999999;&#x1F600;", QString(), "\u2013\uFFFD\uFFFD\uFFFD\U0001F600"},
        {"&hellip;&hellip &ldquo;x&rdquo;", QString(), "\u2026&hellip \u201Cx\u201D"},
        // Browsers know a few names in upper case too, and only those.
        {"&AMP; &LT;1&GT; &QUOT;x&QUOT; &COPY;&REG;&TRADE;", QString(), "& <1> \"x\" \u00A9\u00AE\u2122"},
        {"&AMP &LTx &TRADE &NBSP;&Nbsp;&Amp;&APOS;&HELLIP;", QString(), "& <x &TRADE &NBSP;&Nbsp;&Amp;&APOS;&HELLIP;"},
    };
    // The rules are set again each round because the cut text differs from case to case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        setRules({genericRule(QStringLiteral("skip"), markers, c.cut)});
        servePage(
            QStringLiteral("/search"),
            QStringLiteral("<div id=r><h1>%1</h1><a href=\"%2\"></div>").arg(QString::fromUtf8(c.title), site().reply(404)));
        const ParseResult r = parse(QStringLiteral("http://v.test/a.htm"));
        ASSERT_EQ(r.outcome, Outcome::GenericRule);
        EXPECT_EQ(r.name, QString::fromUtf8(c.name));
    }
}

// With an empty excluding text, no address is dropped. Both links are 404 replies, so each
// download address equals its raw one.
TEST_F(PageParser, EmptyExcludingTextKeepsEveryAddress)
{
    setRules({genericRule(QString())});
    servePage(QStringLiteral("/search"),
              QStringLiteral("<div id=r><h1>t</h1><a href=\"%1\"><a href=\"%2\"></div>")
                  .arg(site().reply(404, std::nullopt, {}, QStringLiteral("a")),
                       site().reply(404, std::nullopt, {}, QStringLiteral("b"))));
    const ParseResult r = parse(QStringLiteral("http://v.test/a.htm"));
    ASSERT_EQ(r.outcome, Outcome::GenericRule);
    EXPECT_EQ(r.rawAddresses.size(), 2);
    EXPECT_EQ(r.downloadAddresses, r.rawAddresses);
}

// Every failure, whatever its cause, ends with the Failed outcome, the Failed message, empty
// address lists and an empty name.
TEST_F(PageParser, EveryFailureEndsWithTheMessageAndNoResult)
{
    const QString page = QStringLiteral("<div id=r><h1>t</h1><a href=\"http://a/1.flv\"></div>");
    const QString g = genericRule();
    // Copies the generic rule with one field replaced, leaving every other field as it was.
    auto withField = [&](int index, const QString& value) {
        QStringList f = g.split(QStringLiteral("|*|"));
        f[index] = value;
        return rule(f);
    };
    // The "runs out of matching steps" case nests quantifiers over 26 letters followed by "!", so
    // the title pattern can only fail after very many steps. That failure must end the parse like
    // the others.
    const struct {
        const char* cause;
        QString rules; // empty: no parse service page at all
        QString searchPage;
        bool noDivision = false;
    } cases[] = {
        {"no rule service", QString(), page},
        {"rule page without the hidden division", g, page, true},
        {"search page missing (404)", withField(0, site().url(QStringLiteral("/missing"))), page},
        {"body pattern finds nothing", g, QStringLiteral("<p>nothing</p>")},
        {"pattern does not compile", withField(2, QStringLiteral("href=\"([^\"]*")), page},
        {"pattern without a group", withField(4, QStringLiteral("<h1>")), page},
        {"pattern runs out of matching steps", withField(4, QStringLiteral("^(\\w+\\s?)*$")),
         QStringLiteral("<div id=r>%1!<a href=\"x\"></div>").arg(QString(26, QLatin1Char('a')))},
        {"no address found", g, QStringLiteral("<div id=r><h1>t</h1></div>")},
        {"title pattern finds nothing", g, QStringLiteral("<div id=r><a href=\"x\"></div>")},
        {"generic rule with too few fields", rule(g.split(QStringLiteral("|*|")).mid(0, 14)), page},
        {"site rule with too few fields", siteText + QStringLiteral("|*|x|#|") + g, page},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        // The rule list page is removed in each round, so a case with empty rules meets no service
        // page rather than the previous case's reply.
        QFile::remove(site().folder() + QStringLiteral("/zodirezo/getQor.html"));
        if (!c.rules.isEmpty())
            site().writeServiceReply(Service::ParseRules, c.rules,
                                     c.noDivision ? mipo::site::Envelope::NoDiv : mipo::site::Envelope::OneLine);
        servePage(QStringLiteral("/search"), c.searchPage);
        const ParseResult r = parse(site().url(QStringLiteral("/a.htm")));
        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_EQ(r.message, parser_text::Failed);
        EXPECT_TRUE(r.downloadAddresses.isEmpty() && r.rawAddresses.isEmpty() && r.name.isEmpty());
    }
}

// A blank or all-space address ends at once with EmptyAddress and sends no request at all, not
// even the one for the rule list.
TEST_F(PageParser, BlankAddressFetchesNothing)
{
    for (const QString& address : {QString(), QStringLiteral("   ")}) {
        const ParseResult r = parse(address);
        EXPECT_EQ(r.outcome, Outcome::EmptyAddress);
        EXPECT_EQ(r.message, parser_text::EmptyAddress);
    }
    EXPECT_TRUE(site().requests().isEmpty());
}

// GetStr finds the start text, then the first end text after the start text ends. In "a<b>x b>y",
// the "b>" inside "<b>" is passed over, giving "x ". An empty start text matches at position 0,
// and an empty end text gives an empty result.
TEST(GetStr, TextBetweenStartAndTheNextEndAfterIt)
{
    const struct {
        const char *body, *start, *end, *result;
    } cases[] = {
        {"x[b]y[/b]z", "[b]", "[/b]", "y"},
        {"x[b]y", "[b]", "[/b]", ""},     // no end text
        {"xy[/b]z", "[b]", "[/b]", ""},   // no start text
        {"a<b>x b>y", "<b>", "b>", "x "}, // the end text inside the start text does not count
        {"a]]b]", "]]", "]", "b"},
        {"abc]d", "", "]", "abc"}, // an empty start text stands at the start
        {"a[b]c", "[", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(GetStr(QString::fromUtf8(c.body), QString::fromUtf8(c.start), QString::fromUtf8(c.end)),
                  QString::fromUtf8(c.result));
    }
}
