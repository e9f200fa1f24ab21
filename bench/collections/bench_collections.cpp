// Compiling and extracting collections against plainly copying the same bytes,
// and opening a large collection, which must read only the head of the file.
#include "collections/AlbumInfo.h"
#include "collections/CollectionFile.h"
#include "collections/CollectionWriter.h"
#include "collections/MipReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <memory>
#include <unistd.h>

using namespace mipo::collections;

namespace {

constexpr int ItemCount = 20;
constexpr int64_t ItemSize = 50 << 20;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Twenty item files of 50 MB and their project, made once for the whole run.
struct Inputs {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/bench_collections-XXXXXX")};
    QStringList items;
    AlbumInfo project;

    Inputs()
    {
        QByteArray block(ItemSize, Qt::Uninitialized);
        uint32_t x = 2463534242u;
        for (qsizetype i = 0; i < block.size(); i += 4) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            std::memcpy(block.data() + i, &x, 4);
        }
        project.name = QStringLiteral("基准合集");
        for (int i = 0; i < ItemCount; ++i) {
            const QString path = dir.filePath(QStringLiteral("item%1.swf").arg(i));
            block[0] = static_cast<char>(i);
            QFile file(path);
            // Flushed now so that their write-back does not slow whichever
            // side happens to run first.
            if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size() || !file.flush()
                || ::fdatasync(file.handle()) != 0)
                std::abort();
            items << path;
            project.items << QStringLiteral("单曲%1||%2||介绍||").arg(i).arg(path);
        }
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

Inputs& inputs()
{
    static Inputs in;
    return in;
}

// The anchor: the same bytes read and written in 1 MB blocks with nothing else
// to do, as cat would.
int64_t plainCopy(const QStringList& sources, int64_t offset, int64_t length, const QString& target)
{
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::unique_ptr<char[]> buffer(new char[1 << 20]);
    int64_t total = 0;
    for (const QString& source : sources) {
        const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY);
        ::lseek(in, offset, SEEK_SET);
        int64_t left = length < 0 ? INT64_MAX : length;
        while (left > 0) {
            const ssize_t got = ::read(in, buffer.get(), static_cast<size_t>(std::min<int64_t>(left, 1 << 20)));
            if (got <= 0)
                break;
            if (::write(out, buffer.get(), static_cast<size_t>(got)) != got)
                std::abort();
            total += got;
            left -= got;
        }
        ::close(in);
    }
    ::close(out);
    return total;
}

void report(benchmark::State& state, double bytes, double ours, double copy)
{
    state.counters["ours_MBps"] = bytes / ours / 1e6;
    state.counters["copy_MBps"] = bytes / copy / 1e6;
    state.counters["ratio"] = copy / ours; // our throughput over the copy's; the target is 0.7 or more
}

// The machine is shared and the page cache writes back behind our backs, so
// each side runs in both orders and keeps its best time. Each side's output
// from the round before is deleted outside the timing: replacing a large file
// makes the file system flush it, which would time the disk, not the copy.
template <typename Ours, typename Copy>
void bestOfBothOrders(int rounds, const QStringList& outputs, Ours ours, Copy copy, double& oursBest, double& copyBest)
{
    oursBest = copyBest = 1e30;
    for (int r = 0; r < rounds; ++r) {
        for (int side = 0; side < 2; ++side) {
            const bool copying = (side + r) % 2 == 0;
            for (const QString& output : outputs)
                QFile::remove(output);
            const auto start = Clock::now();
            copying ? copy() : ours();
            const double t = secondsSince(start);
            double& best = copying ? copyBest : oursBest;
            best = std::min(best, t);
        }
    }
}

void BM_CompileVsPlainCopy(benchmark::State& state)
{
    Inputs& in = inputs();
    const QString target = in.path(QStringLiteral("bench.mip"));
    const QString copy = in.path(QStringLiteral("copy.bin"));
    // One untimed copy first: the first large write of a process is slow for
    // reasons of the system's own, and it should not flatter either side.
    plainCopy(in.items, 0, -1, copy);
    double ours = 0, plain = 0;
    for (auto _ : state) {
        bestOfBothOrders(
            3, {copy, target},
            [&] {
                const auto result = CollectionWriter::Write(in.project, target);
                if (!result.ok)
                    state.SkipWithError(result.message.toStdString().c_str());
            },
            [&] {
                if (plainCopy(in.items, 0, -1, copy) != ItemCount * ItemSize)
                    state.SkipWithError("plain copy fell short");
            },
            ours, plain);
    }
    QFile::remove(copy);
    if (!QFile::exists(target))
        CollectionWriter::Write(in.project, target); // the benchmarks below read it
    report(state, double(ItemCount * ItemSize), ours, plain);
}

void BM_ExtractVsPlainCopy(benchmark::State& state)
{
    Inputs& in = inputs();
    const QString mip = in.path(QStringLiteral("bench.mip"));
    if (!QFile::exists(mip) && !CollectionWriter::Write(in.project, mip).ok)
        state.SkipWithError("cannot compile the collection");
    CollectionFile file;
    if (!file.open(mip))
        state.SkipWithError("cannot open the collection");
    const int item = ItemCount / 2;
    const int64_t offset = file.index().offset(file.index().itemEntry(item));
    QDir().mkpath(in.path(QStringLiteral("work")));
    double ours = 0, plain = 0;
    for (auto _ : state) {
        bestOfBothOrders(
            5, {in.path(QStringLiteral("copy.swf")), in.path(QStringLiteral("work/qorMipFile_%1.swf").arg(item + 1))},
            [&] {
                ItemCacheKeys fresh; // no reuse: every round extracts
                const MipItemPlay play = PlayMipItem(mip, item + 1, fresh, in.path(QStringLiteral("work")));
                if (play.status != MipItemPlay::Status::Ready)
                    state.SkipWithError(play.message.toStdString().c_str());
            },
            [&] { plainCopy({mip}, offset, ItemSize, in.path(QStringLiteral("copy.swf"))); }, ours, plain);
    }
    report(state, double(ItemSize), ours, plain);
}

void BM_OpenLargeCollection(benchmark::State& state)
{
    Inputs& in = inputs();
    const QString mip = in.path(QStringLiteral("bench.mip"));
    if (!QFile::exists(mip) && !CollectionWriter::Write(in.project, mip).ok)
        state.SkipWithError("cannot compile the collection");
    for (auto _ : state) {
        CollectionFile file;
        if (!file.open(mip))
            state.SkipWithError("cannot open the collection");
        benchmark::DoNotOptimize(file.albumInfoText());
    }
    state.counters["file_MB"] = double(QFileInfo(mip).size()) / 1e6;
    state.counters["target_ms"] = 10;
}

} // namespace

BENCHMARK(BM_CompileVsPlainCopy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExtractVsPlainCopy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenLargeCollection)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The run needs the inputs, two collections and two plain copies at once.
    constexpr unsigned long long needed = 3ull << 30;
    struct statvfs fs { };
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    if (::statvfs(tmp.constData(), &fs) == 0 && static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < needed) {
        std::printf("bench_collections: skipped, %s has less than 3 GB free\n", tmp.constData());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
