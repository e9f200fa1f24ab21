#pragma once

#include "controls/StdPicture.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace mipo::controls {

// A rectangle in the list's content pixels.
struct ListRect {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;
    friend bool operator==(const ListRect&, const ListRect&) = default;
};

// One row of the list: a caption (or a separator), an optional image from the
// list's image list, and values that override the control-wide look while the
// matching UseDefault flag is false.
struct ListItem {
    QVariant Text;
    qint16 Image = -1;
    bool Separator = false;
    float CustomHeight = 0;
    float CustomSpacing = 0;
    StdFont CustomFont;
    StdFont CustomSelFont;
    qint32 CustomBackColor = 0;
    qint32 CustomForeColor = 0;
    qint32 CustomSelBackColor = 0;
    qint32 CustomSelForeColor = 0;
    ListRect Rect;
    bool UseDefaultHeight = true;
    bool UseDefaultFont = true;
    bool UseDefaultSelFont = true;
    bool UseDefaultBackColor = true;
    bool UseDefaultForeColor = true;
    bool UseDefaultSelBackColor = true;
    bool UseDefaultSelForeColor = true;
    bool UseDefaultSpacing = true;
    bool Selected = false;
    QString ItemData;
};

// A collapsible group bar with its own rows.
struct ListHeader {
    QString Key;
    QString Text;
    bool Expand = true;
    bool Pin = true;
    ListRect Rect;
    double ItemsHeight = 0;
    std::vector<ListItem> Items;
    bool IsPinned = false;
    StdFont Font;
    StdFont ExpandFont;
    qint32 ForeColor = 0;
    qint32 ExpandForeColor = 0;
    bool UseDefaultFont = true;
    bool UseDefaultExpandFont = true;
    bool UseDefaultForeColor = true;
    bool UseDefaultExpandForeColor = true;

    qint32 LastItem() const { return static_cast<qint32>(Items.size()) - 1; }
};

// An entry of the list's image list, its size in pixels worked out once.
struct ListImage {
    PictureRef Picture;
    qint32 Width = 0;
    qint32 Height = 0;
};

} // namespace mipo::controls
