/*
 * Tests for the data side of pcsListBox: where AddItem puts a row, how reads and writes outside
 * the lists behave, and the single remembered selection. They also cover row and header removal,
 * the image list, sorting, saving and loading properties, and when AutoRedraw and Resize cause a
 * repaint. Each test builds a fresh control with makeList from the fixture. Where events matter,
 * an EventLog attached to the control records each raised event by name, and the test counts the
 * names after each call.
 */
#include "ListBoxFixture.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <gtest/gtest.h>

using namespace mipo::controls;
using namespace mipo::controls::test;

namespace {

// One routing case: how many headers to create, the value passed as AddItem's relative, and which
// list should then hold the single row.
struct RouteCase {
    const char* name;
    int headers; // headers "k0", "k1", ... (header 1 gets the key "2" to tempt a lookup)
    QVariant relative;
    int expectedRelative; // -1: the header-less list
};

class AddItemRouting : public testing::TestWithParam<RouteCase> { };

TEST_P(AddItemRouting, ChoosesTheListTheRelativeNames)
{
    const RouteCase& c = GetParam();
    auto list = makeList();
    list->InitializeListBox();
    // Each header h gets the key "Games<h>", except header 1, which gets the key "2". With two
    // headers the text "2" is then both a key and a number, and the second case shows the number
    // wins: 2 is not below the header count, so the row goes to the header-less list and the key
    // is never tried.
    for (int h = 0; h < c.headers; ++h)
        list->AddHeader(h == 1 ? QStringLiteral("2") : QStringLiteral("Games%1").arg(h), QStringLiteral("H%1").arg(h));
    // Only this one row is added, so a count of 1 below shows it landed in the expected list.
    list->AddItem(c.relative, QStringLiteral("row"));
    EXPECT_EQ(list->ItemCount(c.expectedRelative), 1) << c.name;
    EXPECT_EQ(list->ItemText(c.expectedRelative, 0), QStringLiteral("row")) << c.name;
}

// Case names contain spaces, which gtest does not accept as parameter names, so the name generator
// uses the case index instead. In the last case, 0.5 rounds to 0 under round-half-to-even, so with
// three headers the row goes to header 0.
INSTANTIATE_TEST_SUITE_P(Cases, AddItemRouting,
                         testing::Values(RouteCase{"number names a header", 2, QVariant(1), 1},
                                         RouteCase{"numeric text above the last header is header-less, never a key", 2,
                                                   QVariant(QStringLiteral("2")), -1},
                                         RouteCase{"key ignores case and surrounding spaces", 2,
                                                   QVariant(QStringLiteral("  gAMES0 ")), 0},
                                         RouteCase{"unknown key is header-less", 2, QVariant(QStringLiteral("nothing")), -1},
                                         RouteCase{"header 0 without headers is header-less", 0, QVariant(0), -1},
                                         RouteCase{"negative number is header-less", 2, QVariant(-1), -1},
                                         RouteCase{"halves round to even", 3, QVariant(0.5), 0}),
                         [](const testing::TestParamInfo<RouteCase>& param) { return "case" + std::to_string(param.index); });

TEST(ListBoxAddressing, NoItemReadsEmptyAndOutOfRangeIsReported)
{
    auto list = makeList();
    list->AddHeader(QStringLiteral("a"), QStringLiteral("A"));
    list->AddHeader(QStringLiteral("b"), QStringLiteral("B"));
    for (int i = 0; i < 3; ++i) {
        list->AddItem(-1, QStringLiteral("free%1").arg(i));
        list->AddItem(0, QStringLiteral("a%1").arg(i));
    }
    EXPECT_EQ(list->ItemCount(-1), 3);

    // Out-of-range reporting depends on the list. A position past the end of the header-less list,
    // or a header that does not exist (7), reads as empty without setting the flag. A position
    // past the end of a header's list, or a negative position, sets it.
    EXPECT_EQ(list->ItemText(-1, 5), QString());
    EXPECT_FALSE(list->LastCallOutOfRange());
    EXPECT_EQ(list->ItemText(7, 0), QString());
    EXPECT_FALSE(list->LastCallOutOfRange());
    EXPECT_EQ(list->ItemText(0, 5), QString());
    EXPECT_TRUE(list->LastCallOutOfRange());
    EXPECT_EQ(list->ItemText(-1, -1), QString());
    EXPECT_TRUE(list->LastCallOutOfRange());
    EXPECT_EQ(list->ItemText(0, 2), QStringLiteral("a2"));
    EXPECT_FALSE(list->LastCallOutOfRange());

    // With AutoRedraw a write that finds no row still relayouts (a fitting
    // list raises Scroll on every layout); an out-of-range write does not.
    list->setAutoRedraw(true);
    EventLog log(*list);
    list->setItemText(-1, 9, QStringLiteral("x"));
    EXPECT_EQ(log.count(QStringLiteral("Scroll")), 1);
    log.clear();
    // Header 0 has three rows, so position 9 is out of range there. Unlike the header-less write
    // above, this one causes no relayout.
    list->setItemText(0, 9, QStringLiteral("x"));
    EXPECT_EQ(log.count(QStringLiteral("Scroll")), 0);
    // There are only two headers, so 5 is out of range and flagged. -1 reads as empty without
    // setting the flag.
    EXPECT_EQ(list->HeadText(5), QString());
    EXPECT_TRUE(list->LastCallOutOfRange());
    EXPECT_EQ(list->HeadText(-1), QString());
    EXPECT_FALSE(list->LastCallOutOfRange());
}

TEST(ListBoxAddressing, CustomValuesReadBackAsStoredAndClearTheirDefaultFlag)
{
    auto list = makeList();
    list->AddItem(-1, QStringLiteral("a"));
    // A height that was never set reads back as 0 while UseDefaultHeight stays true. Setting a
    // value clears that flag.
    EXPECT_EQ(list->CustomItemHeight(-1, 0), 0.0f);
    EXPECT_TRUE(list->freeItem(0).UseDefaultHeight);
    list->setCustomItemHeight(-1, 0, 30);
    EXPECT_EQ(list->CustomItemHeight(-1, 0), 30.0f);
    EXPECT_FALSE(list->freeItem(0).UseDefaultHeight);
    // Each custom value has its own default flag. Setting the back colour clears only
    // UseDefaultBackColor, and the fore colour keeps its default.
    list->setCustomItemBackColor(-1, 0, 0x0000FF);
    EXPECT_FALSE(list->freeItem(0).UseDefaultBackColor);
    EXPECT_TRUE(list->freeItem(0).UseDefaultForeColor);
}

TEST(ListBoxSelection, OneRememberedRowAtATime)
{
    auto list = makeList();
    list->AddHeader(QStringLiteral("a"), QStringLiteral("A"));
    list->AddHeader(QStringLiteral("b"), QStringLiteral("B"));
    for (int i = 0; i < 3; ++i)
        list->AddItem(0, QStringLiteral("a%1").arg(i));
    list->AddItem(1, QStringLiteral("b0"));

    list->setItemSelected(0, 2, true);
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("0:2"));
    // Selecting a row in another header moves the remembered row there and clears the old row's
    // flag.
    list->setItemSelected(1, 0, true);
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("1:0"));
    EXPECT_FALSE(list->ItemSelected(0, 2));
    list->setItemSelected(1, 0, false);
    EXPECT_FALSE(list->ItemSelected(1, 0));
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("1:0")); // False clears the flag only

    list->setItemSelected(0, 1, true);
    // InitializeListBox resets the remembered selection to "-1:-1".
    list->InitializeListBox();
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("-1:-1"));
}

TEST(ListBoxRemove, RemoveItemShiftsRowsClearsSelectionAndRaisesChangeOnce)
{
    auto list = makeList();
    for (const char* t : {"A", "B", "C"})
        list->AddItem(-1, QString::fromLatin1(t));
    // The selected row "C" survives the removal below and shifts to position 1, but the selection
    // is still dropped.
    list->setItemSelected(-1, 2, true);
    EventLog log(*list);

    list->RemoveItem(-1, 0);
    EXPECT_EQ(list->ItemCount(-1), 2);
    EXPECT_EQ(list->ItemText(-1, 0), QStringLiteral("B"));
    EXPECT_EQ(list->ItemText(-1, 1), QStringLiteral("C"));
    EXPECT_FALSE(list->ItemSelected(-1, 1));
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("-1:-1"));
    EXPECT_EQ(log.count(QStringLiteral("Change")), 1);

    log.clear();
    list->setItemSelected(-1, 0, true);
    // Position 3 is past the end, so nothing is removed and no Change is raised. The test still
    // expects the selection to be reset.
    list->RemoveItem(-1, 3);
    EXPECT_EQ(list->ItemCount(-1), 2);
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("-1:-1"));
    EXPECT_EQ(log.count(QStringLiteral("Change")), 0);

    // A negative position names no row: nothing is removed.
    list->RemoveItem(-1, -1);
    EXPECT_EQ(list->ItemCount(-1), 2);
    EXPECT_EQ(list->ItemText(-1, 0), QStringLiteral("B"));
}

TEST(ListBoxRemove, RemoveHeaderMovesLaterHeadersAndKeepsTheSelectionOnItsRow)
{
    auto list = makeList();
    for (int h = 0; h < 3; ++h) {
        // The third argument is true for headers 0 and 1 only, so header 2 starts collapsed. That
        // lets the test check that its Expand flag moves with it.
        list->AddHeader(QStringLiteral("k%1").arg(h), QStringLiteral("H%1").arg(h), h != 2);
        list->AddItem(h, QStringLiteral("h%1-0").arg(h));
        list->AddItem(h, QStringLiteral("h%1-1").arg(h));
    }
    list->setItemSelected(2, 1, true);

    // Removing header 1 turns header 2 into header 1 together with its rows and flags, so the
    // selection "2:1" becomes "1:1".
    list->RemoveHeader(1);
    ASSERT_EQ(list->HeaderCount(), 2);
    EXPECT_EQ(list->HeadText(1), QStringLiteral("H2"));
    EXPECT_FALSE(list->header(1).Expand);
    EXPECT_EQ(list->ItemText(1, 1), QStringLiteral("h2-1"));
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("1:1"));
    EXPECT_TRUE(list->ItemSelected(1, 1));

    list->RemoveHeader(1); // the selected row goes with its header
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("-1:-1"));

    // After two removals only header 0 is left, so both 1 and -1 name no header and the count
    // stays at 1.
    list->RemoveHeader(1);
    list->RemoveHeader(-1);
    EXPECT_EQ(list->HeaderCount(), 1);
}

TEST(ListBoxRemove, ClearKeepsTheImages)
{
    auto list = makeList();
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(list->AddImage(makePicture(red)));
    list->AddHeader(QStringLiteral("k"), QStringLiteral("H"));
    // The third argument is an image index into the list that Clear leaves in place.
    list->AddItem(0, QStringLiteral("x"), 0);
    list->Clear();
    EXPECT_EQ(list->HeaderCount(), 0);
    EXPECT_EQ(list->ImageCount(), 1);
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("-1:-1"));
}

TEST(ListBoxImages, AFailedAddImageCountsNothing)
{
    auto list = makeList();
    EventLog log(*list);
    // A null picture and a picture with an empty image are both rejected. Neither adds to the
    // count or raises Change. The valid picture below raises Change exactly once.
    EXPECT_FALSE(list->AddImage(nullptr));
    EXPECT_FALSE(list->AddImage(makePicture(QImage())));
    EXPECT_EQ(list->ImageCount(), 0);
    EXPECT_EQ(log.count(QStringLiteral("Change")), 0);

    QImage picture(20, 12, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    EXPECT_TRUE(list->AddImage(makePicture(picture)));
    EXPECT_EQ(list->ImageCount(), 1);
    EXPECT_EQ(log.count(QStringLiteral("Change")), 1);
}

TEST(ListBoxSort, WholeRowsMoveInCodeValueOrderAndTheSelectionFollows)
{
    auto list = makeList();
    const char* captions[] = {"b", "a", "C"};
    for (int i = 0; i < 3; ++i) {
        // Each row's image index equals its original position, so ItemImage shows which row moved
        // where.
        list->AddItem(-1, QString::fromLatin1(captions[i]), qint16(i));
        list->setItemData(-1, i, QStringLiteral("data-%1").arg(QString::fromLatin1(captions[i])));
    }
    list->setItemSelected(-1, 0, true); // "b"

    // Captions are compared by code value, so uppercase "C" sorts before "a" and "b". Data and
    // image move with the caption: "C" was row 2 and keeps image 2. The selected "b" moves from 0
    // to 2.
    list->SortNoHeaderItems();
    const char* sorted[] = {"C", "a", "b"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->ItemText(-1, i), QString::fromLatin1(sorted[i]));
        EXPECT_EQ(list->ItemData(-1, i), QStringLiteral("data-%1").arg(QString::fromLatin1(sorted[i])));
    }
    EXPECT_EQ(list->ItemImage(-1, 0), 2);
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("-1:2"));
    EXPECT_TRUE(list->ItemSelected(-1, 2));

    // With true the order is reversed to b, a, C, and the selection follows "b" back to position
    // 0.
    list->SortNoHeaderItems(true);
    EXPECT_EQ(list->ItemText(-1, 0), QStringLiteral("b"));
    EXPECT_EQ(list->ItemText(-1, 2), QStringLiteral("C"));
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("-1:0"));
}

TEST(ListBoxSort, EqualCaptionsKeepTheirOrder)
{
    auto list = makeList();
    list->AddHeader(QStringLiteral("k"), QStringLiteral("H"));
    for (const char* d : {"first", "second", "third"}) {
        list->AddItem(0, QStringLiteral("same"));
        list->setItemData(0, list->ItemCount(0) - 1, QString::fromLatin1(d));
    }
    // Three equal captions sorted in descending order keep their insertion order, as their data
    // shows.
    list->SortHeaderItems(0, true);
    EXPECT_EQ(list->ItemData(0, 0), QStringLiteral("first"));
    EXPECT_EQ(list->ItemData(0, 2), QStringLiteral("third"));
    list->SortHeaderItems(4); // names no header: nothing happens
}

TEST(ListBoxCounts, ItemCountPerList)
{
    auto list = makeList();
    EXPECT_EQ(list->ItemCount(-1), 0);
    list->AddHeader(QStringLiteral("k"), QStringLiteral("H"));
    list->AddItem(0, QStringLiteral("x"));
    EXPECT_EQ(list->ItemCount(0), 1);
    // The header-less list reports 0 when empty, but a header index that does not exist (here 1)
    // reports -1.
    EXPECT_EQ(list->ItemCount(list->HeaderCount()), -1);
}

TEST(ListBoxProperties, BagKeepsNonZeroValuesAndLoadsMissingKeysAsZero)
{
    auto list = makeList();
    // Zero and false values are left out of the bag. AutoRedraw is false by default and is not
    // written either.
    list->setItemOpacity(0);
    list->setAutoSpacingSeparator(false);
    list->setBackColor(0xFFFFFF);
    PropertyBag bag;
    list->UserControl_WriteProperties(bag);
    EXPECT_FALSE(bag.contains(QStringLiteral("ItemOpacity")));
    EXPECT_FALSE(bag.contains(QStringLiteral("AutoSpacingSeparator")));
    EXPECT_FALSE(bag.contains(QStringLiteral("AutoRedraw")));
    EXPECT_TRUE(bag.contains(QStringLiteral("itemheight"))); // keys ignore case

    auto loaded = makeList();
    // Keys missing from the bag load as zero or false. That is how ItemOpacity 0 and
    // AutoSpacingSeparator false come back.
    loaded->UserControl_ReadProperties(bag);
    EXPECT_EQ(loaded->ItemOpacity(), 0);
    EXPECT_FALSE(loaded->AutoSpacingSeparator());
    EXPECT_EQ(loaded->BackColor(), 0xFFFFFF);
    EXPECT_EQ(loaded->ItemSelBackColor(), 0x8B6425);
    EXPECT_EQ(loaded->ItemFont(), list->ItemFont()); // fonts travel by reference

    PropertyBag sparse;
    sparse.WriteProperty(QStringLiteral("BackColor"), 0x123456);
    auto bare = makeList();
    const StdFont before = bare->ItemFont();
    bare->UserControl_ReadProperties(sparse);
    // Only BackColor is in this bag, so ItemHeight and MaxHeaderPin load as 0 and are not kept at
    // their defaults. A missing font is the exception and is left as it was.
    EXPECT_EQ(bare->ItemHeight(), 0.0f);
    EXPECT_EQ(bare->ItemFont(), before); // a missing font is skipped
    EXPECT_EQ(bare->MaxHeaderPin(), 0);
}

TEST(ListBoxProperties, DefaultsForANewControl)
{
    auto list = makeList();
    // The defaults are set by UserControl_InitProperties, not by construction alone.
    list->UserControl_InitProperties();
    EXPECT_TRUE(list->HeaderFont()->bold());
    EXPECT_TRUE(list->HeaderExpandFont()->bold());
    EXPECT_FALSE(list->ItemFont()->bold());
    EXPECT_FALSE(list->ItemSelFont()->bold());
    EXPECT_NE(list->ItemFont(), list->ItemSelFont()); // four separate font objects
    EXPECT_EQ(list->HeaderFont()->family(), list->ItemFont()->family());
    EXPECT_EQ(list->MaxHeaderPin(), 4);
    EXPECT_EQ(list->ItemHeight(), 20.0f);
    EXPECT_FALSE(list->AutoRedraw());
}

TEST(ListBoxProperties, AutoRedrawDecidesOnlyAboutPerItemWrites)
{
    auto list = makeList();
    list->AddItem(-1, QStringLiteral("a"));
    EventLog log(*list);
    // With AutoRedraw off, a per-item write causes no relayout. Switching AutoRedraw on does not
    // relayout by itself either.
    list->setItemText(-1, 0, QStringLiteral("b"));
    EXPECT_EQ(log.count(QStringLiteral("Scroll")), 0);
    list->setAutoRedraw(true);
    EXPECT_EQ(log.count(QStringLiteral("Scroll")), 0);
    list->setItemText(-1, 0, QStringLiteral("c"));
    EXPECT_EQ(log.count(QStringLiteral("Scroll")), 1);
    list->setAutoRedraw(false);
    log.clear();
    list->setItemForeColor(0x112233); // appearance writes always repaint
    EXPECT_EQ(log.count(QStringLiteral("Scroll")), 1);
}

TEST(ListBoxProperties, ResizeIsRaisedBeforeTheNewLayout)
{
    // Four rows of 20 pixels (80) fit in a view 100 pixels high, so the scroll bar starts hidden.
    auto list = makeList(160, 100);
    for (int i = 0; i < 4; ++i)
        list->AddItem(-1, QStringLiteral("r%1").arg(i));
    list->RedrawAll();
    ASSERT_TRUE(list->scrollBar()->isHidden());
    bool barVisibleInHandler = true;
    // The handler records whether the bar was visible when Resize was raised. False shows the new
    // layout runs only after the event.
    QObject::connect(list.get(), &pcsListBox::Resize, [&] { barVisibleInHandler = !list->scrollBar()->isHidden(); });
    list->resize(160, 60); // 80 pixels of rows no longer fit
    QResizeEvent event(QSize(160, 60), QSize(160, 100));
    // sendEvent delivers the resize event synchronously, so both expectations can be checked right
    // after.
    QCoreApplication::sendEvent(list.get(), &event);
    EXPECT_FALSE(barVisibleInHandler);
    EXPECT_FALSE(list->scrollBar()->isHidden());
}

} // namespace
