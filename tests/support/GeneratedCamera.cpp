/*
 * Generated camera for tests: a 20 ms timer paints the four-quarter picture and emits it, counting
 * each in frames. start counts a session only when the timer is idle, and stop just halts the
 * timer.
 */
#include "support/GeneratedCamera.h"

#include <QPainter>

namespace mipo::platform {

const QColor GeneratedCamera::kQuarters[4] = {QColor(0xE0, 0x20, 0x20), QColor(0x20, 0xC0, 0x20), QColor(0x20, 0x40, 0xE0),
                                              QColor(0xE0, 0xE0, 0x20)};

GeneratedCamera::GeneratedCamera()
{
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] {
        ++frames;
        emit frame(picture());
    });
}

QImage GeneratedCamera::picture()
{
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 320, 240, kQuarters[0]);
    p.fillRect(320, 0, 320, 240, kQuarters[1]);
    p.fillRect(0, 240, 320, 240, kQuarters[2]);
    p.fillRect(320, 240, 320, 240, kQuarters[3]);
    return image;
}

bool GeneratedCamera::start()
{
    // With failToStart set, start returns false and leaves both counters unchanged.
    if (failToStart)
        return false;
    if (!timer_.isActive()) {
        ++starts;
        timer_.start();
        // The first frame comes at once, not 20 ms later.
        ++frames;
        emit frame(picture());
    }
    return true;
}

void GeneratedCamera::stop()
{
    timer_.stop();
}

} // namespace mipo::platform
