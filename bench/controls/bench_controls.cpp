// The library list at its largest: 10,000 rows under 50 groups in a
// 160 x 408 view. A relayout must stay under 10 ms and the repaint after a
// one-pixel scroll step under 2 ms; each figure is printed next to its target.
#include "controls/pcsListBox.h"
#include "support/RuntimeDir.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>

using mipo::controls::pcsListBox;

namespace {

// Lays out the list once before returning, so each benchmark starts from a list already drawn.
std::unique_ptr<pcsListBox> bigList()
{
    auto list = std::make_unique<pcsListBox>();
    list->resize(160, 408);
    list->InitializeListBox();
    for (int h = 0; h < 50; ++h) {
        list->AddHeader(QStringLiteral("group%1").arg(h), QStringLiteral("分组 %1").arg(h));
        for (int i = 0; i < 200; ++i)
            list->AddItem(h, QStringLiteral("小游戏 %1-%2.swf").arg(h).arg(i));
    }
    list->RedrawAll();
    return list;
}

void report(benchmark::State& state, double totalMs, double targetMs)
{
    // Mean per pass: 50 ms summed over 10 passes gives 5 ms, and a ratio above 1 means the target
    // was missed.
    const double ours = totalMs / static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours;
    state.counters["target_ms"] = targetMs;
    state.counters["ratio"] = ours / targetMs;
}

void BM_Relayout(benchmark::State& state)
{
    auto list = bigList();
    list->scrollBar()->setValue(100000); // somewhere in the middle groups
    double totalMs = 0;
    // Only RedrawAll is timed; the milliseconds are summed here rather than left to the library's
    // own timer.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        list->RedrawAll();
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, totalMs, 10.0);
}
BENCHMARK(BM_Relayout)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state)
{
    auto list = bigList();
    list->scrollBar()->setValue(100000);
    double totalMs = 0;
    double value = list->scrollBar()->Value();
    for (auto _ : state) {
        // Moves one unit per pass and wraps to 0 once past Max, so every pass changes the scroll
        // position, though the wrapping pass jumps to the top rather than stepping by one.
        value = value + 1 > list->scrollBar()->Max() ? 0 : value + 1;
        const auto start = std::chrono::steady_clock::now();
        // Only the setValue call and the work it triggers fall inside the timing.
        list->scrollBar()->setValue(value);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, totalMs, 2.0);
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    usePrivateRuntimeDir();
    usePrivateCacheDir();
    usePrivateConfigDir();
    // Offscreen is used only when the caller has not chosen a platform, so a run can still be
    // pointed at a real display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
