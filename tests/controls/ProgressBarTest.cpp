/*
 * Drives the block-drawing progress bar through its setters and reads its image back, so each
 * expectation is a pixel position or colour along the middle row. The Bar helper sizes the bar and
 * calls UserControl_Resize before any value is set, so every test starts from a drawn frame.
 * blockStarts finds the left edge of each run in the current look's block colour, and every10From4
 * builds the matching list of starts, ten pixels apart from x 4. Refused setters are checked
 * through scripted message boxes, which record each box instead of showing it.
 */
#include "controls/Skins.h"
#include "controls/Xp_ProgressBar.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

using namespace mipo::controls;
using mipo::platform::MsgButtons;
using mipo::platform::MsgIcon;
using mipo::platform::ScopedScriptedMessageBoxes;

namespace {

// A bar of the collection writer's size with every default, its frame drawn.
struct Bar {
    Xp_ProgressBar bar;
    explicit Bar(int w = 307, int h = 23)
    {
        bar.resize(w, h);
        // Called after the resize so the image has its frame before any value arrives; the first
        // test reads that frame at x 0.
        bar.UserControl_Resize();
    }
    // y 11 is the middle row of the default 23-pixel height, clear of the frame above and below.
    QRgb at(int x, int y = 11) const { return bar.image().pixel(x, y); }
    // The sample colour of a block in the current look is pixel (4, 5) of that look's third image,
    // so it follows setProgressLook.
    QRgb block() const { return bar.pc(2).pixel(4, 5); }
    // x positions of the blocks drawn along the middle row
    std::vector<int> blockStarts() const
    {
        std::vector<int> starts;
        for (int x = 0; x < bar.width(); ++x) {
            // A start is a block-coloured pixel whose left neighbour is not, so a block several
            // pixels wide counts once and the white gaps split the runs.
            if (at(x) == block() && (x == 0 || at(x - 1) != block()))
                starts.push_back(x);
        }
        return starts;
    }
};

std::vector<int> every10From4(int count)
{
    std::vector<int> v;
    for (int k = 0; k < count; ++k)
        v.push_back(4 + 10 * k);
    return v;
}

TEST(ProgressBar, BlocksFillInStepsOfTenAndStopShortOfTheFrame)
{
    Bar b;
    b.bar.setValue(100);
    EXPECT_EQ(b.blockStarts(), every10From4(30)); // the last block at 294; 304 has no room
    EXPECT_EQ(b.at(4 + 7), b.block());
    EXPECT_EQ(b.at(4 + 8), qRgb(255, 255, 255)); // the gap between blocks
    EXPECT_EQ(b.at(303), qRgb(255, 255, 255));
    EXPECT_TRUE(b.bar.isFull());
    EXPECT_NE(b.at(0), qRgb(255, 255, 255)); // the frame's left edge
}

TEST(ProgressBar, ASmallerValueRedrawsTheShorterFill)
{
    Bar b;
    b.bar.setValue(50); // 153.5 pixels: blocks at 4 .. 144
    // 307 x 0.5 = 153.5, so the block at 144 is drawn and the next start, 154, lies past the fill:
    // 15 starts.
    EXPECT_EQ(b.blockStarts(), every10From4(15));
    b.bar.setValue(30); // 92.1: blocks at 4 .. 84
    EXPECT_EQ(b.blockStarts(), every10From4(9));
    // Setting the same value again leaves the drawing as it was.
    b.bar.setValue(30);
    EXPECT_EQ(b.blockStarts(), every10From4(9));
    // Zero erases every block.
    b.bar.setValue(0);
    EXPECT_TRUE(b.blockStarts().empty());
}

TEST(ProgressBar, DownloadSizedValuesScaleWithoutOverflow)
{
    Bar b(335, 21);
    // These limits sit near the top of qint32, where 1500000000 x 335 does not fit in 32 bits; the
    // expected 25 starts (4 .. 244) show the fill still comes out at 251.25 pixels.
    b.bar.setMax(2000000000);
    b.bar.setValue(1500000000); // 335 x 0.75 = 251.25
    EXPECT_EQ(b.blockStarts(), every10From4(25));
    b.bar.setMax(1500000000); // rescales later sets; drawn blocks stay
    b.bar.setValue(1500000000);
    // With Value equal to the new Max the fill is the full 335 pixels, and the last start is 324,
    // eleven short of the edge, as 294 is for 307.
    EXPECT_EQ(b.blockStarts().back(), 324);
}

TEST(ProgressBar, EqualLimitsShowAnEmptyBar)
{
    Bar b;
    // Min and Max are both 0, a zero range, for which the bar draws no blocks.
    b.bar.setMax(0);
    b.bar.setValue(0);
    EXPECT_TRUE(b.blockStarts().empty());
}

TEST(ProgressBar, RefusedValuesShowAnErrorBoxAndChangeNothing)
{
    struct Case {
        const char* property;
        qint32 value;
        const char* message;
    };
    // Each case starts from a fresh bar at Value 40 inside the default 0 .. 100 and sets one
    // refused value; the message is the box's exact text.
    const Case cases[] = {
        {"Value", 101, "Value can NOT be higher than Maximum !"}, {"Value", -1, "Value can NOT be smaller than minimum !"},
        {"Min", 101, "Minimum can NOT be biger than maximum !"},  {"Min", -1, "Minimum can NOT be smaller then 0 !"},
        {"Max", -1, "Maximum can NOT be smaller than minimum !"},
    };
    for (const Case& c : cases) {
        // Created per case, so the shown list holds only that case's box.
        ScopedScriptedMessageBoxes boxes;
        Bar b;
        b.bar.setValue(40);
        const QString property = QString::fromLatin1(c.property);
        if (property == QLatin1String("Value"))
            b.bar.setValue(c.value);
        else if (property == QLatin1String("Min"))
            b.bar.setMin(c.value);
        else
            b.bar.setMax(c.value);
        ASSERT_EQ(boxes->shown().size(), 1u) << c.message;
        EXPECT_EQ(boxes->shown()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(boxes->shown()[0].title, QStringLiteral("Error"));
        EXPECT_EQ(boxes->shown()[0].icon, MsgIcon::Critical);
        EXPECT_EQ(boxes->shown()[0].buttons, MsgButtons::Ok);
        // The refused write leaves all three properties at their earlier values.
        EXPECT_EQ(b.bar.Value(), 40);
        EXPECT_EQ(b.bar.Min(), 0);
        EXPECT_EQ(b.bar.Max(), 100);
    }
}

TEST(ProgressBar, LoweringMaxBelowValueIsAcceptedUntilTheNextSet)
{
    ScopedScriptedMessageBoxes boxes;
    Bar b;
    b.bar.setValue(40);
    // setMax accepts 12 although Value is 40 and leaves Value there; the check against Max comes
    // with the next setValue, which refuses 13.
    b.bar.setMax(12);
    EXPECT_EQ(b.bar.Value(), 40);
    EXPECT_TRUE(boxes->shown().empty());
    b.bar.setValue(13);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("Value can NOT be higher than Maximum !"));
    EXPECT_EQ(b.bar.Value(), 40);
}

TEST(ProgressBar, LooksChangeTheNextBlocksOnly)
{
    Bar b;
    const QRgb green = b.block();
    b.bar.setValue(10);
    // Look 1 changes the colour block() reads at once, but blocks already in the image are not
    // repainted.
    b.bar.setProgressLook(1);
    EXPECT_NE(b.block(), green);
    EXPECT_EQ(b.at(4), green); // drawn blocks keep their look
    // 20 of 100 fills 61.4 pixels and adds blocks 34 .. 54 in the new look; the block at 24 was
    // drawn at value 10 (30.7 pixels) and stays green.
    b.bar.setValue(20);
    EXPECT_EQ(b.at(24), green);
    EXPECT_EQ(b.at(34), b.block());
    const QRgb blue = b.block();
    // A look number of 8 is not taken: the block colour stays that of look 1.
    b.bar.setProgressLook(8);
    EXPECT_EQ(b.block(), blue);
}

TEST(ProgressBar, MovingModeStepsAGroupOfThreeAndWraps)
{
    Bar b(40, 23);
    // Style 1 is the moving mode, where each setValue moves a group of three bars instead of
    // filling.
    b.bar.setStyle(1);
    b.bar.setValue(1);
    const auto& look = Skins::progressLook(0);
    EXPECT_EQ(b.at(4), look[0].pixel(1, 5));
    EXPECT_EQ(b.at(9), look[1].pixel(1, 5));
    EXPECT_EQ(b.at(14), look[2].pixel(1, 5));
    EXPECT_EQ(b.at(8), qRgb(255, 255, 255)); // 4-pixel bars, 5 apart
    // The group was drawn at 4, and movingX reads 9, where the next step draws its first bar, as
    // setValue(2) then shows.
    EXPECT_EQ(b.bar.movingX(), 9);
    b.bar.setValue(2);
    EXPECT_EQ(b.at(4), qRgb(255, 255, 255)); // the trail is erased
    EXPECT_EQ(b.at(9), look[0].pixel(1, 5));
    for (int v = 3; v < 9; ++v)
        b.bar.setValue(v);
    // By v = 8 the position has run past the 40-pixel width and restarted at 2.
    EXPECT_EQ(b.bar.movingX(), 2); // wrapped at the right edge

    b.bar.setValue(100); // Max: the empty frame
    for (int x = 3; x < 37; ++x)
        EXPECT_EQ(b.at(x), qRgb(255, 255, 255)) << x;
    // Leaving Max restarts the group at x 4.
    b.bar.setValue(50);
    EXPECT_EQ(b.at(4), look[0].pixel(1, 5));
}

TEST(ProgressBar, SavedPropertiesComeBackWithoutChecks)
{
    PropertyBag bag;
    // Stored values the setters would refuse, Min 5 above Max 3.
    bag.WriteProperty(QStringLiteral("Min"), 5);
    bag.WriteProperty(QStringLiteral("Max"), 3, 100);
    bag.WriteProperty(QStringLiteral("ProgressLook"), 3);
    ScopedScriptedMessageBoxes boxes;
    Bar b;
    // Reading assigns the stored values without the setters' checks or boxes, and the stored look
    // takes effect in the block colour.
    b.bar.UserControl_ReadProperties(bag);
    EXPECT_EQ(b.bar.Min(), 5);
    EXPECT_EQ(b.bar.Max(), 3);
    EXPECT_EQ(b.bar.ProgressLook(), 3);
    EXPECT_EQ(b.block(), Skins::progressLook(3)[2].pixel(4, 5));
    EXPECT_TRUE(boxes->shown().empty());

    PropertyBag saved;
    Bar fresh;
    // A bar left at all its defaults writes no entries.
    fresh.bar.UserControl_WriteProperties(saved);
    EXPECT_EQ(saved.size(), 0);
}

} // namespace
