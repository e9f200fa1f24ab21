/*
 * Exercises the main window's end of life and the machinery around it. The three close paths are
 * window close with unload, the close button and a repeated unload. Also covered are the file-lock
 * probe used before asking the updater window to close, the start-up wait loop that takes hot-key
 * presses, the joiner hand-over and the site links. Tests that call `start()` get a loaded window.
 * Tests that call `make()` drive Form_Load themselves through `runLoop`, and must close the window
 * from inside the loop so Form_Load can return.
 */
#include "WindowFixture.h"

#include "app/online/OnlinePages.h"

#include "platform/SiteRoot.h"
#include "support/ScriptedHotKey.h"
#include "support/WaitUntil.h"
#include "platform/gui/HotKeyQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace mipo;

namespace {

// Adds an updater file, placed under the test folder where the window looks for it at start-up.
class Lifecycle : public WindowFixture {
protected:
    QString updaterPath() const { return dir.filePath(QStringLiteral("update/zizazoreZizova.exe")); }
    void makeUpdater()
    {
        // QFile::open does not create directories, so the folder is made first; the written bytes
        // only make the file exist.
        QDir().mkpath(dir.filePath(QStringLiteral("update")));
        QFile f(updaterPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("updater");
    }
};

// The record the logout leaves on the WebBrowser2 pane. The %1 is filled with SiteRoot() where it
// is compared.
const QString kLogout = QStringLiteral("WebBrowser2 ") + QStringLiteral("%1/user/mmlogout.asp");

// A login typed and sent: the user pane shows the site's answer.
void logIn(app::frmMain& w)
{
    // Fills the login fields and calls the click handler directly, so no button press or event
    // loop is involved.
    part<QLineEdit>(w, "username")->setText(QStringLiteral("me"));
    part<QLineEdit>(w, "password")->setText(QStringLiteral("pw"));
    w.online().cmdLogin_Click();
}

TEST_F(Lifecycle, ClosingTheWindowRunsTheUnloadStepsOnce)
{
    setOnline(true);
    auto& w = start();
    logIn(w);
    // Cleared after the login so that navigations() holds only what the close produced.
    panes->log->clear();
    w.close();
    EXPECT_TRUE(w.AppClosing);
    EXPECT_EQ(navigations(), QStringList{kLogout.arg(platform::SiteRoot())});
    // Closing the window records no end call here, unlike the close button test below.
    EXPECT_TRUE(ended.empty());
    // A second unload finds the work done: the navigation count stays at one.
    w.Form_Unload();
    EXPECT_EQ(navigations().size(), 1);
}

// A logged-in user is logged out where it costs the end nothing: online,
// with the web engine running already; the close then waits a moment for
// the page. Otherwise unload sends nothing, starts no engine and does not wait.
TEST_F(Lifecycle, UnloadLogsOutOnlyALoggedInUserOnlineWithTheEngineRunning)
{
    // Only the first row, online with the engine running and a user logged in, expects the logout.
    // Each other row turns off exactly one of the three conditions.
    const struct {
        bool online, engineRunning, loggedIn, logout;
    } cases[] = {
        {true, true, true, true},
        {true, true, false, false},
        {true, false, true, false},
        {false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "online " << c.online << ", engine running " << c.engineRunning << ", logged in "
                                        << c.loggedIn);
        setOnline(c.online);
        panes->running = c.engineRunning;
        auto& w = start();
        if (c.loggedIn)
            logIn(w);
        panes->log->clear();
        // Runs only if the close lets events run, that is, waits.
        bool waited = false;
        // A zero-delay timer fires only when some event loop runs. `waited` therefore becomes true
        // only if the close spins a loop while waiting for the logout page.
        QTimer::singleShot(0, &w, [&] { waited = true; });
        w.close();
        EXPECT_TRUE(w.AppClosing);
        EXPECT_EQ(navigations(), c.logout ? QStringList{kLogout.arg(platform::SiteRoot())} : QStringList{});
        EXPECT_EQ(waited, c.logout);
        // Destroys this window so the next `start()` builds a fresh one with the new online state.
        window.reset();
    }
}

TEST_F(Lifecycle, CloseButtonEndsAtOnceWithoutTheLogoutPage)
{
    auto& w = start();
    panes->log->clear();
    part<mipo::app::SkinButton>(w, "imgClose")->click();
    // The close button ends directly with code 0, without going through the unload steps.
    EXPECT_EQ(ended, std::vector<int>{0});
    EXPECT_TRUE(navigations().isEmpty());
    EXPECT_FALSE(w.AppClosing);
}

TEST_F(Lifecycle, CloseButtonAndUnloadBothGiveTheHotKeyBack)
{
    for (bool viaCloseButton : {true, false}) {
        // A fresh scripted hot-key scope per round, so each round's calls are recorded apart.
        platform::ScopedScriptedHotKeys hotKeys;
        auto& w = start();
        ASSERT_NE(hotKeys.last(), nullptr);
        const QStringList before = hotKeys.last()->calls();
        ASSERT_FALSE(before.filter(QRegularExpression(QStringLiteral("^register "))).isEmpty())
            << "start-up registers the boss key";
        if (viaCloseButton)
            w.imgClose_Click();
        else
            w.close();
        // mid(before.size()) keeps only the calls made by the close itself. An unregister that
        // came from start-up could not satisfy the check.
        const QStringList after = hotKeys.last()->calls().mid(before.size());
        EXPECT_FALSE(after.filter(QRegularExpression(QStringLiteral("^unregister "))).isEmpty())
            << (viaCloseButton ? "close button" : "unload");
        window.reset();
    }
}

TEST_F(Lifecycle, LockedFiles)
{
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // A missing file counts as not locked.
    EXPECT_FALSE(app::frmMain::IsFileLocked(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(app::frmMain::IsFileLocked(plain));

    const int fd = ::open(QFile::encodeName(plain).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A shared flock held on a separate descriptor is enough for the probe to report the file
    // locked. Closing the descriptor releases the lock, and the probe then reports it free.
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    EXPECT_TRUE(app::frmMain::IsFileLocked(plain));
    ::close(fd);
    EXPECT_FALSE(app::frmMain::IsFileLocked(plain));
}

TEST_F(Lifecycle, ARunningProgramsFileIsLocked)
{
    // A copy of a small program, started: its file cannot be opened for writing.
    const QString exe = dir.filePath(QStringLiteral("sleeper"));
    // Linux refuses to open a running executable for writing (ETXTBSY), so a started copy of
    // /bin/sleep serves as a file that is held without any flock.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess p;
    // Five seconds outlasts the check. The process is killed explicitly rather than awaited.
    p.start(exe, {QStringLiteral("5")});
    ASSERT_TRUE(p.waitForStarted());
    EXPECT_TRUE(app::frmMain::IsFileLocked(exe));
    p.kill();
    // Waiting for the exit before probing again ensures the kernel has let go of the executable.
    p.waitForFinished();
    EXPECT_FALSE(app::frmMain::IsFileLocked(exe));
}

TEST_F(Lifecycle, TheUpdaterWindowIsAskedToCloseOnlyWhileItsFileIsHeld)
{
    // Three start-ups: with no updater file, with a free one, and with one held under an exclusive
    // flock. Only the last should ask a window to close.
    start();
    EXPECT_TRUE(closeRequests.isEmpty()) << "no updater file";

    makeUpdater();
    start();
    EXPECT_TRUE(closeRequests.isEmpty()) << "updater file free";

    const int fd = ::open(QFile::encodeName(updaterPath()).constData(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    start();
    EXPECT_EQ(closeRequests, QStringList{QStringLiteral("derever升级程序")});
    ::close(fd);
}

// ---- the wait loop ----

// Runs the real start-up and wait loop; `script` runs from inside the loop.
void runLoop(app::frmMain& w, std::function<void()> script)
{
    // The zero-delay timer fires once Form_Load's own loop is processing events. Form_Load returns
    // only when that loop ends, so `script` must close the window in the end.
    QTimer::singleShot(0, &w, std::move(script));
    w.Form_Load();
}

// Runs `then` once the wait loop has taken every pending press, however late
// a loaded machine gets there; a fixed delay could look before the loop did.
void whenPressesTaken(app::frmMain& w, std::function<void()> then)
{
    // Polls every 5 ms rather than guessing a delay. The timer is parented to the window so it
    // cannot outlive it.
    auto* poll = new QTimer(&w);
    // Shared because the connected lambda is copied. All copies must read one clock.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, &w, [&w, poll, clock, then = std::move(then)] {
        // After 10000 ms it gives up and runs `then` anyway, so a queue that never drains fails
        // the assertions instead of hanging the test.
        if (platform::HotKeyQueue::pending(&w) > 0 && clock->elapsed() < 10000)
            return;
        poll->stop();
        // deleteLater, because the timer is still inside its own timeout signal.
        poll->deleteLater();
        then();
    });
    poll->start();
}

TEST_F(Lifecycle, BossKeyHidesThenShowsAndTheLoopEndsWithTheUnload)
{
    auto& w = make();
    std::vector<bool> seen;
    runLoop(w, [&] {
        // The same hot-key id is posted twice, each after the previous press has been taken: the
        // first press should hide the window and the second show it, giving {false, true}.
        platform::HotKeyQueue::post(&w, 0xBFFF);
        whenPressesTaken(w, [&] {
            seen.push_back(w.isVisible());
            platform::HotKeyQueue::post(&w, 0xBFFF);
            whenPressesTaken(w, [&] {
                seen.push_back(w.isVisible());
                w.close();
            });
        });
    });
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(w.AppClosing);
}

TEST_F(Lifecycle, APressDuringAModalLoopDoesNothing)
{
    auto& w = make();
    bool visibleAfter = false;
    runLoop(w, [&] {
        // The press is posted while this nested loop runs, and the loop quits at once. Afterwards
        // the window must still be visible and the queue empty, so the press was dropped rather
        // than kept for later.
        QEventLoop modal; // what a message box runs
        QTimer::singleShot(0, &modal, [&] {
            platform::HotKeyQueue::post(&w, 0xBFFF);
            modal.quit();
        });
        modal.exec();
        // The 30 ms delay gives the wait loop a chance to act on any press it had wrongly kept
        // before visibility is read.
        QTimer::singleShot(30, &w, [&] {
            visibleAfter = w.isVisible();
            w.close();
        });
    });
    EXPECT_TRUE(visibleAfter);
    EXPECT_EQ(platform::HotKeyQueue::pending(&w), 0);
}

TEST_F(Lifecycle, TheWaitLoopTakesPressesEvenWhenEnteredFromAnotherLoop)
{
    // As when the program's loop is itself started from a running event loop.
    auto& w = make();
    bool hidden = false;
    QEventLoop outer;
    // runLoop starts from inside `outer`, so Form_Load's wait loop is nested in another loop.
    // Presses must still reach it.
    QTimer::singleShot(0, &outer, [&] {
        runLoop(w, [&] {
            platform::HotKeyQueue::post(&w, 0xBFFF);
            whenPressesTaken(w, [&] {
                hidden = !w.isVisible();
                w.close();
            });
        });
        // Reached only after Form_Load returns, that is, after the window closed inside the inner
        // loop.
        outer.quit();
    });
    outer.exec();
    EXPECT_TRUE(hidden);
}

TEST_F(Lifecycle, TheIdleLoopUsesNoProcessor)
{
    auto& w = make();
    double cpuMs = -1;
    runLoop(w, [&] {
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        // `before` is copied into the lambda because the script's local is gone by the time the
        // timer fires 400 ms later.
        QTimer::singleShot(400, &w, [&, before] {
            rusage after{};
            getrusage(RUSAGE_SELF, &after);
            // Converts a timeval to milliseconds: for example 1 s and 500000 µs give 1500.0.
            auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
            cpuMs = ms(after.ru_utime) + ms(after.ru_stime) - ms(before.ru_utime) - ms(before.ru_stime);
            w.close();
        });
    });
    // A polling loop would burn the whole 400 ms.
    EXPECT_GE(cpuMs, 0.0);
    // 60 ms is 15 % of the 400 ms idle span. This leaves room for start-up work while failing a
    // loop that polls.
    EXPECT_LT(cpuMs, 60.0);
}

// ---- joiner hand-over ----

TEST_F(Lifecycle, TheWindowIsHiddenExactlyWhileTheJoinerIsOpen)
{
    auto& w = start();
    bool visibleDuringJoiner = true;
    // Runs as the joiner opens and records the window's visibility at that moment.
    joiner = [&] { visibleDuringJoiner = w.isVisible(); };
    w.cmdShowJoin_Click();
    EXPECT_FALSE(visibleDuringJoiner);
    EXPECT_FALSE(w.isVisible());
    // After the joiner returns, the window stays hidden until TimerShow fires. The timer shows the
    // window and stops itself within the second allowed below.
    EXPECT_TRUE(part<QTimer>(w, "TimerShow")->isActive());
    EXPECT_TRUE(waitUntil([&] { return w.isVisible(); }, 1000));
    EXPECT_FALSE(part<QTimer>(w, "TimerShow")->isActive());
}

TEST_F(Lifecycle, SiteLinksOpenTheMakersSite)
{
    auto& w = start();
    w.lblOpenURL_Click();
    w.Image1_Click();
    w.Label34_Click();
    w.imgMipoview_Click();
    // Four links; the first three open the site root itself, and the last opens a page beneath it.
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[0], platform::SiteRoot());
    EXPECT_EQ(opened[1], platform::SiteRoot());
    EXPECT_EQ(opened[2], platform::SiteRoot());
    EXPECT_TRUE(opened[3].startsWith(platform::SiteRoot() + QLatin1Char('/')));
}

} // namespace
