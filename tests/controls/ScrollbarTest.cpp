#include "controls/Bgr.h"
#include "controls/Skins.h"
#include "controls/pcsScrollbar.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

using namespace mipo::controls;

namespace {

// A bar of the list's height with the cursor over it unless a test says otherwise.
struct Bar {
    pcsScrollbar bar;
    bool over = true;
    int scrolls = 0;

    explicit Bar(int height = 348)
    {
        bar.resize(pcsScrollbar::BarWidth, height);
        bar.setMouseOverProbe([this] { return over; });
        bar.InitProperties();
        QObject::connect(&bar, &pcsScrollbar::Scroll, [this] { ++scrolls; });
    }
};

TEST(Scrollbar, ThumbPositionsAlongTheTrack)
{
    struct Case {
        double value;
        int top;
    };
    Bar b;
    const QRgb cap = Skins::scrollBar().pixel(50, 0);
    const QRgb track = Skins::scrollBar().pixel(50, 30);
    for (const Case& c : {Case{0, 24}, Case{50, 159}, Case{100, 294}}) {
        b.bar.setValue(c.value);
        EXPECT_EQ(b.bar.thumbHeight(), 30) << c.value;
        EXPECT_EQ(b.bar.thumbTop(), c.top) << c.value;
        EXPECT_EQ(b.bar.image().pixel(8, c.top), cap) << c.value;
        EXPECT_EQ(b.bar.image().pixel(8, c.top + 29), cap) << c.value;
        if (c.top > 24) {
            EXPECT_EQ(b.bar.image().pixel(8, c.top - 1), track) << c.value;
        }
        if (c.top + 30 < 324) {
            EXPECT_EQ(b.bar.image().pixel(8, c.top + 30), track) << c.value;
        }
    }
}

TEST(Scrollbar, ShortBarsAndSmallMaximumsKeepTheThumbInsideTheArrows)
{
    Bar small(70); // 22 pixels of track for a 30-pixel thumb
    small.bar.setValue(0);
    EXPECT_EQ(small.bar.thumbTop(), 70 - 24 - 30);
    Bar tall;
    tall.bar.setMax(2); // 300 / 2 = 150 pixels of thumb
    EXPECT_EQ(tall.bar.thumbHeight(), 150);
    tall.bar.setValue(2);
    EXPECT_EQ(tall.bar.thumbTop(), 348 - 24 - 150);
}

TEST(Scrollbar, ValueIsClippedAndEveryWriteScrolls)
{
    Bar b;
    b.bar.setValue(-5);
    EXPECT_EQ(b.bar.Value(), 0.0);
    b.bar.setValue(110);
    EXPECT_EQ(b.bar.Value(), 100.0);
    b.scrolls = 0;
    b.bar.setValue(100);
    EXPECT_EQ(b.scrolls, 1);

    b.bar.setMax(0);
    EXPECT_EQ(b.bar.Max(), 1.0);
    EXPECT_EQ(b.bar.Value(), 1.0);
    EXPECT_EQ(b.scrolls, 2); // lowering Max below Value moved Value first
}

TEST(Scrollbar, SavedValuesComeBackUncheckedAndAZeroMaximumDrawsSafely)
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Value"), 7.5);
    Bar b;
    b.scrolls = 0;
    b.bar.ReadProperties(bag);
    EXPECT_EQ(b.bar.Max(), 0.0);
    EXPECT_EQ(b.bar.Value(), 7.5);
    EXPECT_EQ(b.scrolls, 0);
    EXPECT_GE(b.bar.thumbTop(), 24);
    EXPECT_LE(b.bar.thumbTop() + b.bar.thumbHeight(), 348 - 24);

    PropertyBag saved;
    b.bar.setMax(100);
    b.bar.setValue(0);
    b.bar.WriteProperties(saved);
    EXPECT_TRUE(saved.contains(QStringLiteral("Max")));
    EXPECT_FALSE(saved.contains(QStringLiteral("Value")));
}

TEST(Scrollbar, ArrowStepsOnceThenRepeatsAfterTheDelay)
{
    Bar b;
    b.bar.setValue(50);
    b.bar.UserControl_MouseDown(1, 0, 8, 330); // down arrow
    EXPECT_EQ(b.bar.mode(), pcsScrollbar::PressDown);
    EXPECT_EQ(b.bar.Value(), 51.0);
    int ticks = 0;
    while (b.bar.Value() == 51.0 && ticks < 100) {
        b.bar.tmrDey_Timer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 20); // the counter starts at 0 on a fresh bar: twenty ticks of 50
    b.bar.tmrDey_Timer();
    EXPECT_EQ(b.bar.Value(), 53.0); // then every tick

    b.over = false; // the cursor leaves while the button is held
    b.bar.UserControl_MouseMove(1, 0, 30, 330);
    EXPECT_EQ(b.bar.mode(), pcsScrollbar::Idle);
    b.bar.tmrDey_Timer();
    EXPECT_FALSE(b.bar.repeating());
    EXPECT_EQ(b.bar.Value(), 53.0);

    // the next press starts from the 50 the stop left: 19 ticks to the repeat
    b.over = true;
    b.bar.UserControl_MouseUp(1, 0, 8, 10);
    b.bar.tmrDey_Timer();                     // no arrow held: the timer goes off
    b.bar.UserControl_MouseDown(1, 0, 8, 10); // up arrow
    EXPECT_EQ(b.bar.Value(), 52.0);
    ticks = 0;
    while (b.bar.Value() == 52.0 && ticks < 100) {
        b.bar.tmrDey_Timer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 19);
}

TEST(Scrollbar, TrackPressDoesNothingAndReleaseShowsHover)
{
    Bar b;
    b.bar.setValue(0);
    b.bar.UserControl_MouseDown(1, 0, 8, 200);
    EXPECT_EQ(b.bar.Value(), 0.0);
    EXPECT_EQ(b.bar.mode(), pcsScrollbar::Idle);
    b.bar.UserControl_MouseUp(1, 0, 8, 10);
    EXPECT_EQ(b.bar.mode(), pcsScrollbar::OverUp);
    EXPECT_EQ(b.bar.image().pixel(3, 12), Skins::scrollBar().pixel(16 + 3, 12));
    b.over = false;
    b.bar.tmrOver_Timer();
    EXPECT_EQ(b.bar.mode(), pcsScrollbar::Idle);
    EXPECT_FALSE(b.bar.watchingLeave());
}

TEST(Scrollbar, DraggingTheThumb)
{
    Bar b;
    b.bar.setValue(50); // thumb at 159
    b.bar.UserControl_MouseDown(1, 0, 8, 170);
    ASSERT_EQ(b.bar.mode(), pcsScrollbar::Dragging);
    b.bar.UserControl_MouseMove(1, 0, 30, 171); // off to the side: the drag goes on
    EXPECT_NEAR(b.bar.Value(), 50.37037, 1e-9); // (171 - 35) / 270 x 100, five decimals
    b.bar.UserControl_MouseMove(1, 0, 8, -40);
    EXPECT_EQ(b.bar.Value(), 0.0);
    b.bar.UserControl_MouseMove(1, 0, 8, 900);
    EXPECT_EQ(b.bar.Value(), 100.0);
    b.bar.UserControl_MouseUp(1, 0, 8, 900);
    EXPECT_NE(b.bar.mode(), pcsScrollbar::Dragging);
}

TEST(Scrollbar, KeysAndWheelStepByOne)
{
    Bar b;
    b.bar.setValue(10);
    b.bar.cb_Click(0);
    EXPECT_EQ(b.bar.Value(), 9.0);
    b.bar.cb_Click(2);
    b.bar.cb_Click(2);
    EXPECT_EQ(b.bar.Value(), 11.0);
    b.bar.cb_Click(1);
    EXPECT_EQ(b.bar.Value(), 11.0);
}

// The keys and the wheel as they arrive at the bar: the arrow keys step by one
// in their direction, the wheel by one a notch (rolled away from the user it
// moves up, as the Up key does), and anything else leaves the value alone.
TEST(Scrollbar, KeyAndWheelEventsStepInTheirDirection)
{
    auto key = [](QWidget& w, int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &press);
    };
    auto wheel = [](QWidget& w, int delta) {
        QWheelEvent event(QPointF(8, 100), QPointF(8, 100), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&w, &event);
    };
    struct Case {
        const char* name;
        std::function<void(QWidget&)> input;
        double value;
        int scrolls;
    };
    const Case cases[] = {
        {"Up key", [&](QWidget& w) { key(w, Qt::Key_Up); }, 9, 1},
        {"Down key", [&](QWidget& w) { key(w, Qt::Key_Down); }, 11, 1},
        {"Left key", [&](QWidget& w) { key(w, Qt::Key_Left); }, 10, 0},
        {"wheel away from the user", [&](QWidget& w) { wheel(w, 120); }, 9, 1},
        {"wheel towards the user", [&](QWidget& w) { wheel(w, -120); }, 11, 1},
        {"two notches at once", [&](QWidget& w) { wheel(w, -240); }, 12, 2},
        {"two half notches",
         [&](QWidget& w) {
             wheel(w, 60);
             wheel(w, 60);
         },
         9, 1},
    };
    for (const Case& c : cases) {
        Bar b;
        b.bar.setValue(10);
        b.scrolls = 0;
        c.input(b.bar);
        EXPECT_EQ(b.bar.Value(), c.value) << c.name;
        EXPECT_EQ(b.scrolls, c.scrolls) << c.name;
    }
}

// Mouse events as the window system delivers them reach the press, move and
// release handling with the button that changed (press, release) or the
// buttons held (move).
TEST(Scrollbar, RealMouseEventsDriveTheArrowsAndTheThumb)
{
    auto send = [](QWidget& w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPointF pos) {
        QMouseEvent event(type, pos, w.mapToGlobal(pos), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &event);
    };
    Bar b;
    b.bar.setValue(50);
    send(b.bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(8, 340));
    EXPECT_EQ(b.bar.mode(), pcsScrollbar::PressDown);
    EXPECT_EQ(b.bar.Value(), 51.0);
    send(b.bar, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPointF(8, 340));
    EXPECT_EQ(b.bar.mode(), pcsScrollbar::OverDown);
    EXPECT_EQ(b.bar.Value(), 51.0);

    send(b.bar, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPointF(8, 10));
    EXPECT_EQ(b.bar.mode(), pcsScrollbar::OverUp); // only the left button presses an arrow
    EXPECT_EQ(b.bar.Value(), 51.0);
    send(b.bar, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPointF(8, 10));

    const int grab = b.bar.thumbTop() + 5;
    send(b.bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(8, grab));
    ASSERT_EQ(b.bar.mode(), pcsScrollbar::Dragging);
    send(b.bar, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPointF(8, 24 + 5 + 135));
    EXPECT_EQ(b.bar.Value(), 50.0); // thumb top 159 of 24 .. 294
    send(b.bar, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPointF(8, 164));
    EXPECT_NE(b.bar.mode(), pcsScrollbar::Dragging);
}

} // namespace
