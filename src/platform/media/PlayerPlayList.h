#pragma once

#include <QColor>
#include <QString>
#include <vector>

namespace mipo::platform {

// What the player movie reads from its FlashVars: the play list and the
// settings of the "xml=" variable. Paths and titles come back unescaped.
struct PlayerPlayList {
    struct Item {
        QString source;
        QString title;
        double duration = 0; // seconds a picture stays up; 0: the default
    };
    enum class Scale { ShowAll, ExactFit, NoScale, NoBorder };

    bool valid = false;
    std::vector<Item> items;
    double bufferTime = 4;
    double panelAlpha = 0.75;
    QColor panelColor{0x6F, 0xD0, 0x60};
    QColor buttonColor{0xFF, 0xFF, 0xFF};
    QColor glowColor{0xFF, 0xFF, 0x00};
    bool floatingPanel = true;
    double volume = 0.7;
    bool autoPlay = true;
    bool repeat = false;
    Scale scaleMode = Scale::ShowAll;

    static PlayerPlayList parse(const QString& flashVars);
};

} // namespace mipo::platform
