/*
 * Keeps each window's pending hot-key presses and the loop level of its wait loop as dynamic
 * properties on the window object. post counts a press and wakes the window thread's dispatcher;
 * the wait loop records its level with waitLoopRunsHere, then per pass waits, processes events and
 * calls takeOne.
 */
#include "platform/gui/HotKeyQueue.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QVariant>

namespace mipo::platform {

namespace {
constexpr const char* kPending = "_mipo_pendingHotKeys";
constexpr const char* kLoopLevel = "_mipo_waitLoopLevel";
}

void HotKeyQueue::post(QObject* window, int /*id*/)
{
    if (!window)
        return;
    // Inside a modal loop the press is dispatched as an ordinary message.
    if (window->thread()->loopLevel() > window->property(kLoopLevel).toInt())
        return;
    window->setProperty(kPending, pending(window) + 1);
    if (auto* dispatcher = QAbstractEventDispatcher::instance(window->thread()))
        dispatcher->wakeUp();
}

bool HotKeyQueue::takeOne(QObject* window)
{
    const int n = pending(window);
    // A null window reads as 0 pending, so it returns false without touching the object.
    if (n <= 0)
        return false;
    window->setProperty(kPending, n - 1);
    return true;
}

void HotKeyQueue::waitLoopRunsHere(QObject* window)
{
    if (window)
        window->setProperty(kLoopLevel, window->thread()->loopLevel());
}

int HotKeyQueue::pending(QObject* window)
{
    return window ? window->property(kPending).toInt() : 0;
}

void waitForEvents()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace mipo::platform
