// The whole path as a user sees it: a private X server, the program started
// as a process with one file on its command line, and the time until the
// file's first frame is on the screen, found by polling the screen's pixels
// for the colour the file shows. ffplay on the same FLV files (Sorenson
// H.263 and H.264), under the same server and timed the same way, is the
// anchor. Printed side by side from one run:
// - the first launch in a fresh home, one fresh home per launch, the
//   subjects interleaved round by round: as after the set-up script (which
//   has the media framework list its plug-ins for the user), and with
//   nothing of the user's made at all;
// - the second launch: every launch shares one home, warmed by one launch
//   of each subject first, the subjects again interleaved round by round
//   (the benchmark table replays these rounds);
// - from the close (SIGTERM, which closes the window the ordinary way) to
//   the end of the process, for a video and a game played a moment;
// - a game's memory: the proportional set size (PSS) summed over the
//   program and every process under it, after 3 s and after 60 s of play.
// Timings depend on the machine's load (printed with them); memory does not,
// except that a library mapped by other programs too counts less.
#include "TestMedia.h"
#include "TinySwf.h"
#include "common/RatioReporter.h"
#include "support/RuntimeDir.h"
#include "support/XScreenColour.h"
#include "support/XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <cstring>
#include <signal.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

constexpr double kFlvTargetMs = 500;
constexpr double kGameTargetMs = 1000;
constexpr double kColdRatio = 1.2;  // first launch, ours / ffplay
constexpr double kWarmRatio = 1.0;  // second launch, ours / ffplay
constexpr double kCloseTargetMs = 200;
constexpr double kPssTargetMb = 250;
constexpr int kColdRounds = 3;
constexpr int kWarmRounds = 5;
constexpr int kPlayBeforeCloseMs = 1000;
const QColor kFlvColour(0xC0, 0x30, 0x90);
// At least this share of the screen in the file's colour counts as its first frame.
constexpr double kShownShare = 0.03;

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().split(' ').mid(0, 3).join(' ')) : QString();
}

double median(std::vector<double> v)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The process and every process under it, children first found through
// each thread's list.
std::vector<qint64> processTree(qint64 root)
{
    std::vector<qint64> all{root};
    for (size_t i = 0; i < all.size(); ++i) {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(all[i]);
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& child : children.readAll().split(' ')) {
                bool ok = false;
                const qint64 pid = child.trimmed().toLongLong(&ok);
                if (ok && std::find(all.begin(), all.end(), pid) == all.end())
                    all.push_back(pid);
            }
        }
    }
    return all;
}

struct Memory {
    double pssMb = -1;
    double ownMb = -1; // resident pages of the processes, each page counted once
    int processes = 0;
};

// The resident pages of the processes, each counted once however many of
// them map it: what the program and its processes hold together, whatever
// other programs share. -1 when the page frames cannot be read (not root).
double ownResidentMb(const std::vector<qint64>& pids)
{
    std::unordered_set<quint64> frames;
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    for (qint64 pid : pids) {
        QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
        QFile pagemap(QStringLiteral("/proc/%1/pagemap").arg(pid));
        if (!smaps.open(QIODevice::ReadOnly) || !pagemap.open(QIODevice::ReadOnly))
            continue;
        quint64 from = 0, to = 0;
        for (const QByteArray& line : smaps.readAll().split('\n')) {
            // A mapping's line starts with its address range; its fields
            // ("Rss:" ...) with a capital.
            const qsizetype dash = line.indexOf('-'), space = line.indexOf(' ');
            if (!line.isEmpty() && std::isxdigit(uchar(line[0])) && !std::isupper(uchar(line[0])) && dash > 0 && space > dash) {
                from = line.left(dash).toULongLong(nullptr, 16);
                to = line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16);
                continue;
            }
            if (!line.startsWith("Rss:") || line.mid(4).trimmed().startsWith("0 "))
                continue;
            // One 64-bit entry a page: bit 63 present, bits 0-54 the frame.
            if (!pagemap.seek(qint64(from / page * 8)))
                continue;
            const QByteArray entries = pagemap.read(qint64((to - from) / page * 8));
            for (qsizetype i = 0; i + 8 <= entries.size(); i += 8) {
                quint64 e;
                std::memcpy(&e, entries.constData() + i, 8);
                if (!(e >> 63))
                    continue;
                const quint64 frame = e & ((quint64(1) << 55) - 1);
                if (frame == 0)
                    return -1;
                frames.insert(frame);
            }
        }
    }
    return double(frames.size()) * double(page) / (1024 * 1024);
}

Memory memoryOf(qint64 root)
{
    Memory m{0, -1, 0};
    const std::vector<qint64> pids = processTree(root);
    m.ownMb = ownResidentMb(pids);
    for (qint64 pid : pids) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:")) {
                m.pssMb += line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024;
                ++m.processes;
                break;
            }
        }
    }
    return m;
}

struct Subject {
    std::string name;
    bool ours = false;
    QString file;
    QColor colour;
};

struct Run {
    double shownMs = -1; // launch to first frame on the screen; -1: never
    double closeMs = -1; // SIGTERM to the end of the process; -1: not measured
};

struct Launcher {
    XvfbServer xvfb{QStringLiteral("1024x768x24")};
    std::unique_ptr<XScreenColour> screen;
    QTemporaryDir files;
    QString program, ffplay;
    std::vector<Subject> subjects; // game, FLV, FLV H.264, ffplay FLV, ffplay FLV H.264
    QProcessEnvironment env;

    Launcher()
    {
        if (!xvfb.running() || !files.isValid())
            return;
        screen = std::make_unique<XScreenColour>(xvfb.display());
        program = files.filePath(QStringLiteral("mipoview"));
        // MIPO_LAUNCH_PROGRAM names another build to time (an older one, for a before-and-after).
        const QString built = qEnvironmentVariableIsSet("MIPO_LAUNCH_PROGRAM")
            ? qEnvironmentVariable("MIPO_LAUNCH_PROGRAM")
            : QStringLiteral(MIPO_BINARY_DIR "/src/app/mipoview");
        QFile::copy(built, program);
        const auto flv = [&](const char* name, const char* codec, QStringList extra) {
            return TestMedia::make(files.path(), QString::fromLatin1(name),
                                   QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                               QStringLiteral("color=c=0x%1:size=320x240:rate=25:duration=5")
                                                   .arg(kFlvColour.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')),
                                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                               QStringLiteral("sine=duration=5"), QStringLiteral("-c:v"),
                                               QString::fromLatin1(codec)}
                                       + extra + QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
        };
        const QString sorenson = flv("clip.flv", "flv1", {});
        const QString h264 = flv("clip-h264.flv", "libx264", {QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
        TinySwf game;
        const QString swf = files.filePath(QStringLiteral("game.swf"));
        QFile f(swf);
        if (f.open(QIODevice::WriteOnly))
            f.write(game.bytes());
        f.close();
        ffplay = QStandardPaths::findExecutable(QStringLiteral("ffplay"));
        if (sorenson.isEmpty() || h264.isEmpty())
            return;
        subjects = {{"game", true, swf, game.background},
                    {"FLV", true, sorenson, kFlvColour},
                    {"FLV H.264", true, h264, kFlvColour},
                    {"ffplay FLV", false, sorenson, kFlvColour},
                    {"ffplay FLV H.264", false, h264, kFlvColour}};

        env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"MIPO_TRACE", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("DISPLAY"), xvfb.display());
        env.insert(QStringLiteral("MIPO_NET_STATE"), QStringLiteral("0"));
        env.insert(QStringLiteral("MIPO_SITE_ROOT"), QStringLiteral("http://127.0.0.1:9"));
    }

    bool ready() const { return screen && screen->isOpen() && !subjects.empty(); }

    // What the set-up script does for the user who runs it: the media
    // framework lists its plug-ins in the user's cache.
    bool prepare(const QString& home)
    {
        QProcess p;
        QProcessEnvironment e = env;
        useHome(e, home);
        p.setProcessEnvironment(e);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(QStringLiteral(MIPO_SOURCE_DIR "/scripts/media-plugins"), {});
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }

    static void useHome(QProcessEnvironment& e, const QString& home)
    {
        e.insert(QStringLiteral("HOME"), home);
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        e.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        e.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        e.insert(QStringLiteral("MIPO_REGISTRY"), home + QStringLiteral("/registry"));
    }

    // Starts the subject in `home` and waits for its first frame. Our program
    // then plays `playMs` more and is closed by SIGTERM, timed to its end;
    // `whilePlaying` runs at the times given (ms after the first frame).
    // With MIPO_LAUNCH_TRACE set, our program traces its milestones and they
    // are printed with the time they arrived, next to the time on the screen.
    Run launch(const Subject& s, const QString& home, int playMs = 0,
               const std::vector<std::pair<int, std::function<void(qint64 pid)>>>& whilePlaying = {})
    {
        static const bool verbose = qEnvironmentVariableIsSet("MIPO_LAUNCH_TRACE");
        QProcess p;
        QProcessEnvironment e = env;
        useHome(e, home);
        if (verbose && s.ours)
            e.insert(QStringLiteral("MIPO_TRACE"), QStringLiteral("1"));
        p.setProcessEnvironment(e);
        p.setStandardOutputFile(QProcess::nullDevice());
        if (!verbose)
            p.setStandardErrorFile(QProcess::nullDevice());
        const QString exe = s.ours ? program : ffplay;
        const QStringList args = s.ours ? QStringList{s.file}
                                        : QStringList{QStringLiteral("-loglevel"), QStringLiteral("quiet"), s.file};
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
        while (shown && screen->share(s.colour) < kShownShare) {
            if (t.elapsed() > 20000)
                shown = false;
            else if (verbose)
                p.waitForReadyRead(2), readTrace();
            else
                QThread::msleep(2);
        }
        Run run;
        run.shownMs = shown ? double(t.nsecsElapsed()) / 1e6 : -1;
        if (verbose)
            std::printf("    %7.1f ms  on the screen (%s %s)\n", run.shownMs, s.name.c_str(), qPrintable(home));
        const bool timedClose = shown && s.ours && p.state() == QProcess::Running;
        if (timedClose) {
            QElapsedTimer played;
            played.start();
            for (const auto& [atMs, what] : whilePlaying) {
                while (played.elapsed() < atMs && p.state() == QProcess::Running)
                    p.waitForFinished(std::max(1, int(atMs - played.elapsed())));
                what(p.processId());
            }
            while (played.elapsed() < playMs && p.state() == QProcess::Running)
                p.waitForFinished(std::max(1, int(playMs - played.elapsed())));
        }
        QElapsedTimer closing;
        closing.start();
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished(5000);
        } else if (timedClose) {
            run.closeMs = double(closing.nsecsElapsed()) / 1e6;
        }
        // The next launch starts on an empty screen.
        (void)screen->waitFor(Qt::black, 0.99, 5000, 10);
        return run;
    }
};

Launcher& launcher()
{
    static Launcher l;
    return l;
}

// Every figure of the run, measured before the benchmark table is made.
struct Figures {
    std::map<std::string, std::vector<double>> cold, bare, warm, close;
    Memory early, late; // game after 3 s and after 60 s of play
    double gameCloseAfterPlayMs = -1;
    QString loadBefore, loadAfter;
};

Figures& figures()
{
    static Figures f;
    return f;
}

void measureAll()
{
    Launcher& l = launcher();
    Figures& f = figures();
    f.loadBefore = loadAverage();
    const bool haveFfplay = !l.ffplay.isEmpty();
    auto skip = [&](const Subject& s) { return !s.ours && !haveFfplay; };

    // First launches: a fresh home each, the subjects (the game aside)
    // interleaved; ours as after the set-up and bare, ffplay needs neither.
    for (int round = 0; round < kColdRounds; ++round) {
        for (const Subject& s : l.subjects) {
            if (s.name == "game" || skip(s))
                continue;
            QTemporaryDir home;
            if (!s.ours) {
                f.cold[s.name].push_back(l.launch(s, home.path()).shownMs);
                continue;
            }
            if (l.prepare(home.path()))
                f.cold[s.name].push_back(l.launch(s, home.path()).shownMs);
            QTemporaryDir bare;
            f.bare[s.name].push_back(l.launch(s, bare.path()).shownMs);
        }
    }

    // Second launches: one home, warmed by one launch of each subject.
    QTemporaryDir home;
    for (const Subject& s : l.subjects) {
        if (!skip(s))
            (void)l.launch(s, home.path());
    }
    for (int round = 0; round < kWarmRounds; ++round) {
        for (const Subject& s : l.subjects) {
            if (skip(s))
                continue;
            const Run r = l.launch(s, home.path(), s.ours ? kPlayBeforeCloseMs : 0);
            f.warm[s.name].push_back(r.shownMs);
            if (s.ours)
                f.close[s.name].push_back(r.closeMs);
        }
    }

    // A game played for a minute.
    const Run r = l.launch(l.subjects.front(), home.path(), 60000,
                           {{3000, [&](qint64 pid) { f.early = memoryOf(pid); }},
                            {60000, [&](qint64 pid) { f.late = memoryOf(pid); }}});
    f.gameCloseAfterPlayMs = r.closeMs;
    f.loadAfter = loadAverage();
}

// The benchmark table replays the second launches, one iteration a round.
void replay(benchmark::State& state, const std::string& name)
{
    if (!launcher().ready()) {
        state.SkipWithError("no private X server or no test media");
        return;
    }
    const std::vector<double>& samples = figures().warm[name];
    if (samples.empty()) {
        state.SkipWithError("not installed");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        const double ms = samples[i++ % samples.size()];
        if (ms < 0) {
            state.SkipWithError("the first frame never showed");
            return;
        }
        state.SetIterationTime(ms / 1000);
    }
}

void BM_LaunchGame(benchmark::State& state) { replay(state, "game"); }
void BM_LaunchFlv(benchmark::State& state) { replay(state, "FLV"); }
void BM_LaunchFlvH264(benchmark::State& state) { replay(state, "FLV H.264"); }
void BM_LaunchFfplayFlv(benchmark::State& state) { replay(state, "ffplay FLV"); }
void BM_LaunchFfplayFlvH264(benchmark::State& state) { replay(state, "ffplay FLV H.264"); }

BENCHMARK(BM_LaunchGame)->Iterations(kWarmRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchFlv)->Iterations(kWarmRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchFlvH264)->Iterations(kWarmRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchFfplayFlv)->Iterations(kWarmRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchFfplayFlvH264)->Iterations(kWarmRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ours beside ffplay; a limit of 0 prints the ratio without a target.
void printRatioRow(const char* what, double ours, double anchor, double limit)
{
    if (ours < 0 || anchor <= 0) {
        std::printf("  %-10s %8.1f ms   ffplay %8.1f ms   not measured\n", what, ours, anchor);
        return;
    }
    if (limit <= 0) {
        std::printf("  %-10s %8.1f ms   ffplay %8.1f ms   ours/ffplay %.2fx\n", what, ours, anchor, ours / anchor);
        return;
    }
    std::printf("  %-10s %8.1f ms   ffplay %8.1f ms   ours/ffplay %.2fx (target <= %.1fx)%s\n", what, ours, anchor,
                ours / anchor, limit, ours / anchor <= limit ? "" : "   MISSED");
}

void printFigures()
{
    const Figures& f = figures();
    auto cold = [&](const std::string& n) { return median(f.cold.count(n) ? f.cold.at(n) : std::vector<double>{}); };
    auto bare = [&](const std::string& n) { return median(f.bare.count(n) ? f.bare.at(n) : std::vector<double>{}); };
    auto warm = [&](const std::string& n) { return median(f.warm.count(n) ? f.warm.at(n) : std::vector<double>{}); };
    auto close = [&](const std::string& n) { return median(f.close.count(n) ? f.close.at(n) : std::vector<double>{}); };
    auto mark = [](double value, double limit) { return value >= 0 && value < limit ? "" : "   MISSED"; };

    std::printf("\nload average before %s, after %s\n", qPrintable(f.loadBefore), qPrintable(f.loadAfter));
    std::printf("first launch in a fresh home, to the first frame on the screen (median of %d, subjects interleaved),\n"
                "after the set-up made the media framework's plug-in list for the user:\n",
                kColdRounds);
    printRatioRow("FLV", cold("FLV"), cold("ffplay FLV"), kColdRatio);
    printRatioRow("FLV H.264", cold("FLV H.264"), cold("ffplay FLV H.264"), kColdRatio);
    std::printf("  with nothing made for the user (the framework lists its plug-ins as the video starts):\n");
    printRatioRow("FLV", bare("FLV"), cold("ffplay FLV"), 0);
    printRatioRow("FLV H.264", bare("FLV H.264"), cold("ffplay FLV H.264"), 0);
    std::printf("second launch (median of %d, subjects interleaved):\n", kWarmRounds);
    printRatioRow("FLV", warm("FLV"), warm("ffplay FLV"), kWarmRatio);
    printRatioRow("FLV H.264", warm("FLV H.264"), warm("ffplay FLV H.264"), kWarmRatio);
    std::printf("  %-10s %8.1f ms   target < %.0f ms%s\n", "game", warm("game"), kGameTargetMs,
                mark(warm("game"), kGameTargetMs));
    std::printf("  FLV target < %.0f ms: %s\n", kFlvTargetMs,
                warm("FLV") >= 0 && warm("FLV") < kFlvTargetMs && warm("FLV H.264") < kFlvTargetMs ? "met" : "MISSED");
    std::printf("close (SIGTERM) to the end of the process, after %d ms of play (median of %d):\n", kPlayBeforeCloseMs,
                kWarmRounds);
    for (const char* n : {"FLV", "FLV H.264", "game"})
        std::printf("  %-10s %8.1f ms   target < %.0f ms%s\n", n, close(n), kCloseTargetMs, mark(close(n), kCloseTargetMs));
    std::printf("  %-10s %8.1f ms   (after 60 s of play)%s\n", "game", f.gameCloseAfterPlayMs,
                mark(f.gameCloseAfterPlayMs, kCloseTargetMs));
    std::printf("a game's memory, PSS summed over the program and its processes (a library page that other\n"
                "programs map too counts less: a busy machine gives less), and their own pages counted once:\n");
    for (const auto& [when, m] : {std::pair{" 3", f.early}, std::pair{"60", f.late}})
        std::printf("  after %s s of play %7.1f MB in %d processes   target <= %.0f MB%s   own pages %7.1f MB\n", when,
                    m.pssMb, m.processes, kPssTargetMb, m.pssMb >= 0 && m.pssMb <= kPssTargetMb ? "" : "   MISSED", m.ownMb);
}

} // namespace

int main(int argc, char** argv)
{
    usePrivateRuntimeDir();
    usePrivateCacheDir();
    usePrivateConfigDir();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (launcher().ready())
        measureAll();
    mipo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printFigures();
    benchmark::Shutdown();
    return 0;
}
