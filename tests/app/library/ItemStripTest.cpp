/*
 * Drives ItemStrip without a window. Each case builds the strip with qorListCSH, clicks arrows or
 * elements, and then steps the scroll timers by hand through runAnimation until neither timer is
 * enabled. hiddenAbove turns the first panel's offset from slot 1 into a count of whole pitches,
 * so every position check comes down to how many elements sit above the view. The cases pin the
 * design geometry, which arrows light, and how far each click moves the column. They also check
 * that any mix of clicks and ticks ends with the column on whole slots.
 */
#include "app/collection/ItemStrip.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>

using mipo::app::ItemStrip;

namespace {

// Runs the running animation to its end; returns the number of ticks it took.
int runAnimation(ItemStrip& strip)
{
    int ticks = 0;
    // The cap of 1000 ticks keeps a strip that never settles from hanging the run; callers compare
    // the returned count against it. When both timers are enabled, the up timer is ticked.
    while ((strip.timerUpEnabled() || strip.timerDownEnabled()) && ticks < 1000) {
        strip.timerUpEnabled() ? strip.TimerUp_Timer() : strip.TimerDown_Timer();
        ++ticks;
    }
    return ticks;
}

// How many elements are scrolled out above the view (the column at rest).
int hiddenAbove(const ItemStrip& s)
{
    // Example: with three elements hidden, panelTop(0) is 480 - 3 × 1560 = -4200, so (480 + 4200)
    // / 1560 gives 3. The division is exact only at rest; in mid-move, integer division truncates
    // toward zero.
    return (s.slotTop(1) - s.panelTop(0)) / s.pitch();
}

TEST(ItemStrip, DesignGeometry)
{
    ItemStrip s;
    // The strip is emptied before it is built, as in the rebuild case at the end.
    s.clearList();
    s.qorListCSH(3);
    EXPECT_EQ(s.panelWidth(), 1620);
    EXPECT_EQ(s.panelHeight(), 1455);
    // The pitch is the panel height plus a gap of 105: 1455 + 105 = 1560. Consecutive slot tops
    // differ by exactly this.
    EXPECT_EQ(s.pitch(), 1560);
    // Slot 1 at 480 plus three pitches puts slot 4 at 5160, and the down arrow sits one more pitch
    // lower at 6720.
    EXPECT_EQ((std::vector<int>{s.slotTop(1), s.slotTop(2), s.slotTop(3), s.slotTop(4), s.downTop()}),
              (std::vector<int>{480, 2040, 3600, 5160, 6720}));
    EXPECT_EQ(s.panelLeft(), 105);
    // 1830 equals the panel width plus the panel's left offset twice: 1620 + 2 × 105.
    EXPECT_EQ(s.containerWidth(), 1830);
    EXPECT_EQ(s.containerHeight(), 7095);
    // With nothing hidden, element index 2 rests on slot 3, so its top equals slotTop(3).
    EXPECT_EQ(s.panelTop(2), 3600);
    EXPECT_EQ(s.titleTop(), 1050);
    EXPECT_EQ(s.frameLeft(), 15);
    // The frame stands 30 above the selected panel: 480 - 30 = 450 for element 0. Later cases
    // check the same offset after every move.
    EXPECT_EQ(s.frameTop(), 450);
    EXPECT_TRUE(s.frameVisible());
    // Placeholder titles count from 1 while element indexes count from 0.
    EXPECT_EQ(s.placeholderTitle(0), "单项1");
    EXPECT_EQ(s.placeholderTitle(2), "单项3");
}

TEST(ItemStrip, ArrowsAfterARebuild)
{
    struct Case {
        int elements;
        bool down;
    };
    // Lit exactly when there is more to see: with five elements one is below the view.
    for (Case c : {Case{0, false}, Case{4, false}, Case{5, true}, Case{6, true}, Case{8, true}}) {
        SCOPED_TRACE(c.elements);
        ItemStrip s;
        s.clearList();
        s.qorListCSH(c.elements);
        EXPECT_FALSE(s.upActive());
        // Four slots show at once, so the down arrow lights only from five elements up. With zero
        // elements, even element 0 is hidden.
        EXPECT_EQ(s.downActive(), c.down);
        EXPECT_EQ(s.elementVisible(0), c.elements > 0);
        // An up click with nothing hidden starts no timer.
        s.picUp_Click();
        EXPECT_FALSE(s.timerUpEnabled());
        // Only four or fewer elements make a down click do nothing; with more, the click would
        // start a scroll.
        if (c.elements <= 4) {
            s.picDown_Click();
            EXPECT_FALSE(s.timerDownEnabled());
        }
    }
}

TEST(ItemStrip, TheFarArrowLightsOnlyForAScrollThatMoves)
{
    struct Case {
        const char* what;
        int elements;
        std::function<void(ItemStrip&)> act;
        bool up, down;
    };
    // Each case gives the arrows expected once its action has settled. The last case goes down
    // three and then up two, which leaves one element hidden, so both arrows light.
    const Case cases[] = {
        {"empty strip, down arrow", 0, [](ItemStrip& s) { s.picDown_Click(); }, false, false},
        {"four elements, down arrow", 4, [](ItemStrip& s) { s.picDown_Click(); }, false, false},
        {"four elements, up arrow", 4, [](ItemStrip& s) { s.picUp_Click(); }, false, false},
        {"eight elements, a click on the element in slot 2", 8, [](ItemStrip& s) { s.select(1); }, false, true},
        {"eight elements, down arrow", 8, [](ItemStrip& s) { s.picDown_Click(); }, true, true},
        {"eight elements, down then up", 8,
         [](ItemStrip& s) {
             // The up click comes only after the down move has settled, so it starts from three
             // hidden.
             s.picDown_Click();
             runAnimation(s);
             s.picUp_Click();
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemStrip s;
        s.qorListCSH(c.elements);
        c.act(s);
        // Settles whatever the action started before the arrows are read.
        runAnimation(s);
        EXPECT_EQ(s.upActive(), c.up);
        EXPECT_EQ(s.downActive(), c.down);
    }
}

TEST(ItemStrip, FiveElementsScrollOneSlot)
{
    ItemStrip s;
    s.qorListCSH(5);
    s.picDown_Click();
    ASSERT_TRUE(s.timerDownEnabled());
    // The move covers exactly one pitch, 1560, so the last tick is cut short to land on the slot
    // instead of passing it.
    EXPECT_EQ(runAnimation(s), 21); // 20 steps of 75, one of 60
    // The last element, index 4, ends on slot 4, the lowest slot in view.
    EXPECT_EQ(s.panelTop(4), s.slotTop(4));
    EXPECT_EQ(hiddenAbove(s), 1);
    EXPECT_TRUE(s.upActive());
    EXPECT_FALSE(s.downActive());
}

TEST(ItemStrip, EightElementsDownThreeThenOneThenUpTwoAndTwo)
{
    ItemStrip s;
    s.qorListCSH(8);
    // With eight elements at most four can be hidden. A down click adds three, clamped at four,
    // and an up click takes two away, so the targets run 3, 4, 2, 0.
    const int steps[][2] = {{+1, 3}, {+1, 4}, {-1, 2}, {-1, 0}}; // direction, hidden above afterwards
    for (const auto& step : steps) {
        step[0] > 0 ? s.picDown_Click() : s.picUp_Click();
        runAnimation(s);
        EXPECT_EQ(hiddenAbove(s), step[1]);
        // panelTop(0) must equal slotTop(1) minus whole pitches; any remainder means the column
        // stopped between slots.
        EXPECT_EQ(s.panelTop(0), s.slotTop(1) - step[1] * s.pitch()) << "column not at rest on the slots";
    }
    // Back at the top, another up click starts no timer and the up arrow stays dark.
    s.picUp_Click();
    EXPECT_FALSE(s.timerUpEnabled());
    EXPECT_FALSE(s.upActive());
}

TEST(ItemStrip, ElementClickScrollsItIntoSlotTwo)
{
    struct Case {
        const char* what;
        int hiddenBefore;
        int element;
        int hiddenAfter;
    };
    // Ten elements allow at most six hidden. Selecting element k aims for k - 1 hidden, clamped to
    // 0..6. So element 2 gives 1, element 0 gives 0 instead of -1, and element 9 gives 8, clamped
    // to 6.
    const Case cases[] = {
        {"slot 3 with elements hidden below", 0, 2, 1},
        {"slot 2 stays", 0, 1, 0},
        {"slot 1 with elements hidden above", 2, 2, 1},
        {"element 0 in slot 1", 0, 0, 0},
        {"hidden above the view", 4, 1, 0},
        {"far below, stops when the last element reaches slot 4", 0, 9, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemStrip s;
        s.qorListCSH(10);
        if (c.hiddenBefore > 0) {
            // scrollDown places the column before the click, so a case can start with elements
            // already hidden above.
            s.scrollDown(c.hiddenBefore);
            runAnimation(s);
        }
        ASSERT_EQ(hiddenAbove(s), c.hiddenBefore);
        s.select(c.element);
        runAnimation(s);
        EXPECT_EQ(hiddenAbove(s), c.hiddenAfter);
        // listSelected counts from 1, one more than the element index.
        EXPECT_EQ(s.listSelected, c.element + 1);
        // The highlight frame ends 30 above the selected panel, wherever the scroll stopped.
        EXPECT_EQ(s.frameTop(), s.panelTop(c.element) - 30);
    }
}

TEST(ItemStrip, TheFrameTravelsWithItsPanel)
{
    ItemStrip s;
    s.qorListCSH(8);
    // On eight elements, select(2) aims for one hidden. Each tick driven by hand must carry the
    // frame along with that element's panel, not only place it there at the end.
    s.select(2);
    for (int i = 0; i < 5; ++i) {
        s.TimerDown_Timer();
        EXPECT_EQ(s.frameTop(), s.panelTop(2) - 30);
    }
}

// Clicks in any rhythm, as a hand gives them: each step is a click and then
// the animation ticks (10 ms each in the window) until the next click. At
// rest the column stands on whole slots, where the clicks asked for, and an
// arrow is lit exactly when there is more to see on its side.
TEST(ItemStrip, AnyRhythmOfClicksEndsOnWholeSlotsWithTheRightArrowsLit)
{
    struct Step {
        char click; // 'd' down arrow, 'u' up arrow, or a digit: the element of that number
        int ticksAfter;
    };
    struct Case {
        const char* what;
        int elements;
        std::vector<Step> steps;
        int hiddenAtRest;
    };
    // The rest position depends only on the order of clicks, not their timing. A down adds three
    // and an up takes two from where the previous click aimed, clamped to 0..elements - 4. For
    // example, down, seven ticks, then up gives 3 - 2 = 1 even though the column had barely moved;
    // ten elements with d d u d give 3, 6, 4, 6.
    const Case cases[] = {
        {"seven items, three downs 0.4 s apart", 8, {{'d', 40}, {'d', 40}, {'d', 0}}, 4},
        {"seven items, three downs 2 s apart", 8, {{'d', 200}, {'d', 200}, {'d', 0}}, 4},
        {"seven items, three downs at once", 8, {{'d', 0}, {'d', 0}, {'d', 0}}, 4},
        {"a second down just before the first move ends", 8, {{'d', 55}, {'d', 0}}, 4},
        {"up during the first down", 8, {{'d', 7}, {'u', 0}}, 1},
        {"up late in the first down", 8, {{'d', 50}, {'u', 0}}, 1},
        {"down, up, down within a move", 8, {{'d', 5}, {'u', 5}, {'d', 5}}, 4},
        {"down to the end, then two quick ups", 8, {{'d', 100}, {'d', 30}, {'u', 20}, {'u', 20}}, 0},
        {"ups past the start", 8, {{'d', 100}, {'u', 3}, {'u', 3}, {'u', 3}}, 0},
        {"an element click during a move", 8, {{'d', 30}, {'7', 0}}, 4},
        {"the author clicked during a move", 8, {{'d', 60}, {'0', 0}}, 0},
        {"five elements, downs in a hurry", 5, {{'d', 3}, {'d', 3}, {'d', 3}}, 1},
        {"ten elements, down down up down, 0.3 s apart", 10, {{'d', 30}, {'d', 30}, {'u', 30}, {'d', 30}}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemStrip s;
        s.qorListCSH(c.elements);
        for (const Step& step : c.steps) {
            // A digit selects the element of that index. With eight elements, '7' aims for six
            // hidden, clamped to four.
            if (step.click == 'd')
                s.picDown_Click();
            else if (step.click == 'u')
                s.picUp_Click();
            else
                s.select(step.click - '0');
            // Ticking stops early once the move has ended, so ticksAfter is only an upper bound.
            for (int t = 0; t < step.ticksAfter && (s.timerUpEnabled() || s.timerDownEnabled()); ++t)
                s.timerUpEnabled() ? s.TimerUp_Timer() : s.TimerDown_Timer();
        }
        EXPECT_LT(runAnimation(s), 1000) << "the strip never comes to rest";
        // most is how many elements can hide while four slots show; it is 0 for four elements or
        // fewer.
        const int most = std::max(0, c.elements - 4);
        EXPECT_EQ(s.panelTop(0), s.slotTop(1) - hiddenAbove(s) * s.pitch()) << "a panel stands half behind an arrow";
        EXPECT_EQ(hiddenAbove(s), c.hiddenAtRest);
        EXPECT_EQ(s.upActive(), hiddenAbove(s) > 0);
        EXPECT_EQ(s.downActive(), hiddenAbove(s) < most);
        // listSelected is 1-based, so the frame is checked against the panel at index listSelected
        // - 1.
        EXPECT_EQ(s.frameTop(), s.panelTop(s.listSelected - 1) - 30);
    }
}

// Every gap between three clicks, from none to longer than a move of three slots.
TEST(ItemStrip, ThreeClicksComeToRestOnWholeSlotsWhateverTheGap)
{
    // The expected target follows the strip's own clamping on each click: down adds three up to
    // four, and up subtracts two down to zero.
    for (const char* clicks : {"ddd", "ddu", "dud", "duu"}) {
        // At the 75 per tick seen above, a three-slot move of 4680 takes 63 ticks. Gaps up to 70
        // therefore include clicks that arrive after a move has ended.
        for (int gap = 0; gap <= 70; ++gap) {
            SCOPED_TRACE(std::string(clicks) + " " + std::to_string(gap) + " ticks apart");
            ItemStrip s;
            s.qorListCSH(8);
            int hidden = 0; // where the clicks send the column, one after the other
            for (const char* c = clicks; *c; ++c) {
                if (*c == 'd') {
                    s.picDown_Click();
                    hidden = std::min(hidden + 3, 4);
                } else {
                    s.picUp_Click();
                    hidden = std::max(hidden - 2, 0);
                }
                for (int t = 0; t < gap && (s.timerUpEnabled() || s.timerDownEnabled()); ++t)
                    s.timerUpEnabled() ? s.TimerUp_Timer() : s.TimerDown_Timer();
            }
            runAnimation(s);
            // ASSERT ends the whole test at the first failing gap, so a fault leaves one trace
            // instead of hundreds.
            ASSERT_EQ(s.panelTop(0), s.slotTop(1) - hidden * s.pitch());
            ASSERT_EQ(s.upActive(), hidden > 0);
            ASSERT_EQ(s.downActive(), hidden < 4);
        }
    }
}

TEST(ItemStrip, RebuildingStopsTheAnimation)
{
    ItemStrip s;
    s.qorListCSH(8);
    s.picDown_Click();
    // One tick leaves the column in mid-move before the rebuild.
    s.TimerDown_Timer();
    // Clearing must stop the running timer. The strip keeps one element, hidden, and hides the
    // frame as well.
    s.clearList();
    EXPECT_FALSE(s.timerDownEnabled());
    EXPECT_EQ(s.count(), 1);
    EXPECT_FALSE(s.elementVisible(0));
    EXPECT_FALSE(s.frameVisible());
    s.qorListCSH(3);
    EXPECT_EQ(s.panelTop(0), s.slotTop(1));
    // A stray tick after the rebuild leaves the column on slot 1.
    s.TimerDown_Timer();
    EXPECT_EQ(s.panelTop(0), s.slotTop(1));
}

} // namespace
