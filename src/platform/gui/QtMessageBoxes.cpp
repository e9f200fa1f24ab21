#include "platform/gui/QtMessageBoxes.h"

#include "platform/gui/ShutDown.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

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

QWidget* shownWindowOf(const QObject* object)
{
    for (; object; object = object->parent()) {
        if (const auto* widget = qobject_cast<const QWidget*>(object)) {
            QWidget* window = widget->window();
            return window->isVisible() && !window->isMinimized() ? window : nullptr;
        }
    }
    return nullptr;
}

// A box that opens over its owner's window: the size is known only once the
// box has laid itself out for showing, so the place is set then, before the
// window system sees it.
class OwnedBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const int wanted = QtMessageBoxes::widthForTitle(windowTitle());
        if (width() < wanted) {
            const int height = layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(wanted) : this->height();
            setFixedSize(wanted, std::max(height, this->height()));
        }
        if (QWidget* over = parentWidget() ? parentWidget()->window() : nullptr) {
            QRect place(QPoint(0, 0), frameGeometry().size());
            place.moveCenter(over->frameGeometry().center());
            if (const QScreen* screen = over->screen()) {
                const QRect area = screen->availableGeometry();
                place.moveLeft(std::clamp(place.left(), area.left(), std::max(area.left(), area.right() - place.width() + 1)));
                place.moveTop(std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() - place.height() + 1)));
            }
            move(place.topLeft());
        }
    }
};

} // namespace

QWidget* QtMessageBoxes::ownerWindow(const QObject* owner)
{
    if (QWidget* window = shownWindowOf(owner))
        return window;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowType() == Qt::Window && w->isVisible() && !w->isMinimized())
            return w;
    return nullptr;
}

int QtMessageBoxes::widthForTitle(const QString& title)
{
    // The title bar shows the title followed by the application's name, as
    // Qt hands it to the window manager, in bold, beside an icon and up to
    // three buttons; leave room for those and the bar's own margins.
    QString shown = title;
    const QString application = QGuiApplication::applicationDisplayName();
    if (!application.isEmpty() && shown != application)
        shown += QStringLiteral(" \u2014 ") + application;
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(shown) + 160;
}

MsgResult QtMessageBoxes::ask(const MsgRequest& request)
{
    // The program is ending: nobody is there to answer.
    if (ShutDown::requested())
        return escapeAnswer(request.buttons);
    OwnedBox box(ownerWindow(request.owner));
    box.setWindowTitle(request.title.isEmpty() ? applicationTitle() : request.title);
    // Texts from files and the network are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    switch (request.icon) {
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
    switch (request.buttons) {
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
    const MsgDefault defaultButton = request.defaultButton;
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
    return escapeAnswer(request.buttons);
}

} // namespace mipo::platform
