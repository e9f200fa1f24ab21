/*
 * Checks the screenshot window, frmScreenshot, against the fixture's recording flash factory and
 * message-box recorder. It covers opening in the item ("DXSLT") and album ("ZJSLT") picture modes,
 * playing a start file or a dropped file, saving grabs into the pictures folder and handing one
 * back to the DIY page, refusing a grab when there is no picture or no usable folder, and the
 * timed automatic run over the item list. Most tests set the page globals and txtDSFile, build the
 * window and then fire Timer1_Timer by hand. They then read the results from flash->made and
 * flash->last(), boxes, records() and the pictures folder on disk.
 */
#include "DiyPageFixture.h"

#include "app/diy/PictureFiles.h"
#include "app/diy/frmScreenshot.h"
#include "app/player/DropHook.h"
#include "platform/gui/WindowProc.h"
#include "support/FileCases.h"
#include "support/PrivateDataHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <fcntl.h>
#include <functional>
#include <map>

using namespace mipo;
using mipo::app::frmScreenshot;
using mipo::platform::MsgResult;

namespace {

// The tests compare whole texts, so any change to the window's wording must also be made to these
// two constants. kUnsupported is expected for a dropped file that is neither a video nor a game.
// kNoPicture is expected for a grab taken while the player area shows no picture.
const QString kUnsupported = QStringLiteral("暂不支持你所选的文件格式，谢谢！");
const QString kNoPicture = QStringLiteral("播放区域现在没有可截的画面，请等画面出现后再截图。");

// Each test builds a fresh page or reuses the current one, so state carried between the blocks of
// one test (records, ItemThumbFile) is part of what is being checked.
class ScreenshotWindow : public DiyPageTest {
protected:
    // The window as the item thumbnail opens it (mode "DXSLT") for the edited item.
    std::unique_ptr<frmScreenshot> openForItem(const QString& itemFile, const QString& commandLine = {})
    {
        // page() reuses the current page rather than making a new one, so callers that need a
        // clean page call fresh() before opening.
        auto& p = page();
        p.globals().ThumbMode = QStringLiteral("DXSLT");
        p.globals().ShotFile = itemFile;
        box("txtDSFile")->setText(itemFile);
        // Every control the window makes through flash is appended to flash->made and becomes
        // flash->last(), which is how the tests see what was loaded and played.
        auto shot = std::make_unique<frmScreenshot>(p, flash, commandLine);
        // The window's first timer tick is fired by hand, so each test controls exactly when the
        // load finishes and can check afterwards that timer1 has stopped.
        shot->Timer1_Timer();
        return shot;
    }
    // A missing child is logged as a failure naming it, and the null is still returned, so callers
    // use this only for children the window must have.
    template <class T = QWidget> T* in(frmScreenshot& shot, const char* name) const
    {
        T* found = shot.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // A record is "||"-separated and field 3 is the thumbnail path, so "a||b||c||/p/1.bmp" gives
    // "/p/1.bmp". value() yields an empty string for a record or field that does not exist.
    QString thumbOf(int record) const { return records().value(record).split(QStringLiteral("||")).value(3); }
    // The player list the control plays, as the player movie reads it.
    QString playing() const { return flash->last() ? flash->last()->FlashVars() : QString(); }

    // These are fresh per test: the grab tests count files in PictureFiles::folder() and expect
    // only their own grabs there.
    PrivateTempFolder temp;
    PrivateDataHome data;
};

// Both modes share the same layout and load, and differ only in which run controls are enabled
// after the second tick.
TEST_F(ScreenshotWindow, OpensPlayingTheItemOverThePlayerAreaInBothModes)
{
    const QString movie = file(QStringLiteral("Car.Race.FLV"));
    for (const char* mode : {"DXSLT", "ZJSLT"}) {
        SCOPED_TRACE(mode);
        auto& p = fresh();
        p.globals().ThumbMode = QLatin1String(mode);
        p.globals().ShotFile = movie;
        box("txtDSFile")->setText(movie);
        frmScreenshot shot(p, flash, {});
        EXPECT_EQ(shot.size(), QSize(553, 372));
        EXPECT_EQ(shot.windowTitle(), QStringLiteral("截图"));
        EXPECT_EQ(in<QLabel>(shot, "lblCaption")->text(), QStringLiteral("MiPoScreenshot - 屏幕截图 V1.0版"));
        EXPECT_TRUE(QFileInfo::exists(shot.SwfFile()));
        // The load plays the item on the window over the hidden player area, repeating.
        auto* c = flash->last();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Container(), &shot);
        // The placement the window gives the control is compared as a whole, in the window's own
        // units.
        EXPECT_EQ(QList<int>({c->Left(), c->Top(), c->Width(), c->Height()}), QList<int>({150, 540, 5715, 4287}));
        EXPECT_TRUE(c->Visible());
        EXPECT_EQ(c->background, 0);
        // There is exactly one load, the window's player movie; the item reaches it only through
        // FlashVars as source and repeat settings.
        EXPECT_EQ(c->loads, QStringList{QStringLiteral("0:") + shot.SwfFile()});
        EXPECT_TRUE(c->FlashVars().contains(QStringLiteral("<source>") + movie + QStringLiteral("</source>")));
        EXPECT_TRUE(c->FlashVars().contains(QStringLiteral("<isRepeat>true</isRepeat>")));
        EXPECT_TRUE(in(shot, "dragPic")->isHidden());
        EXPECT_EQ(in<QLabel>(shot, "lblDQ")->text(), movie);

        // The second tick enables the manual and automatic check boxes only in item mode, and
        // stops timer1.
        shot.Timer1_Timer();
        const bool item = QLatin1String(mode) == QLatin1String("DXSLT");
        EXPECT_EQ(in(shot, "chkSD")->isEnabled(), item);
        EXPECT_EQ(in(shot, "chkZD")->isEnabled(), item);
        EXPECT_FALSE(shot.timer1().isActive());
        EXPECT_TRUE(boxes->texts().isEmpty());
    }
}

// The start file is taken as the main window takes it and only a video or a game plays.
TEST_F(ScreenshotWindow, CommandLineFilePlaysOnlyWhenItIsAVideoOrAGame)
{
    // played is compared as the lblDQ text too, so an empty string there also means the label
    // stays empty.
    const struct {
        const char* commandLine;
        const char* played; // empty: the item alone plays
    } cases[] = {
        {"\"/m/a b.flv\"", "/m/a b.flv"},
        {"/m/game.SWF", "/m/game.SWF"},
        {"\"/m/set.mip\"", ""},
        {"/m/notes.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        boxes->clear();
        fresh();
        // made is not cleared by fresh(), so the count is taken as a difference from this point.
        const size_t before = flash->made.size();
        auto shot = openForItem(QStringLiteral("/m/item.txt"), QLatin1String(c.commandLine));
        // The window's first control, then one more only for a video or a game.
        ASSERT_EQ(flash->made.size() - before, *c.played ? 2u : 1u);
        if (*c.played) {
            const auto* played = flash->made[before + 1].data();
            ASSERT_NE(played, nullptr);
            // Either route is accepted, a path in the FlashVars or a direct load of the file,
            // since the check does not depend on which one the window uses for videos and for
            // games.
            EXPECT_TRUE(played->FlashVars().contains(QLatin1String(c.played))
                        || played->loads.contains(QStringLiteral("0:") + QLatin1String(c.played)));
        }
        EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
        // "当前单曲：" names what plays, or nothing while nothing does.
        EXPECT_EQ(in<QLabel>(*shot, "lblDQ")->text(), QLatin1String(c.played));
    }
}

// Within one test, each block opens a new window on the same page, so the records and globals left
// by one block are the starting point of the next.
TEST_F(ScreenshotWindow, GrabsAreKeptPicturesUnderNewNamesAndOnlyThisOpeningsGrabIsHandedOver)
{
    auto& p = fresh();
    const QString movie = file(QStringLiteral("Car.Race.swf"));
    {
        auto shot = openForItem(movie);
        shot->imgScreenshot_Click();
        // Both grabs land in the same second, so only a name that differs on each call keeps the
        // second file from overwriting the first; the folder count of 2 proves it did not.
        shot->imgScreenshot_Click(); // same second, same seed: a new file all the same
        const QString first = shot->ShotBmp();
        ASSERT_FALSE(first.isEmpty());
        EXPECT_TRUE(first.startsWith(app::PictureFiles::folder() + QLatin1Char('/')));
        // A name is three to six digits followed by .bmp, and it sits directly inside the pictures
        // folder.
        EXPECT_TRUE(QFileInfo(first).fileName().contains(QRegularExpression(QStringLiteral("^\\d{3,6}\\.bmp$"))));
        const QImage saved(first);
        EXPECT_EQ(saved.size(), QSize(381, 285));
        QStringList grabs = QDir(app::PictureFiles::folder()).entryList(QDir::Files);
        EXPECT_EQ(grabs.size(), 2);

        // Confirm answered No: nothing changes.
        boxes->answer(MsgResult::No);
        // Answering No to the confirmation leaves both the thumbnail global and the page entries
        // untouched.
        shot->imgReturn_Click();
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("是否要修改当前项内容？（是/否）")});
        EXPECT_TRUE(p.globals().ItemThumbFile.isEmpty());
        EXPECT_TRUE(entries().isEmpty());
    }
    {
        // A new opening without a grab hands over nothing, not the earlier grab.
        auto shot = openForItem(movie);
        boxes->answer(MsgResult::Yes);
        // Even when answered Yes, an opening with no grab of its own hands over nothing; the
        // earlier block's grab is not reused.
        shot->imgReturn_Click();
        EXPECT_TRUE(p.globals().ItemThumbFile.isEmpty());
        EXPECT_TRUE(entries().isEmpty());
    }
    {
        // With a grab: the empty name becomes "Car", the item is added with the thumbnail.
        auto shot = openForItem(movie);
        shot->imgScreenshot_Click();
        boxes->clear();
        boxes->answer(MsgResult::Yes);
        shot->imgReturn_Click();
        // The empty name is filled from the file name up to its first dot: "Car.Race.swf" gives
        // "Car". The item is then added with the grab as its thumbnail.
        EXPECT_EQ(box("txtDSName")->text(), QStringLiteral("Car"));
        EXPECT_EQ(p.globals().ItemThumbFile, shot->ShotBmp());
        ASSERT_EQ(records().size(), 1);
        EXPECT_EQ(thumbOf(0), shot->ShotBmp());
        EXPECT_TRUE(pictureShown("imgDSSLT"));
    }
    {
        // "清空返回" and clear: nothing handed over, the preview empty.
        auto shot = openForItem(movie);
        shot->imgScreenshot_Click();
        EXPECT_FALSE(in<QLabel>(*shot, "imgPST")->pixmap().isNull());
        shot->imgClear_Click();
        EXPECT_TRUE(in<QLabel>(*shot, "imgPST")->pixmap().isNull());
        const QString before = p.globals().ItemThumbFile;
        // Reset after a clear leaves ItemThumbFile whatever it was before, including the thumbnail
        // set in the previous block.
        shot->imgReset_Click();
        EXPECT_EQ(p.globals().ItemThumbFile, before);
    }
    {
        // The album picture mode hands the grab to the album picture.
        p.globals().ThumbMode = QStringLiteral("ZJSLT");
        p.globals().ShotFile = movie;
        frmScreenshot shot(p, flash, {});
        shot.Timer1_Timer();
        shot.imgScreenshot_Click();
        boxes->answer(MsgResult::Yes);
        shot.imgReturn_Click();
        EXPECT_EQ(p.globals().AlbumThumbFile, shot.ShotBmp());
        EXPECT_TRUE(pictureShown("imgZJSLT"));
        EXPECT_EQ(records().size(), 1);
    }
}

// The area shows no picture of the movie (still loading, or the program's
// message about a file it cannot play): a grab makes no file and says why;
// once the picture is there the grab is made.
TEST_F(ScreenshotWindow, WithoutAPictureInThePlayerAreaNothingIsGrabbedAndTheUserIsTold)
{
    using Showing = platform::FlashControl::Showing;
    const QString movie = file(QStringLiteral("clip.flv"));
    const struct {
        const char* what;
        Showing shows;
    } cases[] = {{"before the first picture", Showing::Nothing}, {"a file that does not play", Showing::Message}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        auto shot = openForItem(movie);
        ASSERT_NE(flash->last(), nullptr);
        // The fake control's showing state is forced to stand for a movie that is still loading or
        // for the program's message about a file it cannot play.
        flash->last()->shows = c.shows;
        const QStringList before = QDir(app::PictureFiles::folder()).entryList(QDir::Files);
        shot->imgScreenshot_Click();
        EXPECT_EQ(boxes->texts(), QStringList{kNoPicture});
        // The message opens over the screenshot window itself, not over the DIY page.
        EXPECT_EQ(boxes->shown().at(0).window, shot.get());
        EXPECT_TRUE(shot->ShotBmp().isEmpty());
        EXPECT_EQ(QDir(app::PictureFiles::folder()).entryList(QDir::Files), before);
        EXPECT_TRUE(in<QLabel>(*shot, "imgPST")->pixmap().isNull());

        boxes->clear();
        // The same window grabs normally once the area reports a picture, so the refusal leaves
        // nothing behind that blocks later grabs.
        flash->last()->shows = Showing::Picture;
        shot->imgScreenshot_Click();
        EXPECT_TRUE(boxes->texts().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(shot->ShotBmp()));
    }
}

// Something in the pictures folder's place: the grab says what stands there,
// where, and leaves it as it is.
TEST_F(ScreenshotWindow, APicturesFolderThatIsNoFolderIsSaidForWhatItIs)
{
    const QString movie = file(QStringLiteral("clip.flv"));
    const QString pictures = QFileInfo(app::PictureFiles::folder()).absoluteFilePath();
    // The real folder is removed so that something other than a folder can take its place under
    // the same name.
    ASSERT_TRUE(QDir(pictures).removeRecursively());
    const QByteArray name = QFile::encodeName(pictures);
    const struct {
        const char* what;
        std::function<bool()> make;
        const char* cause;
    } cases[] = {
        {"a FIFO", [&] { return ::mkfifo(name.constData(), 0644) == 0; }, "这不是普通文件"},
        {"a file", [&] { return ::close(::open(name.constData(), O_CREAT | O_WRONLY, 0644)) == 0; }, "这个名称已经被占用"},
        {"a link to nothing", [&] { return ::symlink("nowhere", name.constData()) == 0; }, "这是一个链接，它指向的文件不存在"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(name.constData());
        ASSERT_TRUE(c.make());
        // The parent folder is snapshotted so that afterwards it can be shown that the grab
        // created, removed or replaced nothing next to or in place of the blocker.
        const std::map<std::string, std::string> before = folderState(QFileInfo(pictures).path());
        fresh();
        auto shot = openForItem(movie);
        boxes->clear();
        shot->imgScreenshot_Click();
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].text,
                  QStringLiteral("截图无法保存：无法创建文件夹 %1（%2）。").arg(pictures, QString::fromUtf8(c.cause)));
        // The path is also reported as a name inside the message, so the box can show it as a
        // path.
        EXPECT_EQ(boxes->shown()[0].names(), QStringList{pictures});
        EXPECT_TRUE(shot->ShotBmp().isEmpty());
        EXPECT_EQ(folderChanges(before, folderState(QFileInfo(pictures).path())), "");
    }
}

TEST_F(ScreenshotWindow, AutomaticRunIntervalIsCheckedBeforeTheRun)
{
    fresh();
    auto shot = openForItem(file(QStringLiteral("a.flv")));
    in<QCheckBox>(*shot, "chkZD")->click();
    EXPECT_TRUE(in(*shot, "txtJG")->isEnabled());
    EXPECT_FALSE(in<QCheckBox>(*shot, "chkSD")->isChecked());
    const QString range = QStringLiteral("播放时间必需在 0.001 到 2147483 秒之间！");
    const struct {
        const char* text;
        QString message;
    } refused[] = {{"abc", QStringLiteral("播放时间必需是数值！")}, {"0", range}, {"-1", range}, {"3000000", range}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        boxes->clear();
        in<QLineEdit>(*shot, "txtJG")->setText(QLatin1String(c.text));
        shot->imgStart_Click();
        EXPECT_EQ(boxes->texts(), QStringList{c.message});
        EXPECT_FALSE(shot->timer2().isActive());
        EXPECT_EQ(in<QLabel>(*shot, "lblStart")->text(), QStringLiteral("开 始"));
    }
    // Declined: back to manual mode.
    in<QLineEdit>(*shot, "txtJG")->setText(QStringLiteral("2.5"));
    // Declining the start question returns the window to manual mode and disables the interval
    // box.
    boxes->answer(MsgResult::No);
    shot->imgStart_Click();
    EXPECT_TRUE(in<QCheckBox>(*shot, "chkSD")->isChecked());
    EXPECT_FALSE(in(*shot, "txtJG")->isEnabled());
    // This switches back to automatic mode for the real start.
    in<QCheckBox>(*shot, "chkZD")->click();
    // Started inside the modal loop, as the DIY page shows the window: it stays open and on top.
    bool stillOpen = false;
    // A zero-delay single shot runs inside exec()'s event loop, so the start happens while the
    // window is modal, as when the DIY page opens it.
    QTimer::singleShot(0, shot.get(), [&] {
        boxes->answer(MsgResult::Yes);
        shot->imgStart_Click();
        // Posted behind whatever the start posted: a close it asked for has come by then.
        QMetaObject::invokeMethod(
            shot.get(),
            [&] {
                stillOpen = shot->isVisible();
                // A return code other than Accepted proves that this lambda ended the loop, not a
                // close the start might have asked for.
                shot->done(QDialog::Accepted + 7);
            },
            Qt::QueuedConnection);
    });
    EXPECT_EQ(shot->exec(), QDialog::Accepted + 7);
    EXPECT_TRUE(stillOpen);
    // 2.5 seconds becomes a 2500 ms interval. At the upper bound, 2147483 seconds is 2147483000
    // ms, which stays below the int limit of 2147483647.
    EXPECT_EQ(shot->timer2().interval(), 2500);
    EXPECT_EQ(in<QLabel>(*shot, "lblStart")->text(), QStringLiteral("结 束"));
    EXPECT_EQ(in<QAbstractButton>(*shot, "imgStart")->text(), QStringLiteral("结 束"));
    EXPECT_TRUE(in<QLineEdit>(*shot, "txtJG")->isReadOnly());
    // While running, the window moves to the top left corner and stays on top.
    EXPECT_EQ(shot->pos(), QPoint(0, 0));
    ASSERT_NE(shot->windowHandle(), nullptr);
    EXPECT_TRUE(shot->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    // The same button stops the run, and stopping restores the label and halts timer2.
    shot->imgStart_Click(); // stop
    EXPECT_FALSE(shot->timer2().isActive());
    EXPECT_EQ(in<QLabel>(*shot, "lblStart")->text(), QStringLiteral("开 始"));
}

TEST_F(ScreenshotWindow, AutomaticRunThumbnailsEveryItemFromTheSelectedOne)
{
    const QString endQuestion = QStringLiteral("所有视频截图完毕，是否关闭截图程序并返回主程序？（是/否）");
    const struct {
        int items;
        int selectedAtStart; // -1: none
        int grabs;
        int itemsAfter;
    } cases[] = {{3, 0, 3, 3}, {3, 2, 1, 3}, {0, -1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selectedAtStart);
        auto& p = fresh();
        for (int i = 0; i < c.items; ++i)
            addItem(QStringLiteral("v%1").arg(i), file(QStringLiteral("v%1.flv").arg(i)));
        if (c.selectedAtStart >= 0)
            p.selectItem(c.selectedAtStart);
        else
            box("txtDSFile")->setText(file(QStringLiteral("new.flv")));
        p.globals().ThumbMode = QStringLiteral("DXSLT");
        p.globals().ShotFile = box("txtDSFile")->text();
        frmScreenshot shot(p, flash, {});
        shot.Timer1_Timer();
        in<QCheckBox>(shot, "chkZD")->click();
        boxes->clear();
        boxes->answer(MsgResult::Yes);
        shot.imgStart_Click();
        QStringList thumbs;
        // Each step is one load tick followed by one grab tick; timer2 must still be running
        // before every step.
        for (int grab = 0; grab < c.grabs; ++grab) {
            ASSERT_TRUE(shot.timer2().isActive()) << grab;
            shot.Timer1_Timer();
            // The item of this step plays before its grab.
            EXPECT_TRUE(playing().contains(box("txtDSFile")->text()));
            if (grab == c.grabs - 1)
                boxes->answer(MsgResult::No);
            shot.Timer2_Timer();
            thumbs << shot.ShotBmp();
        }
        EXPECT_EQ(boxes->texts().last(), endQuestion);
        EXPECT_FALSE(shot.timer2().isActive());
        EXPECT_EQ(records().size(), c.itemsAfter);
        // Removing duplicates and still counting c.grabs shows that each step saved a new file.
        thumbs.removeDuplicates();
        EXPECT_EQ(thumbs.size(), c.grabs);
        // Thumbnails are assigned in order from the starting item; with no selection, the added
        // item is record 0.
        const int first = c.selectedAtStart >= 0 ? c.selectedAtStart : 0;
        for (int i = 0; i < c.grabs; ++i)
            EXPECT_EQ(thumbOf(first + i), thumbs[i]) << i;
    }
}

// A grab that cannot be saved leaves the item as it was (the last picture
// is another item's) and ends the run with the reason.
TEST_F(ScreenshotWindow, AFailedGrabInTheRunHandsNothingOverAndStopsIt)
{
    auto& p = fresh();
    for (int i = 0; i < 3; ++i)
        addItem(QStringLiteral("v%1").arg(i), file(QStringLiteral("v%1.flv").arg(i)));
    p.selectItem(0);
    p.globals().ThumbMode = QStringLiteral("DXSLT");
    p.globals().ShotFile = box("txtDSFile")->text();
    frmScreenshot shot(p, flash, {});
    shot.Timer1_Timer();
    in<QCheckBox>(shot, "chkZD")->click();
    boxes->answer(MsgResult::Yes);
    shot.imgStart_Click();
    shot.Timer1_Timer();
    shot.Timer2_Timer();
    const QString first = shot.ShotBmp();
    ASSERT_EQ(thumbOf(0), first);
    ASSERT_TRUE(shot.timer2().isActive());

    // The pictures folder cannot be made any more.
    QFile blocker(data.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName()));
    boxes->clear();
    shot.Timer1_Timer();
    shot.Timer2_Timer();
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));

    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_TRUE(boxes->shown()[0].text.startsWith(QStringLiteral("截图无法保存："))) << boxes->shown()[0].text.toStdString();
    expectPicturesFolderBlockedBy(boxes->shown()[0], blocker.fileName());
    EXPECT_EQ(boxes->shown()[0].window, &shot);
    // The second item must not receive the first item's grab as its thumbnail.
    EXPECT_TRUE(thumbOf(1).isEmpty()) << "the first item's picture became the second's: " << thumbOf(1).toStdString();
    EXPECT_EQ(records().size(), 3);
    // The run had already moved to the second item when it stopped, and both timers and the label
    // are back to their idle state.
    EXPECT_EQ(w<QListWidget>("lstDSLB")->currentRow(), 1);
    EXPECT_FALSE(shot.timer1().isActive());
    EXPECT_FALSE(shot.timer2().isActive());
    EXPECT_EQ(in<QLabel>(shot, "lblStart")->text(), QStringLiteral("开 始"));
}

TEST_F(ScreenshotWindow, DroppedFilesPlayTheFirstAndLeaveTheItemAloneAndTheLabelNamesWhatPlays)
{
    auto& p = fresh();
    const QString item = file(QStringLiteral("item.flv"));
    auto shot = openForItem(item);
    const QStringList three{file(QStringLiteral("one.swf")), file(QStringLiteral("two.flv")), file(QStringLiteral("three.flv"))};
    // The '/' and ".flv" add 5 characters, so the x's fill the rest to exactly 600: with a
    // 40-character folder, 40 + 1 + 555 + 4 = 600.
    const QString longPath =
        files() + QLatin1Char('/') + QString(600 - files().size() - 5, QLatin1Char('x')) + QStringLiteral(".flv");
    ASSERT_EQ(longPath.size(), 600);

    // The item stays the one the grab is for; "当前单曲：" names the file that plays.
    auto unchanged = [&](const QString& playing) {
        EXPECT_EQ(in<QLabel>(*shot, "lblDQ")->text(), playing);
        EXPECT_EQ(in<QLineEdit>(*shot, "txtFileFlv")->text(), item);
        EXPECT_EQ(p.globals().ShotFile, item);
    };
    unchanged(item);
    // Through the window's procedure, as the platform delivers a drop.
    const qint32 drop = platform::WindowProc::newDrop(three);
    // newDrop registers the file list under a handle passed with DropFiles, and finishDrop
    // releases it once the send has returned.
    platform::WindowProc::of(shot.get()).send(platform::wm::DropFiles, drop, 0);
    platform::WindowProc::finishDrop(drop);
    ASSERT_NE(flash->last(), nullptr);
    // Only the first dropped file is loaded; the item, txtFileFlv and ShotFile stay as they were.
    EXPECT_EQ(flash->last()->loads, QStringList{QStringLiteral("0:") + three[0]});
    unchanged(three[0]);

    // As a drop event from a file manager; hooking twice makes no loop.
    app::qorPlayer::AcceptDrops(shot.get(), [&](const QString& f) { shot->GotADrop(f, {}); });
    for (const QStringList& paths : {QStringList{three[1], three[2], three[0]}, QStringList{longPath}}) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(shot.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Each accepted drop makes exactly one new control; the rest of the list is ignored.
        const size_t before = flash->made.size();
        QApplication::sendEvent(shot.get(), &event);
        EXPECT_EQ(flash->made.size(), before + 1);
        EXPECT_TRUE(playing().contains(QStringLiteral("<source>") + paths[0] + QStringLiteral("</source>")));
        for (const QString& ignored : paths.mid(1))
            EXPECT_FALSE(playing().contains(ignored));
        unchanged(paths[0]);
    }

    // A text file: the message, the player goes on.
    auto* current = flash->last();
    const qint32 text = platform::WindowProc::newDrop({file(QStringLiteral("notes.txt"))});
    platform::WindowProc::of(shot.get()).send(platform::wm::DropFiles, text, 0);
    EXPECT_EQ(boxes->texts(), QStringList{kUnsupported});
    EXPECT_EQ(boxes->shown()[0].window, shot.get()) << "the refusal opens over the screenshot window";
    EXPECT_EQ(flash->last(), current);
    // The label still names the long path from the last accepted drop.
    unchanged(longPath);

    // Unload unhooks; the next opening hooks its own window.
    EXPECT_EQ(app::qorPlayer::hookedDropWindow(), shot.get());
    // Closing removes the drop hook, and the next window registers itself as the hooked drop
    // window.
    shot->cmdClose_Click();
    EXPECT_EQ(app::qorPlayer::hookedDropWindow(), nullptr);
    shot.reset();
    auto next = openForItem(item);
    EXPECT_EQ(app::qorPlayer::hookedDropWindow(), next.get());
}

// Through the DIY page's own seam: the item thumbnail opens the window.
TEST_F(ScreenshotWindow, ItemThumbnailOpensTheWindowOnTheItem)
{
    auto& p = fresh();
    const QString movie = file(QStringLiteral("clip.flv"));
    addItem(QStringLiteral("clip"), movie);
    p.selectItem(0);
    // The fixture calls this hook with the window the page opens, so the grab and return happen
    // while the page is inside its open call.
    screenshotWindow = [&](frmScreenshot& shot) {
        EXPECT_TRUE(playing().contains(movie));
        shot.imgScreenshot_Click();
        boxes->answer(MsgResult::Yes);
        shot.imgReturn_Click();
    };
    w<QLabel>("imgDSSLT")->setFocus();
    p.imgDSSLT_Click();
    // Exactly one DIY window was opened. The returned grab is saved as the item's thumbnail at the
    // 381×285 picture size.
    EXPECT_EQ(diyWindows, QStringList{QStringLiteral("screenshot")});
    EXPECT_EQ(records().size(), 1);
    EXPECT_FALSE(thumbOf(0).isEmpty());
    EXPECT_TRUE(QImage(thumbOf(0)).size() == QSize(381, 285));
}

} // namespace
