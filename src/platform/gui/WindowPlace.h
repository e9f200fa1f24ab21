#pragma once

#include <QSize>

class QWidget;

namespace mipo::platform {

// Opens a box or dialog over the window it belongs to: its whole window, the
// window manager's frame included, centred over its parent's window (frame
// included too) and inside that window's screen. A size given is the one the
// window would like; it gets as much of it as the screen holds with the frame
// around it. Meant for the window's Show event: the window has its size then
// and is not mapped yet, so it opens in its place instead of moving once seen.
void openOverParent(QWidget& window, QSize wanted = {});

// The most a window may take, inside its frame, on the screen that
// openOverParent opens it on; invalid without a screen.
QSize roomOnScreen(QWidget& window);

} // namespace mipo::platform
