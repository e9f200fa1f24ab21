#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include <QWidget>

namespace mipo::platform {

// Numbered messages the platform layer delivers to a window through its
// procedure. The numbers are the ones the program's handlers test for.
namespace wm {
// The files of a drop: wParam is a drop handle for WindowProc::dropFiles and
// WindowProc::finishDrop, lParam 0. Sent by windows that accept drops
// (WindowProc::acceptDrops); the handle is released after the procedure
// returns, so nobody may keep it.
inline constexpr quint32 DropFiles = 0x0233; // 563
// The clipboard content changed: wParam and lParam 0. Sent to windows that
// watch the clipboard (WindowProc::watchClipboard).
inline constexpr quint32 DrawClipboard = 0x0308; // 776
// A watcher left the clipboard chain: wParam the leaving window's id, lParam
// the next one's. Kept for the clipboard watch's own bookkeeping.
inline constexpr quint32 ChangeCbChain = 0x030D; // 781
// A registered global hot key was pressed: wParam the hot key's id, lParam
// the modifier bits in the low word and the key code in the high word.
inline constexpr quint32 HotKey = 0x0312; // 786
} // namespace wm

// A window's message procedure: what runs when a numbered message reaches
// the window. The result is the window's answer to the sender.
using WindowProcedure = std::function<qint32(QWidget* window, quint32 msg, qint32 wParam, qint32 lParam)>;

// The replaceable per-window message procedure. Every window gets one on
// first use (WindowProc::of); the first procedure is the window's own, which
// emits received() and answers 0. A hook installs its procedure with
// setProcedure(), keeps the one it replaced and passes messages on with
// call(); several hooks stack on one window, newest first.
class WindowProc : public QObject {
    Q_OBJECT
public:
    // The procedure slot of a window, created on first use and destroyed with it.
    static WindowProc& of(QWidget* window);
    // The slot when the window has one already; nothing otherwise.
    static WindowProc* find(const QWidget* window);

    QWidget* window() const { return window_; }

    // Delivers a message to the window's current procedure and returns its answer.
    // A procedure may replace itself or others while it runs.
    qint32 send(quint32 msg, qint32 wParam = 0, qint32 lParam = 0);

    // Installs a new procedure and returns the one it replaced. An empty
    // procedure puts the window's own back.
    WindowProcedure setProcedure(WindowProcedure procedure);
    WindowProcedure procedure() const;
    // The window's own procedure, for hooks that want to end a chain there.
    WindowProcedure ownProcedure();

    // Passes a message to a procedure a hook replaced; an empty one answers 0.
    static qint32 call(const WindowProcedure& procedure, QWidget* window, quint32 msg, qint32 wParam, qint32 lParam);

    // Lets the window take files dropped from a file manager: each drop of
    // local files arrives as one wm::DropFiles message.
    static void acceptDrops(QWidget* window, bool accept);
    // The paths of a drop handle (empty for a released or unknown handle).
    static QStringList dropFiles(qint32 hDrop);
    // Releases a drop handle; releasing it again does nothing.
    static void finishDrop(qint32 hDrop);
    // Makes a drop handle, for the drop filter and for tests that simulate a drop.
    static qint32 newDrop(const QStringList& paths);

    // While on, every change of the clipboard arrives as wm::DrawClipboard.
    static void watchClipboard(QWidget* window, bool watch);

signals:
    // Raised by the window's own procedure for every message that reaches it.
    void received(quint32 msg, qint32 wParam, qint32 lParam);

private:
    explicit WindowProc(QWidget* window);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QWidget> window_;
    std::shared_ptr<const WindowProcedure> current_;
    bool acceptingDrops_ = false;
    QMetaObject::Connection clipboardWatch_;
};

} // namespace mipo::platform
