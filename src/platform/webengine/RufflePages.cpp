#include "platform/webengine/RufflePages.h"

#include "platform/webengine/FlashUrlScheme.h"
#include "platform/webengine/RuffleBridge.h"
#include "platform/Trace.h"

#include <QColor>
#include <QCoreApplication>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace mipo::platform {

namespace {

QPointer<QWebEnginePage> g_spare;

// A spare page nobody took must go before the web engine's own clean-up
// at the application's end; clean-up routines run latest first, and the
// engine registers its own when the profile is made.
void dropSpare()
{
    delete g_spare.data();
}

QObject* holder()
{
    static QPointer<QObject> h;
    if (!h) {
        FlashUrlScheme::profile();
        h = new QObject(QCoreApplication::instance());
        qAddPostRoutine(dropSpare);
    }
    return h;
}

QWebEnginePage* makePage(bool warm)
{
    QObject* parent = holder();
    auto* page = new QWebEnginePage(FlashUrlScheme::profile(), parent);
    page->setBackgroundColor(Qt::black);
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("host"), new RuffleBridge(page));
    page->setWebChannel(channel);
    QUrl url(QString::fromLatin1(FlashUrlScheme::Origin) + QStringLiteral("/app/player.html"));
    QUrlQuery fragment;
    if (const QString code = FlashUrlScheme::expectedCode(); !code.isEmpty())
        fragment.addQueryItem(QStringLiteral("code"), code);
    if (warm)
        fragment.addQueryItem(QStringLiteral("warm"), QStringLiteral("1"));
    if (!fragment.isEmpty())
        url.setFragment(fragment.toString(QUrl::FullyEncoded));
    page->load(url);
    return page;
}

} // namespace

QWebEnginePage* RufflePages::take()
{
    if (g_spare) {
        QWebEnginePage* page = g_spare;
        g_spare = nullptr;
        page->setParent(nullptr);
        return page;
    }
    QWebEnginePage* page = makePage(false);
    page->setParent(nullptr);
    return page;
}

void RufflePages::prepareSpare()
{
    if (g_spare)
        return;
    QWebEnginePage* page = makePage(true);
    g_spare = page;
    // Once loaded, the kept page holds its place in a renderer process; the
    // trace says so while it is still kept.
    QObject::connect(
        page, &QWebEnginePage::loadFinished, page,
        [page](bool ok) {
            if (ok && g_spare == page)
                trace(QStringLiteral("next game's page loaded"));
        },
        Qt::SingleShotConnection);
}

bool RufflePages::hasSpare()
{
    return g_spare;
}

void RufflePages::discardSpare()
{
    dropSpare();
}

} // namespace mipo::platform
