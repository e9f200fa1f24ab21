#pragma once

// Waiting on the web engine in tests: pages load and scripts answer from
// the engine's own processes, so a test lets events run until they have.
#include "platform/webengine/WebEnginePane.h"
#include "support/WaitUntil.h"

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

// A script's result in a pane's page, waited for.
inline QVariant runScript(mipo::platform::WebEnginePane* pane, const QString& script)
{
    QVariant result;
    bool answered = false;
    pane->view()->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        answered = true;
    });
    waitUntil([&] { return answered; }, 45000);
    return result;
}

// Lets everything run for a fixed spell, for counting what the panes ask
// of a site in it.
inline void letRun(int ms)
{
    waitUntil([] { return false; }, ms);
}
