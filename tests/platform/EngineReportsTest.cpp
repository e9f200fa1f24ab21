/*
 * Tests the text form of engine reports: parseReport reads one line into an EngineReport and
 * formatReport writes it back, while parseReports and formatReports do the same for a whole
 * recording. A line holds a kind word and that kind's fields, then " | " and the context fields
 * hist=index/count, loading and page, with an optional t in milliseconds. The tests check that
 * each kind reads back unchanged, that fields land in the right members, that site addresses are
 * written as paths, that dropping the time makes reports comparable, and that malformed lines are
 * refused.
 */
#include "platform/EngineReports.h"

#include <gtest/gtest.h>

using namespace mipo::platform;
using Kind = EngineReport::Kind;

namespace {

// A line of each kind, as the recordings keep them.
const char* const kLines[] = {
    "asked url=/a?x=1 type=form main=1 accepted=0 | hist=0/1 loading=1 page=/b t=12",
    "started url=/a | hist=-1/0 loading=1 page= t=0",
    "urlchanged url=chrome-error://chromewebdata/ | hist=1/2 loading=1 page=/a t=3",
    "leaves POST url=/login body=1 blocked=1 | hist=0/1 loading=1 page=/a t=4",
    "ended failed url=/a code=-102 domain=connection http=0 errorpage=1 | hist=1/2 loading=0 page=/a t=37",
    "ended succeeded url=/_/reply?status=502 code=502 domain=httpstatus http=502 errorpage=0 | hist=0/1 loading=0 page=/x t=9",
    "finished ok=0 | hist=1/2 loading=0 page=/a t=38",
    "download url=/pack.zip mime=application/octet-stream page=1 | hist=0/1 loading=0 page=/a t=5",
    "errorpageready | hist=1/2 loading=0 page=/a t=40",
    "queued of=asked url=/b | hist=0/1 loading=1 page=/a t=41",
    "screen shows=ownpage url=/a write=2 | hist=1/2 loading=0 page=/a t=42",
    "act stop url= | hist=1/2 loading=1 page=/a t=43",
};

TEST(EngineReports, EveryKindReadsBackAsWritten)
{
    // A line parsed and formatted again must give the same characters, so these lines fix the
    // field order, spelling and number forms.
    for (const char* line : kLines) {
        const std::optional<EngineReport> r = parseReport(QString::fromLatin1(line));
        ASSERT_TRUE(r) << line;
        EXPECT_EQ(formatReport(*r), QLatin1String(line));
    }
}

TEST(EngineReports, TheFieldsOfALineAreTheReports)
{
    // kLines[4] is the failed "ended" line with code=-102, domain=connection, errorpage=1,
    // hist=1/2, loading=0 and t=37, and each value is checked against its member below.
    const std::optional<EngineReport> ended = parseReport(QString::fromLatin1(kLines[4]));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->kind, Kind::Ended);
    EXPECT_EQ(ended->end, EngineReport::End::Failed);
    EXPECT_EQ(ended->url, QUrl(QStringLiteral("/a")));
    EXPECT_EQ(ended->errorCode, -102);
    EXPECT_EQ(ended->domain, EngineReport::Domain::Connection);
    EXPECT_TRUE(ended->errorPage);
    EXPECT_EQ(ended->historyIndex, 1);
    EXPECT_EQ(ended->historyCount, 2);
    EXPECT_FALSE(ended->loading);
    EXPECT_EQ(ended->atMs, 37);

    const std::optional<EngineReport> leaves = parseReport(QString::fromLatin1(kLines[3]));
    ASSERT_TRUE(leaves);
    EXPECT_EQ(leaves->method, "POST");
    EXPECT_TRUE(leaves->body);
    EXPECT_TRUE(leaves->blocked);

    // A queued report names the kind it holds back; "of=asked" reads as Kind::Asked.
    const std::optional<EngineReport> queued = parseReport(QString::fromLatin1(kLines[9]));
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->of, Kind::Asked);
}

TEST(EngineReports, AddressesOfTheSiteAreWrittenAsTheirPath)
{
    const QString root = QStringLiteral("http://127.0.0.1:8080");
    EngineReport r;
    r.kind = Kind::Started;
    r.url = QUrl(root + QStringLiteral("/a b?x=1#f"));
    r.pageUrl = QUrl(QStringLiteral("http://127.0.0.10:8080/c"));
    EXPECT_EQ(formatReport(r, root, false),
              QStringLiteral("started url=/a%20b?x=1#f | hist=-1/0 loading=0 page=http://127.0.0.10:8080/c"));
    // Read back, the address is the path alone.
    const std::optional<EngineReport> back = parseReport(formatReport(r, root));
    ASSERT_TRUE(back);
    // The parsed url keeps the decoded path alone; root's host and port are not put back.
    EXPECT_EQ(back->url.toString(), QStringLiteral("/a b?x=1#f"));
}

TEST(EngineReports, WithoutTheTimeReportsOfOneOrderCompareEqual)
{
    std::optional<EngineReport> early = parseReport(QString::fromLatin1(kLines[4]));
    ASSERT_TRUE(early);
    EngineReport late = *early;
    late.atMs += 500;
    EXPECT_NE(formatReport(*early), formatReport(late));
    // Without the time, two reports that differ only in atMs (37 against 537) format to the same
    // text, so recordings compare without their timings.
    EXPECT_EQ(formatReport(*early, {}, false), formatReport(late, {}, false));
    // A line without its time reads as the report at time 0.
    const std::optional<EngineReport> timeless = parseReport(formatReport(*early, {}, false));
    ASSERT_TRUE(timeless);
    EXPECT_EQ(timeless->atMs, 0);
}

TEST(EngineReports, ALineThatIsNoReportIsRefused)
{
    for (const char* line : {
             "",
             "started url=/a",                                                                     // no context
             "begun url=/a | hist=0/1 loading=0 page=",                                            // no such kind
             "started | hist=0/1 loading=0 page=",                                                 // its url missing
             "started url=/a extra=1 | hist=0/1 loading=0 page=",                                  // a field of no kind
             "started url=/a url=/b | hist=0/1 loading=0 page=",                                   // a field twice
             "ended lost url=/a code=0 domain=none http=0 errorpage=0 | hist=0/1 loading=0 page=", // no such end
             "ended failed url=/a code=x domain=none http=0 errorpage=0 | hist=0/1 loading=0 page=",
             "asked url=/a type=typed main=2 accepted=1 | hist=0/1 loading=0 page=", // a flag is 0 or 1
             "finished ok=1 | hist=0 loading=0 page=",                               // hist is index/count
             "finished ok=1 | hist=0/1 loading=0",                                   // the page missing
             "finished ok=1 stray | hist=0/1 loading=0 page=",                       // a word of no kind
         }) {
        EXPECT_FALSE(parseReport(QString::fromLatin1(line))) << line;
    }
}

TEST(EngineReports, ARecordingReadsBackLineByLine)
{
    QString text = QStringLiteral("# a comment\n\n");
    for (const char* line : kLines)
        text += QLatin1String(line) + QLatin1Char('\n');
    const std::optional<QList<EngineReport>> reports = parseReports(text);
    ASSERT_TRUE(reports);
    ASSERT_EQ(reports->size(), qsizetype(std::size(kLines)));
    // parseReports skips the "# a comment" line and the empty line, and formatReports writes one
    // newline-ended line per report, so the output equals the text from the first "asked" on.
    EXPECT_EQ(formatReports(*reports), text.mid(text.indexOf(QLatin1String("asked"))));
    // A single unparseable line makes parseReports refuse the whole recording rather than skip
    // that line.
    EXPECT_FALSE(parseReports(text + QStringLiteral("garbage\n")));
}

} // namespace
