// The whole path as a user sees it: a private X server, the program started
// as a process with one file on its command line, and the time until the
// file's first frame is on the screen, found by polling the screen's pixels
// for the colour the file shows. ffplay on the same FLV, under the same
// server and timed the same way, is the anchor. Every launch shares one
// private home, warmed by one untimed launch of each first, as a user's
// second start would find it; that first launch is printed too.
#include "TestMedia.h"
#include "TinySwf.h"
#include "common/RatioReporter.h"
#include "support/XScreenColour.h"
#include "support/XvfbServer.h"
#include "support/RuntimeDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <signal.h>

namespace {

constexpr double kFlvTargetMs = 500;
constexpr double kGameTargetMs = 1000;
const QColor kFlvColour(0xC0, 0x30, 0x90);
// At least this share of the screen in the file's colour counts as its first frame.
constexpr double kShownShare = 0.03;

struct Launcher {
    XvfbServer xvfb{QStringLiteral("1024x768x24")};
    std::unique_ptr<XScreenColour> screen;
    QTemporaryDir home;
    QString program, flv, swf, ffplay;
    QColor gameColour;
    QProcessEnvironment env;
    std::map<std::string, double> coldMs;

    Launcher()
    {
        if (!xvfb.running() || !home.isValid())
            return;
        screen = std::make_unique<XScreenColour>(xvfb.display());
        program = home.filePath(QStringLiteral("mipoview"));
        // MIPO_LAUNCH_PROGRAM names another build to time (an older one, for a before-and-after).
        const QString built = qEnvironmentVariableIsSet("MIPO_LAUNCH_PROGRAM")
            ? qEnvironmentVariable("MIPO_LAUNCH_PROGRAM")
            : QStringLiteral(MIPO_BINARY_DIR "/src/app/mipoview");
        QFile::copy(built, program);
        flv = TestMedia::make(home.path(), QStringLiteral("clip.flv"),
                              {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("color=c=0x%1:size=320x240:rate=25:duration=5")
                                   .arg(kFlvColour.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')),
                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("sine=duration=5"), QStringLiteral("-c:v"), QStringLiteral("flv1"),
                               QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
        TinySwf game;
        gameColour = game.background;
        swf = home.filePath(QStringLiteral("game.swf"));
        QFile f(swf);
        if (f.open(QIODevice::WriteOnly))
            f.write(game.bytes());
        f.close();
        ffplay = QStandardPaths::findExecutable(QStringLiteral("ffplay"));

        env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"MIPO_TRACE", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("DISPLAY"), xvfb.display());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("MIPO_REGISTRY"), home.filePath(QStringLiteral("registry")));
        env.insert(QStringLiteral("MIPO_NET_STATE"), QStringLiteral("0"));
        env.insert(QStringLiteral("MIPO_SITE_ROOT"), QStringLiteral("http://127.0.0.1:9"));

        coldMs["game"] = launch(program, {swf}, gameColour);
        coldMs["FLV"] = launch(program, {flv}, kFlvColour);
        if (!ffplay.isEmpty())
            coldMs["ffplay FLV"] = launch(ffplay, {QStringLiteral("-loglevel"), QStringLiteral("quiet"), flv}, kFlvColour);
    }

    bool ready() const { return screen && screen->isOpen() && !flv.isEmpty(); }

    // Milliseconds from the start of the process to its first frame on the screen; -1 when none came.
    // With MIPO_LAUNCH_TRACE set, our program traces its milestones and they
    // are printed with the time they arrived, next to the time on the screen.
    double launch(const QString& exe, const QStringList& args, const QColor& colour)
    {
        static const bool verbose = qEnvironmentVariableIsSet("MIPO_LAUNCH_TRACE");
        QProcess p;
        QProcessEnvironment e = env;
        if (verbose && exe == program)
            e.insert(QStringLiteral("MIPO_TRACE"), QStringLiteral("1"));
        p.setProcessEnvironment(e);
        p.setStandardOutputFile(QProcess::nullDevice());
        if (!verbose)
            p.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(exe, args);
        bool shown = p.waitForStarted(10000);
        QByteArray err;
        auto readTrace = [&] {
            err += p.readAllStandardError();
            for (qsizetype n = err.indexOf('\n'); n >= 0; n = err.indexOf('\n')) {
                const QByteArray line = err.left(n);
                err.remove(0, n + 1);
                if (line.startsWith("mipoview: "))
                    std::printf("    %7.1f ms  %s\n", double(t.nsecsElapsed()) / 1e6, line.constData() + 10);
            }
        };
        while (shown && screen->share(colour) < kShownShare) {
            if (t.elapsed() > 20000)
                shown = false;
            else if (verbose)
                p.waitForReadyRead(2), readTrace();
            else
                QThread::msleep(2);
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (verbose)
            std::printf("    %7.1f ms  on the screen (%s)\n", ms, qPrintable(QFileInfo(exe).fileName()));
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        // The next launch starts on an empty screen.
        (void)screen->waitFor(Qt::black, 0.99, 5000, 10);
        return shown ? ms : -1;
    }
};

Launcher& launcher()
{
    static Launcher l;
    return l;
}

void measure(benchmark::State& state, const QString& exe, const QStringList& args, const QColor& colour)
{
    Launcher& l = launcher();
    if (!l.ready()) {
        state.SkipWithError("no private X server or no test media");
        return;
    }
    if (exe.isEmpty()) {
        state.SkipWithError("not installed");
        return;
    }
    for (auto _ : state) {
        const double ms = l.launch(exe, args, colour);
        if (ms < 0) {
            state.SkipWithError("the first frame never showed");
            return;
        }
        state.SetIterationTime(ms / 1000);
    }
}

void BM_LaunchGame(benchmark::State& state)
{
    measure(state, launcher().program, {launcher().swf}, launcher().gameColour);
}
void BM_LaunchFlv(benchmark::State& state)
{
    measure(state, launcher().program, {launcher().flv}, kFlvColour);
}
void BM_LaunchFfplayFlv(benchmark::State& state)
{
    measure(state, launcher().ffplay, {QStringLiteral("-loglevel"), QStringLiteral("quiet"), launcher().flv}, kFlvColour);
}

BENCHMARK(BM_LaunchGame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchFlv)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchFfplayFlv)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    usePrivateRuntimeDir();
    usePrivateCacheDir();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    mipo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ms = [&](const char* name) {
        const auto* f = reporter.find(name);
        return f ? f->realNs / 1e6 : -1.0;
    };
    const double game = ms("BM_LaunchGame/iterations:5/manual_time"), flv = ms("BM_LaunchFlv/iterations:5/manual_time"),
                 ffplay = ms("BM_LaunchFfplayFlv/iterations:5/manual_time");
    std::printf("launch to first frame on screen (warm):\n");
    std::printf("  game   %8.1f ms   target < %.0f ms\n", game, kGameTargetMs);
    std::printf("  FLV    %8.1f ms   target < %.0f ms and <= ffplay\n", flv, kFlvTargetMs);
    std::printf("  ffplay %8.1f ms   (anchor, same FLV)\n", ffplay);
    reporter.printTimeRatio("BM_LaunchFlv/iterations:5/manual_time", "BM_LaunchFfplayFlv/iterations:5/manual_time", 1.0);
    std::printf("first launch in a fresh home (cold):");
    for (const auto& [name, value] : launcher().coldMs)
        std::printf("  %s %.0f ms", name.c_str(), value);
    std::printf("\n");
    benchmark::Shutdown();
    return 0;
}
