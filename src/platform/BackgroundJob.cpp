#include "platform/BackgroundJob.h"

#include <QCoreApplication>
#include <QEvent>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace mipo::platform {

namespace {

// One event per delivery; only the job's receiver gets it.
constexpr QEvent::Type DeliveryEvent = QEvent::User;

// What the work hands over, queued under a lock of our own; a posted event
// only tells the starting thread to take the next one. (A function posted
// through Qt's queue would be handed over under Qt's lock, which the thread
// checker does not see, so it could not check what a delivery reads.)
class Deliveries {
public:
    struct Delivery {
        quint64 number = 0;
        std::function<void()> f;
    };

    // The number of the piece of work whose deliveries still count.
    std::atomic<quint64> current{0};

    // On the work's thread: queues f and tells the receiver.
    void put(QObject* receiver, quint64 number, std::function<void()> f)
    {
        // Made before the lock is let go, so that the receiver, which reads
        // it under the lock, finds it complete.
        auto event = std::make_unique<QEvent>(DeliveryEvent);
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back({number, std::move(f)});
        }
        QCoreApplication::postEvent(receiver, event.release());
    }
    // On the starting thread: the delivery an event stands for, if it is one.
    std::optional<Delivery> take(const QEvent& e)
    {
        const std::lock_guard lock(mutex_);
        if (e.type() != DeliveryEvent || queue_.empty())
            return std::nullopt;
        Delivery d = std::move(queue_.front());
        queue_.pop_front();
        return d;
    }

private:
    std::mutex mutex_;
    std::deque<Delivery> queue_;
};

// Lives on the starting thread and runs the deliveries there, in the order
// handed over, dropping those of work that was stopped. The events still
// queued go with it.
class Receiver : public QObject {
public:
    explicit Receiver(std::shared_ptr<Deliveries> deliveries)
        : deliveries_(std::move(deliveries))
    {
    }

protected:
    bool event(QEvent* e) override
    {
        const std::optional<Deliveries::Delivery> d = deliveries_->take(*e);
        if (!d)
            return QObject::event(e);
        // The delivery may destroy the job, and this receiver with it:
        // nothing here is touched after it.
        if (d->number == deliveries_->current)
            d->f();
        return true;
    }

private:
    std::shared_ptr<Deliveries> deliveries_;
};

} // namespace

// What the job, its receiver and its threads share.
struct BackgroundJob::Shared : Deliveries { };

BackgroundJob::BackgroundJob()
    : shared_(std::make_shared<Shared>())
{
    receiver_ = std::make_unique<Receiver>(shared_);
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
    // Runs on the work's thread. What arrives after the job is gone never
    // runs: the receiver takes its pending events with it.
    auto deliver = [receiver, shared, number](std::function<void()> f) {
        shared->put(receiver, number, std::move(f));
    };
    thread_ = std::jthread([this, work = std::move(work), deliver](std::stop_token stop) {
        work(Context{stop, deliver});
        // The last delivery: everything before it has arrived.
        deliver([this] { running_ = false; });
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
