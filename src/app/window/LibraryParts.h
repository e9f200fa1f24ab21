#pragma once

#include "app/collection/CollectionPlayTimers.h"
#include "app/collection/ItemStrip.h"
#include "app/library/LibraryScanner.h"
#include "app/library/LibrarySelection.h"
#include "app/window/frmMain.h"
#include "collections/ItemCacheKeys.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <vector>

namespace mipo::controls {
class pcsListBox;
}

namespace mipo::app {

// A label that acts on the mouse press: thumbnails, titles, arrows and the author link.
class PressLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// One element of the item strip: its panel with the thumbnail and the title.
struct StripElement {
    QWidget* picScroll = nullptr;
    PressLabel* imgList = nullptr;
    PressLabel* lblTitle = nullptr;
};

// The offline page's library panel, the item strip and the album panel.
struct frmMain::LibraryParts {
    // Left panel.
    controls::pcsListBox* Picasa = nullptr;
    QPushButton* cmdLoadmip = nullptr;
    QLabel* lblLoadmip = nullptr;
    QPushButton* cmdDelete = nullptr;
    QLabel* lblDelete = nullptr;

    // The hidden lists, the map and the selection (lstMipPath, lstMip, qorLstAry, qorLstSel, qorLstStr, PlayingIndex).
    LibrarySelection selection;
    int lstMipPathIndex = -1; // selected position of the hidden lists
    LibraryModel model;       // the last build
    QTimer TimerPlay;

    // Item strip.
    ItemStrip strip;
    QWidget* picScrollList = nullptr;
    std::vector<StripElement> elements;
    QLabel* imgSelected = nullptr;
    PressLabel* picUp = nullptr;
    PressLabel* picDown = nullptr;
    QTimer TimerUp, TimerDown;
    // The collection the strip shows; the item timer plays from it.
    QString stripCollection;

    // Collection play timers.
    CollectionPlayTimers playTimers;
    QTimer TimerLSHJ, TimerLX;
    collections::ItemCacheKeys itemCache;

    // Album panel.
    QLabel *lblZJMC = nullptr, *lblZZNC = nullptr, *lblZZWZ = nullptr, *lblBQ = nullptr, *lblZJJS = nullptr;
    QLabel* qorZJMC = nullptr;
    QLabel* qorZZNC = nullptr;
    PressLabel* qorURL = nullptr;
    QLabel* qorLabel = nullptr;
    QPlainTextEdit* qorZJJS = nullptr;
    QLabel* qorZJJST = nullptr;
    QLabel* qorDJS = nullptr;
    // The introduction of the item being played, shown over the player for a while.
    PressLabel* qorDSJS = nullptr;
    QTimer introTimer;
};

} // namespace mipo::app
