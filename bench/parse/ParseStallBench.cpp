// A parse on the download tools page while the site's parse service reads
// the request and answers nothing until the stand-in web server closes the
// connection: the longest time the window's event loop went without running
// (a 1 ms timer's longest gap) next to how long the stand-in stalled the
// parse, both from the same run, and their ratio. The target is a loop that
// never waits more than 100 ms, whatever the server does.
#include "app/download/DownloadToolsPage.h"
#include "app/settings/AppSettings.h"
#include "platform/MessageBox.h"
#include "support/RecordingWebPane.h"
#include "support/RuntimeDir.h"
#include "support/SiteFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// How long the stand-in holds each request before it closes the connection unanswered.
constexpr int StallMs = 1500;

// The parse ends with its failure message; nobody is there to read it.
class Quiet : public mipo::platform::MessageBoxes {
public:
    mipo::platform::MsgResult ask(const mipo::platform::MsgRequest&) override
    {
        return mipo::platform::MsgResult::Ok;
    }
};

void BM_ParseWithStalledService(benchmark::State& state)
{
    SiteFixture site;
    if (!site.running()) {
        state.SkipWithError("the stand-in server did not start");
        return;
    }
    // Every address below this root stalls, the parse service included.
    const QByteArray root = qgetenv("MIPO_SITE_ROOT");
    qputenv("MIPO_SITE_ROOT", site.stallingRoot(StallMs).toUtf8());

    mipo::app::AppSettings settings;
    mipo::platform::RecordingWebPaneFactory panes;
    QWidget host;
    mipo::app::DownloadToolsPage page(panes, settings, &host);
    host.show();

    double longestMs = 0;
    double parseMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        tick.start();
        page.setPlayUrl(QStringLiteral("http://v.test/a.htm"));
        while (page.parsing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 end = clock.nsecsElapsed();
        longest = std::max(longest, end - last);
        tick.stop();
        longestMs = std::max(longestMs, double(longest) / 1e6);
        parseMs = std::max(parseMs, double(end) / 1e6);
    }
    qputenv("MIPO_SITE_ROOT", root);

    state.counters["loop_stall_ms"] = longestMs;
    state.counters["standin_stall_ms"] = parseMs;
    state.counters["ratio"] = longestMs / parseMs;
    std::printf("parse with a stalled service: longest event-loop stall %.1f ms, the stand-in stalled the parse %.0f ms "
                "(closes after %d ms), stall/stand-in %.4f (target: stall < 100 ms)\n",
                longestMs, parseMs, StallMs, longestMs / parseMs);
}

} // namespace

BENCHMARK(BM_ParseWithStalledService)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    useHeadlessBenchEnvironment();
    QApplication app(argc, argv);
    mipo::platform::MessageBoxes::install(std::make_unique<Quiet>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
