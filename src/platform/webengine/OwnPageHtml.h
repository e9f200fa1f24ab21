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
// A pane that is not browsed (the user band) offers its way back on every
// own page, and its page is laid out in the part of the band the user sees.
// status fills in the site's error.
// Its root carries the kind's name for whoever reads it (data-offer:
// "comes-back", "resending", "send-again", "go-back", "not-sent",
// "form-result", "site-error").
QString ownPageHtml(OwnPage page, bool canGoBack, bool browsed, int status);

// The engine's own page of a failed request never shows: this script hides
// it from the moment it is made (in frames too), and the pane writes its own
// page over it in the main frame.
QWebEngineScript hideEnginePages();

// The world the pane's own scripts run in, apart from the scripts of the
// site's pages: a page of the site cannot read what they say on the
// console, nor replace what they say it with.
inline constexpr quint32 kPaneWorld = QWebEngineScript::ApplicationWorld;

// What the pane's own scripts say on a page's console, each a text of the
// pane's own that no page of the site says by chance: a press of the own
// page's offer or of its way back, the engine's page of a failure ready in
// the main frame, another page there, and a page's own way back.
struct PaneSays {
    QString offer;
    QString back;
    QString errorPage;
    QString otherPage;
    QString pageBack;
};

// A script for kPaneWorld that writes html over the engine's page of a
// failed request (or an own page of an earlier write over it), unless this
// write (its number) is there already; it returns true when it wrote. A press of
// one of the page's buttons (a click, or Enter or Space on it) says
// says.offer or, for the way back beside a form's offer, says.back on the
// page's console; the buttons lead nowhere, so that no navigation of their
// own gets in the way of what the pane does for them. Pressed, the buttons
// grey out (but for the way back of a pane that is not browsed) and the
// page says what is on its way, until a page replaces it.
QString writeOverEnginePage(const QString& html, const PaneSays& says, int write);

// A script for kPaneWorld that says what the main frame shows: "page" for
// any page but the engine's page of a failure, "failure:N" for that page,
// N the number of the own page written over it (0: none).
QString screenCheckScript();

// Says says.errorPage on the console of every page of the engine's for a
// failed request once its document is ready, and says.otherPage as any
// other document is made (main frame only, in kPaneWorld).
QList<QWebEngineScript> mainFramePages(const PaneSays& says);

// For a pane that is not browsed: a page's own way back says `says` on its
// console, for the pane to carry out; its way forward does nothing. It
// runs in the site's documents, which may learn `says`: it means nothing
// but the way back, which a page may ask for anyway.
QWebEngineScript pageBackToPane(const QString& says);

} // namespace mipo::platform
