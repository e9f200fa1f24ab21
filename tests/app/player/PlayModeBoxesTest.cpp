/*
 * Checks that PlayModeBoxes keeps its four boxes consistent after any single action, and that one
 * set() reports every change it causes once, in order. Each case builds its start state only
 * through set() by way of with(), confirms it with of(), applies one action and then compares all
 * four values at once.
 */
#include "app/player/PlayModeBoxes.h"

#include <gtest/gtest.h>

using mipo::app::PlayModeBoxes;

namespace {

struct Values {
    // Holds value() of each box in the order LX, XF, LBLX, LBXF, the same order of() fills and
    // operator<< prints; the defaulted == lets EXPECT_EQ compare whole states.
    int lx, xf, lblx, lbxf;
    bool operator==(const Values&) const = default;
};

Values of(const PlayModeBoxes& m)
{
    return {m.value(PlayModeBoxes::LX), m.value(PlayModeBoxes::XF), m.value(PlayModeBoxes::LBLX), m.value(PlayModeBoxes::LBXF)};
}

// Ticks only the boxes that are non-zero in v, in the order LX, LBXF, LBLX, XF. Because set() can
// change other boxes, another order could reach a different state, so the test asserts the reached
// state before acting.
PlayModeBoxes with(Values v)
{
    PlayModeBoxes m;
    if (v.lx)
        m.set(PlayModeBoxes::LX, 1);
    if (v.lbxf)
        m.set(PlayModeBoxes::LBXF, 1);
    if (v.lblx)
        m.set(PlayModeBoxes::LBLX, 1);
    if (v.xf)
        m.set(PlayModeBoxes::XF, 1);
    return m;
}

// Gives gtest a readable form of Values for failure messages, including the start state the loop
// prints.
std::ostream& operator<<(std::ostream& os, const Values& v)
{
    return os << "LX=" << v.lx << " XF=" << v.xf << " LBLX=" << v.lblx << " LBXF=" << v.lbxf;
}

} // namespace

TEST(PlayModeBoxes, InterlocksAfterEveryAction)
{
    // Five actions go through set() on one box; the last two go through the click handlers, which
    // can move several boxes at once.
    enum Action { TickLBXF, TickLBLX, UntickLX, UntickLBLX, TickXF, ShowLX, ShowXF };
    struct Case {
        Values start;
        Action action;
        Values expected;
    };
    // Each row is start, action, expected. For example, {1,0,1,1} with TickXF must give {1,1,0,0}:
    // XF comes on, both LB boxes go off, and LX stays on. ShowLX on {0,1,0,0} gives {1,1,0,0}.
    const Case cases[] = {
        {{0, 0, 0, 0}, TickLBXF, {1, 0, 1, 1}}, {{0, 1, 0, 0}, TickLBXF, {1, 0, 1, 1}}, // library wrap ends the collection loop
        {{1, 0, 1, 1}, UntickLX, {0, 0, 0, 0}}, {{0, 1, 0, 0}, TickLBLX, {1, 0, 1, 0}}, {{1, 0, 1, 1}, UntickLBLX, {1, 0, 0, 0}},
        {{1, 0, 1, 1}, TickXF, {1, 1, 0, 0}},   {{1, 0, 1, 1}, ShowXF, {1, 1, 0, 0}}, // "循环" leaves continuous play as it was
        {{0, 0, 0, 0}, ShowXF, {0, 1, 0, 0}},   {{1, 1, 0, 0}, ShowXF, {1, 0, 0, 0}},   {{1, 0, 1, 1}, ShowLX, {0, 0, 0, 0}},
        {{0, 1, 0, 0}, ShowLX, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Reached through the boxes themselves; every start state is a consistent one.
        PlayModeBoxes m = with(c.start);
        // ASSERT stops the test at once if with() cannot reach a start state, because the action
        // would then start from the wrong place.
        ASSERT_EQ(of(m), c.start);
        switch (c.action) {
        case TickLBXF: m.set(PlayModeBoxes::LBXF, 1); break;
        case TickLBLX: m.set(PlayModeBoxes::LBLX, 1); break;
        case UntickLX: m.set(PlayModeBoxes::LX, 0); break;
        case UntickLBLX: m.set(PlayModeBoxes::LBLX, 0); break;
        case TickXF: m.set(PlayModeBoxes::XF, 1); break;
        case ShowLX: m.showLX_Click(); break;
        case ShowXF: m.showXF_Click(); break;
        }
        // The action is printed as its enum number, counted from TickLBXF as 0.
        EXPECT_EQ(of(m), c.expected) << "from " << c.start << " action " << c.action;
    }
}

TEST(PlayModeBoxes, ReportsEachChangeOnceInOrder)
{
    PlayModeBoxes m;
    std::vector<std::pair<PlayModeBoxes::Box, int>> seen;
    // Records each (box, value) pair in the order the changed callback receives it.
    m.changed = [&](PlayModeBoxes::Box b, int v) { seen.emplace_back(b, v); };
    m.set(PlayModeBoxes::LBXF, 1);
    const std::vector<std::pair<PlayModeBoxes::Box, int>> expected = {
        {PlayModeBoxes::LBXF, 1}, {PlayModeBoxes::LX, 1}, {PlayModeBoxes::LBLX, 1}};
    // From an empty state, ticking LBXF must report LBXF first and then the two boxes it pulls in,
    // LX and LBLX, each with value 1 and each only once.
    EXPECT_EQ(seen, expected);
    seen.clear();
    // Setting a box to the value it already holds must report nothing.
    m.set(PlayModeBoxes::LBXF, 1);
    EXPECT_TRUE(seen.empty());
}
