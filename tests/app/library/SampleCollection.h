#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace mipo::fixtures {

// A small collection of three one-colour movies with an avatar, an album
// picture and thumbnails (the second item has none), so that the album
// panel, the strip and the player all have something to show.
struct SampleCollection {
    struct Item {
        QString name;
        QColor colour;
        QString movie; // the item's .swf as written into the collection
    };
    QColor avatarColour, albumColour;
    QList<Item> items;
    bool ok = false;
    QString message; // the writer's message when !ok

    // Writes the collection to `target`, keeping its source files in `workFolder`.
    // More than three items repeat the three colours, lighter each round.
    static SampleCollection write(const QString& target, const QString& workFolder, int itemCount = 3);
};

// A one-frame movie that shows nothing but its background colour.
QByteArray tinySwf(QRgb colour);

} // namespace mipo::fixtures
