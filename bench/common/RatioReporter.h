#pragma once

// A console reporter that also remembers each benchmark's figures, so a
// benchmark program can print our figure next to its anchor from the same
// run, with the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace mipo::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // In colour only on a terminal: a log (the test script's) gets plain text.
    RatioReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    struct Figure {
        double realNs = 0;         // real time per iteration, in nanoseconds
        double bytesPerSecond = 0; // 0 when the benchmark set no byte count
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            Figure f;
            f.realNs = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end())
                f.bytesPerSecond = it->second.value;
            figures_[run.benchmark_name()] = f;
        }
    }

    const Figure* find(const std::string& name) const
    {
        auto it = figures_.find(name);
        return it == figures_.end() ? nullptr : &it->second;
    }

    // "ours vs anchor": throughput in MB/s and how many times slower ours is.
    void printThroughputRatio(const std::string& ours, const std::string& anchor, double limit) const
    {
        const Figure* a = find(ours);
        const Figure* b = find(anchor);
        if (!a || !b || a->bytesPerSecond <= 0) {
            std::printf("ratio %s / %s: not measured\n", ours.c_str(), anchor.c_str());
            return;
        }
        const double ratio = b->bytesPerSecond / a->bytesPerSecond;
        std::printf("%-28s %9.1f MB/s   anchor %-28s %9.1f MB/s   anchor/ours %.2fx (target <= %.1fx)\n", ours.c_str(),
                    a->bytesPerSecond / 1e6, anchor.c_str(), b->bytesPerSecond / 1e6, ratio, limit);
    }

    // "ours vs anchor" by time per iteration.
    void printTimeRatio(const std::string& ours, const std::string& anchor, double limit) const
    {
        const Figure* a = find(ours);
        const Figure* b = find(anchor);
        if (!a || !b || b->realNs <= 0) {
            std::printf("ratio %s / %s: not measured\n", ours.c_str(), anchor.c_str());
            return;
        }
        std::printf("%-28s %12.3f ms   anchor %-28s %12.3f ms   ours/anchor %.2fx (target <= %.1fx)\n", ours.c_str(),
                    a->realNs / 1e6, anchor.c_str(), b->realNs / 1e6, a->realNs / b->realNs, limit);
    }

private:
    std::map<std::string, Figure> figures_;
};

} // namespace mipo::bench
