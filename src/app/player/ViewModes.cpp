/*
 * Computes the offline page's player layouts as plain values, in twips. normal() builds the base
 * layout, and wide() starts from it. enlarged(), windowed() and fullScreen() change a layout
 * handed in; the last two size every inner area to the outer panel through fillPanel. The
 * remaining functions give window and return-button rectangles from screen or player sizes.
 */
#include "app/player/ViewModes.h"

namespace mipo::app {

namespace {

void fillPanel(PlayerLayout& l)
{
    // All three inner areas take the panel's size, so the player fills the whole panel; the
    // panel's left and top are not used here.
    l.centerWidth = l.baseWidth = l.dragWidth = l.picTJXYX.width;
    l.centerHeight = l.baseHeight = l.dragHeight = l.picTJXYX.height;
}

} // namespace

PlayerLayout ViewModes::normal()
{
    PlayerLayout l;
    l.picTJXYX = {2670, 1410, 11655, 7425};
    l.centerWidth = l.baseWidth = 9735;
    l.centerHeight = l.baseHeight = 7425;
    l.dragWidth = 9000;
    l.dragHeight = 6750;
    return l;
}

PlayerLayout ViewModes::enlarged(PlayerLayout l)
{
    l.bandVisible = false;
    l.dragWidth = l.baseWidth;
    l.dragHeight = l.baseHeight;
    l.returnVisible = true;
    return l;
}

PlayerLayout ViewModes::wide(int itemStripWidth)
{
    PlayerLayout l = normal();
    l.rightVisible = false;
    l.bandVisible = false;
    // Example: itemStripWidth 1000 gives center, base and drag widths of 10735 and a drag height
    // of 7425.
    l.centerWidth = l.baseWidth + itemStripWidth;
    l.baseWidth = l.dragWidth = l.centerWidth;
    l.dragHeight = l.baseHeight;
    l.returnVisible = true;
    return l;
}

PlayerLayout ViewModes::windowed(PlayerLayout l)
{
    l.leftVisible = l.rightVisible = l.bandVisible = false;
    l.picTJXYX = {60, 390, 14295, 8625};
    fillPanel(l);
    l.returnVisible = true;
    return l;
}

PlayerLayout ViewModes::fullScreen(PlayerLayout l, int screenWidth, int screenHeight)
{
    l.leftVisible = l.rightVisible = l.bandVisible = false;
    l.picTJXYX = {0, 0, screenWidth + 120, screenHeight + 120};
    fillPanel(l);
    l.returnVisible = true;
    return l;
}

TwipRect ViewModes::fullScreenWindow(int screenWidth, int screenHeight)
{
    // The window starts 66 twips before the screen's left and top edges and is 132 larger, so it
    // overhangs every edge by 66.
    return {-66, -66, screenWidth + 132, screenHeight + 132};
}

TwipRect ViewModes::returnedWindow(int screenWidth, int screenHeight)
{
    // Integer halves: a 19200 x 10800 screen gives left (19200 - 14415) / 2 = 2392 and top (10800
    // - 9585 + 505) / 2 = 860.
    return {(screenWidth - 14415) / 2, (screenHeight - 9585 + 505) / 2, 14415, 9080};
}

TwipRect ViewModes::returnButton(int dragWidth, int buttonWidth, int buttonHeight)
{
    // The button's right edge sits 90 twips inside the player's right edge, so dragWidth 9000 and
    // buttonWidth 600 give left 8310.
    return {dragWidth - buttonWidth - 90, 60, buttonWidth, buttonHeight};
}

} // namespace mipo::app
