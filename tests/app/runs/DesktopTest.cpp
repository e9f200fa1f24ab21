// The real program on a private X server, handled as a user would: with no
// window manager and with a light one (openbox), through the pointer and the
// keyboard, and ended by a signal while a box is open.
#include "support/RealProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Xlib's macros clash with Qt's names: its headers come last.
#include "UserDesktop.h"

namespace {

// Places inside the main window (961 x 605), from its top-left corner.
const QPoint kTitleBand(400, 13);
const QPoint kMinimise(921, 12);
const QPoint kFullScreenLabel(361, 556); // "全 屏" on the band under the player
const QPoint kLibraryList(90, 300);      // the white list of the offline page
const QPoint kLoadFiles(47, 109);        // "加载文件"
const QPoint kSettingsTab(480, 84);      // "系统设置"
const QPoint kSettingsTabCorner(440, 78); // on the same tab, beside its text
const QPoint kSetDownloadFolder(852, 427);

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kReturnPlate = qRgb(240, 250, 240);

// The window opens (and comes back from full screen) centred for its size.
const QRect kCentred((UserDesktop::Width - 961) / 2, (UserDesktop::Height - 605) / 2, 961, 605);

std::string show(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class DesktopTest : public ::testing::Test {
protected:
    // The desktop, the program on it and its main window; false when any of them did not come up.
    bool start(bool windowManager)
    {
        desktop = std::make_unique<UserDesktop>(windowManager);
        if (!desktop->ready(windowManager)) {
            ADD_FAILURE() << "no private X server" << (windowManager ? " with openbox" : "");
            return false;
        }
        program =
            std::make_unique<RealProgram>(RealProgram::Options{dir.filePath(QStringLiteral("home")), {}, desktop->display()});
        if (!program->waitFor(QStringLiteral("page "))) {
            ADD_FAILURE() << "the program did not start: " << program->err.toStdString();
            return false;
        }
        main = desktop->waitForMainWindow();
        if (main == 0) {
            ADD_FAILURE() << "no main window\n" << desktop->describe();
            return false;
        }
        return true;
    }
    QRect where() { return desktop->geometry(main); }
    QPoint at(QPoint inWindow) { return where().topLeft() + inWindow; }

    QTemporaryDir dir;
    std::unique_ptr<UserDesktop> desktop;
    std::unique_ptr<RealProgram> program;
    Window main = 0;
};

} // namespace

TEST_F(DesktopTest, FullScreenCoversTheScreenAndTheReturnButtonBringsTheWindowBack)
{
    for (const bool windowManager : {false, true}) {
        SCOPED_TRACE(windowManager ? "openbox" : "no window manager");
        ASSERT_TRUE(start(windowManager));
        const QRect normal = where();
        if (!windowManager) {
            EXPECT_EQ(normal, kCentred) << show(normal);
        }
        const QRect screen(0, 0, UserDesktop::Width, UserDesktop::Height);
        // The return button: the top-right corner of the player, which now fills the screen.
        const QPoint returnButton(screen.right() - 60, 12);

        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            desktop->click(at(kFullScreenLabel));
            EXPECT_TRUE(waitUntil([&] { return where() == screen; }, 15000)) << show(where());
            if (windowManager) {
                EXPECT_TRUE(waitUntil([&] { return desktop->hasNetState(main, "_NET_WM_STATE_FULLSCREEN"); }, 15000))
                    << "the window manager never learnt of full screen";
            }
            ASSERT_TRUE(waitUntil([&] { return UserDesktop::near(desktop->pixel(returnButton), kReturnPlate); }, 15000))
                << "no return button at the top right";

            desktop->click(returnButton);
            EXPECT_TRUE(waitUntil([&] { return where() == normal; }, 15000)) << show(where());
            EXPECT_FALSE(desktop->hasNetState(main, "_NET_WM_STATE_FULLSCREEN"));
            EXPECT_TRUE(waitUntil([&] { return UserDesktop::near(desktop->pixel(at(kLibraryList)), kWhite); }, 15000))
                << "the library is not back";
        }
        program.reset();
        desktop.reset();
    }
}

TEST_F(DesktopTest, OnePressOnTheTitleBandMovesTheWindowOnce)
{
    ASSERT_TRUE(start(true));
    // Where the window comes to rest once the window manager has handled
    // the pointer so far (it moves the window on its own time).
    const auto settled = [&] {
        EXPECT_TRUE(desktop->windowManagerCaughtUp()) << "the window manager does not answer";
        return where().topLeft();
    };
    // A drag as a hand makes it. The window manager takes the move once the
    // program has seen the press, which on a loaded machine may be after the
    // pointer has gone some way: the window must follow the pointer while the
    // button is held, by how much depends on when the move began.
    const auto drag = [&](QPoint by) {
        const QPoint from = where().topLeft();
        const QPoint grip = at(kTitleBand);
        desktop->moveTo(grip);
        desktop->button(true);
        desktop->glide(grip, grip + by);
        int nudge = 0;
        const bool followed = waitUntil([&] {
            desktop->moveTo(grip + by + QPoint(nudge++ % 2, 0)); // a hand is never quite still
            return where().topLeft() != from;
        }, 15000);
        desktop->moveTo(grip + by);
        desktop->button(false);
        const QPoint moved = settled() - from;
        EXPECT_TRUE(followed && moved.x() * by.x() > 0 && moved.y() * by.y() > 0) << "moved by " << moved.x() << "," << moved.y();
    };

    drag(QPoint(80, 60));
    const QPoint released = settled();
    // The button is up: the pointer moves on alone. The program has handled
    // those moves once it lights the tab the pointer comes to after them, and
    // the window manager what the program asked of it meanwhile once it has
    // caught up after that.
    const QPoint pointer = at(kTitleBand);
    const QPoint tab = at(kSettingsTabCorner);
    const QRgb unlit = desktop->pixel(tab);
    desktop->glide(pointer, pointer + QPoint(200, 150));
    desktop->moveTo(tab);
    EXPECT_TRUE(waitUntil([&] { return desktop->pixel(tab) != unlit; }, 15000)) << "the tab under the pointer never lit";
    EXPECT_EQ(settled(), released) << "the window follows the pointer after the release: " << show(where());

    // The next press moves it again.
    drag(QPoint(-80, -60));
}

TEST_F(DesktopTest, BossKeyAfterAMinimiseShowsTheWindowNormalAndOnTop)
{
    for (const bool restoredFirst : {true, false}) {
        SCOPED_TRACE(restoredFirst ? "minimised, restored" : "minimised");
        ASSERT_TRUE(start(true));
        desktop->click(at(kMinimise));
        ASSERT_TRUE(waitUntil([&] { return desktop->wmState(main) == IconicState; }, 15000));
        if (restoredFirst) {
            desktop->activate(main); // as a task bar does
            ASSERT_TRUE(waitUntil([&] { return desktop->wmState(main) == NormalState && desktop->viewable(main); }, 15000));
        }

        desktop->type({XK_Alt_L}, XK_a);
        // The first press hides the window, whether it was shown or an icon.
        ASSERT_TRUE(waitUntil([&] { return !desktop->viewable(main) && desktop->wmState(main) != IconicState; }, 15000));
        const Window other = desktop->openOtherWindow(QRect(100, 100, 600, 400));
        ASSERT_TRUE(waitUntil([&] { return desktop->topmost() == other; }, 15000));

        desktop->type({XK_Alt_L}, XK_a);
        EXPECT_TRUE(waitUntil([&] {
            return desktop->viewable(main) && desktop->wmState(main) == NormalState && desktop->topmost() == main;
        }, 15000)) << "state "
            << desktop->wmState(main) << ", viewable " << desktop->viewable(main);
        EXPECT_FALSE(desktop->hasNetState(main, "_NET_WM_STATE_HIDDEN"));
        program.reset();
        desktop.reset();
    }
}

TEST_F(DesktopTest, ASignalClosesTheOpenBoxAndEndsTheProgramThroughItsUnload)
{
    const struct {
        const char* what;
        int signal;
        std::vector<QPoint> clicks;
    } cases[] = {
        {"question, SIGTERM", SIGTERM, {kSettingsTab, kSetDownloadFolder}},
        {"file dialog, SIGINT", SIGINT, {kLoadFiles}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start(false));
        for (QPoint click : c.clicks)
            desktop->click(at(click));
        ASSERT_TRUE(waitUntil([&] { return desktop->programWindows().size() == 2; }, 15000)) << "the box did not open";

        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(program->process.processId()), c.signal);
        ASSERT_TRUE(program->process.waitForFinished(5000)) << "still running with the box open";
        EXPECT_LT(clock.elapsed(), 2000);
        program->trace();
        EXPECT_EQ(program->process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->process.exitCode(), 0);
        EXPECT_TRUE(program->err.contains(QStringLiteral("mipoview: unloaded"))) << program->err.toStdString();
        program.reset();
        desktop.reset();
    }
}
