/*
 * Converts a decoded video frame to a QImage on the CPU. Rotated, mirrored or bottom-up frames go
 * to QVideoFrame::toImage. Other frames are mapped, planesAsExpected checks that each plane is
 * large enough, and convertMapped either picks a 4:2:0 path through convert420 or copies RGB data
 * directly. Any frame that cannot be mapped or converted falls back to toImage.
 */
#include "platform/media/VideoFrameImage.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <algorithm>
#include <cmath>

namespace mipo::platform {

namespace {

// YCbCr to RGB in 16.16 fixed point, for the frame's colour space and range.
struct Matrix {
    int y, rv, gu, gv, bu;
    int yOffset;
};

Matrix matrixFor(const QVideoFrameFormat& format)
{
    double kr = 0.299, kb = 0.114; // BT.601, also for an unknown space
    if (format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709) {
        kr = 0.2126;
        kb = 0.0722;
    } else if (format.colorSpace() == QVideoFrameFormat::ColorSpace_BT2020) {
        kr = 0.2627;
        kb = 0.0593;
    }
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    // Limited range stretches luma 16..235 and chroma 16..240 to full scale; for BT.601 limited, y
    // is about 1.164 (76309 in fixed point) and rv about 1.596 (104597).
    const double ys = full ? 1.0 : 255.0 / 219.0, cs = full ? 1.0 : 255.0 / 224.0;
    const double kg = 1.0 - kr - kb;
    const auto fixed = [](double v) { return int(std::lround(v * 65536.0)); };
    return {fixed(ys), fixed(2.0 * (1.0 - kr) * cs), fixed(2.0 * (1.0 - kb) * kb / kg * cs),
            fixed(2.0 * (1.0 - kr) * kr / kg * cs), fixed(2.0 * (1.0 - kb) * cs), full ? 0 : 16};
}

inline int clamped(int v)
{
    // Adding one half before the shift rounds: 128.5 in fixed point becomes 129.
    return std::clamp((v + 32768) >> 16, 0, 255);
}

// One 4:2:0 frame: the luma plane and, for every pair of rows and columns,
// one Cb and one Cr sample, `step` bytes apart along their rows.
QImage convert420(const QVideoFrame& frame, const Matrix& m, const uchar* cb, const uchar* cr, int chromaStride, int step)
{
    const int w = frame.width(), h = frame.height();
    QImage image(w, h, QImage::Format_RGB32);
    const uchar* luma = frame.bits(0);
    const int lumaStride = frame.bytesPerLine(0);
    for (int row = 0; row < h; ++row) {
        const uchar* yRow = luma + qsizetype(row) * lumaStride;
        // Each chroma row and column serves two picture rows and columns, hence row / 2 and col /
        // 2.
        const uchar* cbRow = cb + qsizetype(row / 2) * chromaStride;
        const uchar* crRow = cr + qsizetype(row / 2) * chromaStride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < w; ++col) {
            const int y = (yRow[col] - m.yOffset) * m.y;
            const int u = cbRow[(col / 2) * step] - 128, v = crRow[(col / 2) * step] - 128;
            // Example, BT.601 limited: Y 235 with neutral chroma gives (219 * 76309 + 32768) >> 16
            // = 255, white; Y 16 gives 0.
            out[col] = qRgb(clamped(y + m.rv * v), clamped(y - m.gu * u - m.gv * v), clamped(y + m.bu * u));
        }
    }
    return image;
}

QImage convertMapped(const QVideoFrame& frame)
{
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const Matrix m = matrixFor(frame.surfaceFormat());
    switch (format) {
    case QVideoFrameFormat::Format_YUV420P:
        return convert420(frame, m, frame.bits(1), frame.bits(2), frame.bytesPerLine(1), 1);
    case QVideoFrameFormat::Format_YV12:
        // YV12 stores Cr before Cb, so the planes are swapped; both use plane 1's stride, which
        // planesAsExpected checked equals plane 2's.
        return convert420(frame, m, frame.bits(2), frame.bits(1), frame.bytesPerLine(1), 1);
    case QVideoFrameFormat::Format_NV12:
        // NV12 interleaves Cb and Cr in plane 1, so Cr is one byte after Cb and each advances by
        // two; NV21 has them the other way round.
        return convert420(frame, m, frame.bits(1), frame.bits(1) + 1, frame.bytesPerLine(1), 2);
    case QVideoFrameFormat::Format_NV21:
        return convert420(frame, m, frame.bits(1) + 1, frame.bits(1), frame.bytesPerLine(1), 2);
    default: break;
    }
    const QImage::Format rgb = QVideoFrameFormat::imageFormatFromPixelFormat(format);
    if (rgb == QImage::Format_Invalid)
        return {};
    // The copy detaches the pixels from the mapped buffer, which is unmapped right after.
    return QImage(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), rgb).copy();
}

// Whether a plane holds `rows` rows of at least `bytes` bytes.
bool holds(const QVideoFrame& frame, int plane, int rows, int bytes)
{
    // Both the stride and the mapped size are checked, so reading rows times stride bytes stays
    // inside the mapping.
    return frame.bytesPerLine(plane) >= bytes && qint64(frame.mappedBytes(plane)) >= qint64(frame.bytesPerLine(plane)) * rows;
}

// The planes the conversion reads are all there and large enough (a buffer
// of an odd height may hold one chroma row less than the picture needs).
bool planesAsExpected(const QVideoFrame& frame)
{
    // Odd sizes round up: a 5-row picture needs 3 chroma rows.
    const int w = frame.width(), h = frame.height(), cw = (w + 1) / 2, ch = (h + 1) / 2;
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12:
        return frame.planeCount() == 3 && frame.bytesPerLine(1) == frame.bytesPerLine(2) && holds(frame, 0, h, w)
            && holds(frame, 1, ch, cw) && holds(frame, 2, ch, cw);
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21: return frame.planeCount() == 2 && holds(frame, 0, h, w) && holds(frame, 1, ch, 2 * cw);
    default: return frame.planeCount() == 1 && frame.mappedBytes(0) >= frame.bytesPerLine(0) * h;
    }
}

} // namespace

QImage videoFrameImage(const QVideoFrame& frame)
{
    if (!frame.isValid() || frame.size().isEmpty())
        return {};
    if (frame.rotationAngle() != QVideoFrame::Rotation0 || frame.mirrored() || frame.surfaceFormat().isMirrored()
        || frame.surfaceFormat().scanLineDirection() != QVideoFrameFormat::TopToBottom)
        return frame.toImage();
    // The const frame is mapped through a copy, and its pixels are read only between map and
    // unmap.
    QVideoFrame mapped = frame;
    if (!mapped.map(QVideoFrame::ReadOnly))
        return frame.toImage();
    QImage image = planesAsExpected(mapped) ? convertMapped(mapped) : QImage();
    mapped.unmap();
    // A null image, from an unexpected plane layout or an unsupported format, falls back to Qt's
    // conversion.
    return image.isNull() ? frame.toImage() : image;
}

} // namespace mipo::platform
