#pragma once

#include <QImage>

class QVideoFrame;

namespace mipo::platform {

// The picture of a decoded video frame, converted on the CPU for the planar
// and semi-planar YUV 4:2:0 formats decoders give and for the RGB formats.
// Qt's own conversion renders through OpenGL: its first frame sets up an
// OpenGL context (tens of milliseconds before a video's first picture, on a
// machine without a GPU far more), and every frame is read back from it.
// Other formats, and frames to be turned or mirrored, go through Qt's.
QImage videoFrameImage(const QVideoFrame& frame);

} // namespace mipo::platform
