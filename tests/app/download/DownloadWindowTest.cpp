// The download window: its painting and placement, the bar during a run,
// and the interrupt question.
#include "app/download/frmDnLoad.h"
#include "app/download/qorDnLoad.h"
#include "app/settings/AppSettings.h"
#include "app/window/DragArea.h"
#include "controls/Xp_ProgressBar.h"
#include "support/ScriptedMessageBoxes.h"
#include "web/DownloadDoubles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mipo::app;
using mipo::platform::MsgButtons;
using mipo::platform::MsgDefault;
using mipo::platform::MsgResult;
using mipo::web::doubles::ScriptedFetcher;

// Each case fills a 40 by 40 image with the sentinel, paints from x = 2 to x = 30 between y1 and
// y2, and then checks the listed rows at both end columns. A row that still holds the sentinel was
// not painted. In the h = 1 case, rows 5 and 6 are both painted and row 7 is not, so y2 itself is
// painted. In the reversed case the white is at the top (17) and the band colour is at the bottom
// (31).
TEST(DrawGradientTest, RowsPainted)
{
    // The gradient never paints this colour, so any pixel that still has it was left untouched.
    const QColor sentinel(1, 2, 3);
    const QColor band(175, 177, 166);
    const QColor white(255, 255, 255);
    const struct {
        const char* what;
        int y1, y2;
        bool reversed;
        QList<QPair<int, QColor>> rows; // y and its colour; the row after the last stays untouched
    } cases[] = {
        {"h = 0 paints nothing", 5, 5, false, {{5, sentinel}}},
        {"h = 1 paints two rows", 5, 6, false, {{5, band}, {6, white}, {7, sentinel}}},
        {"h = 16", 0, 16, false, {{0, band}, {4, QColor(195, 196, 188)}, {16, white}, {17, sentinel}}},
        {"reversed", 17, 31, true, {{16, sentinel}, {17, white}, {31, band}, {32, sentinel}}},
    };
    for (const auto& c : cases) {
        // A fresh image for each case, so what one case paints cannot satisfy the checks of the
        // next.
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(sentinel);
        {
            // The painter lives only inside this block, so its drawing is finished before the
            // pixels are read below.
            QPainter p(&image);
            // The arguments are the band colour's components, the direction, x1 = 2, y1, x2 = 30
            // and y2. Row 4 of the h = 16 case expects a colour between the band and white.
            DrawGradient(p, band.red(), band.green(), band.blue(), c.reversed, 2, c.y1, 30, c.y2);
        }
        for (const auto& [y, colour] : c.rows) {
            EXPECT_EQ(image.pixelColor(2, y), colour) << c.what << " row " << y;
            EXPECT_EQ(image.pixelColor(30, y), colour) << c.what << " row " << y;
        }
        // Column 1 lies just left of x1 = 2 and must keep the sentinel, so painting starts at x1
        // and not one column earlier.
        EXPECT_EQ(image.pixelColor(1, c.y1), sentinel) << c.what << ": nothing left of x1";
    }
}

// The place is the area's right and bottom edges minus the size. For the second area: 100 + 800 −
// 345 = 555 and 30 + 570 − 95 = 505.
TEST(DrawGradientTest, BottomRightOfTheWorkArea)
{
    EXPECT_EQ(BottomRightPlace(QRect(0, 0, 1280, 1000), QSize(345, 95)), QPoint(935, 905));
    EXPECT_EQ(BottomRightPlace(QRect(100, 30, 800, 570), QSize(345, 95)), QPoint(555, 505));
    // With no screen given, the work area is the empty rectangle.
    EXPECT_EQ(GetWorkArea(nullptr), QRect());
}

namespace {

class DownloadWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Every target path comes from this folder, so a folder that failed to be made would make
        // each test meaningless.
        ASSERT_TRUE(dir.isValid());
        settings.setNetOnline(true);
        auto owned = std::make_unique<ScriptedFetcher>();
        // The raw pointer is taken before ownership moves into the window. It stays usable only
        // while the window lives.
        fetcher = owned.get();
        window = std::make_unique<frmDnLoad>(settings, nullptr, std::move(owned));
        // A fixed area makes the placement predictable: test 94 expects (1024 − 345, 700 − 95) =
        // (679, 605).
        window->setWorkArea(QRect(0, 0, 1024, 700));
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString title() const { return window->findChild<QLineEdit*>(QStringLiteral("txtTitle"))->text(); }
    mipo::controls::Xp_ProgressBar* bar() const
    {
        return window->findChild<mipo::controls::Xp_ProgressBar*>(QStringLiteral("ProgressBar1"));
    }

    QTemporaryDir dir;
    // The tests read what the window asked through shown() and texts(), and set the next reply
    // with answer().
    mipo::platform::ScopedScriptedMessageBoxes boxes;
    AppSettings settings;
    ScriptedFetcher* fetcher = nullptr;
    // Declared last, so it is destroyed before the settings, the boxes and the folder above it.
    std::unique_ptr<frmDnLoad> window;
};

} // namespace

TEST_F(DownloadWindowTest, ShownAtTheBottomRightWithTheFileAndItsProgress)
{
    const QString target = path(QStringLiteral("a.flv"));
    bool checked = false;
    // The script for "u" reports the steps 30/100 and then 60/100, ends as Done, and runs the
    // lambda during the fetch. The bar reads 30 there, so the lambda runs after the first step.
    // The checked flag proves that it ran at all.
    fetcher->scripts[QStringLiteral("u")] = {"body", {{30, 100}, {60, 100}}, mipo::platform::DownloadResult::Done, [&] {
                                                 checked = true;
                                                 EXPECT_TRUE(window->isVisible());
                                                 EXPECT_EQ(window->pos(), QPoint(1024 - 345, 700 - 95));
                                                 EXPECT_EQ(window->size(), QSize(345, 95));
                                                 EXPECT_EQ(window->windowTitle(), QStringLiteral("derever"));
                                                 EXPECT_EQ(title(), target);
                                                 EXPECT_EQ(bar()->Max(), 100);
                                                 EXPECT_EQ(bar()->Value(), 30);
                                                 const QImage& c = window->canvas();
                                                 // This pixel matches row 4 of the h = 16 gradient
                                                 // case. Row 0 is the outline, and rows 92 and 93 are
                                                 // the inner edge and the outline of the rounded
                                                 // bottom.
                                                 EXPECT_EQ(c.pixelColor(170, 4), QColor(195, 196, 188));
                                                 EXPECT_EQ(c.pixelColor(170, 0), QColor(Qt::black)) << "outline";
                                                 EXPECT_EQ(c.pixelColor(170, 17), QColor(Qt::white));
                                                 EXPECT_EQ(c.pixelColor(170, 93), QColor(Qt::black)) << "rounded outline";
                                                 EXPECT_EQ(c.pixelColor(170, 92), QColor(167, 167, 167));
                                                 EXPECT_FALSE(window->mask().contains(QPoint(0, 0))) << "rounded corner";
                                                 EXPECT_TRUE(window->mask().contains(QPoint(172, 47)));
                                             }};
    // A request is a list of fields in the form address,target,flag. After the call returns, the
    // run is over: the window is hidden, the file is written and the busy flag is clear.
    window->ShowDownLoad(QStringLiteral("u,") + target + QStringLiteral(",0"));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(settings.downBusy());
}

TEST_F(DownloadWindowTest, ProgressOutsideTheTotalShowsNoBox)
{
    // More than announced, then a smaller total, then one beyond 32 bits.
    fetcher->scripts[QStringLiteral("u")] = {
        "x", {{50, 100}, {500, 100}, {5, 10}, {qint64(3) << 32, qint64(6) << 32}}, mipo::platform::DownloadResult::Done, {}};
    QStringList logged;
    window->setLog([&](const QString& line) { logged << line; });
    window->ShowDownLoad(QStringLiteral("u,") + path(QStringLiteral("x")) + QStringLiteral(",0"));
    // If the check fails, the texts of any boxes shown are printed with it.
    EXPECT_TRUE(boxes->shown().empty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    // The bar stays within its range even when a step reports more than its total.
    EXPECT_LE(bar()->Value(), bar()->Max());
    // Exactly one line is logged, for the step that went past its total. The smaller total and the
    // wide values add no line.
    EXPECT_EQ(logged, QStringList{QStringLiteral("下载出错: 500/50/100/100\r\n")});
}

TEST_F(DownloadWindowTest, DoubleClickAsksAndOkStopsTheDownloads)
{
    const QString target = path(QStringLiteral("b.flv"));
    // During "u" the question is answered Cancel, and the download goes on. During the first "v"
    // it is answered Ok, which stops the run, so the third entry is never fetched.
    fetcher->scripts[QStringLiteral("u")] = {"body", {{1, 4}, {2, 4}, {3, 4}}, mipo::platform::DownloadResult::Done, [&] {
                                                 boxes->answer(MsgResult::Cancel);
                                                 window->Form_DblClick();
                                             }};
    fetcher->scripts[QStringLiteral("v")] = {"more", {{1, 4}, {2, 4}}, mipo::platform::DownloadResult::Done, [&] {
                                                 boxes->answer(MsgResult::Ok);
                                                 window->Form_DblClick();
                                             }};
    window->ShowDownLoad(
        QStringLiteral("u,%1,0,v,%2,0,v,%3,0,").arg(target, path(QStringLiteral("c.flv")), path(QStringLiteral("d.flv"))));

    // Two boxes were shown: one for each double click.
    ASSERT_EQ(boxes->shown().size(), 2u);
    const auto& asked = boxes->shown()[0];
    EXPECT_EQ(asked.text, QStringLiteral("是否要中断下载？（确定/取消）"));
    EXPECT_EQ(asked.title, QStringLiteral("derever - 警告"));
    EXPECT_EQ(asked.buttons, MsgButtons::OkCancel);
    // The second button, Cancel, is the default, so pressing Return does not stop the downloads.
    EXPECT_EQ(asked.defaultButton, MsgDefault::Button2);
    EXPECT_TRUE(QFileInfo::exists(target)) << "Cancel lets the download go on";
    // Only b.flv is left. The stopped c.flv left no file, and d.flv was never started.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("b.flv")});
    // The fetcher saw "u" and "v" once each. The second "v" entry, for d.flv, was dropped.
    EXPECT_EQ(fetcher->fetched, (QStringList{QStringLiteral("u"), QStringLiteral("v")}));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(settings.downBusy());
    EXPECT_TRUE(window->DownQueue().isEmpty());
}

namespace {

// Sends one mouse event with the left button as the cause or held.
void mouse(QWidget& w, QEvent::Type type, QPoint at, bool held)
{
    // Only press, release and double-click events carry the left button as their cause; moves
    // carry none. The held flag sets the buttons that are down.
    const QPointF local(at);
    QMouseEvent e(type, local, w.mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

} // namespace

TEST(DragAreaTest, ABandThatAnswersDoubleClicksLeavesThePressToThem)
{
    // A move the window manager takes at the press swallows the second click
    // of a double click (and, under openbox, the next click too): a band that
    // answers double clicks asks for the move only once the pointer has moved.
    for (const bool answersDoubleClicks : {false, true}) {
        // Each pass builds a new parent and band, so the counts of one pass do not carry into the
        // next.
        SCOPED_TRACE(answersDoubleClicks ? "answers double clicks" : "moves only");
        QWidget parent;
        int moves = 0, doubleClicks = 0;
        std::function<void()> onDoubleClick;
        if (answersDoubleClicks)
            onDoubleClick = [&] { ++doubleClicks; };
        // The first callback counts move requests. An empty std::function makes the band one that
        // only moves the window.
        DragArea band([&] { ++moves; return true; }, &parent, onDoubleClick);
        band.setGeometry(0, 0, 300, 29);

        const QPoint at(100, 10);
        mouse(band, QEvent::MouseButtonPress, at, true);
        mouse(band, QEvent::MouseButtonRelease, at, false);
        mouse(band, QEvent::MouseButtonDblClick, at, true);
        mouse(band, QEvent::MouseButtonRelease, at, false);
        EXPECT_EQ(doubleClicks, answersDoubleClicks ? 1 : 0);
        // For a band that only moves, the first press asks for the move at once. A band that
        // answers double clicks asks for none when the pointer does not move.
        EXPECT_EQ(moves, answersDoubleClicks ? 0 : 1);

        // A press and a real drag: one move either way.
        moves = 0;
        mouse(band, QEvent::MouseButtonPress, at, true);
        mouse(band, QEvent::MouseMove, at + QPoint(1, 0), true);
        mouse(band, QEvent::MouseMove, at + QPoint(40, 10), true);
        mouse(band, QEvent::MouseMove, at + QPoint(60, 10), true);
        // Three moves while the button is held still give exactly one move request.
        EXPECT_EQ(moves, 1);
        mouse(band, QEvent::MouseButtonRelease, at, false);
    }
}

TEST_F(DownloadWindowTest, ADoubleClickOnTheTitleBandAsksTheQuestion)
{
    // The test looks up the band by its object name in the window and then clicks it the way a
    // user would.
    auto* band = window->findChild<QWidget*>(QStringLiteral("imgMove"));
    ASSERT_TRUE(band);
    fetcher->scripts[QStringLiteral("u")] = {"body", {{1, 4}, {2, 4}}, mipo::platform::DownloadResult::Done, [&] {
                                                 boxes->answer(MsgResult::Ok);
                                                 mouse(*band, QEvent::MouseButtonPress, QPoint(200, 10), true);
                                                 mouse(*band, QEvent::MouseButtonRelease, QPoint(200, 10), false);
                                                 // The same press, release and double-click sequence
                                                 // as the DragArea test, sent to the real band while
                                                 // the download runs.
                                                 mouse(*band, QEvent::MouseButtonDblClick, QPoint(200, 10), true);
                                             }};
    window->ShowDownLoad(QStringLiteral("u,") + path(QStringLiteral("x.flv")) + QStringLiteral(",0"));
    // The answer is Ok, so the download stops: x.flv is never written and the window closes.
    ASSERT_EQ(boxes->texts(), QStringList{QStringLiteral("是否要中断下载？（确定/取消）")});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x.flv"))));
    EXPECT_FALSE(window->isVisible());
}
