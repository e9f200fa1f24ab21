#pragma once

#include <QMargins>
#include <QRect>
#include <QString>
#include <QtGui/qwindowdefs.h>
#include <optional>

namespace mipo::platform {

// Asks the top-level window whose title is exactly `title` to close, through
// the window manager when one runs (_NET_CLOSE_WINDOW), else by sending the
// window WM_DELETE_WINDOW itself. Does not wait. Returns whether such a
// window was found; without an X display it does nothing.
bool closeTopLevelWindow(const QString& title);

// Asks the window manager to map one of this program's top-level windows in
// the normal state the next time it is shown. A window that was once
// minimised keeps asking for the iconified state, so that hiding and showing
// it again would bring it back as an icon. Does nothing off X11.
void showNextTimeNormal(WId window);

// The frame the window manager puts around one of this program's top-level
// windows, asked for before the window is mapped (_NET_REQUEST_FRAME_EXTENTS)
// so that the window can be placed, frame and all, before anyone sees it.
// Empty without a window manager that answers, and off X11.
QMargins frameExtents(WId window);

// Where one of this program's shown top-level windows stands on the screen,
// its frame left out, as the X server has it now, in the server's pixels.
// Qt's own record can be out of step with it under a window manager: a move
// the window manager did not carry out, or one it made that Qt missed.
// Empty for a window that is not shown, without an X display and off X11.
std::optional<QRect> placeOnScreen(WId window);

} // namespace mipo::platform
