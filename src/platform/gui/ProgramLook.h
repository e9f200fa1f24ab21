#pragma once

class QIcon;

namespace mipo::platform {

// What every window of the program shares, set once on the application
// before the first window: the program's name, by which the desktop knows
// its windows and which titles a box without a title of its own; its icon,
// in the title bar of every window, box and dialog; and its font. A title is
// shown as the window sets it, with nothing added after it.
void useProgramLook(const QIcon& icon);

} // namespace mipo::platform
