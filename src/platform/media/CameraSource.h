#pragma once

#include <QImage>
#include <QObject>
#include <memory>

namespace mipo::platform {

// A live picture source for the webcam window: started and stopped on
// request, it hands over every new frame as an image. Frames come straight
// from the capture, never through the clipboard.
class CameraSource : public QObject {
    Q_OBJECT
public:
    ~CameraSource() override = default;
    // False when there is no camera or it could not be started. Starting a
    // running source changes nothing.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void frame(const QImage& image);
};

// The first video input Qt Multimedia lists, or one that fails to start when
// the machine has none.
std::unique_ptr<CameraSource> makeSystemCamera();

} // namespace mipo::platform
