/*
 * Pins down how SegmentName turns the path chosen for the first segment of a set into a base and
 * an extension, the numbered path of each later segment and the merged target. It also covers how
 * recognise maps one existing segment path back to that target. fromFirstSegment builds the set
 * that both segmentPath and mergedTarget read, so the first two tests go through it, while the
 * third calls recognise on single paths. Each case table is looped with its index or path streamed
 * into the failure message, so a failing row names itself.
 */
#include "web/SegmentName.h"

#include <gtest/gtest.h>

using namespace mipo::web;

// Indices below 10 get a leading zero and larger ones are written in full, so 9 gives _09, 10
// gives _10 and 100 gives _100 rather than being cut to two digits; the non-ASCII folder checks
// that base carries it through unchanged.
TEST(SegmentNameTest, NumbersAndPathsOfASet)
{
    const auto set = SegmentName::fromFirstSegment(QStringLiteral("/home/u/下载/video_01.flv"));
    // The trailing _01 is stripped from base and ext holds the extension without its dot, so the
    // merged target at the end is base, a dot and ext.
    EXPECT_EQ(set.base, QStringLiteral("/home/u/下载/video"));
    EXPECT_EQ(set.ext, QStringLiteral("flv"));
    const struct {
        int index;
        const char* path;
    } cases[] = {{1, "/home/u/下载/video_01.flv"},
                 {9, "/home/u/下载/video_09.flv"},
                 {10, "/home/u/下载/video_10.flv"},
                 {99, "/home/u/下载/video_99.flv"},
                 {100, "/home/u/下载/video_100.flv"}};
    for (const auto& c : cases)
        EXPECT_EQ(SegmentName::segmentPath(set, c.index), QString::fromUtf8(c.path)) << c.index;
    EXPECT_EQ(SegmentName::mergedTarget(set), QStringLiteral("/home/u/下载/video.flv"));
}

// Only an underscore followed by exactly two digits before the extension is taken off; anything
// else stays part of the typed name, so segment 2 of ab_1.flv is ab_1_02.flv and an empty name
// before _01 leaves a merged target of just the extension.
TEST(SegmentNameTest, ASetLandsInTheFolderOfTheChosenPathUnderTheTypedName)
{
    const struct {
        const char* first; // the path chosen for segment 01
        const char* second;
        const char* merged;
    } cases[] = {
        {"/home/u/download/ab.flv", "/home/u/download/ab_02.flv", "/home/u/download/ab.flv"},
        {"/home/u/download/myset.flv", "/home/u/download/myset_02.flv", "/home/u/download/myset.flv"},
        {"/home/u/download/ab_01.flv", "/home/u/download/ab_02.flv", "/home/u/download/ab.flv"},
        {"/d/a.b_07.flv", "/d/a.b_02.flv", "/d/a.b.flv"},
        {"/d/ab_1.flv", "/d/ab_1_02.flv", "/d/ab_1.flv"}, // one digit is no segment number
        {"/d.x/name", "/d.x/name_02", "/d.x/name"},       // no extension: a "." of the folder is none
        {"/d.x/name_01", "/d.x/name_02", "/d.x/name"},
        {"/d/_01.flv", "/d/_02.flv", "/d/.flv"},
    };
    for (const auto& c : cases) {
        const auto set = SegmentName::fromFirstSegment(QString::fromUtf8(c.first));
        EXPECT_EQ(SegmentName::segmentPath(set, 2).toStdString(), c.second) << c.first;
        EXPECT_EQ(SegmentName::mergedTarget(set).toStdString(), c.merged) << c.first;
    }
}

TEST(SegmentNameTest, RecognitionAsTheJoinerAppliesIt)
{
    const struct {
        const char* path;
        const char* target; // nullptr: not a segment
    } cases[] = {
        {"/d/a_01.flv", "/d/a.flv"}, {"/d/a_99.FLV", "/d/a.FLV"}, {"/d/a.b_07.flv", "/d/a.b.flv"}, // only the last "." counts
        {"/d/a_100.flv", nullptr},                             // three digits are past what the joiner knows
        {"/d/a_1x.flv", nullptr},    {"/d/a_٠١.flv", nullptr}, // digits of other scripts are not a number here
        {"/d/a-01.flv", nullptr},    {"/d/a_01", nullptr},     // no extension
        {"_01.flv", ".flv"},         {"01.flv", nullptr},
        // Only the file's own name counts, whichever separator the path uses.
        {"/v/a_01.d/clip", nullptr}, {"/v/a_01.d/b_02", nullptr}, {"C:\\v\\a_01.d\\clip", nullptr},
        {"/v/a_01/.flv", nullptr},   {"/v/x_01.d/a_02.flv", "/v/x_01.d/a.flv"},
        {"C:\\v\\a_03.flv", "C:\\v\\a.flv"},
    };
    for (const auto& c : cases) {
        const auto got = SegmentName::recognise(QString::fromUtf8(c.path));
        // A null target means recognise must give no value; value_or supplies a marker so that an
        // unexpected empty result fails the comparison with a readable message.
        if (c.target == nullptr)
            EXPECT_FALSE(got.has_value()) << c.path;
        else
            EXPECT_EQ(got.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.target)) << c.path;
    }
}
