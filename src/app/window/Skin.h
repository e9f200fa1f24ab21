#pragma once

#include <QColor>
#include <QRect>

class QIcon;
class QPainter;

namespace mipo::app {

// The window's skin, drawn in code: colours and the painting of the frame,
// title bar and tool strip band. Geometry is given in twips as the window's
// layout is (platform/Twips.h turns it into pixels).
class Skin {
public:
    static QColor pageColour() { return QColor(127, 223, 128); }
    static QColor titleTop() { return QColor(38, 120, 52); }
    static QColor titleBottom() { return QColor(22, 86, 34); }
    static QColor bandTop() { return QColor(226, 244, 226); }
    static QColor bandBottom() { return QColor(196, 230, 197); }
    static QColor stripColour() { return QColor(30, 104, 44); }
    static QColor borderColour() { return QColor(16, 64, 26); }
    static QColor textOnDark() { return QColor(255, 255, 255); }

    // The whole window background: frame, title bar, band, tool strip, page
    // well. Without the bands (a layout whose page covers them) the well
    // reaches up to the title bar, so nothing of them shows beside that page.
    static void paintWindow(QPainter& p, const QRect& window, bool bands = true);
    // The product mark: a rounded green square with a play triangle.
    static void paintLogo(QPainter& p, const QRect& r);
    // The product mark as the program's icon, in every title bar.
    static QIcon programIcon();
};

} // namespace mipo::app
