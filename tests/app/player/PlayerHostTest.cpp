// The player host on the real window with recorded Flash controls: the
// start-up control, GotADrop's dispatch, removal, the views and play modes.
#include "PlayerWindowFixture.h"

#include "platform/Twips.h"
#include "platform/media/PlayerMovieControl.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <sys/stat.h>

using mipo::app::frmMain;

namespace {

// kMovie is the progId expected for the control that plays the player movie, and kGame the one for
// a dropped swf file.
const QString kMovie = "ShockwaveFlash.ShockwaveFlash.10";
const QString kGame = "ShockwaveFlash.ShockwaveFlash";

// Starts the window with the recording factory, so every control the window creates is kept in
// flash->made, and last() returns the newest one.
class PlayerHost : public PlayerWindowFixture {
protected:
    frmMain& startRecorded() { return start(flash); }
    mipo::platform::RecordingFlashControl* last() const { return flash->last(); }
    std::shared_ptr<mipo::platform::RecordingFlashControlFactory> flash =
        std::make_shared<mipo::platform::RecordingFlashControlFactory>();
};

} // namespace

TEST_F(PlayerHost, StartUpWritesAPrivateMovieAndLoadsItInAnEmptyControl)
{
    frmMain& w = startRecorded();
    ASSERT_FALSE(w.player().SwfFile().isEmpty());
    // stat reads the file's permission bits, which QFile does not expose in this raw form.
    struct stat st { };
    ASSERT_EQ(stat(QFile::encodeName(w.player().SwfFile()).constData(), &st), 0);
    // Only the owner may read and write the movie, 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(mipo::platform::PlayerMovieControl::isPlayerMovie(w.player().SwfFile()));

    // At start-up the window creates exactly one control, the empty movie player.
    ASSERT_EQ(flash->made.size(), 1u);
    mipo::platform::RecordingFlashControl* c = last();
    EXPECT_EQ(c->progId(), kMovie);
    EXPECT_EQ(c->name(), "flashplayer");
    EXPECT_EQ(c->Container(), part(w, "dragPic"));
    EXPECT_TRUE(c->Visible());
    // The start-up control is visible but has zero size until something is dropped.
    EXPECT_EQ(c->Width(), 0);
    EXPECT_EQ(c->Height(), 0);
    // One load of the private movie, recorded with the "0:" prefix the recording control uses for
    // every load.
    EXPECT_EQ(c->loads, QStringList{"0:" + w.player().SwfFile()});
    // The start-up control records background -1, while a control made for a drop records 0.
    EXPECT_EQ(c->background, -1);
    EXPECT_FALSE(c->menu);

    const QString movie = w.player().SwfFile();
    // Removing the player and then restoring the desktop must delete the private movie file.
    w.player().removeFlashPlayer();
    w.player().restoreDesktop();
    EXPECT_FALSE(QFile::exists(movie));
}

TEST_F(PlayerHost, GotADropDispatchesOnTheFileType)
{
    // A "|" separates a list's paths; a file that exists by its whole name is one file.
    const auto existing = [&](const QString& name) {
        // Creates an empty file in the fixture's directory and returns its full path, so the name
        // exists on disk exactly as written.
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    };
    // Each name contains "|" but exists as one file, so it must be taken as a single path rather
    // than split.
    const QString bars = existing("p||q.flv"), star = existing("x|*|y.flv"), game = existing("g|h.swf");
    struct Case {
        QString files, titles;
        QString progId; // empty: no new control
        QString loaded; // "movie": the player movie; else the path loaded
        int items;      // play-list items for the player movie
        bool message;
    };
    // Extensions are matched without regard to case. flv, mp3, jpg and gif go to the player movie,
    // and a "|" list goes there too, with one item per titled path; a list of unknown types gets 0
    // items. swf loads directly in a game control. A path is cut at a NUL, so "x.swf" then NUL
    // then "tail.flv" loads as swf. mip makes nothing and shows nothing, and a single unknown file
    // shows the message.
    const Case cases[] = {
        {"/v/clip.FLV", "", kMovie, "movie", 1, false},
        {"/v/song.mp3", "", kMovie, "movie", 1, false},
        {"/v/pic.jpg", "", kMovie, "movie", 1, false},
        {"/v/anim.gif", "", kMovie, "movie", 1, false},
        {"/v/a.flv|/v/b.jpg", "A|B", kMovie, "movie", 2, false},
        {"/v/a.txt|/v/b.avi", "", kMovie, "movie", 0, false},
        {bars, "", kMovie, "movie", 1, false},
        {star, "", kMovie, "movie", 1, false},
        {game, "", kGame, game, 0, false},
        {"/g/Game.SWF", "", kGame, "/g/Game.SWF", 0, false},
        {QString("/g/x.swf") + QChar(0) + "tail.flv", "", kGame, "/g/x.swf", 0, false},
        {"/c/album.mip", "", "", "", 0, false},
        {"/v/movie.avi", "", "", "", 0, true},
        {"/v/notes.txt", "", "", "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.toStdString());
        // Each case uses a fresh window with no recorded controls or message boxes, so the counts
        // below start from the start-up control.
        window.reset();
        flash->made.clear();
        boxes->clear();
        frmMain& w = startRecorded();
        // A QPointer turns null when the old control is deleted, which lets the test tell
        // detaching apart from deleting.
        QPointer<mipo::platform::RecordingFlashControl> before = last();
        w.GotADrop(c.files, c.titles, &w);
        if (c.progId.isEmpty()) {
            EXPECT_EQ(flash->made.size(), 1u);
            // When no new control is made, the start-up control must stay the window's current
            // control.
            EXPECT_EQ(w.player().control(), before.data()) << "the playing control must stay";
            EXPECT_EQ(boxes->texts(), c.message ? QStringList{"暂不支持你所选的文件格式，谢谢！"} : QStringList{});
            continue;
        }
        ASSERT_EQ(flash->made.size(), 2u);
        mipo::platform::RecordingFlashControl* now = last();
        EXPECT_EQ(w.player().control(), now);
        EXPECT_EQ(now->progId(), c.progId);
        EXPECT_EQ(now->Container(), part(w, "dragPic"));
        EXPECT_EQ(now->Left(), 0);
        EXPECT_EQ(now->Top(), 0);
        // 9000 by 6750 twips is the 600 by 450 pixel player area at 15 twips per pixel.
        EXPECT_EQ(now->Width(), 9000);
        EXPECT_EQ(now->Height(), 6750);
        EXPECT_TRUE(now->Visible());
        if (c.loaded == "movie") {
            EXPECT_EQ(now->loads, QStringList{"0:" + w.player().SwfFile()});
            EXPECT_EQ(now->background, 0);
            // The FlashVars text holds one item element per play-list entry, so this count equals
            // c.items.
            EXPECT_EQ(now->FlashVars().count("<item>"), c.items);
            if (c.items == 1) {
                // For single-item cases the whole dropped path, bars or "*" included, must be the
                // one source.
                EXPECT_TRUE(now->FlashVars().contains("<source>" + c.files + "</source>")) << now->FlashVars().toStdString();
            }
        } else {
            EXPECT_EQ(now->loads, QStringList{"0:" + c.loaded});
            EXPECT_TRUE(now->FlashVars().isEmpty());
        }
        // The old control has left the window at once and is gone after the event loop ran.
        ASSERT_TRUE(before);
        // The old control is detached and hidden at once, but it is deleted only when deferred
        // deletes are processed. After sendPostedEvents the QPointer is null.
        EXPECT_EQ(before->Container(), nullptr);
        EXPECT_FALSE(before->Visible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(before);
        EXPECT_TRUE(boxes->texts().isEmpty());
    }
}

TEST_F(PlayerHost, AControlRemovedFromItsOwnEventLivesUntilTheEventIsOver)
{
    frmMain& w = startRecorded();
    w.GotADrop("/v/clip.flv", "", &w);
    QPointer<mipo::platform::RecordingFlashControl> c = last();
    // The handler removes the player from inside the control's own ObjectEvent, during report().
    QObject::connect(c.data(), &mipo::platform::FlashControl::ObjectEvent, &w, [&w] { w.player().removeFlashPlayer(); });
    c->report("onVideoPlayerComplete");
    // Deletion is deferred, so the control outlives the event that removed it; deleting it at once
    // would free it while report() is still on the stack.
    ASSERT_TRUE(c) << "deleted inside its own event";
    // The report still counts as sent once, although the handler removed the player during it.
    EXPECT_EQ(c->reportsSent, 1);
    EXPECT_FALSE(w.player().flashPlayerExists());
    // No further report of it reaches the window.
    int heard = 0;
    // This counter is connected after removal; if it stays at 0 through the deferred delete, no
    // later report reached the window.
    QObject::connect(c.data(), &mipo::platform::FlashControl::ObjectEvent, &w, [&heard] { ++heard; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(c);
    EXPECT_EQ(heard, 0);
}

TEST_F(PlayerHost, FullScreenReportsSwitchTheViewAndReturnCallsThePlayer)
{
    frmMain& w = startRecorded();
    // Every view test clicks tool 1 before dropping a file.
    w.imgTools_Click(1);
    w.GotADrop("/v/clip.flv", "", &w);
    mipo::platform::RecordingFlashControl* c = last();
    const QSize screen = w.screen()->geometry().size();

    // processEvents lets any queued work from the report run before the view is checked.
    c->report("FullScreenOnShape");
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.player().FullScreenMode());
    EXPECT_TRUE(w.windowState() & Qt::WindowFullScreen);
    // The panel covers the screen with the 4-pixel overhang of a window moved to -66, -66 twips.
    EXPECT_EQ(part(w, "picTJXYX")->geometry(), QRect(-4, -4, screen.width() + 8, screen.height() + 8));
    EXPECT_EQ(part(w, "dragPic")->size(), part(w, "picTJXYX")->size());
    // The control's size in twips is always the player area in pixels times 15.
    EXPECT_EQ(c->Width(), part(w, "dragPic")->width() * 15);
    EXPECT_EQ(c->Height(), part(w, "dragPic")->height() * 15);
    EXPECT_TRUE(part(w, "picTJXYX_Left")->isHidden());
    EXPECT_TRUE(part(w, "picTJXYX_Right")->isHidden());
    EXPECT_TRUE(part(w, "picSJJ")->isHidden());
    EXPECT_FALSE(part<QLabel>(w, "showReturn")->isHidden());
    // In full screen, the return label sits 6 pixels in from the player's right edge and 4 pixels
    // down from the top.
    EXPECT_EQ(part<QLabel>(w, "showReturn")->x(), part(w, "dragPic")->width() - part<QLabel>(w, "showReturn")->width() - 6);
    EXPECT_EQ(part<QLabel>(w, "showReturn")->y(), 4);

    c->report("FullScreenOffShape");
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.player().FullScreenMode());
    EXPECT_FALSE(w.windowState() & Qt::WindowFullScreen);
    // Leaving full screen brings back the 961 by 605 window and the 600 by 450 player, which is
    // 9000 twips wide.
    EXPECT_EQ(w.size(), QSize(961, 605));
    EXPECT_EQ(part(w, "picTJXYX")->geometry(), QRect(178, 94, 777, 495));
    EXPECT_EQ(part(w, "dragPic")->size(), QSize(600, 450));
    EXPECT_EQ(c->Width(), 9000);
    // Only the FullScreenOffShape report sends a call back to the control: one invoke with the
    // argument fulloff.
    EXPECT_EQ(
        c->calls,
        QStringList{"<invoke name=\"qorVb2Flash\" returntype=\"xml\"><arguments><string>fulloff</string></arguments></invoke>"});
    EXPECT_TRUE(part<QLabel>(w, "showReturn")->isHidden());
    EXPECT_FALSE(part(w, "picTJXYX_Right")->isHidden());
    EXPECT_FALSE(part(w, "picSJJ")->isHidden());
}

TEST_F(PlayerHost, ViewsInTheWindowAndTheirReturn)
{
    frmMain& w = startRecorded();
    w.imgTools_Click(1);
    w.GotADrop("/g/game.swf", "", &w);
    mipo::platform::RecordingFlashControl* c = last();
    const QRect windowGeometry = w.geometry();

    // The wide view widens dragPic from 649 to 777 pixels and hides the right panel. A second
    // press must not widen it again to 905.
    w.player().showWide_Click();
    w.player().showWide_Click(); // a second press changes nothing
    EXPECT_EQ(part(w, "dragPic")->size(), QSize(649 + 128, 495));
    EXPECT_EQ(part(w, "picTJXYX_Center")->width(), 777);
    // 777 pixels is 11655 twips.
    EXPECT_EQ(c->Width(), 777 * 15);
    EXPECT_TRUE(part(w, "picTJXYX_Right")->isHidden());

    w.player().showWin_Click();
    // The win view moves the panel to 4, 26 and makes both it and the player 953 by 575.
    EXPECT_EQ(part(w, "picTJXYX")->geometry(), QRect(4, 26, 953, 575));
    EXPECT_EQ(part(w, "dragPic")->size(), QSize(953, 575));
    EXPECT_EQ(c->Height(), 575 * 15);

    w.player().showMax_Click();
    // The max view makes the player as large as its base frame, whatever size that frame has.
    EXPECT_EQ(part(w, "dragPic")->size(), part(w, "dragPicBase")->size());

    // Outside full screen the return button leaves the window where it is.
    w.player().showReturn_Click();
    // Return outside full screen restores the normal layout, which is a 600 by 450 player in a 649
    // by 495 base, and keeps the window's geometry.
    EXPECT_EQ(w.geometry(), windowGeometry);
    EXPECT_EQ(part(w, "picTJXYX")->geometry(), QRect(178, 94, 777, 495));
    EXPECT_EQ(part(w, "dragPic")->size(), QSize(600, 450));
    EXPECT_EQ(part(w, "dragPicBase")->size(), QSize(649, 495));
    // Up to this point exactly one call has reached the game control.
    EXPECT_EQ(c->calls.size(), 1);

    // Without a control the views still lay the page out.
    w.player().removeFlashPlayer();
    // With no control present, max and return still change the layout and show the return label.
    w.player().showMax_Click();
    EXPECT_FALSE(part<QLabel>(w, "showReturn")->isHidden());
    w.player().showReturn_Click();
    // With the control removed, return reaches nothing, so the old control's call count stays at
    // 1.
    EXPECT_EQ(c->calls.size(), 1);
}

// The played item's introduction is a text box beside the player, not a
// caption over it: it stays while the item plays, shows markup as the text it
// is, and goes when the introduction is emptied.
TEST_F(PlayerHost, TheItemIntroductionStaysInATextBoxWhileTheItemPlays)
{
    frmMain& w = startRecorded();
    w.imgTools_Click(1);
    w.show();
    // The introduction holds HTML-like tags, which the box must show as literal characters, not as
    // formatting.
    const QString intro = "第一关：用方向键走 <b>到终点</b> <img src=\"/tmp/x.png\">";
    w.player().showItemIntroduction(intro);
    w.GotADrop("/g/game.swf", "", &w);
    auto* box = part<QPlainTextEdit>(w, "qorDSJS");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->toPlainText(), intro);
    // Both rectangles are mapped into window coordinates. The box must not overlap the player and
    // must lie inside the window.
    const QRect boxArea(box->mapTo(&w, QPoint(0, 0)), box->size());
    const QRect playerArea(part(w, "dragPic")->mapTo(&w, QPoint(0, 0)), part(w, "dragPic")->size());
    EXPECT_FALSE(boxArea.intersects(playerArea));
    EXPECT_TRUE(w.rect().contains(boxArea));

    // The introduction must still be shown after 8.5 seconds.
    QTest::qWait(8500); // longer than any caption would stay
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(w.player().itemIntroduction(), intro);

    // An empty introduction hides the box and clears the stored text.
    w.player().showItemIntroduction(QString());
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(w.player().itemIntroduction().isEmpty());
}

TEST_F(PlayerHost, PlayModeBoxesKeepEachOtherConsistent)
{
    frmMain& w = startRecorded();
    ASSERT_TRUE(part<QCheckBox>(w, "chkLX") && part<QCheckBox>(w, "chkXF") && part<QCheckBox>(w, "chkLBLX")
                && part<QCheckBox>(w, "chkLBXF"));
    // The widget part() finds by name is the same one findChild returns, so it is a real child of
    // the window.
    EXPECT_EQ(w.findChild<QCheckBox*>("chkLX"), part<QCheckBox>(w, "chkLX"));

    // A click on LBXF must also tick LBLX and LX and leave XF off, the same interlock the model
    // tests expect.
    part<QCheckBox>(w, "chkLBXF")->click(); // "循环播放"
    EXPECT_TRUE(part<QCheckBox>(w, "chkLBLX")->isChecked());
    EXPECT_TRUE(part<QCheckBox>(w, "chkLX")->isChecked());
    EXPECT_FALSE(part<QCheckBox>(w, "chkXF")->isChecked());

    // Clicking XF's handler here unticks both LB boxes but leaves LX ticked.
    w.player().showXF_Click(); // "循环" unticks the library boxes, keeps continuous play
    EXPECT_TRUE(part<QCheckBox>(w, "chkXF")->isChecked());
    EXPECT_FALSE(part<QCheckBox>(w, "chkLBLX")->isChecked());
    EXPECT_FALSE(part<QCheckBox>(w, "chkLBXF")->isChecked());
    EXPECT_TRUE(part<QCheckBox>(w, "chkLX")->isChecked());

    // Ticking LBLX turns XF off again.
    part<QCheckBox>(w, "chkLBLX")->click();
    EXPECT_FALSE(part<QCheckBox>(w, "chkXF")->isChecked());
    // A click on the label lblLX unticks LX, and LBLX goes off with it.
    QTest::mouseClick(part<QLabel>(w, "lblLX"), Qt::LeftButton); // "连续" off takes the library boxes along
    EXPECT_FALSE(part<QCheckBox>(w, "chkLX")->isChecked());
    EXPECT_FALSE(part<QCheckBox>(w, "chkLBLX")->isChecked());
}

// The offline page around the player: the frame beside the 600-pixel player
// is the page's own colour, not a dark empty strip, and the library's two
// play modes are dark text on the page colour their boxes have.
TEST_F(PlayerHost, ThePageShowsBesideThePlayerAndThePlayModeCaptionsAreDark)
{
    frmMain& w = startRecorded();
    // The expected page colour beside the player and behind the two captions.
    const QColor page(127, 223, 128);
    QWidget* frame = part(w, "dragPicBase");
    QWidget* player = part(w, "dragPic");
    ASSERT_EQ(player->width(), 600);
    const QImage shot = frame->grab().toImage();
    // One sample is 5 pixels right of the player near the top, and one is 3 pixels inside the
    // frame's right edge at mid height; both must show the page colour.
    for (const QPoint at : {QPoint(player->width() + 5, 10), QPoint(frame->width() - 3, player->height() / 2)})
        EXPECT_EQ(shot.pixelColor(at).name().toStdString(), page.name().toStdString()) << at.x() << "," << at.y();

    for (const char* name : {"chkLBLX", "chkLBXF"}) {
        auto* box = part<QCheckBox>(w, name);
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        // The style supplies the rectangle where the box draws its caption, so only caption pixels
        // are scanned.
        const QRect caption = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        const QImage picture = box->grab().toImage();
        // Starts at the brightest possible lightness, 255, and keeps the lowest found. A caption
        // counts as dark when some pixel falls below 80.
        int darkest = 255;
        for (int y = caption.top(); y <= caption.bottom(); ++y)
            for (int x = caption.left(); x <= caption.right(); ++x)
                darkest = std::min(darkest, picture.pixelColor(x, y).lightness());
        EXPECT_LT(darkest, 80) << name << ": the caption is not dark";
        // A pixel just inside the caption's top-right corner, away from the letters, must be the
        // page colour.
        EXPECT_EQ(picture.pixelColor(caption.right() - 1, caption.top() + 1).name().toStdString(), page.name().toStdString()) << name;
    }
}
