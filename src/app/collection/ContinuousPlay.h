#pragma once

#include <QString>

namespace mipo::app {

// The play-mode boxes that steer continuous play.
struct PlayModes {
    bool chkLX = false;   // continuous play along the strip
    bool chkXF = false;   // loop the collection
    bool chkLBXF = false; // loop the library
    bool chkLBLX = false; // carry on along the library
};

// Where playback stands when the player reports.
struct PlayPosition {
    int elementCount = 1;  // strip elements; below 2 when no collection is open
    int listSelected = 1;  // the selected element plus one
    int libraryIndex = -1; // selected position of the library's hidden list
    int libraryCount = 0;
};

// What the window does with one report of the player movie.
struct PlayerReaction {
    enum class Kind {
        None,
        ClickElement,  // imgList_Click(element), then the optional extra scroll
        SelectLibrary, // qorSelectIndex = libraryIndex, start TimerPlay
        FullScreenOn,
        FullScreenOff,
        ShowReturn,
        HideReturn,
    };
    Kind kind = Kind::None;
    int element = -1;
    int libraryIndex = -1;
    // After a wrap round the strip: listScrollItems = scrollItems and scroll that way.
    int scrollItems = 0;
    bool scrollUp = false;
    bool scrollDown = false;

    friend bool operator==(const PlayerReaction&, const PlayerReaction&) = default;
};

// Turns the argument of the player's FSCommand (compared exactly) into what to
// play next. Pure: the window carries the reaction out.
class ContinuousPlay {
public:
    static PlayerReaction react(const QString& command, const PlayModes& modes, const PlayPosition& at);

    static PlayerReaction forward(const PlayModes& modes, const PlayPosition& at);
    static PlayerReaction back(const PlayModes& modes, const PlayPosition& at);
    static PlayerReaction libraryForward(const PlayModes& modes, const PlayPosition& at);
    static PlayerReaction libraryBack(const PlayModes& modes, const PlayPosition& at);
};

} // namespace mipo::app
