/*
 * Runs the same interlock and change-report checks against PlayModes, with the same boxes, actions
 * and expected states. with() reaches each start state only through set(), the loop applies one
 * action, and of() reads back all four values for one whole-state comparison.
 */
#include "app/PlayModes.h"

#include <gtest/gtest.h>

using mipo::app::PlayModes;

namespace {

struct Values {
    // These fields are read in the order LX, XF, LBLX, LBXF, which of(), with() and the printed
    // form all share.
    int lx, xf, lblx, lbxf;
    bool operator==(const Values&) const = default;
};

Values of(const PlayModes& m)
{
    return {m.value(PlayModes::LX), m.value(PlayModes::XF), m.value(PlayModes::LBLX), m.value(PlayModes::LBXF)};
}

// The order of these set() calls matters because one set() can change other boxes. LX goes first
// and XF goes last.
PlayModes with(Values v)
{
    PlayModes m;
    if (v.lx) m.set(PlayModes::LX, 1);
    if (v.lbxf) m.set(PlayModes::LBXF, 1);
    if (v.lblx) m.set(PlayModes::LBLX, 1);
    if (v.xf) m.set(PlayModes::XF, 1);
    return m;
}

std::ostream& operator<<(std::ostream& os, const Values& v)
{
    return os << "LX=" << v.lx << " XF=" << v.xf << " LBLX=" << v.lblx << " LBXF=" << v.lbxf;
}

} // namespace

TEST(PlayModes, InterlocksAfterEveryAction)
{
    // Actions that untick or tick a single box use set(); ShowLX and ShowXF call the click
    // handlers instead.
    enum Action { TickLBXF, TickLBLX, UntickLX, UntickLBLX, TickXF, ShowLX, ShowXF };
    struct Case {
        Values start;
        Action action;
        Values expected;
    };
    // Example: {0,1,0,0} with TickLBLX must give {1,0,1,0}. LX comes on, XF goes off and LBXF
    // stays off. {1,1,0,0} with ShowXF gives {1,0,0,0}.
    const Case cases[] = {
        {{0, 0, 0, 0}, TickLBXF, {1, 0, 1, 1}},
        {{0, 1, 0, 0}, TickLBXF, {1, 0, 1, 1}},   // library wrap ends the collection loop
        {{1, 0, 1, 1}, UntickLX, {0, 0, 0, 0}},
        {{0, 1, 0, 0}, TickLBLX, {1, 0, 1, 0}},
        {{1, 0, 1, 1}, UntickLBLX, {1, 0, 0, 0}},
        {{1, 0, 1, 1}, TickXF, {1, 1, 0, 0}},
        {{1, 0, 1, 1}, ShowXF, {1, 1, 0, 0}},     // "循环" leaves continuous play as it was
        {{0, 0, 0, 0}, ShowXF, {0, 1, 0, 0}},
        {{1, 1, 0, 0}, ShowXF, {1, 0, 0, 0}},
        {{1, 0, 1, 1}, ShowLX, {0, 0, 0, 0}},
        {{0, 1, 0, 0}, ShowLX, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Reached through the boxes themselves; every start state is a consistent one.
        PlayModes m = with(c.start);
        // A start state that with() fails to reach would make the expected value meaningless, so
        // the test stops here.
        ASSERT_EQ(of(m), c.start);
        switch (c.action) {
        case TickLBXF: m.set(PlayModes::LBXF, 1); break;
        case TickLBLX: m.set(PlayModes::LBLX, 1); break;
        case UntickLX: m.set(PlayModes::LX, 0); break;
        case UntickLBLX: m.set(PlayModes::LBLX, 0); break;
        case TickXF: m.set(PlayModes::XF, 1); break;
        case ShowLX: m.showLX_Click(); break;
        case ShowXF: m.showXF_Click(); break;
        }
        // Failure messages name the start state and the action's enum number.
        EXPECT_EQ(of(m), c.expected) << "from " << c.start << " action " << c.action;
    }
}

TEST(PlayModes, ReportsEachChangeOnceInOrder)
{
    PlayModes m;
    std::vector<std::pair<PlayModes::Box, int>> seen;
    // The lambda captures seen by reference, so every report set() makes while this test runs
    // lands in it.
    m.changed = [&](PlayModes::Box b, int v) { seen.emplace_back(b, v); };
    m.set(PlayModes::LBXF, 1);
    const std::vector<std::pair<PlayModes::Box, int>> expected = {
        {PlayModes::LBXF, 1}, {PlayModes::LX, 1}, {PlayModes::LBLX, 1}};
    // One tick of LBXF gives exactly three reports, LBXF first and then LX and LBLX, with no
    // repeats.
    EXPECT_EQ(seen, expected);
    seen.clear();
    // A repeated set() to the current value must leave seen empty.
    m.set(PlayModes::LBXF, 1);
    EXPECT_TRUE(seen.empty());
}
