#include "FlashTestSupport.h"
#include "TinySwf.h"
#include "platform/media/MissingGameControl.h"
#include "support/FileCases.h"
#include "support/WaitUntil.h"

#include "platform/webengine/FlashUrlScheme.h"
#include "platform/webengine/RuffleBridge.h"
#include "platform/webengine/RuffleFlashControl.h"
#include "platform/webengine/RufflePages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <utility>

using mipo::platform::RuffleFlashControl;

// Without the emulator's files a game cannot start: the player area says
// why and the control reports the failure, instead of staying black. Runs
// before any game has warmed up a spare page that already holds the emulator.
TEST(RuffleFlashControl, AMissingEmulatorIsSaidInThePlayerArea)
{
    mipo::platform::FlashUrlScheme::registerScheme();
    ASSERT_FALSE(mipo::platform::RufflePages::hasSpare());
    QTemporaryDir dir;
    const QByteArray old = qgetenv("MIPO_RUFFLE_DIR");
    qputenv("MIPO_RUFFLE_DIR", QFile::encodeName(dir.filePath("no-emulator")));
    const QString path = dir.filePath("game.swf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TinySwf().bytes());
    }
    FlashStage stage;
    stage.create(RuffleFlashControl::ProgId);
    auto* control = static_cast<RuffleFlashControl*>(stage.control());
    QSignalSpy failed(control, &RuffleFlashControl::loadFailed);
    control->LoadMovie(0, path);
    const bool reported = waitUntil([&] { return !failed.isEmpty(); }, 20000);
    // The page's text arrives later, possibly after this test is over.
    auto text = std::make_shared<QString>();
    control->webView()->page()->toPlainText([text](const QString& t) { *text = t; });
    (void)waitUntil([&] { return !text->isEmpty(); }, 5000);
    if (old.isNull())
        qunsetenv("MIPO_RUFFLE_DIR");
    else
        qputenv("MIPO_RUFFLE_DIR", old);
    EXPECT_TRUE(reported);
    EXPECT_TRUE(text->contains("找不到 Flash 播放组件")) << text->toStdString();
    EXPECT_TRUE(stage.events().empty());
}

// The first game gets a fresh page; the second takes over the spare page
// warmed up meanwhile, which must now speak for the new control.
TEST(RuffleFlashControl, TinyGamesShowTheirColoursAndPassFSCommandOn)
{
    mipo::platform::FlashUrlScheme::registerScheme();
    ASSERT_FALSE(mipo::platform::FlashUrlScheme::ruffleFolder().isEmpty()) << "run scripts/setup: the emulator is missing";
    QTemporaryDir dir;
    TinySwf games[2];
    games[1].background = QColor(0x10, 0xA0, 0x30);
    games[1].shape = QColor(0xF0, 0xE0, 0x10);
    games[1].command = "second";
    games[1].argument = "game & <2>";
    games[1].callback = "echo";

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TinySwf& swf = games[i];
        const QString path = dir.filePath(QString("tiny game & <%1>.swf").arg(i));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(swf.bytes());
        }
        if (i == 1) {
            ASSERT_TRUE(mipo::platform::RufflePages::hasSpare());
        }
        FlashStage stage;
        stage.create(RuffleFlashControl::ProgId);
        auto* control = static_cast<RuffleFlashControl*>(stage.control());
        QSignalSpy shown(control, &mipo::platform::FlashControlBase::firstFrameShown);
        QSignalSpy failed(control, &RuffleFlashControl::loadFailed);
        control->LoadMovie(0, path);

        ASSERT_TRUE(stage.waitForCommand(swf.argument, 30000)) << "failed: " << failed.value(0).value(0).toString().toStdString();
        EXPECT_EQ(stage.events().front(), (QStringList{"FSCommand", swf.command, swf.argument}));
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }, 10000));

        QImage shot;
        (void)waitUntil(
            [&] {
                shot = control->webView()->grab().toImage();
                return near(FlashStage::at(shot, 0.5, 0.5), swf.shape);
            },
            5000);
        shot.save(QString(MIPO_BINARY_DIR) + QString("/swf-playing-%1.png").arg(i));
        EXPECT_TRUE(near(FlashStage::at(shot, 0.5, 0.5), swf.shape)) << qPrintable(FlashStage::at(shot, 0.5, 0.5).name());
        EXPECT_TRUE(near(FlashStage::at(shot, 0.1, 0.1), swf.background)) << qPrintable(FlashStage::at(shot, 0.1, 0.1).name());
        if (!swf.callback.isEmpty()) {
            // A callback the movie does not have fails quietly; its own one runs with the argument.
            control->CallFunction(
                "<invoke name=\"nothing\" returntype=\"xml\"><arguments><string>x</string></arguments></invoke>");
            control->CallFunction("<invoke name=\"" + swf.callback
                                  + "\" returntype=\"xml\"><arguments><string>hello &amp; bye</string></arguments></invoke>");
            ASSERT_TRUE(stage.waitForCommand("hello & bye", 5000));
            EXPECT_EQ(stage.events().back(), (QStringList{"FSCommand", "called", "hello & bye"}));
        }
        if (i == 0) {
            EXPECT_TRUE(mipo::platform::RufflePages::hasSpare());
            QTest::qWait(1500); // let the spare warm up, as while a game is played
        }
    }
}

// A file that is not a game never reaches the emulator, and a movie the
// emulator gives up on does not leave its panels (English, with links to
// outside sites) on the screen: the control shows the program's own message
// in their place and reports the failure; the next game plays.
TEST(RuffleFlashControl, WhatIsNotAGameShowsTheProgramsMessageAndTheNextGamePlays)
{
    mipo::platform::FlashUrlScheme::registerScheme();
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) { return writeTestFile(dir.path(), name, bytes); };
    const QByteArray junk = junkBytes();
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder.swf"));
    const QString fifo = dir.filePath("fifo.swf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString missing = "无法播放：找不到这个文件。";
    const QString broken = "无法播放：文件已损坏，或者不是能播放的格式。";
    const struct {
        const char* what;
        QString path;
        QString message;
    } cases[] = {
        {"missing", dir.filePath("missing.swf"), missing},
        {"a folder", dir.filePath("folder.swf"), "无法播放：这是一个文件夹，不是文件。"},
        {"a FIFO", fifo, "无法播放：这不是普通文件。"},
        {"a text file", write("notes.swf", "<html>not a game</html>\n"), broken},
        {"empty", write("empty.swf", {}), broken},
        {"compressed body that is not", write("cws.swf", "CWS\x0a\x00\x10\x00\x00" + junk), broken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlashStage stage;
        stage.create(RuffleFlashControl::ProgId);
        auto* control = static_cast<RuffleFlashControl*>(stage.control());
        QSignalSpy failed(control, &RuffleFlashControl::loadFailed);
        control->LoadMovie(0, c.path);
        EXPECT_TRUE(waitUntil([&] { return !failed.isEmpty(); }, 20000));
        EXPECT_EQ(control->message(), c.message);
        EXPECT_FALSE(control->webView()->isVisible());
        EXPECT_TRUE(stage.events().empty());
    }
    TinySwf swf;
    FlashStage stage;
    stage.create(RuffleFlashControl::ProgId);
    auto* control = static_cast<RuffleFlashControl*>(stage.control());
    control->LoadMovie(0, write("good.swf", swf.bytes()));
    EXPECT_TRUE(stage.waitForCommand(swf.argument, 30000));
    EXPECT_TRUE(control->message().isEmpty());
}

// The web view paints white until its page draws, and a view that takes
// over the spare page (the next game of a collection) shows white until the
// page's picture reaches it: the player area stays dark until each game's
// own first frame is there.
TEST(RuffleFlashControl, TheAreaStaysDarkUntilTheFirstFrame)
{
    mipo::platform::FlashUrlScheme::registerScheme();
    QTemporaryDir dir;
    TinySwf swf;
    swf.background = QColor(0x10, 0xA0, 0x30);
    const QString path = dir.filePath("game.swf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(swf.bytes());
    }
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game == 0 ? "first game" : "next game, on the spare page");
        if (game == 1) {
            ASSERT_TRUE(mipo::platform::RufflePages::hasSpare());
            QTest::qWait(1500); // the spare warms up as while a game plays
        }
        FlashStage stage;
        stage.create(RuffleFlashControl::ProgId);
        auto* control = static_cast<RuffleFlashControl*>(stage.control());
        QSignalSpy shown(control, &mipo::platform::FlashControlBase::firstFrameShown);
        control->LoadMovie(0, path);
        QStringList light;
        QElapsedTimer t;
        t.start();
        const bool onScreen = waitUntil(
            [&] {
                const QImage shot = stage.container()->grab().toImage();
                bool seen = false;
                for (double f : {0.05, 0.5}) {
                    const QColor c = FlashStage::at(shot, f, f);
                    seen = seen || near(c, swf.background, 30);
                    if (c.lightness() > 160)
                        light << QString("%1 ms: %2%3").arg(t.elapsed()).arg(c.name()).arg(control->covered() ? " covered" : "");
                }
                return seen;
            },
            30000);
        EXPECT_TRUE(onScreen);
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_TRUE(light.isEmpty()) << light.join(", ").toStdString();
    }
}

// A right click on a game opens no menu of the emulator's (its name, its
// version and an entry leading to its web site) nor the web engine's own.
TEST(RuffleFlashControl, ARightClickOnAGameOpensNoMenu)
{
    mipo::platform::FlashUrlScheme::registerScheme();
    QTemporaryDir dir;
    const QString path = writeTestFile(dir.path(), "game.swf", TinySwf().bytes());
    FlashStage stage;
    stage.create(RuffleFlashControl::ProgId);
    auto* control = static_cast<RuffleFlashControl*>(stage.control());
    QSignalSpy shown(control, &mipo::platform::FlashControlBase::firstFrameShown);
    control->LoadMovie(0, path);
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }, 30000));
    ASSERT_TRUE(waitUntil([&] { return !control->covered(); }, 5000));

    // Whether the emulator's menu is open, as its page says.
    const auto menuShown = [&] {
        auto answer = std::make_shared<QVariant>();
        auto answered = std::make_shared<bool>(false);
        control->webView()->page()->runJavaScript(
            "(function () {"
            "  const player = document.querySelector('#stage > *');"
            "  const overlay = player && player.shadowRoot && player.shadowRoot.querySelector('#context-menu-overlay');"
            "  return overlay ? !overlay.classList.contains('hidden') : null;"
            "})()",
            [answer, answered](const QVariant& v) {
                *answer = v;
                *answered = true;
            });
        waitUntil([&] { return *answered; }, 5000);
        return answer->toString().toStdString(); // "true", "false", or empty without a menu
    };
    ASSERT_EQ(menuShown(), "false") << "the page's player has no menu to look at";
    // The page counts releases of the right button once all their handlers
    // have run; a menu opens on the press, so it would be open by then.
    const auto handledReleases = [&] {
        auto count = std::make_shared<int>(-1);
        control->webView()->page()->runJavaScript("window.mipoReleases === undefined ? -1 : window.mipoReleases",
                                                  [count](const QVariant& v) { *count = v.toInt(); });
        waitUntil([&] { return *count >= 0; }, 5000);
        return *count;
    };
    control->webView()->page()->runJavaScript("window.mipoReleases = 0;"
                                              "window.addEventListener('pointerup', function (e) {"
                                              "  if (e.button === 2) setTimeout(function () { window.mipoReleases++; }, 0);"
                                              "}, true);");
    ASSERT_TRUE(waitUntil([&] { return handledReleases() == 0; }, 5000));

    QWidget* input = control->webView()->focusProxy() ? control->webView()->focusProxy() : control->webView();
    const QPoint middle(input->width() / 2, input->height() / 2);
    int clicks = 0;
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        QTest::mouseClick(input, Qt::RightButton, modifiers, middle);
        ++clicks;
        ASSERT_TRUE(waitUntil([&] { return handledReleases() == clicks; }, 10000)) << "the page never saw the click";
        EXPECT_EQ(menuShown(), "false") << "modifiers " << int(modifiers);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() && qobject_cast<QMenu*>(w)) << "modifiers " << int(modifiers);
    }
}

// A game page fetches and compiles the emulator's code from its very start
// when an earlier start told which file the emulator asks for: before any
// movie is given. Whatever the kept name says, the game plays, the
// emulator's own pick is kept for the next start, and the code it uses is
// fetched once.
TEST(RuffleFlashControl, TheEmulatorsCodeIsCompiledFromThePagesStartWhenItsFileIsKnown)
{
    using mipo::platform::FlashUrlScheme;
    FlashUrlScheme::registerScheme();
    const QString folder = FlashUrlScheme::ruffleFolder();
    ASSERT_FALSE(folder.isEmpty()) << "run scripts/setup: the emulator is missing";
    QTemporaryDir dir, cache;
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString kept = FlashUrlScheme::expectedCodeFile();
    ASSERT_TRUE(kept.startsWith(cache.path()));
    TinySwf swf;
    const QString game = writeTestFile(dir.path(), "game.swf", swf.bytes());
    const QStringList codes = QDir(folder).entryList({"*.wasm"}, QDir::Files);
    ASSERT_FALSE(codes.isEmpty());
    FlashUrlScheme* scheme = FlashUrlScheme::instance();

    // The code files among requests, in order.
    auto codeOf = [&](const QStringList& requests) {
        QStringList code;
        for (const QString& r : requests) {
            if (codes.contains(r))
                code << r;
        }
        return code.join(' ');
    };
    struct Played {
        QString beforeMovie; // code fetched once the page was ready, before a movie was given
        QString untilFirstFrame;
    };
    // A page taken down halfway can still have requests on their way here:
    // the spare page the last game started loads all it asks for first.
    auto dropSpare = [&] {
        QElapsedTimer quiet;
        quiet.start();
        (void)waitUntil(
            [&] {
                if (!scheme->takeEmulatorRequests().isEmpty())
                    quiet.restart();
                return quiet.elapsed() > 500;
            },
            15000);
        mipo::platform::RufflePages::discardSpare();
        (void)scheme->takeEmulatorRequests();
    };
    // Plays the game on a new page made with `keep` in the kept file (none when null).
    auto play = [&](const char* what, const QByteArray& keep) {
        SCOPED_TRACE(what);
        dropSpare();
        // Written only now: the spare page's requests change it too.
        QFile::remove(kept);
        if (!keep.isNull()) {
            QFile f(kept);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(keep);
        }
        QStringList requests;
        auto collect = [&] { requests += scheme->takeEmulatorRequests(); };
        FlashStage stage;
        stage.create(RuffleFlashControl::ProgId);
        auto* control = static_cast<RuffleFlashControl*>(stage.control());
        auto* bridge = control->webView()->page()->findChild<mipo::platform::RuffleBridge*>();
        Played played;
        EXPECT_TRUE(waitUntil([&] { return bridge->isReady(); }, 20000));
        // With no movie the emulator asks for nothing: only the page's own
        // early fetch comes, made as the page starts. A file the page asks
        // for now arrives after it.
        control->webView()->page()->runJavaScript("fetch('/ruffle/package.json')");
        EXPECT_TRUE(waitUntil(
            [&] {
                collect();
                return requests.contains("package.json");
            },
            10000));
        played.beforeMovie = codeOf(requests);
        // At the first frame, before the spare page started then asks for anything.
        bool shown = false;
        QObject::connect(control, &mipo::platform::FlashControlBase::firstFrameShown, control, [&] {
            if (!std::exchange(shown, true)) {
                collect();
                played.untilFirstFrame = codeOf(requests);
            }
        });
        control->LoadMovie(0, game);
        EXPECT_TRUE(stage.waitForCommand(swf.argument, 30000));
        EXPECT_TRUE(waitUntil([&] { return shown; }, 10000));
        return played;
    };

    const Played first = play("nothing kept", {});
    const QString picked = first.untilFirstFrame;
    ASSERT_TRUE(codes.contains(picked)) << picked.toStdString();
    EXPECT_EQ(first.beforeMovie.toStdString(), "");
    EXPECT_EQ(FlashUrlScheme::expectedCode().toStdString(), picked.toStdString());
    QStringList others = codes;
    others.removeAll(picked);

    struct Case {
        const char* what;
        QByteArray kept;
        QString beforeMovie, untilFirstFrame;
    };
    std::vector<Case> cases = {
        {"the emulator's pick", picked.toUtf8() + "\n", picked, picked},
        {"a file that is gone", "gone.wasm\n", {}, picked},
        {"a path out of the folder", "../ruffle/" + picked.toUtf8(), {}, picked},
        {"not a code file", "ruffle.js", {}, picked},
    };
    if (!others.isEmpty())
        cases.push_back({"a file the emulator does not pick", others.front().toUtf8(), others.front(),
                         others.front() + ' ' + picked});
    for (const Case& c : cases) {
        const Played played = play(c.what, c.kept);
        EXPECT_EQ(played.beforeMovie.toStdString(), c.beforeMovie.toStdString()) << c.what;
        EXPECT_EQ(played.untilFirstFrame.toStdString(), c.untilFirstFrame.toStdString()) << c.what;
        EXPECT_EQ(FlashUrlScheme::expectedCode().toStdString(), picked.toStdString()) << c.what;
    }
    dropSpare();
    if (oldCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", oldCache);
}

namespace {

// What a page got for an address: its status and size, or "failed"; empty
// when no answer came within the time.
QString fetchedBy(QWebEnginePage* page, const QString& url)
{
    page->runJavaScript(QStringLiteral("window.answer = '';"
                                       "{"
                                       "const x = new XMLHttpRequest();"
                                       "x.open('GET', '%1');"
                                       "x.responseType = 'arraybuffer';"
                                       "x.onload = () => { window.answer = x.status + ' ' + x.response.byteLength; };"
                                       "x.onerror = () => { window.answer = 'failed'; };"
                                       "x.send();"
                                       "}")
                            .arg(url));
    auto answer = std::make_shared<QString>();
    auto asking = std::make_shared<bool>(false);
    (void)waitUntil(
        [&] {
            if (!std::exchange(*asking, true))
                page->runJavaScript(QStringLiteral("window.answer"), [answer, asking](const QVariant& v) {
                    *answer = v.toString();
                    *asking = false;
                });
            return !answer->isEmpty();
        },
        30000);
    return *answer;
}

} // namespace

// A game's page asks for the file the player looked at some time after the
// look. Only a regular file is served, whole; anything else that stands
// there is no such file, at once: a FIFO that takes the file's place, even
// between the handler's own look and its reading, never holds the window
// waiting for a writer.
TEST(FlashUrlScheme, OnlyARegularFileIsServedAndAFifoIsNeverWaitedOn)
{
    using mipo::platform::FlashUrlScheme;
    FlashUrlScheme::registerScheme();
    QTemporaryDir dir;
    const QByteArray game = TinySwf().bytes();
    const FileCases files(dir.path(), QStringLiteral(".swf"), game, junkBytes());
    FlashStage stage;
    stage.create(RuffleFlashControl::ProgId);
    QWebEnginePage* page = static_cast<RuffleFlashControl*>(stage.control())->webView()->page();
    auto* bridge = page->findChild<mipo::platform::RuffleBridge*>();
    ASSERT_TRUE(waitUntil([&] { return bridge->isReady(); }, 20000));
    const QString whole = QStringLiteral("200 %1").arg(game.size());
    for (const FileCases::Row& row : files.rows()) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.path.isEmpty()) << "not made";
        const QString url = FlashUrlScheme::instance()->addMovie(row.path);
        FifoWriterLater writer(row.path);
        QString answer;
        {
            const PermissionsApply modes;
            answer = fetchedBy(page, url);
        }
        EXPECT_FALSE(writer.stop()) << "the answer waited for a writer";
        const bool served = row.problem == mipo::platform::FileProblem::None;
        const QString size = QStringLiteral("200 %1").arg(row.damaged ? junkBytes().size() : game.size());
        EXPECT_EQ(answer.toStdString(), served ? size.toStdString() : "failed");
        FlashUrlScheme::instance()->removeMovie(url);
    }

    // The game and a FIFO trade places again and again while the page asks
    // for the game: each answer is the whole game or none.
    const QString path = dir.filePath(QStringLiteral("trading.swf"));
    const QString fifo = dir.filePath(QStringLiteral("trading-fifo.swf"));
    ASSERT_EQ(writeTestFile(dir.path(), QStringLiteral("trading.swf"), game), path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    std::atomic<bool> trading = true;
    std::thread trader([&] {
        const QByteArray a = QFile::encodeName(path), b = QFile::encodeName(fifo);
        while (trading)
            ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
    });
    const QString url = FlashUrlScheme::instance()->addMovie(path);
    int served = 0, refused = 0;
    bool waited = false;
    for (int i = 0; i < 200 && !waited; ++i) {
        FifoWriterLater writer(path), otherWriter(fifo);
        const QString answer = fetchedBy(page, url);
        (answer == whole ? served : refused)++;
        EXPECT_TRUE(answer == whole || answer == QLatin1String("failed")) << answer.toStdString();
        waited = writer.stop() | otherWriter.stop();
    }
    trading = false;
    trader.join();
    EXPECT_FALSE(waited) << "an answer waited for a writer";
    EXPECT_GT(served, 0);
    EXPECT_GT(refused, 0);
    FlashUrlScheme::instance()->removeMovie(url);
}

// Without the web engine's module beside the program no game can play: the
// player area says so, in the program's words, where the game would be.
TEST(MissingGameControl, ThePlayerAreaSaysTheGamePlayerIsMissing)
{
    QWidget area;
    area.resize(400, 300);
    mipo::platform::MissingGameControl control(RuffleFlashControl::ProgId, QStringLiteral("flashplayer"), &area);
    control.setWidth(400 * 15);
    control.setHeight(300 * 15);
    control.setVisible(true);
    area.show();
    control.LoadMovie(0, QStringLiteral("/games/<b>game</b>.swf"));
    auto* shown = area.findChild<QLabel*>(QStringLiteral("flashplayer"));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(shown->text(), QStringLiteral("找不到 Flash 播放组件，请重新运行安装脚本。"));
}
