#pragma once

// The program's own page in a web pane, as the tests see it: what it offers
// in place of what the site did not give, and a click on its button.
#include "support/EngineWait.h"

#include <QPoint>
#include <QTest>
#include <QVariantList>

// The offer by the page's own name for it ("comes-back", "resending",
// "send-again", "go-back", "not-sent", "form-result", "site-error"); "" while the pane
// shows a page of the site.
inline QString ownOffer(mipo::platform::WebEnginePane* pane)
{
    return runScript(pane, QStringLiteral("document.documentElement.dataset.offer || ''")).toString();
}

// The own page's button on the screen, clicked with the mouse; false when
// there is not exactly one.
inline bool clickOffer(mipo::platform::WebEnginePane* pane)
{
    const QVariantList at =
        runScript(pane, QStringLiteral("(function() {"
                                       "  var shown = [].filter.call(document.querySelectorAll('.again'),"
                                       "                             function(e) { return e.offsetParent !== null; });"
                                       "  if (shown.length !== 1) return null;"
                                       "  var r = shown[0].getBoundingClientRect();"
                                       "  return [r.left + r.width / 2, r.top + r.height / 2];"
                                       "})()"))
            .toList();
    QWidget* surface = pane->view()->focusProxy();
    if (at.size() != 2 || !surface)
        return false;
    const QPoint point(at[0].toInt(), at[1].toInt());
    QTest::mouseMove(surface, point);
    QTest::mousePress(surface, Qt::LeftButton, {}, point);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, point);
    return true;
}
