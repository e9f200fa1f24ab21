#include "app/player/DropHook.h"

#include "platform/gui/WindowProc.h"

#include <QPointer>
#include <optional>

namespace mipo::app::qorPlayer {

namespace {

using platform::WindowProc;
using platform::WindowProcedure;

struct Hook {
    QPointer<QWidget> window;
    // The procedure the hook replaced (an empty one stands for the window's own).
    std::optional<WindowProcedure> OldWndProc;
    std::function<void(const QString&)> play;
};

Hook& hook()
{
    static Hook h;
    return h;
}

void DropFiles(qint32 hDrop)
{
    // The handle stays with the window's procedure, which releases it once
    // every procedure of the chain has seen the message.
    const QStringList paths = WindowProc::dropFiles(hDrop);
    if (hook().play)
        hook().play(paths.value(0));
}

qint32 DropWndProc(QWidget* window, quint32 msg, qint32 wParam, qint32 lParam)
{
    // Copied first: the play may unhook the window while it runs.
    const WindowProcedure old = hook().OldWndProc.value_or(WindowProcedure{});
    if (msg == platform::wm::DropFiles)
        DropFiles(wParam);
    return WindowProc::call(old, window, msg, wParam, lParam);
}

} // namespace

void AcceptDrops(QWidget* window, std::function<void(const QString& file)> play)
{
    if (!window)
        return;
    hook().play = std::move(play);
    WindowProc::acceptDrops(window, true);
    HookDropWindow(window);
}

void RefuseDrops(QWidget* window)
{
    if (!window)
        return;
    WindowProc::acceptDrops(window, false);
    UnhookDropWindow(window);
}

void HookDropWindow(QWidget* window)
{
    Hook& h = hook();
    if (h.OldWndProc && h.window == window)
        return; // a second hook would chain the procedure to itself
    if (h.OldWndProc)
        UnhookDropWindow(h.window);
    h.window = window;
    h.OldWndProc = WindowProc::of(window).setProcedure(DropWndProc);
}

void UnhookDropWindow(QWidget* window)
{
    Hook& h = hook();
    if (!h.OldWndProc)
        return;
    if (h.window && (!window || window == h.window))
        WindowProc::of(h.window).setProcedure(*h.OldWndProc);
    else if (h.window)
        return; // another window's hook stays
    h.OldWndProc.reset();
    h.window.clear();
    h.play = nullptr;
}

QWidget* hookedDropWindow()
{
    return hook().OldWndProc ? hook().window.data() : nullptr;
}

} // namespace mipo::app::qorPlayer
