#pragma once

#include <QList>
#include <QString>
#include <algorithm>

namespace mipo::app {

// Sizes of the item strip from the window design, in twips.
struct ItemStripDesign {
    int thumbWidth = 1500, thumbHeight = 960;                 // imgList(0)
    int titleHeight = 330;                                    // lblTitle(0)
    int arrowLeft = 90, arrowWidth = 1650, arrowHeight = 375; // picUp, picDown
};

// The item strip of an open collection as numbers: a column of panels (element
// 0 the author, elements 1 to n the items) seen through four slots between an
// up arrow and a down arrow, the highlight frame, the arrow pictures and the
// scroll animation. All lengths are twips relative to the strip's container.
// The window draws from it and drives its animation ticks from two 10 ms
// timers; tests drive the ticks by hand.
//
// A scroll is asked for in whole slots and always ends on one: every request
// moves the place the column is heading for (never where it happens to be in
// the middle of a move), and the animation only carries the column there. So
// clicks as fast as they come, in either direction and during a move, leave
// whole panels between the arrows, and an arrow is lit exactly when that
// place leaves elements to see on its side.
class ItemStrip {
public:
    using Design = ItemStripDesign;

    explicit ItemStrip(Design design = Design());

    // Builds the strip with n elements (0: an empty strip that keeps element 0 hidden).
    void qorListCSH(int n);
    // Back to element 0 alone, hidden.
    void clearList();
    // Moves the highlight frame to element s - 1 (s is 1-based); nothing for an element that does not exist.
    void setSelected(int s);

    // The arrows: two slots up, three down.
    void picUp_Click();
    void picDown_Click();
    // One animation step; each does nothing unless the column moves its way
    // (TimerUp: the panels move down, showing earlier elements).
    void TimerUp_Timer();
    void TimerDown_Timer();

    // The strip's part of a click on element index: highlight it and scroll it into slot 2.
    void select(int index);
    // Continuous play's extra scroll after it wrapped round: up to `items` slots further.
    void scrollUp(int items);
    void scrollDown(int items);

    // Element count: 1 while no collection is open.
    int count() const { return static_cast<int>(tops_.size()); }
    bool elementVisible(int e) const { return e >= 0 && e < count() && visible_[e]; }
    QString placeholderTitle(int e) const;

    // Geometry.
    int panelWidth() const;
    int panelHeight() const;
    int pitch() const { return panelHeight() + listItemGap; }
    int panelLeft() const { return design_.arrowLeft + listItemLeft; }
    int panelTop(int e) const { return tops_[e]; }
    int thumbLeft() const { return 45; }
    int thumbTop() const { return 30; }
    int titleTop() const { return design_.thumbHeight + listTitleGap; }
    int slotTop(int s) const; // s = 1 .. 5; slot 5 is where the down arrow starts
    int upTop() const { return 0; }
    int downTop() const { return downTop_; }
    int arrowLeft() const { return design_.arrowLeft; }
    int containerWidth() const { return 2 * design_.arrowLeft + design_.arrowWidth; }
    int containerHeight() const { return downTop_ + design_.arrowHeight; }
    const Design& design() const { return design_; }

    int frameLeft() const { return frameLeft_; }
    int frameTop() const { return frameTop_; }
    bool frameVisible() const { return frameVisible_; }
    bool upActive() const { return upActive_; }
    bool downActive() const { return downActive_; }
    bool timerUpEnabled() const { return moving() && offset_ > target_ * pitch(); }
    bool timerDownEnabled() const { return moving() && offset_ < target_ * pitch(); }

    // State the window and continuous play read and write.
    int listSelected = 1;
    int listItemGap = 105;
    int listTitleGap = 90;
    int listScrollStep = 75;
    int listItemLeft = 15;

private:
    int arrowBottom() const { return design_.arrowHeight; }
    // Elements that can be scrolled out above: all beyond the four slots.
    int maxHidden() const { return std::max(0, visibleCount() - 4); }
    int visibleCount() const;
    bool moving() const { return offset_ != target_ * pitch(); }
    void headFor(int hidden);
    void placeColumn();
    void tick(bool up);

    Design design_;
    QList<int> tops_;
    QList<bool> visible_;
    int downTop_ = 0;
    int frameLeft_ = 0, frameTop_ = 0;
    bool frameVisible_ = false;
    bool upActive_ = false, downActive_ = false;
    int offset_ = 0; // how far the column is scrolled up now
    int target_ = 0; // the whole slots it is heading for
};

} // namespace mipo::app
