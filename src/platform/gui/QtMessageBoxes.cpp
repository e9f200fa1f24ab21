#include "platform/gui/QtMessageBoxes.h"

#include "platform/gui/ShutDown.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace mipo::platform {

namespace {

// The answer of a box closed without a button: its own escape answer.
MsgResult escapeAnswer(MsgButtons buttons)
{
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    if (buttons == MsgButtons::YesNo)
        return MsgResult::No;
    return MsgResult::Cancel;
}

} // namespace

MsgResult QtMessageBoxes::show(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon)
{
    return showWithDefault(text, title, buttons, icon, MsgDefault::Button1);
}

MsgResult QtMessageBoxes::showWithDefault(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon,
                                          MsgDefault defaultButton)
{
    // The program is ending: nobody is there to answer.
    if (ShutDown::requested())
        return escapeAnswer(buttons);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // Chinese captions on the buttons, whatever the system language.
    auto add = [&box](const char* caption, QMessageBox::ButtonRole role) {
        return box.addButton(QString::fromUtf8(caption), role);
    };
    QAbstractButton* ok = nullptr;
    QAbstractButton* cancel = nullptr;
    QAbstractButton* yes = nullptr;
    QAbstractButton* no = nullptr;
    switch (buttons) {
    case MsgButtons::Ok:
        ok = add("确定", QMessageBox::AcceptRole);
        box.setEscapeButton(ok);
        break;
    case MsgButtons::OkCancel:
        ok = add("确定", QMessageBox::AcceptRole);
        cancel = add("取消", QMessageBox::RejectRole);
        break;
    case MsgButtons::YesNo:
        yes = add("是(&Y)", QMessageBox::YesRole);
        no = add("否(&N)", QMessageBox::NoRole);
        break;
    case MsgButtons::YesNoCancel:
        yes = add("是(&Y)", QMessageBox::YesRole);
        no = add("否(&N)", QMessageBox::NoRole);
        cancel = add("取消", QMessageBox::RejectRole);
        break;
    }
    const QList<QAbstractButton*> inOrder = [&] {
        QList<QAbstractButton*> list;
        for (QAbstractButton* b : {ok, yes, no, cancel})
            if (b)
                list << b;
        return list;
    }();
    const qsizetype preselected = defaultButton == MsgDefault::Button3 ? 2 : defaultButton == MsgDefault::Button2 ? 1 : 0;
    if (auto* button = qobject_cast<QPushButton*>(inOrder.value(preselected, inOrder.value(0))))
        box.setDefaultButton(button);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == yes)
        return MsgResult::Yes;
    if (clicked && clicked == no)
        return MsgResult::No;
    if (clicked && clicked == ok)
        return MsgResult::Ok;
    if (clicked && clicked == cancel)
        return MsgResult::Cancel;
    // Closed by the window manager, or by the program's end.
    return escapeAnswer(buttons);
}

} // namespace mipo::platform
