#pragma once

#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QLabel;

namespace mipo::platform {
class CameraSource;
}

namespace mipo::app {

class ClickLabel;
class DiyPage;

// The webcam window of the DIY page ("拍照"): the camera's live picture
// under a 240 x 180 pixel crop frame that follows the mouse; a left click on
// the frame grabs what it shows, "确定返回" makes the grab the author avatar
// (a bitmap named after the date and time), "清空返回" removes the avatar.
class frmPhoto : public QDialog {
    Q_OBJECT
public:
    // camera may be empty: Start then reports that no camera could be started.
    frmPhoto(DiyPage& page, std::unique_ptr<platform::CameraSource> camera, QWidget* parent = nullptr);
    ~frmPhoto() override;

    // "0" before a one-character number: 7 gives "07", 12 stays "12".
    static QString qorFormat(int part);

    void imgStart_Click();
    void imgStop_Click();
    void imgReturn_Click();
    void imgReset_Click();
    void cmdClose_Click();
    // The mouse at a point of the viewport, in twips: the crop frame centres
    // on it, kept inside the live picture.
    void moveFrameTo(double xTwips, double yTwips);
    // The crop frame's place in the viewport, in twips.
    int frameLeft() const { return frameLeft_; }
    int frameTop() const { return frameTop_; }
    // A left click on the crop frame: grabs only while the camera runs and
    // shows its picture.
    void grabFrame();

    bool cameraRunning() const { return running_; }
    // The last grab of this opening (null before the first).
    const QImage& grabbed() const { return grabbed_; }
    // The clock that names avatars.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // Every way out of the window ends here.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StopCamera();

    DiyPage& page_;
    std::unique_ptr<platform::CameraSource> camera_;
    bool running_ = false;
    bool liveFrame_ = false; // a frame of the running camera is on view
    int frameLeft_ = 780;
    int frameTop_ = 780;
    QImage grabbed_;
    QPoint dragOffset_;

    QLabel* imgMove = nullptr;
    QWidget* picPS_B = nullptr;
    QLabel* imgPS = nullptr;
    QLabel* imgCamera = nullptr;
    QLabel* imgPhoto = nullptr;
    QLabel* picPS = nullptr;
    QLabel* imgPST = nullptr;
};

} // namespace mipo::app
