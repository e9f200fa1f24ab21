// A program that plays a video first has neither linked nor started the web
// engine, and its application was made without the drawing context the
// engine shares. The first game or page loads the engine's module then: both
// must still draw on a real X screen, with the environment main set up
// before any thread left as it was.
#include "../flash/TinySwf.h"
#include "LoadedLibrary.h"
#include "platform/OwnEnvironment.h"
#include "platform/media/RealFlashControlFactory.h"
#include "platform/media/WebEngine.h"
#include "support/WaitUntil.h"
#include "support/RuntimeDir.h"
#include "support/XScreenColour.h"
#include "support/XvfbServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QOpenGLContext>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// The whole environment, "NAME=value" each.
QSet<QByteArray> environmentEntries()
{
    QSet<QByteArray> entries;
    for (char** entry = environ; *entry; ++entry)
        entries.insert(*entry);
    return entries;
}

// What was added to and what went from the environment since `before`.
std::string environmentChanges(const QSet<QByteArray>& before)
{
    const QSet<QByteArray> now = environmentEntries();
    std::string changes;
    for (const QByteArray& e : now - before)
        changes += "added " + e.toStdString() + "\n";
    for (const QByteArray& e : before - now)
        changes += "gone  " + e.toStdString() + "\n";
    return changes;
}

bool webEngineLoaded()
{
    return libraryLoaded("libQt6WebEngineCore");
}

} // namespace

TEST(WebEngineLoad, AGameAndAPageDrawWhenTheEngineComesAfterTheApplication)
{
    XvfbServer xvfb(QStringLiteral("640x480x24"));
    ASSERT_TRUE(xvfb.running()) << "Xvfb did not start";
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "platform_webengine_load_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    XScreenColour screen(xvfb.display());
    ASSERT_TRUE(screen.isOpen());
    ASSERT_FALSE(webEngineLoaded());

    // Loading the engine, making a pane and the Flash page's scheme only
    // read the environment: threads (a transfer's libcurl) may be reading it.
    const QSet<QByteArray> environment = environmentEntries();

    QWidget window;
    window.setGeometry(0, 0, 640, 480);
    window.setStyleSheet(QStringLiteral("background: black"));
    window.show();

    // A pane that only went to about:blank has loaded nothing.
    mipo::platform::DeferredWebPaneFactory panes;
    mipo::platform::WebPane* pane = panes.create(QStringLiteral("WebBrowser1"), &window);
    pane->setGeometry(0, 0, 640, 240);
    pane->show();
    QStringList asked, completed;
    QObject::connect(pane, &mipo::platform::WebPane::BeforeNavigate2, [&](const QString& url, bool&) { asked << url; });
    QObject::connect(pane, &mipo::platform::WebPane::NavigateComplete, [&](const QString& url, bool ok) {
        if (ok)
            completed << url;
    });
    const QString blank = QStringLiteral("about:blank");
    pane->Navigate(blank);
    EXPECT_EQ(completed, QStringList{blank});
    // Nor has one sent to a page and at once to about:blank, as the online
    // start-up does: the page never starts loading.
    const QString superseded = QStringLiteral("http://127.0.0.1:9/user/mmlogout.asp");
    pane->Navigate(superseded);
    pane->Navigate(blank);
    // What the pane put off until the event loop runs again has run before a
    // zero-time timer started after it.
    bool later = false;
    QTimer::singleShot(0, [&later] { later = true; });
    ASSERT_TRUE(waitUntil([&] { return later; }, 10000));
    EXPECT_EQ(completed, (QStringList{blank, blank}));
    EXPECT_EQ(pane->LocationURL(), blank);
    EXPECT_FALSE(webEngineLoaded());
    EXPECT_FALSE(mipo::platform::WebEngine::isLoaded());

    // The game: the module comes with the shared context the engine needs.
    QTemporaryDir dir;
    TinySwf swf;
    const QString game = dir.filePath(QStringLiteral("game.swf"));
    {
        QFile f(game);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(swf.bytes());
    }
    mipo::platform::RealFlashControlFactory flash;
    std::unique_ptr<mipo::platform::FlashControl> control =
        flash.create(QStringLiteral("ShockwaveFlash.ShockwaveFlash"), QStringLiteral("flashplayer"), &window);
    ASSERT_TRUE(control) << "the module was not loaded from " << mipo::platform::WebEngine::modulePath().toStdString();
    EXPECT_TRUE(webEngineLoaded());
    EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
    control->setContainer(&window);
    control->setTop(240 * 15);
    control->setWidth(320 * 15);
    control->setHeight(240 * 15);
    control->setVisible(true);
    control->LoadMovie(0, game);
    // The stage's background is three quarters of a quarter of the screen.
    EXPECT_TRUE(waitUntil([&] { return screen.share(swf.background) > 0.1; }, 30000))
        << screen.share(swf.background);

    // The page, in the pane that stood in for the engine's.
    const QColor pageColour(0x30, 0xC0, 0x60);
    const QString page = dir.filePath(QStringLiteral("page.html"));
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body style=\"background:#30c060\"></body></html>");
    }
    const QString url = QUrl::fromLocalFile(page).toString();
    pane->Navigate(url);
    EXPECT_TRUE(waitUntil([&] { return screen.share(pageColour) > 0.3; }, 30000)) << screen.share(pageColour);
    EXPECT_TRUE(waitUntil([&] { return completed.size() == 3; }, 10000));
    EXPECT_EQ(completed.value(2), url);
    EXPECT_EQ(pane->LocationURL(), url);
    // Asked once each, though the engine's pane asks again for the address handed over.
    EXPECT_EQ(asked, (QStringList{blank, superseded, blank, url}));
    control.reset();
    EXPECT_EQ(environmentChanges(environment), "");
}

int main(int argc, char** argv)
{
    usePrivateRuntimeDir();
    usePrivateCacheDir();
    usePrivateConfigDir();
    // As the program's main does after a video start: the engine comes later.
    mipo::platform::setOwnEnvironment(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
