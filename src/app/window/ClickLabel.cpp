/*
 * Turns a left-button release inside the label into clicked(), passing the event on to QLabel.
 */
#include "app/window/ClickLabel.h"

#include <QMouseEvent>

namespace mipo::app {

ClickLabel::ClickLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the label is a cancelled press.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace mipo::app
