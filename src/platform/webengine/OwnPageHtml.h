#pragma once

#include "platform/PaneFailures.h"

#include <QString>
#include <QWebEngineScript>

namespace mipo::platform {

// The page of the program's own that a web pane shows where the site gave
// none: its texts, its markup and how it is written over the engine's page.

// The page for one kind, its button shown only where it leads somewhere
// (a way back needs an entry before, or a pane not browsed); a form the
// pane sends itself also offers the way back beside, where there is one.
// status fills in the site's error.
// Its root carries the kind's name for whoever reads it (data-offer:
// "comes-back", "resending", "send-again", "go-back", "not-sent",
// "form-result", "site-error").
QString ownPageHtml(OwnPage page, bool canGoBack, int status);

// The engine's own page of a failed request never shows: this script hides
// it from the moment it is made (in frames too), and the pane writes its own
// page over it in the main frame.
QWebEngineScript hideEnginePages();

// A script that writes html over the engine's page of a failed request (or
// an own page of an earlier write over it), unless this write (its number)
// is there already; it returns true when it wrote. A press of one of the page's buttons
// (a click, or Enter or Space on it) says `pressed` and " offer" (the
// page's offer) or " back" (the way back beside a form's offer) on the
// page's console: the buttons lead nowhere, so that no navigation of their
// own gets in the way of what the pane does for them.
QString writeOverEnginePage(const QString& html, const QString& pressed, int write);

// Says `says` on the console of every page of the engine's for a failed
// request once its document is ready (main frame only).
QWebEngineScript errorPageReady(const QString& says);

// For a pane that is not browsed: a page's own way back says `says` on its
// console, for the pane to carry out; its way forward does nothing.
QWebEngineScript pageBackToPane(const QString& says);

} // namespace mipo::platform
