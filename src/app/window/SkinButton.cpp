/*
 * Paints a QAbstractButton itself in one of five looks. Enter and leave events track hover and
 * request a repaint, while the pressed and enabled states are read from the base class at paint
 * time. Tool and command looks share a rounded gradient face with a centred caption; the title-bar
 * looks draw only a white glyph over a backdrop that shows on hover.
 */
#include "app/window/SkinButton.h"

#include "app/window/Skin.h"

#include <QLinearGradient>
#include <QPainter>

namespace mipo::app {

SkinButton::SkinButton(Look look, const QString& caption, QWidget* parent)
    : QAbstractButton(parent)
    , look_(look)
{
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    // NoFocus keeps a click from taking keyboard focus away from other widgets.
    setFocusPolicy(Qt::NoFocus);
}

void SkinButton::enterEvent(QEnterEvent* event)
{
    // The flag is set before update(), so the scheduled repaint already uses the new hover state.
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SkinButton::leaveEvent(QEvent* event)
{
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SkinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the antialiased one-pixel outline on pixel centres.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool down = isDown();

    switch (look_) {
    case Look::ToolHighlighted:
    case Look::ToolNormal:
    case Look::Command: {
        const bool lit = look_ == Look::ToolHighlighted;
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        // The branch order sets precedence: a highlighted tool ignores hover, a disabled command
        // ignores hover, and only ToolNormal reaches the dark green gradient.
        if (lit) {
            g.setColorAt(0, QColor(255, 255, 255));
            g.setColorAt(1, Skin::pageColour());
        } else if (look_ == Look::Command && !isEnabled()) {
            g.setColorAt(0, QColor(240, 244, 240));
            g.setColorAt(1, QColor(212, 222, 212));
        } else if (look_ == Look::Command) {
            g.setColorAt(0, hover_ ? QColor(250, 255, 250) : QColor(244, 250, 244));
            g.setColorAt(1, hover_ ? QColor(190, 232, 190) : QColor(176, 220, 178));
        } else {
            g.setColorAt(0, hover_ ? QColor(92, 170, 100) : QColor(70, 144, 80));
            g.setColorAt(1, hover_ ? QColor(50, 130, 62) : QColor(38, 108, 50));
        }
        p.setPen(lit || look_ == Look::Command ? QColor(60, 140, 70) : QColor(20, 76, 30));
        p.setBrush(g);
        // While pressed, the face and then the caption shift down one pixel to show the press.
        p.drawRoundedRect(r.adjusted(0, down ? 1 : 0, 0, 0), 4, 4);
        QFont f = font();
        f.setPixelSize(look_ == Look::Command ? 12 : 13);
        f.setBold(lit);
        p.setFont(f);
        p.setPen(lit || look_ == Look::Command ? QColor(16, 70, 24) : Skin::textOnDark());
        // The grey for a disabled button overrides either caption colour chosen above.
        if (!isEnabled())
            p.setPen(QColor(130, 150, 132));
        p.drawText(rect().adjusted(0, down ? 1 : 0, 0, 0), Qt::AlignCenter, text());
        break;
    }
    case Look::Minimise:
    case Look::Close: {
        if (hover_) {
            p.setPen(Qt::NoPen);
            p.setBrush(look_ == Look::Close ? QColor(214, 64, 52) : QColor(255, 255, 255, 60));
            p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 3, 3);
        }
        p.setPen(QPen(Qt::white, 1.6));
        // The glyph box is the middle 36% of r; for a 21-pixel button, r is 20 wide and the glyph
        // spans 6.9 to 14.1.
        const QRectF g = r.adjusted(r.width() * 0.32, r.height() * 0.32, -r.width() * 0.32, -r.height() * 0.32);
        if (look_ == Look::Close) {
            p.drawLine(g.topLeft(), g.bottomRight());
            p.drawLine(g.topRight(), g.bottomLeft());
        } else {
            // Minimise is a single line along the glyph box's bottom edge.
            p.drawLine(QPointF(g.left(), g.bottom()), QPointF(g.right(), g.bottom()));
        }
        break;
    }
    }
}

} // namespace mipo::app
