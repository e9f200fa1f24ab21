// The HTTP helpers against the stand-in web server: real sockets, real libcurl.
#include "platform/AnsiCodec.h"
#include "platform/Http.h"
#include "platform/PageText.h"
#include "support/SiteTest.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace mipo::platform;

namespace {

// Waits short enough that a stall costs well under a second.
constexpr HttpTimeouts Short{100, 100, 100, 200};

// Each test builds its addresses from the fixture's site() and closedPort(); site().requests()
// records what reached the server, and the redirect and text-fetch tests count those requests.
class HttpHelpers : public SiteTest { };

// Chinese text whose code-page bytes and UTF-8 bytes differ, so only a decode with the right
// charset gives it back.
const QString chinese = QStringLiteral("视频名称：小游戏合集");

} // namespace

// GetRedirectUrl must return the Location of a 302, or of a 200 that carries one, resolved against
// the reply's address: v/b.flv becomes /_/v/b.flv, and /v/c.flv?k=1 keeps its root path and query.
// For a 301, a 404, a stall, a huge body or a body that never comes, the address comes back
// unchanged.
TEST_F(HttpHelpers, RedirectLookupTakesOneStepAndNeverReadsTheBody)
{
    const struct {
        const char* what;
        QString url;
        QString expected; // empty: the url itself
        HttpTimeouts timeouts;
    } cases[] = {
        {"302 absolute", site().reply(302, QStringLiteral("http://cdn.example/v/a.flv")),
         QStringLiteral("http://cdn.example/v/a.flv"), RedirectTimeouts},
        {"302 relative", site().reply(302, QStringLiteral("v/b.flv")), site().url(QStringLiteral("/_/v/b.flv")),
         RedirectTimeouts},
        {"302 rooted", site().reply(302, QStringLiteral("/v/c.flv?k=1")), site().url(QStringLiteral("/v/c.flv?k=1")),
         RedirectTimeouts},
        {"200 with Location", site().reply(200, QStringLiteral("http://cdn.example/d.flv")),
         QStringLiteral("http://cdn.example/d.flv"), RedirectTimeouts},
        {"200 without Location", site().reply(200), {}, RedirectTimeouts},
        {"301", site().reply(301, QStringLiteral("http://cdn.example/e.flv")), {}, RedirectTimeouts},
        {"404", site().reply(404), {}, RedirectTimeouts},
        {"stall", site().stall(), {}, Short},
        // With the long waits: only headers are read, so neither a huge body
        // nor one that never comes holds the lookup up.
        {"200 MB body", site().generated(200'000'000), {}, RedirectTimeouts},
        {"headers then silence", site().cut(1000, 10, true), {}, RedirectTimeouts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the count checked below covers only this lookup's
        // requests.
        site().clearRequests();
        QElapsedTimer clock;
        clock.start();
        // An empty expectation means the input address itself, which is the result whenever no
        // redirect is taken.
        EXPECT_EQ(GetRedirectUrl(c.url, c.timeouts), c.expected.isEmpty() ? c.url : c.expected);
        // The bound also holds for the 200 MB and silent-body cases, which run with the long
        // RedirectTimeouts, so the lookup cannot be waiting on a body.
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(site().requests().size(), 1) << "a redirect was followed or the request repeated";
    }
}

// With nothing listening, the lookup fails and, as with any answer that is not a redirect, gives
// the same address back rather than an empty string.
TEST_F(HttpHelpers, RedirectLookupWithoutAnAnswerGivesTheAddressBack)
{
    const QString url = closedPort();
    EXPECT_EQ(GetRedirectUrl(url, Short), url);
}

// GetHtml gives text only for a 200 whose body arrived whole, and it follows a 302 first. A 404
// with a body, a 500, a cut body, a stall, no listener or a file: address all give an empty
// string. The charset comes from the Content-Type header first, then a meta tag, and otherwise the
// ANSI code page.
TEST_F(HttpHelpers, PagesComeAsTextOnlyFromACompleteOkAnswer)
{
    // Encoded in the ANSI code page with no charset declared anywhere, so only the code-page
    // fallback decodes it.
    const QByteArray gbk = AnsiCodec::toAnsi(chinese);
    site().writeFile(QStringLiteral("gbk.html"), "<html><body>" + gbk + "</body></html>");
    site().writeFile(QStringLiteral("utf8.html"), "<html><body>" + chinese.toUtf8() + "</body></html>");
    site().writeFile(QStringLiteral("meta.html"),
                     "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head><body>"
                         + chinese.toUtf8() + "</body></html>");
    // The meta tag claims big5 over UTF-8 bytes, so the case using this page passes only if the
    // header's UTF-8 charset overrides the meta tag.
    site().writeFile(QStringLiteral("meta5.html"),
                     "<html><head><META CHARSET='big5'></head><body>" + chinese.toUtf8() + "</body></html>");
    // The decoded text expected from every page with this markup, whatever its bytes were; the
    // UTF-8 and redirect cases use it as well.
    const QString gbkPage = QStringLiteral("<html><body>") + chinese + QStringLiteral("</body></html>");
    const struct {
        const char* what;
        QString url;
        QString expected;
        HttpTimeouts timeouts;
    } cases[] = {
        {"no declaration: code page 936", site().url(QStringLiteral("/gbk.html")), gbkPage, PageTimeouts},
        {"header declares UTF-8",
         site().reply(200, std::nullopt, QStringLiteral("text/html; charset=utf-8"), QStringLiteral("utf8.html")), gbkPage,
         PageTimeouts},
        {"meta declares UTF-8", site().url(QStringLiteral("/meta.html")),
         BytesToText(
             QByteArray("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head><body>")
                 + chinese.toUtf8() + "</body></html>",
             QStringLiteral("utf-8")),
         PageTimeouts},
        {"header wins over meta",
         site().reply(200, std::nullopt, QStringLiteral("text/html;charset=\"UTF-8\""), QStringLiteral("meta5.html")),
         QStringLiteral("<html><head><META CHARSET='big5'></head><body>") + chinese + QStringLiteral("</body></html>"),
         PageTimeouts},
        {"a redirect is followed", site().reply(302, QStringLiteral("/gbk.html")), gbkPage, PageTimeouts},
        {"chunked", site().chunked(5000), AnsiCodec::fromAnsi(SiteFixture::generatedBytes(0, 5000)), PageTimeouts},
        {"404 with a body", site().reply(404, std::nullopt, {}, QStringLiteral("gbk.html")), {}, PageTimeouts},
        {"500", site().reply(500), {}, PageTimeouts},
        {"body cut short", site().cut(100, 40), {}, PageTimeouts},
        {"stall", site().stall(), {}, Short},
        {"nothing listens", closedPort(), {}, Short},
        {"not a web address", QStringLiteral("file:///etc/hostname"), {}, Short},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(GetHtml(c.url, c.timeouts), c.expected);
        EXPECT_LT(clock.elapsed(), 3000);
    }
}

// GetUrlStr must make exactly one request, carrying both no-cache headers, and decode the whole
// body in one pass. A piecewise decode would garble each double-byte character split across a read
// boundary, and the equality check on the fetch catches that.
TEST_F(HttpHelpers, TextFetchIsUncachedAndDecodedInOnePiece)
{
    // Double-byte characters from an odd offset on, so that reads of any even
    // size split some of them.
    const QString text = QStringLiteral("x") + chinese.repeated(400);
    // Written with no charset declaration, so the fetched text matches only when it is decoded
    // with the ANSI code page.
    site().writeFile(QStringLiteral("big.html"), AnsiCodec::toAnsi(text));
    EXPECT_EQ(GetUrlStr(site().url(QStringLiteral("/big.html"))), text);
    const auto requests = site().requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("Cache-Control"), QByteArray("no-cache"));
    EXPECT_EQ(requests[0].header("Pragma"), QByteArray("no-cache"));
}

// StrToPostData turns spaces into '+' and non-ASCII characters into percent-escaped code-page
// bytes, while '%', '+', CR and LF pass through as they are.
TEST(PostData, SpacesBecomePlusAndChineseItsEscapedCodePageBytes)
{
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("a b&c=d"), QByteArray::fromHex("612B6226633D64")},
        {QStringLiteral("%+\r\n"), QByteArray("%+\r\n")},
        {QStringLiteral("user=小 明"), QByteArray("user=%D0%A1+%C3%F7")},
        {QStringLiteral("x=\u0E01"), QByteArray("x=%3F")}, // outside the code page: its stand-in "?"
    };
    for (const auto& c : cases) {
        QByteArray bytes;
        // Starts from an empty buffer, so the result is only the encoding of c.text.
        StrToPostData(bytes, c.text);
        EXPECT_EQ(bytes, c.bytes) << c.text.toStdString();
    }
    // Empty text leaves a buffer that already holds bytes untouched rather than clearing it.
    QByteArray kept("before");
    StrToPostData(kept, QString());
    EXPECT_EQ(kept, QByteArray("before"));
}
