#pragma once

#include <QImage>

namespace mipo::app {

// The offline page's artwork, drawn in code at the sizes of the window design.
class LibraryArtwork {
public:
    // The six list pictures imgOrg(0..5): 1 .mip, 2 .flv, 3 .swf; the others are plain marks.
    static QImage listPicture(int index);
    // Up or down arrow of the item strip, 110 x 25: the active or the inactive look.
    static QImage arrow(bool up, bool active);
    // The highlight frame drawn beneath the selected panel, 115 x 100.
    static QImage selectionFrame();
    // What a strip element shows before the collection gives it a picture, 100 x 64.
    static QImage placeholderThumbnail();
};

} // namespace mipo::app
