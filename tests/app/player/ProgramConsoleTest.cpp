// The real program on a private X server, as a user runs it from a terminal:
// an ordinary run plays a game and a video without a word on the console;
// with MIPO_TRACE=1 it says what it did.
#include "../../platform_media/flash/TestMedia.h"
#include "../../platform_media/flash/TinySwf.h"
#include "support/FileEvents.h"
#include "support/WaitUntil.h"
#include "support/XScreenColour.h"
#include "support/XvfbServer.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <gtest/gtest.h>

#include <signal.h>
#include <memory>
#include <unistd.h>

namespace {

const QColor kVideoColour(0xC0, 0x30, 0x90);
// The video's last picture: its end shows on the screen, and the end of the
// stream follows it within a frame.
const QColor kVideoEndColour(0x30, 0xC0, 0xC0);

// Reads of the emulator's files by a program that uses a folder of them
// beside it: every page of a game, the one kept for the next game included,
// reads the emulator's compiled code from there (a file ending ".wasm") once.
class EmulatorReads {
public:
    // Gives the program at `programFolder` an emulator folder of its own,
    // linked to the build's files, and watches it.
    explicit EmulatorReads(const QString& programFolder)
    {
        const QString source = QStringLiteral(MIPO_SOURCE_DIR "/node_modules/@ruffle-rs/ruffle");
        const QString folder = programFolder + QStringLiteral("/ruffle");
        QDir().mkpath(folder);
        for (const QString& name : QDir(source).entryList(QDir::Files)) {
            // A hard link where it can be, for want of 30 MB copied; the
            // program takes no symbolic link out of its emulator folder.
            const QString from = source + '/' + name, to = folder + '/' + name;
            if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
                QFile::copy(from, to);
        }
        events_ = std::make_unique<FileEvents>(folder, IN_CLOSE_NOWRITE);
        ready_ = events_->watching() && QFile::exists(folder + QStringLiteral("/ruffle.js"));
    }

    bool ready() const { return ready_; }
    // How often the compiled code has been read to its end so far.
    int codeReads()
    {
        for (const FileEvents::Event& event : events_->take())
            codeReads_ += event.name.endsWith(".wasm") ? 1 : 0;
        return codeReads_;
    }

private:
    std::unique_ptr<FileEvents> events_; // once the folder is there
    bool ready_ = false;
    int codeReads_ = 0;
};

class ProgramConsole : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.running()) << "Xvfb did not start";
        ASSERT_TRUE(home.isValid());
        QFile::copy(QStringLiteral(MIPO_BINARY_DIR "/src/app/mipoview"), home.filePath("mipoview"));
        game = home.filePath("game.swf");
        QFile f(game);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(swf.bytes());
        f.close();
        video = TestMedia::make(home.path(), "clip.flv",
                                {"-f", "lavfi", "-i", "color=c=0xC03090:size=320x240:rate=25:duration=4", "-f", "lavfi", "-i",
                                 "color=c=0x30C0C0:size=320x240:rate=25:duration=0.04", "-f", "lavfi", "-i", "sine=duration=4",
                                 "-filter_complex", "[0:v][1:v]concat=n=2:v=1[v]", "-map", "[v]", "-map", "2:a", "-c:v", "flv1",
                                 "-c:a", "libmp3lame"});
        ASSERT_FALSE(video.isEmpty());
    }

    // Starts the program with the file, waits until `done` holds, ends it by
    // SIGTERM and answers everything it wrote on stderr.
    QString run(const QString& file, bool traced, const std::function<bool(const QString& err)>& done, bool online = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("MIPO_TRACE");
        if (traced)
            env.insert("MIPO_TRACE", "1");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", xvfb.display());
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("MIPO_REGISTRY", home.filePath("registry"));
        env.insert("MIPO_NET_STATE", online ? "1" : "0");
        env.insert("MIPO_SITE_ROOT", "http://127.0.0.1:9");
        if (!cacheHome.isEmpty())
            env.insert("XDG_CACHE_HOME", cacheHome);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(home.filePath("mipoview"), {file});
        EXPECT_TRUE(p.waitForStarted());
        pid = p.processId();
        QString err;
        bool reached = false;
        waitUntil(
            [&] {
                err += QString::fromUtf8(p.readAllStandardError());
                reached = done(err);
                return reached || p.state() != QProcess::Running;
            },
            40000);
        EXPECT_TRUE(reached) << err.toStdString();
        engineProcessAtClose = false;
        ::kill(pid_t(p.processId()), SIGTERM);
        waitUntil(
            [&] {
                engineProcessAtClose = engineProcessAtClose || hasEngineChild(pid);
                return p.state() == QProcess::NotRunning;
            },
            20000);
        EXPECT_EQ(p.state(), QProcess::NotRunning);
        return err + QString::fromUtf8(p.readAllStandardError());
    }

    XvfbServer xvfb{QStringLiteral("1024x768x24")};
    XScreenColour screen{xvfb.display()};
    QTemporaryDir home;
    TinySwf swf;
    QString game, video;
    qint64 pid = 0; // of the program run() started last
    QString cacheHome; // the user's cache folder, when not the test runs' own
    // A web engine process of the program's was seen between SIGTERM and its end (last run).
    bool engineProcessAtClose = false;

    // The processes under `root` that a web engine zygote started: its renderers.
    static int renderers(qint64 root)
    {
        const std::map<qint64, Process> all = processes();
        const auto under = [&](qint64 pid) {
            for (auto p = all.find(pid); p != all.end() && p->first > 1; p = all.find(p->second.parent)) {
                if (p->second.parent == root)
                    return true;
            }
            return false;
        };
        int count = 0;
        for (const auto& [pid, p] : all) {
            const auto parent = all.find(p.parent);
            if (parent != all.end() && parent->second.zygote && under(pid))
                ++count;
        }
        return count;
    }

private:
    struct Process {
        qint64 parent = 0;
        bool engine = false; // one of the web engine's processes
        bool zygote = false; // a web engine zygote
    };

    static std::map<qint64, Process> processes()
    {
        std::map<qint64, Process> all;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry)), cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
            if (!number || !stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
                continue;
            // "pid (comm) state ppid ..."
            const QByteArray line = stat.readAll();
            const QList<QByteArray> rest = line.mid(line.lastIndexOf(") ") + 2).split(' ');
            if (rest.size() > 1)
                all[pid] = {rest[1].toLongLong(), line.contains("(QtWebEngineProc"),
                                           cmdline.readAll().contains("--type=zygote")};
        }
        return all;
    }

    static bool hasEngineChild(qint64 parent)
    {
        for (const auto& [pid, p] : processes()) {
            if (p.parent == parent && p.engine)
                return true;
        }
        return false;
    }
};

// Whether the running program has the web engine's library mapped.
bool webEngineMapped(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

} // namespace

// Each file runs until all it sets off has happened: the video to its last
// picture, the game until both its page and the page kept for the next game
// have read the emulator's code (the kept page reads it once it has loaded,
// the last of what a game starts).
TEST_F(ProgramConsole, AnOrdinaryRunSaysNothingOnTheConsole)
{
    EmulatorReads reads(home.path());
    ASSERT_TRUE(reads.ready()) << "no emulator folder to watch beside the program";
    const struct {
        QString file;
        std::function<bool()> done;
    } runs[] = {
        {game, [&] { return screen.share(swf.background) > 0.03 && reads.codeReads() >= 2; }},
        {video, [&] { return screen.share(kVideoEndColour) > 0.03; }},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.file.toStdString());
        const QString err = run(r.file, false, [&](const QString&) { return r.done(); });
        EXPECT_EQ(err, QString());
    }
}

// A video start neither links nor starts the web engine (its libraries and
// its drawing set-up cost the video's first frame), also online, where
// start-up sends the main pane to the logout page and at once to a blank
// one, nor when it ends (the logout page is left to an engine already
// running); a game start loads it before the window, as ever.
TEST_F(ProgramConsole, OnlyAGameStartLoadsTheWebEngine)
{
    const struct {
        QString file;
        bool online;
        QColor colour;
        bool engine;
    } runs[] = {{video, false, kVideoColour, false}, {video, true, kVideoColour, false}, {game, false, swf.background, true}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.file.toStdString() + (r.online ? " online" : " offline"));
        bool mapped = !r.engine;
        run(
            r.file, true,
            [&](const QString& err) {
                if (!err.contains("mipoview: first frame shown") || screen.share(r.colour) < 0.03)
                    return false;
                mapped = webEngineMapped(pid);
                return true;
            },
            r.online);
        EXPECT_EQ(mapped, r.engine);
        if (!r.engine) {
            EXPECT_FALSE(engineProcessAtClose);
        }
    }
}

// The page kept warm for the next game shares the playing game's renderer
// process (and its copy of the emulator's compiled code): a renderer of its
// own costs near two hundred megabytes. Counted once the kept page has
// loaded, so that a page of its own would be counted too.
TEST_F(ProgramConsole, AGameAndThePageKeptForTheNextShareOneRenderer)
{
    int count = 0;
    run(game, true, [&](const QString& err) {
        if (!err.contains("mipoview: first frame shown") || !err.contains("mipoview: next game's page loaded"))
            return false;
        count = renderers(pid);
        return true;
    });
    EXPECT_EQ(count, 1);
}

// The set-up has the media framework list its plug-ins for the user running
// it; the user's first video then starts from that list, which the framework
// leaves as it is, instead of waiting while the framework makes it.
TEST_F(ProgramConsole, TheSetUpListsTheMediaPlugInsBeforeTheFirstVideo)
{
    cacheHome = home.filePath("cache");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CACHE_HOME", cacheHome);
    QProcess setUp;
    setUp.setProcessEnvironment(env);
    setUp.start(QStringLiteral(MIPO_SOURCE_DIR "/scripts/media-plugins"), {});
    ASSERT_TRUE(setUp.waitForFinished(60000));
    ASSERT_EQ(setUp.exitCode(), 0) << setUp.readAllStandardError().toStdString();
    const QFileInfoList lists =
        QDir(cacheHome + "/gstreamer-1.0").entryInfoList({QStringLiteral("registry.*.bin")}, QDir::Files);
    ASSERT_EQ(lists.size(), 1) << "the set-up made no plug-in list in the user's cache";
    const QDateTime made = lists[0].lastModified();

    run(video, true, [](const QString& err) { return err.contains("mipoview: first frame shown"); });
    QFileInfo after(lists[0].filePath());
    EXPECT_TRUE(after.exists());
    EXPECT_EQ(after.lastModified(), made) << "the first video made the list again";
}

TEST_F(ProgramConsole, ATracedRunSaysWhatItPlayedAndWhatItCouldNot)
{
    const QString played = run(video, true, [](const QString& err) { return err.contains("mipoview: first frame shown"); });
    EXPECT_TRUE(played.contains("mipoview: window shown\n")) << played.toStdString();

    // A game the program refuses, and one the emulator gives up on: the
    // line names the file and says why.
    QFile broken(home.filePath("broken.swf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray("CWS\x0a\x00\x10\x00\x00", 8) + QByteArray(4096, '\x5a'));
    broken.close();
    const struct {
        QString file;
        QString why; // how the reason starts
    } games[] = {
        {home.filePath("missing.swf"), "missing\n"},
        {broken.fileName(), "the emulator gave up: "},
    };
    for (const auto& g : games) {
        SCOPED_TRACE(g.file.toStdString());
        const QString refused =
            run(g.file, true, [&](const QString& err) { return err.contains("mipoview: game not played: "); });
        EXPECT_TRUE(refused.contains("mipoview: game not played: " + g.file + ": " + g.why)) << refused.toStdString();
        // The web engine's dump of its graphics settings is not among what a trace shows.
        EXPECT_FALSE(refused.contains("Init Parameters")) << refused.toStdString();
    }
}
