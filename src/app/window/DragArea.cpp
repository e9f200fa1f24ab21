/*
 * Moves a borderless window by asking startMove for a window-manager move at most once per press;
 * when a double-click handler is given, that move waits until the pointer has travelled the drag
 * distance.
 */
#include "app/window/DragArea.h"

#include <QApplication>
#include <QMouseEvent>

namespace mipo::app {

DragArea::DragArea(std::function<bool()> startMove, QWidget* parent, std::function<void()> doubleClicked)
    : QWidget(parent)
    , startMove_(std::move(startMove))
    , doubleClicked_(std::move(doubleClicked))
{
    setCursor(Qt::SizeAllCursor);
}

void DragArea::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    moving_ = false;
    pressedAt_ = e->position().toPoint();
    if (!doubleClicked_)
        moving_ = startMove_();
}

void DragArea::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton) || moving_)
        return;
    // Example: if the drag distance were 10, a move of 4 right and 3 down (length 7) would still
    // wait.
    if (doubleClicked_ && (e->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Without a window manager nothing takes the move; asking again is harmless.
    moving_ = startMove_();
}

void DragArea::mouseReleaseEvent(QMouseEvent*)
{
    // Clears the flag so that the next press can start its own move.
    moving_ = false;
}

void DragArea::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (doubleClicked_ && e->button() == Qt::LeftButton)
        doubleClicked_();
}

} // namespace mipo::app
