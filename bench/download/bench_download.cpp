// A 200 MB body from the stand-in web server on loopback, fetched through the
// download queue's file step (progress reports and the rename included),
// against `curl -s -o FILE URL` on the same address in the same run.
#include "support/SiteFixture.h"
#include "web/DownloadQueue.h"
#include "web/NetworkFetcher.h"
#include "support/RuntimeDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr qint64 BodySize = 200LL << 20;

using Clock = std::chrono::steady_clock;

// The window stands in as the real one does during a run: it takes the
// progress.
class QuietWindow : public mipo::web::DownloadWindow {
public:
    void setUp() override { }
    void showWindow() override { }
    void setTitle(const QString&) override { }
    void setProgress(qint32, qint32) override { ++reports; }
    void unload() override { }
    void reportFailures(const QList<mipo::web::FailedFile>&) override { }
    void reportUnwritableFolder(const QString&, const QString&, const QList<mipo::web::FailedFile>&) override { }
    long reports = 0;
};

class Flags : public mipo::web::DownloadFlags {
public:
    bool netOnline() const override { return true; }
    bool downBusy() const override { return down; }
    void setDownBusy(bool busy) override { down = busy; }
    bool oldDownBusy() const override { return false; }
    void setOldDownBusy(bool) override { }
    bool down = false;
};

struct Setup {
    SiteFixture site;
    QTemporaryDir dir;
    QString url = site.generated(BodySize);
    QString ours = dir.filePath(QStringLiteral("ours.bin"));
    QString curls = dir.filePath(QStringLiteral("curl.bin"));
};

Setup& setup()
{
    static Setup s;
    return s;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_DownloadVsCurl(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.site.running())
        state.SkipWithError("the stand-in server did not start");
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty())
        state.SkipWithError("curl is not installed (scripts/setup installs it)");

    QuietWindow window;
    Flags flags;
    mipo::web::NetworkFetcher fetcher;
    mipo::web::DownloadQueue queue(window, fetcher, flags);
    const QString list = s.url + QLatin1Char(',') + s.ours + QStringLiteral(",0");

    auto ours = [&] {
        // The transfer runs on a thread of its own; this thread waits in its
        // event loop, where the progress and the end arrive.
        queue.ShowDownLoad(list);
        while (queue.running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (QFileInfo(s.ours).size() != BodySize)
            state.SkipWithError("our download fell short");
    };
    auto theirs = [&] {
        if (QProcess::execute(curl, {QStringLiteral("-s"), QStringLiteral("-o"), s.curls, s.url}) != 0
            || QFileInfo(s.curls).size() != BodySize)
            state.SkipWithError("curl failed");
    };

    // The machine is shared: each side runs in both orders and keeps its
    // best time; outputs are removed outside the timing.
    double oursBest = 1e30, curlBest = 1e30;
    for (auto _ : state) {
        for (int round = 0; round < 2; ++round) {
            for (int side = 0; side < 2; ++side) {
                const bool curlNow = (side + round) % 2 == 0;
                QFile::remove(s.ours);
                QFile::remove(s.curls);
                const auto start = Clock::now();
                curlNow ? theirs() : ours();
                double& best = curlNow ? curlBest : oursBest;
                best = std::min(best, secondsSince(start));
            }
        }
    }
    QFile::remove(s.ours);
    QFile::remove(s.curls);
    const double mb = double(BodySize) / 1e6;
    state.counters["ours_MBps"] = mb / oursBest;
    state.counters["curl_MBps"] = mb / curlBest;
    state.counters["ratio"] = curlBest / oursBest; // our throughput over curl's; the target is 0.8 or more
    state.counters["bar_updates"] = double(window.reports);
    std::printf("download of %.0f MB: ours %.1f MB/s, curl %.1f MB/s, ours/curl %.2f (target >= 0.8)\n", mb, mb / oursBest,
                mb / curlBest, curlBest / oursBest);
}

} // namespace

BENCHMARK(BM_DownloadVsCurl)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    usePrivateRuntimeDir();
    usePrivateCacheDir();
    usePrivateConfigDir();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
