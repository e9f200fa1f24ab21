/*
 * Exercises the webcam window on a generated camera that paints a picture in four coloured
 * quarters and counts its frames and starts. The fixture opens the window, starts the capture and
 * waits for frames. It also sends mouse events straight to named parts of the window. The tests
 * follow one path: start the camera, move the crop frame, grab under it, then return the grab as
 * the page's avatar or keep the old one. Message boxes are read back through the fixture's box
 * recorder.
 */
#include "DiyPageFixture.h"

#include "app/diy/PictureFiles.h"
#include "app/diy/frmPhoto.h"
#include "platform/RunFolder.h"
#include "platform/Twips.h"
#include "support/GeneratedCamera.h"
#include "support/PrivateDataHome.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QClipboard>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QMouseEvent>

using namespace mipo;
using mipo::app::frmPhoto;
using mipo::platform::GeneratedCamera;

namespace {

// Compares colours channel by channel and ignores alpha, so scaled or smoothed pixels still match:
// (100,100,100) against (140,60,100) passes, while a red of 141 fails.
bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The exact warning text every start failure in NoCameraSaysSo is expected to show.
const QString kNoCamera = QStringLiteral("启动摄像头失败，请检查是否安装摄像头或驱动是否正确！");

class WebcamWindow : public DiyPageTest {
protected:
    // The window on the generated camera, shown, with live frames arriving.
    std::unique_ptr<frmPhoto> openLive()
    {
        // The window takes ownership of the source, so the raw pointer kept in camera is valid
        // only while the returned window lives.
        auto source = std::make_unique<GeneratedCamera>();
        camera = source.get();
        auto photo = std::make_unique<frmPhoto>(fresh(), std::move(source));
        photo->show();
        photo->imgStart_Click();
        // Waiting for more than two frames, for up to 2000 ms, makes sure frames are arriving
        // before any test checks the picture.
        EXPECT_TRUE(waitUntil([&] { return camera->frames > 2; }, 2000));
        // Lets the latest frame be painted before a test grabs the viewport.
        QApplication::processEvents();
        return photo;
    }
    // Returns null when no child has that object name.
    QWidget* in(frmPhoto& photo, const char* name) const { return photo.findChild<QWidget*>(QLatin1String(name)); }
    // A mouse event delivered to a part of the window, at a point of that part.
    void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
    {
        // The button goes in as both the event's button and its held buttons, so a move with
        // NoButton carries no drag.
        QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, button, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    bool avatarShown() const { return pictureShown("imgZZTX"); }
    // Starts the window's camera and waits for its picture.
    void startLive(frmPhoto& photo, GeneratedCamera& source)
    {
        photo.show();
        photo.imgStart_Click();
        EXPECT_TRUE(waitUntil([&] { return source.frames > 2; }, 2000));
    }

    PrivateTempFolder temp;
    PrivateDataHome data;
    // Set by openLive; it points into the source owned by that window.
    GeneratedCamera* camera = nullptr;
};

TEST_F(WebcamWindow, ShowsTheLivePictureAndStartsOneSession)
{
    auto photo = openLive();
    EXPECT_EQ(photo->size(), QSize(554, 372));
    EXPECT_EQ(photo->windowTitle(), QStringLiteral("拍照"));
    EXPECT_EQ(photo->findChild<QLabel*>(QStringLiteral("lblCaption"))->text(), QStringLiteral("MiPoCamera - 摄像头拍照 V1.0版"));
    // The live picture fills the viewport: its quarters where they belong.
    const QImage view = in(*photo, "picPS_B")->grab().toImage();
    // The viewport's top-left and bottom-right corners must show the first and last quarters, so
    // the picture is neither shifted nor mirrored.
    EXPECT_TRUE(near(view.pixelColor(20, 20), GeneratedCamera::kQuarters[0]));
    EXPECT_TRUE(near(view.pixelColor(view.width() - 20, view.height() - 20), GeneratedCamera::kQuarters[3]));

    // A second start while the camera runs must not restart it: the start count stays 1.
    photo->imgStart_Click();
    EXPECT_EQ(camera->starts, 1);
    EXPECT_TRUE(photo->cameraRunning());
    photo->imgStop_Click();
    EXPECT_FALSE(camera->isActive());
    photo->imgStart_Click();
    // After a stop, a start reaches the source again.
    EXPECT_EQ(camera->starts, 2);
    EXPECT_TRUE(boxes->texts().isEmpty());
    // Closing stops the capture.
    photo->cmdClose_Click();
    EXPECT_FALSE(camera->isActive());
}

TEST_F(WebcamWindow, CropFrameFollowsTheMouseInsideThePicture)
{
    auto photo = openLive();
    QWidget* frame = in(*photo, "imgPhoto");
    EXPECT_EQ(frame->size(), QSize(240, 180));
    // The initial frame place, in twips, before any move.
    EXPECT_EQ(QPoint(photo->frameLeft(), photo->frameTop()), QPoint(780, 780));
    const struct {
        int x, y;      // mouse in the viewport, twips
        int left, top; // the frame's place, twips
    } cases[] = {
        {-500, -500, 0, 0}, {9000, -500, 2000, 0}, {-500, 9000, 0, 1500}, {9000, 9000, 2000, 1500}, {2800, 2100, 1000, 750},
    };
    for (const auto& c : cases) {
        photo->moveFrameTo(c.x, c.y);
        EXPECT_EQ(QPoint(photo->frameLeft(), photo->frameTop()), QPoint(c.left, c.top)) << c.x << "," << c.y;
        EXPECT_EQ(frame->pos(), QPoint(platform::px(c.left), platform::px(c.top)));
    }
    // A real move over the frame: centred on the mouse, clamped at the edge.
    photo->moveFrameTo(0, 0);
    // The point is local to the frame at (0,0): 230 px is 3450 twips, less 1800 gives 1650; 170 px
    // is 2550, less 1350 gives 1200.
    mouse(frame, QEvent::MouseMove, QPoint(230, 170));
    EXPECT_EQ(QPoint(photo->frameLeft(), photo->frameTop()), QPoint(1650, 1200));
    // Now the frame sits at 110,80 px, so (239,179) is 349,259 in the viewport. That gives
    // 5235−1800 and 3885−1350, both past the edge, so the place clamps to 2000,1500.
    mouse(frame, QEvent::MouseMove, QPoint(239, 179));
    EXPECT_EQ(QPoint(photo->frameLeft(), photo->frameTop()), QPoint(2000, 1500));
}

TEST_F(WebcamWindow, LeftClickGrabsUnderTheFrameAndReturnKeepsItAsTheAvatar)
{
    QApplication::clipboard()->setText(QStringLiteral("copied by the user"));
    auto photo = openLive();
    QWidget* frame = in(*photo, "imgPhoto");
    photo->moveFrameTo(0, 0);
    // A right press must grab nothing; only the left button takes a picture.
    mouse(frame, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton);
    EXPECT_TRUE(photo->grabbed().isNull());
    mouse(frame, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    ASSERT_FALSE(photo->grabbed().isNull());
    EXPECT_EQ(photo->grabbed().size(), QSize(240, 180));
    EXPECT_TRUE(near(photo->grabbed().pixelColor(10, 10), GeneratedCamera::kQuarters[0]));
    // A grab also writes qor.bmp into the run folder.
    EXPECT_TRUE(QFileInfo::exists(platform::RunFolder::current() + QStringLiteral("/qor.bmp")));
    // Another place, another picture: the bottom right.
    photo->moveFrameTo(9000, 9000);
    mouse(frame, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    // With the frame clamped to the bottom right, the grab's far corner lies in the picture's last
    // quarter.
    EXPECT_TRUE(near(photo->grabbed().pixelColor(230, 170), GeneratedCamera::kQuarters[3]));
    // The frames never passed through the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied by the user"));

    const QDateTime when(QDate(2011, 3, 5), QTime(9, 4, 8));
    // A fixed clock makes the saved name predictable: the time's year, month, day, hour, minute
    // and second digits, then .bmp.
    photo->clock = [when] { return when; };
    photo->imgReturn_Click();
    const QString expected = app::PictureFiles::folder() + QStringLiteral("/20110305090408.bmp");
    EXPECT_EQ(page().globals().AvatarFile, expected);
    EXPECT_EQ(QImage(expected).size(), QSize(240, 180));
    EXPECT_TRUE(avatarShown());
    // Returning the avatar also stops the capture.
    EXPECT_FALSE(camera->isActive());

    // A second return in the same second keeps the first file.
    auto againCamera = std::make_unique<GeneratedCamera>();
    GeneratedCamera& againSource = *againCamera;
    auto again = std::make_unique<frmPhoto>(page(), std::move(againCamera));
    startLive(*again, againSource);
    again->grabFrame();
    again->clock = [when] { return when; };
    again->imgReturn_Click();
    // Another return in the same second gets a _2 suffix instead of overwriting the first file.
    EXPECT_EQ(page().globals().AvatarFile, app::PictureFiles::folder() + QStringLiteral("/20110305090408_2.bmp"));
    EXPECT_TRUE(QFileInfo::exists(expected));
}

TEST_F(WebcamWindow, ReturnWithoutGrabOrFailingKeepsTheAvatarResetRemovesIt)
{
    auto& p = fresh();
    const QString old = picture(QStringLiteral("old.png"));
    auto setOld = [&] {
        p.globals().AvatarFile = old;
        w<QLabel>("imgZZTX")->setPixmap(QPixmap(old));
    };
    setOld();
    {
        frmPhoto photo(p, std::make_unique<GeneratedCamera>());
        // With no grab, returning leaves both the stored avatar path and the shown picture
        // untouched.
        photo.imgReturn_Click(); // nothing grabbed
        EXPECT_EQ(p.globals().AvatarFile, old);
        EXPECT_TRUE(avatarShown());
    }
    {
        auto source = std::make_unique<GeneratedCamera>();
        GeneratedCamera& live = *source;
        frmPhoto photo(p, std::move(source));
        startLive(photo, live);
        photo.grabFrame();
        ASSERT_FALSE(photo.grabbed().isNull());
        // Closing after a grab discards it; the avatar stays the old one.
        photo.cmdClose_Click();
        EXPECT_EQ(p.globals().AvatarFile, old);
        EXPECT_TRUE(avatarShown());
    }
    {
        // The pictures folder cannot be made: said so, the avatar stays.
        QFile blocker(data.path() + QStringLiteral("/mipoview-blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto source = std::make_unique<GeneratedCamera>();
        GeneratedCamera& live = *source;
        frmPhoto photo(p, std::move(source));
        startLive(photo, live);
        photo.grabFrame();
        ASSERT_FALSE(photo.grabbed().isNull());
        // Pointing XDG_DATA_HOME at a plain file means the pictures folder cannot be created under
        // it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName()));
        boxes->clear();
        photo.imgReturn_Click();
        // Restored at once so later blocks save under the private data folder again.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_TRUE(boxes->shown()[0].text.startsWith(QStringLiteral("头像图片保存失败")));
        expectPicturesFolderBlockedBy(boxes->shown()[0], blocker.fileName());
        EXPECT_EQ(p.globals().AvatarFile, old);
    }
    {
        frmPhoto photo(p, std::make_unique<GeneratedCamera>());
        photo.grabFrame();
        // Reset clears the avatar even though a grab is pending.
        photo.imgReset_Click();
        EXPECT_TRUE(p.globals().AvatarFile.isEmpty());
        EXPECT_FALSE(avatarShown());
    }
}

TEST_F(WebcamWindow, NoCameraSaysSoAndTheWindowStaysUsable)
{
    auto& p = fresh();
    auto failing = std::make_unique<GeneratedCamera>();
    failing->failToStart = true;
    std::vector<std::unique_ptr<platform::CameraSource>> sources;
    sources.push_back(std::move(failing));
    // A null source stands for a window given no camera at all.
    sources.push_back(nullptr);
    if (QMediaDevices::videoInputs().isEmpty())
        sources.push_back(platform::makeSystemCamera()); // this machine's own: it has none
    for (auto& source : sources) {
        boxes->clear();
        frmPhoto photo(p, std::move(source));
        photo.imgStart_Click();
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].text, kNoCamera);
        EXPECT_EQ(boxes->shown()[0].title, QStringLiteral("警告"));
        EXPECT_EQ(boxes->shown()[0].icon, platform::MsgIcon::Exclamation);
        // The box must be parented to the webcam window.
        EXPECT_EQ(boxes->shown()[0].window, &photo) << "the box opens over the webcam window";
        EXPECT_FALSE(photo.cameraRunning());
        // After the failed start, moving the frame and closing must still work.
        photo.moveFrameTo(0, 0);
        photo.cmdClose_Click();
    }
}

// With the camera off the viewport shows the placeholder or a frame that is
// no longer live: a click on the crop frame takes nothing, and the return
// keeps the chosen avatar.
TEST_F(WebcamWindow, AClickGrabsNothingWhileTheCameraIsOff)
{
    enum class State { NoCamera, NotStarted, Stopped };
    const struct {
        const char* what;
        State state;
    } cases[] = {{"no camera", State::NoCamera}, {"not started", State::NotStarted}, {"stopped", State::Stopped}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& p = fresh();
        const QString old = picture(QStringLiteral("old.png"));
        p.globals().AvatarFile = old;
        w<QLabel>("imgZZTX")->setPixmap(QPixmap(old));
        auto source = std::make_unique<GeneratedCamera>();
        GeneratedCamera& live = *source;
        // Only the NoCamera case makes the source refuse to start; NotStarted never calls start.
        live.failToStart = c.state == State::NoCamera;
        frmPhoto photo(p, std::move(source));
        photo.show();
        if (c.state == State::Stopped) {
            startLive(photo, live);
            photo.imgStop_Click();
        } else if (c.state == State::NoCamera) {
            photo.imgStart_Click();
        }
        mouse(in(photo, "imgPhoto"), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        EXPECT_TRUE(photo.grabbed().isNull());
        // Nothing grabbed means the imgPST label holds no pixmap either.
        EXPECT_TRUE(photo.findChild<QLabel*>(QStringLiteral("imgPST"))->pixmap().isNull());
        photo.imgReturn_Click();
        EXPECT_EQ(p.globals().AvatarFile, old);
        EXPECT_TRUE(avatarShown());
    }
}

// qorFormat pads values below ten to two digits and leaves longer values whole, so 2011 stays four
// digits.
TEST(WebcamNames, qorFormatMakesTwoDigits)
{
    const std::pair<int, const char*> cases[] = {{7, "07"}, {0, "00"}, {12, "12"}, {2011, "2011"}};
    for (auto [part, text] : cases)
        EXPECT_EQ(frmPhoto::qorFormat(part), QLatin1String(text));
}

} // namespace
