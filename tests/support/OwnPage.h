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

// A button of the own page on the screen, clicked with the mouse: the
// page's one button (false when it shows none or more than one), or, on a
// page that shows two, its offer (重新提交) or the way back offered beside
// it (false when that one is not there exactly once). clicks: that many
// clicks in a row at the same place, as a hasty user makes them.
enum class OwnButton { Only, Offer, Beside };
inline bool clickOwnButton(mipo::platform::WebEnginePane* pane, OwnButton which, int clicks = 1)
{
    const QString selector = which == OwnButton::Only ? QStringLiteral(".again")
        : which == OwnButton::Offer                   ? QStringLiteral(".again:not(.beside)")
                                                      : QStringLiteral(".again.beside");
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
    for (int i = 0; i < clicks; ++i) {
        QTest::mousePress(surface, Qt::LeftButton, {}, point);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, point);
    }
    return true;
}

// The own page's one button; false when it shows none or more than one.
inline bool clickOffer(mipo::platform::WebEnginePane* pane)
{
    return clickOwnButton(pane, OwnButton::Only);
}
