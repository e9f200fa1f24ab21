/*
 * Left presses run onClick when one is set; any other press goes to QLabel.
 */
#include "app/window/PressLabel.h"

#include <QMouseEvent>

namespace mipo::app {

void PressLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onClick)
        onClick();
    else
        QLabel::mousePressEvent(event);
}

} // namespace mipo::app
