#include "ListBoxFixture.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace mipo::controls;
using namespace mipo::controls::test;

namespace {

// One expanded group of n rows under its bar in a view of the given height.
std::unique_ptr<pcsListBox> oneGroup(int rows, int height = 408)
{
    auto list = makeList(160, height);
    list->AddHeader(QStringLiteral("a"), QStringLiteral("A"));
    for (int i = 0; i < rows; ++i)
        list->AddItem(0, QStringLiteral("row %1").arg(i));
    list->RedrawAll();
    return list;
}

TEST(ListBoxMouse, ItemClickIsRaisedWhileTheOldSelectionStands)
{
    auto list = oneGroup(3);
    list->setItemSelected(0, 0, true);
    EventLog log(*list);
    QString selectionSeenByHandler;
    QObject::connect(list.get(), &pcsListBox::ItemClick, [&] { selectionSeenByHandler = list->SelectedItem(); });

    list->picDraw_MouseDown(1, 0, 80, 22 + 40 + 5);
    EXPECT_EQ(log.list(), (QStringList{"MouseDown 1", "ItemClick 0:2", "Scroll"})); // Scroll: the repaint of a fitting list
    EXPECT_EQ(selectionSeenByHandler, QStringLiteral("0:0"));
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("0:2"));
    EXPECT_TRUE(list->ItemSelected(0, 2));
    EXPECT_FALSE(list->ItemSelected(0, 0));
    EXPECT_EQ(bgrAt(*list, 150, 22 + 45), 0x8B6425);
}

void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPointF pos)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

TEST(ListBoxMouse, HeaderClickIsRaisedBeforeTheGroupToggles)
{
    auto list = oneGroup(3);
    EventLog log(*list);
    std::vector<bool> expandSeenByHandler;
    QObject::connect(list.get(), &pcsListBox::HeaderClick,
                     [&](qint32 index) { expandSeenByHandler.push_back(list->header(index).Expand); });

    list->picDraw_MouseDown(1, 0, 80, 11);
    EXPECT_EQ(log.list(), (QStringList{"MouseDown 1", "HeaderClick 0", "Scroll"})); // Scroll: the repaint of a fitting list
    list->picDraw_MouseDown(1, 0, 80, 11);
    EXPECT_EQ(expandSeenByHandler, (std::vector<bool>{true, false}));
    EXPECT_TRUE(list->header(0).Expand);
}

TEST(ListBoxMouse, RealMouseInputOnTheSurfaceArrivesInOrder)
{
    auto list = oneGroup(3);
    EventLog log(*list);
    QWidget* surface = list->surface();
    sendMouse(surface, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(80, 30));
    sendMouse(surface, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(80, 30));
    EXPECT_EQ(log.list(), (QStringList{"MouseDown 1", "ItemClick 0:0", "Scroll", "MouseUp 1", "Click"}));

    log.clear();
    sendMouse(surface, QEvent::MouseButtonDblClick, Qt::LeftButton, QPointF(80, 30));
    sendMouse(surface, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(80, 30));
    EXPECT_EQ(log.list(), (QStringList{"DblClick", "MouseUp 1"}));

    log.clear();
    sendMouse(surface, QEvent::MouseButtonPress, Qt::RightButton, QPointF(80, 50));
    sendMouse(surface, QEvent::MouseButtonRelease, Qt::RightButton, QPointF(80, 50));
    EXPECT_EQ(log.list(), (QStringList{"MouseDown 2", "MouseUp 2"}));
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("0:0"));
}

TEST(ListBoxMouse, ARowUnderThePinnedBandIsSelectedAndScrolledBelowIt)
{
    auto list = oneGroup(20, 100);
    list->scrollBar()->setValue(30); // the bar is pinned: band 0..22
    ASSERT_EQ(list->PinnedSlots(), std::vector<qint32>{0});
    EventLog log(*list);
    list->picDraw_MouseDown(1, 0, 80, 23); // row 1 shows at 12..32
    EXPECT_EQ(log.list(), (QStringList{"MouseDown 1", "ItemClick 0:1", "Scroll"}));
    EXPECT_EQ(list->scrollBar()->Value(), 42 - 22);
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("0:1"));
}

TEST(ListBoxMouse, APinnedHeaderScrollsItsGroupBackWithoutToggling)
{
    auto list = oneGroup(20, 100);
    list->scrollBar()->setValue(30);
    EventLog log(*list);
    list->picDraw_MouseDown(1, 0, 80, 10);
    EXPECT_EQ(log.list(), (QStringList{"MouseDown 1", "Scroll", "HeaderClick 0"}));
    EXPECT_EQ(list->scrollBar()->Value(), 0.0);
    EXPECT_TRUE(list->header(0).Expand);
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("-1:-1"));
}

TEST(ListBoxMouse, WithAFullStackTheHeaderLandsOneSlotLower)
{
    auto list = makeList(160, 200);
    for (int h = 0; h < 6; ++h)
        list->AddHeader(QStringLiteral("k%1").arg(h), QString(), h == 5);
    for (int i = 0; i < 40; ++i)
        list->AddItem(5, QString());
    list->RedrawAll();
    list->scrollBar()->setValue(300);
    ASSERT_TRUE(list->PinnedOverflow());
    list->picDraw_MouseDown(1, 0, 80, 30); // slot 1 shows header 3 (bar at 66)
    EXPECT_EQ(list->scrollBar()->Value(), 66 - 2 * 22);
}

TEST(ListBoxMouse, AHeaderUnderTheBandScrollsFirstAndTogglesOnTheNextClick)
{
    auto list = makeList(160, 100);
    list->setMaxHeaderPin(1); // one slot: the pin line stays at the top edge
    list->AddHeader(QStringLiteral("a"), QStringLiteral("A"));
    list->AddHeader(QStringLiteral("b"), QStringLiteral("B"));
    for (int i = 0; i < 5; ++i)
        list->AddItem(0, QString());
    for (int i = 0; i < 10; ++i)
        list->AddItem(1, QString());
    list->RedrawAll();
    list->setItemSelected(1, 0, true);
    list->scrollBar()->setValue(110); // header b's bar at 12..34, under the band of header a
    EventLog log(*list);

    list->picDraw_MouseDown(1, 0, 80, 25);
    EXPECT_EQ(log.list(), (QStringList{"MouseDown 1", "HeaderClick 1", "Scroll"}));
    EXPECT_EQ(list->scrollBar()->Value(), 122 - 22);
    EXPECT_TRUE(list->header(1).Expand);

    list->picDraw_MouseDown(1, 0, 80, 30);
    EXPECT_FALSE(list->header(1).Expand);
    EXPECT_TRUE(list->ItemSelected(1, 0)); // collapsing leaves the rows' flags alone
}

TEST(ListBoxMouse, PressesThatSelectNothing)
{
    struct Case {
        const char* name;
        int button;
        float y;
        bool separator;
        QStringList events;
    };
    const Case cases[] = {
        {"right button", 2, 30, false, {"MouseDown 2"}},
        {"middle button", 4, 30, false, {"MouseDown 4"}},
        {"separator row", 1, 30, true, {"MouseDown 1", "Scroll"}},
        {"below the last row of a fitting list", 1, 300, false, {"MouseDown 1", "Scroll"}},
    };
    for (const Case& c : cases) {
        auto list = oneGroup(3);
        list->setItemSeparator(0, 0, c.separator);
        EventLog log(*list);
        list->picDraw_MouseDown(c.button, 0, 80, c.y);
        EXPECT_EQ(log.list(), c.events) << c.name;
        EXPECT_EQ(list->SelectedItem(), QStringLiteral("-1:-1")) << c.name;
        EXPECT_TRUE(list->header(0).Expand) << c.name;
    }
}

TEST(ListBoxMouse, AHandlerThatRebuildsTheListKeepsThePressFromSelectingAStrangerRow)
{
    auto list = oneGroup(3);
    QObject::connect(list.get(), &pcsListBox::ItemClick, [&](qint32, qint32 index) {
        // the host drops a row whose file is gone and builds the list again
        list->InitializeListBox();
        list->AddHeader(QStringLiteral("a"), QStringLiteral("A"));
        for (int i = 0; i < 3; ++i) {
            if (i != index)
                list->AddItem(0, QStringLiteral("row %1").arg(i));
        }
        list->RedrawAll();
    });
    list->picDraw_MouseDown(1, 0, 80, 22 + 5);
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("-1:-1"));
    EXPECT_FALSE(list->ItemSelected(0, 0));
    EXPECT_EQ(list->ItemText(0, 0), QStringLiteral("row 1"));
}

TEST(ListBoxMouse, AHandlerThatRebuildsTheListKeepsTheClickFromTogglingAnotherGroup)
{
    auto list = oneGroup(3);
    QObject::connect(list.get(), &pcsListBox::HeaderClick, [&] {
        list->InitializeListBox();
        list->AddHeader(QStringLiteral("a"), QStringLiteral("A"));
        list->RedrawAll();
    });
    list->picDraw_MouseDown(1, 0, 80, 5);
    EXPECT_TRUE(list->header(0).Expand);
}

TEST(ListBoxMouse, HoveringReportsBarsAndGroupedRowsOnly)
{
    auto list = makeList(160, 408);
    list->AddItem(-1, QStringLiteral("free"));
    list->AddHeader(QStringLiteral("a"), QStringLiteral("A"));
    list->AddItem(0, QStringLiteral("a0"));
    list->RedrawAll();
    EventLog log(*list);
    list->picDraw_MouseMove(0, 0, 80, 10); // the header-less row
    list->picDraw_MouseMove(0, 0, 80, 30); // header a's bar
    list->picDraw_MouseMove(0, 0, 80, 50); // row a0
    EXPECT_EQ(log.list(), (QStringList{"Scroll", "HeaderMove 0", "Scroll", "ItemMove 0:0", "Scroll"}));
    EXPECT_EQ(list->SelectedItem(), QStringLiteral("-1:-1"));
}

// Only what the hit tests found: the header and row events, in order.
std::string hits(const EventLog& log)
{
    QStringList found;
    for (const QString& e : log.list())
        if (e.startsWith(QStringLiteral("Header")) || e.startsWith(QStringLiteral("Item")))
            found << e;
    return found.join(QStringLiteral(", ")).toStdString();
}

// Groups a and b pin, group c does not. Scrolled to 150, the pinned band
// shows a's bar at 0..22 and b's at 22..44; c's bar lies at 14..36 under the
// band and c's first row at 36..56 below it; b's last row ends at 14.
std::unique_ptr<pcsListBox> barUnderTheBand()
{
    auto list = makeList(160, 100);
    list->AddHeader(QStringLiteral("a"), QStringLiteral("A"));
    list->AddHeader(QStringLiteral("b"), QStringLiteral("B"));
    list->AddHeader(QStringLiteral("c"), QStringLiteral("C"), true, false);
    for (int h = 0; h < 3; ++h)
        for (int i = 0; i < (h == 2 ? 10 : 3); ++i)
            list->AddItem(h, QString());
    list->RedrawAll();
    list->scrollBar()->setValue(150);
    return list;
}

// Points on and around the edges of the header bars, pressed and hovered, in
// an open list (a's bar at 0..22, its first row at 22..42) and in the one
// above: a press goes to the pinned bar drawn at the point, a move to what
// lies under the band in the list, and both take a bar's edges as part of it.
TEST(ListBoxMouse, HeaderBarEdgesForPressAndMove)
{
    struct Case {
        const char* list;
        float y;
        const char* press;
        const char* move;
    };
    const Case cases[] = {
        {"open", 0, "HeaderClick 0", "HeaderMove 0"},
        {"open", 21, "HeaderClick 0", "HeaderMove 0"},
        {"open", 22, "HeaderClick 0", "HeaderMove 0, ItemMove 0:0"},
        {"open", 23, "ItemClick 0:0", "ItemMove 0:0"},
        {"band", 10, "HeaderClick 0", "ItemMove 1:2"},
        {"band", 14, "HeaderClick 0", "HeaderMove 2, ItemMove 1:2"},
        {"band", 22, "HeaderClick 0", "HeaderMove 2"},
        {"band", 23, "HeaderClick 1", "HeaderMove 2"},
        {"band", 36, "HeaderClick 1", "HeaderMove 2, ItemMove 2:0"},
        {"band", 44, "HeaderClick 1", "ItemMove 2:0"},
        {"band", 45, "ItemClick 2:0", "ItemMove 2:0"},
    };
    auto make = [](const char* which) { return std::string(which) == "open" ? oneGroup(3) : barUnderTheBand(); };
    ASSERT_EQ(barUnderTheBand()->PinnedSlots(), (std::vector<qint32>{0, 1, -1}));
    for (const Case& c : cases) {
        auto pressed = make(c.list);
        EventLog pressLog(*pressed);
        pressed->picDraw_MouseDown(1, 0, 80, c.y);
        EXPECT_EQ(hits(pressLog), c.press) << c.list << " press at " << c.y;

        auto moved = make(c.list);
        EventLog moveLog(*moved);
        moved->picDraw_MouseMove(0, 0, 80, c.y);
        EXPECT_EQ(hits(moveLog), c.move) << c.list << " move at " << c.y;
    }
}

TEST(ListBoxMouse, ScrollBarScrollRepaintsTheList)
{
    auto list = oneGroup(30, 100);
    EventLog log(*list);
    list->scrollBar()->setValue(100);
    EXPECT_EQ(log.list(), QStringList{"Scroll"});
    // the view now starts at content y 100: the pinned bar covers 0..22,
    // row 5 (122..142) shows at 22..42 and row 6 below it
    list->setItemSelected(0, 5, true);
    list->RedrawAll();
    EXPECT_EQ(bgrAt(*list, 100, 30), 0x8B6425);
    EXPECT_EQ(bgrAt(*list, 100, 50), 0xF3F3F3);
}

} // namespace
