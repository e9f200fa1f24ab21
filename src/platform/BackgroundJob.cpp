#include "platform/BackgroundJob.h"

#include <QMetaObject>
#include <atomic>

namespace mipo::platform {

// What the job and its threads share: the number of the piece of work whose
// deliveries still count. A delivery of an older piece is dropped.
struct BackgroundJob::Shared {
    std::atomic<quint64> current{0};
};

BackgroundJob::BackgroundJob()
    : receiver_(std::make_unique<QObject>())
    , shared_(std::make_shared<Shared>())
{
}

BackgroundJob::~BackgroundJob()
{
    stopAndWait();
}

void BackgroundJob::start(std::function<void(const Context&)> work)
{
    stopAndWait();
    const quint64 number = ++shared_->current;
    running_ = true;
    QObject* receiver = receiver_.get();
    const std::shared_ptr<Shared> shared = shared_;
    // Runs on the starting thread: drops what a stopped piece of work
    // handed over, and what arrives after the job is gone (the receiver
    // takes its pending deliveries with it).
    auto deliver = [receiver, shared, number](std::function<void()> f) {
        QMetaObject::invokeMethod(
            receiver,
            [shared, number, f = std::move(f)] {
                if (shared->current == number)
                    f();
            },
            Qt::QueuedConnection);
    };
    thread_ = std::jthread([this, work = std::move(work), deliver, shared, number](std::stop_token stop) {
        work(Context{stop, deliver});
        // The last delivery: everything before it has arrived.
        deliver([this, shared, number] {
            if (shared->current == number)
                running_ = false;
        });
    });
}

void BackgroundJob::requestStop()
{
    thread_.request_stop();
}

void BackgroundJob::stopAndWait()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    ++shared_->current;
    running_ = false;
}

} // namespace mipo::platform
