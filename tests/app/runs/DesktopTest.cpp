// The real program on a private X server, handled as a user would: with no
// window manager and with a light one (openbox), through the pointer and the
// keyboard, and ended by a signal while a box is open.
#include "SampleCollection.h"
#include "app/library/LoadList.h"
#include "collections/CollectionFile.h"
#include "platform_media/flash/TestMedia.h"
#include "support/RealProgram.h"
#include "support/SiteFixture.h"

#include <QColor>
#include <QDir>
#include <algorithm>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

// Xlib's macros clash with Qt's names: its headers come last.
#include "UserDesktop.h"

namespace {

// Places inside the main window (961 x 605), from its top-left corner.
const QPoint kTitleBand(400, 13);
const QPoint kMinimise(921, 12);
const QPoint kFullScreenLabel(361, 556);  // "全 屏" on the band under the player
const QPoint kLibraryList(90, 300);       // the white list of the offline page
const QPoint kLoadFiles(47, 109);         // "加载文件"
const QPoint kSettingsTab(480, 84);       // "系统设置"
const QPoint kSettingsTabCorner(440, 78); // on the same tab, beside its text
const QPoint kSetDownloadFolder(852, 427);

const QPoint kOfflineTab(162, 82);      // "脱机小游戏"
const QPoint kDownloadTab(398, 82);     // "下载辅助工具"
const QPoint kAddressBox(540, 137);     // the download tools page's address box
const QPoint kSaveToFolder(210, 187);   // the box of "自动以默认名称保存到默认下载目录"
const QPoint kDownloadAtOnce(210, 211); // the box of "直接下载"
const QPoint kDownloadPage(600, 500);   // the page's own green, below its list
const QRgb kDownloadGreen = qRgb(126, 220, 126);
const QPoint kWindowViewLabel(312, 556); // "窗 口" on the band under the player
const QPoint kFirstEntry(64, 181);       // the library's first entry, alone under its heading

// The item strip on the offline page.
const int kThumbX = 842;                         // near the left edge of a thumbnail, clear of its text
const int kSlotThumbY[4] = {170, 274, 378, 482}; // the middle of the thumbnails in the four slots

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kReturnPlate = qRgb(240, 250, 240);

// The tool strip's row: its dark green must not show at the window's edges
// while a layout lays a page over it.
const int kStripRow = 82;
bool darkGreen(QRgb c)
{
    return qGreen(c) < 140 && qGreen(c) > qRed(c) + 25 && qGreen(c) > qBlue(c) + 25;
}

// The window opens (and comes back from full screen) centred for its size.
const QRect kCentred((UserDesktop::Width - 961) / 2, (UserDesktop::Height - 605) / 2, 961, 605);

std::string show(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class DesktopTest : public ::testing::Test {
protected:
    // The desktop, the program on it and its main window; false when any of them did not come up.
    // Online, the program talks to `siteRoot`; `arguments` is its command line (a start file).
    bool start(bool windowManager, const QString& siteRoot = {}, const QStringList& arguments = {},
               QSize screen = {UserDesktop::Width, UserDesktop::Height})
    {
        desktop = std::make_unique<UserDesktop>(windowManager, screen);
        if (!desktop->ready(windowManager)) {
            ADD_FAILURE() << "no private X server" << (windowManager ? " with openbox" : "");
            return false;
        }
        RealProgram::Options options{home(), {}, desktop->display(), !siteRoot.isEmpty()};
        options.modesApply = modesApply;
        if (!siteRoot.isEmpty())
            options.environment.emplace_back(QStringLiteral("MIPO_SITE_ROOT"), siteRoot);
        options.arguments = arguments;
        program = std::make_unique<RealProgram>(options);
        if (!program->waitFor(QStringLiteral("page "), 30000)) {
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
    QString home() const { return dir.filePath(QStringLiteral("home")); }
    // The window comes to lie inside a screen of this size, with the frame
    // the window manager gives it.
    ::testing::AssertionResult framedOnScreen(Display* display, Window w, QSize screen)
    {
        QRect frame;
        if (waitUntil(
                [&] {
                    frame = framedGeometry(display, w);
                    return QRect(QPoint(0, 0), screen).contains(frame);
                },
                15000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "at " << show(frame);
    }
    QRect where() { return desktop->geometry(main); }
    QPoint at(QPoint inWindow) { return where().topLeft() + inWindow; }
    // The program's one window besides its main window, a box, once it is
    // there; 0 when none came.
    Window boxOverTheWindow()
    {
        std::vector<Window> windows;
        return waitUntil(
                   [&] {
                       windows = desktop->programWindows();
                       return windows.size() == 2;
                   },
                   15000)
            ? windows[1]
            : Window(0);
    }
    // The program's window of this title other than its main window and
    // `besides`; 0 while there is none.
    Window windowTitled(Display* display, const QString& title, Window besides = 0)
    {
        for (Window w : desktop->programWindows())
            if (w != main && w != besides && windowText(display, w, "_NET_WM_NAME") == title)
                return w;
        return Window(0);
    }

    QTemporaryDir dir;
    bool modesApply = false; // the program started is refused what the files' modes refuse, also as root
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
        const bool followed = waitUntil(
            [&] {
                desktop->moveTo(grip + by + QPoint(nudge++ % 2, 0)); // a hand is never quite still
                return where().topLeft() != from;
            },
            15000);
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
        EXPECT_TRUE(waitUntil(
            [&] { return desktop->viewable(main) && desktop->wmState(main) == NormalState && desktop->topmost() == main; },
            15000))
            << "state " << desktop->wmState(main) << ", viewable " << desktop->viewable(main);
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

// A file of these bytes in a folder; its path.
static QString writeFileIn(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(folder + QLatin1Char('/') + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

// The Critical icon of a box: its red disc.
bool iconRed(QRgb c)
{
    return qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 90;
}

// A collection named on the command line is listed, not opened. One the
// reader cannot open says so in a box with the error icon over the window
// (as the DIY page says it), naming what stands at its path (nothing, a
// folder) or that it is damaged, and in the trace with the cause (as the
// players say which file they could not play and why); it is not listed.
// One whose items are cut off still opens: it is listed and nothing is
// said, until one of its items is chosen: a box with the error icon says
// that item cannot be played.
TEST_F(DesktopTest, ACollectionGivenThatCannotBeOpenedIsSaidInABoxAndNotListed)
{
    // Outside the program folder, whose own collections the library lists anyway.
    const QString folder = dir.filePath(QStringLiteral("given"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [&](const QString& name, const QByteArray& bytes) { return writeFileIn(folder, name, bytes); };
    QTemporaryDir work;
    const QString whole = folder + QStringLiteral("/whole.mip");
    const mipo::fixtures::SampleCollection sample = mipo::fixtures::SampleCollection::write(whole, work.path());
    ASSERT_TRUE(sample.ok);
    mipo::collections::CollectionFile reader;
    ASSERT_TRUE(reader.open(whole));
    const qint64 itemsStart = reader.index().payloadAreaOffset();
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray wholeBytes = wholeFile.readAll();
    ASSERT_LT(itemsStart, wholeBytes.size());
    QByteArray noise(20000, '\0');
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/x.mip")));

    const struct {
        const char* what;
        QString file;
        QString why; // the trace's cause; empty: it opens
    } cases[] = {
        {"random bytes", write(QStringLiteral("random.mip"), noise), QStringLiteral("index unreadable")},
        {"an empty file", write(QStringLiteral("empty.mip"), {}), QStringLiteral("empty")},
        {"a missing file", folder + QStringLiteral("/gone.mip"), QStringLiteral("missing")},
        {"a folder named x.mip", folder + QStringLiteral("/x.mip"), QStringLiteral("a folder")},
        {"its items cut off", write(QStringLiteral("cut.mip"), wholeBytes.left(itemsStart)), QString()},
    };
    const mipo::app::LoadList list = mipo::app::LoadList::inFolder(home() + QStringLiteral("/download"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool opens = c.why.isEmpty();
        QFile::remove(list.path());
        ASSERT_TRUE(start(false, {}, {c.file}));
        // Traced as soon as the reader refused it, before the page.
        const QString head = QStringLiteral("collection not played: ") + c.file;
        QStringList notPlayed;
        for (const QString& line : program->trace())
            if (line.startsWith(head))
                notPlayed << line;
        EXPECT_EQ(notPlayed, opens ? QStringList() : QStringList{head + QStringLiteral(": ") + c.why})
            << program->err.toStdString();
        if (!opens) {
            const Window box = boxOverTheWindow();
            ASSERT_NE(box, Window(0)) << "no box\n" << desktop->describe();
            const XConnection display = connectX(desktop->display().toLatin1().constData());
            ASSERT_NE(display, nullptr);
            // A failure's box, with the error icon, says so in its title too.
            EXPECT_EQ(windowText(display.get(), box, "_NET_WM_NAME"), QStringLiteral("错误"));
            EXPECT_TRUE(where().contains(desktop->geometry(box).center())) << show(desktop->geometry(box));
            EXPECT_TRUE(waitUntil([&] { return desktop->count(desktop->geometry(box), iconRed) > 100; }, 15000))
                << "no error icon in the box";
        }
        // The list is written as the offline page is built, before the page is traced.
        QStringList listed;
        for (const mipo::app::LoadList::Entry& entry : mipo::app::LoadList::entries(list.readAll()))
            listed << entry.path;
        EXPECT_EQ(listed.contains(c.file), opens) << listed.join(QLatin1Char('\n')).toStdString();
        if (opens) {
            // Chosen in the library, its first item lies beyond the cut: a
            // box says so, and the trace which collection and item.
            desktop->click(at(kFirstEntry));
            const QPoint firstItem = at(QPoint(kThumbX, kSlotThumbY[1]));
            ASSERT_TRUE(
                waitUntil([&] { return UserDesktop::near(desktop->pixel(firstItem), sample.items[0].colour.rgb()); }, 15000))
                << "the strip did not open";
            desktop->click(firstItem);
            const QString item = QStringLiteral("collection item not played: ") + c.file + QStringLiteral(" #1: ");
            EXPECT_TRUE(waitUntil(
                [&] { return program->trace().contains(item + QStringLiteral("cut short before the item's end")); }, 15000))
                << program->err.toStdString();
            const Window box = boxOverTheWindow();
            ASSERT_NE(box, Window(0)) << "no box";
            EXPECT_TRUE(waitUntil([&] { return desktop->count(desktop->geometry(box), iconRed) > 100; }, 15000))
                << "no error icon in the box";
        }
        EXPECT_TRUE(program->endBy(SIGTERM));
        program.reset();
        desktop.reset();
    }
}

// A file chosen in the library that cannot be played is traced as the
// same file named on the command line is: one line, "not played: <file>:
// <why>" ("game not played", "collection not played" for those), whether
// the program refused it or the media player did, and whatever stands at
// its path. A "|" in a name is the name's own, not a list's separator: such
// a file plays, or is said not to. The files sit in the program's own
// library folder, the only entries there, so the library lists them in name
// order; what no folder lists (nothing, a folder, a FIFO, a device, a file
// that may not be read) comes from the load list, alone in it, and so first.
TEST_F(DesktopTest, AFileChosenInTheLibraryThatCannotBePlayedIsTracedAsOnTheCommandLine)
{
    const QString folder = home() + QStringLiteral("/mip");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [&](const QString& name, const QByteArray& bytes) { return writeFileIn(folder, name, bytes); };
    // Made under a plain name: the encoder reads a "|" in its output's name as its own.
    const QString made = TestMedia::flv(dir.path(), QStringLiteral("clip.flv"), QStringLiteral("flv1"));
    ASSERT_FALSE(made.isEmpty());
    QFile clip(made);
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray clipBytes = clip.readAll();
    const QString video = write(QStringLiteral("e-p||q.flv"), clipBytes);
    QByteArray noise(20000, '\0');
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    // What the load list names, outside the library's folders.
    const QString loaded = dir.filePath(QStringLiteral("loaded"));
    ASSERT_TRUE(QDir().mkpath(loaded + QStringLiteral("/folder.swf")));
    const QString fifo = loaded + QStringLiteral("/fifo.mip");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A device node of the test's own (one like /dev/zero), where it may make one.
    const QString device = loaded + QStringLiteral("/device.flv");
    const bool deviceMade = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 5)) == 0;
    const QString locked = writeFileIn(loaded, QStringLiteral("locked.mip"), noise);
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const QString plays;                        // the outcome of a file that shows its first frame
    const QString anyWhy = QStringLiteral("*"); // the media player's own words, whatever they are
    const struct {
        const char* what;
        QString file;
        QPoint entry; // under "FLV文件", in name order, or alone in the load list
        QString why;
        bool inLoadList = false;
    } cases[] = {
        {"an empty video", write(QStringLiteral("a-empty.flv"), {}), QPoint(64, 181), QStringLiteral("empty")},
        {"a game named as a video", write(QStringLiteral("b-game.flv"), mipo::fixtures::tinySwf(qRgb(30, 60, 200))),
         QPoint(64, 211), anyWhy},
        {"random bytes named as a video", write(QStringLiteral("c-random.flv"), noise), QPoint(64, 241), anyWhy},
        {"a video cut before its first frame", write(QStringLiteral("d-cut.flv"), clipBytes.left(100)), QPoint(64, 271),
         QStringLiteral("cut short before its first whole frame")},
        {"a video with \"||\" in its name", video, QPoint(64, 301), plays},
        {"an empty video with \"|*|\" in its name", write(QStringLiteral("f-x|*|y.flv"), {}), QPoint(64, 331),
         QStringLiteral("empty")},
        {"a video no longer there", loaded + QStringLiteral("/gone.flv"), kFirstEntry, QStringLiteral("missing"), true},
        {"a folder named as a game", loaded + QStringLiteral("/folder.swf"), kFirstEntry, QStringLiteral("a folder"), true},
        {"a FIFO named as a collection", fifo, kFirstEntry, QStringLiteral("not a regular file"), true},
        {"a device named as a video", deviceMade ? device : QString(), kFirstEntry, QStringLiteral("not a regular file"), true},
        {"a collection that may not be read", locked, kFirstEntry, QStringLiteral("unreadable"), true},
        {"a damaged collection", writeFileIn(loaded, QStringLiteral("damaged.mip"), noise), kFirstEntry,
         QStringLiteral("index unreadable"), true},
    };
    // The lines that name the file.
    const auto notPlayed = [&](const QString& file) {
        QStringList lines;
        for (const QString& line : program->trace())
            for (const char* kind : {"not played: ", "game not played: ", "collection not played: "})
                if (line.startsWith(QLatin1String(kind) + file + QStringLiteral(": ")))
                    lines << line;
        return lines;
    };
    const auto said = [&](const QString& file, const QString& why) {
        if (why == plays)
            return program->trace().contains(QStringLiteral("first frame shown"));
        return !notPlayed(file).isEmpty();
    };
    // A file that plays from the command line is listed under its own heading above them: not here.
    const mipo::app::LoadList list = mipo::app::LoadList::inFolder(home() + QStringLiteral("/download"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file.isEmpty()) {
            std::cerr << c.what << ": left out, the test may not make one here\n";
            continue;
        }
        // The program may read no more than the files' modes let it, also as root.
        modesApply = c.file == locked;
        QStringList seen[2];
        for (const bool chosen : {false, true}) {
            SCOPED_TRACE(chosen ? "chosen in the library" : "on the command line");
            QFile::remove(list.path());
            if (chosen && c.inLoadList) {
                ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/download")));
                ASSERT_TRUE(list.append(QStringLiteral("entry"), c.file));
            }
            ASSERT_TRUE(start(false, {}, chosen ? QStringList() : QStringList{c.file}));
            if (chosen)
                desktop->click(at(c.entry));
            EXPECT_TRUE(waitUntil([&] { return said(c.file, c.why); }, 20000)) << program->err.toStdString();
            // All it says of the file is in once it has ended.
            EXPECT_TRUE(program->endBy(SIGTERM));
            seen[chosen] = notPlayed(c.file);
            if (c.why == plays) {
                EXPECT_EQ(seen[chosen], QStringList());
            } else {
                EXPECT_EQ(seen[chosen].size(), 1) << seen[chosen].join(QLatin1Char('\n')).toStdString();
                const QString line = seen[chosen].value(0);
                const QString why = line.mid(line.indexOf(c.file) + c.file.size());
                if (c.why == anyWhy)
                    EXPECT_GT(why.size(), 2) << "no reason";
                else
                    EXPECT_EQ(why.toStdString(), (QStringLiteral(": ") + c.why).toStdString());
                EXPECT_TRUE(why.startsWith(QStringLiteral(": "))) << why.toStdString();
            }
            program.reset();
            desktop.reset();
        }
        EXPECT_EQ(seen[1], seen[0]);
    }
    modesApply = false;
}

namespace {

// The site's pages for the layout commands: a tree whose one big link opens
// the command page in the main pane, and that page's three buttons, one
// above the other at its top left, as the site's scripts call them.
const QRgb kTreeColour = qRgb(0xF0, 0xD0, 0x60);
const QRgb kFullButton = qRgb(0xD0, 0x20, 0x20), kWideButton = qRgb(0x20, 0x50, 0xD0); // and "普通" under them

void writeCommandSite(const SiteFixture& site)
{
    site.writeFile(QStringLiteral("/zodirezo/mipotree.htm"),
                   "<!DOCTYPE html><html><body style='margin:0;background:#f0d060'>"
                   "<a href='/zodirezo/top/commands.htm' style='display:block;height:2000px'>commands</a></body></html>");
    QByteArray buttons;
    const char* const commands[][2] = {{"qorFull.htm", "#d02020"}, {"qorWindows.htm", "#2050d0"}, {"qorOld.htm", "#20a040"}};
    for (int i = 0; i < 3; ++i)
        buttons += QByteArray("<button style='position:absolute;left:0;top:") + QByteArray::number(i * 60)
            + "px;width:300px;height:60px;border:0;background:" + commands[i][1] + "' onclick=\"window.open('/zodirezo/"
            + commands[i][0] + "')\"></button>";
    site.writeFile(QStringLiteral("/zodirezo/top/commands.htm"),
                   "<!DOCTYPE html><html><body style='margin:0;background:#fff'>" + buttons + "</body></html>");
}

class LayoutsTest : public DesktopTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.running());
        writeCommandSite(site);
    }

    enum class Site { Normal, Wide, Full };
    // Where the command page's button lies on the screen in each of the site's layouts.
    QPoint button(Site layout, QRgb which)
    {
        const int row = which == kFullButton ? 30 : 90;
        switch (layout) {
        case Site::Normal: return at(QPoint(183 + 150, 93 + row));
        case Site::Wide: return at(QPoint(5 + 150, 27 + row));
        case Site::Full: return QPoint(2 + 150, 1 + row);
        }
        return {};
    }
    // Clicks the button when it shows; false when it never did.
    bool press(Site layout, QRgb which)
    {
        const QPoint p = button(layout, which);
        if (!waitUntil([&] { return UserDesktop::near(desktop->pixel(p), which); }, 30000))
            return false;
        desktop->click(p);
        return true;
    }
    bool fullScreen()
    {
        return where() == QRect(0, 0, UserDesktop::Width, UserDesktop::Height)
            && desktop->hasNetState(main, "_NET_WM_STATE_FULLSCREEN");
    }
    bool normalWindow() { return where() == kCentred && !desktop->hasNetState(main, "_NET_WM_STATE_FULLSCREEN"); }
    // Nothing of the tool strip shows at the window's edges, a page lies over its place.
    bool stripHidden()
    {
        const QRect w = where();
        return !darkGreen(desktop->pixel(w.topLeft() + QPoint(3, kStripRow)))
            && !darkGreen(desktop->pixel(w.topLeft() + QPoint(w.width() - 4, kStripRow)))
            && !darkGreen(desktop->pixel(w.topLeft() + QPoint(160, kStripRow)));
    }
    // Full screen shows nothing of the window's own dark green at the
    // screen's edges and corners: the page or the player covers them.
    bool noWindowEdgeShows()
    {
        const int w = UserDesktop::Width, h = UserDesktop::Height;
        for (const QPoint p : {QPoint(0, 0), QPoint(w / 2, 0), QPoint(w - 1, 0), QPoint(0, h / 2), QPoint(w - 1, h / 2),
                               QPoint(0, h - 1), QPoint(w / 2, h - 1), QPoint(w - 1, h - 1), QPoint(1, 1)})
            if (darkGreen(desktop->pixel(p)))
                return false;
        return true;
    }
    // The title bar shows at the window's top, not a page over it.
    bool titleBarShown()
    {
        const QRect w = where();
        return darkGreen(desktop->pixel(w.topLeft() + QPoint(w.width() / 2, 3)));
    }
    // The online page shows its tree: the normal layout.
    bool treeShown() { return UserDesktop::near(desktop->pixel(at(QPoint(60, 300))), kTreeColour); }
    // Offline on the offline page, with one click on its band under the player.
    bool startAndClick(QPoint inWindow)
    {
        if (!start(true))
            return false;
        desktop->click(at(inWindow));
        return true;
    }
    // The site's full screen, then its wide layout on the full-screen window.
    bool siteFullThenWide()
    {
        return startOnCommands() && press(Site::Normal, kFullButton) && waitUntil([&] { return fullScreen(); }, 15000)
            && press(Site::Full, kWideButton) && waitUntil([&] { return titleBarShown(); }, 15000);
    }
    // Online on the command page, in the normal layout.
    bool startOnCommands()
    {
        if (!start(true, site.root()))
            return false;
        if (!waitUntil([&] { return treeShown(); }, 30000)) {
            ADD_FAILURE() << "no game tree";
            return false;
        }
        desktop->click(at(QPoint(60, 300)));
        return true;
    }

    SiteFixture site;
};

} // namespace

// Escape in full screen, the player's or the one a site page asks for,
// brings the window and the layout from before it back, wherever the focus
// is (on the site's page, which the user has just clicked).
TEST_F(LayoutsTest, EscapeLeavesFullScreenForTheLayoutBeforeIt)
{
    const struct {
        const char* what;
        std::function<bool()> intoFullScreen;
        std::function<bool()> layoutBefore;
        bool coversTheScreen = true; // the page or the player, up to every screen edge
    } cases[] = {
        {"the player's full screen", [&] { return startAndClick(kFullScreenLabel); },
         [&] { return UserDesktop::near(desktop->pixel(at(kLibraryList)), kWhite); }},
        {"the site's full screen from the normal layout", [&] { return startOnCommands() && press(Site::Normal, kFullButton); },
         [&] { return treeShown() && !stripHidden(); }},
        {"the site's full screen from the wide layout",
         [&] {
             return startOnCommands() && press(Site::Normal, kWideButton) && waitUntil([&] { return stripHidden(); }, 15000)
                 && press(Site::Wide, kFullButton);
         },
         [&] { return !treeShown() && stripHidden(); }},
        {"the site's wide layout on the full-screen window", [&] { return siteFullThenWide(); },
         [&] { return treeShown() && !stripHidden(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.intoFullScreen());
        ASSERT_TRUE(waitUntil([&] { return fullScreen(); }, 15000)) << show(where());
        if (c.coversTheScreen) {
            EXPECT_TRUE(waitUntil([&] { return noWindowEdgeShows(); }, 15000))
                << "the window's own colour shows at a screen edge";
        }
        desktop->type({}, XK_Escape);
        EXPECT_TRUE(waitUntil([&] { return normalWindow(); }, 15000)) << "still " << show(where());
        EXPECT_TRUE(waitUntil([&] { return c.layoutBefore(); }, 15000)) << "not the layout from before full screen";
        program.reset();
        desktop.reset();
    }
}

// In every layout the title bar spans the window with its buttons at the
// right edge, and nothing of a tool strip that a page covers shows.
TEST_F(LayoutsTest, TheTitleBarFollowsTheWindowAndACoveredToolStripDoesNotShow)
{
    const struct {
        const char* what;
        std::function<bool()> layout;
    } cases[] = {
        {"the site's wide layout", [&] { return startOnCommands() && press(Site::Normal, kWideButton); }},
        {"the site's wide layout after its full screen", [&] { return siteFullThenWide(); }},
        {"the player's window view", [&] { return startAndClick(kWindowViewLabel); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.layout());
        EXPECT_TRUE(waitUntil([&] { return stripHidden(); }, 15000)) << "the tool strip shows beside the page";
        // The minimise button, 40 pixels from the window's right edge, whatever its width.
        const QRect w = where();
        desktop->click(w.topLeft() + QPoint(w.width() - 40, 12));
        EXPECT_TRUE(waitUntil([&] { return desktop->wmState(main) == IconicState; }, 15000))
            << "no minimise button at the right edge of " << show(w);
        program.reset();
        desktop.reset();
    }
}

// MIPO_SITE_ROOT may spell the site otherwise than the web engine writes
// its addresses: its command pages still command the window.
TEST_F(LayoutsTest, TheSitesCommandsComeWhateverTheSpellingOfItsRoot)
{
    const QString port = QString::number(site.port());
    for (const QString& root :
         {QStringLiteral("HTTP://127.0.0.1:") + port, QStringLiteral("http://LOCALHOST:") + port + QLatin1Char('/')}) {
        SCOPED_TRACE(root.toStdString());
        ASSERT_TRUE(start(true, root));
        ASSERT_TRUE(waitUntil([&] { return treeShown(); }, 30000)) << "no game tree";
        desktop->click(at(QPoint(60, 300)));
        ASSERT_TRUE(press(Site::Normal, kFullButton)) << "no command page";
        EXPECT_TRUE(waitUntil([&] { return fullScreen(); }, 15000)) << "still " << show(where());
        program.reset();
        desktop.reset();
    }
}

// The reload of a form's answer from the main pane's menu: the question
// shows over the window, its default (否) sends nothing, and 是 sends the
// form again.
TEST_F(DesktopTest, ReloadingAFormsAnswerFromTheMenuAsksOverTheWindowFirst)
{
    SiteFixture site;
    ASSERT_TRUE(site.running());
    const QRgb formColour = qRgb(0x60, 0xA0, 0xF0), answerColour = qRgb(0xA0, 0x30, 0xC0);
    site.writeFile(QStringLiteral("/zodirezo/mipotree.htm"),
                   "<!DOCTYPE html><html><body style='margin:0;background:#f0d060'>"
                   "<a href='/zodirezo/top/form.htm' style='display:block;height:2000px'>form</a></body></html>");
    // A page whose form sends itself once it has loaded.
    site.writeFile(QStringLiteral("/zodirezo/top/form.htm"),
                   "<!DOCTYPE html><html><body style='margin:0;background:#60a0f0' onload='document.forms[0].submit()'>"
                   "<form method='post' action='/zodirezo/top/answer.htm'><input type='hidden' name='a' value='1'></form>"
                   "</body></html>");
    site.writeFile(QStringLiteral("/zodirezo/top/answer.htm"),
                   "<!DOCTYPE html><html><body style='margin:0;background:#a030c0'></body></html>");
    const QString answer = site.url(QStringLiteral("/zodirezo/top/answer.htm"));

    // The menu and the boxes come and go while their windows are read.
    const QuietXErrors quiet;
    ASSERT_TRUE(start(true, site.root()));
    XConnection display = connectX(desktop->display().toLatin1().constData());
    ASSERT_NE(display, nullptr);
    const QPoint inPage = at(QPoint(500, 400)); // in the main pane
    ASSERT_TRUE(waitUntil([&] { return UserDesktop::near(desktop->pixel(at(QPoint(60, 300))), kTreeColour); }, 30000))
        << "no game tree";
    desktop->click(at(QPoint(60, 300)));
    ASSERT_TRUE(waitUntil([&] { return UserDesktop::near(desktop->pixel(inPage), answerColour); }, 30000))
        << "no answer to the form; the page shows #" << std::hex << desktop->pixel(inPage)
        << (UserDesktop::near(desktop->pixel(inPage), formColour) ? " (the form)" : "");
    ASSERT_EQ(site.requestCount("POST", answer), 1);

    // 重新加载, the last entry of the page's menu; then the question.
    const auto reloadFromTheMenu = [&] {
        desktop->click(inPage, 3);
        if (!waitUntil([&] { return !desktop->programPopups().empty(); }, 15000)) {
            ADD_FAILURE() << "no menu\n" << desktop->describe();
            return Window(0);
        }
        // The menu has the keyboard once the program has seen it shown.
        if (!desktop->programCaughtUp(main)) {
            ADD_FAILURE() << "the program does not answer";
            return Window(0);
        }
        desktop->type({}, XK_Up);
        desktop->type({}, XK_Return);
        Window box = 0;
        if (!waitUntil([&] { return (box = windowTitled(display.get(), QStringLiteral("询问"))) != 0; }, 15000))
            ADD_FAILURE() << "no question\n" << desktop->describe();
        return box;
    };
    Window box = reloadFromTheMenu();
    ASSERT_NE(box, Window(0));
    ASSERT_TRUE(desktop->windowManagerCaughtUp());
    QRect frame;
    EXPECT_TRUE(waitUntil(
        [&] {
            frame = framedGeometry(display.get(), box);
            return where().contains(frame.center()) && desktop->topmost() == box;
        },
        15000))
        << "box " << show(frame) << " over " << show(where());
    desktop->type({}, XK_Return); // 否, the default
    ASSERT_TRUE(waitUntil([&] { return !desktop->viewable(box); }, 15000)) << "the question stayed";
    // What the menu and the box covered is painted again by the pane in its
    // own time; until then the screen there holds whatever the server left.
    EXPECT_TRUE(waitUntil([&] { return UserDesktop::near(desktop->pixel(inPage), answerColour); }, 15000))
        << "after 否 the page shows #" << std::hex << desktop->pixel(inPage);

    // Asked again, the form has still gone once; 是 sends it again.
    box = reloadFromTheMenu();
    ASSERT_NE(box, Window(0));
    EXPECT_EQ(site.requestCount("POST", answer), 1) << "否 sent the form again";
    desktop->type({XK_Alt_L}, XK_y);
    EXPECT_TRUE(waitUntil([&] { return site.requestCount("POST", answer) == 2; }, 30000))
        << site.requestCount("POST", answer) << " times sent";
    EXPECT_TRUE(program->endBy(SIGTERM));
}

namespace {

// The item strip's arrows on the offline page (places inside the main window).
const QPoint kDownArrow(888, 564), kUpArrow(888, 116);
const QPoint kUpArrowPlate(848, 116), kDownArrowPlate(848, 564);
const QPoint kSevenItems(64, 181), kThreeItems(64, 210); // the two collections in the library

bool lit(QRgb c)
{
    return qGreen(c) > qRed(c) + 30;
}

// The strip moves in steps of 10 ms: it has come to rest once what it shows
// stayed the same for `ms`. What it then shows is checked on its own.
bool staysTheSame(const std::function<std::vector<QRgb>()>& look, int ms)
{
    const std::vector<QRgb> first = look();
    return !waitUntil([&] { return look() != first; }, ms);
}

} // namespace

// Clicks on the strip's arrows in the rhythms of a hand, some during the
// strip's move: at rest the four slots show four whole elements, and an
// arrow is lit exactly when there is more to see on its side.
TEST_F(DesktopTest, TheItemStripComesToRestOnWholePanelsWhateverTheRhythmOfTheClicks)
{
    QTemporaryDir work;
    const mipo::fixtures::SampleCollection seven =
        mipo::fixtures::SampleCollection::write(home() + QStringLiteral("/mip/seven.mip"), work.path(), 7);
    ASSERT_TRUE(seven.ok) << seven.message.toStdString();
    ASSERT_TRUE(mipo::fixtures::SampleCollection::write(home() + QStringLiteral("/mip/three.mip"), work.path()).ok);
    ASSERT_TRUE(start(true));
    desktop->click(at(kOfflineTab));

    // The colour element e shows in its thumbnail; none for the item without one.
    const auto colour = [&](int e) -> std::optional<QRgb> {
        if (e == 0)
            return seven.avatarColour.rgb();
        if (e == 2)
            return std::nullopt; // the placeholder
        return seven.items[e - 1].colour.rgb();
    };
    // What the strip shows: the four slots and the two arrows.
    const auto look = [&] {
        std::vector<QRgb> seen;
        for (int y : kSlotThumbY)
            seen.push_back(desktop->pixel(at(QPoint(kThumbX, y))));
        seen.push_back(desktop->pixel(at(kUpArrowPlate)));
        seen.push_back(desktop->pixel(at(kDownArrowPlate)));
        return seen;
    };

    const struct {
        const char* what;
        std::vector<std::pair<char, int>> clicks; // arrow, then the pause before the next click (ms)
        int hidden;                               // elements scrolled out above at rest
    } cases[] = {
        {"three downs 0.4 s apart", {{'d', 400}, {'d', 400}, {'d', 0}}, 4},
        {"two downs and an up, quickly", {{'d', 150}, {'d', 150}, {'u', 0}}, 2},
        {"an up while the first down moves", {{'d', 200}, {'u', 0}}, 1},
        {"to the end and back in 0.3 s steps", {{'d', 300}, {'d', 300}, {'u', 300}, {'u', 0}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened afresh: the other collection first, then this one.
        desktop->click(at(kThreeItems));
        desktop->click(at(kSevenItems));
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::vector<QRgb> opened = look();
                return UserDesktop::near(opened[0], *colour(0)) && lit(opened[5]);
            },
            15000))
            << "the strip did not open";
        for (const auto& [arrow, pause] : c.clicks) {
            const QPoint p = at(arrow == 'd' ? kDownArrow : kUpArrow);
            desktop->moveTo(p);
            desktop->button(true);
            desktop->button(false);
            QThread::msleep(static_cast<unsigned long>(pause)); // the rhythm of the hand
        }
        std::vector<QRgb> rest = look();
        ASSERT_TRUE(waitUntil(
            [&] {
                const bool same = staysTheSame(look, 300);
                rest = look();
                return same;
            },
            15000))
            << "the strip never came to rest";
        for (int s = 0; s < 4; ++s) {
            const std::optional<QRgb> expected = colour(c.hidden + s);
            EXPECT_TRUE(!expected || UserDesktop::near(rest[size_t(s)], *expected))
                << "slot " << s + 1 << " shows " << QColor(rest[size_t(s)]).name().toStdString() << ", not element "
                << c.hidden + s;
        }
        EXPECT_EQ(lit(rest[4]), c.hidden > 0) << "up arrow";
        EXPECT_EQ(lit(rest[5]), c.hidden < 4) << "down arrow";
    }
}

namespace {

// Places inside the DIY page's item fields and the screenshot window, from
// each window's top-left corner.
const QPoint kDiyTab(268, 81);               // "DIY游戏合集"
const QPoint kProjectList(275, 300);         // the white list of projects
const QPoint kNewProject(235, 509);          // "新建合集"
const QPoint kItemFileChooser(755, 443);     // the item file's "浏览..."
const QPoint kItemThumbnail(871, 423);       // the item's picture, "单击截取"
const QPoint kShotPlayerArea(190, 160);      // inside the screenshot window's player
const QPoint kAutomaticRun(413, 82);         // "系统自动截图"
const QPoint kStartRun(470, 146);            // "开 始"
const QPoint kShotPlayerBesideBox(190, 270); // in the player, below a box over the window
const QRgb kRed = qRgb(0xE0, 0x20, 0x20);    // the test video's colours, half a second each
const QRgb kBlue = qRgb(0x20, 0x20, 0xE0);

} // namespace

// The screenshot window's automatic run asks for the window to go into the
// screen's corner, which the window manager may or may not do; when a grab of
// the run cannot be saved, the box that says so opens over the window where
// it stands, as the window's other boxes do, and stays there.
TEST_F(DesktopTest, TheScreenshotRunsFailureBoxOpensOverItsWindow)
{
    QDir().mkpath(home());
    const QString video = TestMedia::make(home(), QStringLiteral("red.flv"),
                                          {"-f", "lavfi", "-i", "color=c=0xE02020:size=320x240:rate=10:duration=60", "-vf",
                                           "drawbox=color=0x2020E0:t=fill:enable='lt(mod(t,1),0.5)'", "-c:v", "flv1"});
    ASSERT_FALSE(video.isEmpty()) << "ffmpeg could not make the test video";
    // The pictures folder cannot be made: a file stands in its place.
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/data/mipoview")));
    QFile blocker(home() + QStringLiteral("/data/mipoview/pictures"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Boxes come and go while their windows are read.
    const QuietXErrors quiet;
    ASSERT_TRUE(start(true));
    const XConnection display = connectX(desktop->display().toLatin1().constData());
    ASSERT_NE(display, nullptr);
    const auto others = [&] {
        std::vector<Window> found;
        for (Window w : desktop->programWindows())
            if (w != main)
                found.push_back(w);
        return found;
    };

    desktop->click(at(kDiyTab));
    ASSERT_TRUE(waitUntil([&] { return UserDesktop::near(desktop->pixel(at(kProjectList)), kWhite); }, 15000)) << "no DIY page";
    // A new project opens the item fields.
    desktop->click(at(kNewProject));
    ASSERT_TRUE(waitUntil([&] { return others().size() == 1; }, 15000)) << "no question before a new project";
    desktop->type({XK_Alt_L}, XK_y);
    ASSERT_TRUE(waitUntil([&] { return others().empty(); }, 15000)) << "the question stayed";
    desktop->click(at(kItemFileChooser));
    ASSERT_TRUE(waitUntil([&] { return others().size() == 1; }, 15000)) << "no file dialog\n" << desktop->describe();
    // The dialog opens in the home folder with the name box focused.
    for (KeySym key : {XK_r, XK_e, XK_d, XK_period, XK_f, XK_l, XK_v})
        desktop->type({}, key);
    desktop->type({}, XK_Return);
    ASSERT_TRUE(waitUntil([&] { return others().empty(); }, 15000)) << "the file dialog stayed";

    desktop->click(at(kItemThumbnail));
    ASSERT_TRUE(waitUntil([&] { return others().size() == 1; }, 15000)) << "no screenshot window\n" << desktop->describe();
    const Window shot = others().front();
    const QPoint shotAt = desktop->geometry(shot).topLeft();
    ASSERT_TRUE(waitUntil([&] { return UserDesktop::near(desktop->pixel(shotAt + kShotPlayerArea), kRed); }, 30000))
        << "the video does not play";
    // "系统自动截图" is ticked once its check mark shows.
    const auto ticked = [&] {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (qGray(desktop->pixel(shotAt + kAutomaticRun + QPoint(dx, dy))) < 100)
                    return true;
        return false;
    };
    ASSERT_FALSE(ticked());
    desktop->click(shotAt + kAutomaticRun);
    ASSERT_TRUE(waitUntil(ticked, 15000)) << "the automatic run was not chosen";
    desktop->click(shotAt + kStartRun);
    ASSERT_TRUE(waitUntil([&] { return others().size() == 2; }, 15000)) << "no question before the run";
    desktop->type({}, XK_Return); // yes
    ASSERT_TRUE(waitUntil([&] { return others().size() == 1; }, 15000)) << "the question stayed";

    // The run's first grab comes after the interval (5 s) and cannot be saved.
    Window box = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (Window w : others())
                if (w != shot)
                    box = w;
            return box != 0;
        },
        30000))
        << "no box from the run\n"
        << desktop->describe();
    ASSERT_TRUE(desktop->windowManagerCaughtUp());
    // The window manager may place the box first and the program then move
    // it, later on a busy machine: where it comes to rest is over its window,
    // centred on it as far as the screen lets it (a box that names a long
    // folder may be wider than the window beside the screen's edge).
    QRect boxFrame, shotFrame;
    const auto isCentred = [&] {
        boxFrame = framedGeometry(display.get(), box);
        shotFrame = framedGeometry(display.get(), shot);
        if (boxFrame.isEmpty() || shotFrame.isEmpty())
            return false;
        QRect centred(QPoint(0, 0), boxFrame.size());
        centred.moveCenter(shotFrame.center());
        const QSize screen = desktop->screen();
        centred.moveLeft(std::clamp(centred.left(), 0, std::max(0, screen.width() - centred.width())));
        centred.moveTop(std::clamp(centred.top(), 0, std::max(0, screen.height() - centred.height())));
        return (boxFrame.topLeft() - centred.topLeft()).manhattanLength() <= 3;
    };
    ASSERT_TRUE(waitUntil(isCentred, 15000)) << "box " << show(boxFrame) << " over " << show(shotFrame);
    // And it stays there: while the window manager handles all it had by
    // then (its focus on the box among it), the program everything that
    // came to it before it answers a ping (a move it made in its turn
    // included), and the window manager that move.
    QStringList moved;
    const auto look = [&] {
        if (!isCentred())
            moved << QString::fromStdString("box " + show(boxFrame) + " over " + show(shotFrame));
    };
    EXPECT_TRUE(desktop->windowManagerCaughtUp(look));
    EXPECT_TRUE(desktop->programCaughtUp(box, look)) << "the program does not answer";
    EXPECT_TRUE(desktop->windowManagerCaughtUp(look));
    // Time passes in the program too: the video turns blue and red again
    // beside the box, wherever the window manager has put its window.
    bool blue = false;
    QRgb seen = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            look();
            seen = desktop->pixel(desktop->geometry(shot).topLeft() + kShotPlayerBesideBox);
            blue = blue || UserDesktop::near(seen, kBlue);
            return blue && UserDesktop::near(seen, kRed);
        },
        15000))
        << "the video does not play on: " << (blue ? "blue seen, " : "no blue seen, ") << "now #" << std::hex << seen
        << " in the window at " << show(desktop->geometry(shot)) << "\n"
        << desktop->describe();
    EXPECT_TRUE(moved.isEmpty()) << "the box moved after it came to rest: " << moved.join(u'\n').toStdString();
}

// A page's title names its download. When the files do not arrive, the box
// that names them fits the screen, also a 1024 x 768 one: the names cut in
// their middle, not the box running off the screen or its names past its
// edge; its OK button closes it.
TEST_F(DesktopTest, TheBoxNamingDownloadsOfALongTitleFitsTheScreen)
{
    SiteFixture site;
    ASSERT_TRUE(site.running());
    site.writeServiceReply(mipo::web::Service::ParseRules,
                           site.url(QStringLiteral("/search?kw=[kw]"))
                               + QStringLiteral("|*|<div id=r>([\\s\\S]*)</div>|*|href=\"([^\"]*)\"|*|skip|*|<h1>([^<]*)</h1>")
                               + QStringLiteral("|*|").repeated(10));
    // Three segments the site does not have.
    QString page = QStringLiteral("<div id=r><h1>") + QString(300, u'a') + QStringLiteral("</h1>");
    for (int i = 1; i <= 3; ++i)
        page += QStringLiteral("<a href=\"%1\">").arg(site.url(QStringLiteral("/v/missing%1.flv").arg(i)));
    site.writeFile(QStringLiteral("/search"), (page + QStringLiteral("</div>")).toLatin1());
    const QString address = site.url(QStringLiteral("/p/a.htm"));

    // Windows come and go while they are read (the download window among them).
    const QuietXErrors quiet;
    const auto ticked = [&](QPoint box) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (qGray(desktop->pixel(at(box) + QPoint(dx, dy))) < 100)
                    return true;
        return false;
    };
    for (const QSize screen : {QSize(1024, 768), QSize(1280, 1024)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
        ASSERT_TRUE(start(true, site.root(), {}, screen));
        XConnection display = connectX(desktop->display().toLatin1().constData());
        ASSERT_NE(display, nullptr);
        desktop->click(at(kDownloadTab));
        ASSERT_TRUE(waitUntil([&] { return UserDesktop::near(desktop->pixel(at(kDownloadPage)), kDownloadGreen); }, 15000))
            << "no download tools page";
        for (const QPoint box : {kSaveToFolder, kDownloadAtOnce}) {
            desktop->click(at(box));
            ASSERT_TRUE(waitUntil([&] { return ticked(box); }, 15000)) << "not ticked";
        }
        // The address typed into the box once it has the focus (it asks the
        // site for its list of play addresses then): it is parsed once it
        // ends in ".htm", and its files fetched at once.
        const auto listAsked = [&] {
            return site.requestCount("GET", site.url(mipo::web::serviceInfo(mipo::web::Service::PlayList).path));
        };
        const int asked = listAsked();
        desktop->click(at(kAddressBox));
        ASSERT_TRUE(waitUntil([&] { return listAsked() > asked; }, 15000)) << "the address box has no focus";
        for (const QChar c : address) {
            if (c == u':')
                desktop->type({XK_Shift_L}, XK_colon);
            else if (c == u'/')
                desktop->type({}, XK_slash);
            else if (c == u'.')
                desktop->type({}, XK_period);
            else
                desktop->type({}, XStringToKeysym(QString(c).toLatin1().constData()));
        }
        // The failure box, with the warning icon and title, once the download window has gone.
        Window box = 0;
        ASSERT_TRUE(waitUntil([&] { return (box = windowTitled(display.get(), QStringLiteral("警告"))) != 0; }, 30000))
            << "no box\n"
            << desktop->describe();
        ASSERT_TRUE(desktop->windowManagerCaughtUp());
        EXPECT_TRUE(framedOnScreen(display.get(), box, screen));
        desktop->type({}, XK_Return);
        EXPECT_TRUE(waitUntil([&] { return !desktop->viewable(box); }, 15000)) << "the box stayed";
        EXPECT_TRUE(program->endBy(SIGTERM));
        program.reset();
        display.reset();
        desktop.reset();
    }
}

// Fifty segments, each alone in its set, with file names of 250 bytes, in
// the download folder: the joiner opens with them and joins by sets. The
// box that says none of them joined fits the screen, also a 1024 x 768 one,
// with the error icon, and its OK button, clicked, closes it.
TEST_F(DesktopTest, TheJoinersBoxOfFiftyLoneSegmentsFitsTheScreenAndItsOkButtonClosesIt)
{
    const QPoint showJoiner(137, 558); // "合并视频" under the library
    const QPoint join(493, 241);       // "合 并" in the joiner
    const QString download = home() + QStringLiteral("/download");
    ASSERT_TRUE(QDir().mkpath(download));
    for (int i = 1; i <= 50; ++i)
        writeFileIn(download,
                    QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) + QString(241, u'z') + QStringLiteral("_01.flv"), "FLV");
    // Windows come and go while they are read: a window gone meanwhile reads as none.
    QuietXErrors quiet;
    for (const QSize screen : {QSize(1024, 768), QSize(1280, 1024)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
        ASSERT_TRUE(start(true, {}, {}, screen));
        XConnection display = connectX(desktop->display().toLatin1().constData());
        ASSERT_NE(display, nullptr);
        desktop->click(at(showJoiner));
        Window joiner = 0;
        ASSERT_TRUE(
            waitUntil([&] { return (joiner = windowTitled(display.get(), QStringLiteral("合并Flv视频文件"))) != 0; }, 15000))
            << "no joiner\n"
            << desktop->describe();
        ASSERT_TRUE(desktop->windowManagerCaughtUp());
        desktop->click(desktop->geometry(joiner).topLeft() + join);
        // "是否要进行归类合并？", answered Yes with Enter.
        Window question = 0;
        ASSERT_TRUE(waitUntil([&] { return (question = windowTitled(display.get(), QStringLiteral("mipoview"))) != 0; }, 15000))
            << "no question\n"
            << desktop->describe();
        ASSERT_TRUE(desktop->windowManagerCaughtUp());
        desktop->type({}, XK_Return);
        Window box = 0;
        ASSERT_TRUE(
            waitUntil([&] { return (box = windowTitled(display.get(), QStringLiteral("错误"), question)) != 0; }, 30000))
            << "no box\n"
            << desktop->describe();
        ASSERT_TRUE(desktop->windowManagerCaughtUp());
        EXPECT_TRUE(framedOnScreen(display.get(), box, screen));
        const QRect inside = desktop->geometry(box);
        EXPECT_TRUE(waitUntil([&] { return desktop->count(inside, iconRed) > 100; }, 15000)) << "no error icon in the box";
        // Its OK button, the only thing drawn in the band below its text.
        const QRect band(inside.left(), inside.bottom() - 50, inside.width(), 50);
        const QRect ok = desktop->bounds(band, [](QRgb c) { return qGray(c) < 160; });
        ASSERT_FALSE(ok.isEmpty()) << "no button at the foot of the box " << show(inside);
        EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(ok)) << "button " << show(ok);
        desktop->click(ok.center());
        EXPECT_TRUE(waitUntil([&] { return !desktop->viewable(box); }, 15000)) << "the box stayed";
        EXPECT_TRUE(program->endBy(SIGTERM));
        program.reset();
        display.reset();
        desktop.reset();
    }
}
