#include "support/EngineWait.h"
#include "support/RecordingWebPane.h"
#include "support/SiteFixture.h"
#include "platform/webengine/WebEnginePane.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace mipo::platform;

namespace {

TEST(WebPane, BlankPanesStartNoEngineAndRealAddressesLoad)
{
    QWidget host;
    host.resize(200, 100);
    WebEnginePaneFactory factory;
    WebPane* pane = factory.create(QStringLiteral("WebBrowser1"), &host);
    EXPECT_EQ(pane->parent(), &host);
    EXPECT_EQ(pane->name(), QStringLiteral("WebBrowser1"));
    EXPECT_EQ(pane->LocationURL(), QStringLiteral("about:blank"));

    std::vector<std::pair<QString, bool>> done;
    QObject::connect(pane, &WebPane::NavigateComplete, [&](const QString& url, bool ok) { done.emplace_back(url, ok); });
    pane->Navigate(QStringLiteral("about:blank"));
    auto* engine = static_cast<WebEnginePane*>(pane);
    EXPECT_EQ(engine->view(), nullptr);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].second);

    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("page.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>tree</body></html>");
    page.close();
    const QString url = QUrl::fromLocalFile(page.fileName()).toString();
    host.show();
    pane->resize(200, 100);
    pane->Navigate(url);
    ASSERT_NE(engine->view(), nullptr);
    EXPECT_EQ(engine->view()->size(), QSize(200, 100));
    EXPECT_EQ(pane->LocationURL(), url);

    waitUntil([&] { return done.size() >= 2; }, 30000);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1], std::make_pair(url, true));
}

// A page of its own in a temporary folder.
QString writePage(const QTemporaryDir& dir, const QString& name, const QByteArray& html)
{
    QFile page(dir.filePath(name));
    page.open(QIODevice::WriteOnly);
    page.write(html);
    return QUrl::fromLocalFile(page.fileName()).toString();
}

// The tree pane, sized, in a host window on the screen, once it has loaded the page.
WebEnginePane* treePaneOn(const QString& url, WebEnginePaneFactory& factory, QWidget& host, const QSize& size)
{
    host.resize(size);
    host.show();
    auto* pane = static_cast<WebEnginePane*>(factory.create(QStringLiteral("WebBrowser1"), &host));
    pane->resize(size);
    bool loaded = false;
    const auto connection = QObject::connect(pane, &WebPane::NavigateComplete, [&](const QString&, bool ok) { loaded = ok; });
    pane->Navigate(url);
    const bool done = waitUntil([&] { return loaded; }, 45000);
    QObject::disconnect(connection);
    return done ? pane : nullptr;
}

TEST(WebPane, NewWindowsReadTheFocusedLinkAndDoWhatTheHandlerAnswers)
{
    QTemporaryDir dir;
    const QString target = writePage(dir, QStringLiteral("target.html"), "<html><body>target</body></html>");
    const QString opener = writePage(dir, QStringLiteral("opener.html"),
                                     "<html><body><a id='l' href='target.html' target='_blank'>link</a></body></html>");
    QWidget host;
    WebEnginePaneFactory factory;
    WebEnginePane* pane = treePaneOn(opener, factory, host, QSize(300, 200));
    ASSERT_TRUE(pane);
    auto* into = static_cast<WebEnginePane*>(factory.create(QStringLiteral("WebBrowser4"), &host));

    std::vector<std::optional<QString>> hrefs;
    NewWindowRequest::Answer answer = NewWindowRequest::Answer::Open;
    QObject::connect(pane, &WebPane::NewWindow2, [&](NewWindowRequest& r) {
        hrefs.push_back(r.href);
        r.answer = answer;
        r.into = into;
    });
    const auto click = [&](const char* script) {
        const size_t before = hrefs.size();
        pane->view()->page()->runJavaScript(QString::fromLatin1(script));
        return waitUntil([&] { return hrefs.size() > before; }, 45000);
    };

    // Opened as a window of its own, with the focused link read first.
    ASSERT_TRUE(click("var a = document.getElementById('l'); a.focus(); a.click();"));
    EXPECT_EQ(hrefs.back(), target);
    ASSERT_TRUE(waitUntil([&] { return pane->openedWindows().size() == 1; }, 45000));
    EXPECT_EQ(pane->openedWindows()[0]->LocationURL(), target);

    // A script's window has no focused link; given to another pane, it loads there.
    answer = NewWindowRequest::Answer::Into;
    QStringList intoBefore;
    QObject::connect(into, &WebPane::BeforeNavigate2, [&](const QString& url, bool&) { intoBefore << url; });
    ASSERT_TRUE(click("document.activeElement.blur(); window.open('target.html');"));
    EXPECT_EQ(hrefs.back(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return into->LocationURL() == target; }, 45000));
    EXPECT_EQ(intoBefore, QStringList{target});

    // Cancelled: nothing opens anywhere. A window the pane then hands to the
    // other pane has arrived there once the engine got to it, and the
    // cancelled one, asked for before, would have been dealt with by then.
    answer = NewWindowRequest::Answer::Cancel;
    ASSERT_TRUE(click("window.open('opener.html');"));
    answer = NewWindowRequest::Answer::Into;
    const QString later = writePage(dir, QStringLiteral("later.html"), "<html><body>later</body></html>");
    ASSERT_TRUE(click("window.open('later.html');"));
    ASSERT_TRUE(waitUntil([&] { return into->LocationURL() == later; }, 45000));
    EXPECT_EQ(pane->openedWindows().size(), 1);
    EXPECT_EQ(intoBefore, (QStringList{target, later})) << "the cancelled window loaded in the other pane";
}

QString shownText(WebEnginePane* pane)
{
    return runScript(pane, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

bool showsOwnPage(WebEnginePane* pane)
{
    return shownText(pane).contains(QStringLiteral("网站暂时无法访问"));
}

TEST(WebPane, AnUnreachableSiteGetsTheProgramsOwnPageUntilItAnswers)
{
    SiteFixture site;
    ASSERT_TRUE(site.running());
    site.writeFile(QStringLiteral("/zodirezo/mipotree.htm"), "<html><body>tree</body></html>");
    site.stop();
    QWidget host;
    host.resize(180, 480); // as narrow as the game tree
    host.show();
    WebEnginePaneFactory factory;
    auto* pane = static_cast<WebEnginePane*>(factory.create(QStringLiteral("WebBrowser1"), &host));
    pane->resize(180, 480);
    pane->show(); // it tries the site again only while on the screen
    QStringList before;
    std::vector<std::pair<QString, bool>> completed;
    QStringList errors;
    int documents = 0;
    QObject::connect(pane, &WebPane::BeforeNavigate2, [&](const QString& url, bool&) { before << url; });
    QObject::connect(pane, &WebPane::NavigateComplete, [&](const QString& url, bool ok) { completed.emplace_back(url, ok); });
    QObject::connect(pane, &WebPane::NavigateError, [&](const QString& url) { errors << url; });
    QObject::connect(pane, &WebPane::DownloadComplete, [&] { ++documents; });
    // The site's address failed once more, and the own page is what shows.
    const auto failedAgain = [&] {
        const qsizetype failures = errors.size();
        return waitUntil([&] { return errors.size() > failures; }, 45000) && waitUntil([&] { return showsOwnPage(pane); }, 45000);
    };

    const QString address = site.url(QStringLiteral("/zodirezo/mipotree.htm"));
    pane->Navigate(address);
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty() && showsOwnPage(pane); }, 45000));
    EXPECT_FALSE(shownText(pane).contains(QStringLiteral("ERR_")));
    // Only the site's navigation was told, and the pane still names its address.
    EXPECT_EQ(before, QStringList{address});
    EXPECT_EQ(completed, (std::vector<std::pair<QString, bool>>{{address, false}}));
    EXPECT_EQ(errors, QStringList{address});
    EXPECT_EQ(documents, 1);
    EXPECT_EQ(pane->LocationURL(), address);

    // Refreshed, or reloaded from its menu, it asks the site again, as it
    // does by itself; each time the site is told as failing, nothing more.
    pane->Refresh();
    ASSERT_TRUE(failedAgain());
    pane->view()->page()->triggerAction(QWebEnginePage::Reload);
    ASSERT_TRUE(failedAgain());
    EXPECT_EQ(before, QStringList{address});
    EXPECT_EQ(errors, QStringList(errors.size(), address));
    EXPECT_EQ(pane->LocationURL(), address);

    // A page that loads takes its place as ever; back from it, the own page
    // again stands for the site's address.
    QTemporaryDir dir;
    const QString other = writePage(dir, QStringLiteral("other.html"), "<html><body>other</body></html>");
    pane->Navigate(other);
    ASSERT_TRUE(waitUntil([&] { return completed.back() == std::make_pair(other, true); }, 45000));
    EXPECT_EQ(shownText(pane), QStringLiteral("other"));
    pane->view()->page()->triggerAction(QWebEnginePage::Back);
    ASSERT_TRUE(waitUntil([&] { return showsOwnPage(pane); }, 45000));
    EXPECT_EQ(before, (QStringList{address, other}));
    EXPECT_EQ(pane->LocationURL(), address);

    // The site is back: its page comes with nothing done, and the own page
    // is gone from the pane.
    ASSERT_TRUE(site.restart());
    ASSERT_TRUE(waitUntil([&] { return completed.back() == std::make_pair(address, true); }, 45000));
    EXPECT_EQ(shownText(pane), QStringLiteral("tree"));
    EXPECT_EQ(pane->LocationURL(), address);
    EXPECT_EQ(before, (QStringList{address, other}));
}

// The own page in the game tree, the user band over the login fields and
// the main pane: nothing of it runs past the pane's edges.
TEST(WebPane, TheOwnPageFitsEveryPane)
{
    SiteFixture site;
    ASSERT_TRUE(site.running());
    site.stop();
    QWidget host;
    host.resize(800, 500);
    host.show();
    WebEnginePaneFactory factory;
    const QSize sizes[] = {{179, 513}, {557, 57}, {776, 496}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        auto* pane = static_cast<WebEnginePane*>(factory.create(QStringLiteral("WebBrowser1"), &host));
        pane->resize(size);
        pane->show();
        pane->Navigate(site.url(QStringLiteral("/zodirezo/mipotree.htm")));
        ASSERT_TRUE(waitUntil([&] { return showsOwnPage(pane); }, 45000));
        EXPECT_TRUE(runScript(pane, QStringLiteral("var d = document.documentElement;"
                                                   "d.scrollWidth <= window.innerWidth && d.scrollHeight <= window.innerHeight"))
                        .toBool());
        // The heading, at least, is on the screen whole.
        EXPECT_TRUE(runScript(pane, QStringLiteral("var r = document.querySelector('h1').getBoundingClientRect();"
                                                   "r.top >= 0 && r.left >= 0 && r.bottom <= window.innerHeight"
                                                   " && r.right <= window.innerWidth"))
                        .toBool());
        delete pane;
    }
}

// A site that takes the request and says nothing: after a while the own
// page says so. A page that has arrived and is still waiting for a part of
// it (a picture) is left loading.
TEST(WebPane, ASiteThatDoesNotAnswerGetsTheOwnPageAfterAWhile)
{
    SiteFixture site;
    ASSERT_TRUE(site.running());
    site.writeFile(QStringLiteral("/slow.htm"),
                   QStringLiteral("<html><body>slow<img src='%1'></body></html>").arg(site.stall()).toUtf8());
    QWidget host;
    host.resize(400, 200);
    host.show();
    WebEnginePaneFactory factory;
    auto* arrived = static_cast<WebEnginePane*>(factory.create(QStringLiteral("WebBrowser1"), &host));
    auto* silent = static_cast<WebEnginePane*>(factory.create(QStringLiteral("WebBrowser2"), &host));
    arrived->setGeometry(0, 0, 200, 200);
    silent->setGeometry(200, 0, 200, 200);
    arrived->show();
    silent->show();
    QStringList arrivedErrors, silentErrors;
    QObject::connect(arrived, &WebPane::NavigateError, [&](const QString& url) { arrivedErrors << url; });
    QObject::connect(silent, &WebPane::NavigateError, [&](const QString& url) { silentErrors << url; });

    // The page that arrives starts first, so its time is up first.
    arrived->Navigate(site.url(QStringLiteral("/slow.htm")));
    ASSERT_TRUE(waitUntil([&] { return shownText(arrived) == QStringLiteral("slow"); }, 45000));
    QElapsedTimer waited;
    waited.start();
    silent->Navigate(site.stall());
    ASSERT_TRUE(waitUntil([&] { return !silentErrors.isEmpty() && showsOwnPage(silent); }, 60000));
    EXPECT_GE(waited.elapsed(), WebEnginePane::kAnswerMs * 9 / 10) << "not given up before its time";
    EXPECT_EQ(silentErrors, QStringList{site.stall()});
    EXPECT_EQ(silent->LocationURL(), site.stall());
    EXPECT_EQ(shownText(arrived), QStringLiteral("slow"));
    EXPECT_TRUE(arrivedErrors.isEmpty());
}

TEST(WebPane, NoMenuEntryOpensAWindowOrSavesAPage)
{
    QTemporaryDir dir;
    const QString page = writePage(dir, QStringLiteral("tree.html"),
                                   "<html><body style='margin:0'><a href='game.html' style='display:block;height:60px'>game</a>"
                                   "</body></html>");
    QWidget host;
    WebEnginePaneFactory factory;
    WebEnginePane* pane = treePaneOn(page, factory, host, QSize(180, 300));
    ASSERT_TRUE(pane);
    int downloads = 0;
    QObject::connect(pane->view()->page()->profile(), &QWebEngineProfile::downloadRequested,
                     [&](QWebEngineDownloadRequest*) { ++downloads; });
    const auto windows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && !qobject_cast<QMenu*>(w);
        return n;
    };
    const int windowsBefore = windows();

    // A right click on the link, as a user makes it.
    QMenu* menu = nullptr;
    QWidget* surface = pane->view()->focusProxy();
    ASSERT_TRUE(surface);
    const auto rightClick = [&] {
        QTest::mouseMove(surface, QPoint(20, 20));
        QTest::mousePress(surface, Qt::RightButton, {}, QPoint(20, 20));
        QTest::mouseRelease(surface, Qt::RightButton, {}, QPoint(20, 20));
        return waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                    menu = m;
            return menu != nullptr;
        }, 45000);
    };
    ASSERT_TRUE(rightClick()) << "no menu came up";
    QWebEnginePage* engine = pane->view()->page();
    EXPECT_TRUE(menu->actions().contains(engine->action(QWebEnginePage::CopyLinkToClipboard)));
    for (QWebEnginePage::WebAction refused :
         {QWebEnginePage::OpenLinkInNewWindow, QWebEnginePage::OpenLinkInNewTab, QWebEnginePage::OpenLinkInNewBackgroundTab,
          QWebEnginePage::DownloadLinkToDisk, QWebEnginePage::ViewSource, QWebEnginePage::SavePage,
          QWebEnginePage::InspectElement}) {
        EXPECT_FALSE(menu->actions().contains(engine->action(refused))) << engine->action(refused)->text().toStdString();
        // Nor do they work when asked for some other way.
        engine->triggerAction(refused);
    }
    menu->close();
    // A window the page asks for after them reaches the pane's handler once
    // the engine got to it: a window or a save asked for before it would
    // have reached the pane or the profile by then.
    int asked = 0;
    QObject::connect(pane, &WebPane::NewWindow2, [&](NewWindowRequest& r) {
        ++asked;
        r.answer = NewWindowRequest::Answer::Cancel;
    });
    engine->runJavaScript(QStringLiteral("window.open('game.html');"));
    ASSERT_TRUE(waitUntil([&] { return asked > 0; }, 45000)) << "the page's own window never reached the pane";
    EXPECT_EQ(asked, 1) << "a refused entry asked for a window";
    EXPECT_EQ(windows(), windowsBefore);
    EXPECT_TRUE(pane->openedWindows().isEmpty());
    EXPECT_EQ(downloads, 0);
}

TEST(WebPane, RecorderLogsNavigationsOfAllItsPanesInOrder)
{
    QWidget host;
    RecordingWebPaneFactory factory;
    WebPane* a = factory.create(QStringLiteral("WebBrowser1"), &host);
    WebPane* b = factory.create(QStringLiteral("WebBrowser2"), &host);
    a->Navigate(QStringLiteral("http://x/tree"));
    b->Navigate(QStringLiteral("about:blank"));
    a->Navigate(QStringLiteral("about:blank"));
    EXPECT_EQ(*factory.log,
              (QStringList{QStringLiteral("WebBrowser1 http://x/tree"), QStringLiteral("WebBrowser2 about:blank"),
                           QStringLiteral("WebBrowser1 about:blank")}));
    EXPECT_EQ(a->LocationURL(), QStringLiteral("about:blank"));
}

} // namespace
