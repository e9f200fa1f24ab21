#pragma once

namespace mipo::app {

// Geometry of the offline page's player panels in twips, as each view leaves
// it. The window applies a layout; nothing here touches a widget.
struct TwipRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipRect&) const = default;
};

struct PlayerLayout {
    TwipRect picTJXYX;                     // the panel holding the player and the item strip
    int centerWidth = 0, centerHeight = 0; // picTJXYX_Center
    int baseWidth = 0, baseHeight = 0;     // dragPicBase
    int dragWidth = 0, dragHeight = 0;     // dragPic, the player area
    bool leftVisible = true;               // picTJXYX_Left, the library
    bool rightVisible = true;              // picTJXYX_Right, the item strip
    bool bandVisible = true;               // picSJJ
    bool returnVisible = false;
    bool operator==(const PlayerLayout&) const = default;
};

class ViewModes {
public:
    // What the return button restores.
    static PlayerLayout normal();
    // "放 大": the player takes the whole of its frame.
    static PlayerLayout enlarged(PlayerLayout current);
    // "宽 屏": the player also takes the item strip's place. Always measured
    // from the normal layout, so pressing it again changes nothing.
    static PlayerLayout wide(int itemStripWidth);
    // "窗 口": the panel fills the page.
    static PlayerLayout windowed(PlayerLayout current);
    // "全 屏": the panel covers a screen of that size (twips).
    static PlayerLayout fullScreen(PlayerLayout current, int screenWidth, int screenHeight);

    // Where full screen puts the window so that its edges lie outside the screen.
    static TwipRect fullScreenWindow(int screenWidth, int screenHeight);
    // Where leaving full screen puts the window: centred, 14415 x 9080.
    static TwipRect returnedWindow(int screenWidth, int screenHeight);
    // Top-left corner of the return button inside the player area.
    static TwipRect returnButton(int dragWidth, int buttonWidth, int buttonHeight);
};

} // namespace mipo::app
