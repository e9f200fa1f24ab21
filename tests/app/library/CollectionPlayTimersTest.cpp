/*
 * Tests CollectionPlayTimers by calling its tick handlers by hand, with no real timers. A
 * countdown started for a path shows a falling number of seconds, ends on its own, and keeps its
 * path afterwards. An element click stops the countdown for good. Element clicks that come before
 * a tick of the one-shot TimerLSHJ collapse into the last one, and clicking element 0 after an
 * item cancels the play.
 */
#include "app/collection/CollectionPlayTimers.h"

#include <QStringList>
#include <gtest/gtest.h>

using mipo::app::CollectionPlayTimers;
using Tick = CollectionPlayTimers::Tick;

namespace {

TEST(CollectionPlayTimers, CountdownShowsNineToZeroThenExpiresOnTheEleventhTick)
{
    CollectionPlayTimers t;
    t.startCountdown("/lib/a.mip");
    QStringList shown;
    int tick = 0;
    // The loop collects one text per Counted tick; ten such ticks show 9 down to 0, and the
    // eleventh ends the loop.
    for (Tick r = t.TimerLX_Timer(); r == Tick::Counted; r = t.TimerLX_Timer(), ++tick)
        shown << t.countdownText();
    EXPECT_EQ(shown, (QStringList{"9秒", "8秒", "7秒", "6秒", "5秒", "4秒", "3秒", "2秒", "1秒", "0秒"}));
    EXPECT_FALSE(t.countdownRunning());
    EXPECT_EQ(t.countdownText(), "");
    EXPECT_EQ(t.countdownPath(), "/lib/a.mip");
    EXPECT_EQ(t.TimerLX_Timer(), Tick::Idle);
}

TEST(CollectionPlayTimers, AnElementClickStopsTheCountdownForGood)
{
    CollectionPlayTimers t;
    t.startCountdown("/lib/a.mip");
    t.TimerLX_Timer();
    t.TimerLX_Timer();
    // Any element index stops it; two ticks had already passed.
    t.clickElement(3);
    EXPECT_FALSE(t.countdownRunning());
    EXPECT_EQ(t.countdownText(), "") << "a stopped countdown shows no number";
    EXPECT_EQ(t.TimerLX_Timer(), Tick::Idle);
}

TEST(CollectionPlayTimers, OnlyTheLastClickBeforeTheTickPlays)
{
    struct Case {
        const char* what;
        std::vector<int> clicks;
        std::optional<int> played;
    };
    // Element 0 comes second in the third case, and that removes the item clicked before it.
    const Case cases[] = {
        {"one item", {2}, 2},
        {"two items within 200 ms", {2, 3}, 3},
        {"the author after an item cancels it", {2, 0}, std::nullopt},
        {"nothing clicked", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollectionPlayTimers t;
        for (int e : c.clicks)
            t.clickElement(e);
        EXPECT_EQ(t.TimerLSHJ_Timer(), c.played);
        // Once fired, TimerLSHJ has nothing left to play until another click.
        EXPECT_EQ(t.TimerLSHJ_Timer(), std::nullopt); // a one-shot
    }
}

} // namespace
