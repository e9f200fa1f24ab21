// Start-up to window shown: the real program started headless and offline
// (so the web engine's first page load is not part of it), timed to the
// moment it reports the window shown; and the window's own start-up steps
// in process. Printed next to the 500 ms the start-up must stay under.
#include "app/window/frmMain.h"
#include "platform/AppPaths.h"
#include "platform/NetState.h"
#include "platform/Registry.h"
#include "support/RecordingWebPane.h"
#include "support/RuntimeDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <signal.h>

namespace {

constexpr double kTargetMs = 500.0;

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

QString programCopy()
{
    static const QString exe = [] {
        const QString path = home().filePath(QStringLiteral("mipoview"));
        QFile::copy(QStringLiteral(MIPO_BINARY_DIR "/src/app/mipoview"), path);
        return path;
    }();
    return exe;
}

void BM_ProgramStartToWindowShown(benchmark::State& state)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MIPO_TRACE"), QStringLiteral("1"));
    env.insert(QStringLiteral("MIPO_NET_STATE"), QStringLiteral("0"));
    env.insert(QStringLiteral("MIPO_REGISTRY"), home().filePath(QStringLiteral("registry")));
    env.insert(QStringLiteral("HOME"), home().path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home().filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home().filePath(QStringLiteral("data")));
    // The program's run folder, and its sweep of dead runs' folders, stay out of the user's own.
    env.insert(QStringLiteral("TMPDIR"), home().path());
    env.remove(QStringLiteral("DISPLAY"));
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(programCopy(), {});
        QByteArray err;
        while (!err.contains("mipoview: window shown") && p.state() != QProcess::NotRunning && t.elapsed() < 20000) {
            p.waitForReadyRead(5);
            err += p.readAllStandardError();
        }
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        if (!err.contains("mipoview: window shown")) {
            state.SkipWithError("the program did not report its window");
            break;
        }
        state.SetIterationTime(seconds);
        ::kill(pid_t(p.processId()), SIGTERM);
        p.waitForFinished(20000);
    }
}

void BM_WindowStartUpSteps(benchmark::State& state)
{
    mipo::platform::AppPaths::setExecutableFile(home().filePath(QStringLiteral("mipoview")));
    mipo::platform::NetState::setOverride(false);
    auto old = mipo::platform::Registry::install(
        std::make_unique<mipo::platform::Registry>(home().filePath(QStringLiteral("registry-in-process"))));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        mipo::app::frmMainServices s;
        // Offline every pane stays blank; the recording panes keep the close from starting the web engine.
        s.webPanes = std::make_shared<mipo::platform::RecordingWebPaneFactory>();
        s.endProcess = [](int) {};
        mipo::app::frmMain w(std::move(s));
        w.startUp();
        QApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        w.close();
    }
    mipo::platform::Registry::install(std::move(old));
    mipo::platform::NetState::setOverride(std::nullopt);
    mipo::platform::AppPaths::setExecutableFile({});
}

class Reporter : public benchmark::ConsoleReporter {
public:
    // In colour only on a terminal: a log (the test script's) gets plain text.
    Reporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                ms[r.benchmark_name()] = r.real_accumulated_time * 1e3 / double(r.iterations);
    }
};

} // namespace

BENCHMARK(BM_ProgramStartToWindowShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_WindowStartUpSteps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv)
{
    useHeadlessBenchEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, value] : reporter.ms)
        std::printf("%s: %.1f ms, target %.0f ms, ratio %.2f\n", name.c_str(), value, kTargetMs, value / kTargetMs);
    benchmark::Shutdown();
    return 0;
}
