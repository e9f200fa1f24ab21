/*
 * Gives each window a replaceable message procedure, held by a WindowProc child object, and turns
 * Qt events into numbered messages sent through it. Drops of local files become wm::DropFiles
 * carrying a handle into one process-wide table, and clipboard changes become wm::DrawClipboard.
 * send() calls the installed procedure, or else the window's own, which emits received(). For a
 * drop, the filter makes a handle, sends the message and then releases it, so a handler must read
 * dropFiles() during the call.
 */
#include "platform/gui/WindowProc.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace mipo::platform {

namespace {

// Open drop handles: a drop lives from its message until the handler (or the
// filter after it) releases it.
struct DropTable {
    // Paths of each open drop, keyed by its handle.
    QHash<qint32, QStringList> drops;
    qint32 next = 1;
};

DropTable& dropTable()
{
    // A function-local static: one table is shared by all windows and made on first use.
    static DropTable table;
    return table;
}

// Only URLs naming local files count, so a drag of web links alone gives an empty list, which the
// filter then declines.
QStringList localFiles(const QMimeData* mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

WindowProc::WindowProc(QWidget* window)
    : QObject(window)
    , window_(window)
{
    // find() looks for this name, so of() reuses this object instead of making a second one.
    setObjectName(QStringLiteral("WindowProc"));
}

WindowProc& WindowProc::of(QWidget* window)
{
    Q_ASSERT(window);
    if (WindowProc* existing = find(window))
        return *existing;
    return *new WindowProc(window); // owned by the window as its child
}

WindowProc* WindowProc::find(const QWidget* window)
{
    if (!window)
        return nullptr;
    // Only direct children are searched, so a WindowProc belonging to a child widget is not taken
    // for this window's.
    return window->findChild<WindowProc*>(QStringLiteral("WindowProc"), Qt::FindDirectChildrenOnly);
}

qint32 WindowProc::send(quint32 msg, qint32 wParam, qint32 lParam)
{
    // Hold the procedure for the length of the call: it may replace itself.
    std::shared_ptr<const WindowProcedure> procedure = current_;
    if (!procedure)
        return ownProcedure()(window_, msg, wParam, lParam);
    return (*procedure)(window_, msg, wParam, lParam);
}

WindowProcedure WindowProc::setProcedure(WindowProcedure procedure)
{
    // previous is whatever runs now, the window's own procedure when none is installed, so a hook
    // always has something to pass messages on to.
    WindowProcedure previous = this->procedure();
    if (procedure)
        current_ = std::make_shared<const WindowProcedure>(std::move(procedure));
    else
        current_.reset();
    return previous;
}

WindowProcedure WindowProc::procedure() const
{
    if (current_)
        return *current_;
    // ownProcedure needs a non-const this to capture it; the object itself is not changed.
    return const_cast<WindowProc*>(this)->ownProcedure();
}

WindowProcedure WindowProc::ownProcedure()
{
    // A guarded pointer: a copy of this procedure kept by a hook and called after the WindowProc
    // is gone answers 0 without emitting.
    QPointer<WindowProc> self(this);
    return [self](QWidget*, quint32 msg, qint32 wParam, qint32 lParam) -> qint32 {
        if (self)
            emit self->received(msg, wParam, lParam);
        return 0;
    };
}

qint32 WindowProc::call(const WindowProcedure& procedure, QWidget* window, quint32 msg, qint32 wParam, qint32 lParam)
{
    if (!procedure)
        return 0;
    return procedure(window, msg, wParam, lParam);
}

void WindowProc::acceptDrops(QWidget* window, bool accept)
{
    WindowProc& proc = of(window);
    // Repeating the current setting returns here, so the filter is never installed twice.
    if (accept == proc.acceptingDrops_)
        return;
    proc.acceptingDrops_ = accept;
    window->setAcceptDrops(accept);
    if (accept)
        window->installEventFilter(&proc);
    else
        window->removeEventFilter(&proc);
}

bool WindowProc::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other objects, and all events while drops are off, pass through untouched.
    if (watched != window_ || !acceptingDrops_)
        return false;
    if (event->type() == QEvent::DragEnter) {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        // Accepting only when local files are present lets the drag cursor refuse drags without
        // them.
        if (!localFiles(enter->mimeData()).isEmpty()) {
            enter->acceptProposedAction();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = localFiles(drop->mimeData());
        if (paths.isEmpty())
            return false;
        drop->acceptProposedAction();
        // The handle is released as soon as send returns; a handler that kept it would later read
        // an empty list.
        const qint32 handle = newDrop(paths);
        send(wm::DropFiles, handle, 0);
        finishDrop(handle);
        return true;
    }
    return false;
}

qint32 WindowProc::newDrop(const QStringList& paths)
{
    DropTable& table = dropTable();
    const qint32 handle = table.next++;
    // Keeps handles positive: a counter that has left the positive range starts again at 1.
    if (table.next <= 0)
        table.next = 1;
    table.drops.insert(handle, paths);
    return handle;
}

QStringList WindowProc::dropFiles(qint32 hDrop)
{
    return dropTable().drops.value(hDrop);
}

void WindowProc::finishDrop(qint32 hDrop)
{
    dropTable().drops.remove(hDrop);
}

void WindowProc::watchClipboard(QWidget* window, bool watch)
{
    WindowProc& proc = of(window);
    // A connection converts to true while it is connected, so asking for the current state again
    // returns here.
    if (watch == static_cast<bool>(proc.clipboardWatch_))
        return;
    if (watch) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        proc.clipboardWatch_ =
            connect(clipboard, &QClipboard::dataChanged, &proc, [p = &proc] { p->send(wm::DrawClipboard, 0, 0); });
    } else {
        disconnect(proc.clipboardWatch_);
        proc.clipboardWatch_ = {};
    }
}

} // namespace mipo::platform
