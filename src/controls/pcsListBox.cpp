/*
 * Keeps a list of headers, each with its own items, plus items under no header (relative -1) and a
 * shared image list, with one selected row remembered as selRelative_ and selIndex_. A row is
 * addressed by relative and index throughout: findItem resolves the pair, readItem and writeItem
 * wrap it for every per-item property and record in outOfRange_ whether it was out of range, and
 * writes redraw when autoRedraw_ is set. Appearance setters, generated by a macro, store the
 * value, redraw and report the property name. Mouse events of the drawing surface and the scroll
 * bar's Scroll go to handlers of the list.
 */
#include "controls/pcsListBox.h"

#include "controls/Rounding.h"

#include <QApplication>
#include <algorithm>
#include <limits>
#include <numeric>

namespace mipo::controls {

pcsListBox::pcsListBox(QWidget* parent)
    : QWidget(parent)
{
    // Both children are created with the list as Qt parent, which deletes them with it.
    picDraw_ = new DrawSurface(this);
    pSB_ = new pcsScrollbar(this);
    pSB_->hide();
    pSB_->InitProperties(); // the bar the list saves: Max 100, Value 0

    connect(picDraw_, &DrawSurface::MouseDown, this, &pcsListBox::picDraw_MouseDown);
    connect(picDraw_, &DrawSurface::MouseMove, this, &pcsListBox::picDraw_MouseMove);
    connect(picDraw_, &DrawSurface::MouseUp, this, &pcsListBox::picDraw_MouseUp);
    connect(picDraw_, &DrawSurface::Click, this, &pcsListBox::picDraw_Click);
    connect(picDraw_, &DrawSurface::DblClick, this, &pcsListBox::picDraw_DblClick);
    connect(pSB_, &pcsScrollbar::Scroll, this, &pcsListBox::pSB_Scroll);

    // Each font is a new object copied from the parent's font or the application font, so changing
    // it leaves the parent's font as it was.
    headerFont_ = containerFont(true);
    headerExpandFont_ = containerFont(true);
    itemFont_ = containerFont(false);
    itemSelFont_ = containerFont(false);
    InitializeListBox();
}

pcsListBox::~pcsListBox() = default;

StdFont pcsListBox::containerFont(bool bold) const
{
    QFont font = parentWidget() ? parentWidget()->font() : QApplication::font();
    if (bold)
        font.setBold(true);
    return makeFont(font);
}

// ---------------------------------------------------------------- lists

void pcsListBox::InitializeListBox()
{
    // images_ is emptied too; Clear keeps the images by moving them aside.
    headers_.clear();
    freeItems_.clear();
    images_.clear();
    // With the lists already empty, ClearSelection finds no row to unmark and only forgets the
    // position.
    ClearSelection();
    structureChanged();
}

bool pcsListBox::AddImage(const PictureRef& lPicture)
{
    // A picture that cannot be measured, or a full image list, adds nothing:
    // a counted entry without a picture would shift every later image index.
    if (!lPicture || lPicture->isNull())
        return false;
    // An item stores its image number as a qint16, so 32768 images are the most that can be
    // addressed.
    if (images_.size() >= 32768)
        return false;
    ListImage image;
    image.Picture = lPicture;
    // Width and Height come in HIMETRIC and are turned back into pixels: a 10-pixel picture
    // reports 265 and is stored as 10.
    image.Width = StdPicture::himetricToPixels(lPicture->Width());
    image.Height = StdPicture::himetricToPixels(lPicture->Height());
    images_.push_back(image);
    emit Change();
    return true;
}

void pcsListBox::AddHeader(const QString& HeaderKey, const QVariant& HeaderText, bool HeaderExpand, bool HeaderPin)
{
    ListHeader header;
    // The key is trimmed here and compared case-insensitively when items are added, so " News" and
    // "news" name the same header; with duplicate keys the first header wins.
    header.Key = HeaderKey.trimmed();
    header.Text = HeaderText.toString();
    header.Expand = HeaderExpand;
    header.Pin = HeaderPin;
    headers_.push_back(std::move(header));
    structureChanged();
    emit Change();
}

void pcsListBox::AddItem(const QVariant& ItemRelative, const QVariant& ItemText, qint16 ItemPicture, bool ItemSeparator)
{
    ListItem item;
    item.Text = ItemText;
    item.Image = ItemPicture;
    item.Separator = ItemSeparator;

    // Anything that names no header, and every item added while there are no headers, goes to the
    // items under no header.
    std::vector<ListItem>* list = &freeItems_;
    const qint32 headerLast = HeaderCount() - 1;
    if (headerLast >= 0) {
        bool numeric = false;
        double number = 0;
        // Text is trimmed and tried as a number; other values that convert to a number are used as
        // one, while a byte array is always taken as a key. So "2" names header 2 and "news" is
        // looked up by key.
        if (ItemRelative.typeId() == QMetaType::QString) {
            number = ItemRelative.toString().trimmed().toDouble(&numeric);
        } else if (ItemRelative.canConvert<double>() && ItemRelative.typeId() != QMetaType::QByteArray) {
            number = ItemRelative.toDouble(&numeric);
        }
        if (numeric) {
            // A number is a header index, never a key; out of range means no header.
            if (number >= 0 && number <= std::numeric_limits<qint32>::max()) {
                // A fraction is rounded: 1.6 picks header 2.
                const qint32 index = roundEven(number);
                if (index <= headerLast)
                    list = &headers_[static_cast<size_t>(index)].Items;
            }
        } else {
            const QString key = ItemRelative.toString().trimmed().toLower();
            for (ListHeader& header : headers_) {
                if (header.Key.toLower() == key) {
                    list = &header.Items;
                    break;
                }
            }
        }
    }
    list->push_back(std::move(item));
    structureChanged();
    emit Change();
}

QString pcsListBox::SelectedItem() const
{
    // Rows under no header use -1 as their relative: the fourth of them gives "-1:3", and no
    // selection gives "-1:-1".
    return QStringLiteral("%1:%2").arg(selRelative_).arg(selIndex_);
}

void pcsListBox::sortItems(std::vector<ListItem>& items, qint32 relative, bool descending)
{
    // Lists of zero or one item are already in order.
    if (items.size() < 2)
        return;
    // Whole rows move, so a caption keeps its data, image and look. A stable
    // sort leaves equal captions in their order, as the exchange sort did.
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const QString ta = items[a].Text.toString();
        const QString tb = items[b].Text.toString();
        // QString's < compares the numeric Unicode values, so the order is case-sensitive and
        // capital letters come before small ones.
        return descending ? tb < ta : ta < tb;
    });
    std::vector<ListItem> sorted;
    sorted.reserve(items.size());
    // The selection follows the sort only when it lies in this list. With captions "b", "a" and
    // row 0 selected, the ascending order is [1, 0], so the record moves to position 1 and
    // selIndex_ becomes 1.
    const qint32 selected = selRelative_ == relative ? selIndex_ : -1;
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(items[order[i]]));
        if (selected >= 0 && selected == static_cast<qint32>(order[i]))
            selIndex_ = static_cast<qint32>(i); // the remembered row follows its record
    }
    items = std::move(sorted);
    structureChanged();
}

void pcsListBox::SortHeaderItems(qint32 HeaderIndex, bool bSortDescending)
{
    if (HeaderIndex < 0 || HeaderIndex >= HeaderCount())
        return;
    sortItems(headers_[static_cast<size_t>(HeaderIndex)].Items, HeaderIndex, bSortDescending);
}

void pcsListBox::SortNoHeaderItems(bool bSortDescending)
{
    sortItems(freeItems_, -1, bSortDescending);
}

void pcsListBox::RemoveItem(qint32 Relative, qint32 Index)
{
    // A negative position names no row; it used to take row 0 with it.
    if (Index < 0 || Relative < -1)
        return;
    // The selection is dropped before the rows shift, so it cannot name a different record
    // afterwards.
    ClearSelection();
    std::vector<ListItem>* list = nullptr;
    if (Relative == -1)
        list = &freeItems_;
    else if (Relative < HeaderCount())
        list = &headers_[static_cast<size_t>(Relative)].Items;
    if (!list || Index >= static_cast<qint32>(list->size()))
        return;
    list->erase(list->begin() + Index);
    // Rows that moved up lose any Selected mark as well.
    for (size_t i = static_cast<size_t>(Index); i < list->size(); ++i)
        (*list)[i].Selected = false;
    structureChanged();
    emit Change();
    Redraw(true);
}

void pcsListBox::RemoveHeader(qint32 Index)
{
    if (Index < 0 || Index >= HeaderCount())
        return;
    // Keep the remembered row on the record it named: forget it with its
    // header, or follow its header one place up.
    if (selRelative_ == Index) {
        selRelative_ = -1;
        selIndex_ = -1;
    } else if (selRelative_ > Index) {
        --selRelative_;
    }
    headers_.erase(headers_.begin() + Index);
    structureChanged();
    emit Change();
    Redraw(true);
}

void pcsListBox::Clear()
{
    // InitializeListBox empties images_ as well, so the images are moved aside and put back: Clear
    // removes headers and items only.
    std::vector<ListImage> images = std::move(images_);
    InitializeListBox();
    images_ = std::move(images);
    Redraw(true);
    emit Change();
}

qint32 pcsListBox::ItemCount(qint32 HeaderIndex) const
{
    if (HeaderIndex == -1)
        return static_cast<qint32>(freeItems_.size());
    // -1 for any other number, -2 and below included.
    if (HeaderIndex >= 0 && HeaderIndex < HeaderCount())
        return headers_[static_cast<size_t>(HeaderIndex)].LastItem() + 1;
    return -1;
}

void pcsListBox::ClearSelection()
{
    Found found;
    if (selIndex_ >= 0) {
        if (ListItem* item = findItem(selRelative_, selIndex_, found))
            item->Selected = false;
    }
    selRelative_ = -1;
    selIndex_ = -1;
}

// ---------------------------------------------------------------- per-item properties

ListItem* pcsListBox::findItem(qint32 Relative, qint32 Index, Found& found)
{
    // The lookup lives in the const overload; this object is not const here, so casting the result
    // back is allowed.
    return const_cast<ListItem*>(std::as_const(*this).findItem(Relative, Index, found));
}

const ListItem* pcsListBox::findItem(qint32 Relative, qint32 Index, Found& found) const
{
    const qint32 headerLast = HeaderCount() - 1;
    if (Relative == -1) {
        const qint32 freeLast = static_cast<qint32>(freeItems_.size()) - 1;
        // An empty free list or an index past its end gives None, a negative index OutOfRange; a
        // relative below -1 is OutOfRange, one past the last header None, and any bad item index
        // under a header OutOfRange.
        if (freeLast < 0 || Index > freeLast) {
            found = Found::None;
            return nullptr;
        }
        if (Index < 0) {
            found = Found::OutOfRange;
            return nullptr;
        }
        found = Found::Item;
        return &freeItems_[static_cast<size_t>(Index)];
    }
    if (Relative > headerLast) {
        found = Found::None;
        return nullptr;
    }
    if (Relative < -1) {
        found = Found::OutOfRange;
        return nullptr;
    }
    const ListHeader& header = headers_[static_cast<size_t>(Relative)];
    if (Index < 0 || Index > header.LastItem()) {
        found = Found::OutOfRange;
        return nullptr;
    }
    found = Found::Item;
    return &header.Items[static_cast<size_t>(Index)];
}

template <class T, class Get> T pcsListBox::readItem(qint32 Relative, qint32 Index, T empty, Get get) const
{
    Found found;
    const ListItem* item = findItem(Relative, Index, found);
    // Every read sets outOfRange_, so it only describes the latest access.
    outOfRange_ = found == Found::OutOfRange;
    return item ? get(*item) : empty;
}

template <class Set> void pcsListBox::writeItem(qint32 Relative, qint32 Index, Set set)
{
    Found found;
    ListItem* item = findItem(Relative, Index, found);
    outOfRange_ = found == Found::OutOfRange;
    // An out-of-range write neither changes nor redraws; a write that finds no row (None) still
    // redraws when autoRedraw_ is set.
    if (outOfRange_)
        return;
    if (item)
        set(*item);
    if (autoRedraw_)
        RedrawAll();
}

QString pcsListBox::ItemData(qint32 r, qint32 i) const
{
    return readItem(r, i, QString(), [](const ListItem& it) { return it.ItemData; });
}
void pcsListBox::setItemData(qint32 r, qint32 i, const QString& value)
{
    writeItem(r, i, [&](ListItem& it) { it.ItemData = value; });
}

QString pcsListBox::HeadText(qint32 Relative) const
{
    // A negative relative returns no text without marking out of range.
    outOfRange_ = Relative >= HeaderCount();
    if (Relative < 0 || outOfRange_)
        return QString();
    return headers_[static_cast<size_t>(Relative)].Text;
}
void pcsListBox::setHeadText(qint32 Relative, const QString& value)
{
    outOfRange_ = Relative >= HeaderCount();
    if (Relative < 0 || outOfRange_)
        return;
    // Header text changes neither redraw nor raise Change.
    headers_[static_cast<size_t>(Relative)].Text = value;
}

QString pcsListBox::nToolTipText() const
{
    return picDraw_->toolTip();
}
void pcsListBox::setNToolTipText(const QString& value)
{
    picDraw_->setToolTip(value);
}

QString pcsListBox::ItemText(qint32 r, qint32 i) const
{
    return readItem(r, i, QString(), [](const ListItem& it) { return it.Text.toString(); });
}
void pcsListBox::setItemText(qint32 r, qint32 i, const QVariant& value)
{
    writeItem(r, i, [&](ListItem& it) { it.Text = value; });
}

qint16 pcsListBox::ItemImage(qint32 r, qint32 i) const
{
    return readItem(r, i, qint16(0), [](const ListItem& it) { return it.Image; });
}
void pcsListBox::setItemImage(qint32 r, qint32 i, qint16 value)
{
    writeItem(r, i, [&](ListItem& it) { it.Image = value; });
}

bool pcsListBox::ItemSeparator(qint32 r, qint32 i) const
{
    return readItem(r, i, false, [](const ListItem& it) { return it.Separator; });
}
void pcsListBox::setItemSeparator(qint32 r, qint32 i, bool value)
{
    writeItem(r, i, [&](ListItem& it) { it.Separator = value; });
}

float pcsListBox::CustomItemHeight(qint32 r, qint32 i) const
{
    return readItem(r, i, 0.0f, [](const ListItem& it) { return it.CustomHeight; });
}
void pcsListBox::setCustomItemHeight(qint32 r, qint32 i, float value)
{
    writeItem(r, i, [&](ListItem& it) {
        // Each custom setter also clears the matching UseDefault flag of the row.
        it.CustomHeight = value;
        it.UseDefaultHeight = false;
    });
}

StdFont pcsListBox::CustomItemFont(qint32 r, qint32 i) const
{
    return readItem(r, i, StdFont(), [](const ListItem& it) { return it.CustomFont; });
}
void pcsListBox::setCustomItemFont(qint32 r, qint32 i, const StdFont& value)
{
    writeItem(r, i, [&](ListItem& it) {
        it.CustomFont = value;
        it.UseDefaultFont = false;
    });
}

StdFont pcsListBox::CustomItemSelFont(qint32 r, qint32 i) const
{
    return readItem(r, i, StdFont(), [](const ListItem& it) { return it.CustomSelFont; });
}
void pcsListBox::setCustomItemSelFont(qint32 r, qint32 i, const StdFont& value)
{
    writeItem(r, i, [&](ListItem& it) {
        it.CustomSelFont = value;
        it.UseDefaultSelFont = false;
    });
}

qint32 pcsListBox::CustomItemBackColor(qint32 r, qint32 i) const
{
    return readItem(r, i, qint32(0), [](const ListItem& it) { return it.CustomBackColor; });
}
void pcsListBox::setCustomItemBackColor(qint32 r, qint32 i, qint32 value)
{
    writeItem(r, i, [&](ListItem& it) {
        it.CustomBackColor = value;
        it.UseDefaultBackColor = false;
    });
}

qint32 pcsListBox::CustomItemSelBackColor(qint32 r, qint32 i) const
{
    return readItem(r, i, qint32(0), [](const ListItem& it) { return it.CustomSelBackColor; });
}
void pcsListBox::setCustomItemSelBackColor(qint32 r, qint32 i, qint32 value)
{
    writeItem(r, i, [&](ListItem& it) {
        it.CustomSelBackColor = value;
        it.UseDefaultSelBackColor = false;
    });
}

qint32 pcsListBox::CustomItemForeColor(qint32 r, qint32 i) const
{
    return readItem(r, i, qint32(0), [](const ListItem& it) { return it.CustomForeColor; });
}
void pcsListBox::setCustomItemForeColor(qint32 r, qint32 i, qint32 value)
{
    writeItem(r, i, [&](ListItem& it) {
        it.CustomForeColor = value;
        it.UseDefaultForeColor = false;
    });
}

qint32 pcsListBox::CustomItemSelForeColor(qint32 r, qint32 i) const
{
    return readItem(r, i, qint32(0), [](const ListItem& it) { return it.CustomSelForeColor; });
}
void pcsListBox::setCustomItemSelForeColor(qint32 r, qint32 i, qint32 value)
{
    writeItem(r, i, [&](ListItem& it) {
        it.CustomSelForeColor = value;
        it.UseDefaultSelForeColor = false;
    });
}

float pcsListBox::CustomItemSpacing(qint32 r, qint32 i) const
{
    return readItem(r, i, 0.0f, [](const ListItem& it) { return it.CustomSpacing; });
}
void pcsListBox::setCustomItemSpacing(qint32 r, qint32 i, float value)
{
    writeItem(r, i, [&](ListItem& it) {
        it.CustomSpacing = value;
        it.UseDefaultSpacing = false;
    });
}

bool pcsListBox::ItemSelected(qint32 r, qint32 i) const
{
    return readItem(r, i, false, [](const ListItem& it) { return it.Selected; });
}
void pcsListBox::setItemSelected(qint32 r, qint32 i, bool bSelected)
{
    // Selecting clears the old selection first, so at most one row is marked; if the row is not
    // found the old selection is gone anyway. Deselecting leaves selRelative_ and selIndex_ as
    // they were.
    if (bSelected)
        ClearSelection();
    writeItem(r, i, [&](ListItem& it) {
        it.Selected = bSelected;
        if (bSelected) {
            selRelative_ = r;
            selIndex_ = i;
        }
    });
}

// ---------------------------------------------------------------- appearance

void pcsListBox::appearanceChanged(const char* name)
{
    // Appearance changes redraw whether or not AutoRedraw is set.
    RedrawAll();
    emit PropertyChanged(QString::fromLatin1(name));
}

void pcsListBox::setAutoRedraw(bool value)
{
    // Changing AutoRedraw redraws nothing itself.
    autoRedraw_ = value;
    emit PropertyChanged(QStringLiteral("AutoRedraw"));
}

// Each generated setter stores the value, redraws and emits the property's own name: setItemHeight
// emits "ItemHeight".
#define MIPO_LISTBOX_SETTER(Name, Type, field)                                                                                   \
    void pcsListBox::set##Name(Type value)                                                                                       \
    {                                                                                                                            \
        field = value;                                                                                                           \
        appearanceChanged(#Name);                                                                                                \
    }

MIPO_LISTBOX_SETTER(BackColor, qint32, backColor_)
MIPO_LISTBOX_SETTER(Background, const PictureRef&, background_)
MIPO_LISTBOX_SETTER(HeaderFont, const StdFont&, headerFont_)
MIPO_LISTBOX_SETTER(HeaderExpandFont, const StdFont&, headerExpandFont_)
MIPO_LISTBOX_SETTER(HeaderForeColor, qint32, headerForeColor_)
MIPO_LISTBOX_SETTER(HeaderExpandForeColor, qint32, headerExpandForeColor_)
MIPO_LISTBOX_SETTER(MaxHeaderPin, qint16, maxHeaderPin_)
MIPO_LISTBOX_SETTER(HeaderOpacity, quint8, headerOpacity_)
MIPO_LISTBOX_SETTER(ItemFont, const StdFont&, itemFont_)
MIPO_LISTBOX_SETTER(ItemSelFont, const StdFont&, itemSelFont_)
MIPO_LISTBOX_SETTER(ItemHeight, float, itemHeight_)
MIPO_LISTBOX_SETTER(ItemBackColor, qint32, itemBackColor_)
MIPO_LISTBOX_SETTER(ItemForeColor, qint32, itemForeColor_)
MIPO_LISTBOX_SETTER(ItemSelBackColor, qint32, itemSelBackColor_)
MIPO_LISTBOX_SETTER(ItemSelForeColor, qint32, itemSelForeColor_)
MIPO_LISTBOX_SETTER(ItemOpacity, quint8, itemOpacity_)
MIPO_LISTBOX_SETTER(ItemSpacing, float, itemSpacing_)
MIPO_LISTBOX_SETTER(SeparatorColor, qint32, separatorColor_)
MIPO_LISTBOX_SETTER(SeparatorSpacing, float, separatorSpacing_)
MIPO_LISTBOX_SETTER(AutoSpacingSeparator, bool, autoSpacingSeparator_)

#undef MIPO_LISTBOX_SETTER

void pcsListBox::UserControl_InitProperties()
{
    setBackColor(0xE8E8E8);
    StdFont headerFont = containerFont(false);
    setHeaderFont(headerFont);
    // The list holds the same shared font object, so making it bold after the setter still changes
    // the header font; the same holds for the expand font below. The setters' redraws came before
    // the bolding, hence the full redraw at the end.
    headerFont->setBold(true);
    StdFont headerExpandFont = containerFont(false);
    setHeaderExpandFont(headerExpandFont);
    headerExpandFont->setBold(true);
    setHeaderForeColor(0x4D4D4D);
    setHeaderExpandForeColor(0x4D4D4D);
    setHeaderOpacity(255);
    setMaxHeaderPin(4);
    setItemFont(containerFont(false));
    setItemSelFont(containerFont(false));
    setItemBackColor(0xF3F3F3);
    setItemForeColor(0x737373);
    setItemSelBackColor(0x8B6425);
    setItemSelForeColor(0xFFFFFF);
    setItemHeight(20);
    setItemOpacity(255);
    setItemSpacing(25);
    setSeparatorSpacing(30);
    setSeparatorColor(0xD3D3D3);
    setAutoSpacingSeparator(true);
    // Redraws once more, now with the bold header fonts.
    RedrawAll();
}

namespace {

// Saved numbers come back converted to the property's type; a value that does
// not fit the type is skipped and the property keeps what it had.
bool readInt(const QVariant& v, qint64 low, qint64 high, qint64& out)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // NaN is rejected here, as every comparison with it is false and would let it pass the range
    // check.
    if (!ok || std::isnan(d))
        return false;
    // Rounding works on the clamped value while the range check uses the saved one with half a
    // unit each side: for a byte, 255.4 is taken as 255 and 255.6 is skipped.
    const qint64 n = roundEven(std::clamp(d, -2147483648.0, 2147483647.0));
    if (d < low - 0.5 || d > high + 0.5)
        return false;
    out = n;
    return true;
}

bool readFloat(const QVariant& v, float& out)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Any number is accepted as a float, without a range check.
    if (ok)
        out = static_cast<float>(d);
    return ok;
}

} // namespace

void pcsListBox::UserControl_ReadProperties(const PropertyBag& bag)
{
    // Each reader leaves its field alone when the saved value cannot be used.
    auto readBool = [&](const char* key, bool& field) {
        const QVariant v = bag.ReadProperty(QString::fromLatin1(key), 0);
        if (v.canConvert<bool>())
            field = v.toBool();
    };
    auto readColour = [&](const char* key, qint32& field) {
        qint64 n = 0;
        if (readInt(bag.ReadProperty(QString::fromLatin1(key), 0), std::numeric_limits<qint32>::min(),
                    std::numeric_limits<qint32>::max(), n))
            field = static_cast<qint32>(n);
    };
    auto readByte = [&](const char* key, quint8& field) {
        qint64 n = 0;
        if (readInt(bag.ReadProperty(QString::fromLatin1(key), 0), 0, 255, n))
            field = static_cast<quint8>(n);
    };
    auto readFont = [&](const char* key, StdFont& field) {
        const QVariant v = bag.ReadProperty(QString::fromLatin1(key), 0);
        // A font is taken only when the saved value holds a non-null StdFont; anything else keeps
        // the current font.
        if (v.metaType() == QMetaType::fromType<StdFont>() && v.value<StdFont>())
            field = v.value<StdFont>();
    };
    auto readSingle = [&](const char* key, float& field) {
        float f = 0;
        if (readFloat(bag.ReadProperty(QString::fromLatin1(key), 0), f))
            field = f;
    };

    readBool("AutoRedraw", autoRedraw_);
    readColour("BackColor", backColor_);
    {
        const QVariant v = bag.ReadProperty(QStringLiteral("Background"), 0);
        // Unlike the fonts, an empty Background is accepted and clears the picture.
        if (v.metaType() == QMetaType::fromType<PictureRef>())
            background_ = v.value<PictureRef>();
    }
    readFont("HeaderFont", headerFont_);
    readFont("HeaderExpandFont", headerExpandFont_);
    readColour("HeaderForeColor", headerForeColor_);
    readColour("HeaderExpandForeColor", headerExpandForeColor_);
    readByte("HeaderOpacity", headerOpacity_);
    {
        qint64 n = 0;
        // MaxHeaderPin is a qint16, so it takes the 16-bit range.
        if (readInt(bag.ReadProperty(QStringLiteral("MaxHeaderPin"), 0), -32768, 32767, n))
            maxHeaderPin_ = static_cast<qint16>(n);
    }
    readFont("ItemFont", itemFont_);
    readFont("ItemSelFont", itemSelFont_);
    readSingle("ItemHeight", itemHeight_);
    readColour("ItemBackColor", itemBackColor_);
    readColour("ItemForeColor", itemForeColor_);
    readColour("ItemSelBackColor", itemSelBackColor_);
    readColour("ItemSelForeColor", itemSelForeColor_);
    readByte("ItemOpacity", itemOpacity_);
    readSingle("ItemSpacing", itemSpacing_);
    readColour("SeparatorColor", separatorColor_);
    readSingle("SeparatorSpacing", separatorSpacing_);
    // Reading sets fields directly: no PropertyChanged and no redraw.
    readBool("AutoSpacingSeparator", autoSpacingSeparator_);
}

void pcsListBox::UserControl_WriteProperties(PropertyBag& bag) const
{
    // Fonts and pictures are saved as their shared references, so the bag holds the same objects
    // the list draws with; byte and 16-bit values are widened to int.
    bag.WriteProperty(QStringLiteral("AutoRedraw"), autoRedraw_, 0);
    bag.WriteProperty(QStringLiteral("BackColor"), backColor_, 0);
    bag.WriteProperty(QStringLiteral("Background"), QVariant::fromValue(background_), 0);
    bag.WriteProperty(QStringLiteral("HeaderFont"), QVariant::fromValue(headerFont_), 0);
    bag.WriteProperty(QStringLiteral("HeaderExpandFont"), QVariant::fromValue(headerExpandFont_), 0);
    bag.WriteProperty(QStringLiteral("HeaderForeColor"), headerForeColor_, 0);
    bag.WriteProperty(QStringLiteral("HeaderExpandForeColor"), headerExpandForeColor_, 0);
    bag.WriteProperty(QStringLiteral("HeaderOpacity"), int(headerOpacity_), 0);
    bag.WriteProperty(QStringLiteral("MaxHeaderPin"), int(maxHeaderPin_), 0);
    bag.WriteProperty(QStringLiteral("ItemFont"), QVariant::fromValue(itemFont_), 0);
    bag.WriteProperty(QStringLiteral("ItemSelFont"), QVariant::fromValue(itemSelFont_), 0);
    bag.WriteProperty(QStringLiteral("ItemHeight"), itemHeight_, 0);
    bag.WriteProperty(QStringLiteral("ItemBackColor"), itemBackColor_, 0);
    bag.WriteProperty(QStringLiteral("ItemForeColor"), itemForeColor_, 0);
    bag.WriteProperty(QStringLiteral("ItemSelBackColor"), itemSelBackColor_, 0);
    bag.WriteProperty(QStringLiteral("ItemSelForeColor"), itemSelForeColor_, 0);
    bag.WriteProperty(QStringLiteral("ItemOpacity"), int(itemOpacity_), 0);
    bag.WriteProperty(QStringLiteral("ItemSpacing"), itemSpacing_, 0);
    bag.WriteProperty(QStringLiteral("SeparatorColor"), separatorColor_, 0);
    bag.WriteProperty(QStringLiteral("SeparatorSpacing"), separatorSpacing_, 0);
    bag.WriteProperty(QStringLiteral("AutoSpacingSeparator"), autoSpacingSeparator_, 0);
}

void pcsListBox::resizeEvent(QResizeEvent*)
{
    // Resize is raised before the list redraws at its new size.
    emit Resize();
    RedrawAll();
}

} // namespace mipo::controls
