// The real web engine's reports in the fixed scenarios of
// support/EngineScenarios.h: the orders kept from recordings in recorded/,
// written again by EngineRecording.RecordAgain (see docs/testing.md), and a
// run of every scenario compared with what the simulated engine can do.
#include "EngineRecorder.h"
#include "support/RecordedOrders.h"
#include "support/SimEngine.h"
#include "support/SiteFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace mipo::testing;

namespace {

// Loops that keep every core but the engine's busy while they live.
class BusyLoops {
public:
    explicit BusyLoops(int count)
    {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([this] {
                volatile unsigned long n = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    n = n + 1;
            });
        }
    }
    ~BusyLoops()
    {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// Each scenario once over the real engine: the order it gives is one the
// simulated engine can give, or the simulation (and the panes built on
// it) misses something the engine does.
TEST(EngineRecording, EveryScenarioGivesAnOrderTheSimulationKnows)
{
    SiteFixture site;
    ASSERT_TRUE(site.running());
    EngineRecorder recorder(site);
    for (const Scenario& scenario : engineScenarios()) {
        QString problem;
        const QStringList order = orderLines(recorder.run(scenario, &problem));
        ASSERT_TRUE(problem.isEmpty()) << qPrintable(scenario.name) << ": " << qPrintable(problem) << "\n"
                                       << qPrintable(order.join(QLatin1Char('\n')));
        const Following following = canProduce(scenario, order);
        EXPECT_TRUE(following) << "The real engine gave an order the simulated engine (tests/support/SimEngine.h) cannot give"
                               << " in the scenario " << qPrintable(scenario.name) << ":\n"
                               << qPrintable(following.explain(order))
                               << "\nIf the engine changed, record it again (docs/testing.md, \"Recording the web engine\"):"
                               << " MIPO_RECORD_ENGINE=20 MIPO_RECORD_SCENARIOS='^" << qPrintable(scenario.name)
                               << "$' build/tests/platform_media/web/engine_recording_tests"
                               << " --gtest_filter=EngineRecording.RecordAgain, then make the simulated engine give it.";
    }
}

// Records every scenario (those whose name matches MIPO_RECORD_SCENARIOS,
// when set) MIPO_RECORD_ENGINE times on a quiet machine and as often beside
// six busy loops, and writes the distinct orders seen to recorded/.
TEST(EngineRecording, RecordAgain)
{
    const int runs = qEnvironmentVariableIntValue("MIPO_RECORD_ENGINE");
    if (runs <= 0)
        GTEST_SKIP() << "set MIPO_RECORD_ENGINE to the number of runs of each scenario, each way";
    const QRegularExpression only(qEnvironmentVariable("MIPO_RECORD_SCENARIOS"));
    SiteFixture site;
    ASSERT_TRUE(site.running());
    EngineRecorder recorder(site);
    ASSERT_TRUE(QDir().mkpath(keptFolder()));
    for (const Scenario& scenario : engineScenarios()) {
        if (!only.match(scenario.name).hasMatch())
            continue;
        KeptOrders kept;
        kept.scenario = scenario.name;
        for (const bool busy : {false, true}) {
            std::optional<BusyLoops> loops;
            if (busy)
                loops.emplace(6);
            for (int i = 0; i < runs; ++i) {
                QString problem;
                const QList<mipo::platform::EngineReport> reports = recorder.run(scenario, &problem);
                ASSERT_TRUE(problem.isEmpty()) << qPrintable(scenario.name) << ": " << qPrintable(problem) << "\n"
                                               << qPrintable(mipo::platform::formatReports(reports));
                count(kept, orderLines(reports), busy);
                // Each run with its times, for a look at how long things take.
                if (qEnvironmentVariableIsSet("MIPO_RECORD_PRINT"))
                    std::printf("%s (%s):\n%s\n", qPrintable(scenario.name), busy ? "busy" : "quiet",
                                qPrintable(mipo::platform::formatReports(reports)));
            }
        }
        QFile file(keptFile(scenario.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(formatKept(kept).toUtf8());
        std::printf("%s: %d orders\n", qPrintable(scenario.name), int(kept.orders.size()));
    }
}

} // namespace
