/*
 * Keeps the item strip's geometry and scroll state as plain numbers in twips. qorListCSH and
 * clearList rebuild the column. headFor fixes where the column is heading and which arrows are
 * lit. placeColumn recomputes every panel top and the frame from the current offset_. Each timer
 * tick moves offset_ at most listScrollStep towards target_ * pitch() and then calls placeColumn.
 */
#include "app/collection/ItemStrip.h"

#include <algorithm>
#include <cmath>

namespace mipo::app {
namespace {

// Nearest whole number, halves to the even neighbour.
int roundEven(double x)
{
    // nearbyint rounds by the current floating-point mode, which by default is round-to-nearest
    // with halves to even.
    return static_cast<int>(std::nearbyint(x));
}

} // namespace

ItemStrip::ItemStrip(Design design)
    : design_(design)
{
    tops_ = {0};
    visible_ = {false};
    qorListCSH(0);
}

int ItemStrip::panelWidth() const
{
    return design_.thumbWidth + 120;
}

int ItemStrip::panelHeight() const
{
    // With the default design: 960 + 330 + 2 * 90 - 15 = 1455, so pitch() is 1455 + 105 = 1560.
    return design_.thumbHeight + design_.titleHeight + 2 * listTitleGap - 15;
}

int ItemStrip::slotTop(int s) const
{
    // Defaults: slot 1 starts at 375 + 105 = 480 and slot 5 at 480 + 4 * 1560 = 6720.
    return arrowBottom() + listItemGap + (s - 1) * pitch();
}

QString ItemStrip::placeholderTitle(int e) const
{
    return QStringLiteral("单项") + QString::number(e + 1);
}

void ItemStrip::qorListCSH(int n)
{
    listSelected = 1;
    listItemGap = 105;
    listTitleGap = 90;
    listScrollStep = 75;

    // At least one element is kept, so element 0 exists even for an empty strip and count() never
    // drops to 0.
    const int elements = std::max(n, 1);
    tops_.resize(elements);
    visible_.resize(elements);
    for (int e = 0; e < elements; ++e)
        visible_[e] = e < n;
    if (n > 0)
        frameVisible_ = true;

    // Defaults: panelWidth() is 1620, so (1650 - 1620) / 2 = 15 centres the panels under the
    // arrows.
    listItemLeft = roundEven(design_.arrowWidth - panelWidth()) / 2;
    downTop_ = slotTop(5);
    offset_ = 0;
    headFor(0);
    placeColumn();
}

void ItemStrip::clearList()
{
    offset_ = target_ = 0;
    tops_.resize(1);
    visible_ = {false};
    frameVisible_ = false;
    placeColumn();
}

int ItemStrip::visibleCount() const
{
    // While element 0 is hidden no element counts, so maxHidden() is 0 and both arrows stay dark.
    return visible_.front() ? count() : 0;
}

void ItemStrip::setSelected(int s)
{
    const int e = s - 1;
    if (e < 0 || e >= count())
        return;
    frameLeft_ = panelLeft() - 90;
    frameTop_ = tops_[e] - 30;
}

void ItemStrip::headFor(int hidden)
{
    // maxHidden() limits the scroll: with 7 visible elements at most 3 can be hidden above the
    // four slots.
    target_ = std::clamp(hidden, 0, maxHidden());
    // Lit for what there is to see from where the column comes to rest.
    upActive_ = target_ > 0;
    downActive_ = target_ < maxHidden();
}

void ItemStrip::placeColumn()
{
    for (int e = 0; e < count(); ++e)
        tops_[e] = slotTop(1) + e * pitch() - offset_;
    setSelected(listSelected);
}

void ItemStrip::picUp_Click()
{
    scrollUp(2);
}

void ItemStrip::picDown_Click()
{
    scrollDown(3);
}

void ItemStrip::scrollUp(int items)
{
    headFor(target_ - items);
}

void ItemStrip::scrollDown(int items)
{
    headFor(target_ + items);
}

void ItemStrip::select(int index)
{
    if (index < 0 || index >= count())
        return;
    listSelected = index + 1;
    setSelected(listSelected);
    // Into slot 2, or as near as the ends of the column allow (element 0 in slot 1).
    headFor(index - 1);
}

void ItemStrip::TimerUp_Timer()
{
    tick(true);
}

void ItemStrip::TimerDown_Timer()
{
    tick(false);
}

void ItemStrip::tick(bool up)
{
    if (!(up ? timerUpEnabled() : timerDownEnabled()))
        return;
    // The distance still to go, in twips. Heading for 2 hidden slots from 0 is 3120, covered in 42
    // ticks of 75 (the last one 45).
    const int left = target_ * pitch() - offset_;
    offset_ += std::clamp(left, -listScrollStep, listScrollStep);
    placeColumn();
}

} // namespace mipo::app
