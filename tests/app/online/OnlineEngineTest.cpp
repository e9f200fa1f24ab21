// The online page with the real web engine, headless, against the stand-in
// web server serving the site folder of tools/site_standin.
#include "BandPromises.h"
#include "WindowFixture.h"

#include "app/download/DownloadToolsPage.h"
#include "app/online/OnlinePages.h"
#include "platform/AnsiCodec.h"
#include "platform/PaneFailures.h"
#include "platform/Twips.h"
#include "platform/webengine/WebEnginePane.h"
#include "support/EngineWait.h"
#include "support/OwnPage.h"
#include "support/PaneClock.h"
#include "support/SiteFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QWebEngineHistory>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDirIterator>
#include <algorithm>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <functional>

using namespace mipo;
using platform::WebEnginePane;

namespace {

class OnlineEngine : public WindowFixture {
protected:
    static constexpr int kAnswerMs = 4000;

    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(server.running());
        QDirIterator files(QStringLiteral(MIPO_SITE_FOLDER), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            server.writeFile(path.mid(QStringLiteral(MIPO_SITE_FOLDER).size()), f.readAll());
        }
        setOnline(true);
    }

    app::frmMain& startEngine()
    {
        app::frmMainServices s;
        s.flash = flash;
        auto enginePanes = std::make_shared<platform::WebEnginePaneFactory>();
        // The plain waits before a pane asks again, without their variation,
        // and a shorter wait for the site's answer.
        enginePanes->retryDraw = [] { return 0.5; };
        enginePanes->answerMs = kAnswerMs;
        s.webPanes = enginePanes;
        s.endProcess = [this](int code) { ended.push_back(code); };
        s.closeWindowByTitle = [](const QString&) {};
        s.openUrl = [](const QString&) {};
        window = std::make_unique<app::frmMain>(std::move(s));
        for (const char* name : {"WebBrowser1", "WebBrowser2", "WebBrowser3", "WebBrowser4"}) {
            QObject::connect(pane(name), &platform::WebPane::NavigateComplete, [this, name](const QString& url, bool ok) {
                if (ok)
                    loaded << QLatin1String(name) + QLatin1Char(' ') + url;
            });
        }
        if (promises) {
            EXPECT_EQ(promises->broken(), QString());
        }
        promises = std::make_unique<BandPromises>(window->online(), *pane("WebBrowser3"));
        window->startUp();
        return *window;
    }

    void TearDown() override
    {
        if (promises) {
            EXPECT_EQ(promises->broken(), QString());
        }
        promises.reset();
        WindowFixture::TearDown();
    }

    WebEnginePane* pane(const char* name) const { return part<WebEnginePane>(*window, name); }

    // The pane has loaded the page at path (and query) of the stand-in.
    bool loads(const char* name, const QString& pathAndQuery, int ms = 45000)
    {
        const QString entry = QLatin1String(name) + QLatin1Char(' ') + server.url(pathAndQuery);
        return waitUntil([&] { return loaded.contains(entry); }, ms);
    }

    bool requested(const QByteArray& method, const QByteArray& target)
    {
        return waitUntil(
            [&] {
                for (const auto& r : server.requests()) {
                    if (r.method == method && r.target == target)
                        return true;
                }
                return false;
            },
            45000);
    }

    // What the pane shows says the site cannot be reached (the program's own page).
    bool saysUnreachable(const char* name)
    {
        return runScript(pane(name), QStringLiteral("document.body ? document.body.innerText : ''"))
            .toString()
            .contains(QStringLiteral("网站暂时无法访问"));
    }
    QString shownText(const char* name, const char* elementId)
    {
        return runScript(
                   pane(name),
                   QStringLiteral("var e = document.getElementById('%1'); e ? e.textContent : ''").arg(QLatin1String(elementId)))
            .toString();
    }

    // Types a user name and a password and clicks the login button.
    void logIn()
    {
        part<QLineEdit>(*window, "username")->setText(QStringLiteral("me"));
        part<QLineEdit>(*window, "password")->setText(QStringLiteral("pw"));
        window->online().cmdLogin_Click();
    }

    // The game tree has loaded, and a login typed then has got the site's user page.
    bool treeLoadedAndLoggedIn()
    {
        if (!loads("WebBrowser1", QStringLiteral("/zodirezo/mipotree.htm")))
            return false;
        logIn();
        return loads("WebBrowser3", QStringLiteral("/user/mmuser.asp?act=login"));
    }

    // The moments of the tries of a page, each after the plain wait before
    // it (5 s, then twice as long each time): as far as a timer keeps time,
    // a twentieth early at most; a busy machine may send late, by half the
    // wait at most.
    static void expectPlainWaits(const QList<qint64>& times)
    {
        for (qsizetype i = 1; i < times.size(); ++i) {
            const qint64 wait = platform::PaneFailures::plainWaitMs(int(i - 1));
            EXPECT_GE(times[i] - times[i - 1], wait * 19 / 20) << "try " << i;
            EXPECT_LE(times[i] - times[i - 1], wait * 3 / 2) << "try " << i;
        }
    }

    // The pane's page has drawn a frame since it loaded. Until then the
    // engine drops the input it is sent, a right click too, for good; on a
    // busy machine that lasts a while.
    bool drawn(const char* name)
    {
        runScript(pane(name),
                  QStringLiteral("window.mipoDrawn = false;"
                                 "requestAnimationFrame(function () {"
                                 "  requestAnimationFrame(function () { window.mipoDrawn = true; });"
                                 "});"));
        return waitUntil([&] { return runScript(pane(name), QStringLiteral("window.mipoDrawn === true")).toBool(); }, 45000);
    }

    // The menu a right click at `at` opens in the pane, once it shows; null
    // when none comes.
    QMenu* openMenuAt(const char* name, const QPoint& at)
    {
        QWidget* surface = pane(name)->view()->focusProxy();
        if (!surface || !drawn(name))
            return nullptr;
        QTest::mouseMove(surface, at);
        QTest::mousePress(surface, Qt::RightButton, {}, at);
        QTest::mouseRelease(surface, Qt::RightButton, {}, at);
        QMenu* menu = nullptr;
        waitUntil(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                        menu = m;
                return menu != nullptr;
            },
            45000);
        return menu;
    }

    // The entries of the menu a right click at `at` opens in the pane
    // (nothing when no menu comes), the menu closed again.
    std::optional<QList<QAction*>> menuAt(const char* name, const QPoint& at)
    {
        QMenu* menu = openMenuAt(name, at);
        if (!menu)
            return std::nullopt;
        QList<QAction*> entries;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator() && a->isVisible())
                entries << a;
        }
        menu->close();
        return entries;
    }

    // Chooses the entry of that text from the menu a right click at `at`
    // opens in the pane; false when there is none.
    bool chooseFromMenu(const char* name, const QPoint& at, const QString& text)
    {
        QMenu* menu = openMenuAt(name, at);
        if (!menu)
            return false;
        for (QAction* a : menu->actions()) {
            if (a->text() == text) {
                a->trigger();
                menu->close();
                return true;
            }
        }
        menu->close();
        return false;
    }

    SiteFixture server;
    // "pane url" of every page a pane loaded.
    QStringList loaded;
    // The user band's promises, checked after each of its events.
    std::unique_ptr<BandPromises> promises;
};

TEST_F(OnlineEngine, TheTreeLoadsAndItsLinksAndTheSiteCommandsWork)
{
    app::frmMain& w = startEngine();
    ASSERT_TRUE(loads("WebBrowser1", QStringLiteral("/zodirezo/mipotree.htm")));

    // A tree link opens in the main pane; the tree stays.
    QStringList before; // BeforeNavigate2 comes once a navigation, the program's own too
    QObject::connect(pane("WebBrowser2"), &platform::WebPane::BeforeNavigate2, [&](const QString& url, bool&) { before << url; });
    runScript(pane("WebBrowser1"), QStringLiteral("document.getElementById('game1').click()"));
    ASSERT_TRUE(loads("WebBrowser2", QStringLiteral("/zodirezo/flash/game1.htm")));
    EXPECT_EQ(before, QStringList{server.url(QStringLiteral("/zodirezo/flash/game1.htm"))});
    // The tree pane's cancelled navigation is no failed tree page: the poll stays off.
    EXPECT_FALSE(part<QTimer>(w, "Timer1")->isActive());
    EXPECT_EQ(pane("WebBrowser1")->LocationURL(), server.url(QStringLiteral("/zodirezo/mipotree.htm")));
    EXPECT_EQ(runScript(pane("WebBrowser2"), QStringLiteral("document.title")).toString(), QStringLiteral("泡泡龙"));

    // A game page's script opens the full-screen command: it reaches the pop-up pane and switches the layout.
    server.clearRequests();
    runScript(pane("WebBrowser2"), QStringLiteral("document.getElementById('full').click()"));
    ASSERT_TRUE(waitUntil([&] { return bool(w.windowState() & Qt::WindowFullScreen); }, 45000));
    EXPECT_FALSE(part(w, "picLeft")->isVisible());
    EXPECT_FALSE(part(w, "picTop")->isVisible());
    // Cancelled: the command page itself is never fetched.
    runScript(pane("WebBrowser2"), QStringLiteral("document.getElementById('old').click()"));
    ASSERT_TRUE(waitUntil([&] { return !(w.windowState() & Qt::WindowFullScreen) && part(w, "picLeft")->isVisible(); }, 45000));
    EXPECT_EQ(part(w, "picCenter")->geometry().topLeft(), platform::pxRect(2750, 1390, 0, 0).topLeft());
    for (const auto& r : server.requests())
        EXPECT_FALSE(r.target.contains("qorFull") || r.target.contains("qorOld")) << r.target.constData();

    // The download command hands a page address of the site to the download
    // tools, whose parse finds the game's file and downloads it at once.
    server.writeServiceReply(
        web::Service::ParseRules,
        QStringLiteral(
            "%1|*|<body>([\\s\\S]*)</body>|*|href=\"([^\"]*)\"|*|skip|*|<h1>([^<]*)</h1>|*||*||*||*||*||*||*||*||*||*|")
            .arg(server.url(QStringLiteral("/files/list.htm?kw=[kw]"))));
    server.writeFile(
        QStringLiteral("/files/list.htm"),
        platform::AnsiCodec::toAnsi(
            QStringLiteral("<body><h1>泡泡龙</h1><a href=\"%1\"></body>").arg(server.url(QStringLiteral("/files/game1.swf")))));
    server.writeFile(QStringLiteral("/files/game1.swf"), "FWS game");
    w.settings().setFolderText(app::FolderSettings::XZML, QStringLiteral("{程序所在目录}\\dl"));
    part<QCheckBox>(w, "chkMLSave")->setChecked(true);
    runScript(pane("WebBrowser2"), QStringLiteral("document.getElementById('down').click()"));
    ASSERT_TRUE(waitUntil([&] { return !w.downloadTools().playUrl().isEmpty(); }, 45000));
    EXPECT_EQ(w.downloadTools().playUrl(), server.url(QStringLiteral("/zodirezo/flash/game1.htm")));
    EXPECT_TRUE(part<QCheckBox>(w, "chkZJXZ")->isChecked());
    EXPECT_TRUE(pane("WebBrowser1")->openedWindows().isEmpty());
    QFile fetched(programFolder() + QStringLiteral("/dl/泡泡龙.swf"));
    ASSERT_TRUE(waitUntil([&] { return fetched.exists(); }, 45000));
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    EXPECT_EQ(fetched.readAll(), QByteArray("FWS game"));

    // A focused link opening a new window from the tree opens lower-cased in the main pane.
    server.clearRequests();
    runScript(pane("WebBrowser1"), QStringLiteral("var a = document.getElementById('newwin'); a.focus(); a.click();"));
    ASSERT_TRUE(requested("GET", "/zodirezo/flash/game1.htm"));
    EXPECT_EQ(pane("WebBrowser2")->LocationURL(), server.url(QStringLiteral("/zodirezo/flash/game1.htm")));
    EXPECT_TRUE(pane("WebBrowser1")->openedWindows().isEmpty());
}

TEST_F(OnlineEngine, TheLoginPostReachesTheSiteAndTheUserPaneShowsTheAnswer)
{
    app::frmMain& w = startEngine();
    ASSERT_TRUE(loads("WebBrowser1", QStringLiteral("/zodirezo/mipotree.htm")));
    server.clearRequests();
    part<QLineEdit>(w, "username")->setText(QStringLiteral("小明 2"));
    part<QLineEdit>(w, "password")->setText(QStringLiteral("a&b=c"));
    w.online().cmdLogin_Click();
    // The log line of a request may still be on its way: wait for the whole of it.
    std::optional<SiteFixture::Request> post;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const auto& r : server.requests()) {
                if (r.method == "POST" && r.target == "/user/mmuser.asp?act=login"
                    && r.body == QByteArray("username=%D0%A1%C3%F7+2&password=a%26b%3Dc"))
                    post = r;
            }
            return post.has_value();
        },
        45000));
    if (post) {
        EXPECT_EQ(post->header("Content-Type"), std::optional<QByteArray>("application/x-www-form-urlencoded"));
    }
    ASSERT_TRUE(loads("WebBrowser3", QStringLiteral("/user/mmuser.asp?act=login")));
    EXPECT_TRUE(pane("WebBrowser3")->isVisible());
    EXPECT_TRUE(part(w, "Picture1")->isVisible());
    EXPECT_EQ(runScript(pane("WebBrowser3"), QStringLiteral("document.getElementById('welcome').textContent")).toString(),
              QStringLiteral("欢迎您，会员！"));
    // The site has the login: its password is not kept in the box, the user name is.
    EXPECT_EQ(part<QLineEdit>(w, "password")->text(), QString());
    EXPECT_EQ(part<QLineEdit>(w, "username")->text(), QStringLiteral("小明 2"));

    // Its logout link hides it and shows the site's page in the main pane;
    // the login row comes back with nothing to log in with but the name.
    runScript(pane("WebBrowser3"), QStringLiteral("document.getElementById('logout').click()"));
    ASSERT_TRUE(loads("WebBrowser2", QStringLiteral("/zodirezo/top/qorMMNew.htm")));
    EXPECT_FALSE(pane("WebBrowser3")->isVisible());
    EXPECT_TRUE(part<QLineEdit>(w, "password")->isVisible());
    EXPECT_EQ(part<QLineEdit>(w, "password")->text(), QString());
}

// The site goes away while a user is logged in, and the user logs out: the
// login row is back at once, but the main pane says the user is logged out
// only once the logout has reached the site, when it is back.
TEST_F(OnlineEngine, ALogoutReachesTheSiteBeforeTheMainPaneSaysSo)
{
    startEngine();
    ASSERT_TRUE(treeLoadedAndLoggedIn());
    server.stop();
    runScript(pane("WebBrowser3"), QStringLiteral("document.getElementById('logout').click()"));
    EXPECT_FALSE(pane("WebBrowser3")->isVisible());
    // The logout failed once, out of sight.
    ASSERT_TRUE(waitUntil([&] { return !ownOffer(pane("WebBrowser3")).isEmpty(); }, 45000));
    const QString afterLogout = server.url(QStringLiteral("/zodirezo/top/qorMMNew.htm"));
    EXPECT_NE(pane("WebBrowser2")->LocationURL(), afterLogout);

    server.clearRequests();
    ASSERT_TRUE(server.restart());
    ASSERT_TRUE(loads("WebBrowser2", QStringLiteral("/zodirezo/top/qorMMNew.htm")));
    QList<QByteArray> asked;
    for (const auto& r : server.requests())
        asked << r.target;
    const qsizetype logout = asked.indexOf("/user/mmuser.asp?act=loginout");
    ASSERT_GE(logout, 0) << "the logout never reached the site";
    EXPECT_LT(logout, asked.indexOf("/zodirezo/top/qorMMNew.htm"));
    EXPECT_FALSE(pane("WebBrowser3")->isVisible());
}

// The site is away from the start; the connection poll has the main pane
// ask for the site's logout page. A user who logs in meanwhile is not
// logged out by it once the site is back: the login takes its place.
TEST_F(OnlineEngine, ALoginWhileTheSiteIsAwayIsNotUndoneByTheLogoutPage)
{
    server.stop();
    startEngine();
    const QString logoutPage = server.url(QStringLiteral("/user/mmlogout.asp"));
    ASSERT_TRUE(waitUntil(
        [&] { return pane("WebBrowser2")->LocationURL() == logoutPage && !ownOffer(pane("WebBrowser2")).isEmpty(); }, 45000));
    logIn();
    EXPECT_EQ(pane("WebBrowser2")->LocationURL(), QStringLiteral("about:blank"));

    server.clearRequests();
    ASSERT_TRUE(server.restart());
    ASSERT_TRUE(loads("WebBrowser3", QStringLiteral("/user/mmuser.asp?act=login")));
    ASSERT_TRUE(loads("WebBrowser1", QStringLiteral("/zodirezo/mipotree.htm")));
    EXPECT_EQ(shownText("WebBrowser3", "welcome"), QStringLiteral("欢迎您，会员！"));
    for (const auto& r : server.requests())
        EXPECT_NE(r.target, QByteArray("/user/mmlogout.asp"));
}

TEST_F(OnlineEngine, ATreePageThatCannotLoadStartsThePollAndTheEngineSpeaksChinese)
{
    // A port nobody listens on.
    qputenv("MIPO_SITE_ROOT", "http://127.0.0.1:9");
    app::frmMain& w = startEngine();
    auto* timer = part<QTimer>(w, "Timer1");
    EXPECT_FALSE(timer->isActive());
    ASSERT_TRUE(waitUntil([&] { return timer->isActive(); }, 45000));
    // What the pane shows in place of the tree is in Chinese.
    const auto hasChinese = [&] {
        const QString text =
            runScript(pane("WebBrowser1"), QStringLiteral("document.body ? document.body.innerText : ''")).toString();
        for (const QChar c : text) {
            if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(hasChinese, 10000));
}

// The site goes away while a game page is open and a user is logged in; the
// game tree fails and the connection poll runs. Once the site is back, the
// tree is there again, the game page was never taken away, and the user is
// still shown logged in, as the site still has it.
TEST_F(OnlineEngine, AnOutageOfTheSiteLosesNoPageAndLeavesTheLoginTrue)
{
    app::frmMain& w = startEngine();
    ASSERT_TRUE(treeLoadedAndLoggedIn());
    runScript(pane("WebBrowser1"), QStringLiteral("document.getElementById('game1').click()"));
    ASSERT_TRUE(loads("WebBrowser2", QStringLiteral("/zodirezo/flash/game1.htm")));

    server.stop();
    int ticks = 0;
    QObject::connect(part<QTimer>(w, "Timer1"), &QTimer::timeout, [&] { ++ticks; });
    // The tree reloaded from its menu: it cannot reach the site, and the poll runs.
    pane("WebBrowser1")->view()->page()->triggerAction(QWebEnginePage::Reload);
    ASSERT_TRUE(waitUntil([&] { return ticks > 0; }, 45000));
    EXPECT_TRUE(waitUntil([&] { return saysUnreachable("WebBrowser1"); }, 45000));

    loaded.clear();
    server.clearRequests();
    ASSERT_TRUE(server.restart());
    ASSERT_TRUE(loads("WebBrowser1", QStringLiteral("/zodirezo/mipotree.htm")));
    EXPECT_EQ(runScript(pane("WebBrowser2"), QStringLiteral("document.title")).toString(), QStringLiteral("泡泡龙"));
    EXPECT_TRUE(pane("WebBrowser3")->isVisible());
    EXPECT_EQ(shownText("WebBrowser3", "welcome"), QStringLiteral("欢迎您，会员！"));
    for (const auto& r : server.requests())
        EXPECT_NE(r.target, QByteArray("/user/mmlogout.asp"));
}

// The main pane and the user pane, each failing on its own while the site
// is away, get the site's pages once it is back, with nothing done.
TEST_F(OnlineEngine, APaneThatCannotReachTheSiteGetsItsPageOnceTheSiteIsBack)
{
    app::frmMain& w = startEngine();
    ASSERT_TRUE(loads("WebBrowser1", QStringLiteral("/zodirezo/mipotree.htm")));
    server.stop();
    runScript(pane("WebBrowser1"), QStringLiteral("document.getElementById('game1').click()"));
    logIn();
    // The login cannot have reached the site: it goes again by itself.
    ASSERT_TRUE(waitUntil(
        [&] { return saysUnreachable("WebBrowser2") && ownOffer(pane("WebBrowser3")) == QStringLiteral("resending"); }, 45000));
    EXPECT_TRUE(pane("WebBrowser3")->isVisible());

    server.clearRequests();
    ASSERT_TRUE(server.restart());
    ASSERT_TRUE(loads("WebBrowser2", QStringLiteral("/zodirezo/flash/game1.htm")));
    ASSERT_TRUE(loads("WebBrowser3", QStringLiteral("/user/mmuser.asp?act=login")));
    EXPECT_EQ(shownText("WebBrowser3", "welcome"), QStringLiteral("欢迎您，会员！"));
    // The login asked again is the one typed.
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const auto& r : server.requests()) {
                if (r.method == "POST" && r.target == "/user/mmuser.asp?act=login" && r.body == "username=me&password=pw")
                    return true;
            }
            return false;
        },
        45000));
    // Neither is the game tree's business: the poll did not run.
    EXPECT_FALSE(part<QTimer>(w, "Timer1")->isActive());
}

// A site that takes every request and never answers: the game tree and a
// search in the main pane say so after a while, not after the minutes a
// connection may hang.
TEST_F(OnlineEngine, ASiteThatNeverAnswersIsSaidSoInThePanes)
{
    qputenv("MIPO_SITE_ROOT", server.stallingRoot(600000).toUtf8());
    app::frmMain& w = startEngine();
    part<QLineEdit>(w, "skey")->setText(QStringLiteral("泡泡"));
    w.online().cmdSearch_Click();
    EXPECT_TRUE(waitUntil([&] { return saysUnreachable("WebBrowser1") && saysUnreachable("WebBrowser2"); }, 45000));
}

// A site that takes every request and closes it unanswered: the login
// typed once reaches it once, the game tree is asked for again after
// growing waits, not every five seconds, and the connection poll runs
// once. The user band offers to send the login again, and one click does.
TEST_F(OnlineEngine, ASiteThatLeavesEveryRequestUnansweredGetsTheLoginOnce)
{
    qputenv("MIPO_SITE_ROOT", server.closingRoot().toUtf8());
    app::frmMain& w = startEngine();
    int polls = 0;
    QObject::connect(part<QTimer>(w, "Timer1"), &QTimer::timeout, [&] { ++polls; });
    logIn();
    const QString login = server.closingRoot() + QStringLiteral("/user/mmuser.asp?act=login");
    const QString tree = server.closingRoot() + QStringLiteral("/zodirezo/mipotree.htm");
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("GET", tree) >= 3; }, 120000));
    const QList<qint64> times = server.requestTimes("GET", tree);
    ASSERT_EQ(times.size(), 3);
    // The poll's try, or the pane's own, after 5 s; the next after 10 s.
    expectPlainWaits(times);
    EXPECT_EQ(server.requestCount("POST", login), 1);
    // Besides them at most the upgrade's version check and the logout page
    // the start-up asks for and leaves at once.
    EXPECT_LE(server.requests().size(), 6);
    EXPECT_EQ(polls, 1);
    EXPECT_TRUE(pane("WebBrowser3")->isVisible());
    ASSERT_EQ(ownOffer(pane("WebBrowser3")), QStringLiteral("send-again"));

    ASSERT_TRUE(clickOwnButton(pane("WebBrowser3"), OwnButton::Offer));
    EXPECT_TRUE(waitUntil([&] { return server.requestCount("POST", login) == 2; }, 45000));
}

// The game tree and the main pane offer one menu, with nothing in it that
// opens a window or saves.
TEST_F(OnlineEngine, TheTreeAndTheMainPaneOfferTheSameSafeMenu)
{
    startEngine();
    ASSERT_TRUE(loads("WebBrowser1", QStringLiteral("/zodirezo/mipotree.htm")));
    runScript(pane("WebBrowser1"), QStringLiteral("document.getElementById('game1').click()"));
    ASSERT_TRUE(loads("WebBrowser2", QStringLiteral("/zodirezo/flash/game1.htm")));

    // Right clicks beside the pages' links and buttons.
    const std::optional<QList<QAction*>> treeMenu = menuAt("WebBrowser1", QPoint(90, 400));
    const std::optional<QList<QAction*>> mainMenu = menuAt("WebBrowser2", QPoint(700, 400));
    ASSERT_TRUE(treeMenu && mainMenu) << "no menu came up";
    const QList<QAction*>& tree = *treeMenu;
    const QList<QAction*>& main = *mainMenu;
    const auto names = [](const QList<QAction*>& entries) {
        QStringList texts;
        for (const QAction* a : entries)
            texts << a->text();
        return texts;
    };
    EXPECT_EQ(names(main), names(tree));
    for (const char* name : {"WebBrowser1", "WebBrowser2"}) {
        SCOPED_TRACE(name);
        const QList<QAction*> entries = std::string(name) == "WebBrowser1" ? tree : main;
        QWebEnginePage* page = pane(name)->view()->page();
        for (QWebEnginePage::WebAction offered : {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload})
            EXPECT_TRUE(entries.contains(page->action(offered))) << page->action(offered)->text().toStdString();
        for (QWebEnginePage::WebAction refused :
             {QWebEnginePage::ViewSource, QWebEnginePage::SavePage, QWebEnginePage::InspectElement})
            EXPECT_FALSE(entries.contains(page->action(refused))) << page->action(refused)->text().toStdString();
    }
}

// Closing while logged in logs out: the logout page's request has reached
// the site when the window is gone, as the program ends right after.
TEST_F(OnlineEngine, ClosingWhileLoggedInLogsOut)
{
    startEngine();
    ASSERT_TRUE(treeLoadedAndLoggedIn());
    server.clearRequests();
    window->close();
    window.reset();
    EXPECT_TRUE(requested("GET", "/user/mmlogout.asp"));
}

// A site that does not answer the logout holds the close for a moment only.
TEST_F(OnlineEngine, ClosingWaitsNoLongerThanAMomentForASilentSite)
{
    qputenv("MIPO_SITE_ROOT", server.stallingRoot(600000).toUtf8());
    app::frmMain& w = startEngine();
    logIn();
    ASSERT_TRUE(pane("WebBrowser3")->isVisible());
    // The close's own part that waits for the site, timed apart from the rest.
    QElapsedTimer waited;
    waited.start();
    w.online().logOut();
    // The limit is the point: a few times the wait the close allows itself.
    EXPECT_LT(waited.elapsed(), 5 * app::OnlinePages::kLogoutWaitMs);
    EXPECT_TRUE(requested("GET", "/_/stall/600000/user/mmlogout.asp"));
}

// The user band is a status, not a page to browse: it offers no back,
// forward or reload, neither its menu nor the mouse's back button takes it
// back to a logout the site would never get again, and no way forward
// leaves the site's answer.
TEST_F(OnlineEngine, TheUserBandIsAStatusNotAPageToBrowse)
{
    startEngine();
    ASSERT_TRUE(treeLoadedAndLoggedIn());
    runScript(pane("WebBrowser3"), QStringLiteral("document.getElementById('logout').click()"));
    ASSERT_TRUE(loads("WebBrowser2", QStringLiteral("/zodirezo/top/qorMMNew.htm")));
    loaded.clear();
    logIn();
    ASSERT_TRUE(loads("WebBrowser3", QStringLiteral("/user/mmuser.asp?act=login")));
    const auto logouts = [&] { return server.requestCount("GET", server.url(QStringLiteral("/user/mmuser.asp?act=loginout"))); };
    ASSERT_EQ(logouts(), 1);

    QWebEnginePage* band = pane("WebBrowser3")->view()->page();
    const std::optional<QList<QAction*>> menu = menuAt("WebBrowser3", QPoint(400, 20));
    ASSERT_TRUE(menu) << "no menu came up";
    for (QWebEnginePage::WebAction browsing : {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload})
        EXPECT_FALSE(menu->contains(band->action(browsing))) << band->action(browsing)->text().toStdString();
    EXPECT_TRUE(
        std::any_of(menu->begin(), menu->end(), [](const QAction* a) { return a->text() == QStringLiteral("返回上一页"); }));
    band->triggerAction(QWebEnginePage::Back);
    QWidget* surface = pane("WebBrowser3")->view()->focusProxy();
    ASSERT_TRUE(surface);
    QTest::mouseClick(surface, Qt::BackButton, {}, QPoint(400, 20));
    // Nor does any way forward.
    band->triggerAction(QWebEnginePage::Forward);
    QTest::mouseClick(surface, Qt::ForwardButton, {}, QPoint(400, 20));
    runScript(pane("WebBrowser3"), QStringLiteral("history.forward()"));
    // By the next page the band is sent, whatever went before it has been dealt with.
    part<QLineEdit>(*window, "password")->setText(QStringLiteral("pw"));
    window->online().cmdLogin_Click();
    ASSERT_TRUE(waitUntil(
        [&] { return server.requestCount("POST", server.url(QStringLiteral("/user/mmuser.asp?act=login"))) == 3; }, 45000));
    ASSERT_TRUE(waitUntil([&] { return part<QLineEdit>(*window, "password")->text().isEmpty(); }, 45000));
    EXPECT_TRUE(pane("WebBrowser3")->isVisible());
    EXPECT_EQ(logouts(), 1);
    EXPECT_FALSE(loaded.contains(QStringLiteral("WebBrowser2 ") + server.url(QStringLiteral("/zodirezo/top/qorMMNew.htm"))));
    EXPECT_EQ(pane("WebBrowser3")->view()->history()->currentItemIndex() + 1, pane("WebBrowser3")->view()->history()->count());

    // Still logged in, as the site has it: the close logs out.
    server.clearRequests();
    window->close();
    window.reset();
    EXPECT_TRUE(requested("GET", "/user/mmlogout.asp"));
}

// A login the site answers with its page for a wrong password, whose 返回
// is the page's own way back: it brings back the login row with the user
// name and an empty password box, and sends the login no more; the logout
// goes first, as the band cannot tell that page from a welcome.
TEST_F(OnlineEngine, TheBandsWayBackBringsBackTheLoginRow)
{
    // The page's own 返回, and the band's menu, also for a page that offers none.
    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "the band's menu" : "the page's link");
        server.writeFile(QStringLiteral("/user/mmuser.asp"),
                         byMenu ? QByteArray("<html><head><meta charset='utf-8'></head><body>"
                                             "<span id='back'>请稍后再来</span></body></html>")
                                : QByteArray("<html><head><meta charset='utf-8'></head><body>用户名或密码错误，请重新登录！ "
                                             "<a id='back' href='javascript:history.back()'>返回</a></body></html>"));
        server.clearRequests();
        startEngine();
        ASSERT_TRUE(treeLoadedAndLoggedIn());
        ASSERT_TRUE(waitUntil([&] { return !shownText("WebBrowser3", "back").isEmpty(); }, 45000));
        auto* password = part<QLineEdit>(*window, "password");
        password->setText(QStringLiteral("typed again"));
        if (byMenu)
            ASSERT_TRUE(chooseFromMenu("WebBrowser3", QPoint(200, 20), QStringLiteral("返回上一页")));
        else
            runScript(pane("WebBrowser3"), QStringLiteral("document.getElementById('back').click()"));
        ASSERT_TRUE(waitUntil([&] { return pane("WebBrowser3")->isHidden(); }, 45000));
        EXPECT_TRUE(part(*window, "Picture1")->isHidden());
        EXPECT_TRUE(part(*window, "username")->isVisible());
        EXPECT_EQ(part<QLineEdit>(*window, "username")->text(), QStringLiteral("me"));
        EXPECT_EQ(password->text(), QString());
        EXPECT_TRUE(boxes->shown().empty());
        EXPECT_TRUE(waitUntil(
            [&] { return server.requestCount("GET", server.url(QStringLiteral("/user/mmuser.asp?act=loginout"))) == 1; }, 45000));
        EXPECT_EQ(server.requestCount("POST", server.url(QStringLiteral("/user/mmuser.asp?act=login"))), 1);
        window.reset();
        loaded.clear();
    }
}

// The band's way back from the site's welcome: the site gets the logout
// first, as from 退出 (the band goes at once, the main pane says the user
// is logged out once the site has had it), so the login row never shows
// while the site keeps the login; the close then sends no more.
TEST_F(OnlineEngine, TheBandsWayBackFromTheWelcomeLogsOutFirst)
{
    const QString logout = server.url(QStringLiteral("/user/mmuser.asp?act=loginout"));
    const QString afterLogout = QStringLiteral("/zodirezo/top/qorMMNew.htm");
    for (const bool outAndInAgain : {false, true}) {
        SCOPED_TRACE(outAndInAgain ? "logged in, out with 退出 and in again" : "logged in");
        server.clearRequests();
        startEngine();
        ASSERT_TRUE(treeLoadedAndLoggedIn());
        if (outAndInAgain) {
            runScript(pane("WebBrowser3"), QStringLiteral("document.getElementById('logout').click()"));
            ASSERT_TRUE(loads("WebBrowser2", afterLogout));
            loaded.clear();
            logIn();
            ASSERT_TRUE(loads("WebBrowser3", QStringLiteral("/user/mmuser.asp?act=login")));
        }
        const int logins = outAndInAgain ? 2 : 1;
        ASSERT_EQ(shownText("WebBrowser3", "welcome"), QStringLiteral("欢迎您，会员！"));
        ASSERT_TRUE(chooseFromMenu("WebBrowser3", QPoint(400, 20), QStringLiteral("返回上一页")));
        EXPECT_TRUE(waitUntil([&] { return server.requestCount("GET", logout) == logins; }, 45000))
            << "the site got " << server.requestCount("GET", logout) << " logouts of " << logins;
        EXPECT_TRUE(pane("WebBrowser3")->isHidden());
        EXPECT_TRUE(part(*window, "username")->isVisible());
        EXPECT_EQ(part<QLineEdit>(*window, "password")->text(), QString());
        ASSERT_TRUE(loads("WebBrowser2", afterLogout));
        // The site had the logout: closing sends no logout page.
        window->online().logOut();
        EXPECT_NE(pane("WebBrowser2")->LocationURL(), server.url(QStringLiteral("/user/mmlogout.asp")));
        EXPECT_EQ(server.requestCount("GET", logout), logins);
        EXPECT_TRUE(boxes->shown().empty());
        window.reset();
        loaded.clear();
    }
}

// The site answers the game tree with an error status (a proxy before it
// in an outage): the tree shows the site's page, and the connection poll
// asks for it again after the panes' waits, 5 s then 10 s, until it comes;
// then it asks no more.
TEST_F(OnlineEngine, ATreeAnsweredWithAnErrorStatusComesBackWithTheSite)
{
    server.answerEveryRequestWith(502);
    app::frmMain& w = startEngine();
    auto* poll = part<QTimer>(w, "Timer1");
    const QString tree = server.url(QStringLiteral("/zodirezo/mipotree.htm"));
    // The poll's first try failed as well, and the next waits longer.
    ASSERT_TRUE(
        waitUntil([&] { return server.requestCount("GET", tree) == 2 && poll->isActive() && poll->interval() == 10000; }, 45000));
    EXPECT_TRUE(waitUntil(
        [&] {
            return runScript(pane("WebBrowser1"), QStringLiteral("document.body ? document.body.innerText : ''"))
                .toString()
                .contains(QStringLiteral("502"));
        },
        45000));
    server.answerEveryRequestWith(0);
    ASSERT_TRUE(loads("WebBrowser1", QStringLiteral("/zodirezo/mipotree.htm")));
    const QList<qint64> times = server.requestTimes("GET", tree);
    ASSERT_EQ(times.size(), 3);
    expectPlainWaits(times);
    EXPECT_FALSE(poll->isActive());
    EXPECT_EQ(runScript(pane("WebBrowser1"), QStringLiteral("document.getElementById('game1') !== null")).toBool(), true);
}

// The site answers a login or a logout with an error status (the login
// page gone, a proxy in an outage): the failure is said in Chinese, the
// login row comes back with the user name, and nothing goes again by
// itself. A logout so answered is no longer on its way, and the close logs
// out again.
TEST_F(OnlineEngine, ALoginOrLogoutAnsweredWithAnErrorIsSaidAndNothingGoesAgain)
{
    const QString login = QStringLiteral("/user/mmuser.asp?act=login");
    for (const int status : {404, 502}) {
        SCOPED_TRACE(status);
        startEngine();
        ASSERT_TRUE(loads("WebBrowser1", QStringLiteral("/zodirezo/mipotree.htm")));
        boxes->clear();
        server.clearRequests();
        server.answerEveryRequestWith(status);
        logIn();
        ASSERT_TRUE(waitUntil([&] { return !boxes->shown().empty(); }, 45000));
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("登录没有完成：网站出错了（错误 %1），请稍后再试。").arg(status)});
        EXPECT_FALSE(pane("WebBrowser3")->isVisible());
        EXPECT_TRUE(part<QLineEdit>(*window, "username")->isVisible());
        EXPECT_EQ(part<QLineEdit>(*window, "username")->text(), QStringLiteral("me"));
        PaneClock clock;
        ASSERT_TRUE(clock.tick());
        EXPECT_EQ(server.requestCount("POST", server.url(login)), 1);
        server.answerEveryRequestWith(0);
        window.reset();
        loaded.clear();
    }

    startEngine();
    ASSERT_TRUE(treeLoadedAndLoggedIn());
    boxes->clear();
    server.answerEveryRequestWith(500);
    runScript(pane("WebBrowser3"), QStringLiteral("document.getElementById('logout').click()"));
    ASSERT_TRUE(waitUntil([&] { return !boxes->shown().empty(); }, 45000));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("退出登录没有完成：网站出错了（错误 500）。程序关闭时会再退出一次。")});
    EXPECT_FALSE(pane("WebBrowser3")->isVisible());
    server.answerEveryRequestWith(0);
    // A later page of the user band is no logout the site has had.
    window->CheckOnline();
    ASSERT_TRUE(loads("WebBrowser1", QStringLiteral("/zodirezo/mipotree.htm")));
    PaneClock clock;
    ASSERT_TRUE(clock.tick());
    EXPECT_FALSE(loaded.contains(QStringLiteral("WebBrowser2 ") + server.url(QStringLiteral("/zodirezo/top/qorMMNew.htm"))));
    server.clearRequests();
    window->close();
    window.reset();
    EXPECT_TRUE(requested("GET", "/user/mmlogout.asp"));
}

// A login on its way to a site that says nothing: the band says so in the
// program's words until the pane's own page says there was no answer, and
// offers its way back meanwhile.
TEST_F(OnlineEngine, ALoginOnItsWaySaysSoUntilTheSiteAnswersOrTheOwnPageComes)
{
    app::frmMain& w = startEngine();
    ASSERT_TRUE(loads("WebBrowser1", QStringLiteral("/zodirezo/mipotree.htm")));
    auto* wait = part<QLabel>(w, "loginWait");
    server.stallEveryRequest(true);
    logIn();
    EXPECT_TRUE(pane("WebBrowser3")->isVisible());
    EXPECT_TRUE(wait->isVisible());
    EXPECT_EQ(wait->text(), QStringLiteral("正在登录，请稍候……"));
    EXPECT_EQ(wait->geometry().intersected(part(w, "Picture1")->geometry()), QRect());
    ASSERT_TRUE(waitUntil([&] { return ownOffer(pane("WebBrowser3")) == QStringLiteral("send-again"); }, 45000));
    EXPECT_FALSE(wait->isVisible());
    server.stallEveryRequest(false);

    // Answered: gone as soon as the site's page is there.
    ASSERT_TRUE(clickOwnButton(pane("WebBrowser3"), OwnButton::Offer));
    ASSERT_TRUE(loads("WebBrowser3", QStringLiteral("/user/mmuser.asp?act=login")));
    EXPECT_FALSE(wait->isVisible());
    logIn();
    EXPECT_TRUE(wait->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !wait->isVisible(); }, 45000));
    EXPECT_EQ(shownText("WebBrowser3", "welcome"), QStringLiteral("欢迎您，会员！"));

    // Its way back while it says so: the login row at once, and the site,
    // which may have had the login, gets the logout.
    const QString logout = server.url(QStringLiteral("/user/mmuser.asp?act=loginout"));
    server.clearRequests();
    server.stallEveryRequest(true);
    logIn();
    auto* back = part<QPushButton>(w, "loginWaitBack");
    ASSERT_TRUE(back->isVisible());
    EXPECT_TRUE(QRect(QPoint(0, 0), wait->size()).contains(QRect(back->pos(), back->size())));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_FALSE(pane("WebBrowser3")->isVisible());
    EXPECT_FALSE(wait->isVisible());
    EXPECT_EQ(part<QLineEdit>(w, "username")->text(), QStringLiteral("me"));
    EXPECT_EQ(part<QLineEdit>(w, "password")->text(), QString());
    EXPECT_TRUE(waitUntil([&] { return server.requestCount("GET", logout) == 1; }, 45000));
    server.stallEveryRequest(false);
}

// A login the site never had: refused (the site away, so it never left the
// machine), or refused so and then answered with an error status by its
// own page's try once the site is back. The band comes back to the login
// row with no logout, now or at the close. One the site may have had (it
// took the login, or a try of it, and closed the connection unanswered)
// is logged out first.
TEST_F(OnlineEngine, ALoginTheSiteNeverHadIsFollowedByNoLogout)
{
    enum class Site { Away, AwayThen502, AwayThenClosing, Closing };
    const struct {
        const char* what;
        Site site;
        int logouts; // the site gets, once it answers
    } cases[] = {
        {"away, and the band's way back", Site::Away, 0},
        {"away, then back answering 502", Site::AwayThen502, 0},
        {"away, then back closing the try unanswered, and the band's way back", Site::AwayThenClosing, 1},
        {"closing it unanswered, and the band's way back", Site::Closing, 1},
    };
    const QString logout = server.url(QStringLiteral("/user/mmuser.asp?act=loginout"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startEngine();
        ASSERT_TRUE(loads("WebBrowser1", QStringLiteral("/zodirezo/mipotree.htm")));
        boxes->clear();
        server.clearRequests();
        if (c.site == Site::Closing)
            server.closeEveryRequest(true);
        else
            server.stop();
        logIn();
        const char* ownPage = c.site == Site::Closing ? "send-again" : "resending";
        ASSERT_TRUE(waitUntil([&] { return ownOffer(pane("WebBrowser3")) == QLatin1String(ownPage); }, 45000));
        if (c.site == Site::AwayThenClosing) {
            // The own page's try goes by itself, and the site may have it.
            server.closeEveryRequest(true);
            ASSERT_TRUE(server.restart());
            ASSERT_TRUE(waitUntil([&] { return ownOffer(pane("WebBrowser3")) == QStringLiteral("send-again"); }, 45000));
        }
        if (c.site == Site::AwayThen502) {
            server.answerEveryRequestWith(502);
            ASSERT_TRUE(server.restart());
            ASSERT_TRUE(waitUntil([&] { return !boxes->shown().empty(); }, 45000));
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("登录没有完成：网站出错了（错误 502），请稍后再试。")});
        } else {
            ASSERT_TRUE(clickOwnButton(pane("WebBrowser3"), OwnButton::Beside));
        }
        ASSERT_TRUE(waitUntil([&] { return pane("WebBrowser3")->isHidden(); }, 45000));
        EXPECT_TRUE(part<QLineEdit>(*window, "username")->isVisible());
        EXPECT_EQ(part<QLineEdit>(*window, "username")->text(), QStringLiteral("me"));
        EXPECT_EQ(part<QLineEdit>(*window, "password")->text(), QString());
        // The site is back: a logout the band went on with would reach it.
        server.answerEveryRequestWith(0);
        server.closeEveryRequest(false);
        if (!server.running()) {
            ASSERT_TRUE(server.restart());
        }
        if (c.logouts > 0) {
            EXPECT_TRUE(waitUntil([&] { return server.requestCount("GET", logout) == c.logouts; }, 45000));
        } else {
            // A logout the band went on with would wait after the login's
            // wait, twice as long: the clock's second try comes after it.
            PaneClock clock;
            ASSERT_TRUE(clock.tick());
            ASSERT_TRUE(clock.tick());
            EXPECT_EQ(server.requestCount("GET", logout), 0);
        }
        EXPECT_EQ(window->online().userBand().closeLogsOut(), c.logouts > 0);
        window.reset();
        loaded.clear();
    }
}

// The second press of a double click on the band's 返回上一页 lands where
// the band was: on the login row, which the band's going uncovered. It
// takes nothing there: no login, no box, no focus.
TEST_F(OnlineEngine, ASecondQuickPressOfTheBandsWayBackTakesNothingOfTheLoginRow)
{
    app::frmMain& w = startEngine();
    ASSERT_TRUE(loads("WebBrowser1", QStringLiteral("/zodirezo/mipotree.htm")));
    const QString login = server.url(QStringLiteral("/user/mmuser.asp?act=login"));
    boxes->clear();
    server.closeEveryRequest(true);
    logIn();
    WebEnginePane* band = pane("WebBrowser3");
    ASSERT_TRUE(waitUntil([&] { return ownOffer(band) == QStringLiteral("send-again"); }, 45000));
    ASSERT_TRUE(drawn("WebBrowser3"));
    w.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return w.isActiveWindow(); }, 45000));
    // Where the user typed last.
    part(w, "password")->setFocus();
    QWidget* focusBefore = w.focusWidget();

    // The way back beside 重新提交, where it lies over a field or a button
    // of the row.
    const QVariantList box = runScript(band, QStringLiteral("(function() {"
                                                            "  var r = document.querySelector('.again.beside').getBoundingClientRect();"
                                                            "  return [r.left, r.top, r.width, r.height];"
                                                            "})()"))
                                 .toList();
    ASSERT_EQ(box.size(), 4);
    QWidget* surface = band->view()->focusProxy();
    ASSERT_TRUE(surface);
    const QRect button(surface->mapTo(&w, QPoint(box[0].toInt(), box[1].toInt())), QSize(box[2].toInt(), box[3].toInt()));
    const QList<QWidget*> row{part(w, "username"), part(w, "password"), part(w, "cmdLogin"), part(w, "cmdReg")};
    QPoint at;
    for (const QWidget* under : row) {
        if (const QRect both = button & QRect(under->mapTo(&w, QPoint(0, 0)), under->size()); !both.isEmpty()) {
            at = both.center();
            break;
        }
    }
    ASSERT_FALSE(at.isNull()) << "nothing of the row lies under the band's way back";
    QWindow* shown = w.windowHandle();
    ASSERT_TRUE(shown);
    QTest::mouseMove(shown, at);
    QTest::mouseClick(shown, Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitUntil([&] { return band->isHidden(); }, 45000));
    ASSERT_TRUE(row.contains(w.childAt(at)));
    // The second click within the double-click time of the first, in the
    // test's own timestamps (QTest puts clicks apart so that none make a
    // double click by chance), however long the band took to go.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mouseClick(shown, Qt::LeftButton, {}, at);
    // What a press on the row sets off (a login, a box, the focus) comes
    // with the press.
    EXPECT_EQ(server.requestCount("POST", login), 1);
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(part<QLineEdit>(w, "username")->text(), QStringLiteral("me"));
    EXPECT_EQ(part<QLineEdit>(w, "password")->text(), QString());
    if (QWidget* focus = w.focusWidget(); focus != focusBefore) {
        EXPECT_FALSE(row.contains(focus)) << focus->objectName().toStdString();
    }
    server.closeEveryRequest(false);
}

} // namespace
