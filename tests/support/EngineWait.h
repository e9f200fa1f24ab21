#pragma once

// Waiting on the web engine in tests: pages load and scripts answer from
// the engine's own processes, so a test lets events run until they have.
#include "platform/webengine/WebEnginePane.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

// Lets events run until the condition holds (true) or the time is up (false).
inline bool waitFor(const std::function<bool()>& done, int ms = 45000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// A script's result in a pane's page, waited for.
inline QVariant runScript(mipo::platform::WebEnginePane* pane, const QString& script)
{
    QVariant result;
    bool answered = false;
    pane->view()->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        answered = true;
    });
    waitFor([&] { return answered; });
    return result;
}
