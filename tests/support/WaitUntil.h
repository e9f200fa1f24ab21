#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

// The one wait of the tests: lets the calling thread's events run until the
// condition holds; false when it did not within ms milliseconds. It serves
// work that ends through the event loop (a fetch on a thread of its own
// hands its result over there, a page loads in the web engine) as well as
// what changes outside this process (another program, the X server). Every
// caller names its limit: a test waits as long as what it waits for may
// take on a loaded machine.
// The condition is asked once a round and the answer that ended the wait is
// the one returned: asking again could change what it sees (a probe that
// connects to an X server is a client of its own).
inline bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (done())
            return true;
        if (t.elapsed() >= ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents never deletes what the test's own code (outside any
        // event) gave to deleteLater; a grab or click the test makes directly
        // can do that, and what such an object holds (a player's pipeline)
        // must go as it would after a real click.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
}
