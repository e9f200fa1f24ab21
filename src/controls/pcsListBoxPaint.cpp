// Layout and painting of pcsListBox: rows become rectangles in content
// pixels, and each paint draws only the rows that meet the view.
#include "controls/Bgr.h"
#include "controls/PixelOps.h"
#include "controls/Rounding.h"
#include "controls/Skins.h"
#include "controls/pcsListBox.h"

#include <QFontMetrics>
#include <QPainter>

namespace mipo::controls {

namespace {

constexpr int kBar = pcsListBox::HeaderBarHeight;
constexpr int kCaptionLeft = 25; // header captions start 3 pixels right of the glyph
constexpr qint32 kBarEdgeColour = 0x9B9B9B;

// A one-pixel line from (x1, y1) to (x2, y2), the end point excluded. Only
// straight lines are ever asked for.
void DrawLine(QPainter& p, int x1, int y1, int x2, int y2, qint32 colour)
{
    // A horizontal run fills from the smaller x and leaves out x2. DrawLine(p, 5, 0, 2, 0) fills x
    // 3 to 5, and equal ends fill nothing.
    if (y1 == y2) {
        if (x2 > x1)
            p.fillRect(x1, y1, x2 - x1, 1, bgrColor(colour));
        else if (x1 > x2)
            p.fillRect(x2 + 1, y1, x1 - x2, 1, bgrColor(colour));
    } else if (x1 == x2) {
        // The vertical case mirrors it: rows from y1 up to but not including y2, or y2 + 1 through
        // y1 when y2 lies above.
        if (y2 > y1)
            p.fillRect(x1, y1, 1, y2 - y1, bgrColor(colour));
        else
            p.fillRect(x1, y2 + 1, 1, y1 - y2, bgrColor(colour));
    } else {
        // Slanted lines fall to QPainter's own line, which leaves this colour set as the painter's
        // pen.
        p.setPen(bgrColor(colour));
        p.drawLine(x1, y1, x2, y2);
    }
}

// Rows as tall or as far indented as a loaded value may make them still
// only ever meet a few hundred pixels of surface: keep their edges within a
// range where widths and heights cannot overflow.
int surfaceCoord(qint64 value)
{
    // Example: a top of 20,000,000 becomes 16,777,216, and -20,000,000 becomes -16,777,216.
    constexpr qint64 limit = 1 << 24;
    return static_cast<int>(std::clamp(value, -limit, limit));
}

void BlendRect(QPainter& p, int x, int y, int width, int height, const QImage& source, quint8 opacity)
{
    // A null source is what BuildHeaderBars caches when the content width is not positive.
    if (opacity == 0 || width <= 0 || height <= 0 || source.isNull())
        return;
    // Opacity 255 is fully opaque and 128 about half. It is put back to 1.0 so later drawing is
    // not faded.
    p.setOpacity(opacity / 255.0);
    p.drawImage(QPoint(x, y), source, QRect(0, 0, width, height));
    p.setOpacity(1.0);
}

void drawClippedText(QPainter& p, const QRect& r, int flags, const QString& text)
{
    if (r.width() <= 0 || r.height() <= 0 || text.isEmpty())
        return;
    // save and restore keep this clip from reaching later drawing.
    p.save();
    p.setClipRect(r);
    p.drawText(r, flags | Qt::TextSingleLine, text);
    p.restore();
}

} // namespace

// ---------------------------------------------------------------- layout

float pcsListBox::itemHeightOf(const ListItem& item) const
{
    return item.UseDefaultHeight ? itemHeight_ : item.CustomHeight;
}

qint32 pcsListBox::contentWidth() const
{
    // The scroll bar's width is taken off only while the bar is shown, so the result follows the
    // visibility LayoutItems last set. A widget narrower than the bar gives a negative width,
    // which placeSurface and BuildHeaderBars treat as empty.
    return width() - (pSB_->isHidden() ? 0 : pSB_->width());
}

void pcsListBox::RedrawAll()
{
    Redraw(true);
}

void pcsListBox::Redraw(bool bRelayout)
{
    // Without relayout the old rectangles stay, and only the scroll value changes which rows show.
    if (bRelayout)
        LayoutItems();
    // The surface follows the scroll bar of this very layout, so the rows it
    // shows and the rectangles the mouse is tested against agree.
    placeSurface();
    PaintList();
    picDraw_->update();
}

void pcsListBox::placeSurface()
{
    picDraw_->setGeometry(0, 0, std::max(contentWidth(), 0), height());
    picDraw_->matchImageToSize();
}

void pcsListBox::LayoutItems()
{
    // Heights are summed unrounded. A collapsed header keeps ItemsHeight 0, so it takes only its
    // bar.
    freeItemsHeight_ = 0;
    for (const ListItem& item : freeItems_)
        freeItemsHeight_ += itemHeightOf(item);
    for (ListHeader& header : headers_) {
        header.ItemsHeight = 0;
        if (header.Expand) {
            for (const ListItem& item : header.Items)
                header.ItemsHeight += itemHeightOf(item);
        }
    }
    double contentHeight = 0;
    for (const ListHeader& header : headers_)
        contentHeight += header.ItemsHeight + kBar;
    contentHeight += freeItemsHeight_;

    const int scaleHeight = height();
    // Example: a height of 200 and content of 350 show the bar with Max 150. An excess under 1
    // still gives Max 1, as setMax raises it. When everything fits, the bar hides and its Value
    // returns to 0 so the rows start at the top.
    if (static_cast<float>(contentHeight) > scaleHeight) {
        pSB_->setVisible(true);
        pSB_->setMax(contentHeight - scaleHeight);
        pSB_->setGeometry(width() - pSB_->width(), 0, pSB_->width(), scaleHeight);
    } else {
        pSB_->setVisible(false);
        pSB_->setValue(0);
    }

    // This is read after visibility is settled, so rows and header bars take only the width beside
    // the bar.
    const qint32 cw = contentWidth();
    BuildHeaderBars(cw);

    const qint32 indent = roundEven(itemSpacing_);
    // Rows are stacked back to back: each top is the previous bottom, and each bottom is rounded
    // from top plus height. Heights 20 and 20 starting at 0 give 0–20 and 20–40. Rect.Left holds
    // the list-wide indent; paintItems takes the text start from each row's own spacing.
    auto chain = [&](std::vector<ListItem>& items, qint32 top) {
        for (ListItem& item : items) {
            item.Rect.Left = indent;
            item.Rect.Top = top;
            item.Rect.Right = cw;
            item.Rect.Bottom = roundEven(double(top) + itemHeightOf(item));
            top = item.Rect.Bottom;
        }
    };
    chain(freeItems_, 0);

    // Headers are placed before their rows are chained, since each group starts at its header's
    // Rect.Bottom. The first header follows the free rows, and each later one follows the previous
    // bar plus that header's expanded rows.
    for (size_t i = 0; i < headers_.size(); ++i) {
        ListHeader& header = headers_[i];
        const double top = i == 0 ? freeItemsHeight_ : headers_[i - 1].Rect.Bottom + headers_[i - 1].ItemsHeight;
        // rounded from the sum, so a huge loaded height saturates instead of wrapping
        header.Rect = {0, roundEven(top), cw, roundEven(roundEven(top) + double(kBar))};
    }
    // Rows under a collapsed header are not laid out again and keep their old rectangles; painting
    // skips them as well.
    for (ListHeader& header : headers_) {
        if (header.Expand)
            chain(header.Items, header.Rect.Bottom);
    }
}

// ---------------------------------------------------------------- painting

void pcsListBox::BuildHeaderBars(qint32 width)
{
    // Two bars are cached: index 0 for a collapsed header and 1 for an expanded one, since
    // paintHeaderBar picks by Expand. Each stretches the skin's first column across the width,
    // puts the 22 × 22 glyph from skin x 1 or 23 at the left, and draws a one-pixel edge in the
    // last column.
    for (int k = 0; k < 2; ++k) {
        if (width <= 0) {
            headerBarDC_[k] = QImage();
            continue;
        }
        QImage bar(width, kBar, QImage::Format_ARGB32_Premultiplied);
        const QImage& skin = Skins::headerBar();
        QPainter p(&bar);
        p.drawImage(QRect(0, 0, width, kBar), skin, QRect(0, 0, 1, kBar));
        p.drawImage(QPoint(0, 0), skin, QRect(k == 0 ? 1 : 23, 0, 22, 22));
        DrawLine(p, width - 1, 0, width - 1, kBar, kBarEdgeColour);
        // The painter is ended before the image is moved into the cache.
        p.end();
        headerBarDC_[k] = std::move(bar);
    }
}

void pcsListBox::SelectItemStyle(QPainter& p, const ListItem& item) const
{
    // A selected separator keeps the plain font and colour, and FillItemBackground applies the
    // same rule to its background.
    const bool selected = item.Selected && !item.Separator;
    const StdFont& font = selected ? (item.UseDefaultSelFont ? itemSelFont_ : item.CustomSelFont)
                                   : (item.UseDefaultFont ? itemFont_ : item.CustomFont);
    const qint32 colour = selected ? (item.UseDefaultSelForeColor ? itemSelForeColor_ : item.CustomSelForeColor)
                                   : (item.UseDefaultForeColor ? itemForeColor_ : item.CustomForeColor);
    // A font that tests false leaves the painter's current font in place.
    if (font)
        p.setFont(*font);
    p.setPen(bgrColor(colour));
}

void pcsListBox::SelectHeaderStyle(QPainter& p, const ListHeader& header) const
{
    // Header style switches on Expand rather than on selection, and each side has its own
    // default-or-custom pair.
    const StdFont& font = header.Expand ? (header.UseDefaultExpandFont ? headerExpandFont_ : header.ExpandFont)
                                        : (header.UseDefaultFont ? headerFont_ : header.Font);
    const qint32 colour = header.Expand ? (header.UseDefaultExpandForeColor ? headerExpandForeColor_ : header.ExpandForeColor)
                                        : (header.UseDefaultForeColor ? headerForeColor_ : header.ForeColor);
    if (font)
        p.setFont(*font);
    p.setPen(bgrColor(colour));
}

void pcsListBox::FillItemBackground(QPainter& p, int x, int y, int width, int height, quint8 opacity, const ListItem& item) const
{
    if (width <= 0 || height <= 0 || opacity == 0)
        return;
    qint32 colour;
    if (item.Selected && !item.Separator)
        colour = item.UseDefaultSelBackColor ? itemSelBackColor_ : item.CustomSelBackColor;
    else
        colour = item.UseDefaultBackColor ? itemBackColor_ : item.CustomBackColor;
    p.setOpacity(opacity / 255.0);
    p.fillRect(x, y, width, height, bgrColor(colour));
    p.setOpacity(1.0);
}

void pcsListBox::drawImage(QPainter& p, const ListImage& image, int x, int y)
{
    // No picture, a null picture or a non-positive size in the list entry draws nothing. Icons are
    // drawn through QPainter.
    if (!image.Picture || image.Picture->isNull() || image.Width <= 0 || image.Height <= 0)
        return;
    const StdPicture& picture = *image.Picture;
    if (picture.type() == StdPicture::Type::Icon) {
        p.drawImage(QPoint(x, y), picture.image());
        return;
    }
    // Pixel work needs the image to itself: pause the painter around it.
    QPaintDevice* device = p.device();
    // Only font and pen are kept: begin starts again from default painter state, and these two are
    // the row style SelectItemStyle set.
    const QFont font = p.font();
    const QPen pen = p.pen();
    p.end();
    QImage& target = picDraw_->image();
    const QImage& source = picture.image();
    // 32-bit pictures with an alpha channel are blended; all others are copied over the surface
    // pixels.
    if (source.depth() == 32 && source.hasAlphaChannel())
        PixelOps::drawAlpha(target, x, y, source);
    else
        PixelOps::drawOpaque(target, x, y, source);
    p.begin(device);
    p.setFont(font);
    p.setPen(pen);
}

void pcsListBox::DrawItemContent(QPainter& p, const QVariant& text, qint16 image, bool separator, QRect r)
{
    if (!text.isValid())
        return; // a row without a caption value shows only its background
    const QString caption = text.toString();
    if (separator) {
        // The caption column is separatorSpacing_ wide, or the caption's advance plus 8 when auto
        // spacing is on.
        qint32 w = roundEven(separatorSpacing_);
        if (autoSpacingSeparator_)
            w = roundEven(QFontMetrics(p.font()).horizontalAdvance(caption) + 8.0);
        const int top = r.top();
        const int bottom = r.bottom() + 1;
        const int right = r.right() + 1;
        // Example: a row from 40 to 59 inclusive gives bottom 60 and middle 50. The two rules run
        // at 49 and 51 from the caption column to the right edge, and the caption is centred
        // between x 0 and w - 1.
        const int m = top + (bottom - top) / 2;
        DrawLine(p, w, m - 1, right, m - 1, separatorColor_);
        DrawLine(p, w, m + 1, right, m + 1, separatorColor_);
        drawClippedText(p, QRect(QPoint(0, top), QPoint(w - 1, bottom - 1)), Qt::AlignCenter, caption);
        return;
    }
    drawClippedText(p, r, Qt::AlignLeft | Qt::AlignVCenter, caption);
    // An image index outside the list, negative included, shows no image. The picture sits to the
    // left of the text start with a 3-pixel gap and is centred on the row: left 40 and width 16
    // give x 21.
    if (image >= 0 && image < static_cast<qint32>(images_.size())) {
        const ListImage& entry = images_[static_cast<size_t>(image)];
        // This is worked in 64 bits because the left edge may lie as far as 2^24 out.
        const qint64 x = qint64(r.left()) - entry.Width - 3;
        const double height = double(r.bottom()) + 1 - r.top();
        const qint64 y = roundEven(r.top() + (height - entry.Height) / 2.0);
        // An indent far off the surface leaves nothing to draw.
        const QImage& surface = picDraw_->image();
        // The bounds test also keeps both casts to int in range.
        if (x + entry.Width > 0 && x < surface.width() && y + entry.Height > 0 && y < surface.height())
            drawImage(p, entry, int(x), int(y));
    }
}

void pcsListBox::paintItems(QPainter& p, std::vector<ListItem>& items, double v, int viewHeight)
{
    for (ListItem& item : items) {
        const double h = itemHeightOf(item);
        // Rows are in top-to-bottom order, so the first row starting at or below the view's bottom
        // ends the walk, and rows ending above the view top are skipped. With v 100 and a row 20
        // high, tops from 80 upward are painted.
        if (item.Rect.Top >= viewHeight + v)
            break;
        if (item.Rect.Top < v - h)
            continue;
        SelectItemStyle(p, item);
        // The text starts at the row's own spacing, while the background runs from x 0 to the
        // right edge. bottom is rounded from the already rounded top.
        const int left = surfaceCoord(roundEven(item.UseDefaultSpacing ? itemSpacing_ : item.CustomSpacing));
        const int top = surfaceCoord(roundEven(item.Rect.Top - v));
        const int bottom = surfaceCoord(roundEven(top + h));
        const int right = surfaceCoord(item.Rect.Right);
        if (itemOpacity_ != 0)
            FillItemBackground(p, 0, top, right, bottom - top, itemOpacity_, item);
        // QRect keeps inclusive edges: right and bottom are one less than the
        // exclusive ones the rows are laid out with.
        DrawItemContent(p, item.Text, item.Image, item.Separator, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
}

void pcsListBox::paintHeaderBar(QPainter& p, const ListHeader& header, int y)
{
    BlendRect(p, header.Rect.Left, y, header.Rect.Right, kBar, headerBarDC_[header.Expand ? 1 : 0], headerOpacity_);
}

void pcsListBox::PaintList()
{
    QImage& surface = picDraw_->image();
    // Each paint starts from the back colour and the optional background picture. Then come free
    // rows, headers, expanded rows and finally the pinned bars on top.
    surface.fill(bgrColor(backColor_));
    QPainter p(&surface);
    if (background_ && !background_->isNull())
        p.drawImage(QPoint(0, 0), background_->image());

    const double v = pSB_->Value();
    const int H = height();
    paintItems(p, freeItems_, v, H);
    // With no headers the method returns before the pin state below is reset.
    if (headers_.empty())
        return;

    // Which pinnable headers have scrolled above the pin line, and which of
    // them the slots at the top of the view show.
    pinnedOverflow_ = false;
    pinnedSlots_.clear();
    pinnedSlotRects_.clear();
    const qint32 headerCount = HeaderCount();
    // n is the number of pin slots: maxHeaderPin_ capped at the header count, or 0 when it is not
    // positive. Slot i covers view rows kBar·i to kBar·(i + 1).
    const qint32 n = maxHeaderPin_ > 0 ? std::min<qint32>(maxHeaderPin_, headerCount) : 0;
    if (n > 0) {
        const qint32 cw = contentWidth();
        pinnedSlots_.assign(static_cast<size_t>(n), -1);
        for (qint32 i = 0; i < n; ++i)
            pinnedSlotRects_.push_back({0, kBar * i, cw, kBar * i + kBar});
    }
    // A pinnable header counts as pinned once its view top rises above the pin line; the line then
    // moves down one bar, but never past the last slot. With two slots and pinnable A, B and C all
    // scrolled past, A fills slot 0 and B slot 1, then C rotates A out, leaving B and C with the
    // overflow flag set. With one slot the line stays at 0 and the slot holds the latest.
    double pinLine = 0;
    qint32 c = -1;
    for (qint32 i = 0; i < headerCount; ++i) {
        ListHeader& header = headers_[static_cast<size_t>(i)];
        header.IsPinned = false;
        if (n == 0 || !header.Pin || !(header.Rect.Top - v < pinLine))
            continue;
        pinLine = std::min<double>(pinLine + kBar, kBar * (n - 1));
        ++c;
        header.IsPinned = true;
        if (n == 1) {
            pinnedSlots_[0] = i;
        } else if (c < n) {
            pinnedSlots_[static_cast<size_t>(c)] = i;
        } else {
            std::rotate(pinnedSlots_.begin(), pinnedSlots_.begin() + 1, pinnedSlots_.end());
            pinnedSlots_.back() = i;
            pinnedOverflow_ = true;
        }
    }

    for (const ListHeader& header : headers_) {
        // The walk stops at the first bar below the view and skips bars wholly above it. A pinned
        // header gets no bar here, though its caption is still drawn in place.
        if (header.Rect.Top > H + v)
            break;
        if (header.Rect.Top < v - kBar)
            continue;
        const int y = roundEven(header.Rect.Top - v);
        if (!header.IsPinned)
            paintHeaderBar(p, header, y);
        SelectHeaderStyle(p, header);
        drawClippedText(p, QRect(QPoint(kCaptionLeft, y), QPoint(header.Rect.Right - 1, y + kBar - 1)),
                        Qt::AlignLeft | Qt::AlignVCenter, header.Text);
    }

    // Expanded rows come after the headers, so they paint over any header caption they overlap.
    for (ListHeader& header : headers_) {
        if (header.Expand)
            paintItems(p, header.Items, v, H);
    }

    // Pinned bars are drawn last so they cover the rows beneath. A slot is drawn only when its
    // header's view top is above the current y, and y advances only for drawn slots, so the drawn
    // bars stay packed from the top.
    int y = 0;
    for (qint32 slot : pinnedSlots_) {
        if (slot < 0 || slot >= headerCount)
            continue;
        const ListHeader& header = headers_[static_cast<size_t>(slot)];
        if (!(header.Rect.Top - v < y))
            continue;
        paintHeaderBar(p, header, y);
        SelectHeaderStyle(p, header);
        drawClippedText(p, QRect(QPoint(kCaptionLeft, y), QPoint(header.Rect.Right - 1, y + kBar - 1)),
                        Qt::AlignLeft | Qt::AlignVCenter, header.Text);
        y += kBar;
    }
}

} // namespace mipo::controls
