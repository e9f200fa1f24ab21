// Grabs of the screenshot window on the real Flash hosts: the player movie
// playing a generated video and the emulator playing a tiny game.
#include "DiyPageFixture.h"

#include "app/diy/PictureFiles.h"
#include "app/diy/frmScreenshot.h"
#include "platform/media/FlashControlBase.h"
#include "platform/media/PlayerMovieControl.h"
#include "platform/media/PlayerMovieView.h"
#include "platform/media/RealFlashControlFactory.h"
#include "platform_media/flash/FlashTestSupport.h"
#include "platform_media/flash/TestMedia.h"
#include "platform_media/flash/TinySwf.h"
#include "support/PrivateDataHome.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

using namespace mipo;
using mipo::app::frmScreenshot;

namespace {

class ScreenshotGrab : public DiyPageTest {
protected:
    // The window open on a file, shown, once its control has drawn a picture.
    std::unique_ptr<frmScreenshot> openShowing(const QString& movie)
    {
        auto& p = fresh();
        p.globals().ThumbMode = QStringLiteral("DXSLT");
        p.globals().ShotFile = movie;
        box("txtDSFile")->setText(movie);
        auto shot = std::make_unique<frmScreenshot>(p, real, QString());
        shot->Timer1_Timer();
        shot->show();
        auto* control = dynamic_cast<platform::FlashControlBase*>(shot->control());
        EXPECT_NE(control, nullptr);
        if (control) {
            QSignalSpy shown(control, &platform::FlashControlBase::firstFrameShown);
            EXPECT_TRUE(waitUntil([&] { return !shown.isEmpty(); }, 30000)) << "no picture from " << movie.toStdString();
        }
        return shot;
    }
    // A red FLV video of the given length, made by ffmpeg; empty when it could not be made.
    QString redVideo(const QString& name, const QString& seconds)
    {
        return TestMedia::make(files(), name,
                               {"-f", "lavfi", "-i", "color=c=0xE02020:size=320x240:rate=10:duration=" + seconds, "-c:v", "flv1"});
    }
    QImage grabbedUntil(frmScreenshot& shot, const std::function<bool(const QImage&)>& ready)
    {
        QImage saved;
        (void)waitUntil(
            [&] {
                shot.imgScreenshot_Click();
                saved = QImage(shot.ShotBmp());
                return ready(saved);
            },
            10000);
        return saved;
    }

    PrivateTempFolder temp;
    PrivateDataHome data;
    std::shared_ptr<platform::FlashControlFactory> real = std::make_shared<platform::RealFlashControlFactory>();
};

TEST_F(ScreenshotGrab, PlayerAreaOfAPlayingVideoIsSavedAsBmp)
{
    const QColor red(0xE0, 0x20, 0x20);
    const QString video = redVideo(QStringLiteral("red.flv"), QStringLiteral("3"));
    ASSERT_FALSE(video.isEmpty()) << "ffmpeg could not make the test video";
    auto shot = openShowing(video);
    const QImage saved = grabbedUntil(*shot, [&](const QImage& i) { return near(FlashStage::at(i, 0.5, 0.5), red); });
    EXPECT_EQ(saved.size(), QSize(381, 285));
    EXPECT_TRUE(near(FlashStage::at(saved, 0.5, 0.5), red)) << qPrintable(FlashStage::at(saved, 0.5, 0.5).name());
    EXPECT_TRUE(shot->ShotBmp().endsWith(QStringLiteral(".bmp")));
    // A second grab in the same second is a new file; the first stays.
    const QString first = shot->ShotBmp();
    shot->imgScreenshot_Click();
    EXPECT_NE(shot->ShotBmp(), first);
    EXPECT_TRUE(QFileInfo::exists(first));
}

TEST_F(ScreenshotGrab, PlayerAreaOfAPlayingGameIsSavedAsBmp)
{
    TinySwf swf;
    swf.background = QColor(0x10, 0xA0, 0x30);
    swf.shape = QColor(0xF0, 0xE0, 0x10);
    const QString game = file(QStringLiteral("tiny.swf"), swf.bytes());
    auto shot = openShowing(game);
    const QImage saved = grabbedUntil(*shot, [&](const QImage& i) { return near(FlashStage::at(i, 0.5, 0.5), swf.shape); });
    EXPECT_EQ(saved.size(), QSize(381, 285));
    EXPECT_TRUE(near(FlashStage::at(saved, 0.5, 0.5), swf.shape)) << qPrintable(FlashStage::at(saved, 0.5, 0.5).name());
    EXPECT_TRUE(near(FlashStage::at(saved, 0.1, 0.1), swf.background)) << qPrintable(FlashStage::at(saved, 0.1, 0.1).name());

    // A file dropped over the playing game reaches the window, not the web engine's view.
    const QString video = file(QStringLiteral("dropped.flv"));
    QWidget* over = shot->childAt(QPoint(200, 180));
    ASSERT_NE(over, nullptr);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(video)});
    QDragEnterEvent enter(over->mapFrom(shot.get(), QPoint(200, 180)), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(over, &enter);
    QDropEvent drop(QPointF(over->mapFrom(shot.get(), QPoint(200, 180))), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(over, &drop);
    ASSERT_NE(shot->control(), nullptr);
    EXPECT_EQ(shot->control()->progId(), QStringLiteral("ShockwaveFlash.ShockwaveFlash.10"));
    EXPECT_TRUE(shot->control()->FlashVars().contains(video));
}

// A video playing round in a loop: grabs made just when one round ends and
// the next begins, and others on the way, are all the video's picture, never
// the dark area with the file's name that shows while a file loads.
TEST_F(ScreenshotGrab, GrabsWhileAVideoLoopsAreItsPictureAtEveryTurn)
{
    const QColor red(0xE0, 0x20, 0x20);
    const QString video = redVideo(QStringLiteral("loop.flv"), QStringLiteral("0.6"));
    ASSERT_FALSE(video.isEmpty()) << "ffmpeg could not make the test video";
    auto shot = openShowing(video);
    auto* player = dynamic_cast<platform::PlayerMovieControl*>(shot->control());
    ASSERT_NE(player, nullptr);
    const platform::PlayerMovieView* view = player->movieView();

    int turns = 0, grabs = 0, spins = 0;
    qint64 last = view->position();
    QStringList wrong;
    const bool turned = waitUntil(
        [&] {
            if (view->position() < last)
                ++turns;
            last = view->position();
            // Every moment the area has no picture of the video, and every tenth anyway.
            if (!view->hasPicture() || ++spins % 10 == 0) {
                const QString before = shot->ShotBmp();
                boxes->clear();
                shot->imgScreenshot_Click();
                ++grabs;
                if (shot->ShotBmp() == before)
                    wrong << QStringLiteral("no grab: ") + boxes->texts().join(QLatin1Char('|'));
                else if (const QColor c = FlashStage::at(QImage(shot->ShotBmp()), 0.5, 0.5); !near(c, red))
                    wrong << QStringLiteral("grabbed %1").arg(c.name());
            }
            return turns >= 3;
        },
        30000);
    EXPECT_TRUE(turned) << "the video did not go round three times";
    EXPECT_GT(grabs, 3);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << grabs
                                 << " grabs: " << wrong.join(QStringLiteral(", ")).toStdString();
}

// A file the player cannot play shows the program's message in the area:
// nothing is grabbed and the user is told why.
TEST_F(ScreenshotGrab, AFileThatDoesNotPlayIsNotGrabbed)
{
    for (const char* name : {"empty.flv", "empty.swf"}) {
        SCOPED_TRACE(name);
        auto& p = fresh();
        const QString broken = file(QLatin1String(name), QByteArray());
        p.globals().ThumbMode = QStringLiteral("DXSLT");
        p.globals().ShotFile = broken;
        box("txtDSFile")->setText(broken);
        frmScreenshot shot(p, real, QString());
        shot.Timer1_Timer();
        shot.show();
        ASSERT_TRUE(waitUntil(
            [&] { return shot.control() && shot.control()->showing() == platform::FlashControl::Showing::Message; }, 30000))
            << "no message in the player area";
        const QStringList before = QDir(app::PictureFiles::folder()).entryList(QDir::Files);
        boxes->clear();
        shot.imgScreenshot_Click();
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("播放区域现在没有可截的画面，请等画面出现后再截图。")});
        EXPECT_TRUE(shot.ShotBmp().isEmpty());
        EXPECT_EQ(QDir(app::PictureFiles::folder()).entryList(QDir::Files), before);
    }
}

} // namespace
