#include "platform/webengine/PaneEngineSetup.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace mipo::platform {

QWebEngineProfile* paneProfile()
{
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    profile->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh"));
    return profile;
}

void setUpPanePage(QWebEnginePage& page, QWebEngineUrlRequestInterceptor* requests, const PaneSays& says)
{
    page.setUrlRequestInterceptor(requests);
    // A failed request keeps its place in the history only with the
    // engine's page there; that page is never seen (see hideEnginePages).
    page.settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    page.scripts().insert(hideEnginePages());
    page.scripts().insert(mainFramePages(says));
}

} // namespace mipo::platform
