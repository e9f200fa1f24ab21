#include "platform/gui/ShutDown.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace mipo::platform {

namespace {

bool shuttingDown = false;

// Dialogs answer "cancel", which ends their modal loops; menus just close.
void closeOpenDialogs(QWidget* mainWindow)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == mainWindow || !w->isVisible())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else if (qobject_cast<QMenu*>(w))
            w->close();
    }
}

} // namespace

void ShutDown::request(QWidget* mainWindow)
{
    const bool again = std::exchange(shuttingDown, true);
    closeOpenDialogs(mainWindow);
    if (mainWindow)
        mainWindow->close();
    if (again)
        return;
    // A dialog opened after this, by code that does not ask requested(), is
    // closed at the next sweep; the sweeps end with the application.
    auto* sweep = new QTimer(QCoreApplication::instance());
    sweep->setInterval(50);
    QObject::connect(sweep, &QTimer::timeout, sweep, [window = QPointer<QWidget>(mainWindow)] { closeOpenDialogs(window); });
    sweep->start();
}

bool ShutDown::requested()
{
    return shuttingDown;
}

} // namespace mipo::platform
