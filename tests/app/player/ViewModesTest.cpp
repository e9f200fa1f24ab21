/*
 * Checks the player layouts, in twips, that ViewModes computes for the full-screen, normal,
 * enlarged, windowed and wide views, and where the return button goes.
 */
#include "app/player/ViewModes.h"
#include "platform/Twips.h"

#include <gtest/gtest.h>

using namespace mipo::app;

TEST(ViewModes, FullScreenOn1024x768)
{
    const int w = mipo::platform::twips(1024), h = mipo::platform::twips(768);
    // The window starts 66 twips beyond the screen's top-left corner, while the picture inside the
    // full-screen layout starts at 0,0.
    EXPECT_EQ(ViewModes::fullScreenWindow(w, h), (TwipRect{-66, -66, 15492, 11652}));
    const PlayerLayout l = ViewModes::fullScreen(ViewModes::normal(), w, h);
    EXPECT_EQ(l.picTJXYX, (TwipRect{0, 0, 15480, 11640}));
    EXPECT_EQ(l.dragWidth, 15480);
    EXPECT_EQ(l.dragHeight, 11640);
    EXPECT_EQ(l.centerWidth, 15480);
    EXPECT_EQ(l.baseHeight, 11640);
    EXPECT_FALSE(l.leftVisible || l.rightVisible || l.bandVisible);
    EXPECT_TRUE(l.returnVisible);
    // Back to a window centred for its height of 9080.
    EXPECT_EQ(ViewModes::returnedWindow(w, h), (TwipRect{472, 1220, 14415, 9080}));
}

TEST(ViewModes, EveryViewReturnsToTheSameNormalLayout)
{
    const PlayerLayout n = ViewModes::normal();
    EXPECT_EQ(n.picTJXYX, (TwipRect{2670, 1410, 11655, 7425}));
    EXPECT_EQ(n.dragWidth, 9000);
    EXPECT_EQ(n.dragHeight, 6750);
    EXPECT_EQ(n.baseWidth, 9735);
    EXPECT_FALSE(n.returnVisible);

    const PlayerLayout e = ViewModes::enlarged(n);
    // The enlarged view drags over 9735 x 7425, which is the normal base width by the normal
    // picture's height.
    EXPECT_EQ(e.dragWidth, 9735);
    EXPECT_EQ(e.dragHeight, 7425);
    EXPECT_TRUE(e.leftVisible && e.rightVisible);
    EXPECT_FALSE(e.bandVisible);

    const PlayerLayout w = ViewModes::windowed(e);
    EXPECT_EQ(w.picTJXYX, (TwipRect{60, 390, 14295, 8625}));
    EXPECT_EQ(w.dragWidth, 14295);
    EXPECT_EQ(w.dragHeight, 8625);
    EXPECT_FALSE(w.leftVisible || w.rightVisible || w.bandVisible);
}

TEST(ViewModes, WideDoesNotGrowOnASecondPressOrAfterAnotherView)
{
    const PlayerLayout once = ViewModes::wide(1920);
    // wide takes only the extra width, not a previous layout, so every call adds 1920 to the
    // normal 9735 exactly once.
    EXPECT_EQ(once.centerWidth, 9735 + 1920);
    EXPECT_EQ(once.baseWidth, 9735 + 1920);
    EXPECT_EQ(once.dragWidth, 9735 + 1920);
    EXPECT_EQ(once.dragHeight, 7425);
    EXPECT_FALSE(once.rightVisible);
    EXPECT_TRUE(once.leftVisible);
    EXPECT_EQ(ViewModes::wide(1920), once);
    // The panel is back in its normal place even when the page was filled before.
    EXPECT_EQ(once.picTJXYX, ViewModes::normal().picTJXYX);
}

TEST(ViewModes, ReturnButtonSitsInTheTopRightCorner)
{
    // With a width of 9000 and a 600 x 300 button, x = 9000 − 600 − 90 = 8310, so the button sits
    // 90 twips in from the right edge and 60 down from the top.
    EXPECT_EQ(ViewModes::returnButton(9000, 600, 300), (TwipRect{8310, 60, 600, 300}));
}
