#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace mipo::app::qorPlayer {

// Files dropped on a window from a file manager: the first path of each drop
// is handed to a player entry. One window at a time is hooked; its message
// procedure is replaced by one that watches for wm::DropFiles and passes
// every message on to the procedure it replaced.

// The window takes drops and is hooked; play receives the dropped path.
// Hooking the window that is hooked already changes nothing but the target.
void AcceptDrops(QWidget* window, std::function<void(const QString& file)> play);
// The window refuses drops and its previous procedure is back.
void RefuseDrops(QWidget* window);
void HookDropWindow(QWidget* window);
// Puts the replaced procedure back; nothing when no window is hooked.
void UnhookDropWindow(QWidget* window);
// The hooked window, or nothing.
QWidget* hookedDropWindow();

} // namespace mipo::app::qorPlayer
