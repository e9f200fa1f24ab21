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

// A button of the own page on the screen, clicked with the mouse; false
// when there is not exactly one: its offer (重新提交, or 返回上一页 where that
// is what it offers), or the way back offered beside a form's offer.
enum class OwnButton { Offer, Beside };
inline bool clickOwnButton(mipo::platform::WebEnginePane* pane, OwnButton which)
{
    const QString selector = which == OwnButton::Offer ? QStringLiteral(".again:not(.beside)") : QStringLiteral(".again.beside");
    const QVariantList at =
        runScript(pane,
                  QStringLiteral("(function() {"
                                 "  var shown = [].filter.call(document.querySelectorAll('%1'),"
                                 "                             function(e) { return e.offsetParent !== null; });"
                                 "  if (shown.length !== 1) return null;"
                                 "  var r = shown[0].getBoundingClientRect();"
                                 "  return [r.left + r.width / 2, r.top + r.height / 2];"
                                 "})()")
                      .arg(selector))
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

inline bool clickOffer(mipo::platform::WebEnginePane* pane)
{
    return clickOwnButton(pane, OwnButton::Offer);
}
