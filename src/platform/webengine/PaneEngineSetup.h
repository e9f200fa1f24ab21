#pragma once

#include "platform/webengine/OwnPageHtml.h"

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineUrlRequestInterceptor;

namespace mipo::platform {

// The engine's settings every web pane's page is made with, in one place so
// that the tests that record the real engine's reports run it as the panes
// do.

// The profile of the panes' pages.
QWebEngineProfile* paneProfile();

// Sets up a page of paneProfile() as a pane's: `requests` hears every
// request it makes; the engine's page of a failed request keeps the
// failure's place in the history, hidden from the moment it is made; and
// the pane's scripts say what `says` names (see mainFramePages).
void setUpPanePage(QWebEnginePage& page, QWebEngineUrlRequestInterceptor* requests, const PaneSays& says);

} // namespace mipo::platform
