/*
 * A widget that paints an image drawn by its owner and turns Qt mouse events into signals with
 * host button and shift bit codes and float pixel positions. Press, move and release each emit
 * their signal. A release also emits Click for the left button inside the widget, unless a double
 * click came after the last press; afterDoubleClick_ ties these handlers together.
 */
#include "controls/DrawSurface.h"

#include <QMouseEvent>
#include <QPainter>

namespace mipo::controls {

DrawSurface::DrawSurface(QWidget* parent)
    : QWidget(parent)
{
    // MouseMove then fires even when no button is held.
    setMouseTracking(true);
    // paintEvent fills the whole rect itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DrawSurface::matchImageToSize()
{
    // At least 1 x 1, so a widget sized zero still gets an image that is not null.
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    if (image_.size() != size)
        image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
}

int DrawSurface::vbButton(Qt::MouseButtons buttons)
{
    int b = 0;
    if (buttons & Qt::LeftButton)
        b |= 1;
    if (buttons & Qt::RightButton)
        b |= 2;
    if (buttons & Qt::MiddleButton)
        b |= 4;
    return b;
}

int DrawSurface::vbShift(Qt::KeyboardModifiers modifiers)
{
    int s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= 1;
    if (modifiers & Qt::ControlModifier)
        s |= 2;
    if (modifiers & Qt::AltModifier)
        s |= 4;
    return s;
}

void DrawSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.drawImage(0, 0, image_);
}

void DrawSurface::mousePressEvent(QMouseEvent* event)
{
    afterDoubleClick_ = false;
    const QPointF pos = event->position();
    // button() is the single button that changed, whereas moves report every held button:
    // Ctrl+Shift gives Shift 3.
    emit MouseDown(vbButton(event->button()), vbShift(event->modifiers()), float(pos.x()), float(pos.y()));
}

void DrawSurface::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    emit MouseMove(vbButton(event->buttons()), vbShift(event->modifiers()), float(pos.x()), float(pos.y()));
}

void DrawSurface::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    emit MouseUp(vbButton(event->button()), vbShift(event->modifiers()), float(pos.x()), float(pos.y()));
    // Qt sends press, release, double click, release: the first release emits Click, and the
    // second finds the flag set and emits none.
    if (!afterDoubleClick_ && event->button() == Qt::LeftButton && rect().contains(pos.toPoint()))
        emit Click();
    afterDoubleClick_ = false;
}

void DrawSurface::mouseDoubleClickEvent(QMouseEvent*)
{
    afterDoubleClick_ = true;
    emit DblClick();
}

} // namespace mipo::controls
