#include "platform/gui/QtMessageBoxes.h"

#include "platform/gui/ShutDown.h"
#include "platform/gui/WindowPlace.h"

#include <QApplication>
#include <QChildEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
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

// Opens every message box it watches by the program's rule: wide enough for
// its whole title and over its owner's window. It watches the boxes of our
// own and, through the window that raises them, those of Qt's own dialogs.
class BoxOpener : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && watched == parent())
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        else if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched); box && box->isWindow())
                open(*box);
        return false;
    }

private:
    // Called as the box is shown, before the box's own show handling.
    static void open(QMessageBox& box)
    {
        // The box sets its own fixed size from its layout whenever the layout
        // asks, on showing and again once its buttons have settled: a size
        // set from outside lasts only until then. So the width goes into the
        // layout, as a strut across the whole box.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
            const QMargins margins = grid->contentsMargins() + box.contentsMargins();
            const int width = std::max(0, QtMessageBoxes::widthForTitle(box.windowTitle()) - margins.left() - margins.right());
            if (TitleStrut* strut = strutOf(*grid)) {
                strut->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
                grid->invalidate();
            } else {
                grid->addItem(new TitleStrut(width), grid->rowCount(), 0, 1, grid->columnCount());
            }
        }
        // The box lays itself out now, so that it is placed at its final size.
        QEvent layout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(&box, &layout);
        openOverParent(box);
    }

    class TitleStrut : public QSpacerItem {
    public:
        explicit TitleStrut(int wide)
            : QSpacerItem(wide, 0, QSizePolicy::Fixed, QSizePolicy::Fixed)
        {
        }
    };

    // The strut of a box shown before.
    static TitleStrut* strutOf(QGridLayout& grid)
    {
        for (int i = 0; i < grid.count(); ++i)
            if (auto* strut = dynamic_cast<TitleStrut*>(grid.itemAt(i)->spacerItem()))
                return strut;
        return nullptr;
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
    // The title bar shows the title in bold beside an icon and up to three
    // buttons; leave room for those, the bar's own margins, and the
    // application's name after the title, which Qt adds there once the
    // application has a display name: the rule holds with one or without.
    QString shown = title;
    const QString application = QGuiApplication::applicationDisplayName();
    if (!application.isEmpty() && shown != application)
        shown += QStringLiteral(" \u2014 ") + application;
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(shown) + 160;
}

void QtMessageBoxes::openBoxesOf(QWidget& window)
{
    window.installEventFilter(new BoxOpener(&window));
}

MsgResult QtMessageBoxes::ask(const MsgRequest& request)
{
    // The program is ending: nobody is there to answer.
    if (ShutDown::requested())
        return escapeAnswer(request.buttons);
    QMessageBox box(ownerWindow(request.owner));
    BoxOpener opener;
    box.installEventFilter(&opener);
    box.setWindowTitle(request.title.isEmpty() ? applicationTitle() : request.title);
    // Texts from files and the network are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.shownText());
    if (request.growingText) {
        // The box takes its new size at once; it stays over its window.
        QObject::connect(request.growingText, &MsgText::changed, &box, [&box](const QString& text) {
            box.setText(text);
            openOverParent(box);
        });
    }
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
