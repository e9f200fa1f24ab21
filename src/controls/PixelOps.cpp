#include "controls/PixelOps.h"

#include <algorithm>

namespace mipo::controls::PixelOps {

namespace {

// The part of a w x h picture placed at (x, y) that lies inside the target.
struct Clip {
    int x0, y0, x1, y1; // picture coordinates, end exclusive
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Clip clipTo(const QImage& target, int x, int y, int w, int h)
{
    Clip c;
    c.x0 = std::max(0, -x);
    c.y0 = std::max(0, -y);
    c.x1 = std::min(w, target.width() - x);
    c.y1 = std::min(h, target.height() - y);
    return c;
}

// The target keeps its own pixel layout; both formats below hold one 32-bit
// pixel as blue, green, red, alpha in memory.
bool isPlain32(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32
        || image.format() == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

void drawAlpha(QImage& target, int x, int y, const QImage& picture)
{
    if (picture.isNull() || target.isNull() || !isPlain32(target))
        return;
    const QImage src = picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    const Clip c = clipTo(target, x, y, src.width(), src.height());
    if (c.empty())
        return;
    for (int py = c.y0; py < c.y1; ++py) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(py));
        QRgb* d = reinterpret_cast<QRgb*>(target.scanLine(y + py));
        for (int px = c.x0; px < c.x1; ++px) {
            const QRgb sp = s[px];
            const int a = qAlpha(sp);
            QRgb& dp = d[x + px];
            if (a == 255) {
                dp = sp;
            } else if (a != 0) {
                // \ 256 rather than / 255: the blend has always darkened by one step
                const int r = (qRed(dp) * (255 - a) + qRed(sp) * a) / 256;
                const int g = (qGreen(dp) * (255 - a) + qGreen(sp) * a) / 256;
                const int b = (qBlue(dp) * (255 - a) + qBlue(sp) * a) / 256;
                dp = qRgba(r, g, b, qAlpha(dp));
            }
        }
    }
}

void drawOpaque(QImage& target, int x, int y, const QImage& picture)
{
    if (picture.isNull() || target.isNull() || !isPlain32(target))
        return;
    const QImage src = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    const Clip c = clipTo(target, x, y, src.width(), src.height());
    if (c.empty())
        return;
    for (int py = c.y0; py < c.y1; ++py) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(py));
        QRgb* d = reinterpret_cast<QRgb*>(target.scanLine(y + py));
        for (int px = c.x0; px < c.x1; ++px)
            d[x + px] = (s[px] & 0x00FFFFFFu) | (d[x + px] & 0xFF000000u);
    }
}

} // namespace mipo::controls::PixelOps
