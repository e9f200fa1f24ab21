#include "platform/gui/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace mipo::platform;

namespace {

// Clicks the button with this caption in the box that opens next, noting its title and text.
struct Clicker {
    QString title, text;
    QStringList captions;
    void clickNext(const QString& caption)
    {
        QTimer::singleShot(0, [this, caption] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                title = box->windowTitle();
                text = box->text();
                captions.clear();
                for (QAbstractButton* b : box->buttons())
                    captions << b->text();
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
    for (const Case& k : cases) {
        c.clickNext(QString::fromUtf8(k.click));
        EXPECT_EQ(boxes.show(QStringLiteral("是否要设置文件关联？"), QString(), k.buttons, MsgIcon::Question), k.expected)
            << k.click;
        EXPECT_EQ(c.title, applicationTitle());
        EXPECT_EQ(c.text, QStringLiteral("是否要设置文件关联？"));
        QStringList sorted = c.captions;
        sorted.sort();
        QStringList expected = k.captions;
        expected.sort();
        EXPECT_EQ(sorted, expected);
    }
    c.clickNext(QStringLiteral("确定"));
    boxes.show(QStringLiteral("x"), QStringLiteral("警告"), MsgButtons::Ok, MsgIcon::Exclamation);
    EXPECT_EQ(c.title, QStringLiteral("警告"));
}

// Presses Enter in the box that opens next.
void pressEnterInNextBox()
{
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

} // namespace
