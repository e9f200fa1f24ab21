/*
 * Stateless helpers for the download panel: integer-exact vertical gradient rows and their
 * painting, the screen's work area, and bottom-right placement.
 */
#include "app/download/qorDnLoad.h"

#include <QPainter>
#include <QScreen>

namespace mipo::app {
namespace {

// (h * start + i * (end - start)) / h rounded to the nearest, halves to even,
// in whole numbers so that a half is exact.
int channel(int i, int h, int start, int end)
{
    // Example: i = 1, h = 2, start 175, end 254 gives num 429, q 214, r 1. This is an exact half,
    // and q is even, so the result stays 214.
    const int num = h * start + i * (end - start);
    int q = num / h;
    int r = num % h;
    // Integer division truncates toward zero; this turns it into floor, so r lies in 0..h-1.
    if (r < 0) {
        --q;
        r += h;
    }
    if (2 * r > h || (2 * r == h && q % 2 != 0))
        ++q;
    return q;
}

} // namespace

QColor GradientRow(int i, int h, QColor colour, bool reversed)
{
    const QColor white(255, 255, 255);
    const QColor start = reversed ? white : colour;
    const QColor end = reversed ? colour : white;
    return QColor(channel(i, h, start.red(), end.red()), channel(i, h, start.green(), end.green()),
                  channel(i, h, start.blue(), end.blue()));
}

void DrawGradient(QPainter& target, int red, int green, int blue, bool reversed, int x1, int y1, int x2, int y2)
{
    const int h = y2 - y1;
    // Covers y1 == y2 as well as inverted ranges.
    if (h < 1)
        return;
    // The caller's pen and render hints come back afterwards.
    target.save();
    target.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i <= h; ++i) {
        target.setPen(GradientRow(i, h, QColor(red, green, blue), reversed));
        target.drawLine(x1, y1 + i, x2, y1 + i);
    }
    target.restore();
}

QRect GetWorkArea(const QScreen* screen)
{
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    return area.isEmpty() ? screen->geometry() : area;
}

QPoint BottomRightPlace(const QRect& workArea, QSize size)
{
    // Example: work area (0, 0, 1920 x 1040) and size 345 x 95 give (1575, 945).
    return {workArea.x() + workArea.width() - size.width(), workArea.y() + workArea.height() - size.height()};
}

} // namespace mipo::app
