#pragma once

#include "controls/DrawSurface.h"
#include "controls/ListRecords.h"
#include "controls/PropertyBag.h"
#include "controls/pcsScrollbar.h"

#include <QImage>
#include <QVariant>
#include <QWidget>
#include <array>
#include <vector>

class QPainter;

namespace mipo::controls {

// An owner-drawn list of rows grouped under collapsible header bars. Rows
// without a header come first; then every header with its rows while it is
// expanded. Rows are addressed by (Relative, Index): Relative -1 is the list
// of header-less rows, 0 upward a header; Index counts from 0 within that
// list. Pinnable headers whose bar has scrolled away stay stacked at the top.
//
// The host fills the list (keeping AutoRedraw false), calls RedrawAll once,
// and listens to ItemClick / ItemMove / HeaderClick / HeaderMove, which are
// raised before the list changes its own state.
class pcsListBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int HeaderBarHeight = 22;

    explicit pcsListBox(QWidget* parent = nullptr);
    ~pcsListBox() override;

    // ---- lists ----
    void InitializeListBox();
    bool AddImage(const PictureRef& lPicture);
    qint32 ImageCount() const { return static_cast<qint32>(images_.size()); }
    void AddHeader(const QString& HeaderKey, const QVariant& HeaderText, bool HeaderExpand = true, bool HeaderPin = true);
    void AddItem(const QVariant& ItemRelative, const QVariant& ItemText, qint16 ItemPicture = -1, bool ItemSeparator = false);
    void RedrawAll();

    // ---- appearance (the defaults are those of InitProperties) ----
    bool AutoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool value);
    qint32 BackColor() const { return backColor_; }
    void setBackColor(qint32 value);
    PictureRef Background() const { return background_; }
    void setBackground(const PictureRef& value);
    StdFont HeaderFont() const { return headerFont_; }
    void setHeaderFont(const StdFont& value);
    StdFont HeaderExpandFont() const { return headerExpandFont_; }
    void setHeaderExpandFont(const StdFont& value);
    qint32 HeaderForeColor() const { return headerForeColor_; }
    void setHeaderForeColor(qint32 value);
    qint32 HeaderExpandForeColor() const { return headerExpandForeColor_; }
    void setHeaderExpandForeColor(qint32 value);
    qint16 MaxHeaderPin() const { return maxHeaderPin_; }
    void setMaxHeaderPin(qint16 value);
    quint8 HeaderOpacity() const { return headerOpacity_; }
    void setHeaderOpacity(quint8 value);
    StdFont ItemFont() const { return itemFont_; }
    void setItemFont(const StdFont& value);
    StdFont ItemSelFont() const { return itemSelFont_; }
    void setItemSelFont(const StdFont& value);
    float ItemHeight() const { return itemHeight_; }
    void setItemHeight(float value);
    qint32 ItemBackColor() const { return itemBackColor_; }
    void setItemBackColor(qint32 value);
    qint32 ItemForeColor() const { return itemForeColor_; }
    void setItemForeColor(qint32 value);
    qint32 ItemSelBackColor() const { return itemSelBackColor_; }
    void setItemSelBackColor(qint32 value);
    qint32 ItemSelForeColor() const { return itemSelForeColor_; }
    void setItemSelForeColor(qint32 value);
    quint8 ItemOpacity() const { return itemOpacity_; }
    void setItemOpacity(quint8 value);
    float ItemSpacing() const { return itemSpacing_; }
    void setItemSpacing(float value);
    qint32 SeparatorColor() const { return separatorColor_; }
    void setSeparatorColor(qint32 value);
    float SeparatorSpacing() const { return separatorSpacing_; }
    void setSeparatorSpacing(float value);
    bool AutoSpacingSeparator() const { return autoSpacingSeparator_; }
    void setAutoSpacingSeparator(bool value);

    // ---- per-item properties ----
    // An address that names no row reads the empty value and writes nothing;
    // an address outside the lists' bounds (a Relative below -1, or an Index
    // outside a header's rows) does the same without the redraw and is
    // reported by LastCallOutOfRange().
    QString ItemData(qint32 Relative, qint32 Index) const;
    void setItemData(qint32 Relative, qint32 Index, const QString& value);
    QString HeadText(qint32 Relative) const;
    void setHeadText(qint32 Relative, const QString& value);
    QString nToolTipText() const;
    void setNToolTipText(const QString& value);
    QString ItemText(qint32 Relative, qint32 Index) const;
    void setItemText(qint32 Relative, qint32 Index, const QVariant& value);
    qint16 ItemImage(qint32 Relative, qint32 Index) const;
    void setItemImage(qint32 Relative, qint32 Index, qint16 value);
    bool ItemSeparator(qint32 Relative, qint32 Index) const;
    void setItemSeparator(qint32 Relative, qint32 Index, bool value);
    float CustomItemHeight(qint32 Relative, qint32 Index) const;
    void setCustomItemHeight(qint32 Relative, qint32 Index, float value);
    StdFont CustomItemFont(qint32 Relative, qint32 Index) const;
    void setCustomItemFont(qint32 Relative, qint32 Index, const StdFont& value);
    StdFont CustomItemSelFont(qint32 Relative, qint32 Index) const;
    void setCustomItemSelFont(qint32 Relative, qint32 Index, const StdFont& value);
    qint32 CustomItemBackColor(qint32 Relative, qint32 Index) const;
    void setCustomItemBackColor(qint32 Relative, qint32 Index, qint32 value);
    qint32 CustomItemSelBackColor(qint32 Relative, qint32 Index) const;
    void setCustomItemSelBackColor(qint32 Relative, qint32 Index, qint32 value);
    qint32 CustomItemForeColor(qint32 Relative, qint32 Index) const;
    void setCustomItemForeColor(qint32 Relative, qint32 Index, qint32 value);
    qint32 CustomItemSelForeColor(qint32 Relative, qint32 Index) const;
    void setCustomItemSelForeColor(qint32 Relative, qint32 Index, qint32 value);
    float CustomItemSpacing(qint32 Relative, qint32 Index) const;
    void setCustomItemSpacing(qint32 Relative, qint32 Index, float value);
    bool ItemSelected(qint32 Relative, qint32 Index) const;
    void setItemSelected(qint32 Relative, qint32 Index, bool bSelected);
    bool LastCallOutOfRange() const { return outOfRange_; }

    // "Relative:Index" of the remembered selection, "-1:-1" for none.
    QString SelectedItem() const;
    void SortHeaderItems(qint32 HeaderIndex, bool bSortDescending = false);
    void SortNoHeaderItems(bool bSortDescending = false);
    void RemoveItem(qint32 Relative, qint32 Index);
    void RemoveHeader(qint32 Index);
    void Clear();
    qint32 ItemWidth() const { return contentWidth(); }
    qint32 ItemCount(qint32 HeaderIndex) const;
    qint32 HeaderCount() const { return static_cast<qint32>(headers_.size()); }

    // ---- life cycle with the holding window ----
    void UserControl_InitProperties();
    void UserControl_ReadProperties(const PropertyBag& bag);
    void UserControl_WriteProperties(PropertyBag& bag) const;

    // ---- input, callable directly (the surface's mouse arrives here) ----
    void picDraw_MouseDown(int Button, int Shift, float X, float Y);
    void picDraw_MouseMove(int Button, int Shift, float X, float Y);
    void picDraw_MouseUp(int Button, int Shift, float X, float Y);
    void picDraw_Click();
    void picDraw_DblClick();

    // ---- read access for the window that hosts the list and for tests ----
    pcsScrollbar* scrollBar() const { return pSB_; }
    DrawSurface* surface() const { return picDraw_; }
    const QImage& surfaceImage() const { return picDraw_->image(); }
    const ListHeader& header(qint32 index) const { return headers_.at(static_cast<size_t>(index)); }
    const ListItem& freeItem(qint32 index) const { return freeItems_.at(static_cast<size_t>(index)); }
    const std::vector<qint32>& PinnedSlots() const { return pinnedSlots_; }
    const std::vector<ListRect>& PinnedSlotRects() const { return pinnedSlotRects_; }
    bool PinnedOverflow() const { return pinnedOverflow_; }
    // The header bar pictures of the last layout: 0 collapsed, 1 expanded.
    const QImage& HeaderBar(int expanded) const { return headerBarDC_[expanded ? 1 : 0]; }

signals:
    void Click();
    void DblClick();
    void ItemClick(qint32 Relative, qint32 Index);
    void ItemMove(qint32 Relative, qint32 Index);
    void HeaderClick(qint32 Index);
    void HeaderMove(qint32 Index);
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void Scroll();
    void Resize();
    void Change();
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Found { Item, None, OutOfRange };

    // lists
    ListItem* findItem(qint32 Relative, qint32 Index, Found& found);
    const ListItem* findItem(qint32 Relative, qint32 Index, Found& found) const;
    template <class T, class Get> T readItem(qint32 Relative, qint32 Index, T empty, Get get) const;
    template <class Set> void writeItem(qint32 Relative, qint32 Index, Set set);
    void ClearSelection();
    // The grouped row under Y when the list is scrolled to v and H high.
    struct GroupedHit {
        enum Kind { Row, PastView, Nothing } kind = Nothing;
        qint32 header = -1, index = -1, top = 0;
    };
    GroupedHit groupedRowAt(double v, double H, float Y) const;
    // The first header from index `from` on whose bar lies under Y (edges
    // included) when the list is scrolled to v and H high, -1 for none; the
    // scan ends at the first bar below the view. `band` is the height of the
    // pinned band at the top of the view: only Y below the top of its last
    // slot reaches a bar in the list.
    qint32 headerBarAt(double v, double H, float Y, int band, qint32 from = 0) const;
    void sortItems(std::vector<ListItem>& items, qint32 relative, bool descending);
    void structureChanged() { ++structureVersion_; }
    void appearanceChanged(const char* name);

    // layout
    float itemHeightOf(const ListItem& item) const;
    qint32 contentWidth() const;
    void LayoutItems();
    void Redraw(bool bRelayout);
    void placeSurface();

    // painting
    void PaintList();
    void paintItems(QPainter& p, std::vector<ListItem>& items, double v, int viewHeight);
    void paintHeaderBar(QPainter& p, const ListHeader& header, int y);
    void SelectItemStyle(QPainter& p, const ListItem& item) const;
    void SelectHeaderStyle(QPainter& p, const ListHeader& header) const;
    void DrawItemContent(QPainter& p, const QVariant& text, qint16 image, bool separator, QRect r);
    void BuildHeaderBars(qint32 width);
    void FillItemBackground(QPainter& p, int x, int y, int width, int height, quint8 opacity, const ListItem& item) const;
    void drawImage(QPainter& p, const ListImage& image, int x, int y);
    StdFont containerFont(bool bold) const;

    // input
    void pSB_Scroll();

    // lists
    std::vector<ListHeader> headers_;
    std::vector<ListItem> freeItems_;
    std::vector<ListImage> images_;
    qint32 selRelative_ = -1;
    qint32 selIndex_ = -1;
    mutable bool outOfRange_ = false;
    quint64 structureVersion_ = 0;

    // appearance
    bool autoRedraw_ = false;
    qint32 backColor_ = 0xE8E8E8;
    PictureRef background_;
    StdFont headerFont_;
    StdFont headerExpandFont_;
    qint32 headerForeColor_ = 0x4D4D4D;
    qint32 headerExpandForeColor_ = 0x4D4D4D;
    qint16 maxHeaderPin_ = 4;
    quint8 headerOpacity_ = 255;
    StdFont itemFont_;
    StdFont itemSelFont_;
    float itemHeight_ = 20;
    qint32 itemBackColor_ = 0xF3F3F3;
    qint32 itemForeColor_ = 0x737373;
    qint32 itemSelBackColor_ = 0x8B6425;
    qint32 itemSelForeColor_ = 0xFFFFFF;
    quint8 itemOpacity_ = 255;
    float itemSpacing_ = 25;
    qint32 separatorColor_ = 0xD3D3D3;
    float separatorSpacing_ = 30;
    bool autoSpacingSeparator_ = true;

    // layout and paint state
    double freeItemsHeight_ = 0;
    std::array<QImage, 2> headerBarDC_;
    std::vector<qint32> pinnedSlots_;
    std::vector<ListRect> pinnedSlotRects_;
    bool pinnedOverflow_ = false;

    DrawSurface* picDraw_ = nullptr;
    pcsScrollbar* pSB_ = nullptr;
};

} // namespace mipo::controls
