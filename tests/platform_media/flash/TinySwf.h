#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

// A one-frame SWF written byte by byte: a background colour, one filled
// rectangle in the middle half of the stage, and a frame script calling
// getURL("FSCommand:<command>", "<argument>"), optionally after registering
// an external callback.
struct TinySwf {
    int width = 320, height = 240; // pixels
    QColor background{0x20, 0x40, 0xC0};
    QColor shape{0xE0, 0x20, 0x20};
    QString command = QStringLiteral("ready");
    QString argument = QStringLiteral("from-swf");
    // When set, the frame script also registers an external callback of this
    // name that answers getURL("FSCommand:called", <its argument>).
    QString callback;

    QByteArray bytes() const;
};
