/*
 * Puts Qt Multimedia's camera behind the CameraSource interface. The first listed video input
 * feeds a capture session, and its video sink turns each new frame into a QImage for the frame
 * signal. The camera is made on the first start that finds an input and is kept for later starts.
 */
#include "platform/media/CameraSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace mipo::platform {

namespace {

class SystemCamera : public CameraSource {
public:
    bool start() override
    {
        if (camera_ && camera_->isActive())
            return true;
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty())
            return false;
        // The wiring runs once, so starting again after stop does not connect the sink a second
        // time and emit each frame twice.
        if (!camera_) {
            camera_ = std::make_unique<QCamera>(inputs.first());
            session_.setCamera(camera_.get());
            session_.setVideoSink(&sink_);
            connect(&sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
                const QImage image = f.toImage();
                if (!image.isNull())
                    emit frame(image);
            });
        }
        camera_->start();
        // Starting may finish later, so a camera not yet active counts as started as long as it
        // reports no error.
        return camera_->isActive() || camera_->error() == QCamera::NoError;
    }
    void stop() override
    {
        if (camera_)
            camera_->stop();
    }
    bool isActive() const override { return camera_ && camera_->isActive(); }

private:
    QMediaCaptureSession session_;
    QVideoSink sink_;
    std::unique_ptr<QCamera> camera_;
};

} // namespace

std::unique_ptr<CameraSource> makeSystemCamera()
{
    return std::make_unique<SystemCamera>();
}

} // namespace mipo::platform
