/*
 * Hooks windows through their replaceable message procedure. HookWindow puts a StubCall in front
 * of the window's procedure and records it in table_ with a shared Thunk holding the owner, the
 * previous procedure and the before and after watch lists; stub reads those lists for every
 * message and calls back through zSubclass_Proc. A window must be hooked before WatchMessage or
 * UnwatchMessage can find it. Unhooking clears the thunk's owner, turning a stub that has to stay
 * in the chain into a pass-through.
 */
#include "controls/cSubclass.h"

namespace mipo::controls {

using platform::WindowProc;

cSubclass::cSubclass(QObject* parent)
    : QObject(parent)
{
}

cSubclass::~cSubclass()
{
    // Unhooking before the object goes means no stub left in a chain can call back into it.
    UnhookAll();
}

void cSubclass::zSubclass_Proc(bool bBefore, bool& bHandled, qint32& lReturn, QWidget*& lng_hWnd, qint32& uMsg, qint32& wParam,
                               qint32& lParam)
{
    emit MsgCome(bBefore, bHandled, lReturn, lng_hWnd, uMsg, wParam, lParam);
}

bool cSubclass::AddWindowMsgs(QWidget* hWnd)
{
    if (!hWnd)
        return false;
    HookWindow(hWnd);
    WatchMessage(hWnd, AllMessages, BeforeList);
    return true;
}

bool cSubclass::DeleteWindowMsg(QWidget* hWnd)
{
    Q_UNUSED(hWnd);
    return false;
}

bool cSubclass::wants(qint32 count, const std::vector<qint32>& list, qint32 msg)
{
    // Count 0 watches nothing and -1 everything; otherwise entries are compared, and a 0 entry is
    // a removed one, so message 0 is never matched from a list.
    if (count == 0)
        return false;
    if (count < 0)
        return true;
    for (qint32 i = 0; i < count && i < static_cast<qint32>(list.size()); ++i) {
        if (list[static_cast<size_t>(i)] != 0 && list[static_cast<size_t>(i)] == msg)
            return true;
    }
    return false;
}

qint32 cSubclass::stub(const std::shared_ptr<Thunk>& thunk, QWidget* hWnd, quint32 msg, qint32 wParam, qint32 lParam)
{
    // Keep the thunk alive for this message even if the hook comes off meanwhile.
    const std::shared_ptr<Thunk> t = thunk;
    qint32 lReturn = 0;
    bool bHandled = false;
    qint32 uMsg = static_cast<qint32>(msg);
    // A released thunk has no owner and only passes the message on.
    if (t->owner && wants(t->beforeCount, t->before, uMsg))
        t->owner->zSubclass_Proc(true, bHandled, lReturn, hWnd, uMsg, wParam, lParam);
    // A before handler that sets bHandled answers with its lReturn; the previous procedure and the
    // after handlers are skipped.
    if (!bHandled) {
        // Changes a before handler makes through the references to uMsg, wParam and lParam are
        // what the previous procedure receives.
        lReturn = WindowProc::call(t->previous, hWnd, static_cast<quint32>(uMsg), wParam, lParam);
        if (t->owner && wants(t->afterCount, t->after, uMsg))
            t->owner->zSubclass_Proc(false, bHandled, lReturn, hWnd, uMsg, wParam, lParam);
    }
    return lReturn;
}

int cSubclass::FindHookSlot(const QWidget* hWnd, bool forAdding) const
{
    // Searching from the end finds the newest entry, so of two hooks of one window the later one
    // is used; with forAdding it finds a free slot instead.
    for (int i = static_cast<int>(table_.size()) - 1; i >= 0; --i) {
        const HookEntry& entry = table_[static_cast<size_t>(i)];
        if (forAdding ? !entry.used() : (entry.used() && entry.window == hWnd))
            return i;
    }
    return -1;
}

int cSubclass::HookWindow(QWidget* hWnd)
{
    int slot = FindHookSlot(hWnd, true);
    // The table grows only when no freed slot can be reused.
    if (slot < 0) {
        table_.emplace_back();
        slot = static_cast<int>(table_.size()) - 1;
    }
    HookEntry& entry = table_[static_cast<size_t>(slot)];
    entry.window = hWnd;
    entry.thunk = std::make_shared<Thunk>();
    entry.thunk->owner = this;
    // The window's procedure slot holds the thunk; the table holds it too, so
    // either may go first.
    entry.thunk->previous = WindowProc::of(hWnd).setProcedure(StubCall{entry.thunk});
    return slot;
}

platform::WindowProcedure cSubclass::skipReleased(platform::WindowProcedure procedure)
{
    // Walks down past released hooks: a released hook over another released hook over the window's
    // own procedure yields the window's own procedure.
    while (const StubCall* call = procedure.target<StubCall>()) {
        if (call->thunk->owner)
            break;
        procedure = call->thunk->previous;
    }
    return procedure;
}

void cSubclass::UnhookWindow(int slot)
{
    HookEntry& entry = table_[static_cast<size_t>(slot)];
    // A freed slot is skipped, so unhooking twice does nothing more.
    if (!entry.used())
        return;
    // From here the stub forwards without calling back and watches nothing, even while it stays in
    // the chain.
    entry.thunk->owner = nullptr;
    entry.thunk->beforeCount = 0;
    entry.thunk->afterCount = 0;
    // window is a QPointer, so it is null once the widget is destroyed and there is no procedure
    // to restore.
    if (entry.window) {
        // Only the hook on top gives the window its previous procedure back.
        // One that a newer hook (of another object) sits on stays in the
        // chain, passing messages through, so the newer hook keeps working;
        // it drops out when the hooks above it come off.
        if (WindowProc* proc = WindowProc::find(entry.window)) {
            const platform::WindowProcedure current = proc->procedure();
            const StubCall* top = current.target<StubCall>();
            if (top && top->thunk == entry.thunk)
                proc->setProcedure(skipReleased(entry.thunk->previous));
        }
    }
    // A message may still be inside the thunk: it keeps the thunk alive and
    // finishes with the previous procedure, without calling back.
    entry.thunk.reset();
    // With thunk and window cleared the slot counts as free for the next HookWindow.
    entry.window = nullptr;
}

void cSubclass::UnhookAll()
{
    // Newest first, so each hook of this object is on top when its turn comes, unless another
    // object hooked the window later.
    for (int i = static_cast<int>(table_.size()) - 1; i >= 0; --i)
        UnhookWindow(i);
}

void cSubclass::TableAddMessage(qint32 uMsg, std::vector<qint32>& list, qint32& count)
{
    if (uMsg == AllMessages) {
        count = -1;
        return;
    }
    if (count < 0)
        return; // every message is watched already
    // A removed entry (0) is reused before the list grows, and a number already present is not
    // added again: adding 9 to {5, 0, 7} gives {5, 9, 7}.
    for (qint32 i = 0; i < count; ++i) {
        qint32& entry = list[static_cast<size_t>(i)];
        if (entry == 0) {
            entry = uMsg;
            return;
        }
        if (entry == uMsg)
            return;
    }
    ++count;
    list.resize(static_cast<size_t>(count));
    list.back() = uMsg;
}

void cSubclass::TableRemoveMessage(qint32 uMsg, std::vector<qint32>& list, qint32& count)
{
    if (uMsg == AllMessages) {
        count = 0;
        return;
    }
    // With count -1, when every message is watched, the loop does not run, so removing a single
    // message changes nothing.
    for (qint32 i = 0; i < count && i < static_cast<qint32>(list.size()); ++i) {
        if (list[static_cast<size_t>(i)] == uMsg) {
            list[static_cast<size_t>(i)] = 0;
            return;
        }
    }
}

bool cSubclass::WatchMessage(QWidget* hWnd, qint32 uMsg, int selector)
{
    const int slot = FindHookSlot(hWnd, false);
    if (slot < 0)
        return false;
    Thunk& t = *table_[static_cast<size_t>(slot)].thunk;
    if (selector & BeforeList)
        TableAddMessage(uMsg, t.before, t.beforeCount);
    if (selector & AfterList)
        TableAddMessage(uMsg, t.after, t.afterCount);
    return true;
}

bool cSubclass::UnwatchMessage(QWidget* hWnd, qint32 uMsg, int selector)
{
    const int slot = FindHookSlot(hWnd, false);
    if (slot < 0)
        return false;
    Thunk& t = *table_[static_cast<size_t>(slot)].thunk;
    if (selector & BeforeList)
        TableRemoveMessage(uMsg, t.before, t.beforeCount);
    if (selector & AfterList)
        TableRemoveMessage(uMsg, t.after, t.afterCount);
    return true;
}

qint32 cSubclass::messageCount(QWidget* hWnd, ListSelector list) const
{
    const int slot = FindHookSlot(hWnd, false);
    if (slot < 0)
        return 0;
    const Thunk& t = *table_[static_cast<size_t>(slot)].thunk;
    // Any selector other than BeforeList, BothLists included, reads the after list.
    return list == BeforeList ? t.beforeCount : t.afterCount;
}

std::vector<qint32> cSubclass::messages(QWidget* hWnd, ListSelector list) const
{
    const int slot = FindHookSlot(hWnd, false);
    if (slot < 0)
        return {};
    const Thunk& t = *table_[static_cast<size_t>(slot)].thunk;
    return list == BeforeList ? t.before : t.after;
}

} // namespace mipo::controls
