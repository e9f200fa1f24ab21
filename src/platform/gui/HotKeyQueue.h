#pragma once

class QObject;

namespace mipo::platform {

// The queue of hot-key presses of a window, as the system's message queue
// holds them until the window's wait loop takes them. The hot-key source
// posts a press here; the wait loop takes one press per pass. A press that
// arrives while a modal loop (a message box, a modal window) runs is
// consumed by that loop and has no effect, as an ordinary message would be.
class HotKeyQueue {
public:
    // A press of a hot key registered for this window; wakes the event loop.
    static void post(QObject* window, int id);
    // Removes one pending press; true when there was one.
    static bool takeOne(QObject* window);
    static int pending(QObject* window);
    // The wait loop says where it runs, so that only loops opened inside it
    // count as modal.
    static void waitLoopRunsHere(QObject* window);
};

// The two halves of a wait-loop pass. The wait blocks without using the
// processor until something arrives (Qt runs what woke it); the second runs
// every event still pending.
void waitForEvents();
void processPendingEvents();

} // namespace mipo::platform
