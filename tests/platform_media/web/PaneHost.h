#pragma once

// What the tests of the real web panes share: a window holding panes, and
// what a pane shows.
#include "platform/webengine/WebEnginePane.h"
#include "support/EngineWait.h"
#include "support/PaneClock.h"

#include <QWidget>
#include <algorithm>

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
    // The user band as the online page lays it out, not browsed: the pane,
    // 557 x 57, lies 2 px up and left in a band 44 px high that cuts it off,
    // and a picture over the band covers the pane's right end.
    mipo::platform::WebEnginePane* band()
    {
        auto* strip = new QWidget(&host_);
        strip->setGeometry(5, 5, 700, 44);
        strip->show();
        auto* pane = static_cast<mipo::platform::WebEnginePane*>(factory_.create(QStringLiteral("WebBrowser3"), strip));
        pane->setGeometry(-2, -2, 557, 57);
        pane->setBrowsable(false);
        pane->show();
        auto* picture = new QWidget(strip);
        picture->setGeometry(516, 0, 41, 57);
        picture->setAutoFillBackground(true);
        picture->show();
        return pane;
    }
    // The part of a pane that the user sees, in its own coordinates: what
    // its parents leave of it, up to the first widget laid over its right end.
    static QRect seen(const QWidget* pane)
    {
        QRect part = pane->rect();
        for (const QWidget* w = pane; w->parentWidget(); w = w->parentWidget())
            part &= QRect(pane->mapFrom(w->parentWidget(), QPoint(0, 0)), w->parentWidget()->size());
        const QObjectList& siblings = pane->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(pane) + 1; i < siblings.size(); ++i) {
            auto* over = qobject_cast<QWidget*>(siblings[i]);
            if (over && over->isVisible() && over->geometry().intersects(pane->geometry()))
                part.setRight(std::min(part.right(), pane->mapFromParent(over->pos()).x() - 1));
        }
        return part;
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
