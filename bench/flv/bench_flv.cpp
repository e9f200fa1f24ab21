// Joining ten FLV segments of 50 MB against cat of the same files into one
// file, and, for reference, ffmpeg's concat demuxer copying them.
#include "web/qorFlv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace mipo::web;

namespace {

constexpr int SegmentCount = 10;
constexpr qint64 SegmentSize = 50 << 20;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void appendBe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// One tag with its trailing PreviousTagSize.
void appendTag(QByteArray& out, quint8 type, const char* data, quint32 size, quint32 timestamp)
{
    out.append(char(type));
    appendBe(out, size, 3);
    appendBe(out, timestamp & 0xFFFFFF, 3);
    out.append(char(timestamp >> 24));
    appendBe(out, 0, 3);
    out.append(data, size);
    appendBe(out, 11 + size, 4);
}

// Ten segments of one made-up video: the FLV header, an onMetaData tag with
// the duration, then video and audio tags of 200 bytes to 64 KB, a picture every 40 ms,
// each segment's times starting at 0.
struct Inputs {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/bench_flv-XXXXXX")};
    QStringList segments;
    qint64 bytes = 0;

    Inputs()
    {
        QByteArray noise(1 << 16, Qt::Uninitialized);
        uint32_t x = 2463534242u;
        for (char& c : noise) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        for (int s = 0; s < SegmentCount; ++s) {
            QByteArray file("FLV\x01\x05\x00\x00\x00\x09\x00\x00\x00\x00", 13);
            const qsizetype metaAt = file.size();
            QByteArray meta("\x02\x00\x0AonMetaData\x08\x00\x00\x00\x01\x00\x08"
                            "duration\x00",
                            29);
            meta.append(8, '\0');           // filled in below
            meta.append("\x00\x00\x09", 3); // the array's end
            appendTag(file, 18, meta.constData(), quint32(meta.size()), 0);
            quint32 t = 0;
            while (file.size() < SegmentSize - (1 << 16) - 64) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                const quint32 size = 200 + x % ((1 << 16) - 200);
                const bool video = (x >> 20) % 3 != 0;
                QByteArray data = noise.left(size);
                // A Sorenson H.263 inter frame with its picture header (320 x 240),
                // or MP3 at 44 kHz.
                static const char h263[] = "\x22\x00\x00\x80\x02\xA0\x80";
                if (video)
                    data.replace(0, 7, QByteArray(h263, 7));
                else
                    data[0] = '\x2E';
                appendTag(file, video ? 9 : 8, data.constData(), size, t);
                if (video)
                    t += 40;
            }
            const double seconds = t / 1000.0;
            char duration[8];
            qToBigEndian(seconds, duration);
            file.replace(metaAt + 11 + 29, 8, QByteArray(duration, 8));
            const QString path = dir.filePath(QStringLiteral("seg_%1.flv").arg(s + 1, 2, 10, QLatin1Char('0')));
            QFile out(path);
            // Flushed now so that their write-back does not slow whichever side runs first.
            if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.flush()
                || ::fdatasync(out.handle()) != 0)
                std::abort();
            segments << path;
            bytes += file.size();
        }
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

Inputs& inputs()
{
    static Inputs in;
    return in;
}

bool catInto(const QStringList& files, const QString& output)
{
    QProcess cat;
    cat.setStandardOutputFile(output);
    cat.start(QStringLiteral("cat"), files);
    return cat.waitForFinished(-1) && cat.exitStatus() == QProcess::NormalExit && cat.exitCode() == 0;
}

// The machine is shared and the page cache writes back behind our backs, so
// each side runs in both orders and keeps its best time. Both outputs are
// deleted outside the timing: replacing a large file makes the file system
// flush it, which would time the disk, not the join.
template <typename Ours, typename Cat>
void bestOfBothOrders(int rounds, const QStringList& outputs, Ours ours, Cat cat, double& oursBest, double& catBest)
{
    oursBest = catBest = 1e30;
    for (int r = 0; r < rounds; ++r) {
        for (int side = 0; side < 2; ++side) {
            const bool catting = (side + r) % 2 == 0;
            for (const QString& output : outputs)
                QFile::remove(output);
            const auto start = Clock::now();
            catting ? cat() : ours();
            const double t = secondsSince(start);
            double& best = catting ? catBest : oursBest;
            best = std::min(best, t);
        }
    }
}

double oursMBps = 0, catMBps = 0;

void BM_JoinVsCat(benchmark::State& state)
{
    Inputs& in = inputs();
    const QString joined = in.path(QStringLiteral("joined.flv"));
    const QString catted = in.path(QStringLiteral("cat.flv"));
    // One untimed cat first: the first large write of a process is slow for
    // reasons of the system's own, and it should not flatter either side.
    catInto(in.segments, catted);
    double ours = 0, plain = 0;
    for (auto _ : state) {
        bestOfBothOrders(
            3, {joined, catted},
            [&] {
                if (!qorFlv::JoinFlvFiles(in.segments, joined))
                    state.SkipWithError("the join failed");
            },
            [&] {
                if (!catInto(in.segments, catted))
                    state.SkipWithError("cat failed");
            },
            ours, plain);
    }
    QFile::remove(joined);
    QFile::remove(catted);
    oursMBps = double(in.bytes) / ours / 1e6;
    catMBps = double(in.bytes) / plain / 1e6;
    state.counters["ours_MBps"] = oursMBps;
    state.counters["cat_MBps"] = catMBps;
    state.counters["ratio"] = plain / ours; // our throughput over cat's; the target is 0.7 or more
}

// ffmpeg's concat demuxer with stream copy on the same segments, once; no target.
void ffmpegConcat()
{
    Inputs& in = inputs();
    const QString list = in.path(QStringLiteral("list.txt"));
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QString& s : in.segments)
        file.write("file '" + QFile::encodeName(s) + "'\n");
    file.close();
    const QString out = in.path(QStringLiteral("ffmpeg.flv"));
    QProcess ffmpeg;
    QElapsedTimer timer;
    timer.start();
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-y", "-loglevel", "error", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy", out});
    const bool ok = ffmpeg.waitForStarted() && ffmpeg.waitForFinished(-1) && ffmpeg.exitStatus() == QProcess::NormalExit
        && ffmpeg.exitCode() == 0;
    const double seconds = timer.elapsed() / 1000.0;
    if (ok)
        std::printf("ffmpeg -f concat -c copy: %.3f s, %.1f MB/s (no target)\n", seconds, double(in.bytes) / seconds / 1e6);
    else
        std::printf("ffmpeg -f concat -c copy: did not accept the segments (%s)\n",
                    ffmpeg.readAllStandardError().trimmed().split('\n').value(0).constData());
    QFile::remove(out);
}

} // namespace

BENCHMARK(BM_JoinVsCat)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // The segments and one output at a time.
    constexpr unsigned long long needed = 2ull << 30;
    struct statvfs fs { };
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    if (::statvfs(tmp.constData(), &fs) == 0 && static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < needed) {
        std::printf("bench_flv: skipped, %s has less than 2 GB free\n", tmp.constData());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (oursMBps > 0) {
        std::printf("JoinFlvFiles %.1f MB/s, cat %.1f MB/s, ours/cat %.2f (target >= 0.7)\n", oursMBps, catMBps,
                    oursMBps / catMBps);
        ffmpegConcat();
    }
    return 0;
}
