// The screenshot window's grab: the player area of the real player playing a
// generated FLV, written as a BMP picture; next to `ffmpeg -ss 0.5 -i same.flv
// -frames:v 1 -s 381x285 out.bmp` on the same file in the same run.
#include "TestMedia.h"

#include "app/diy/DiyPage.h"
#include "app/diy/frmScreenshot.h"
#include "app/window/frmMain.h"
#include "common/RatioReporter.h"
#include "platform/AppPaths.h"
#include "platform/NetState.h"
#include "platform/Registry.h"
#include "platform/media/FlashControlBase.h"
#include "platform/webengine/FlashUrlScheme.h"
#include "platform/media/RealFlashControlFactory.h"
#include "support/RecordingWebPane.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/RuntimeDir.h"
#include "support/QuietServices.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Main window and screenshot window shared by both benchmarks. The screenshot window is built from
// the main window's DIY page, set to play the generated clip, and is already past its first frames
// before any grab is timed.
struct Fixture {
    QTemporaryDir dir;
    QString flv;
    std::unique_ptr<mipo::app::frmMain> window;
    std::unique_ptr<mipo::app::frmScreenshot> shot;

    Fixture()
    {
        // Set before any window exists, so QStandardPaths' data locations for this process resolve
        // inside the temporary folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        flv = TestMedia::flv(dir.path(), "clip.flv", "flv1", 3.0);
        mipo::platform::AppPaths::setExecutableFile(dir.filePath("mipoview"));
        mipo::platform::Registry::install(std::make_unique<mipo::platform::Registry>(dir.filePath("registry")));
        mipo::platform::NetState::setOverride(false);
        auto flash = std::make_shared<mipo::platform::RealFlashControlFactory>();
        window = std::make_unique<mipo::app::frmMain>(quietServices(flash));
        mipo::app::DiyPage& page = window->diy();
        // The DIY page's mode, shot file and file box all name the clip before frmScreenshot is
        // constructed with that page.
        page.globals().ThumbMode = QStringLiteral("DXSLT");
        page.globals().ShotFile = flv;
        page.findChild<QLineEdit*>(QStringLiteral("txtDSFile"))->setText(flv);
        shot = std::make_unique<mipo::app::frmScreenshot>(page, flash, QString());
        shot->Timer1_Timer();
        shot->show();
        // Waits up to 30 s for the first frame and ignores the outcome. A control of any other
        // kind skips the wait, leaving only the fixed 300 ms below.
        if (auto* c = dynamic_cast<mipo::platform::FlashControlBase*>(shot->control())) {
            QSignalSpy shown(c, &mipo::platform::FlashControlBase::firstFrameShown);
            shown.wait(30000);
        }
        QTest::qWait(300); // past the first frames
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_Grab(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // Each of the 20 grabs takes the same playing player area. DoNotOptimize keeps the ShotBmp
        // call from being dropped.
        f.shot->imgScreenshot_Click();
        benchmark::DoNotOptimize(f.shot->ShotBmp());
    }
    // The picture the last grab saved, read back so that its size can be set beside the 381x285
    // that ffmpeg is asked for.
    const QImage saved(f.shot->ShotBmp());
    state.counters["width"] = saved.width();
    state.counters["height"] = saved.height();
}
BENCHMARK(BM_Grab)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_Ffmpeg(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.dir.filePath("out.bmp");
    // Each iteration starts a fresh ffmpeg process that overwrites out.bmp (-y), so process
    // start-up is inside the timed figure. Its exit status is not read.
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"),
                {"-y", "-loglevel", "error", "-ss", "0.5", "-i", f.flv, "-frames:v", "1", "-s", "381x285", out});
        p.waitForFinished(30000);
    }
}
BENCHMARK(BM_Ffmpeg)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    useHeadlessBenchEnvironment();
    mipo::platform::FlashUrlScheme::registerScheme();
    QApplication app(argc, argv);
    mipo::platform::ScopedScriptedMessageBoxes boxes;
    benchmark::Initialize(&argc, argv);
    mipo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Compares the grab's time with ffmpeg's for the same clip in the same run.
    reporter.printTimeRatio("BM_Grab/iterations:20", "BM_Ffmpeg/iterations:20", 1.0);
    // The screenshot window holds the main window's DIY page, so it goes first, and both go before
    // the QApplication is destroyed.
    fixture().shot.reset();
    fixture().window.reset();
    benchmark::Shutdown();
    return 0;
}
