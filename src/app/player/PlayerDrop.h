#pragma once

#include "app/player/PlayerFlashVars.h"

#include <QString>
#include <functional>

class QObject;

namespace mipo::platform {
class FlashControl;
}

namespace mipo::app {

// The program identifiers of the two Flash controls and the name a window
// gives its one player control.
inline const QString kFlashPlayerName = QStringLiteral("flashplayer");
inline const QString kPlayerMovieProgId = QStringLiteral("ShockwaveFlash.ShockwaveFlash.10");
inline const QString kGameProgId = QStringLiteral("ShockwaveFlash.ShockwaveFlash");

// The player entry that the main window and the screenshot window share: a
// file, or a "|"-separated list with its titles, becomes a new "flashplayer"
// control. Videos, music and pictures go through the player movie, a .swf is
// loaded itself, a .mip is passed over and anything else is refused with a
// message. The windows differ only in where the control goes and in the
// player movie's settings.
struct PlayerDrop {
    // Replaces the window's control by a new one of that identifier; nothing when none could be made.
    std::function<platform::FlashControl*(const QString& progId)> create;
    // Puts the new control over the window's player area.
    std::function<void(platform::FlashControl& control)> place;
    // The window whose player this is: a refusal opens over it.
    const QObject* owner = nullptr;
    QString playerMovie; // the player movie's file
    PlayerConfig config;

    enum class Kind { PlayerMovie, Game, Collection, Unsupported };
    // What a path becomes, judged by its last four characters in any letter
    // case; a text with "|" that names no file by its whole name is a list.
    static Kind kind(const QString& file);

    // Plays the text (cut before a NUL character); true when a control was loaded.
    bool play(const QString& files, const QString& titles) const;
};

} // namespace mipo::app
