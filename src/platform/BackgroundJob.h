#pragma once

#include <QObject>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

namespace mipo::platform {

// Blocking work (a fetch, a download) on a thread of its own, so that the
// thread that starts it, the window's, never waits for the network. What
// the work hands over arrives on the starting thread, through its event
// loop, in the order handed over. One piece of work at a time.
class BackgroundJob {
public:
    // What the work sees: whether it is asked to stop, and a way to have a
    // function run on the starting thread.
    struct Context {
        std::stop_token stop;
        std::function<void(std::function<void()>)> deliver;
    };

    // Made on the thread that starts the work and receives what it hands over.
    BackgroundJob();
    // Asks the work to stop and waits for its thread; nothing it handed
    // over arrives any more.
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Runs work on a new thread. A previous piece of work is stopped and
    // waited for first, and what it handed over no longer arrives.
    void start(std::function<void(const Context&)> work);
    // True from start() until everything the work handed over has arrived
    // (or the job was stopped).
    bool running() const { return running_; }
    // Asks the work to stop; what it hands over still arrives.
    void requestStop();
    // Asks the work to stop, waits for its thread, and drops what it handed
    // over that has not arrived yet.
    void stopAndWait();

private:
    struct Shared;
    std::unique_ptr<QObject> receiver_;
    std::shared_ptr<Shared> shared_;
    bool running_ = false;
    // Last, so that it is joined before the receiver goes.
    std::jthread thread_;
};

} // namespace mipo::platform
