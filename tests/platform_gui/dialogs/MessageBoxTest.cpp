/*
 * Exercises QtMessageBoxes under a running QApplication. Before each blocking call, a test arms a
 * zero-delay timer whose callback runs once the modal box's own event loop is going. The callback
 * finds the visible QMessageBox among the top-level widgets, records what it shows, and then
 * clicks a button or sends Enter so the call returns. The tests check how buttons map to results
 * and captions, how the icon picks a default title, that text is shown as plain text, which button
 * Enter chooses, where the box is placed, and that a growing text updates the open box.
 */
#include "platform/gui/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

using namespace mipo::platform;

namespace {

// Clicks the button with this caption in the box that opens next, noting its title and text.
struct Clicker {
    // Each box the shot finds overwrites these fields, so after a call they describe the last
    // visible box.
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QStringList captions;
    void clickNext(const QString& caption)
    {
        // The zero-delay shot only fires after show() enters the box's modal loop, so clickNext
        // must be called just before the blocking call it answers; each call arms exactly one
        // shot.
        QTimer::singleShot(0, [this, caption] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                title = box->windowTitle();
                text = box->text();
                format = box->textFormat();
                // Cleared so that captions of an earlier box do not mix with this one's.
                captions.clear();
                for (QAbstractButton* b : box->buttons())
                    captions << b->text();
                // A separate pass, because clicking closes the box and all captions must be
                // gathered first; if no caption matches, nothing is clicked.
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == caption)
                        b->click();
            }
        });
    }
};

TEST(QtMessageBoxes, ButtonsAnswerAndTheTitleDefaultsToTheApplications)
{
    QtMessageBoxes boxes;
    Clicker c;
    struct Case {
        MsgButtons buttons;
        const char* click;
        MsgResult expected;
        QStringList captions;
    };
    const Case cases[] = {
        {MsgButtons::Ok, "确定", MsgResult::Ok, {QStringLiteral("确定")}},
        {MsgButtons::OkCancel, "取消", MsgResult::Cancel, {QStringLiteral("确定"), QStringLiteral("取消")}},
        {MsgButtons::YesNo, "否(&N)", MsgResult::No, {QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}},
        {MsgButtons::YesNoCancel,
         "是(&Y)",
         MsgResult::Yes,
         {QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"), QStringLiteral("取消")}},
    };
    // One Clicker serves every case; it arms one shot per call, and afterwards its fields hold
    // what that case's box showed.
    for (const Case& k : cases) {
        c.clickNext(QString::fromUtf8(k.click));
        EXPECT_EQ(boxes.show(QStringLiteral("是否要设置文件关联？"), QString(), k.buttons, MsgIcon::Question), k.expected)
            << k.click;
        EXPECT_EQ(c.title, applicationTitle());
        EXPECT_EQ(c.text, QStringLiteral("是否要设置文件关联？"));
        // Both lists are sorted so only the set of captions is compared, not the order in which
        // the box lays them out.
        QStringList sorted = c.captions;
        sorted.sort();
        QStringList expected = k.captions;
        expected.sort();
        EXPECT_EQ(sorted, expected);
    }
    // A box that tells of a failure says so in its title too, unless it has one of its own.
    const struct {
        MsgIcon icon;
        QString title;
        QString shown;
    } titles[] = {
        {MsgIcon::Exclamation, QString(), QStringLiteral("警告")},
        {MsgIcon::Critical, QString(), QStringLiteral("错误")},
        {MsgIcon::Information, QString(), applicationTitle()},
        {MsgIcon::None, QString(), applicationTitle()},
        {MsgIcon::Exclamation, QStringLiteral("derever - 警告"), QStringLiteral("derever - 警告")},
        {MsgIcon::Critical, QStringLiteral("Error"), QStringLiteral("Error")},
    };
    // With an empty title, Exclamation and Critical get a title of their own while Information and
    // None fall back to applicationTitle(); a title that is given is kept as it is.
    for (const auto& t : titles) {
        c.clickNext(QStringLiteral("确定"));
        boxes.show(QStringLiteral("保存失败！"), t.title, MsgButtons::Ok, t.icon);
        EXPECT_EQ(c.title, t.shown) << int(t.icon);
    }

    // A name from a file or an address is shown as it is, never as markup.
    const QString named = QStringLiteral("“<b>x</b><img src=x>.zip”是一个文件，在线页面只显示网页，不保存文件。");
    c.clickNext(QStringLiteral("确定"));
    boxes.show(named, QString(), MsgButtons::Ok, MsgIcon::Information);
    EXPECT_EQ(c.text, named);
    // Comparing the text alone would pass under rich text as well, so the format is checked to
    // show the tags appear as characters.
    EXPECT_EQ(c.format, Qt::PlainText);
}

// Presses Enter in the box that opens next.
void pressEnterInNextBox()
{
    // Only a key press is sent, no release; the test relies on the box answering Return from its
    // press handler with the preselected button.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &press);
        }
    });
}

TEST(QtMessageBoxes, EnterAnswersWithThePreselectedButton)
{
    QtMessageBoxes boxes;
    const struct {
        MsgButtons buttons;
        MsgDefault preselected;
        MsgResult expected;
    } cases[] = {
        {MsgButtons::YesNo, MsgDefault::Button1, MsgResult::Yes},
        {MsgButtons::YesNo, MsgDefault::Button2, MsgResult::No},
        {MsgButtons::OkCancel, MsgDefault::Button2, MsgResult::Cancel},
        {MsgButtons::YesNoCancel, MsgDefault::Button3, MsgResult::Cancel},
    };
    // MsgDefault counts buttons in the order the MsgButtons value names them, so Button2 of
    // OkCancel is Cancel and Button3 of YesNoCancel is Cancel.
    for (const auto& c : cases) {
        pressEnterInNextBox();
        EXPECT_EQ(boxes.showWithDefault(QStringLiteral("是否重设？"), QString(), c.buttons, MsgIcon::Question, c.preselected),
                  c.expected)
            << int(c.buttons) << " preselecting " << int(c.preselected);
    }
    // The plain call keeps the first button preselected.
    pressEnterInNextBox();
    EXPECT_EQ(boxes.show(QStringLiteral("是否重设？"), QString(), MsgButtons::YesNo, MsgIcon::Question), MsgResult::Yes);
}

// Where the box of one window's command opens while the user works in
// another: over the window whose command it answers, owned by it, and wide
// enough that a title bar with an icon and three buttons shows its title.
TEST(QtMessageBoxes, ABoxOpensOverItsOwnersWindowWithItsWholeTitle)
{
    QWidget main;
    main.setGeometry(10, 10, 600, 450); // both inside the test screen of 800 x 600
    // Made a child of main with the Dialog flag, shot is a top-level window of its own; being
    // frameless, its frame geometry equals the geometry set here, which the centring check uses.
    QWidget shot(&main, Qt::Dialog | Qt::FramelessWindowHint);
    shot.setGeometry(430, 300, 350, 280);
    auto* drop = new QPushButton(QStringLiteral("截 图"), &shot);
    // hidden is never shown, so gone is an owner whose window is not visible; its box is expected
    // over the active window, main.
    QWidget hidden;
    auto* gone = new QPushButton(&hidden);
    main.show();
    shot.show();
    main.activateWindow();
    // main is made active so that the cases with no owner or a hidden owner have a definite active
    // window distinct from shot.
    QApplication::setActiveWindow(&main);

    QtMessageBoxes boxes;
    const struct {
        const char* what;
        const QObject* owner;
        const char* title;
        QWidget* expected;
    } cases[] = {
        {"a control of an inactive window", drop, "m", &shot},
        {"the window itself", &shot, "询问", &shot},
        {"no owner: the active window", nullptr, "mipoview", &main},
        {"an owner whose window is hidden", gone, "警告", &main},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* window = nullptr;
        QRect place;
        // Capturing by reference is sound here because the shot runs inside ask(), while window
        // and place of this iteration are still alive.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                // The top-level window of the box's parent is taken, so a parent that is any
                // widget inside shot still counts as shot.
                window = box->parentWidget() ? box->parentWidget()->window() : nullptr;
                place = box->frameGeometry();
                box->buttons().value(0)->click();
            }
        });
        boxes.ask({QStringLiteral("暂不支持你所选的文件格式，谢谢！"), QString::fromUtf8(c.title), MsgButtons::Ok,
                   MsgIcon::None, MsgDefault::Button1, c.owner});
        EXPECT_EQ(window, c.expected);
        // The centres may differ by at most 2 pixels summed over x and y; for example, a box
        // centre of (401,300) against (400,301) gives 2 and passes.
        const QPoint offCentre = place.center() - c.expected->frameGeometry().center();
        EXPECT_LE(offCentre.manhattanLength(), 2) << place.x() << "," << place.y();
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The width must be at least the bold title's advance plus 120 pixels, the room allowed
        // for an icon and three title-bar buttons; even the one-letter title "m" needs 120 plus
        // its width.
        EXPECT_GE(place.width(), QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(c.title)) + 120) << place.width();
    }
}

// A box whose text grows while it is open (one naming every address refused
// while it is up) shows each new text whole and stays over its window.
TEST(QtMessageBoxes, AGrowingTextShowsInTheOpenBoxWhichStaysOverItsWindow)
{
    QWidget main;
    main.setGeometry(100, 80, 600, 450);
    main.show();
    QtMessageBoxes boxes;
    MsgText text(QStringLiteral("已有 10 个网址在等待解析，这个网址没有加入：\nhttp://v.test/a.htm"));
    const QString grown = QStringLiteral("已有 10 个网址在等待解析，这些网址没有加入：\nhttp://v.test/a.htm\n"
                                         "http://v.test/b.htm\nhttp://v.test/a-much-longer-address/of/a/page.htm");
    struct Seen {
        QString text;
        QRect place;
    };
    std::vector<Seen> seen;
    // The shot reads the box twice around one setText, so seen gets exactly two entries when a box
    // is found; with none it returns early and the size assertion reports it.
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                box = b;
        if (!box)
            return;
        seen.push_back({box->text(), box->frameGeometry()});
        // No events are processed before the second reading, so the test expects setText on the
        // MsgText given as growingText to update the open box's text and size at once.
        text.setText(grown);
        seen.push_back({box->text(), box->frameGeometry()});
        box->buttons().value(0)->click();
    });
    MsgRequest request;
    request.growingText = &text;
    request.owner = &main;
    EXPECT_EQ(boxes.ask(request), MsgResult::Ok);
    // ASSERT stops the test before seen[1] is indexed when fewer than two readings were taken.
    ASSERT_EQ(seen.size(), 2u) << "no box";
    EXPECT_EQ(seen[0].text, QStringLiteral("已有 10 个网址在等待解析，这个网址没有加入：\nhttp://v.test/a.htm"));
    EXPECT_EQ(seen[1].text, grown);
    EXPECT_GT(seen[1].place.height(), seen[0].place.height()) << "the box did not grow with its text";
    for (const Seen& s : seen) {
        // Both readings, before and after the text grew, must stay centred on main.
        const QPoint offCentre = s.place.center() - main.frameGeometry().center();
        EXPECT_LE(offCentre.manhattanLength(), 2) << "box at " << s.place.x() << "," << s.place.y();
    }
}

} // namespace
