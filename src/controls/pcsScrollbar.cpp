/*
 * A vertical scroll bar widget that keeps its whole look in a cached image. DrawBar turns height,
 * Max and Value into the thumb's top and height and repaints the skin into image_, which
 * paintEvent only copies. Qt mouse events become integer button codes and pass through the
 * UserControl_ handlers into moveHandling, which sets the mode, drags the thumb or presses an
 * arrow. Two timers share that mode: tmrDey_ repeats a held arrow after a delay, and tmrOver_
 * polls for the cursor leaving so hover can be cleared. Every Value change goes through setValue,
 * which clamps, emits Scroll and redraws.
 */
#include "controls/pcsScrollbar.h"

#include "controls/DrawSurface.h"
#include "controls/Rounding.h"
#include "controls/Skins.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace mipo::controls {

namespace {
// The mouse events use these to turn Qt buttons and modifiers into the integer codes that the
// UserControl_ handlers take.
const auto vbButton = &DrawSurface::vbButton;
const auto vbShift = &DrawSurface::vbShift;
} // namespace

pcsScrollbar::pcsScrollbar(QWidget* parent)
    : QWidget(parent)
{
    // Mouse tracking lets moves with no button held reach moveHandling, which updates hover.
    // Strong focus lets the arrow keys arrive. The repeat timer ticks every 10 ms and leave
    // polling every 3 ms.
    setFixedWidth(BarWidth);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    tmrDey_.setInterval(10);
    tmrOver_.setInterval(3);
    connect(&tmrDey_, &QTimer::timeout, this, &pcsScrollbar::tmrDey_Timer);
    connect(&tmrOver_, &QTimer::timeout, this, &pcsScrollbar::tmrOver_Timer);
    DrawBar();
}

void pcsScrollbar::setMax(double value)
{
    // Max stays at least 1. Value is clamped before Max changes: lowering Max to 50 with Value 80
    // first sets Value 50 and emits Scroll, then stores Max 50.
    if (value < 1)
        value = 1;
    if (value_ > value)
        setValue(value);
    max_ = value;
    DrawBar();
    emit PropertyChanged(QStringLiteral("Max"));
}

void pcsScrollbar::setValue(double value)
{
    if (value < 0)
        value = 0;
    if (value > max_)
        value = max_;
    value_ = value;
    emit Scroll();
    DrawBar();
    emit PropertyChanged(QStringLiteral("Value"));
}

void pcsScrollbar::InitProperties()
{
    setMax(100);
    setValue(0);
}

// Missing keys read as 0. DrawBar copes with a Max below 1.
void pcsScrollbar::ReadProperties(const PropertyBag& bag)
{
    max_ = bag.ReadProperty(QStringLiteral("Max"), 0).toDouble();
    value_ = bag.ReadProperty(QStringLiteral("Value"), 0).toDouble();
    DrawBar();
}

void pcsScrollbar::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("Max"), max_, 0);
    bag.WriteProperty(QStringLiteral("Value"), value_, 0);
}

void pcsScrollbar::DrawBar()
{
    // The arrows take 24 pixels at each end, and the thumb moves in the track between them.
    // Example: height 200 and Max 100 give a track of 152. Then 152 / 100 rounds to 2, so the
    // thumb takes its 30-pixel minimum, and Value 50 puts its top at 0.5 × 122 + 24 = 85.
    const int H = height();
    downTop_ = H - 24;
    const int track = H - 48;
    // A saved Max below 1 is never stored by the property; treat it as 1
    // rather than dividing by zero.
    const double max = max_ < 1 ? 1 : max_;
    thumbHeight_ = std::max(30, roundEven(track / max));
    int top = roundEven(value_ / max * (track - thumbHeight_) + 24);
    // The second limit wins when the track is shorter than the thumb.
    if (top < 24)
        top = 24;
    if (top > H - 24 - thumbHeight_)
        top = H - 24 - thumbHeight_;
    thumbTop_ = top;

    if (image_.size() != QSize(BarWidth, std::max(H, 0)))
        image_ = QImage(BarWidth, std::max(H, 1), QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::white);
    // A height of 0 or less leaves a plain white image with no skin.
    if (H <= 0)
        return;
    const QImage& skin = Skins::scrollBar();
    QPainter p(&image_);
    // The track tile is stretched over the full height first. Then come the arrows, the hover or
    // pressed arrow for the current mode, and the thumb, drawn as a stretched middle with 2-pixel
    // caps.
    p.drawImage(QRect(0, 0, BarWidth, H), skin, QRect(48, 24, 16, 24));
    p.drawImage(QPoint(0, 0), skin, QRect(0, 0, 16, 24));
    p.drawImage(QPoint(0, H - 24), skin, QRect(0, 24, 16, 24));
    switch (mode_) {
    case OverUp: p.drawImage(QPoint(0, 0), skin, QRect(16, 0, 16, 24)); break;
    case PressUp: p.drawImage(QPoint(0, 0), skin, QRect(32, 0, 16, 24)); break;
    case OverDown: p.drawImage(QPoint(0, H - 24), skin, QRect(16, 24, 16, 24)); break;
    case PressDown: p.drawImage(QPoint(0, H - 24), skin, QRect(32, 24, 16, 24)); break;
    default: break;
    }
    if (thumbHeight_ > 0) {
        p.drawImage(QRect(0, thumbTop_, BarWidth, thumbHeight_), skin, QRect(48, 2, 16, 2));
        p.drawImage(QPoint(0, thumbTop_), skin, QRect(48, 0, 16, 2));
        p.drawImage(QPoint(0, thumbTop_ + thumbHeight_ - 2), skin, QRect(48, 22, 16, 2));
    }
    p.end();
    update();
}

void pcsScrollbar::UserControl_MouseDown(int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Shift);
    // A left press on the thumb starts a drag. grabOffset_ keeps the grabbed point under the
    // cursor while it moves.
    if (Button == 1 && X >= 0 && X <= 16 && Y >= thumbTop_ && Y <= thumbTop_ + thumbHeight_) {
        mode_ = Dragging;
        grabOffset_ = Y - thumbTop_;
    }
    moveHandling(Button, X, Y);
}

void pcsScrollbar::UserControl_MouseMove(int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Shift);
    moveHandling(Button, X, Y);
}

void pcsScrollbar::UserControl_MouseUp(int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    mode_ = Idle;
    // Button 2 makes the pass below set only hover modes, never a press.
    moveHandling(2, X, Y);
}

void pcsScrollbar::moveHandling(int Button, float X, float Y)
{
    tmrOver_.start();
    if (mode_ == Dragging) {
        // Example: height 200 and thumb 30 leave 122 free. With the thumb grabbed 10 below its
        // top, Y 95 gives (95 - 34) / 122 × 100 = 50.
        const double free = (height() - 48.0) - thumbHeight_;
        // With no free track (or a bar too short for its thumb) there is
        // nothing to drag along.
        if (free > 0) {
            double v = (Y - (grabOffset_ + 24.0)) / free * max_;
            v = std::round(v * 100000.0) / 100000.0;
            setValue(std::clamp(v, 0.0, max_));
        }
    } else {
        // Outside the 16-pixel column the mode is kept unless the cursor has left the bar.
        if (X >= 0 && X <= 16) {
            if (Y >= 0 && Y <= 24)
                mode_ = Button == 1 ? PressUp : OverUp;
            else if (Y >= downTop_ && Y <= downTop_ + 24)
                mode_ = Button == 1 ? PressDown : OverDown;
            else
                mode_ = Idle;
        }
        if (!IsMouseOver())
            mode_ = Idle;
    }
    // A new press steps at once and starts the repeat timer. While that timer runs, moves do not
    // step again; the ticks do.
    if (!tmrDey_.isActive()) {
        if (mode_ == PressUp)
            step(-1);
        else if (mode_ == PressDown)
            step(+1);
        tmrDey_.start();
    }
    if (IsMouseOver() && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    DrawBar();
}

void pcsScrollbar::tmrDey_Timer()
{
    if (mode_ != PressUp && mode_ != PressDown) {
        repeatCounter_ = 0;
        tmrDey_.stop();
    }
    // Each 10 ms tick adds 50, so from 0 stepping starts after 20 ticks and then repeats once per
    // tick while an arrow stays pressed.
    if (repeatCounter_ < 1000)
        repeatCounter_ += 50;
    if (repeatCounter_ >= 1000) {
        if (mode_ == PressUp)
            step(-1);
        else if (mode_ == PressDown)
            step(+1);
    }
}

void pcsScrollbar::tmrOver_Timer()
{
    // A drag keeps leave polling alive even while the cursor is off the bar.
    if (!IsMouseOver() && mode_ != Dragging) {
        mode_ = Idle;
        DrawBar();
        tmrOver_.stop();
    }
}

void pcsScrollbar::cb_Click(int index)
{
    if (index == 0)
        step(-1);
    else if (index == 2)
        step(+1);
}

bool pcsScrollbar::IsMouseOver() const
{
    if (mouseOver_)
        return mouseOver_();
    return QApplication::widgetAt(QCursor::pos()) == this;
}

void pcsScrollbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

void pcsScrollbar::resizeEvent(QResizeEvent*)
{
    // The thumb and down arrow positions depend on height, so any resize or show redraws the
    // image.
    DrawBar();
}

void pcsScrollbar::showEvent(QShowEvent*)
{
    DrawBar();
}

void pcsScrollbar::mousePressEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    UserControl_MouseDown(vbButton(event->button()), vbShift(event->modifiers()), float(pos.x()), float(pos.y()));
}

void pcsScrollbar::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    // A move has no single button of its own, so the set of held buttons is passed.
    UserControl_MouseMove(vbButton(event->buttons()), vbShift(event->modifiers()), float(pos.x()), float(pos.y()));
}

void pcsScrollbar::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    UserControl_MouseUp(vbButton(event->button()), vbShift(event->modifiers()), float(pos.x()), float(pos.y()));
}

void pcsScrollbar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up)
        cb_Click(0);
    else if (event->key() == Qt::Key_Down)
        cb_Click(2);
    else
        QWidget::keyPressEvent(event);
}

void pcsScrollbar::wheelEvent(QWheelEvent* event)
{
    // One notch (120 eighths of a degree) is one step; rolling away from the
    // user moves up, as the key would.
    wheelRest_ += event->angleDelta().y();
    // The remainder carries over between events: two events of 60 give one step on the second, and
    // one of 240 gives two steps.
    while (wheelRest_ >= 120) {
        cb_Click(0);
        wheelRest_ -= 120;
    }
    while (wheelRest_ <= -120) {
        cb_Click(2);
        wheelRest_ += 120;
    }
    event->accept();
}

} // namespace mipo::controls
