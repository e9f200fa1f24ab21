/*
 * Maps each command string the player sends to one PlayerReaction without touching the window.
 * Only "onVideoPlayerComplete", "next" and "prev" depend on the play modes, and only while chkLX
 * is set. forward and back step along the strip. They fall back to libraryForward and libraryBack
 * when no collection is open, or at an end of the strip when a library mode is on. The helpers in
 * the unnamed namespace only fill the few fields each kind uses.
 */
#include "app/collection/ContinuousPlay.h"

namespace mipo::app {
namespace {

using Kind = PlayerReaction::Kind;

PlayerReaction click(int element)
{
    PlayerReaction r;
    r.kind = Kind::ClickElement;
    r.element = element;
    return r;
}

PlayerReaction clickAndScroll(int element, int items, bool up)
{
    PlayerReaction r = click(element);
    r.scrollItems = items;
    r.scrollUp = up;
    // Exactly one of the two scroll directions is set, so the window never scrolls both ways.
    r.scrollDown = !up;
    return r;
}

PlayerReaction library(int index)
{
    PlayerReaction r;
    r.kind = Kind::SelectLibrary;
    r.libraryIndex = index;
    return r;
}

PlayerReaction just(Kind kind)
{
    PlayerReaction r;
    r.kind = kind;
    return r;
}

} // namespace

PlayerReaction ContinuousPlay::react(const QString& command, const PlayModes& modes, const PlayPosition& at)
{
    if (command == QLatin1String("onVideoPlayerComplete") || command == QLatin1String("next"))
        return modes.chkLX ? forward(modes, at) : PlayerReaction{};
    if (command == QLatin1String("prev"))
        return modes.chkLX ? back(modes, at) : PlayerReaction{};
    if (command == QLatin1String("FullScreenOnShape"))
        return just(Kind::FullScreenOn);
    if (command == QLatin1String("FullScreenOffShape"))
        return just(Kind::FullScreenOff);
    if (command == QLatin1String("closeshow"))
        return just(Kind::ShowReturn);
    if (command == QLatin1String("closehide"))
        return just(Kind::HideReturn);
    return {};
}

PlayerReaction ContinuousPlay::forward(const PlayModes& modes, const PlayPosition& at)
{
    const int c = at.elementCount;
    const int s = at.listSelected;
    if (c < 2)
        return libraryForward(modes, at);
    // listSelected is the element plus one, so click(s) is the next element: with c = 5 (author
    // and four items) and s = 3 (element 2), element 3 is clicked. The branch fails only at the
    // last element, where s == c.
    if (s < c)
        return click(s);
    // Looping the collection wraps to element 1, skipping the author, and scrolls up c - 2 slots
    // to bring it back into view.
    if (modes.chkXF)
        return clickAndScroll(1, c - 2, true);
    if (modes.chkLBXF || modes.chkLBLX)
        return libraryForward(modes, at);
    // With no loop mode the last item leads to the author element 0, scrolled back up to the top.
    return clickAndScroll(0, c - 2, true);
}

PlayerReaction ContinuousPlay::back(const PlayModes& modes, const PlayPosition& at)
{
    const int c = at.elementCount;
    const int s = at.listSelected;
    if (c < 2)
        return libraryBack(modes, at);
    // s >= 3 means element 2 or later is selected, and s - 2 is the one before it: s = 3 (element
    // 2) clicks element 1.
    if (s >= 3)
        return click(s - 2);
    // From element 1 or the author, looping wraps to the last element c - 1 and scrolls down c - 2
    // slots.
    if (modes.chkXF)
        return clickAndScroll(c - 1, c - 2, false);
    if (modes.chkLBXF || modes.chkLBLX)
        return libraryBack(modes, at);
    return click(0);
}

PlayerReaction ContinuousPlay::libraryForward(const PlayModes& modes, const PlayPosition& at)
{
    // With nothing selected (libraryIndex -1) this picks entry 0 whenever the library has any
    // entry.
    if (at.libraryIndex + 1 < at.libraryCount)
        return library(at.libraryIndex + 1);
    if (modes.chkLBXF && at.libraryCount > 0)
        return library(0);
    return {};
}

PlayerReaction ContinuousPlay::libraryBack(const PlayModes& modes, const PlayPosition& at)
{
    if (at.libraryIndex >= 1)
        return library(at.libraryIndex - 1);
    // Only library looping wraps from the first entry to the last. Otherwise the reaction is None
    // and playback stops.
    if (modes.chkLBXF && at.libraryCount > 0)
        return library(at.libraryCount - 1);
    return {};
}

} // namespace mipo::app
