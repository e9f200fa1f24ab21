/*
 * Draws the bar into the off-screen image_, which paintEvent only copies to the screen.
 * UserControl_Resize paints the empty frame and resets the progress state through ResetProgress;
 * setValue then adds blocks with DrawBlocks or steps the moving group with DrawMarquee, each
 * drawing only the new pieces over what is already there. ResetProgress takes the block size from
 * pc_, so a look must be applied before the first resize.
 */
#include "controls/Xp_ProgressBar.h"

#include "controls/Skins.h"
#include "platform/MessageBox.h"

#include <QPainter>

namespace mipo::controls {

using mipo::platform::MsgButtons;
using mipo::platform::MsgIcon;

Xp_ProgressBar::Xp_ProgressBar(QWidget* parent)
    : QWidget(parent)
{
    // paintEvent covers the whole widget with image_, which is kept at the widget's size, so Qt
    // need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Sets pc_ before the first resize, which reads the block width and height from pc_[0].
    ApplyLook(0);
    UserControl_Resize();
}

void Xp_ProgressBar::refuse(const char* text)
{
    mipo::platform::msgBox(QString::fromLatin1(text), MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error"));
}

void Xp_ProgressBar::setValue(qint32 value)
{
    if (value > max_) {
        refuse("Value can NOT be higher than Maximum !");
        return;
    }
    if (value < min_) {
        refuse("Value can NOT be smaller than minimum !");
        return;
    }
    value_ = value;
    emit PropertyChanged(QStringLiteral("Value"));
    // Block mode draws only what the new value adds; in moving mode reaching Max clears the bar to
    // the empty frame, and any other value steps the group one place.
    if (style_ == 0)
        DrawBlocks();
    else if (value_ == max_)
        UserControl_Resize();
    else
        DrawMarquee();
    update();
}

void Xp_ProgressBar::setStyle(qint32 value)
{
    style_ = value;
    emit PropertyChanged(QStringLiteral("Style"));
}

void Xp_ProgressBar::setProgressLook(qint32 value)
{
    progressLook_ = value;
    emit PropertyChanged(QStringLiteral("ProgressLook"));
    ApplyLook(value);
}

void Xp_ProgressBar::setMin(qint32 value)
{
    if (value > max_) {
        refuse("Minimum can NOT be biger than maximum !");
        return;
    }
    if (value < 0) {
        refuse("Minimum can NOT be smaller then 0 !");
        return;
    }
    min_ = value;
    emit PropertyChanged(QStringLiteral("Min"));
}

void Xp_ProgressBar::setMax(qint32 value)
{
    if (value < min_) {
        refuse("Maximum can NOT be smaller than minimum !");
        return;
    }
    max_ = value;
    emit PropertyChanged(QStringLiteral("Max"));
}

void Xp_ProgressBar::ApplyLook(qint32 look)
{
    // An unknown look changes no pictures; the bar keeps drawing with the previous ones.
    if (look < 0 || look > 7)
        return;
    pc_ = Skins::progressLook(look);
}

void Xp_ProgressBar::UserControl_InitProperties()
{
    max_ = 100;
    min_ = 0;
    value_ = 0;
    style_ = 0;
}

void Xp_ProgressBar::UserControl_ReadProperties(const PropertyBag& bag)
{
    // Fields are set directly, without the setters' range checks, messages or redraw; only the
    // look goes through its setter, which applies the pictures.
    min_ = bag.ReadProperty(QStringLiteral("Min"), 0).toInt();
    max_ = bag.ReadProperty(QStringLiteral("Max"), 100).toInt();
    value_ = bag.ReadProperty(QStringLiteral("Value"), 0).toInt();
    style_ = bag.ReadProperty(QStringLiteral("Style"), 0).toInt();
    setProgressLook(bag.ReadProperty(QStringLiteral("ProgressLook"), 0).toInt());
}

void Xp_ProgressBar::UserControl_WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("Min"), min_, 0);
    bag.WriteProperty(QStringLiteral("Max"), max_, 100);
    bag.WriteProperty(QStringLiteral("Value"), value_, 0);
    bag.WriteProperty(QStringLiteral("Style"), style_, 0);
    bag.WriteProperty(QStringLiteral("ProgressLook"), progressLook_, 0);
}

void Xp_ProgressBar::stretch(const QImage& picture, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0 || picture.isNull())
        return;
    QPainter p(&image_);
    p.drawImage(QRect(x, y, w, h), picture);
}

void Xp_ProgressBar::UserControl_Resize()
{
    const int W = std::max(width(), 1);
    const int H = std::max(height(), 1);
    if (image_.size() != QSize(W, H))
        image_ = QImage(W, H, QImage::Format_ARGB32_Premultiplied);
    image_.fill(palette().window().color());

    const QImage& frame = Skins::progressFrame();
    {
        QPainter p(&image_);
        // Copies a source rectangle of the 59 x 13 frame into a destination one, stretching it;
        // zero or negative sizes, as on a bar under 7 pixels, are skipped.
        auto piece = [&](int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
            if (dw > 0 && dh > 0)
                p.drawImage(QRect(dx, dy, dw, dh), frame, QRect(sx, sy, sw, sh));
        };
        // Nine pieces: the 3 x 3 corners are copied at their size, the edges stretched along the
        // bar, and the 51 x 7 white inside stretched to fill; for a 100 x 20 bar the inside is 94
        // x 14.
        piece(0, 0, 3, 3, 0, 0, 3, 3);
        piece(W - 3, 0, 3, 3, 56, 0, 3, 3);
        piece(W - 3, H - 3, 3, 3, 56, 10, 3, 3);
        piece(0, H - 3, 3, 3, 0, 10, 3, 3);
        piece(3, 0, W - 6, 3, 3, 0, 12, 3);
        piece(W - 3, 3, 3, H - 6, 56, 3, 3, 3);
        piece(3, H - 3, W - 6, 3, 3, 10, 1, 3);
        piece(0, 3, 3, H - 6, 0, 3, 3, 3);
        piece(3, 3, W - 6, H - 6, 4, 4, 51, 7);
    }
    p_ = 4;
    ResetProgress();
    update();
}

void Xp_ProgressBar::ResetProgress()
{
    x_ = 4;
    full_ = false;
    // previous_ is what DrawBlocks compares the next value against to notice a step back.
    previous_ = value_;
    W_ = width();
    H_ = height();
    blockW_ = pc_[0].width();
    blockH_ = pc_[0].height();
}

void Xp_ProgressBar::DrawBlocks()
{
    // Blocks are only ever added, so a value at or below Min, or below the last one, starts over
    // from the empty frame.
    if (value_ <= min_ || value_ < previous_)
        UserControl_Resize();
    previous_ = value_;
    // 64-bit: downloads report sizes in bytes, and width x bytes passes 2^31
    // long before a file does. Max equal to Min leaves nothing to fill.
    const qint64 span = qint64(max_) - qint64(min_);
    // target is the x the blocks should reach: W x (Value - Min) / (Max - Min). With W 200, Min 0,
    // Max 100 and Value 30 it is 60, so blocks go at 4, 14, 24, 34, 44 and 54 and x_ ends at 64.
    const double target = span > 0 ? double(qint64(W_) * (qint64(value_) - qint64(min_))) / double(span) : 0.0;
    while (x_ < target && !full_) {
        // A block that would reach the right edge is replaced by one filling up to the inner edge
        // at W - 3, and full_ stops further blocks until the next reset.
        if (x_ + 10 >= W_) {
            DrawLastBlock();
            break;
        }
        stretch(pc_[2], x_, 3, blockW_, H_ - 6);
        x_ += 10;
    }
}

void Xp_ProgressBar::DrawLastBlock()
{
    const int width = W_ - 3 - x_;
    if (width > 0)
        stretch(pc_[2], x_, 3, width, H_ - 6);
    full_ = true;
}

void Xp_ProgressBar::DrawMarquee()
{
    // The group is three bars half a block wide, 5 pixels apart: palest at p_, then pc_[1] and
    // pc_[2] ahead of it, each drawn only if it fits. With W 100 and p_ 4 the bars go at 4, 9 and
    // 14, then p_ becomes 9.
    const int half = blockW_ / 2;
    const int h = H_ - 6;
    // Erases the bar the palest one left behind; at the start positions 2 and 4 nothing lies
    // behind the group.
    if (p_ != 2 && p_ != 4)
        stretch(Skins::progressBlank(), p_ - 5, 3, half, h);
    if (p_ + 20 < W_)
        stretch(pc_[2], p_ + 10, 3, half, h);
    if (p_ + 10 < W_)
        stretch(pc_[1], p_ + 5, 3, half, h);
    if (p_ + 5 < W_)
        stretch(pc_[0], p_, 3, half, h);
    // At the right end the rest of the inside is blanked and the group wraps to x 2.
    if (p_ + 5 >= W_) {
        if (W_ - 3 - p_ > 0)
            stretch(Skins::progressBlank(), p_, 3, W_ - 3 - p_, h);
        p_ = 2;
    } else {
        p_ += 5;
    }
}

void Xp_ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

void Xp_ProgressBar::resizeEvent(QResizeEvent*)
{
    // A resize redraws the empty frame, losing drawn blocks; the next Value redraws them from the
    // left up to its target.
    UserControl_Resize();
}

} // namespace mipo::controls
