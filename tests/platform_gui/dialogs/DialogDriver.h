#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>

// Acts on the file dialog that opens next, as a person would.
inline void whenDialogOpens(std::function<void(QFileDialog*)> act, int attempts = 100)
{
    // The first look comes as soon as the dialog's own loop runs.
    QTimer::singleShot(attempts == 100 ? 0 : 50, qApp, [act, attempts] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                act(d);
                return;
            }
        if (attempts > 0)
            whenDialogOpens(act, attempts - 1);
    });
}
