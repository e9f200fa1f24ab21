// The upgrade's reading of the version reply: which record, whether it is
// newer, and which package names may be written into the update folder.
#include "web/ServiceReply.h"
#include "web/Upgrade.h"

#include <gtest/gtest.h>

using namespace mipo::web;

// Each Release takes version, date and package from one record's fields in that order; with two
// records and no trailing separator the second is used, a lone field leaves the package empty, and
// empty text gives an empty Release.
TEST(UpgradeTest, TheRecordInUse)
{
    const struct {
        const char* plain;
        const char* version;
        const char* package;
    } cases[] = {
        {"V2|*|2012-1-1|*|http://h/p/pkg.zip", "V2", "http://h/p/pkg.zip"},
        {"V2|*|2012-1-1|*|http://h/a.zip|#|V3|*|2013-1-1|*|http://h/b.zip", "V3", "http://h/b.zip"},
        // A reply ending in "|#|" uses record 0, whatever its length (the
        // reader has cut the padding).
        {"V2|*|2012-1-1|*|http://h/a.zip|#|", "V2", "http://h/a.zip"},
        {"V2|*|2012-1-1|*|http://h/a.zip|#|V3|*|2013-1-1|*|http://h/b.zip|#|", "V2", "http://h/a.zip"},
        {"V2", "V2", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const Release r = ChooseRelease(SplitRecords(QString::fromUtf8(c.plain)));
        EXPECT_EQ(r.version, QString::fromUtf8(c.version)) << c.plain;
        EXPECT_EQ(r.package, QString::fromUtf8(c.package)) << c.plain;
    }
}

// A release counts as newer only if its caption differs from local and its date parses as a real
// calendar date strictly after localDate; year-month-day with one separator, - or /, parses, while
// month 13, a day 30 in February, dots, mixed separators, day-first order, words, a blank caption
// or an empty date all give false.
TEST(UpgradeTest, NewerNeedsAnotherCaptionAndALaterReadableDate)
{
    const QString local = QStringLiteral("dereverV1.1正式版");
    const QString localDate = QStringLiteral("2011-4-22");
    const struct {
        const char* version;
        const char* date;
        bool newer;
    } cases[] = {
        {"dereverV1.2正式版", "2011-5-1", true},
        {"dereverV1.2正式版", "2012/01/02", true},
        {"dereverV1.1正式版", "2012-1-1", false},  // same caption
        {"dereverV1.2正式版", "2011-4-22", false}, // same date
        {"dereverV1.2正式版", "2011-4-21", false},
        {"   ", "2012-1-1", false},
        {"dereverV1.2正式版", "", false},
        {"dereverV1.2正式版", "2012-13-1", false},
        {"dereverV1.2正式版", "2012-2-30", false},
        {"dereverV1.2正式版", "2012.1.1", false},
        {"dereverV1.2正式版", "2012-1/1", false},
        {"dereverV1.2正式版", "1/2/2012", false},
        {"dereverV1.2正式版", "May 1, 2012", false},
    };
    for (const auto& c : cases) {
        const Release r{QString::fromUtf8(c.version), QString::fromUtf8(c.date), {}};
        EXPECT_EQ(IsNewerRelease(r, local, localDate), c.newer) << c.version << " " << c.date;
    }
    // A local date that does not parse rules out an update too, even against a valid remote date.
    EXPECT_FALSE(IsNewerRelease({QStringLiteral("V2"), QStringLiteral("2012-1-1"), {}}, local, QStringLiteral("22.4.2011")));
}

// PackageFileName keeps only the part after the last slash; it refuses an empty name, . and ..,
// names with backslashes, commas or tabs, and lets non-ASCII names through.
TEST(UpgradeTest, PackageNamesStayInsideTheUpdateFolder)
{
    const struct {
        const char* address;
        const char* name; // nullptr: refused
    } cases[] = {
        {"http://h/soft/derever2.zip", "derever2.zip"},
        {"http://h/soft/升级包.rar", "升级包.rar"},
        {"derever2.zip", "derever2.zip"},
        {"", nullptr},
        {"http://h/soft/", nullptr},
        {"http://h/soft/.", nullptr},
        {"http://h/soft/..", nullptr},
        {"http://h/soft/..\\..\\x.zip", nullptr},
        {"http://h/soft/a,b.zip", nullptr},
        {"http://h/soft/a\tb.zip", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> name = PackageFileName(QString::fromUtf8(c.address));
        // A null name expects no value; otherwise the exact name must come back.
        if (c.name)
            EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.address;
        else
            EXPECT_EQ(name, std::nullopt) << c.address;
    }
}
