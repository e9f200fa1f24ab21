#pragma once

#include "platform/media/CameraSource.h"

#include <QColor>
#include <QTimer>

namespace mipo::platform {

// Test double: a camera of generated 640 x 480 frames, one every 20 ms while
// it runs. Each frame has four coloured quarters (red, green / blue, yellow
// from the top left), so a grab shows which part of the picture it took.
class GeneratedCamera : public CameraSource {
    Q_OBJECT
public:
    GeneratedCamera();
    bool start() override;
    void stop() override;
    bool isActive() const override { return timer_.isActive(); }

    static QImage picture();
    static const QColor kQuarters[4];

    int starts = 0; // sessions begun
    int frames = 0; // frames handed out
    bool failToStart = false;

private:
    QTimer timer_;
};

} // namespace mipo::platform
