#include "app/window/DragArea.h"

#include <QMouseEvent>

namespace mipo::app {

DragArea::DragArea(std::function<bool()> startMove, QWidget* parent)
    : QWidget(parent)
    , startMove_(std::move(startMove))
{
    setCursor(Qt::SizeAllCursor);
}

void DragArea::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        moving_ = startMove_();
}

void DragArea::mouseMoveEvent(QMouseEvent* e)
{
    // Without a window manager nothing takes the move; asking again is harmless.
    if ((e->buttons() & Qt::LeftButton) && !moving_)
        moving_ = startMove_();
}

void DragArea::mouseReleaseEvent(QMouseEvent*)
{
    moving_ = false;
}

} // namespace mipo::app
