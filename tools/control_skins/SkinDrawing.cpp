/*
 * Draws each owner-drawn control skin in code, as fixed-size images built from direct pixel writes
 * and QPainter shapes, and skinFiles gathers all of them under their file names. The header bar is
 * filled with its column colours first and its glyphs are painted over that, so the glyph corners
 * keep the bar background. The scroll bar shares one painter across its six arrow buttons.
 * lookShades holds the eight progress colour sets that the look strips draw from.
 */
#include "control_skins/SkinDrawing.h"

#include "controls/Bgr.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace mipo::controls::SkinDrawing {

namespace {

QImage makeImage(int w, int h, QRgb fill)
{
    // Format_RGB32 has no alpha, so the fill gives every later drawing an opaque background.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

void drawHeaderGlyph(QImage& skin, int left, bool expanded)
{
    QPainter p(&skin);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset puts the 1-pixel pen on pixel centres; with left 1 the circle spans x
    // 4.5 to 19.5, inside glyph columns 1-22.
    const QRectF button(left + 3.5, 3.5, 15, 15);
    // The highlight centre sits 2 pixels left of and 3 above the button centre, so the shine falls
    // toward the upper left.
    QRadialGradient shine(button.center() - QPointF(2, 3), 11);
    shine.setColorAt(0, QColor(255, 255, 255));
    shine.setColorAt(1, QColor(214, 216, 220));
    p.setPen(QPen(QColor(150, 152, 158), 1));
    p.setBrush(shine);
    p.drawEllipse(button);

    QPainterPath triangle;
    const QPointF c = button.center();
    // Expanded points down and collapsed points right; for left 1 the centre is (12, 11), so the
    // collapsed triangle is (10,7), (15,11), (10,15).
    if (expanded) {
        triangle.moveTo(c.x() - 4, c.y() - 2);
        triangle.lineTo(c.x() + 4, c.y() - 2);
        triangle.lineTo(c.x(), c.y() + 3);
    } else {
        triangle.moveTo(c.x() - 2, c.y() - 4);
        triangle.lineTo(c.x() + 3, c.y());
        triangle.lineTo(c.x() - 2, c.y() + 4);
    }
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(expanded ? QColor(40, 160, 40) : QColor(210, 40, 30));
    p.drawPath(triangle);
}

// look must be 0, 1 or 2, since it indexes the three-entry colour arrays directly.
void drawArrowButton(QPainter& p, int left, int top, bool down, int look)
{
    // look 0 normal, 1 hover (lighter), 2 pressed (darker arrow, dark border)
    const QColor face[] = {QColor(226, 228, 232), QColor(240, 243, 248), QColor(206, 210, 218)};
    const QColor border[] = {QColor(172, 176, 184), QColor(150, 170, 200), QColor(70, 76, 90)};
    const QColor arrow[] = {QColor(60, 110, 190), QColor(80, 140, 220), QColor(25, 55, 120)};
    p.fillRect(left, top, 16, 24, face[look]);
    p.setPen(border[look]);
    // Drawn with the painter's current brush, which is why the brush is reset to none at the end.
    p.drawRect(left, top, 15, 23);
    QPolygon tri;
    const int cx = left + 8;
    const int cy = top + 12;
    // A down arrow has its apex below the centre and an up arrow has it above.
    if (down)
        tri << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 2);
    else
        tri << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 2);
    p.setPen(Qt::NoPen);
    p.setBrush(arrow[look]);
    p.drawPolygon(tri);
    // Without this reset, the next button's drawRect would fill the cell with this arrow's colour.
    p.setBrush(Qt::NoBrush);
}

struct Shades {
    QRgb pale, mid, strong;
};

const Shades& lookShades(int look)
{
    static const Shades shades[8] = {
        {qRgb(170, 230, 160), qRgb(100, 200, 90), qRgb(40, 160, 40)},    // master: green
        {qRgb(160, 200, 250), qRgb(90, 150, 235), qRgb(30, 90, 210)},    // blue
        {qRgb(150, 170, 195), qRgb(95, 120, 150), qRgb(50, 75, 105)},    // bluemet: dark steel blue
        {qRgb(245, 225, 150), qRgb(230, 195, 70), qRgb(200, 160, 20)},   // goldmet: gold
        {qRgb(190, 205, 185), qRgb(140, 160, 135), qRgb(95, 115, 90)},   // grmet: grey-green
        {qRgb(210, 210, 210), qRgb(160, 160, 160), qRgb(110, 110, 110)}, // greymet: grey
        {qRgb(255, 250, 160), qRgb(250, 235, 80), qRgb(235, 210, 10)},   // orangemet: yellow
        {qRgb(255, 200, 150), qRgb(250, 160, 80), qRgb(235, 115, 20)},   // redmet: orange
    };
    // Out-of-range looks are clamped: -1 gives green and 9 gives orange.
    return shades[qBound(0, look, 7)];
}

} // namespace

const std::array<qint32, 22>& headerBarColumn()
{
    static const std::array<qint32, 22> column = {
        0x9B9B9B, 0xF6F3F1, 0xF4F0EE, 0xF3EFED, 0xF2EEEC, 0xF1EDEB, 0xEEEBE9, 0xECE9E7, 0xEAE7E6, 0xE9E4E3, 0xE7E4E1,
        0xE7E4E1, 0xE5E2E1, 0xE5E1E0, 0xE6E1DF, 0xE5E1DF, 0xE3E0DE, 0xE2DEDD, 0xE1DDDC, 0xE1DDDC, 0xD6D3D1, 0x9B9B9B,
    };
    return column;
}

// Column 0 the bar background (stretched across a header bar), columns 1-22
// the collapsed glyph, columns 23-44 the expanded glyph.
QImage headerBar()
{
    // Every pixel of a row takes that row's column colour, so the background columns under both
    // glyphs match column 0.
    QImage skin(45, 22, QImage::Format_RGB32);
    const auto& column = headerBarColumn();
    for (int y = 0; y < 22; ++y) {
        const QRgb colour = bgrToRgb(column[y]);
        for (int x = 0; x < 45; ++x)
            skin.setPixel(x, y, colour);
    }
    drawHeaderGlyph(skin, 1, false);
    drawHeaderGlyph(skin, 23, true);
    return skin;
}

// Arrows (normal, hover, pressed) in columns 0-47, the thumb in 48-63 rows
// 0-23, the track in 48-63 rows 24-47.
QImage scrollBar()
{
    QImage skin = makeImage(64, 48, qRgb(255, 255, 255));
    QPainter p(&skin);
    // Look k sits at x = 16k, with up arrows in rows 0-23 and down arrows in rows 24-47; the
    // pressed down arrow therefore starts at (32, 24).
    for (int look = 0; look < 3; ++look) {
        drawArrowButton(p, 16 * look, 0, false, look);
        drawArrowButton(p, 16 * look, 24, true, look);
    }
    // Thumb: caps in a dark blue-grey, the body lighter; each row is uniform
    // across the middle so a stretched thumb keeps its look.
    const QRgb cap = qRgb(96, 120, 156);
    const QRgb body = qRgb(168, 190, 222);
    for (int y = 0; y < 24; ++y) {
        // The caps are rows 0, 1, 22 and 23, and the edges are columns 48 and 63.
        const bool isCap = y < 2 || y >= 22;
        for (int x = 48; x < 64; ++x) {
            const bool edge = x == 48 || x == 63;
            skin.setPixel(x, y, isCap || edge ? cap : body);
        }
    }
    // Track: a pale groove with a darker line at each side.
    for (int y = 24; y < 48; ++y) {
        for (int x = 48; x < 64; ++x) {
            const bool edge = x == 48 || x == 63;
            skin.setPixel(x, y, edge ? qRgb(210, 212, 216) : qRgb(238, 239, 241));
        }
    }
    return skin;
}

// The rounded frame with a white inside.
QImage progressFrame()
{
    QImage frame = makeImage(59, 13, qRgb(255, 255, 255));
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(104, 104, 104), 1));
    p.setBrush(Qt::white);
    // The half-pixel offset keeps the pen on pixel centres, so the frame spans 0.5 to 58.5 by 0.5
    // to 12.5 within the 59 x 13 image.
    p.drawRoundedRect(QRectF(0.5, 0.5, 58, 12), 2.5, 2.5);
    return frame;
}

// Plain white, to erase in moving mode.
QImage progressBlank()
{
    return makeImage(8, 10, qRgb(255, 255, 255));
}

QImage progressLookStrip(int look)
{
    const Shades& shades = lookShades(look);
    const QRgb colours[] = {shades.pale, shades.mid, shades.strong};
    QImage strip = makeImage(24, 10, qRgb(255, 255, 255));
    for (int k = 0; k < 3; ++k) {
        // a lighter top edge gives the block its raised look
        const QRgb top = QColor::fromRgb(colours[k]).lighter(135).rgb();
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 8; ++x)
                strip.setPixel(8 * k + x, y, y == 0 ? top : colours[k]);
    }
    return strip;
}

std::vector<SkinFile> skinFiles()
{
    std::vector<SkinFile> files = {
        {QStringLiteral("header_bar.png"), headerBar()},
        {QStringLiteral("scroll_bar.png"), scrollBar()},
        {QStringLiteral("progress_frame.png"), progressFrame()},
        {QStringLiteral("progress_blank.png"), progressBlank()},
    };
    // Eight strips follow the four fixed skins, twelve files in all, named progress_look0.png
    // through progress_look7.png.
    for (int look = 0; look < 8; ++look)
        files.push_back({QStringLiteral("progress_look%1.png").arg(look), progressLookStrip(look)});
    return files;
}

} // namespace mipo::controls::SkinDrawing
