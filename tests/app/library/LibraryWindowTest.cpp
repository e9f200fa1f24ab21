// The offline page on the real window, headless: a collection made by the
// collection library is listed, opened from the list, played item by item
// through the player host, and continuous play carries on by itself.
#include "support/RecordingFlashControl.h"
#include "SampleCollection.h"
#include "app/collection/AuthorLink.h"
#include "support/FindPart.h"
#include "app/collection/CollectionPanel.h"
#include "app/library/LibraryPanel.h"
#include "app/player/PlayerHost.h"
#include "app/window/PressLabel.h"
#include "app/library/LoadList.h"
#include "app/window/frmMain.h"
#include "collections/AlbumInfo.h"
#include "collections/CollectionFile.h"
#include "collections/CollectionWriter.h"
#include "collections/ItemEntry.h"
#include "controls/pcsListBox.h"
#include "collections/MipReaders.h"
#include "platform/AppPaths.h"
#include "platform/RunFolder.h"
#include "support/FileCases.h"
#include "support/PrivateTempFolder.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/WaitUntil.h"
#include "platform/Registry.h"
#include "support/ScriptedFileDialogs.h"
#include "support/RecordingWebPane.h"
#include "support/QuietServices.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace mipo;
using app::frmMain;

namespace {

// Creates the parent folders, so one call can write anywhere under the temporary folder.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

class LibraryWindowTest : public ::testing::Test {
protected:
    // Items are extracted into a run folder of the test's own, as main() makes
    // one for the program, never into the user's.
    PrivateTempFolder privateTmp;
    // Made current in SetUp, before anything is extracted.
    platform::RunFolder runFolder;
    QTemporaryDir tmp;
    QString prog = tmp.path() + "/prog";
    // The scripted message boxes and file dialogs answer in place of real ones. Cases queue
    // answers and read back what was shown.
    platform::ScopedScriptedMessageBoxes boxes;
    platform::ScopedScriptedFileDialogs dialogs;
    // Holds the registry replaced in SetUp, so that TearDown can put it back.
    std::unique_ptr<platform::Registry> oldRegistry;
    // Records the files the player was asked to load and lets a case report player events such as
    // onVideoPlayerComplete.
    std::shared_ptr<platform::RecordingFlashControlFactory> flash = std::make_shared<platform::RecordingFlashControlFactory>();
    std::unique_ptr<frmMain> win;

    void SetUp() override
    {
        // The run folder and executable path are set before the window is built, so extraction and
        // the library resolve against the private folder and prog.
        runFolder.makeCurrent();
        QDir().mkpath(prog);
        platform::AppPaths::setExecutableFile(prog + "/mipoview");
        // Settings go to a registry under the temporary folder; the one it replaces is kept.
        oldRegistry = platform::Registry::install(std::make_unique<platform::Registry>(tmp.path() + "/registry"));
        // The second item is named with a backslash path, so its title and its bytes differ.
        makeCollection(prog + "/mip/Trio.mip", {"first", "D:\\games\\second", "third"});

        win = std::make_unique<frmMain>(quietServices(flash));
        // The start-up steps the offline page needs: the page names and an empty strip.
        win->qorInitBJ();
        win->collection().qorListCSH(0);
    }

    void TearDown() override
    {
        // The window is destroyed before the registry and executable path are restored.
        win.reset();
        platform::Registry::install(std::move(oldRegistry));
        platform::AppPaths::setExecutableFile(QString());
    }

    // A collection of .swf items whose bytes name them.
    void makeCollection(const QString& target, const QStringList& names)
    {
        collections::AlbumInfo album;
        album.name = QStringLiteral("三个游戏");
        album.author = QStringLiteral("作者");
        album.url = "http://example.com/";
        album.urlLabel = QStringLiteral("主页");
        album.introduction = QStringLiteral("介绍");
        for (const QString& name : names) {
            // The file name takes the part after the last backslash, so D:\games\second becomes
            // second.swf.
            const QString file = tmp.path() + "/src/" + name.section('\\', -1) + ".swf";
            // Three header bytes followed by the item's full name, which itemBytes reads back
            // later.
            writeFile(file, "FWS" + name.toUtf8());
            album.items << collections::ItemEntry{name, file, name + QStringLiteral(" 的介绍"), QString()}.join();
        }
        QDir().mkpath(QFileInfo(target).path());
        const collections::CollectionWriter::Result written = collections::CollectionWriter::Write(album, target);
        // A failed write ends only makeCollection, not the calling case.
        ASSERT_TRUE(written.ok) << written.message.toStdString();
    }

    app::LibraryPanel& lib() { return win->library(); }
    app::CollectionPanel& strip() { return win->collection(); }
    // Looks up a label of the album panel by its object name.
    QLabel* album(const char* name) { return part<QLabel>(*win, name); }

    // A real mouse click on a row of the library list.
    void clickRow(int header, int row)
    {
        controls::pcsListBox& list = lib().list();
        const controls::ListRect r = list.header(header).Items.at(row).Rect;
        // Clicks the centre of the row's own rectangle on the list's drawing surface, where a user
        // would click.
        QTest::mouseClick(list.surface(), Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    }

    int headerOf(const QString& caption)
    {
        for (int h = 0; h < lib().list().HeaderCount(); ++h)
            if (lib().list().HeadText(h) == caption)
                return h;
        // Returns -1 when no group has that caption.
        return -1;
    }

    QString itemBytes(const QString& file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        // Skips the three header bytes to get back the name written by makeCollection.
        return QString::fromUtf8(f.readAll().mid(3));
    }
};

TEST_F(LibraryWindowTest, ACollectionIsOpenedFromTheListAndPlaysItemByItem)
{
    // imgTools_Click(1) builds the library list; cases call it again whenever the files change.
    win->imgTools_Click(1);
    const int h = headerOf(QStringLiteral("mip-根目录"));
    ASSERT_GE(h, 0);
    // Row 0 of each group is its separator, so the collection is row 1.
    EXPECT_EQ(lib().list().ItemText(h, 0), QStringLiteral("MIP文件"));
    EXPECT_EQ(lib().list().ItemData(h, 1), "Trio  位置：" + prog + "/mip/Trio.mip");
    EXPECT_TRUE(app::LoadList::inFolder(prog + "/download").exists());

    clickRow(h, 1);
    // Four elements: the author element and the three items.
    ASSERT_EQ(strip().strip().count(), 4);
    EXPECT_EQ(strip().element(0).lblTitle->text(), QStringLiteral("作者"));
    // The title keeps only the part after the last backslash, while the bytes checked below carry
    // the full name.
    EXPECT_EQ(strip().element(2).lblTitle->text(), "second");
    EXPECT_EQ(album("qorZJMC")->text(), QStringLiteral("三个游戏"));
    EXPECT_TRUE(part(*win, "picTJXYX_Center")->isVisibleTo(win.get()));

    // chkLX turns on continuous play, so the end of an item moves on to the next one.
    part<QCheckBox>(*win, "chkLX")->setChecked(true);
    QTest::mouseClick(strip().element(2).imgList, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return flash->loaded().size() >= 1 && flash->last(); }, 3000));
    EXPECT_EQ(itemBytes(flash->loaded().last()), "D:\\games\\second");
    // Items are played from copies extracted into the private folder.
    EXPECT_TRUE(flash->loaded().last().startsWith(privateTmp.path() + "/")) << flash->loaded().last().toStdString();
    EXPECT_EQ(win->player().itemIntroduction(), QStringLiteral("D:\\games\\second 的介绍"));

    flash->last()->report("onVideoPlayerComplete");
    ASSERT_TRUE(waitUntil([&] { return flash->loaded().size() >= 2; }, 3000));
    EXPECT_EQ(itemBytes(flash->loaded().last()), "third");
    // listSelected is 1-based: the third item is element 3, because element 0 is the author.
    EXPECT_EQ(strip().strip().listSelected, 4);

    // After the last item the album panel comes back and the player goes.
    flash->last()->report("onVideoPlayerComplete");
    ASSERT_TRUE(waitUntil([&] { return !flash->last(); }, 3000));
    EXPECT_TRUE(part(*win, "picTJXYX_Center")->isVisibleTo(win.get()));
    // No item was loaded after the last one.
    EXPECT_EQ(flash->loaded().size(), 2);
}

TEST_F(LibraryWindowTest, AnItemThatCannotBeReadIsReportedNotPlayed)
{
    const QString trio = prog + "/mip/Trio.mip";
    const struct {
        const char* what;
        std::function<void()> spoil;
        QString message;
        platform::MsgIcon icon; // the error icon, as the collection's own refusal has at start-up
    } cases[] = {
        {"cut short after it was opened", [&] { QFile(trio).resize(QFileInfo(trio).size() - 2); },
         collections::IncompleteItemMessage, platform::MsgIcon::Critical},
        {"gone after it was opened", [&] { QFile::remove(trio); }, collections::CollectionFile::MissingMessage,
         platform::MsgIcon::Critical},
        {"damaged after it was opened", [&] { QFile(trio).resize(40); }, collections::CollectionFile::DamagedMessage,
         platform::MsgIcon::Critical},
        {"a folder in its place",
         [&] {
             QFile::remove(trio);
             QDir().mkdir(trio);
         },
         QStringLiteral("所选的是文件夹，不是合集文件！"), platform::MsgIcon::Critical},
        {"a FIFO in its place",
         [&] {
             QFile::remove(trio);
             ::mkfifo(QFile::encodeName(trio).constData(), 0600);
         },
         QStringLiteral("所选的不是普通文件，无法打开！"), platform::MsgIcon::Critical},
        {"no longer readable", [&] { QFile::setPermissions(trio, {}); }, QStringLiteral("没有权限读取所选的文件，无法打开！"),
         platform::MsgIcon::Critical},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears whatever the previous case left at the path, a folder, FIFO or file, before the
        // collection is written again.
        QDir().rmdir(trio);
        QFile::remove(trio);
        makeCollection(trio, {"first", "second", "third"});
        win->imgTools_Click(1);
        clickRow(headerOf(QStringLiteral("mip-根目录")), 1);
        ASSERT_EQ(strip().strip().count(), 4);
        // The damage comes after the collection was opened, so the strip still shows its four
        // elements.
        c.spoil();
        boxes->clear();
        const qsizetype playedBefore = flash->loaded().size();
        {
            // The click and the wait for the box both run inside the PermissionsApply scope.
            const PermissionsApply modes;
            QTest::mouseClick(strip().element(3).imgList, Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return !boxes->texts().isEmpty(); }, 3000));
        }
        EXPECT_EQ(boxes->texts(), QStringList{c.message});
        EXPECT_EQ(boxes->shown()[0].icon, c.icon);
        // Nothing was handed to the player.
        EXPECT_EQ(flash->loaded().size(), playedBefore);
    }
}

// A file of random bytes named .mip says it is damaged; the strip keeps no
// element of it, nor the highlight of one, whatever was open before.
TEST_F(LibraryWindowTest, ACollectionThatDoesNotOpenLeavesNothingOnTheStrip)
{
    QByteArray noise(4096, 0);
    quint32 x = 2463534242u; // the same bytes every run
    for (char& b : noise) {
        // Xorshift steps with shifts 13, 17 and 5 fill the 4096 bytes from the fixed seed.
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = char(x);
    }
    writeFile(prog + "/mip/Broken.mip", noise);
    // Finds a row by the file name at the end of its item data, which holds the full path.
    const auto rowOf = [&](int header, const QString& name) {
        for (int r = 0; r < lib().list().ItemCount(header); ++r)
            if (lib().list().ItemData(header, r).endsWith("/mip/" + name))
                return r;
        return -1;
    };
    for (const bool afterAnother : {false, true}) {
        SCOPED_TRACE(afterAnother ? "after a collection that opened" : "the first collection opened");
        // Leaves the library page and comes back to it, so each round lists Broken.mip afresh.
        win->imgTools_Click(2);
        win->imgTools_Click(1);
        const int h = headerOf(QStringLiteral("mip-根目录"));
        ASSERT_GE(rowOf(h, "Broken.mip"), 0);
        // In the second round a good collection is opened first, so its elements and highlight
        // would remain if the failed open kept them.
        if (afterAnother) {
            clickRow(h, rowOf(h, "Trio.mip"));
            ASSERT_EQ(strip().strip().count(), 4);
            ASSERT_TRUE(part(*win, "imgSelected")->isVisibleTo(win.get()));
        }
        clickRow(h, rowOf(h, "Broken.mip"));
        // The damage message appears where the album introduction goes.
        EXPECT_EQ(part<QPlainTextEdit>(*win, "qorZJJS")->toPlainText(), collections::CollectionFile::DamagedMessage);
        for (int e = 0; e < strip().strip().count(); ++e)
            EXPECT_FALSE(strip().element(e).picScroll->isVisibleTo(win.get())) << "element " << e;
        EXPECT_FALSE(part(*win, "imgSelected")->isVisibleTo(win.get())) << "a highlight frame with no element";
    }
}

TEST_F(LibraryWindowTest, ALibraryChoiceRightAfterAnItemClickPlaysOnlyTheChoice)
{
    writeFile(prog + "/solo.swf", "FWSsolo");
    const struct {
        const char* what;
        QString caption;
        int row;
        QStringList played;
    } cases[] = {
        {"a single file", QStringLiteral("程序文件夹"), 1, {prog + "/solo.swf"}},
        {"another collection", QStringLiteral("mip-根目录"), 2, {}},
    };
    // Zed sorts after Trio, so in the mip group Trio is row 1 and Zed is row 2.
    makeCollection(prog + "/mip/Zed.mip", {"zed one", "zed two", "zed three"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        win->imgTools_Click(1);
        clickRow(headerOf(QStringLiteral("mip-根目录")), 1);
        ASSERT_EQ(album("qorZJMC")->text(), QStringLiteral("三个游戏"));
        // Forgets earlier loads, so the case sees only what this sequence of clicks plays.
        flash->log->clear();
        // Within the item timer's 200 ms.
        QTest::mouseClick(strip().element(3).imgList, Qt::LeftButton);
        bool ranOut = false;
        // Waiting for this 200 ms mark gives a pending item timer time to fire before the check.
        QTimer::singleShot(200, [&ranOut] { ranOut = true; }); // runs out after the item timer would
        // The library row is clicked before the item click's timer has run.
        clickRow(headerOf(c.caption), c.row);
        ASSERT_TRUE(waitUntil([&] { return ranOut; }, 10000));
        // A single file plays alone and a second collection plays nothing, so in both cases the
        // pending item of the first collection was dropped.
        EXPECT_EQ(flash->loaded(), c.played);
    }
}

TEST_F(LibraryWindowTest, TheAuthorAddressOpensInTheDesktopsBrowser)
{
    QStringList opened;
    // The launcher records the command instead of starting a browser; the old launcher is put back
    // after the click.
    app::AuthorLink::Launcher old = app::AuthorLink::installLauncher([&](const QString& program, const QStringList& args) {
        opened << program + " " + args.join(' ');
        return true;
    });
    win->imgTools_Click(1);
    clickRow(headerOf(QStringLiteral("mip-根目录")), 1);
    ASSERT_EQ(album("qorURL")->text(), "http://example.com/");
    QTest::mouseClick(album("qorURL"), Qt::LeftButton);
    app::AuthorLink::installLauncher(std::move(old));
    // The address is handed to xdg-open as its only argument.
    EXPECT_EQ(opened, QStringList{"xdg-open http://example.com/"});
}

TEST_F(LibraryWindowTest, TheListShowsGroupsAndRowsAsBuilt)
{
    writeFile(prog + "/Game.SWF", "FWS");
    writeFile(prog + "/clip.flv", "FLV");
    const app::LoadList list = app::LoadList::inFolder(prog + "/download");
    QDir().mkpath(prog + "/download");
    // The entry's file does not exist, yet it is still listed below.
    ASSERT_TRUE(list.append("tank", "/g/tank.swf"));
    win->imgTools_Click(1);

    // "key caption", then rows as "text image [sep] data height spacing".
    QList<QStringList> got;
    const controls::pcsListBox& box = lib().list();
    for (int h = 0; h < box.HeaderCount(); ++h) {
        // Each group becomes its key and caption followed by one string per row.
        QStringList rows{box.header(h).Key + " " + box.HeadText(h)};
        for (int i = 0; i < box.ItemCount(h); ++i)
            rows << QStringList{box.ItemText(h, i),
                                QString::number(box.ItemImage(h, i)),
                                box.ItemSeparator(h, i) ? "sep" : "",
                                box.ItemData(h, i),
                                QString::number(box.CustomItemHeight(h, i)),
                                QString::number(box.CustomItemSpacing(h, i))}
                        .join(' ');
        got << rows;
    }
    // Separator height and spacing are read from the list's first row, itself a separator, instead
    // of being written out.
    const QString sepDefaults =
        " " + QString::number(box.CustomItemHeight(0, 0)) + " " + QString::number(box.CustomItemSpacing(0, 0));
    // File rows show the name, the picture number, an empty separator field, the item data, then
    // height and spacing of 30. The load-list group comes first as key0.
    const QList<QStringList> want = {
        {QStringLiteral("key0 加载文件目录"), QStringLiteral("SWF文件 -1 sep ") + sepDefaults,
         QStringLiteral("tank 3  tank  位置：/g/tank.swf 30 30")},
        {QStringLiteral("key1 程序文件夹"), QStringLiteral("FLV文件 -1 sep ") + sepDefaults,
         QStringLiteral("clip 2  clip  位置：") + prog + "/clip.flv 30 30", QStringLiteral("SWF文件 -1 sep ") + sepDefaults,
         QStringLiteral("Game 3  Game  位置：") + prog + "/Game.SWF 30 30"},
        {QStringLiteral("key2 mip-根目录"), QStringLiteral("MIP文件 -1 sep ") + sepDefaults,
         QStringLiteral("Trio 1  Trio  位置：") + prog + "/mip/Trio.mip 30 30"},
    };
    EXPECT_EQ(got, want);
    EXPECT_NE(sepDefaults, " 30 30") << "separators keep the list's default height and spacing";
    EXPECT_EQ(lib().selection().lstMipPath, (QStringList{"tank  ", "clip  ", "Game  ", "Trio  "}));
    // Addresses skip separators: each one points at row 1 or row 3 of its group.
    EXPECT_EQ(lib().selection().qorLstAry, (QList<app::RowAddress>{{0, 1}, {1, 1}, {1, 3}, {2, 1}}));
}

TEST_F(LibraryWindowTest, LoadListCommandsAndAnEntryThatIsNoLongerAFileToPlay)
{
    const QString game = tmp.path() + "/elsewhere/Run.Game.swf";
    writeFile(game, "FWS");
    // Two identical answers are queued, one for each load command below.
    dialogs->answerOpen({game});
    dialogs->answerOpen({game});
    win->imgTools_Click(1);
    win->library().cmdLoadmip_Click();
    ASSERT_EQ(lib().list().HeadText(0), QStringLiteral("加载文件目录"));
    EXPECT_EQ(lib().list().ItemText(0, 1), "Run");
    win->library().cmdLoadmip_Click();
    // Loading the same file a second time is refused with a message.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("所选择的文件已经存在于列表当中！")});
    EXPECT_EQ(boxes->shown()[0].window, win.get()) << "the box opens over the main window";

    // The file vanishes, or the entry names something that is no file to
    // play, or one that cannot be read: clicking its row asks whether to
    // drop it, saying what stands there, and yes drops it. A file that only
    // cannot be read is not called gone; it is offered all the same, as a
    // row that does not open is never chosen for the remove command. Nothing
    // is opened (a FIFO without a writer would hold the window). A damaged
    // game is the player's to refuse: it is handed over as a good one is.
    using P = platform::FileProblem;
    const std::map<P, QString> asked = {
        {P::Missing, QStringLiteral("所选的文件已经不存在，是否要从列表中移除？")},
        {P::Folder, QStringLiteral("所选的是文件夹，不是可以播放的文件，是否要从列表中移除？")},
        {P::NotAFile, QStringLiteral("所选的项目不是可以播放的文件，是否要从列表中移除？")},
        {P::Unreadable, QStringLiteral("没有权限读取所选的文件，是否要从列表中移除？")},
    };
    QDir().mkpath(tmp.path() + "/cases");
    // FileCases supplies rows, each giving a description, a path and the FileProblem expected for
    // it.
    const FileCases files(tmp.path() + "/cases", ".swf", "FWS good", "<html>");
    std::vector<FileCases::Row> rows = {{"removed after it was listed", game, P::Missing}};
    rows.insert(rows.end(), files.rows().begin(), files.rows().end());
    const QString null = tmp.path() + "/cases/null.swf";
    // A symbolic link to /dev/null leads to a device, not to a file to play.
    ASSERT_TRUE(QFile::link("/dev/null", null));
    rows.push_back({"a link to /dev/null", null, P::NotAFile});
    // Removing the game turns the first row into a missing file.
    QFile::remove(game);
    const app::LoadList list = app::LoadList::inFolder(prog + "/download");
    for (const FileCases::Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.path.isEmpty()) << "not made";
        // Each path is appended under the name Run and the list rebuilt, unless an earlier round
        // left it there.
        if (!list.contains("Run", row.path)) {
            list.append("Run", row.path);
            win->imgTools_Click(1);
        }
        ASSERT_EQ(lib().list().ItemText(0, 1), "Run");
        boxes->clear();
        // Yes answers the removal question.
        boxes->answer(platform::MsgResult::Yes);
        const qsizetype played = flash->loaded().size();
        {
            const PermissionsApply modes;
            clickRow(0, 1);
            // Either a question appears or the player loads something; 1000 ms bounds the wait.
            ASSERT_TRUE(waitUntil([&] { return !boxes->texts().isEmpty() || flash->loaded().size() > played; }, 1000));
        }
        // A good file plays without a question. Its entry is then removed by hand and the list
        // rebuilt, so the next row starts alone.
        if (row.problem == P::None) {
            EXPECT_TRUE(boxes->texts().isEmpty());
            EXPECT_EQ(flash->loaded().value(played), row.path);
            list.remove("Run", row.path);
            win->imgTools_Click(1);
            continue;
        }
        EXPECT_EQ(boxes->texts(), QStringList{asked.at(row.problem)});
        EXPECT_EQ(boxes->shown().back().title, QStringLiteral("询问"));
        EXPECT_EQ(boxes->shown().back().defaultButton, platform::MsgDefault::Button2) << "Enter must not remove";
        // After yes, the load-list group is gone, because its only entry was removed.
        EXPECT_NE(lib().list().HeadText(0), QStringLiteral("加载文件目录"));
        EXPECT_TRUE(app::LoadList::entries(list.readAll()).isEmpty());
        EXPECT_EQ(flash->loaded().size(), played);
    }
}

// Answers yes, after the library was rebuilt while the question was open
// (the countdown's page switch can do that).
class BoxesThatRebuildMeanwhile : public platform::MessageBoxes {
public:
    // Runs once, during the question; an empty value afterwards tells the case the question was
    // asked.
    std::function<void()> meanwhile;
    platform::MsgResult ask(const platform::MsgRequest&) override
    {
        // std::exchange empties meanwhile before the old value is called, so it runs only once.
        if (meanwhile)
            std::exchange(meanwhile, nullptr)();
        return platform::MsgResult::Yes;
    }
};

TEST_F(LibraryWindowTest, TheAnswerRemovesTheEntryAskedAboutEvenIfTheLibraryMovedMeanwhile)
{
    const app::LoadList list = app::LoadList::inFolder(prog + "/download");
    const QString b = tmp.path() + "/elsewhere/b.swf", c = tmp.path() + "/elsewhere/c.swf";
    const struct {
        const char* what;
        bool fileMissing;
    } cases[] = {{"remove command", false}, {"missing file", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        writeFile(b, "FWSb");
        writeFile(c, "FWSc");
        QDir().mkpath(prog + "/download");
        // The list is created again in each round before b and c are appended.
        ASSERT_TRUE(list.create());
        list.append("b", b);
        list.append("c", c);
        win->imgTools_Click(1);
        ASSERT_EQ(lib().list().ItemText(0, 2), "c");
        // In the missing-file case, c's file vanishes and clicking its row will ask. Otherwise the
        // row is selected, so the remove command applies to it.
        if (k.fileMissing)
            QFile::remove(c);
        else
            clickRow(0, 2);

        // Installed on the next lines, the scripted boxes take ownership; the raw pointer is kept
        // only to read meanwhile.
        auto* asked = new BoxesThatRebuildMeanwhile;
        // A collection entry arrives and is listed before both.
        asked->meanwhile = [&] {
            // The new entry shifts c's row while the question is still open.
            list.append("a", tmp.path() + "/elsewhere/a.mip");
            win->imgTools_Click(1);
        };
        std::unique_ptr<platform::MessageBoxes> scripted =
            platform::MessageBoxes::install(std::unique_ptr<platform::MessageBoxes>(asked));
        if (k.fileMissing) {
            clickRow(0, 2);
            EXPECT_TRUE(waitUntil([&] { return !asked->meanwhile; }, 5000)) << "never asked";
        } else {
            win->library().cmdDelete_Click();
        }
        // Puts the fixture's scripted boxes back.
        platform::MessageBoxes::install(std::move(scripted));

        QStringList left;
        for (const app::LoadList::Entry& e : app::LoadList::entries(list.readAll()))
            left << e.name;
        // Only c is gone: the removal follows the entry that was asked about, not the row that now
        // stands at its old position.
        EXPECT_EQ(left, (QStringList{"b", "a"}));
    }
}

TEST_F(LibraryWindowTest, RemovingTheShownLoadListEntry)
{
    const QString game = tmp.path() + "/elsewhere/run.swf";
    writeFile(game, "FWS");
    writeFile(prog + "/keep.swf", "FWS");
    dialogs->answerOpen({game});
    win->imgTools_Click(1);
    win->library().cmdLoadmip_Click();
    clickRow(0, 1);
    // Clicking the row plays the file, which makes it the shown entry.
    ASSERT_EQ(flash->loaded().size(), 1);
    EXPECT_TRUE(part<QPushButton>(*win, "cmdDelete")->isEnabled());

    boxes->answer(platform::MsgResult::Yes);
    win->library().cmdDelete_Click();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("文件将从“加载目录”中移除，你确认要移除选定的文件吗？"));
    EXPECT_EQ(boxes->shown().back().title, QStringLiteral("询问"));
    EXPECT_EQ(boxes->shown().back().defaultButton, platform::MsgDefault::Button2) << "Enter must not remove";
    // The load list is now empty, so its group is gone and the program folder group comes first.
    EXPECT_EQ(lib().list().HeadText(0), QStringLiteral("程序文件夹"));
    // Nothing is highlighted or shown any more, so the remaining entry can be chosen at once.
    EXPECT_EQ(lib().selection().qorLstSel, -1);
    EXPECT_EQ(lib().selection().PlayingIndex, -1);
    // Row 1 is now keep.swf.
    clickRow(0, 1);
    EXPECT_EQ(flash->loaded().last(), prog + "/keep.swf");
    // cmdDelete stays disabled when the shown entry is not from the load list.
    EXPECT_FALSE(part<QPushButton>(*win, "cmdDelete")->isEnabled());
    boxes->clear();
    win->library().cmdDelete_Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("只能移除“加载目录”中的文件！")});
}

TEST_F(LibraryWindowTest, SingleFilesPlayOnAlongTheLibraryAndWrap)
{
    // Trio is removed, so the library holds only single files.
    QFile::remove(prog + "/mip/Trio.mip");
    writeFile(prog + "/one.swf", "FWS1");
    writeFile(prog + "/two.swf", "FWS2");
    win->imgTools_Click(1);
    ASSERT_EQ(lib().list().HeadText(0), QStringLiteral("程序文件夹"));
    part<QCheckBox>(*win, "chkLBXF")->setChecked(true); // library loop brings continuous play with it
    ASSERT_TRUE(part<QCheckBox>(*win, "chkLX")->isChecked());
    // Row 2 is two.swf, the last entry.
    clickRow(0, 2);
    ASSERT_EQ(flash->loaded().last(), prog + "/two.swf");

    // The last entry wraps to the first; "prev" there goes back to the last.
    flash->last()->report("onVideoPlayerComplete");
    ASSERT_TRUE(waitUntil([&] { return flash->loaded().size() == 2; }, 3000));
    EXPECT_EQ(flash->loaded().last(), prog + "/one.swf");
    // qorLstSel follows the wrap to the first entry.
    EXPECT_EQ(lib().selection().qorLstSel, 0);
    flash->last()->report("prev");
    ASSERT_TRUE(waitUntil([&] { return flash->loaded().size() == 3; }, 3000));
    EXPECT_EQ(flash->loaded().last(), prog + "/two.swf");
    // Single files leave one element on the strip.
    EXPECT_EQ(strip().strip().count(), 1);
}

TEST_F(LibraryWindowTest, CountdownOpensTheFirstItemOfTheCollection)
{
    // With chkLBLX checked, opening a collection starts a countdown.
    part<QCheckBox>(*win, "chkLBLX")->setChecked(true);
    win->imgTools_Click(1);
    clickRow(headerOf(QStringLiteral("mip-根目录")), 1);
    ASSERT_TRUE(strip().countdownRunning());
    // Drive the countdown's ticks by hand: ten counted seconds, then the expiry.
    for (int i = 0; i < 10; ++i)
        win->collection().TimerLX_Timer();
    EXPECT_EQ(album("qorDJS")->text(), QStringLiteral("0秒"));
    // The page is switched away before the expiring tick, and the collection's first item still
    // opens.
    win->imgTools_Click(0);
    win->collection().TimerLX_Timer();
    EXPECT_FALSE(strip().countdownRunning());
    EXPECT_TRUE(part(*win, "picTJXYX")->isVisibleTo(win.get()));
    ASSERT_TRUE(waitUntil([&] { return !flash->loaded().isEmpty(); }, 3000));
    EXPECT_EQ(itemBytes(flash->loaded().last()), "first");
}

TEST_F(LibraryWindowTest, CountdownOpensItsOwnCollectionWhenTheLibraryChangedMeanwhile)
{
    part<QCheckBox>(*win, "chkLBLX")->setChecked(true);
    win->imgTools_Click(1);
    const int h = headerOf(QStringLiteral("mip-根目录"));
    clickRow(h, 1);
    ASSERT_EQ(album("qorZJMC")->text(), QStringLiteral("三个游戏"));
    // A collection that sorts before it arrives: the counted-down one moves to the next position.
    makeCollection(prog + "/mip/Alpha.mip", {"alpha one", "alpha two"});
    // Eleven ticks: ten count down and the last one expires.
    for (int i = 0; i < 11; ++i)
        win->collection().TimerLX_Timer();
    // Alpha now holds row 1, where Trio stood when the countdown began.
    EXPECT_EQ(lib().list().ItemText(h, 1), "Alpha");
    ASSERT_TRUE(waitUntil([&] { return !flash->loaded().isEmpty(); }, 3000));
    EXPECT_EQ(itemBytes(flash->loaded().last()), "first");
    // The strip holds Trio's four elements, not Alpha's three.
    EXPECT_EQ(strip().strip().count(), 4);
}

// The sample collection, the one every build leaves in the program's "mip"
// folder: its pictures reach the strip and the album panel.
TEST_F(LibraryWindowTest, ACollectionWithPicturesShowsThem)
{
    const QString target = prog + QStringLiteral("/mip/示例合集.mip");
    const fixtures::SampleCollection sample = fixtures::SampleCollection::write(target, tmp.path());
    ASSERT_TRUE(sample.ok) << sample.message.toStdString();
    const QList<fixtures::SampleCollection::Item>& items = sample.items;

    win->imgTools_Click(1);
    const int h = headerOf(QStringLiteral("mip-根目录"));
    ASSERT_GE(h, 0);
    clickRow(h, 2); // after Trio
    ASSERT_EQ(strip().strip().count(), 4);
    // Element 2 is checked not to show the colour of items[1]; its image serves as the placeholder
    // reference at the end.
    const QImage placeholder = strip().element(2).imgList->pixmap().toImage();
    // Pixel (2, 2) samples each picture's fill colour.
    EXPECT_EQ(strip().element(0).imgList->pixmap().toImage().pixelColor(2, 2), sample.avatarColour);
    EXPECT_EQ(strip().element(1).imgList->pixmap().toImage().pixelColor(2, 2), items[0].colour);
    EXPECT_NE(placeholder.pixelColor(2, 2), items[1].colour);
    EXPECT_EQ(strip().element(3).imgList->pixmap().toImage().pixelColor(2, 2), items[2].colour);
    EXPECT_EQ(album("qorZJJST")->pixmap().toImage().pixelColor(2, 2), sample.albumColour);
    EXPECT_EQ(strip().element(1).lblTitle->text(), QStringLiteral("红色"));

    QTest::mouseClick(strip().element(3).imgList, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !flash->loaded().isEmpty(); }, 3000));
    QFile played(flash->loaded().last());
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    // The played file is exactly the small .swf made for the third item's colour.
    EXPECT_EQ(played.readAll(), fixtures::tinySwf(items[2].colour.rgb()));

    // A collection without pictures opened next shows none of these.
    clickRow(h, 1);
    ASSERT_EQ(strip().element(1).lblTitle->text(), "first");
    // Trio has no pictures, so the author element, its first item and the album picture all fall
    // back to the placeholder.
    for (QLabel* shown :
         {static_cast<QLabel*>(strip().element(0).imgList), static_cast<QLabel*>(strip().element(1).imgList), album("qorZJJST")})
        EXPECT_EQ(shown->pixmap().toImage().pixelColor(2, 2), placeholder.pixelColor(2, 2));
}

// A label shows its text as it stands: the text of a label in plain format,
// or of one in automatic format that Qt does not take for markup.
bool showsAsWritten(const QLabel* label)
{
    // AutoText counts as shown as written only when Qt::mightBeRichText finds no markup in the
    // text.
    return label->textFormat() == Qt::PlainText || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

// What a tool tip shows of its text.
QString tipAsShown(const QString& tip)
{
    // A plain tip is shown as it stands; a rich one is rendered through a QTextDocument and
    // reduced to its plain text.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

TEST_F(LibraryWindowTest, TextsFromFilesAndFileNamesAreShownAsWrittenNotAsMarkup)
{
    collections::AlbumInfo texts;
    texts.name = QStringLiteral("<b>粗体</b>合集");
    // Each text holds tags that a label in rich-text mode would render instead of showing.
    texts.author = QStringLiteral("<img src=\"/usr/share/pixmaps/debian-logo.png\">作者");
    texts.url = QStringLiteral("<a href=\"http://evil.invalid/\">http://example.com/</a>");
    texts.urlLabel = QStringLiteral("<font color=red>主页</font>");
    texts.introduction = QStringLiteral("<h1>介绍</h1>");
    const QString file = tmp.path() + "/src/m.swf";
    writeFile(file, "FWSm");
    // The item name is a backslash path, so its title keeps only the part after it, tags included.
    texts.items << collections::ItemEntry{QStringLiteral("D:\\<i>斜体</i>"), file, QString(), QString()}.join();
    ASSERT_TRUE(collections::CollectionWriter::Write(texts, prog + "/mip/Markup.mip").ok);
    // A file name with a tag in it, for the tooltip check at the end.
    writeFile(prog + "/<u>下划线.swf", "FWS");

    win->imgTools_Click(1);
    clickRow(headerOf(QStringLiteral("mip-根目录")), 1);
    ASSERT_EQ(album("qorZJMC")->text(), texts.name);
    const struct {
        const char* what;
        QLabel* label;
        QString text;
    } labels[] = {
        {"album name", album("qorZJMC"), texts.name},
        {"author", album("qorZZNC"), texts.author},
        {"address", album("qorURL"), texts.url},
        {"label", album("qorLabel"), texts.urlLabel},
        {"author element", strip().element(0).lblTitle, texts.author},
        {"item title", strip().element(1).lblTitle, QStringLiteral("<i>斜体</i>")},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.what);
        EXPECT_EQ(l.label->text(), l.text);
        EXPECT_TRUE(showsAsWritten(l.label));
    }
    EXPECT_EQ(part<QPlainTextEdit>(*win, "qorZJJS")->toPlainText(), texts.introduction);

    // The hover tip of a row names the file as it is called.
    const int h = headerOf(QStringLiteral("程序文件夹"));
    ASSERT_GE(h, 0);
    // Calling Picasa_ItemMove for row 1 sets the list's tooltip as hovering would.
    lib().Picasa_ItemMove(h, 1);
    const QString row = lib().list().ItemData(h, 1);
    ASSERT_TRUE(row.startsWith(QStringLiteral("<u>下划线"))) << row.toStdString();
    // The tip is compared as it would be shown, so a tip that rendered the tag would lose it and
    // fail.
    EXPECT_EQ(tipAsShown(lib().list().nToolTipText()), row);
}

// A collection whose album text cannot be read, made from a good one.
void spoilAlbumText(const QString& mip)
{
    collections::CollectionFile file;
    ASSERT_TRUE(file.open(mip));
    // The album text's offset and size come from the collection's own index, so exactly those
    // bytes are overwritten with zeros.
    const qint64 at = file.index().albumInfoOffset(), size = file.index().albumInfoSize();
    QFile f(mip);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(at);
    f.write(QByteArray(size, '\0'));
}

TEST_F(LibraryWindowTest, ACollectionWithoutAlbumTextShowsNothingOfTheOneBefore)
{
    makeCollection(prog + "/mip/Zed.mip", {"zed one"});
    spoilAlbumText(prog + "/mip/Zed.mip");
    // Confirms that the spoiled collection reads without album text before the window opens it.
    ASSERT_FALSE(collections::LoadMipInfo(prog + "/mip/Zed.mip").hasAlbumText);
    win->imgTools_Click(1);
    const int h = headerOf(QStringLiteral("mip-根目录"));
    clickRow(h, 1);
    ASSERT_EQ(album("qorZJMC")->text(), QStringLiteral("三个游戏"));

    clickRow(h, 2);
    // Two elements: the author element and Zed's single item.
    ASSERT_EQ(strip().strip().count(), 2);
    for (const char* name : {"qorZJMC", "qorZZNC", "qorURL", "qorLabel"})
        EXPECT_EQ(album(name)->text(), QString()) << name;
    EXPECT_EQ(part<QPlainTextEdit>(*win, "qorZJJS")->toPlainText(), QString());
    // The author element must not keep the previous collection's author.
    EXPECT_NE(strip().element(0).lblTitle->text(), QStringLiteral("作者"));
    QStringList opened;
    app::AuthorLink::Launcher old = app::AuthorLink::installLauncher([&](const QString& program, const QStringList& args) {
        opened << program + " " + args.join(' ');
        return true;
    });
    QTest::mouseClick(album("qorURL"), Qt::LeftButton);
    app::AuthorLink::installLauncher(std::move(old));
    // With no address, a click on the address label launches nothing.
    EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
}

TEST_F(LibraryWindowTest, AStoppedCountdownLeavesNoNumberBehind)
{
    // Three hundred bytes of x make a collection that does not open; Broken sorts before Trio.
    writeFile(prog + "/mip/Broken.mip", QByteArray(300, 'x'));
    const struct {
        const char* what;
        int row; // of the collection in its group: Broken, Trio
        std::function<void()> stop;
    } cases[] = {
        {"a click on the author element", 2, [&] { QTest::mouseClick(strip().element(0).imgList, Qt::LeftButton); }},
        {"the countdown ran out", 2,
         [&] {
             for (int i = 0; i < 11; ++i)
                 win->collection().TimerLX_Timer();
         }},
        {"a damaged collection", 1,
         [&] {
             for (int i = 0; i < 11; ++i)
                 win->collection().TimerLX_Timer();
         }},
    };
    part<QCheckBox>(*win, "chkLBLX")->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        win->imgTools_Click(1);
        const int h = headerOf(QStringLiteral("mip-根目录"));
        ASSERT_EQ(lib().list().ItemText(h, c.row), c.row == 1 ? "Broken" : "Trio");
        clickRow(h, c.row);
        // One tick before stopping gives the label a number to clear.
        win->collection().TimerLX_Timer();
        c.stop();
        EXPECT_FALSE(strip().countdownRunning());
        EXPECT_EQ(album("qorDJS")->text(), QString());
        // A stray tick after the stop must not write the number back.
        win->collection().TimerLX_Timer();
        EXPECT_EQ(album("qorDJS")->text(), QString());
        // The item an expired countdown clicked plays now, not during the next case.
        win->collection().TimerLSHJ_Timer();
    }
}

TEST_F(LibraryWindowTest, LoadingFilesSaysSoWhenTheLoadListCannotBeWritten)
{
    const QString game = tmp.path() + "/elsewhere/run.swf";
    writeFile(game, "FWS");
    const app::LoadList list = app::LoadList::inFolder(prog + "/download");
    const QString elsewhere = tmp.path() + "/elsewhere/list";
    const struct {
        const char* what;
        std::function<bool()> make;
        QString cause;
    } cases[] = {
        // Nothing can be written there, not even by root.
        {"a folder", [&] { return QDir().mkpath(list.path()); }, QStringLiteral("这是一个文件夹")},
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(list.path()).constData(), 0644) == 0; },
         QStringLiteral("这不是普通文件")},
        {"a link to a FIFO",
         [&] { return ::mkfifo(QFile::encodeName(elsewhere).constData(), 0644) == 0 && QFile::link(elsewhere, list.path()); },
         QStringLiteral("这不是普通文件")},
        {"a link to nothing", [&] { return QFile::link(elsewhere, list.path()); },
         QStringLiteral("这是一个链接，它指向的文件不存在")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears whatever the last case left at the list path, as a folder, file or link, and the
        // FIFO elsewhere.
        QDir(list.path()).removeRecursively();
        QFile::remove(list.path());
        QFile::remove(elsewhere);
        ASSERT_TRUE(c.make());
        win->imgTools_Click(1);
        // A snapshot of the whole temporary folder, compared at the end to show that the refused
        // loads wrote nothing.
        const std::map<std::string, std::string> before = folderState(tmp.path());
        // One file and two files both produce a single warning, not one per file.
        for (const QStringList& chosen : {QStringList{game}, QStringList{game, game}}) {
            SCOPED_TRACE(chosen.size());
            boxes->clear();
            dialogs->answerOpen(chosen);
            win->library().cmdLoadmip_Click();
            EXPECT_EQ(boxes->texts(),
                      QStringList{QStringLiteral("无法写入加载列表，文件没有加载：\n%1（%2）").arg(list.path(), c.cause)});
            ASSERT_EQ(boxes->shown().size(), 1u);
            // The box names the load list path.
            EXPECT_EQ(boxes->shown()[0].names(), QStringList{list.path()});
            EXPECT_EQ(boxes->shown()[0].icon, platform::MsgIcon::Exclamation);
            EXPECT_EQ(boxes->shown()[0].title, QStringLiteral("警告"));
        }
        EXPECT_EQ(folderChanges(before, folderState(tmp.path())), "");
    }
}

TEST_F(LibraryWindowTest, PicturesThatUnpackToHugeImagesDoNotFillTheMemory)
{
    // A few kilobytes of PNG that decode to nine million pixels each.
    QImage huge(3000, 3000, QImage::Format_RGB32);
    // One flat colour compresses to a few kilobytes, though it decodes to 3000 × 3000 × 4 bytes,
    // about 36 MB.
    huge.fill(Qt::darkGreen);
    const QString picture = tmp.path() + "/src/huge.png";
    QDir().mkpath(tmp.path() + "/src");
    ASSERT_TRUE(huge.save(picture, "PNG"));
    huge = QImage();
    ASSERT_LT(QFileInfo(picture).size(), 1 << 20);
    collections::AlbumInfo texts;
    texts.name = QStringLiteral("大图");
    texts.avatarFile = picture;
    const QString file = tmp.path() + "/src/m.swf";
    writeFile(file, "FWSm");
    // Thirty items plus the avatar make 31 pictures; kept at full size they would need about 1.1
    // GB.
    for (int i = 0; i < 30; ++i)
        texts.items << collections::ItemEntry{QStringLiteral("单曲"), file, QString(), picture}.join();
    ASSERT_TRUE(collections::CollectionWriter::Write(texts, prog + "/mip/Huge.mip").ok);

    win->imgTools_Click(1);
    // ru_maxrss is the peak resident size in kilobytes on Linux, so the limit of 200 × 1024 allows
    // 200 MB of growth during the click.
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    clickRow(headerOf(QStringLiteral("mip-根目录")), 1);
    ::getrusage(RUSAGE_SELF, &after);
    ASSERT_EQ(album("qorZJMC")->text(), QStringLiteral("大图"));
    ASSERT_EQ(strip().strip().count(), 31);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kilobytes more at the peak";
    // The pictures that were decoded are kept at the size they are shown at.
    for (int e = 0; e < strip().strip().count(); ++e)
        EXPECT_LE(strip().element(e).imgList->pixmap().width(), strip().element(e).imgList->width()) << e;
}

} // namespace
