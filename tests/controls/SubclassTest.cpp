/*
 * Checks the hook object that sits in front of a widget's window procedure. Each message it sees
 * is raised as a MsgCome event carrying a before flag, in-out handled and return values and the
 * message's fields: first before the window's own procedure runs and, for watched messages, again
 * after it. The Window helper records what reaches the own procedure and record logs a hook's
 * events, so most tests compare one ordered log. Messages are sent through WindowProc::send, and
 * the last two tests check that real drop and clipboard events arrive as such messages.
 */
#include "controls/cSubclass.h"
#include "platform/gui/WindowProc.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

using namespace mipo::controls;
using mipo::platform::WindowProc;
namespace wm = mipo::platform::wm;

namespace {

// A window whose own procedure records what reaches it.
struct Window {
    QWidget widget;
    std::vector<QString> log;

    Window()
    {
        // Logs each message the widget's own procedure receives with its wParam, as "own msg w".
        QObject::connect(&WindowProc::of(&widget), &WindowProc::received,
                         [this](quint32 msg, qint32 w, qint32) { log.push_back(QStringLiteral("own %1 %2").arg(msg).arg(w)); });
    }
    // Returns what the whole chain answers, hooks included.
    qint32 send(quint32 msg, qint32 w = 0, qint32 l = 0) { return WindowProc::of(&widget).send(msg, w, l); }
};

// Records a hook object's events under a name.
void record(cSubclass& hook, std::vector<QString>& log, const QString& name)
{
    // The handler leaves handled and the return value untouched, so logging never changes how a
    // message is delivered.
    QObject::connect(
        &hook, &cSubclass::MsgCome, [&log, name](bool before, bool&, qint32&, QWidget*&, qint32& msg, qint32&, qint32&) {
            log.push_back(
                QStringLiteral("%1 %2 %3").arg(name, before ? QStringLiteral("before") : QStringLiteral("after")).arg(msg));
        });
}

TEST(Subclass, EveryMessageIsReportedBeforeTheWindowsOwnProcedure)
{
    Window w;
    cSubclass hook;
    record(hook, w.log, QStringLiteral("hook"));
    // Hooking succeeds with true, and by default the before list reports every message.
    EXPECT_TRUE(hook.AddWindowMsgs(&w.widget));
    w.send(wm::DrawClipboard);
    w.send(wm::HotKey, 7);
    // 776 and 786 are the numbers the two messages carry in the log; each hook call comes just
    // before its own-procedure entry.
    EXPECT_EQ(w.log, (std::vector<QString>{"hook before 776", "own 776 0", "hook before 786", "own 786 7"}));

    // DeleteWindowMsg returns false here and the widget stays hooked, as the next send shows.
    EXPECT_FALSE(hook.DeleteWindowMsg(&w.widget));
    w.log.clear();
    w.send(wm::DrawClipboard);
    EXPECT_EQ(w.log.size(), 2u); // still hooked
}

TEST(Subclass, AHandledMessageIsAnsweredByTheHandler)
{
    Window w;
    cSubclass hook;
    hook.AddWindowMsgs(&w.widget);
    // Only HotKey is put on the after list.
    hook.WatchMessage(&w.widget, wm::HotKey, cSubclass::AfterList);
    int afterCalls = 0;
    QObject::connect(&hook, &cSubclass::MsgCome,
                     [&](bool before, bool& handled, qint32& ret, QWidget*&, qint32& msg, qint32& wParam, qint32&) {
                         if (!before) {
                             ++afterCalls;
                             ret = ret + 100; // an after handler may replace the answer
                             return;
                         }
                         if (msg == wm::DropFiles) {
                             handled = true;
                             ret = 42;
                         } else {
                             wParam = 9; // the previous procedure sees the changed value
                         }
                     });
    // The handler's 42 is the answer, and the own procedure never sees the message.
    EXPECT_EQ(w.send(wm::DropFiles, 1), 42);
    EXPECT_TRUE(w.log.empty());
    EXPECT_EQ(afterCalls, 0);

    // The own procedure's answer reaches the after handler as ret, and adding 100 gives the 100
    // returned; the log shows the wParam 9 set by the before handler.
    EXPECT_EQ(w.send(wm::HotKey, 1), 100);
    EXPECT_EQ(w.log, std::vector<QString>{"own 786 9"});
    EXPECT_EQ(afterCalls, 1);
}

TEST(Subclass, StackedHooksRunNewestFirstAndReleaseRestoresTheWindow)
{
    Window w;
    // Held in unique_ptr so each test decides when each hook is released.
    auto first = std::make_unique<cSubclass>();
    auto second = std::make_unique<cSubclass>();
    record(*first, w.log, QStringLiteral("first"));
    record(*second, w.log, QStringLiteral("second"));
    first->AddWindowMsgs(&w.widget);
    second->AddWindowMsgs(&w.widget);
    w.send(wm::HotKey);
    // The newer hook sees the message first, then the older one, then the own procedure.
    EXPECT_EQ(w.log, (std::vector<QString>{"second before 786", "first before 786", "own 786 0"}));

    // Releasing both, newest first, leaves only the own procedure.
    second.reset();
    first.reset();
    w.log.clear();
    w.send(wm::HotKey);
    EXPECT_EQ(w.log, std::vector<QString>{"own 786 0"});
}

TEST(Subclass, ReleasingTheOlderOfTwoObjectsKeepsTheNewerOneHooked)
{
    Window w;
    auto first = std::make_unique<cSubclass>();
    auto second = std::make_unique<cSubclass>();
    record(*first, w.log, QStringLiteral("first"));
    record(*second, w.log, QStringLiteral("second"));
    first->AddWindowMsgs(&w.widget);
    second->AddWindowMsgs(&w.widget);

    first.reset(); // released out of order: the newer hook must not be cut off
    w.send(wm::HotKey);
    EXPECT_EQ(w.log, (std::vector<QString>{"second before 786", "own 786 0"}));

    second.reset();
    w.log.clear();
    w.send(wm::HotKey);
    EXPECT_EQ(w.log, std::vector<QString>{"own 786 0"});
}

TEST(Subclass, OneObjectHookingAWindowTwiceComesOffInReverseOrder)
{
    Window w;
    auto hook = std::make_unique<cSubclass>();
    record(*hook, w.log, QStringLiteral("hook"));
    hook->AddWindowMsgs(&w.widget);
    // The same object hooks the widget a second time and gets a second before call for each
    // message.
    hook->AddWindowMsgs(&w.widget);
    w.send(wm::HotKey);
    EXPECT_EQ(w.log, (std::vector<QString>{"hook before 786", "hook before 786", "own 786 0"}));
    // Releasing the object removes both of its hooks.
    hook.reset();
    w.log.clear();
    w.send(wm::HotKey);
    EXPECT_EQ(w.log, std::vector<QString>{"own 786 0"});
}

TEST(Subclass, MessageListsKeepOneEntryPerMessageAndReuseFreeSlots)
{
    Window w;
    cSubclass hook;
    hook.AddWindowMsgs(&w.widget);
    // The before list reports -1, which goes with its default of every message, and the after list
    // starts empty.
    EXPECT_EQ(hook.messageCount(&w.widget, cSubclass::BeforeList), -1);
    EXPECT_EQ(hook.messageCount(&w.widget, cSubclass::AfterList), 0);

    hook.WatchMessage(&w.widget, 100, cSubclass::AfterList);
    hook.WatchMessage(&w.widget, 200, cSubclass::AfterList);
    // Watching 100 again adds no second entry.
    hook.WatchMessage(&w.widget, 100, cSubclass::AfterList);
    EXPECT_EQ(hook.messages(&w.widget, cSubclass::AfterList), (std::vector<qint32>{100, 200}));
    // Unwatching sets the slot to 0 but keeps the count at 2; the next watch fills that freed slot
    // first.
    hook.UnwatchMessage(&w.widget, 100, cSubclass::AfterList);
    EXPECT_EQ(hook.messageCount(&w.widget, cSubclass::AfterList), 2);
    EXPECT_EQ(hook.messages(&w.widget, cSubclass::AfterList), (std::vector<qint32>{0, 200}));
    hook.WatchMessage(&w.widget, 300, cSubclass::AfterList);
    EXPECT_EQ(hook.messages(&w.widget, cSubclass::AfterList), (std::vector<qint32>{300, 200}));

    // only watched messages reach the after call; a freed slot matches nothing
    std::vector<QString> events;
    record(hook, events, QStringLiteral("h"));
    // Clearing the before list leaves only after calls in the event log.
    hook.UnwatchMessage(&w.widget, cSubclass::AllMessages, cSubclass::BeforeList);
    // 0 is the value of the freed slot, and it still matches nothing.
    w.send(0);
    w.send(200);
    w.send(201);
    EXPECT_EQ(events, std::vector<QString>{"h after 200"});

    QWidget other;
    // Watching on a widget this object never hooked fails.
    EXPECT_FALSE(hook.WatchMessage(&other, 5, cSubclass::BothLists));
}

TEST(Subclass, ReleasingTheObjectInsideItsOwnHandlerIsSafe)
{
    Window w;
    auto hook = std::make_unique<cSubclass>();
    hook->AddWindowMsgs(&w.widget);
    hook->WatchMessage(&w.widget, wm::DrawClipboard, cSubclass::AfterList);
    int calls = 0;
    QObject::connect(hook.get(), &cSubclass::MsgCome, [&](bool, bool&, qint32&, QWidget*&, qint32&, qint32&, qint32&) {
        ++calls;
        hook.reset(); // unticking the clipboard watch from its own event
    });
    w.send(wm::DrawClipboard);
    EXPECT_EQ(calls, 1);                                 // no after call into a released object
    EXPECT_EQ(w.log, std::vector<QString>{"own 776 0"}); // the message still completes
    // The hook is gone, so the second message goes straight to the own procedure.
    w.send(wm::DrawClipboard);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(w.log.size(), 2u);
}

TEST(Subclass, ReleasingWithoutAHookOrAfterTheWindowIsGone)
{
    {
        // Releasing an object that never hooked anything.
        cSubclass never;
    }
    auto window = std::make_unique<QWidget>();
    cSubclass hook;
    hook.AddWindowMsgs(window.get());
    // The widget is destroyed while still hooked; the hook is released after it, at the end of the
    // test.
    window.reset();
    // A null widget is refused.
    EXPECT_FALSE(hook.AddWindowMsgs(nullptr));
}

TEST(WindowProcMessages, DropsArriveAsAHandleReleasedAfterTheProcedure)
{
    Window w;
    // Lets the widget take file drops, so the drag below is accepted.
    WindowProc::acceptDrops(&w.widget, true);
    cSubclass hook;
    hook.AddWindowMsgs(&w.widget);
    QStringList seen;
    qint32 handle = 0;
    // The handle in wParam is read during the hook call, while it still yields the files.
    QObject::connect(&hook, &cSubclass::MsgCome, [&](bool, bool&, qint32&, QWidget*&, qint32& msg, qint32& wParam, qint32&) {
        if (msg == wm::DropFiles) {
            handle = wParam;
            seen = WindowProc::dropFiles(wParam);
        }
    });
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.flv")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.swf"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w.widget, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w.widget, &drop);
    EXPECT_EQ(seen, (QStringList{"/tmp/a.flv", "/tmp/b.swf"}));
    EXPECT_NE(handle, 0);
    // Once the message has passed the procedure the handle is released and yields no files.
    EXPECT_TRUE(WindowProc::dropFiles(handle).isEmpty());
}

TEST(WindowProcMessages, ClipboardChangesArriveWhileWatched)
{
    Window w;
    // Clipboard changes now reach the widget as DrawClipboard messages; processEvents lets the
    // change notice arrive.
    WindowProc::watchClipboard(&w.widget, true);
    QGuiApplication::clipboard()->setText(QStringLiteral("http://example.com/video"));
    QCoreApplication::processEvents();
    ASSERT_FALSE(w.log.empty());
    EXPECT_EQ(w.log.back(), QStringLiteral("own 776 0"));
    // After unwatching, a clipboard change sends nothing.
    WindowProc::watchClipboard(&w.widget, false);
    w.log.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("other"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.log.empty());
}

} // namespace
