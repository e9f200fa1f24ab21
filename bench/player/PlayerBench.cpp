// GotADrop to the first frame shown on the real window, headless: an FLV
// (target 300 ms), the first game after start (1.5 s) and the next ones
// (500 ms). Then 20 drops in a row, with the web engine's process count and
// the memory before and after.
#include "TestMedia.h"
#include "TinySwf.h"

#include "app/player/PlayerHost.h"
#include "app/window/frmMain.h"
#include "platform/AppPaths.h"
#include "support/ScriptedMessageBoxes.h"
#include "platform/NetState.h"
#include "platform/Registry.h"
#include "platform/media/FlashControlBase.h"
#include "platform/webengine/FlashUrlScheme.h"
#include "platform/media/RealFlashControlFactory.h"
#include "support/RecordingWebPane.h"
#include "support/RuntimeDir.h"
#include "support/QuietServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <unistd.h>

using mipo::app::frmMain;

namespace {

// One shared main window built with the real flash control factory, plus the clip and the game it
// plays. The temporary folder also holds the executable path and the registry file, so everything
// the window writes through those two stays inside it for as long as the fixture lives.
struct Fixture {
    QTemporaryDir dir;
    QString flv, swf;
    std::unique_ptr<frmMain> window;

    Fixture()
    {
        flv = TestMedia::flv(dir.path(), "clip.flv", "flv1", 2.0);
        TinySwf game;
        swf = dir.filePath("game.swf");
        QFile f(swf);
        f.open(QIODevice::WriteOnly);
        f.write(game.bytes());
        f.close();

        mipo::platform::AppPaths::setExecutableFile(dir.filePath("mipoview"));
        mipo::platform::Registry::install(std::make_unique<mipo::platform::Registry>(dir.filePath("registry")));
        mipo::platform::NetState::setOverride(false);
        window = std::make_unique<frmMain>(quietServices(std::make_shared<mipo::platform::RealFlashControlFactory>()));
        // Started up, switched with imgTools_Click(1) and shown, then given 100 ms of event loop
        // so that showing the window is not counted in the first timed drop.
        window->startUp();
        window->imgTools_Click(1);
        window->show();
        QTest::qWait(100);
    }

    // Milliseconds from the drop to the first frame drawn; -1 when none came.
    double drop(const QString& path, int timeoutMs)
    {
        // The clock starts before GotADrop, so the figure includes the drop's own handling as well
        // as the wait for the frame.
        QElapsedTimer t;
        t.start();
        window->GotADrop(path, QString(), window.get());
        // The control is looked up only after the drop, since it is the control the drop left in
        // the player that must show the frame; any other kind of control counts as no frame.
        auto* control = qobject_cast<mipo::platform::FlashControlBase*>(window->player().control());
        if (!control)
            return -1;
        QSignalSpy shown(control, &mipo::platform::FlashControlBase::firstFrameShown);
        if (!shown.wait(timeoutMs))
            return -1;
        return double(t.nsecsElapsed()) / 1e6;
    }
};

// Built on the first call, which comes from BM_FirstGameAfterStart's argument fixture().swf before
// its timed loop. Because the benchmarks use manual time, the window's setup never enters a
// figure.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// std::map keeps the names sorted, so main prints "first game", "next game" and then "video",
// whatever order they ran in.
std::map<std::string, std::pair<double, double>> figures; // name -> (ours ms, target ms)

// Each iteration's drop time is reported as manual time in seconds. For example, next-game drops
// of 400, 450 and 500 ms give first_frame_ms 450 and a ratio of 0.9 against the 500 ms target. A
// failed drop returns before the counters are set, so n is never zero when it divides.
void measure(benchmark::State& state, const QString& path, const char* name, double targetMs, int playMs = 0)
{
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        // The previous one plays for a while first, as it would for a person (not timed).
        QTest::qWait(playMs);
        const double ms = fixture().drop(path, 30000);
        if (ms < 0) {
            state.SkipWithError("no frame was shown");
            return;
        }
        state.SetIterationTime(ms / 1000);
        total += ms;
        ++n;
    }
    state.counters["first_frame_ms"] = total / n;
    state.counters["target_ms"] = targetMs;
    state.counters["ratio"] = total / n / targetMs;
    figures[name] = {total / n, targetMs};
}

// Runs first, so the web engine starts inside it as it does for the first game.
void BM_FirstGameAfterStart(benchmark::State& state)
{
    measure(state, fixture().swf, "first game", 1500);
}
void BM_NextGame(benchmark::State& state)
{
    measure(state, fixture().swf, "next game", 500, 1200);
}
void BM_Video(benchmark::State& state)
{
    measure(state, fixture().flv, "video", 300);
}

// Registration order is run order. The first game runs once, the next game three times with 1200
// ms of play before each, and the video five times with no pause.
BENCHMARK(BM_FirstGameAfterStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextGame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Video)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

struct Usage {
    int engineProcesses = 0;
    double engineMb = 0;
    double ownMb = 0;
};

// The second field of statm is resident pages. At 4096-byte pages, 25600 pages come to 100 MB. An
// unreadable file or a short line gives 0.
double rssMb(const QString& pidDir)
{
    QFile f(pidDir + "/statm");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024) : 0;
}

// The web engine's helper processes are children of ours (or of its zygote, a child of ours).
Usage usage()
{
    Usage u;
    u.ownMb = rssMb("/proc/self");
    std::map<qint64, qint64> parent;
    std::map<qint64, QByteArray> name;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile f("/proc/" + entry + "/stat");
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        // The name lies between the first '(' and the last ')', since it can itself hold spaces or
        // brackets. After ") " come the state and then the parent pid, which is field 1 of that
        // split.
        const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
        if (open < 0 || close < 0)
            continue;
        name[pid] = stat.mid(open + 1, close - open - 1);
        parent[pid] = stat.mid(close + 2).split(' ').value(1).toLongLong();
    }
    const qint64 self = getpid();
    for (const auto& [pid, comm] : name) {
        qint64 p = pid;
        bool ours = false;
        // Walks up at most four parents and stops at pid 1. An ancestor missing from the map reads
        // as parent 0 through operator[], which ends the walk.
        for (int depth = 0; depth < 4 && p > 1; ++depth) {
            p = parent[p];
            if (p == self) {
                ours = true;
                break;
            }
        }
        // Only processes named with the QtWebEngine prefix that descend from this process are
        // counted, so other programs' engine processes are left out.
        if (ours && comm.startsWith("QtWebEngine")) {
            ++u.engineProcesses;
            u.engineMb += rssMb("/proc/" + QString::number(pid));
        }
    }
    return u;
}

void settle()
{
    // Removed controls go on the next turn of the event loop; their renderer processes a moment later.
    QTest::qWait(1500);
}

// Runs last, so the window has already played the earlier drops. The drops alternate game (even i)
// and clip (odd i), ten of each. drop's result is ignored here, so a drop that shows no frame
// still counts as one of the twenty.
void BM_TwentyDropsInARow(benchmark::State& state)
{
    Fixture& f = fixture();
    settle();
    const Usage before = usage();
    Usage after;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i)
            f.drop(i % 2 ? f.flv : f.swf, 30000);
        settle();
        after = usage();
    }
    state.counters["engine_processes_before"] = before.engineProcesses;
    state.counters["engine_processes_after"] = after.engineProcesses;
    state.counters["own_rss_mb_before"] = before.ownMb;
    state.counters["own_rss_mb_after"] = after.ownMb;
    state.counters["engine_rss_mb_before"] = before.engineMb;
    state.counters["engine_rss_mb_after"] = after.engineMb;
    std::printf("20 drops in a row: web engine processes %d -> %d, program memory %.0f MB -> %.0f MB, "
                "web engine memory %.0f MB -> %.0f MB\n",
                before.engineProcesses, after.engineProcesses, before.ownMb, after.ownMb, before.engineMb, after.engineMb);
}
BENCHMARK(BM_TwentyDropsInARow)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    useHeadlessBenchEnvironment();
    // Registered before the QApplication is constructed.
    mipo::platform::FlashUrlScheme::registerScheme();
    QApplication app(argc, argv);
    mipo::platform::ScopedScriptedMessageBoxes boxes;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [name, f] : figures)
        std::printf("%-12s first frame %8.1f ms   target %6.0f ms   ours/target %.2f\n", name.c_str(), f.first, f.second,
                    f.first / f.second);
    // The static fixture would otherwise be destroyed after main returns, when the QApplication is
    // already gone, so the window is destroyed here while it still exists.
    fixture().window.reset();
    benchmark::Shutdown();
    return 0;
}
