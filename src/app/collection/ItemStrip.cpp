#include "app/collection/ItemStrip.h"

#include <cmath>
#include <cstdlib>

namespace mipo::app {
namespace {

// Nearest whole number, halves to the even neighbour.
int roundEven(double x)
{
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
    return design_.thumbHeight + design_.titleHeight + 2 * listTitleGap - 15;
}

int ItemStrip::slotTop(int s) const
{
    return arrowBottom() + listItemGap + (s - 1) * pitch();
}

QString ItemStrip::placeholderTitle(int e) const
{
    return QStringLiteral("单项") + QString::number(e + 1);
}

void ItemStrip::qorListCSH(int n)
{
    timerUp_ = timerDown_ = false;
    movedUp_ = movedDown_ = 0;
    listSelected = 1;
    listScrollItems = 1;
    listItemGap = 105;
    listTitleGap = 90;
    listScrollStep = 75;

    const int elements = std::max(n, 1);
    tops_.resize(elements);
    visible_.resize(elements);
    for (int e = 0; e < elements; ++e)
        visible_[e] = e < n;
    if (n > 0)
        frameVisible_ = true;

    listItemLeft = roundEven(design_.arrowWidth - panelWidth()) / 2;
    for (int e = 0; e < elements; ++e)
        tops_[e] = arrowBottom() + e * panelHeight() + (e + 1) * listItemGap;
    downTop_ = slotTop(5);

    setSelected(listSelected);
    clickUp();
    clickDown();
    showUpDown();
}

void ItemStrip::clearList()
{
    timerUp_ = timerDown_ = false;
    movedUp_ = movedDown_ = 0;
    tops_.resize(1);
    visible_ = {false};
    frameVisible_ = false;
}

void ItemStrip::setSelected(int s)
{
    const int e = s - 1;
    if (e < 0 || e >= count())
        return;
    frameLeft_ = panelLeft() - 90;
    frameTop_ = tops_[e] - 30;
}

void ItemStrip::showUpDown()
{
    if (slotTop(1) == tops_.front())
        upActive_ = false;
    if (slotTop(4) == lastTop())
        downActive_ = false;
}

bool ItemStrip::clickUp()
{
    bool result;
    if (tops_.front() >= slotTop(1)) {
        upActive_ = false;
        result = false;
    } else if (tops_.front() >= arrowBottom() - pitch()) {
        upActive_ = false; // the coming scroll reaches the start
        result = true;
    } else {
        upActive_ = true;
        result = true;
    }
    const int hidden = std::abs(roundEven(tops_.front() - slotTop(1)) / roundEven(pitch()));
    if (hidden < listScrollItems)
        listScrollItems = hidden;
    // Only a scroll that really moves hides elements below: a strip of four or
    // fewer, or a click that asks for nothing, leaves the down arrow as it was.
    if (result && listScrollItems > 0 && lastTop() >= slotTop(4))
        downActive_ = true;
    return result;
}

bool ItemStrip::clickDown()
{
    bool result;
    if (lastTop() <= slotTop(4)) {
        downActive_ = false;
        result = false;
    } else if (lastTop() <= slotTop(5)) {
        downActive_ = false;
        result = true;
    } else {
        downActive_ = true;
        result = true;
    }
    const int hidden = std::abs(roundEven(lastTop() - slotTop(4)) / roundEven(pitch()));
    if (hidden < listScrollItems)
        listScrollItems = hidden;
    // The mirror of clickUp: the up arrow lights only for a scroll that moves.
    if (result && listScrollItems > 0 && tops_.front() <= slotTop(1))
        upActive_ = true;
    return result;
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
    finishDown();
    listScrollItems = items;
    if (clickUp())
        timerUp_ = true;
}

void ItemStrip::scrollDown(int items)
{
    finishUp();
    listScrollItems = items;
    if (clickDown())
        timerDown_ = true;
}

void ItemStrip::select(int index)
{
    if (index < 0 || index >= count())
        return;
    // Where the element stands decides the scroll, so the column must be at rest.
    finishUp();
    finishDown();
    listSelected = index + 1;
    setSelected(listSelected);
    const int top = tops_[index];
    if (top >= slotTop(2)) {
        listScrollItems = roundEven(double(top - slotTop(1)) / pitch()) - 1;
        if (clickDown())
            timerDown_ = true;
    } else {
        listScrollItems = 1 + roundEven(slotTop(1) - top) / roundEven(pitch());
        if (clickUp())
            timerUp_ = true;
    }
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
    if (!(up ? timerUp_ : timerDown_) || (up ? timerDown_ : timerUp_))
        return;
    int& moved = up ? movedUp_ : movedDown_;
    const int m = moved;
    const int sign = up ? 1 : -1;
    for (int e = 0; e < count(); ++e) {
        const int distance = pitch() * listScrollItems;
        if (distance > m) {
            if (distance - m >= listScrollStep) {
                tops_[e] += sign * listScrollStep;
                if (e + 1 == listSelected)
                    frameTop_ += sign * listScrollStep;
            } else {
                tops_[e] += sign * (distance - m);
                setSelected(listSelected);
            }
        } else if (e == count() - 1) {
            (up ? timerUp_ : timerDown_) = false;
            moved = 0;
            return;
        }
    }
    moved = m + listScrollStep;
}

void ItemStrip::finishUp()
{
    while (timerUp_ && !timerDown_)
        tick(true);
}

void ItemStrip::finishDown()
{
    while (timerDown_ && !timerUp_)
        tick(false);
}

} // namespace mipo::app
