/*
 * Paints the skin with QPainter. paintWindow fills the background, title gradient, optional band
 * and strip, page well and outer border, then draws the logo; programIcon renders the same logo
 * into a 64-pixel pixmap. Each fill covers the ones before it, so the order of the steps decides
 * what shows.
 */
#include "app/window/Skin.h"

#include "platform/Twips.h"

#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace mipo::app {

void Skin::paintWindow(QPainter& p, const QRect& w, bool bands)
{
    const int titleH = platform::px(405);
    // The strip runs from two pixels above its twip top to two pixels below its twip bottom, so it
    // overlaps its neighbours by two pixels each way.
    const int stripTop = platform::px(1070) - 2;
    const int stripH = platform::px(330) + 4;

    p.fillRect(w, QColor(236, 246, 236));

    QLinearGradient title(0, 0, 0, titleH);
    title.setColorAt(0, titleTop());
    title.setColorAt(1, titleBottom());
    p.fillRect(QRect(0, 0, w.width(), titleH), title);

    if (bands) {
        QLinearGradient band(0, titleH, 0, stripTop);
        band.setColorAt(0, bandTop());
        band.setColorAt(1, bandBottom());
        p.fillRect(QRect(0, titleH, w.width(), stripTop - titleH), band);

        QLinearGradient strip(0, stripTop, 0, stripTop + stripH);
        // The strip's top edge is 15% lighter than its base colour.
        strip.setColorAt(0, stripColour().lighter(115));
        strip.setColorAt(1, stripColour());
        p.fillRect(QRect(0, stripTop, w.width(), stripH), strip);
    }

    // The well under the pages, with a thin inner line.
    const int wellTop = bands ? stripTop + stripH : titleH;
    // A two-pixel margin on the left, right and bottom keeps the outer border line clear; for
    // example, a 1000-pixel-wide window gets a well 996 wide, starting at x = 2.
    const QRect well(2, wellTop, w.width() - 4, w.height() - wellTop - 2);
    p.fillRect(well, QColor(210, 236, 210));
    p.setPen(QColor(150, 200, 152));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle, so shrinking by one
    // keeps the line inside the well.
    p.drawRect(well.adjusted(0, 0, -1, -1));

    p.setPen(borderColour());
    p.drawRect(w.adjusted(0, 0, -1, -1));

    paintLogo(p, QRect(platform::px(150), platform::px(60), platform::px(285), platform::px(285)));
}

void Skin::paintLogo(QPainter& p, const QRect& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(168, 236, 120));
    g.setColorAt(1, QColor(64, 170, 70));
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.setBrush(g);
    // The half-pixel inset puts the antialiased pen on pixel centres; the corner radius is a
    // quarter of the size.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), r.width() * 0.25, r.height() * 0.25);
    QPainterPath play;
    // The triangle sits 34% in from the left, 24% from the right and 26% from the top and bottom;
    // for the 64-pixel icon it spans x 21.76 to 48.64 and y 16.64 to 47.36.
    const QRectF t = QRectF(r).adjusted(r.width() * 0.34, r.height() * 0.26, -r.width() * 0.24, -r.height() * 0.26);
    play.moveTo(t.topLeft());
    play.lineTo(t.right(), t.center().y());
    play.lineTo(t.bottomLeft());
    play.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(play);
    p.restore();
}

QIcon Skin::programIcon()
{
    QPixmap icon(64, 64);
    // The transparent fill leaves the corners outside the rounded square see-through in the icon.
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    paintLogo(p, icon.rect());
    p.end();
    return QIcon(icon);
}

} // namespace mipo::app
