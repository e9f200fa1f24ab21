// Rebuilding the offline library from 10,000 files in 50 folders (scan, the
// grouped list filled and laid out, the hidden lists and the selection map),
// next to listing the same tree with find(1) in the same run.
#include "app/library/LibraryList.h"
#include "app/library/LibraryScanner.h"
#include "app/library/LibrarySelection.h"
#include "common/RatioReporter.h"
#include "controls/pcsListBox.h"
#include "support/RuntimeDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kFolders = 50;
constexpr int kFilesPerFolder = 200;

// prog/mip/<25 folders> and prog/download/<25 folders>, 200 files each, all
// three types in mixed letter case and a few files the library skips.
struct Tree {
    QTemporaryDir dir;
    QString prog = dir.path() + "/prog";

    Tree()
    {
        const char* types[] = {".mip", ".flv", ".SWF", ".swf"};
        for (int f = 0; f < kFolders; ++f) {
            const QString folder =
                prog + (f % 2 ? "/mip/" : "/download/") + QStringLiteral("group%1").arg(f, 2, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const bool skipped = i % 20 == 19;
                QFile file(folder + QStringLiteral("/Game%1").arg(i, 3, 10, QLatin1Char('0'))
                           + (skipped ? ".txt" : types[i % 4]));
                file.open(QIODevice::WriteOnly);
            }
        }
    }
};

Tree& tree()
{
    static Tree t;
    return t;
}

void BM_LibraryRebuild(benchmark::State& state)
{
    const mipo::app::LibrarySources sources{tree().prog, "{程序所在目录}\\download", "", ""};
    mipo::app::LibrarySelection selection;
    mipo::controls::pcsListBox Picasa;
    Picasa.resize(160, 408);
    auto rebuild = [&] {
        const mipo::app::LibraryModel model = mipo::app::LibraryScanner::build(sources);
        mipo::app::LibraryList::fill(Picasa, model);
        selection.rebuild(model);
        return selection.count();
    };
    // The user sees later builds: the first one also pays for the list's fonts,
    // pictures and a cold directory cache, and a short run may time nothing else.
    int entries = rebuild();
    for (auto _ : state)
        entries = rebuild();
    state.counters["entries"] = entries;
}

// The scan alone, to see how the rebuild's time divides.
void BM_LibraryScanOnly(benchmark::State& state)
{
    const mipo::app::LibrarySources sources{tree().prog, "{程序所在目录}\\download", "", ""};
    benchmark::DoNotOptimize(mipo::app::LibraryScanner::build(sources)); // warm-up, as above
    for (auto _ : state)
        benchmark::DoNotOptimize(mipo::app::LibraryScanner::build(sources));
}

void BM_FindSameTree(benchmark::State& state)
{
    const QByteArray command = "find '" + tree().prog.toUtf8() + "' -type f";
    auto list = [&command] {
        FILE* pipe = popen(command.constData(), "r");
        char buffer[4096];
        long lines = 0;
        while (fgets(buffer, sizeof buffer, pipe))
            ++lines;
        pclose(pipe);
        return lines;
    };
    // Warmed up like the rebuild, so the ratio compares steady states.
    long lines = list();
    for (auto _ : state)
        lines = list();
    state.counters["files"] = lines;
}

} // namespace

BENCHMARK(BM_LibraryRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryScanOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindSameTree)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    useHeadlessBenchEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The first build of a tree creates its download folder and load list;
    // the page is rebuilt on every visit, so the figure is a later build.
    mipo::app::LibraryScanner::build({tree().prog, "{程序所在目录}\\download", "", ""});
    mipo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTimeRatio("BM_LibraryRebuild/real_time", "BM_FindSameTree/real_time", 3.0);
    benchmark::Shutdown();
    return 0;
}
