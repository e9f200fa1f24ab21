// The maker's three service replies fetched from the stand-in web server and
// unwrapped: envelope, key, line breaks, padding and the record split.
#include "platform/AnsiCodec.h"
#include "support/SiteTest.h"
#include "web/ServiceReply.h"

#include <gtest/gtest.h>
#include <memory>

using namespace mipo::web;
using mipo::site::Envelope;

namespace {

// The fixture supplies site(), through which each test writes the pages that the service fetches
// then read.
class ServiceReplies : public SiteTest { };

// Pairs each Service with a label for SCOPED_TRACE; services lists the three services every loop
// below goes through.
struct Service3 {
    const char* name;
    Service service;
};
const Service3 services[] = {
    {"parse rules", Service::ParseRules},
    {"version", Service::Version},
    {"play list", Service::PlayList},
};

// Walks every field of every record and reports whether any holds a U+0000 character, so bytes
// left over from unwrapping cannot hide inside field text.
bool anyNul(const ServiceRecords& records)
{
    for (const QStringList& record : records) {
        for (const QString& field : record) {
            if (field.contains(QChar(0)))
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(ServiceReplies, EveryServiceReadsItsRecordsOnOneLineAndWrapped)
{
    // Long enough to wrap several times; one text fills whole cipher blocks
    // and the other does not, so the padding is there or not.
    const QString full = QStringLiteral("优酷视频|*|youku.com|*|([^\"]*)\\.flv|#|土豆|*||*|");
    const QString padded = QStringLiteral("dereverV1.2正式版|*|2026-12-01|*|http://zodirezo.example/Update/mipo.zip|*|1");
    // These two asserts keep the premise true: the ANSI encoding of full is a whole multiple of 8
    // bytes and that of padded is not, so only padded needs padding.
    ASSERT_EQ(mipo::platform::AnsiCodec::toAnsi(full).size() % 8, 0);
    ASSERT_NE(mipo::platform::AnsiCodec::toAnsi(padded).size() % 8, 0);
    // Records are separated by |#| and fields by |*|; empty fields survive as empty strings, as
    // the second record of full shows with two empty QStrings after its first field.
    const struct {
        QString text;
        ServiceRecords records;
    } texts[] = {
        {full,
         {{QStringLiteral("优酷视频"), QStringLiteral("youku.com"), QStringLiteral("([^\"]*)\\.flv")},
          {QStringLiteral("土豆"), QString(), QString()}}},
        {padded,
         {{QStringLiteral("dereverV1.2正式版"), QStringLiteral("2026-12-01"),
           QStringLiteral("http://zodirezo.example/Update/mipo.zip"), QStringLiteral("1")}}},
    };
    for (const auto& s : services) {
        // 3 services times 2 envelopes times 2 texts gives 12 fetches, each preceded by a fresh
        // writeServiceReply for that combination.
        for (const Envelope envelope : {Envelope::OneLine, Envelope::Wrapped76}) {
            for (const auto& t : texts) {
                SCOPED_TRACE(testing::Message() << s.name << (envelope == Envelope::OneLine ? ", one line: " : ", wrapped: ")
                                                << t.text.toStdString());
                site().writeServiceReply(s.service, t.text, envelope);
                const auto records = FetchServiceReply(s.service);
                ASSERT_TRUE(records);
                EXPECT_EQ(*records, t.records);
                EXPECT_FALSE(anyNul(*records));
            }
        }
    }
}

TEST_F(ServiceReplies, EachServiceHasItsOwnKey)
{
    // The list service's page read as the version reply: same envelope, wrong key.
    const QString text = QStringLiteral("第一集|*|http://a.example/1.htm");
    // The version path is served a page built with the play list service's key; the fetch still
    // yields records, but they must not match the play list text.
    site().writeFile(serviceInfo(Service::Version).path, mipo::site::ServicePage(Service::PlayList, text));
    const auto records = FetchServiceReply(Service::Version);
    ASSERT_TRUE(records);
    EXPECT_NE(*records, ServiceRecords({{QStringLiteral("第一集"), QStringLiteral("http://a.example/1.htm")}}));
}

TEST_F(ServiceReplies, APageWithoutTheHiddenDivisionOrNoPageGivesNothing)
{
    for (const auto& s : services) {
        SCOPED_TRACE(s.name);
        // NoDiv writes a reply without the hidden division, and removing the file afterwards makes
        // the fetch hit a missing page; both must give no records.
        site().writeServiceReply(s.service, QStringLiteral("a|*|b"), Envelope::NoDiv);
        EXPECT_FALSE(FetchServiceReply(s.service));
        QFile::remove(site().folder() + serviceInfo(s.service).path);
        EXPECT_FALSE(FetchServiceReply(s.service)) << "404";
    }
}

// Only the exact markup display:none; matches, in any letter case: a space after the colon or a >
// inside the payload gives no value, an empty division gives an empty string rather than no value,
// and a second division is ignored.
TEST(HiddenDivision, TagLetterCaseIsIgnoredAndTheFirstDivisionCounts)
{
    const struct {
        const char* page;
        std::optional<QString> payload;
    } cases[] = {
        {R"(<DIV STYLE="DISPLAY:NONE;">ABC</Div>)", QStringLiteral("ABC")},
        {"x<div style=\"display:none;\">A\r\nB</div><div style=\"display:none;\">C</div>", QStringLiteral("A\r\nB")},
        {R"(<div style="display:none;"></div>)", QString()},
        {R"(<div style="display: none;">ABC</div>)", std::nullopt},
        {R"(<div style="display:none;">A>B</div>)", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HiddenDivPayload(QString::fromLatin1(c.page)), c.payload) << c.page;
    // An empty text splits into no records at all, not one record holding an empty field.
    EXPECT_EQ(SplitRecords(QString()), ServiceRecords());
}
