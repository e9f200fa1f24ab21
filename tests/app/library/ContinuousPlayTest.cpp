/*
 * Tests ContinuousPlay::react, which maps a command from the player to a reaction from the play
 * modes and the current position. Session carries out each reaction on a real ItemStrip and
 * records what plays. It clicks strip elements, where element 0 is the author, applies the
 * scrolls, and moves the library index. Then it runs the strip's scroll timers until they stop, so
 * each report starts from a settled strip. The cases cover moving along a collection's items with
 * and without looping, wrapping a long strip back to its top, moving along single library files,
 * and view commands that act whatever the modes.
 */
#include "app/collection/ContinuousPlay.h"
#include "app/collection/ItemStrip.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace mipo::app;
using Kind = PlayerReaction::Kind;

namespace {

// Carries reactions out on a real strip and a library of `libraryCount`
// single files, recording what plays: "item k", "author" or "lib i".
struct Session {
    PlayModes modes;
    ItemStrip strip;
    int libraryIndex = 0;
    int libraryCount = 1;
    QStringList played;

    // Lists the items after element 0, so the strip holds items + 1 elements.
    void openCollection(int items)
    {
        strip.clearList();
        strip.qorListCSH(items + 1);
    }
    void click(int element)
    {
        strip.select(element);
        played << (element == 0 ? QStringLiteral("author") : QStringLiteral("item %1").arg(element));
    }
    void report(const QString& command)
    {
        // The reaction depends only on the element count, the selected element and the library
        // position given here.
        const PlayerReaction r =
            ContinuousPlay::react(command, modes, {strip.count(), strip.listSelected, libraryIndex, libraryCount});
        if (r.kind == Kind::ClickElement) {
            click(r.element);
            if (r.scrollUp)
                strip.scrollUp(r.scrollItems);
            if (r.scrollDown)
                strip.scrollDown(r.scrollItems);
        } else if (r.kind == Kind::SelectLibrary) {
            libraryIndex = r.libraryIndex;
            played << QStringLiteral("lib %1").arg(r.libraryIndex);
        }
        // The scroll timers are run until they stop, so each report sees a settled strip.
        while (strip.timerUpEnabled())
            strip.TimerUp_Timer();
        while (strip.timerDownEnabled())
            strip.TimerDown_Timer();
    }
};

TEST(ContinuousPlay, ThreeItemsAlongTheStrip)
{
    struct Case {
        const char* what;
        PlayModes modes;
        QStringList reports;
        QStringList played;
    };
    const QString done = "onVideoPlayerComplete";
    // Each case starts on item 1; "next" and "prev" are reports like the completion one.
    const Case cases[] = {
        {"continuous: 1, 2, 3, then the author", {.chkLX = true}, {done, done, done}, {"item 1", "item 2", "item 3", "author"}},
        {"loop: wraps to 1",
         {.chkLX = true, .chkXF = true},
         {done, "next", done, done, done},
         {"item 1", "item 2", "item 3", "item 1", "item 2", "item 3"}},
        {"loop: prev on 1 plays 3", {.chkLX = true, .chkXF = true}, {"prev", "prev"}, {"item 1", "item 3", "item 2"}},
        {"no loop: prev on 1 shows the author", {.chkLX = true}, {"prev"}, {"item 1", "author"}},
        {"library loop: after 3 the next entry",
         {.chkLX = true, .chkLBXF = true},
         {done, done, done},
         {"item 1", "item 2", "item 3", "lib 1"}},
        {"continuous unticked: nothing moves", {}, {done, "next", "prev"}, {"item 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.modes = c.modes;
        s.libraryCount = 3;
        s.openCollection(3);
        s.click(1);
        for (const QString& r : c.reports)
            s.report(r);
        EXPECT_EQ(s.played, c.played);
    }
}

TEST(ContinuousPlay, LongCollectionWrapsBackToTheTopOfTheStrip)
{
    Session s;
    s.modes = {.chkLX = true, .chkXF = true};
    // Nine items are more than the strip shows at once; clicking 9 scrolls it down to the end.
    s.openCollection(9);
    s.click(9);
    while (s.strip.timerDownEnabled())
        s.strip.TimerDown_Timer();
    s.report("next");
    EXPECT_EQ(s.played.last(), "item 1");
    // After the wrap, the first panel is back in the first slot.
    EXPECT_EQ(s.strip.panelTop(0), s.strip.slotTop(1));
}

TEST(ContinuousPlay, SingleFilesMoveAlongTheLibrary)
{
    struct Case {
        const char* what;
        PlayModes modes;
        int at;
        QString report;
        QStringList played;
    };
    const Case cases[] = {
        {"next entry", {.chkLX = true}, 0, "next", {"lib 1"}},
        {"last entry without library loop", {.chkLX = true}, 2, "onVideoPlayerComplete", {}},
        {"last entry with library loop", {.chkLX = true, .chkLBXF = true}, 2, "onVideoPlayerComplete", {"lib 0"}},
        {"prev on the first entry with library loop", {.chkLX = true, .chkLBXF = true}, 0, "prev", {"lib 2"}},
        {"prev on the first entry without", {.chkLX = true}, 0, "prev", {}},
        {"prev", {.chkLX = true}, 2, "prev", {"lib 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.modes = c.modes;
        s.libraryCount = 3;
        // No collection is opened, so every report moves along the library of three single files,
        // or does nothing.
        s.libraryIndex = c.at;
        s.report(c.report);
        EXPECT_EQ(s.played, c.played);
    }
}

TEST(ContinuousPlay, ViewCommandsActWhateverTheModes)
{
    const struct {
        const char* text;
        Kind kind;
    } cases[] = {
        {"FullScreenOnShape", Kind::FullScreenOn},
        {"FullScreenOffShape", Kind::FullScreenOff},
        {"closeshow", Kind::ShowReturn},
        {"closehide", Kind::HideReturn},
        {"Next", Kind::None},
        {"", Kind::None},
    };
    // Default modes and an empty position, yet every view command still gives its reaction.
    for (const auto& c : cases)
        EXPECT_EQ(ContinuousPlay::react(c.text, {}, {}).kind, c.kind) << c.text;
}

} // namespace
