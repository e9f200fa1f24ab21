/*
 * Draws the library's small images in code, so the pictures need no image files. Each function
 * paints a new QImage on every call and nothing is cached. All of them except the opaque
 * placeholder thumbnail start from a transparent canvas made by blank().
 */
#include "app/library/LibraryArtwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace mipo::app {
namespace {

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // Premultiplied ARGB filled with transparency lets rounded corners and antialiased edges blend
    // over any background.
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage LibraryArtwork::listPicture(int index)
{
    struct Look {
        QColor colour;
        const char* letter;
    };
    static const Look looks[] = {
        {QColor(0x9e, 0x9e, 0x9e), ""},  {QColor(0xe0, 0x7b, 0x1f), "M"}, {QColor(0x2e, 0x7d, 0xd2), "V"},
        {QColor(0xd3, 0x2f, 0x2f), "F"}, {QColor(0x43, 0xa0, 0x47), ""},  {QColor(0x75, 0x75, 0x75), ""},
    };
    // The index is clamped to 0..5, so -1 draws the first look and 9 the last.
    const Look& look = looks[qBound(0, index, 5)];
    QImage image = blank(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(look.colour.darker(130));
    p.setBrush(look.colour);
    // Half-pixel offsets put the one-pixel pen on pixel centres, keeping the edges crisp inside
    // 16x16.
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    // An empty letter draws only the rounded square.
    if (*look.letter) {
        QFont font = p.font();
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(look.letter));
    }
    return image;
}

QImage LibraryArtwork::arrow(bool up, bool active)
{
    QImage image = blank(110, 25);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 25);
    fill.setColorAt(0, active ? QColor(0x7c, 0xc5, 0x76) : QColor(0xe6, 0xe6, 0xe6));
    fill.setColorAt(1, active ? QColor(0x4f, 0x9f, 0x49) : QColor(0xcc, 0xcc, 0xcc));
    p.setPen(active ? QColor(0x3d, 0x7f, 0x38) : QColor(0xb5, 0xb5, 0xb5));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 109, 24), 5, 5);
    QPainterPath triangle;
    // The triangle is centred on x=55 of the 110-wide bar: up runs from a tip at y=6 to a base at
    // 18, down from a base at 7 to a tip at 19.
    if (up) {
        triangle.moveTo(55, 6);
        triangle.lineTo(63, 18);
        triangle.lineTo(47, 18);
    } else {
        triangle.moveTo(55, 19);
        triangle.lineTo(63, 7);
        triangle.lineTo(47, 7);
    }
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(active ? Qt::white : QColor(0xa0, 0xa0, 0xa0));
    p.drawPath(triangle);
    return image;
}

QImage LibraryArtwork::selectionFrame()
{
    QImage image = blank(115, 100);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xf5, 0x9b, 0x1e), 3));
    p.setBrush(QColor(0xff, 0xe0, 0xa8));
    // The 3-pixel pen, centred 1.5 pixels in, keeps the whole stroke inside 115x100.
    p.drawRoundedRect(QRectF(1.5, 1.5, 112, 97), 6, 6);
    return image;
}

QImage LibraryArtwork::placeholderThumbnail()
{
    // RGB32 has no alpha, and the gradient fill covers every pixel before anything else is drawn.
    QImage image(100, 64, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 0, 64);
    fill.setColorAt(0, QColor(0xf0, 0xf4, 0xf8));
    fill.setColorAt(1, QColor(0xc8, 0xd3, 0xde));
    p.fillRect(image.rect(), fill);
    p.setPen(QColor(0x8a, 0x99, 0xa8));
    // drawRect(0,0,99,63) outlines the last pixel column and row of the 100x64 image.
    p.drawRect(0, 0, 99, 63);
    QFont font = p.font();
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("zeviz"));
    return image;
}

} // namespace mipo::app
