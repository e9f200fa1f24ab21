#pragma once

#include <QString>
#include <vector>

namespace mipo::app {

// One entry of the player movie's play list.
struct PlayerItem {
    QString source;
    QString title;
};

// The player movie's settings, as the main window gives them. Element names
// and spellings are what the movie reads.
struct PlayerConfig {
    QString bufferTime = QStringLiteral("4");
    QString contralPanelAlpha = QStringLiteral("0.75");
    QString controlPanelBgColor = QStringLiteral("0x6FD060");
    QString controlPanelBtnColor = QStringLiteral("0xffffff");
    QString contralPanelBtnGlowColro = QStringLiteral("0xffff00");
    QString controlPanelMode = QStringLiteral("float");
    QString defautVolume = QStringLiteral("0.7");
    QString isAutoPlay = QStringLiteral("true");
    QString isLoadBegin = QStringLiteral("true");
    QString isShowAbout = QStringLiteral("false");
    QString scaleMode = QStringLiteral("showAll");
    QString isRepeat = QStringLiteral("false");
};

// The FlashVars text handed to the player movie: "xml=" and the play list
// with its settings. Paths and titles are written as XML text ("&", "<" and
// ">" as entities, control characters as character references), so any file
// name survives the trip to the player.
class PlayerFlashVars {
public:
    static QString text(const std::vector<PlayerItem>& items, const PlayerConfig& config = {});

    // Pairs "|"-separated paths with "|"-separated titles by position; a path
    // without a title at its position is left out (an empty title text holds
    // none). A text without "|" is one item whatever its title.
    static std::vector<PlayerItem> items(const QString& files, const QString& titles);
};

} // namespace mipo::app
