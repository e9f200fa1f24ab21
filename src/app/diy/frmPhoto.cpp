/*
 * Runs the modal camera window that takes the DIY page's author avatar. Camera frames are shown in
 * imgCamera. Mouse moves carry the dashed crop frame imgPhoto over the picture, and a left click
 * on the frame copies what lies under it into grabbed_, the preview and the work file. Return
 * saves grabbed_ as an avatar and sets the page's AvatarFile and imgZZTX, while Reset clears both.
 * running_ and liveFrame_ decide whether a grab is allowed, and every close passes through done(),
 * which stops the camera.
 */
#include "app/diy/frmPhoto.h"

#include "app/diy/DiyPage.h"
#include "app/diy/PictureFiles.h"
#include "app/window/ClickLabel.h"
#include "app/window/PageWidgets.h"
#include "app/window/SkinButton.h"
#include "platform/MessageBox.h"
#include "platform/RunFolder.h"
#include "platform/Twips.h"
#include "platform/media/CameraSource.h"

#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

namespace mipo::app {

namespace {

using platform::px;
using platform::pxRect;

// The live picture's bottom layer bounds the crop frame (twips).
constexpr int kLayerWidth = 5600, kLayerHeight = 4200;
// The frame has the layer's 4:3 shape and can travel 2000 twips across and 1500 twips down inside
// it.
constexpr int kFrameWidth = 3600, kFrameHeight = 2700;

// Creates a 975×375-twip image button with its caption label. A click on either one runs the same
// handler.
void imageButton(const char* name, const char* labelName, const QString& caption, QWidget* parent, int left, int top,
                 frmPhoto* window, void (frmPhoto::*run)())
{
    const auto [button, label] = makeImageButton(name, labelName, caption, parent, pxRect(left, top, 975, 375));
    QObject::connect(button, &QAbstractButton::clicked, window, run);
    QObject::connect(label, &ClickLabel::clicked, window, run);
}

} // namespace

frmPhoto::frmPhoto(DiyPage& page, std::unique_ptr<platform::CameraSource> camera, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , page_(page)
    , camera_(std::move(camera))
{
    setObjectName(QStringLiteral("frmPhoto"));
    setWindowTitle(QStringLiteral("拍照"));
    setFixedSize(554, 372);
    paintPageColour(this);

    makeLabel(QStringLiteral("MiPoCamera - 摄像头拍照 V1.0版"), this, pxRect(150, 90, 4500, 255))
        ->setObjectName(QStringLiteral("lblCaption"));
    // The empty strip along the top serves as the window's drag handle. eventFilter moves the
    // window while the left button is held on it.
    imgMove = makeLabel(QString(), this, pxRect(450, 0, 7155, 375));
    imgMove->setObjectName(QStringLiteral("imgMove"));
    imgMove->installEventFilter(this);
    auto* cmdClose = new ClickLabel(QStringLiteral("×"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAlignment(Qt::AlignCenter);
    cmdClose->setGeometry(pxRect(7950, 60, 285, 285));
    cmdClose->setCursor(Qt::PointingHandCursor);
    connect(cmdClose, &ClickLabel::clicked, this, &frmPhoto::cmdClose_Click);

    picPS_B = new QWidget(this);
    picPS_B->setObjectName(QStringLiteral("picPS_B"));
    picPS_B->setGeometry(pxRect(150, 540, 5570, 4170));
    picPS_B->setStyleSheet(QStringLiteral("QWidget#picPS_B { background: black; }"));
    picPS_B->setAttribute(Qt::WA_StyledBackground);
    imgPS = new QLabel(picPS_B);
    imgPS->setObjectName(QStringLiteral("imgPS"));
    // The bottom layer tracks the mouse, so moves without a button pressed still reach
    // eventFilter.
    imgPS->setGeometry(pxRect(0, 0, kLayerWidth, kLayerHeight));
    imgPS->setMouseTracking(true);
    imgPS->installEventFilter(this);
    imgCamera = new QLabel(picPS_B);
    imgCamera->setObjectName(QStringLiteral("imgCamera"));
    // Camera frames are scaled to this label's size. Its placeholder text stays until the first
    // frame arrives.
    imgCamera->setGeometry(pxRect(-30, 0, 5595, 4200));
    imgCamera->setScaledContents(true);
    imgCamera->setAlignment(Qt::AlignCenter);
    imgCamera->setText(QStringLiteral("摄像头未启动"));
    imgCamera->setStyleSheet(QStringLiteral("color: white;"));
    imgPhoto = new QLabel(picPS_B);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    // Created after the camera label, so the frame lies above it. It starts at the initial
    // frameLeft_ and frameTop_.
    imgPhoto->setGeometry(pxRect(frameLeft_, frameTop_, kFrameWidth, kFrameHeight));
    imgPhoto->setStyleSheet(QStringLiteral("border: 1px dashed yellow;"));
    imgPhoto->setMouseTracking(true);
    imgPhoto->setCursor(Qt::CrossCursor);
    imgPhoto->installEventFilter(this);

    picPS = new QLabel(this);
    picPS->setObjectName(QStringLiteral("picPS"));
    picPS->setGeometry(pxRect(150, 540, kFrameWidth, kFrameHeight));
    picPS->hide(); // the work picture; the preview shows it
    // The preview scales whatever grab it is given to its own box.
    imgPST = makeLabel(QString(), this, pxRect(5985, 1260, 2200, 1650));
    imgPST->setObjectName(QStringLiteral("imgPST"));
    imgPST->setFrameShape(QFrame::Box);
    imgPST->setScaledContents(true);

    imageButton("imgStart", "lblStart", QStringLiteral("启动摄像头"), this, 6000, 540, this, &frmPhoto::imgStart_Click);
    imageButton("imgStop", "lblStop", QStringLiteral("停止摄像头"), this, 7200, 540, this, &frmPhoto::imgStop_Click);
    imageButton("imgReturn", "lblReturn", QStringLiteral("确定返回"), this, 7200, 4950, this, &frmPhoto::imgReturn_Click);
    imageButton("imgReset", "lblReset", QStringLiteral("清空返回"), this, 6000, 4950, this, &frmPhoto::imgReset_Click);

    // Without a camera source, no frames ever arrive, and imgStart_Click reports a failure.
    if (camera_)
        connect(camera_.get(), &platform::CameraSource::frame, this, [this](const QImage& image) {
            imgCamera->setPixmap(QPixmap::fromImage(image));
            // A frame counts as live only while running_ is set. A frame delivered after a stop
            // leaves liveFrame_ false, so it cannot be grabbed.
            liveFrame_ = running_;
        });
}

frmPhoto::~frmPhoto()
{
    // Stops the camera even if the window is destroyed without closing.
    StopCamera();
}

// Single digits get a leading zero: 5 gives "05", while 12 stays "12".
QString frmPhoto::qorFormat(int part)
{
    const QString text = QString::number(part);
    return text.size() == 1 ? QStringLiteral("0") + text : text;
}

void frmPhoto::imgStart_Click()
{
    if (running_)
        return; // one capture session at a time
    // Cleared before starting, so the last picture of an earlier session cannot be grabbed before
    // a new frame comes.
    liveFrame_ = false;
    // running_ is true only when a source exists and its start succeeds.
    running_ = camera_ && camera_->start();
    if (!running_)
        platform::msgBox(this, QStringLiteral("启动摄像头失败，请检查是否安装摄像头或驱动是否正确！"), platform::MsgButtons::Ok,
                         platform::MsgIcon::Exclamation, QStringLiteral("警告"));
}

void frmPhoto::StopCamera()
{
    // stop() is called only on a running camera, but both flags are reset in every case.
    if (camera_ && running_)
        camera_->stop();
    running_ = false;
    liveFrame_ = false;
}

void frmPhoto::imgStop_Click()
{
    StopCamera();
}

void frmPhoto::moveFrameTo(double xTwips, double yTwips)
{
    // The mouse marks the frame's centre. x = 1000 gives 1000 − 1800 = −800, clamped to 0. x =
    // 5000 gives 3200, clamped to 2000. y = 2100 gives 750.
    const double left = std::clamp(xTwips - kFrameWidth / 2.0, 0.0, double(kLayerWidth - kFrameWidth));
    const double top = std::clamp(yTwips - kFrameHeight / 2.0, 0.0, double(kLayerHeight - kFrameHeight));
    frameLeft_ = static_cast<int>(left);
    frameTop_ = static_cast<int>(top);
    imgPhoto->move(px(frameLeft_), px(frameTop_));
}

void frmPhoto::grabFrame()
{
    // Only the running camera's picture is grabbed: otherwise the viewport
    // shows the placeholder, or a frame that is no longer live.
    if (!running_ || !liveFrame_)
        return;
    // What the viewport shows under the frame, the frame's own outline left out.
    const QRect area(px(frameLeft_), px(frameTop_), px(kFrameWidth), px(kFrameHeight));
    // The dashed outline is hidden for the grab and shown again at once, so the border does not
    // enter the picture.
    imgPhoto->setVisible(false);
    // Rendering picPS_B captures the camera picture under the frame. RGB32 drops any alpha channel
    // before the BMP is written.
    const QImage picture = picPS_B->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    imgPhoto->setVisible(true);
    // A grab whose pixel size differs from the area is scaled to it, so grabbed_ always has the
    // frame's pixel size.
    grabbed_ = picture.size() == area.size() ? picture : picture.scaled(area.size());
    picPS->setPixmap(QPixmap::fromImage(grabbed_));
    imgPST->setPixmap(QPixmap::fromImage(grabbed_));
    // The latest grab is also kept as the work file "qor.bmp", in this
    // run's own folder, which goes when the program ends.
    if (const QString run = platform::RunFolder::current(); !run.isEmpty())
        PictureFiles::saveBmpAs(grabbed_, run + QStringLiteral("/qor.bmp"));
}

void frmPhoto::imgReturn_Click()
{
    // The camera stops before any save or message box.
    StopCamera();
    if (grabbed_.isNull()) {
        accept(); // nothing grabbed: the avatar stays
        return;
    }
    platform::NamedText error;
    // The avatar goes into the pictures folder under the current date and time.
    const QString path = PictureFiles::saveAvatar(grabbed_, clock(), &error);
    // On failure the window stays open and AvatarFile keeps its old value, so the user can retry
    // or reset.
    if (path.isEmpty()) {
        platform::msgBox(this, platform::NamedText(QStringLiteral("头像图片保存失败，原头像保持不变：")).add(error),
                         platform::MsgButtons::Ok, platform::MsgIcon::Exclamation, QStringLiteral("警告"));
        return;
    }
    page_.globals().AvatarFile = path;
    // The page's avatar label is looked up by object name. If it is not found, only the path is
    // updated.
    if (auto* avatar = page_.findChild<QLabel*>(QStringLiteral("imgZZTX")))
        avatar->setPixmap(QPixmap::fromImage(grabbed_));
    accept();
}

void frmPhoto::imgReset_Click()
{
    imgPST->clear();
    picPS->clear();
    grabbed_ = QImage();
    // Reset clears the page's avatar path and picture as well as this window's grab.
    page_.globals().AvatarFile.clear();
    if (auto* avatar = page_.findChild<QLabel*>(QStringLiteral("imgZZTX")))
        avatar->clear();
    reject();
}

void frmPhoto::cmdClose_Click()
{
    reject();
}

void frmPhoto::done(int result)
{
    // accept() and reject() both end here, so the camera stops however the window closes.
    StopCamera();
    QDialog::done(result);
}

bool frmPhoto::eventFilter(QObject* watched, QEvent* event)
{
    // Only mouse moves and presses are handled. All other events pass straight to QDialog.
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonPress)
        return QDialog::eventFilter(watched, event);
    auto* e = static_cast<QMouseEvent*>(event);
    if (watched == imgMove) {
        if (event->type() == QEvent::MouseButtonPress && e->button() == Qt::LeftButton)
            dragOffset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
        else if (event->type() == QEvent::MouseMove && (e->buttons() & Qt::LeftButton))
            move(e->globalPosition().toPoint() - dragOffset_);
    } else if (watched == imgPhoto || watched == imgPS) {
        if (event->type() == QEvent::MouseMove) {
            // The position is mapped into picPS_B, the space the frame's twips are measured in,
            // whether the mouse is over the frame or the layer.
            const QPoint at = static_cast<QWidget*>(watched)->mapTo(picPS_B, e->position().toPoint());
            moveFrameTo(platform::twips(at.x()), platform::twips(at.y()));
        } else if (watched == imgPhoto && e->button() == Qt::LeftButton) {
            grabFrame();
        }
    }
    // Events are never consumed here, so the watched widgets still receive them.
    return QDialog::eventFilter(watched, event);
}

} // namespace mipo::app
