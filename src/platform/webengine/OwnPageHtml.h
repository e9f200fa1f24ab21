#pragma once

#include "platform/PaneFailures.h"

#include <QString>
#include <QWebEngineScript>

namespace mipo::platform {

// The page of the program's own that a web pane shows where the site gave
// none: its texts, its markup and how it is written over the engine's page.

// The page for one kind, its button shown only where it leads somewhere
// (a way back needs an entry before); status fills in the site's error.
// Its root carries the kind's name for whoever reads it (data-offer:
// "comes-back", "resending", "send-again", "go-back", "not-sent",
// "form-result", "site-error").
QString ownPageHtml(OwnPage page, bool canGoBack, int status);

// The engine's own page of a failed request never shows: this script hides
// it from the moment it is made (in frames too), and the pane writes its own
// page over it in the main frame.
QWebEngineScript hideEnginePages();

// A script that writes html over the engine's page of a failed request, and
// only over such a page that has no page of the program's written over it
// yet (unless overOwnPage); it returns true when it wrote. A press of the
// page's button (a click, or Enter or Space on it) says `pressed` on the
// page's console: the button leads nowhere, so that no navigation of its own
// gets in the way of what the pane does for it.
QString writeOverEnginePage(const QString& html, bool overOwnPage, const QString& pressed);

} // namespace mipo::platform
