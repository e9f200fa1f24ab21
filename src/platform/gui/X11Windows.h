#pragma once

#include <QString>

namespace mipo::platform {

// Asks the top-level window whose title is exactly `title` to close, through
// the window manager when one runs (_NET_CLOSE_WINDOW), else by sending the
// window WM_DELETE_WINDOW itself. Does not wait. Returns whether such a
// window was found; without an X display it does nothing.
bool closeTopLevelWindow(const QString& title);

} // namespace mipo::platform
