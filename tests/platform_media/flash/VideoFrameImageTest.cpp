/*
 * Checks that videoFrameImage turns 4:2:0 YUV frames into RGB images with the right colours.
 * frameOf builds a mapped frame from a per-block colour function: it writes luma pixel by pixel
 * and chroma once per 2 × 2 block, in the plane order each layout uses. Each test converts the
 * frame and compares pixels with the expected RGB through near, which allows a few levels of
 * rounding per channel. Failures print the pixel as a colour name.
 */
#include "platform/media/VideoFrameImage.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <cstdlib>
#include <gtest/gtest.h>

using mipo::platform::videoFrameImage;

namespace {

// One sample's luma and two chroma values; frameOf stores each as a byte, so the values are meant
// to lie in 0..255.
struct Yuv {
    int y, cb, cr;
};

// Compares only red, green and blue and ignores alpha; with the default tolerance of 3, qRgb(253,
// 2, 0) counts as qRgb(255, 0, 0).
bool near(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The pixel as "#rrggbb" for failure messages.
std::string name(QRgb c)
{
    return QColor(c).name().toStdString();
}

// A frame whose every 2 x 2 block (one chroma sample) has one colour, the
// colour of block (bx, by) chosen by `colourOf`.
template<typename F>
QVideoFrame frameOf(QVideoFrameFormat::PixelFormat pixelFormat, QSize size, F colourOf,
                    QVideoFrameFormat::ColorSpace space = QVideoFrameFormat::ColorSpace_BT601,
                    QVideoFrameFormat::ColorRange range = QVideoFrameFormat::ColorRange_Video)
{
    // The colour space and range travel with the frame's format, so the converter reads them from
    // the frame itself.
    QVideoFrameFormat format(size, pixelFormat);
    format.setColorSpace(space);
    format.setColorRange(range);
    QVideoFrame frame(format);
    // A frame that cannot be mapped for writing comes back invalid, and the tests assert on
    // isValid before converting it.
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // The chroma plane's size rounds up: a width of 7 gives cw 4, so the last column (col 6) is
    // block 3 and has a chroma sample of its own.
    const int cw = (size.width() + 1) / 2, ch = (size.height() + 1) / 2;
    // Rows are addressed by bytesPerLine rather than by width because a plane's lines may be
    // padded.
    for (int row = 0; row < size.height(); ++row)
        for (int col = 0; col < size.width(); ++col)
            frame.bits(0)[row * frame.bytesPerLine(0) + col] = uchar(colourOf(col / 2, row / 2).y);
    for (int by = 0; by < ch; ++by) {
        for (int bx = 0; bx < cw; ++bx) {
            const Yuv c = colourOf(bx, by);
            // YUV420P keeps Cb in plane 1 and Cr in plane 2, and YV12 swaps them. NV12 interleaves
            // Cb then Cr in plane 1, and NV21 interleaves Cr then Cb.
            switch (pixelFormat) {
            case QVideoFrameFormat::Format_YUV420P:
                frame.bits(1)[by * frame.bytesPerLine(1) + bx] = uchar(c.cb);
                frame.bits(2)[by * frame.bytesPerLine(2) + bx] = uchar(c.cr);
                break;
            case QVideoFrameFormat::Format_YV12:
                frame.bits(1)[by * frame.bytesPerLine(1) + bx] = uchar(c.cr);
                frame.bits(2)[by * frame.bytesPerLine(2) + bx] = uchar(c.cb);
                break;
            case QVideoFrameFormat::Format_NV12:
                frame.bits(1)[by * frame.bytesPerLine(1) + 2 * bx] = uchar(c.cb);
                frame.bits(1)[by * frame.bytesPerLine(1) + 2 * bx + 1] = uchar(c.cr);
                break;
            // Any format not named above is written with the NV21 order.
            default: // NV21
                frame.bits(1)[by * frame.bytesPerLine(1) + 2 * bx] = uchar(c.cr);
                frame.bits(1)[by * frame.bytesPerLine(1) + 2 * bx + 1] = uchar(c.cb);
                break;
            }
        }
    }
    frame.unmap();
    return frame;
}

} // namespace

// Each layout's planes are read where they are: a frame of red, green and
// blue blocks (BT.601, video range) comes out block by block as those
// colours, also at an odd width, whose last column has chroma of its own.
TEST(VideoFrameImage, EveryYuvLayoutGivesTheBlocksTheirColours)
{
    // BT.601 video-range codings of pure red, green and blue, paired by index with the RGB values
    // on the next line.
    const Yuv yuv[] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}};
    const QRgb rgb[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // Neighbouring blocks differ both across and down: block (0,0) gives 0, (1,0) gives 1, (0,1)
    // gives 2 and (1,1) gives 0.
    const auto colourIndex = [](int bx, int by) { return (bx + 2 * by) % 3; };
    for (const auto pixelFormat : {QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::Format_YV12,
                                   QVideoFrameFormat::Format_NV12, QVideoFrameFormat::Format_NV21}) {
        // An even size, an odd width, and 66 × 34, whose chroma planes are 33 × 17 and so odd in
        // both directions.
        for (const QSize size : {QSize(8, 6), QSize(7, 6), QSize(66, 34)}) {
            SCOPED_TRACE(testing::Message() << "format " << int(pixelFormat) << " size " << size.width() << "x" << size.height());
            const QVideoFrame frame = frameOf(pixelFormat, size, [&](int bx, int by) { return yuv[colourIndex(bx, by)]; });
            ASSERT_TRUE(frame.isValid());
            const QImage image = videoFrameImage(frame);
            ASSERT_EQ(image.size(), size);
            // Each pixel must match the colour of its own block; the first mismatch stops this
            // format and size and reports its position.
            for (int row = 0; row < size.height(); ++row)
                for (int col = 0; col < size.width(); ++col)
                    ASSERT_TRUE(near(image.pixel(col, row), rgb[colourIndex(col / 2, row / 2)]))
                        << "at " << col << "," << row << ": " << name(image.pixel(col, row));
        }
    }
}

// The frame's colour space and range choose the matrix: the same primaries
// and greys as each standard codes them.
TEST(VideoFrameImage, TheColourSpaceAndRangeChooseTheMatrix)
{
    using F = QVideoFrameFormat;
    // Each case gives one YUV triple for the whole frame and the RGB it must decode to. The
    // undefined space with unknown range is expected to decode like BT.601 video range, using the
    // same red triple as the first test.
    const struct {
        const char* what;
        F::ColorSpace space;
        F::ColorRange range;
        Yuv yuv;
        QRgb rgb;
    } cases[] = {
        {"BT.601 video white", F::ColorSpace_BT601, F::ColorRange_Video, {235, 128, 128}, qRgb(255, 255, 255)},
        {"BT.601 video black", F::ColorSpace_BT601, F::ColorRange_Video, {16, 128, 128}, qRgb(0, 0, 0)},
        {"unknown space as BT.601", F::ColorSpace_Undefined, F::ColorRange_Unknown, {81, 90, 240}, qRgb(255, 0, 0)},
        {"BT.601 full red", F::ColorSpace_BT601, F::ColorRange_Full, {76, 85, 255}, qRgb(255, 0, 0)},
        {"BT.601 full grey", F::ColorSpace_BT601, F::ColorRange_Full, {128, 128, 128}, qRgb(128, 128, 128)},
        {"BT.709 video red", F::ColorSpace_BT709, F::ColorRange_Video, {63, 102, 240}, qRgb(255, 0, 0)},
        {"BT.709 video green", F::ColorSpace_BT709, F::ColorRange_Video, {173, 42, 26}, qRgb(0, 255, 0)},
        {"BT.709 video blue", F::ColorSpace_BT709, F::ColorRange_Video, {32, 240, 118}, qRgb(0, 0, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A 4 × 4 frame of one colour, so the sampled pixel (1,1) has no neighbouring colour to
        // bleed into it.
        const QVideoFrame frame = frameOf(F::Format_YUV420P, QSize(4, 4), [&](int, int) { return c.yuv; }, c.space, c.range);
        const QImage image = videoFrameImage(frame);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(near(image.pixel(1, 1), c.rgb)) << name(image.pixel(1, 1));
    }
}
