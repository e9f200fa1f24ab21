#pragma once

// What the tests of the real web panes share: a window holding panes, and
// what a pane shows.
#include "platform/webengine/WebEnginePane.h"
#include "support/EngineWait.h"
#include "support/PaneClock.h"

#include <QWidget>

inline QString shownText(mipo::platform::WebEnginePane* pane)
{
    return runScript(pane, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

// A shown window holding the engine's panes, each placed where the test
// puts it (as the program's window places the tree, the user band and the
// main pane). Their waits before asking again are the plain ones, without
// the random variation.
class PaneHost {
public:
    explicit PaneHost(QSize size, int answerMs = mipo::platform::WebEnginePane::kAnswerMs)
    {
        factory_.retryDraw = [] { return 0.5; };
        factory_.answerMs = answerMs;
        host_.resize(size);
        host_.show();
    }
    QWidget& window() { return host_; }
    mipo::platform::WebEnginePane* pane(const QString& name, const QRect& place)
    {
        auto* pane = static_cast<mipo::platform::WebEnginePane*>(factory_.create(name, &host_));
        pane->setGeometry(place);
        pane->show();
        return pane;
    }

private:
    QWidget host_;
    mipo::platform::WebEnginePaneFactory factory_;
};

inline const QByteArray kLoginBody = "username=me&password=pw";
inline const QByteArray kFormHeaders = "Content-Type: application/x-www-form-urlencoded\r\n";

// The pane has loaded a page of the site whose text starts so.
inline bool showsSitePage(mipo::platform::WebEnginePane* pane, const QString& text)
{
    return waitUntil([&] { return shownText(pane).startsWith(text); }, 45000);
}

// Sends the page's form of that id, as a script of the page does.
inline void submitForm(mipo::platform::WebEnginePane* pane, const char* id)
{
    pane->view()->page()->runJavaScript(QStringLiteral("document.getElementById('%1').submit()").arg(QLatin1String(id)));
}
