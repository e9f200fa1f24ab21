/*
 * Checks pcsListBox layout and painting: item and header rectangles with fractional heights, group
 * collapse, when the scroll bar appears, row, selection and separator colours, image placement,
 * blending and clipping, header bars copied from the skin, the stack of pinned headers, and wild
 * property values. Colours are read from the painted surface with bgrAt as &HBBGGRR, so they
 * compare with the control's own colour properties. Items added under header −1 are free items,
 * laid out before any header. By default rows are 20 pixels high, header bars 22 high, and rows
 * start at an indent of 25.
 */
#include "ListBoxFixture.h"

#include "controls/Skins.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace mipo::controls;
using namespace mipo::controls::test;

namespace {

// The arguments are left, top, right, bottom.
ListRect rect(qint32 l, qint32 t, qint32 r, qint32 b)
{
    return ListRect{l, t, r, b};
}

TEST(ListBoxLayout, FractionalHeightsChainAndRoundHalvesToEven)
{
    auto list = makeList(160, 408);
    // The tops add up as floats, 0, 20 and 50, and the third bottom, 70.5, rounds to the even 70.
    // The header laid out after the free items then spans 70 to 92.
    for (float h : {20.0f, 30.0f, 20.5f}) {
        list->AddItem(-1, QStringLiteral("row"));
        list->setCustomItemHeight(-1, list->ItemCount(-1) - 1, h);
    }
    list->AddHeader(QStringLiteral("k"), QStringLiteral("H"));
    list->RedrawAll();
    const qint32 W = 160;
    EXPECT_EQ(list->freeItem(0).Rect, rect(25, 0, W, 20));
    EXPECT_EQ(list->freeItem(1).Rect, rect(25, 20, W, 50));
    EXPECT_EQ(list->freeItem(2).Rect, rect(25, 50, W, 70)); // 70.5 -> 70
    EXPECT_EQ(list->header(0).Rect, rect(0, 70, W, 92));
}

TEST(ListBoxLayout, CollapsedGroupsTakeOnlyTheirBar)
{
    auto list = makeList(160, 408);
    list->AddHeader(QStringLiteral("a"), QStringLiteral("A"), true);
    list->AddHeader(QStringLiteral("b"), QStringLiteral("B"), false);
    list->AddItem(0, QStringLiteral("a0"));
    list->AddItem(0, QStringLiteral("a1"));
    list->AddItem(1, QStringLiteral("b0"));
    list->RedrawAll();
    EXPECT_EQ(list->header(0).Rect.Top, 0);
    // Header 0 is expanded, so its two rows fill 22 to 62 under its bar, and header 1 follows at
    // 62.
    EXPECT_EQ(list->header(0).Items[0].Rect.Top, 22);
    EXPECT_EQ(list->header(0).Items[1].Rect.Bottom, 62);
    EXPECT_EQ(list->header(1).Rect, rect(0, 62, 160, 84));

    // A press at x 50, y 10 falls inside header 0's bar, and it toggles the group. Header 1 then
    // moves up to sit right below header 0's bar.
    list->picDraw_MouseDown(1, 0, 50, 10); // collapse A
    EXPECT_FALSE(list->header(0).Expand);
    EXPECT_EQ(list->header(1).Rect, rect(0, 22, 160, 44));
}

TEST(ListBoxLayout, ScrollBarShowsOnlyWhenRowsDoNotFit)
{
    // 20 rows of 20 pixels against views of 400 and 399 pixels
    for (const auto& [height, visible, max] : {std::tuple{400, false, 0.0}, std::tuple{399, true, 1.0}}) {
        auto list = makeList(160, height);
        for (int i = 0; i < 20; ++i)
            list->AddItem(-1, QStringLiteral("r"));
        list->RedrawAll();
        EXPECT_EQ(!list->scrollBar()->isHidden(), visible) << height;
        EXPECT_EQ(list->ItemWidth(), visible ? 144 : 160);
        EXPECT_EQ(list->surface()->width(), list->ItemWidth());
        EXPECT_EQ(list->freeItem(0).Rect.Right, list->ItemWidth());
        EXPECT_EQ(list->HeaderBar(0).width(), list->ItemWidth());
        if (visible)
            EXPECT_EQ(list->scrollBar()->Max(), max);
        else
            EXPECT_EQ(list->scrollBar()->Value(), 0.0);
    }
}

TEST(ListBoxPaint, RowBackgroundsSelectionAndOpacity)
{
    auto list = makeList(160, 200);
    for (int i = 0; i < 3; ++i)
        list->AddItem(-1, QString());
    list->setItemSelected(-1, 1, true);
    list->RedrawAll();
    // The selected colour &H8B6425 is stored blue, green, red, so as RGB it is 37, 100, 139, as
    // the QColor check shows.
    EXPECT_EQ(bgrAt(*list, 3, 10), 0xF3F3F3);   // the background starts at x 0, left of the indent
    EXPECT_EQ(bgrAt(*list, 150, 30), 0x8B6425); // the selected row
    EXPECT_EQ(list->surfaceImage().pixelColor(150, 30), QColor(37, 100, 139));
    EXPECT_EQ(bgrAt(*list, 3, 45), 0xF3F3F3);
    EXPECT_EQ(bgrAt(*list, 3, 100), 0xE8E8E8); // below the rows: the surface colour

    // Item opacity 0 leaves only the surface colour, and 128 lands about halfway between the row
    // colour and the surface colour.
    list->setItemOpacity(0);
    EXPECT_EQ(bgrAt(*list, 150, 30), 0xE8E8E8);
    list->setItemOpacity(128);
    const QColor half = list->surfaceImage().pixelColor(150, 30);
    EXPECT_NEAR(half.red(), (37 + 0xE8) / 2, 2);
    EXPECT_NEAR(half.blue(), (139 + 0xE8) / 2, 2);
}

TEST(ListBoxPaint, SelectedSeparatorLooksLikeAnyOtherSeparator)
{
    auto list = makeList(160, 200);
    list->setAutoSpacingSeparator(false); // caption area of SeparatorSpacing = 30 pixels
    list->AddItem(-1, QString());
    list->AddItem(-1, QString());
    list->AddItem(-1, QString(), -1, true); // separator at y 40..60
    list->setItemSelected(-1, 2, true);
    list->RedrawAll();
    // The separator row spans 40 to 60, and m is taken as 40 + 10. The two lines sit at m − 1 and
    // m + 1 and run from x 30, the caption width, to the right edge.
    const int m = 40 + 10;
    EXPECT_EQ(bgrAt(*list, 100, m - 1), 0xD3D3D3);
    EXPECT_EQ(bgrAt(*list, 100, m + 1), 0xD3D3D3);
    EXPECT_EQ(bgrAt(*list, 100, m), 0xF3F3F3);    // the row between the lines is left alone
    EXPECT_EQ(bgrAt(*list, 30, m - 1), 0xD3D3D3); // lines start at the caption width
    EXPECT_EQ(bgrAt(*list, 29, m - 1), 0xF3F3F3);
    EXPECT_EQ(bgrAt(*list, 159, m + 1), 0xD3D3D3);
    EXPECT_EQ(bgrAt(*list, 100, 45), 0xF3F3F3); // not the selected colour
}

TEST(ListBoxPaint, AutoSpacedSeparatorLinesStartAfterTheMeasuredCaption)
{
    auto list = makeList(160, 200);
    list->AddItem(-1, QStringLiteral("Abc"), -1, true);
    list->RedrawAll();
    // With auto spacing, the lines start at the measured width of the caption text in the item
    // font plus 8.
    const int w = QFontMetrics(*list->ItemFont()).horizontalAdvance(QStringLiteral("Abc")) + 8;
    EXPECT_EQ(bgrAt(*list, w, 9), 0xD3D3D3);
    EXPECT_EQ(bgrAt(*list, w - 1, 9), 0xF3F3F3);
}

TEST(ListBoxPaint, ImagesSitLeftOfTheTextAndBlendByTheirAlpha)
{
    auto list = makeList(160, 200);
    list->setItemBackColor(0xC8C8C8); // 200, 200, 200
    QImage opaque(16, 16, QImage::Format_RGB32);
    opaque.fill(qRgb(255, 0, 0));
    QImage halfAlpha(16, 16, QImage::Format_ARGB32);
    halfAlpha.fill(qRgba(100, 100, 100, 128));
    ASSERT_TRUE(list->AddImage(makePicture(opaque)));
    ASSERT_TRUE(list->AddImage(makePicture(halfAlpha)));
    list->AddItem(-1, QString(), 0);
    list->AddItem(-1, QString(), 1);
    list->AddItem(-1, QString(), 7); // no such image: nothing drawn
    list->RedrawAll();

    const QImage& s = list->surfaceImage();
    // The image's right edge sits 3 pixels left of the 25-pixel indent, and the image is centred
    // in the 20-pixel row, so it covers x 6 to 21 and y 2 to 17. The pixels just outside that box
    // keep the row colour.
    EXPECT_EQ(s.pixelColor(6, 2), QColor(255, 0, 0)); // 25 - 16 - 3 = 6, (20 - 16) / 2 = 2
    EXPECT_EQ(s.pixelColor(21, 17), QColor(255, 0, 0));
    EXPECT_EQ(s.pixelColor(5, 2), QColor(200, 200, 200));
    EXPECT_EQ(s.pixelColor(22, 2), QColor(200, 200, 200));
    EXPECT_EQ(s.pixelColor(6, 1), QColor(200, 200, 200));
    EXPECT_EQ(s.pixelColor(10, 30), QColor(149, 149, 149)); // (200 x 127 + 100 x 128) \ 256
    // The third row asks for image 7, which doesn't exist, so that row keeps only its background.
    EXPECT_EQ(s.pixelColor(10, 50), QColor(200, 200, 200));
}

TEST(ListBoxPaint, ImagesPastTheLeftEdgeAreClipped)
{
    auto list = makeList(160, 200);
    QImage wide(40, 16, QImage::Format_ARGB32);
    wide.fill(qRgba(0, 0, 255, 255));
    ASSERT_TRUE(list->AddImage(makePicture(wide)));
    list->AddItem(-1, QString(), 0);
    list->setCustomItemSpacing(-1, 0, 5); // image would start at 5 - 40 - 3 = -38
    list->setItemSpacing(-50);            // and every row's rectangle starts left of 0
    list->RedrawAll();
    // The 40-pixel image starts at −38, so only columns −38 to 1 fall inside it and x 1 is its
    // last visible column. Drawing must clip at x 0 rather than fail or wrap.
    EXPECT_EQ(list->surfaceImage().pixelColor(1, 5), QColor(0, 0, 255));
    EXPECT_EQ(list->surfaceImage().pixelColor(2, 5), QColor(0xF3, 0xF3, 0xF3));
}

TEST(ListBoxPaint, HeaderBarsFollowTheSkinColumnAndOpacity)
{
    auto list = makeList(160, 200);
    list->AddHeader(QStringLiteral("k"), QString(), false);
    list->AddHeader(QStringLiteral("k2"), QString(), true);
    list->RedrawAll();
    // Both bars, at 0 to 22 and 22 to 44, copy skin column 0 row by row across their width.
    for (int y = 0; y < 22; ++y) {
        EXPECT_EQ(bgrAt(*list, 100, y), headerSkinColumn(y)) << y;
        EXPECT_EQ(bgrAt(*list, 100, 22 + y), headerSkinColumn(y)) << y;
    }
    EXPECT_EQ(bgrAt(*list, 159, 5), 0x9B9B9B);                                       // the bar's last column
    // The glyph is copied from the skin at a fixed offset from the surface x: +1 for a collapsed
    // header and +23 for an expanded one. The y is taken within the 22-pixel bar.
    EXPECT_EQ(list->surfaceImage().pixel(10, 11), Skins::headerBar().pixel(11, 11)); // collapsed glyph, from skin column 1
    EXPECT_EQ(list->surfaceImage().pixel(10, 33), Skins::headerBar().pixel(33, 11)); // expanded glyph, from column 23

    // At header opacity 0 only the surface colour shows through the bar.
    list->setHeaderOpacity(0);
    EXPECT_EQ(bgrAt(*list, 100, 5), 0xE8E8E8);
}

// The bar's background is the header skin's first column stretched across:
// these are the colours that column holds, top to bottom.
TEST(ListBoxPaint, HeaderBarRowsHaveTheSkinColumnColours)
{
    auto list = makeList(160, 200);
    list->AddHeader(QStringLiteral("k"), QString(), false);
    list->RedrawAll();
    const std::pair<int, qint32> rows[] = {
        {0, 0x9B9B9B},  {1, 0xF6F3F1},  {2, 0xF4F0EE},  {5, 0xF1EDEB},  {6, 0xEEEBE9},  {10, 0xE7E4E1}, {12, 0xE5E2E1},
        {14, 0xE6E1DF}, {15, 0xE5E1DF}, {16, 0xE3E0DE}, {19, 0xE1DDDC}, {20, 0xD6D3D1}, {21, 0x9B9B9B},
    };
    for (const auto& [y, colour] : rows) {
        // Sampling at both x 60 and x 158 checks that the column is stretched evenly and not just
        // copied near the start of the bar.
        EXPECT_EQ(bgrAt(*list, 60, y), colour) << y;
        EXPECT_EQ(bgrAt(*list, 158, y), colour) << y;
    }
    // &HBBGGRR: row 1 is red F1, green F3, blue F6
    EXPECT_EQ(list->surfaceImage().pixelColor(60, 1), QColor(0xF1, 0xF3, 0xF6));
    EXPECT_EQ(bgrAt(*list, 60, 22), 0xE8E8E8); // nothing below the bar
}

// Six pinnable headers, the first five collapsed, the last expanded with
// many rows; scrolled into the last group every bar lies above the view.
std::unique_ptr<pcsListBox> sixHeaders(int maxPin)
{
    // The five collapsed bars fill 0 to 110 and header 5's bar fills 110 to 132. Its 40 rows of 20
    // run from 132 to 932 in a 200-pixel view.
    auto list = makeList(160, 200);
    list->setMaxHeaderPin(qint16(maxPin));
    for (int h = 0; h < 6; ++h)
        list->AddHeader(QStringLiteral("k%1").arg(h), QString(), h == 5);
    for (int i = 0; i < 40; ++i)
        list->AddItem(5, QString());
    list->RedrawAll();
    return list;
}

TEST(ListBoxPaint, PinnedStackKeepsTheNewestHeadersAtTheTop)
{
    auto list = sixHeaders(4);
    // At 300 every bar lies above the view. With 4 slots the stack keeps the last four headers, 2
    // to 5, and reports overflow.
    list->scrollBar()->setValue(300); // bars at 0..132, header 5's rows from 132
    EXPECT_EQ(list->PinnedSlots(), (std::vector<qint32>{2, 3, 4, 5}));
    EXPECT_TRUE(list->PinnedOverflow());
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(bgrAt(*list, 100, slot * 22 + 1), headerSkinColumn(1)) << slot;
    // The stack is 4 × 22 = 88 pixels high, so rows show from y 88. Header 5 is in the last slot,
    // at 66, with the expanded glyph.
    EXPECT_EQ(bgrAt(*list, 100, 88), 0xF3F3F3);                                           // the rows show below the stack
    EXPECT_EQ(list->surfaceImage().pixel(10, 66 + 11), Skins::headerBar().pixel(33, 11)); // expanded header 5 last

    // Dropping the limit to 0 empties the stack and clears every header's IsPinned flag, so row 1
    // shows a row background again.
    list->setMaxHeaderPin(0);
    EXPECT_TRUE(list->PinnedSlots().empty());
    for (int h = 0; h < 6; ++h)
        EXPECT_FALSE(list->header(h).IsPinned);
    EXPECT_EQ(bgrAt(*list, 100, 1), 0xF3F3F3);
}

TEST(ListBoxPaint, OneSlotShowsTheLastHeaderAboveTheEdge)
{
    auto list = sixHeaders(1);
    list->scrollBar()->setValue(300);
    // With a single slot only header 5 is pinned, and PinnedOverflow reports false.
    EXPECT_EQ(list->PinnedSlots(), std::vector<qint32>{5});
    EXPECT_FALSE(list->PinnedOverflow());
}

TEST(ListBoxPaint, AHeaderQualifiesOnlyOnceItsTopIsAboveTheEdge)
{
    auto list = makeList(160, 100);
    for (int i = 0; i < 10; ++i)
        list->AddItem(-1, QString()); // header 0 starts at 200
    list->AddHeader(QStringLiteral("a"), QString());
    for (int i = 0; i < 20; ++i)
        list->AddItem(0, QString());
    list->RedrawAll();
    // At a scroll of exactly 200 the bar's top sits on the edge and it is not pinned. At 201 it is
    // above the edge and takes slot 0.
    list->scrollBar()->setValue(200);
    EXPECT_FALSE(list->header(0).IsPinned);
    list->scrollBar()->setValue(201);
    EXPECT_TRUE(list->header(0).IsPinned);
    EXPECT_EQ(list->PinnedSlots(), std::vector<qint32>{0});
}

TEST(ListBoxPaint, UnpinnableHeadersScrollAway)
{
    auto list = makeList(160, 100);
    // The fourth argument is false here, and this header is never pinned: at a scroll of 50 its
    // bar is gone and row 1 shows a row background.
    list->AddHeader(QStringLiteral("a"), QString(), true, false);
    for (int i = 0; i < 20; ++i)
        list->AddItem(0, QString());
    list->RedrawAll();
    list->scrollBar()->setValue(50);
    EXPECT_FALSE(list->header(0).IsPinned);
    EXPECT_EQ(bgrAt(*list, 100, 1), 0xF3F3F3);
}

TEST(ListBoxPaint, WildLoadedValuesAreClippedRatherThanDrawnOutOfBounds)
{
    struct Case {
        const char* name;
        float height;
        float spacing;
    };
    // These heights and indents stand for values a property bag might load. The run goes through
    // scrolling, a press, a move and a redraw with each one, and must finish with all three
    // headers still in place.
    const Case cases[] = {
        {"negative heights", -20, 25},   {"zero height from a bag without the key", 0, 25},
        {"enormous heights", 1e30f, 25}, {"enormous indent", 20, 1e30f},
        {"negative indent", 20, -1e30f},
    };
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 20, 30, 200));
    for (const Case& c : cases) {
        auto list = makeList(160, 120);
        ASSERT_TRUE(list->AddImage(makePicture(picture)));
        for (int h = 0; h < 3; ++h) {
            list->AddHeader(QStringLiteral("k%1").arg(h), QStringLiteral("H%1").arg(h));
            for (int i = 0; i < 5; ++i)
                list->AddItem(h, QStringLiteral("row"), 0, i == 2);
        }
        list->setItemHeight(c.height);
        list->setItemSpacing(c.spacing);
        // Scrolling to half of Max makes the press and move land somewhere in the middle of the
        // content, whatever the extreme sizes do to it.
        list->scrollBar()->setValue(list->scrollBar()->Max() / 2);
        list->picDraw_MouseDown(1, 0, 50, 60);
        list->picDraw_MouseMove(0, 0, 50, 30);
        list->RedrawAll();
        EXPECT_EQ(list->HeaderCount(), 3) << c.name;
    }
}

} // namespace
