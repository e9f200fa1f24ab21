// The job that runs every fetch, parse and download off the window's thread:
// what stopped work hands over never arrives, a stop may come from anywhere
// (also from what the work handed over), a job may go with deliveries still
// queued, and a stop does not wait for a silent server.
#include "platform/BackgroundJob.h"
#include "platform/DownloadFile.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

using mipo::platform::BackgroundJob;
using Context = BackgroundJob::Context;

namespace {

// Holds the work until it is asked to stop, as a transfer waiting on the
// network does.
void untilStopped(const std::stop_token& stop)
{
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait(lock, stop, [] { return false; });
}

// Lets every event posted to this thread so far be handled: a delivery that
// was going to arrive has arrived once this returns true.
bool drainEvents()
{
    bool reached = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    return waitUntil([&] { return reached; }, 10000);
}

// Ends the test program when the guarded step has not returned within the
// time: a step that deadlocks would otherwise hold the whole run.
class Watchdog {
public:
    Watchdog(const char* what, std::chrono::seconds limit)
        : thread_([what, limit](std::stop_token stop) {
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock lock(m);
            if (!cv.wait_for(lock, stop, limit, [] { return false; }) && !stop.stop_requested()) {
                std::fprintf(stderr, "%s: still waiting after %lld s\n", what, static_cast<long long>(limit.count()));
                std::abort();
            }
        })
    {
    }

private:
    std::jthread thread_;
};

} // namespace

// What the work handed over before it was stopped and waited for, or before
// other work replaced it, is dropped even when it is still queued; a plain
// request to stop lets it arrive.
TEST(BackgroundJob, WhatStoppedWorkHandedOverIsDroppedUnlessItWasOnlyAskedToStop)
{
    enum class Stop { AndWait, ByNewWork, OnlyAsked };
    const struct {
        const char* what;
        Stop stop;
        std::vector<std::string> arrived;
    } cases[] = {
        {"stopped and waited for", Stop::AndWait, {}},
        {"replaced by new work", Stop::ByNewWork, {"new"}},
        {"only asked to stop", Stop::OnlyAsked, {"old"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BackgroundJob job;
        std::vector<std::string> arrived;
        std::binary_semaphore handedOver{0};
        job.start([&](const Context& context) {
            context.deliver([&arrived] { arrived.push_back("old"); });
            handedOver.release();
            untilStopped(context.stop);
        });
        // The delivery waits in this thread's queue: no event runs meanwhile.
        handedOver.acquire();
        switch (c.stop) {
        case Stop::AndWait:
            job.stopAndWait();
            EXPECT_FALSE(job.running());
            break;
        case Stop::ByNewWork:
            job.start([&arrived](const Context& context) { context.deliver([&arrived] { arrived.push_back("new"); }); });
            break;
        case Stop::OnlyAsked:
            job.requestStop();
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return !job.running(); }, 10000));
        ASSERT_TRUE(drainEvents());
        EXPECT_EQ(arrived, c.arrived);
    }
}

// A delivery may stop the job, replace its work or destroy it (its owner
// reacting to a result by going away); either returns, and nothing the
// stopped work hands over afterwards arrives.
TEST(BackgroundJob, AStopFromInsideADeliveryReturns)
{
    enum class Stop { AndWait, ByNewWork, ByDestruction };
    const struct {
        const char* what;
        Stop stop;
    } cases[] = {
        {"stop and wait", Stop::AndWait},
        {"new work", Stop::ByNewWork},
        {"the job destroyed", Stop::ByDestruction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto job = std::make_unique<BackgroundJob>();
        std::atomic<bool> workEnded{false};
        bool stopped = false;
        std::vector<std::string> arrived;
        BackgroundJob* const raw = job.get();
        job->start([&](const Context& context) {
            context.deliver([&] {
                const Watchdog guard(c.what, std::chrono::seconds(60));
                switch (c.stop) {
                case Stop::AndWait:
                    raw->stopAndWait();
                    break;
                case Stop::ByNewWork:
                    raw->start([](const Context&) {});
                    break;
                case Stop::ByDestruction:
                    job.reset();
                    break;
                }
                stopped = true;
            });
            untilStopped(context.stop);
            context.deliver([&arrived] { arrived.push_back("after the stop"); });
            workEnded = true;
        });
        ASSERT_TRUE(waitUntil([&] { return stopped; }, 10000));
        EXPECT_TRUE(workEnded) << "the stop returned before the work it stopped had ended";
        ASSERT_TRUE(drainEvents());
        EXPECT_EQ(arrived, std::vector<std::string>());
        if (job) {
            EXPECT_TRUE(waitUntil([&] { return !job->running(); }, 10000));
        }
    }
}

// The owner of a job goes (the window closes, a page is torn down) while
// deliveries that name it are still queued, or while its work still hands
// more over: the job's end waits for the work, and none of them arrives.
TEST(BackgroundJob, DestroyedWithDeliveriesQueuedItNeitherCrashesNorDelivers)
{
    const struct {
        const char* what;
        bool workStillRunning;
    } cases[] = {
        {"the work has ended", false},
        {"the work still runs", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // As the program's owners do: the deliveries reach into the owner.
        struct Owner {
            int handled = 0;
            BackgroundJob job;
        };
        auto owner = std::make_unique<Owner>();
        std::atomic<int> arrived{0};
        std::binary_semaphore handedOver{0};
        Owner* const raw = owner.get();
        owner->job.start([&, raw](const Context& context) {
            for (int i = 0; i < 100; ++i) {
                context.deliver([raw, &arrived] {
                    ++raw->handled;
                    ++arrived;
                });
            }
            handedOver.release();
            if (c.workStillRunning) {
                untilStopped(context.stop);
                context.deliver([raw, &arrived] {
                    ++raw->handled;
                    ++arrived;
                });
            }
        });
        handedOver.acquire();
        owner.reset();
        ASSERT_TRUE(drainEvents());
        EXPECT_EQ(arrived, 0);
    }
}

namespace {

// A web server in this process that takes every connection, reads the
// request and never answers.
class SilentServer {
public:
    SilentServer() { server_.listen(QHostAddress::LocalHost, 0); }
    bool listening() const { return server_.isListening(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/clip.flv").arg(server_.serverPort()); }
    // Whether a whole request has arrived; needs this thread's events to run.
    bool requested()
    {
        while (QTcpSocket* connection = server_.nextPendingConnection())
            connections_.push_back(connection); // the server's child
        for (QTcpSocket* connection : connections_)
            received_ += connection->readAll();
        return received_.contains("\r\n\r\n");
    }

private:
    QTcpServer server_;
    std::vector<QTcpSocket*> connections_;
    QByteArray received_;
};

} // namespace

// A download waiting on a server that never answers (where its own limits
// would hold it half a minute) ends as soon as the job is stopped.
TEST(BackgroundJob, AStopEndsATransferThatWaitsForASilentServer)
{
    using mipo::platform::DownloadResult;
    // Far below the transfer's own limits, far above a stop's real cost on a
    // loaded machine.
    constexpr qint64 PromptMs = 3000;
    const mipo::platform::DownloadLimits limits{std::chrono::milliseconds(30000), std::chrono::milliseconds(30000)};
    QTemporaryDir dir;
    for (const bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "stopped and waited for" : "asked to stop");
        SilentServer server;
        ASSERT_TRUE(server.listening());
        BackgroundJob job;
        std::optional<DownloadResult> result;
        std::atomic<bool> returned{false};
        job.start([&](const Context& context) {
            const DownloadResult r =
                mipo::platform::DownloadToFile(server.url(), dir.filePath(QStringLiteral("clip.flv")), {}, limits, context.stop);
            returned = true;
            context.deliver([&result, r] { result = r; });
        });
        ASSERT_TRUE(waitUntil([&] { return server.requested(); }, 10000)) << "the request never reached the server";
        ASSERT_FALSE(returned) << "the transfer ended before the stop";
        QElapsedTimer stopping;
        stopping.start();
        if (wait) {
            job.stopAndWait();
            EXPECT_TRUE(returned);
            EXPECT_LT(stopping.elapsed(), PromptMs);
            EXPECT_FALSE(job.running());
        } else {
            job.requestStop();
            EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, int(PromptMs)));
            EXPECT_EQ(result, DownloadResult::Cancelled);
        }
    }
}
