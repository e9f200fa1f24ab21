#pragma once

#include "app/collection/CollectionPlayTimers.h"
#include "app/collection/ContinuousPlay.h"
#include "app/collection/ItemStrip.h"
#include "collections/ItemCacheKeys.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace mipo::app {

class PressLabel;

// One element of the item strip: its panel with the thumbnail and the title.
struct StripElement {
    QWidget* picScroll = nullptr;
    PressLabel* imgList = nullptr;
    PressLabel* lblTitle = nullptr;
};

// The open collection: the item strip in the right frame of the offline page
// (element 0 the author, 1 to n the items), the album panel in its centre
// frame, the item timer (TimerLSHJ) and the countdown (TimerLX).
class CollectionPanel : public QObject {
    Q_OBJECT
public:
    CollectionPanel(QWidget* stripArea, QWidget* albumArea, QObject* parent);

    // A collection chosen in the library: album panel and strip filled, and
    // with a countdown the first item starts by itself after ten seconds.
    void openCollection(const QString& path, bool countdown);
    void stopCountdown();
    // Continuous play moves to another element, scrolling the strip as told.
    void stepToElement(const PlayerReaction& step);

    // Item strip with n elements (start-up passes 0).
    void qorListCSH(int n);
    void clearList();
    void setSelected(int qorSelect);
    void imgList_Click(int Index);
    void lblTitle_Click(int Index);
    void picUp_Click();
    void picDown_Click();
    void TimerUp_Timer();
    void TimerDown_Timer();
    void TimerLSHJ_Timer();
    void TimerLX_Timer();
    void qorURL_Click();
    // The collection readers' work on the panel: album panel and strip, and one item played.
    void LoadMipInfo(const QString& path);
    void PlayMipItem(const QString& path, int itemNumber);

    const ItemStrip& strip() const { return strip_; }
    const StripElement& element(int e) const { return elements_.at(size_t(e)); }
    // The collection the strip shows; the item timer plays from it.
    const QString& stripCollection() const { return stripCollection_; }
    bool countdownRunning() const { return TimerLX.isActive(); }

signals:
    // An item element was chosen: the player takes the album panel's place.
    void itemElementChosen();
    // The author element was chosen: the album panel comes back, the player goes.
    void authorElementChosen();
    // The item to play, after its introduction.
    void itemIntroduction(const QString& text);
    void playFile(const QString& file);
    // The chosen item cannot be played: nothing of the item played before
    // may stay in the player behind the message that says why.
    void itemNotPlayed();
    // The countdown ran out for this collection: open it and play its first item.
    void countdownExpired(const QString& collectionPath);

private:
    void placeStrip();
    void moveStripPanels();
    void startStripTimers();
    void buildStrip(QWidget* area);
    void buildAlbumPanel(QWidget* area);

    ItemStrip strip_;
    QWidget* picScrollList_ = nullptr;
    std::vector<StripElement> elements_;
    QLabel* imgSelected_ = nullptr;
    PressLabel* picUp_ = nullptr;
    PressLabel* picDown_ = nullptr;
    QTimer TimerUp, TimerDown;
    QString stripCollection_;

    CollectionPlayTimers playTimers_;
    QTimer TimerLSHJ, TimerLX;
    collections::ItemCacheKeys itemCache_;

    // Album panel.
    QLabel *lblZJMC_ = nullptr, *lblZZNC_ = nullptr, *lblZZWZ_ = nullptr, *lblBQ_ = nullptr, *lblZJJS_ = nullptr;
    QLabel* qorZJMC_ = nullptr;
    QLabel* qorZZNC_ = nullptr;
    PressLabel* qorURL_ = nullptr;
    QLabel* qorLabel_ = nullptr;
    QPlainTextEdit* qorZJJS_ = nullptr;
    QLabel* qorZJJST_ = nullptr;
    QLabel* qorDJS_ = nullptr;
};

} // namespace mipo::app
