#pragma once

#include "platform/gui/WindowProc.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace mipo::controls {

// Watches the messages that reach a window through its replaceable message
// procedure (platform::WindowProc). For each hooked window the object puts a
// procedure of its own in front of the window's; that procedure raises
// MsgCome before the previous procedure (for the messages of the before list),
// then, unless a handler set bHandled, runs the previous procedure and raises
// MsgCome after it (after list). A handler that sets bHandled answers the
// message itself with lReturn. Several hooks may stack on one window.
//
// Releasing the object puts every hooked window's procedure back, newest hook
// first; where another object has hooked the window since, that hook stays in
// place and ours only stops reporting. It may be released from inside its own
// MsgCome: the message being handled still completes, and no later call
// reaches the released object.
class cSubclass : public QObject {
    Q_OBJECT
public:
    // Which list a watch applies to.
    enum ListSelector { AfterList = 1, BeforeList = 2, BothLists = 3 };
    // The message number that stands for every message.
    static constexpr qint32 AllMessages = -1;

    explicit cSubclass(QObject* parent = nullptr);
    ~cSubclass() override;

    // Called by the hook procedure; raises MsgCome with the same arguments.
    void zSubclass_Proc(bool bBefore, bool& bHandled, qint32& lReturn, QWidget*& lng_hWnd, qint32& uMsg, qint32& wParam,
                        qint32& lParam);
    // Hooks the window and watches every message before its own procedure.
    bool AddWindowMsgs(QWidget* hWnd);
    // Keeps the hook: a window stays hooked until the object is released.
    bool DeleteWindowMsg(QWidget* hWnd);

    // Narrower watches on a window already hooked; false when it is not.
    bool WatchMessage(QWidget* hWnd, qint32 uMsg, int selector);
    bool UnwatchMessage(QWidget* hWnd, qint32 uMsg, int selector);

    // For tests: the count and entries of a window's list (count -1: every message).
    qint32 messageCount(QWidget* hWnd, ListSelector list) const;
    std::vector<qint32> messages(QWidget* hWnd, ListSelector list) const;

signals:
    void MsgCome(bool bBefore, bool& bHandled, qint32& lReturn, QWidget*& lng_hWnd, qint32& uMsg, qint32& wParam, qint32& lParam);

private:
    // What the hook procedure of one window works from; it outlives the
    // object while a message is still passing through it.
    struct Thunk {
        cSubclass* owner = nullptr;
        platform::WindowProcedure previous;
        qint32 beforeCount = 0;
        qint32 afterCount = 0;
        std::vector<qint32> before;
        std::vector<qint32> after;
    };
    struct HookEntry {
        QPointer<QWidget> window;
        std::shared_ptr<Thunk> thunk;
        bool used() const { return thunk != nullptr; }
    };
    // The procedure a hook installs: a named type, so that a window's
    // current procedure can be recognised as one of these hooks.
    struct StubCall {
        std::shared_ptr<Thunk> thunk;
        qint32 operator()(QWidget* window, quint32 msg, qint32 wParam, qint32 lParam) const
        {
            return stub(thunk, window, msg, wParam, lParam);
        }
    };
    // The procedure below every released hook at the top of a chain.
    static platform::WindowProcedure skipReleased(platform::WindowProcedure procedure);

    static qint32 stub(const std::shared_ptr<Thunk>& thunk, QWidget* hWnd, quint32 msg, qint32 wParam, qint32 lParam);
    static bool wants(qint32 count, const std::vector<qint32>& list, qint32 msg);
    static void TableAddMessage(qint32 uMsg, std::vector<qint32>& list, qint32& count);
    static void TableRemoveMessage(qint32 uMsg, std::vector<qint32>& list, qint32& count);

    int HookWindow(QWidget* hWnd);
    int FindHookSlot(const QWidget* hWnd, bool forAdding) const;
    void UnhookWindow(int slot);
    void UnhookAll();

    std::vector<HookEntry> table_;
};

} // namespace mipo::controls
