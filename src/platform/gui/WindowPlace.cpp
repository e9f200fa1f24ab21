#include "platform/gui/WindowPlace.h"

#include "platform/gui/X11Windows.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace mipo::platform {

namespace {

// The frame around a top-level window. Qt learns it from an X window
// manager only once the window is mapped; the window manager tells it
// beforehand when asked. Elsewhere Qt knows it already.
QMargins frameOf(QWidget& window)
{
    const QMargins asked = frameExtents(window.winId());
    if (!asked.isNull())
        return asked;
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// Where a shown window stands, as the user sees it. Qt's record of a
// top-level window's place can be out of step with the X server's under a
// window manager (a move it refused, or one it made that Qt missed): the
// server knows. Its pixels are Qt's only at a device pixel ratio of 1.
QRect placeOf(QWidget& window)
{
    if (window.devicePixelRatioF() == 1.0)
        if (const std::optional<QRect> seen = placeOnScreen(window.winId()))
            return *seen;
    return window.geometry();
}

// The screen's area a window opens in: its parent's screen, or its own.
QRect areaFor(QWidget& window, QWidget* over)
{
    const QScreen* screen = over ? over->screen() : window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QSize roomOnScreen(QWidget& window)
{
    QWidget* over = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    const QRect area = areaFor(window, over);
    return area.isValid() ? area.size().shrunkBy(frameOf(window)) : QSize();
}

void openOverParent(QWidget& window, QSize wanted)
{
    QWidget* over = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    const QRect area = areaFor(window, over);
    const QMargins frame = frameOf(window);
    if (wanted.isValid()) {
        if (area.isValid())
            wanted = wanted.boundedTo(area.size().shrunkBy(frame));
        window.resize(wanted.expandedTo(window.minimumSize()));
    }
    QRect place(QPoint(0, 0), window.size().grownBy(frame));
    if (over)
        place.moveCenter(placeOf(*over).marginsAdded(frameOf(*over)).center());
    else if (area.isValid())
        place.moveCenter(area.center());
    if (area.isValid()) {
        place.moveLeft(std::clamp(place.left(), area.left(), std::max(area.left(), area.right() - place.width() + 1)));
        place.moveTop(std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() - place.height() + 1)));
    }
    // The place of the window itself, inside its frame: the window manager
    // keeps it there and draws the frame around it.
    window.setGeometry(QRect(place.topLeft() + QPoint(frame.left(), frame.top()), window.size()));
}

} // namespace mipo::platform
