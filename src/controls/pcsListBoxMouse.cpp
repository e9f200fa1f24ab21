// Mouse input of pcsListBox: a left press selects a row, toggles a group or
// scrolls a pinned group back into place; a move reports what lies under the
// cursor. The host hears of a click before the list changes its state.
#include "controls/pcsListBox.h"

namespace mipo::controls {

namespace {
constexpr int kBar = pcsListBox::HeaderBarHeight;
} // namespace

void pcsListBox::picDraw_Click()
{
    emit Click();
}

void pcsListBox::picDraw_DblClick()
{
    emit DblClick();
}

void pcsListBox::picDraw_MouseUp(int Button, int Shift, float X, float Y)
{
    emit MouseUp(Button, Shift, X, Y);
}

void pcsListBox::pSB_Scroll()
{
    emit Scroll();
    Redraw(false);
}

void pcsListBox::picDraw_MouseDown(int Button, int Shift, float X, float Y)
{
    emit MouseDown(Button, Shift, X, Y);
    if (Button != 1)
        return;

    const double v = pSB_->Value();
    const double H = height();
    int B = 0;

    // A pinned header scrolls its group back so its own bar shows at the slot.
    for (size_t i = 0; i < pinnedSlots_.size() && i < pinnedSlotRects_.size(); ++i) {
        const qint32 h = pinnedSlots_[i];
        if (h < 0 || h >= HeaderCount())
            continue;
        B += kBar;
        const ListRect& slot = pinnedSlotRects_[i];
        if (slot.Top <= Y && Y <= slot.Bottom && headers_[static_cast<size_t>(h)].IsPinned) {
            const int k = pinnedOverflow_ ? int(i) + 1 : int(i);
            pSB_->setValue(headers_[static_cast<size_t>(h)].Rect.Top - double(kBar) * k);
            emit HeaderClick(h);
            return;
        }
    }

    if (const qint32 i = headerBarAt(v, H, Y, B); i >= 0) {
        const ListRect r = headers_[static_cast<size_t>(i)].Rect;
        const quint64 version = structureVersion_;
        emit HeaderClick(i);
        // A handler that rebuilt the list has moved the groups: toggling
        // by the old index would open or close a group nobody clicked.
        if (version != structureVersion_) {
            RedrawAll();
            return;
        }
        if (r.Top - v < B) {
            pSB_->setValue(double(r.Top) - B);
            return;
        }
        ListHeader& header = headers_[static_cast<size_t>(i)];
        header.Expand = !header.Expand;
        RedrawAll();
        return;
    }

    auto hitItem = [&](qint32 relative, qint32 index, qint32 top) {
        const quint64 version = structureVersion_;
        emit ItemClick(relative, index);
        // The handler may rebuild the list (a missing file is dropped): then
        // this position names another row and nothing is selected.
        if (version == structureVersion_) {
            ClearSelection();
            Found found;
            if (ListItem* item = findItem(relative, index, found))
                item->Selected = true;
            if (top - v < B)
                pSB_->setValue(double(top) - B);
            selRelative_ = relative;
            selIndex_ = index;
        }
        RedrawAll();
    };

    for (qint32 i = 0; i < static_cast<qint32>(freeItems_.size()); ++i) {
        const ListItem& item = freeItems_[static_cast<size_t>(i)];
        if (item.Rect.Top - v > H)
            return;
        if (item.Rect.Top - v < -itemHeightOf(item) || item.Separator)
            continue;
        if (item.Rect.Top - v <= Y && Y <= item.Rect.Bottom - v) {
            hitItem(-1, i, item.Rect.Top);
            return;
        }
    }

    const GroupedHit hit = groupedRowAt(v, H, Y);
    if (hit.kind == GroupedHit::Row)
        hitItem(hit.header, hit.index, hit.top);
    if (hit.kind == GroupedHit::Nothing)
        RedrawAll();
}

void pcsListBox::picDraw_MouseMove(int Button, int Shift, float X, float Y)
{
    emit MouseMove(Button, Shift, X, Y);
    const double v = pSB_->Value();
    const double H = height();

    // The pinned band is left out (a band of 0): over a pinned bar the move
    // reports the bar or row that lies under it in the list. Every bar under
    // the cursor is reported, down to one that starts above the view.
    bool done = false;
    for (qint32 i = headerBarAt(v, H, Y, 0); i >= 0; i = headerBarAt(v, H, Y, 0, i + 1)) {
        const double top = headers_[static_cast<size_t>(i)].Rect.Top - v;
        emit HeaderMove(i);
        if (top < 0) {
            done = true;
            break;
        }
    }

    if (!done) {
        const GroupedHit hit = groupedRowAt(v, H, Y);
        if (hit.kind == GroupedHit::PastView)
            return;
        if (hit.kind == GroupedHit::Row)
            emit ItemMove(hit.header, hit.index);
    }
    RedrawAll();
}

qint32 pcsListBox::headerBarAt(double v, double H, float Y, int band, qint32 from) const
{
    for (qint32 i = std::max(from, 0); i < HeaderCount(); ++i) {
        const ListRect& r = headers_[static_cast<size_t>(i)].Rect;
        if (r.Top - v > H)
            return -1;
        if (r.Top - v <= -kBar)
            continue;
        if (r.Top - v <= Y && Y <= r.Bottom - v && Y > band - kBar)
            return i;
    }
    return -1;
}

pcsListBox::GroupedHit pcsListBox::groupedRowAt(double v, double H, float Y) const
{
    // Scanning stops at the first group below the view: nothing further down can be under the mouse.
    for (qint32 i = 0; i < HeaderCount(); ++i) {
        const ListHeader& header = headers_[static_cast<size_t>(i)];
        if (header.Rect.Top - v > H)
            return {GroupedHit::PastView};
        if (!header.Expand || header.Items.empty())
            continue;
        for (qint32 j = 0; j < static_cast<qint32>(header.Items.size()); ++j) {
            const ListItem& item = header.Items[static_cast<size_t>(j)];
            if (item.Rect.Top - v > H)
                break;
            if (item.Separator)
                continue;
            if (item.Rect.Top - v <= Y && Y <= item.Rect.Bottom - v)
                return {GroupedHit::Row, i, j, item.Rect.Top};
        }
    }
    return {};
}

} // namespace mipo::controls
