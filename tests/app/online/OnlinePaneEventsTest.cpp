#include "BandPromises.h"
#include "WindowFixture.h"

#include "app/download/DownloadToolsPage.h"
#include "app/online/OnlinePages.h"
#include "platform/SiteRoot.h"
#include "platform/Twips.h"
#include "platform/gui/ScreenSize.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QImage>
#include <algorithm>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

using namespace mipo;
using platform::NewWindowRequest;
using platform::RecordingWebPane;

namespace {

QString site(const QString& path)
{
    return platform::SiteRoot() + path;
}

QString nav(const char* pane, const QString& url)
{
    return QLatin1String(pane) + QLatin1Char(' ') + url;
}

// The window online, on the offline page, with the log of its start-up
// forgotten; the user band's promises are checked after each of its events.
class OnlinePanes : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        setOnline(true);
        platform::setScreenTwipsOverride(QSize(19200, 14400));
        freshWindow();
    }
    void TearDown() override
    {
        checkPromises();
        promises.reset();
        platform::setScreenTwipsOverride(std::nullopt);
        WindowFixture::TearDown();
    }

    // A window of its own, as the program starts: what the site has of the
    // user band's logins is not the window's before.
    void freshWindow()
    {
        if (promises)
            checkPromises();
        promises.reset();
        window.reset();
        panes = std::make_shared<platform::RecordingWebPaneFactory>();
        start();
        window->imgTools_Click(1);
        panes->log->clear();
        panes->navigations->clear();
        promises = std::make_unique<BandPromises>(window->online(), *pane("WebBrowser3"));
    }
    void checkPromises() const { EXPECT_EQ(promises->broken(), QString()); }
    // Lets the event loop turn once: what the window queued for it is done.
    static void turnLoop()
    {
        bool turned = false;
        QTimer::singleShot(0, [&] { turned = true; });
        waitUntil([&] { return turned; }, 10000);
    }
    // The user band's navigations to the site's logout that went ahead.
    int bandLogouts() const
    {
        return int(
            std::count_if(panes->navigations->begin(), panes->navigations->end(), [](const platform::RecordedNavigation& n) {
                return n.pane == QLatin1String("WebBrowser3") && n.url == site(QStringLiteral("/user/mmuser.asp?act=loginout"))
                    && !n.cancelled;
            }));
    }

    RecordingWebPane* pane(const char* name) const { return part<RecordingWebPane>(*window, name); }
    QWidget* widget(const char* name) const { return part(*window, name); }
    bool userPaneShown() const
    {
        return widget("WebBrowser3")->isVisibleTo(window.get()) && widget("Picture1")->isVisibleTo(window.get());
    }
    QRect twipRect(int l, int t, int w, int h) const { return platform::pxRect(l, t, w, h); }

    std::unique_ptr<BandPromises> promises;
};

TEST_F(OnlinePanes, TheTreePaneSendsEverythingButTheTreePageToTheMainPane)
{
    // The tree page itself stays.
    EXPECT_TRUE(pane("WebBrowser1")->pageNavigates(site(QStringLiteral("/zodirezo/mipotree.htm"))));
    EXPECT_EQ(highlighted(), 1);
    for (const QString& url :
         {QStringLiteral("about:blank"), site(QStringLiteral("/ZodiRezo/mipotree.htm")),
          site(QStringLiteral("/zodirezo/mipotree.htm?x=1")), site(QStringLiteral("/zodirezo/flash/a.htm"))}) {
        window->imgTools_Click(1);
        panes->log->clear();
        EXPECT_FALSE(pane("WebBrowser1")->pageNavigates(url)) << url.toStdString();
        EXPECT_EQ(navigations(),
                  (QStringList{nav("WebBrowser1", url + QStringLiteral(" (cancelled)")), nav("WebBrowser2", url)}));
        EXPECT_EQ(highlighted(), 0) << url.toStdString();
        EXPECT_TRUE(widget("WebBrowser2")->isVisible());
    }
}

TEST_F(OnlinePanes, NewWindowsOpenWhereEachPaneSends)
{
    using Answer = NewWindowRequest::Answer;
    const QString game = site(QStringLiteral("/ZodiRezo/flash/Game.htm?id=5"));
    // Tree pane: a site link into the main pane, lower-cased; another link or none opens a window.
    EXPECT_EQ(pane("WebBrowser1")->pageOpensWindow(game, game).answer, Answer::Cancel);
    EXPECT_EQ(pane("WebBrowser1")->pageOpensWindow(QStringLiteral("http://x.test/a"), QStringLiteral("http://x.test/a")).answer,
              Answer::Open);
    EXPECT_EQ(pane("WebBrowser1")->pageOpensWindow(QStringLiteral("http://x.test/b"), std::nullopt).answer, Answer::Open);
    // Main pane: a game link becomes the game page; a script's pop-up goes to the pop-up pane.
    EXPECT_EQ(pane("WebBrowser2")->pageOpensWindow(game, game).answer, Answer::Cancel);
    EXPECT_EQ(pane("WebBrowser2")->pageOpensWindow(site(QStringLiteral("/pop.htm")), std::nullopt).answer, Answer::Into);
    EXPECT_EQ(navigations(),
              (QStringList{nav("WebBrowser2", site(QStringLiteral("/zodirezo/flash/game.htm?id=5"))),
                           nav("WebBrowser1", QStringLiteral("window http://x.test/a")),
                           nav("WebBrowser1", QStringLiteral("window http://x.test/b")),
                           nav("WebBrowser2", site(QStringLiteral("/zodirezo/tree_cd.htm?id=5"))),
                           nav("WebBrowser4", site(QStringLiteral("/pop.htm")))}));
    // The page switch is not touched by new windows.
    EXPECT_EQ(highlighted(), 1);

    // User pane: a link opens in the main pane and the pop-up pane reloads; a
    // logout link, or no link at all, hides the user pane.
    const struct {
        std::optional<QString> href;
        bool shownAfter;
        int refreshes;
    } user[] = {
        {site(QStringLiteral("/user/Fav.asp")), true, 1},
        {site(QStringLiteral("/user/mmuser.asp?act=loginout")), false, 1},
        {std::nullopt, false, 0},
    };
    for (const auto& c : user) {
        window->online().cmdLogin_Click(); // refused (no name), the pane stays as it is
        widget("WebBrowser3")->show();
        widget("Picture1")->show();
        const int before = pane("WebBrowser4")->refreshes();
        EXPECT_EQ(pane("WebBrowser3")->pageOpensWindow(QStringLiteral("http://x.test/"), c.href).answer, Answer::Cancel);
        EXPECT_EQ(userPaneShown(), c.shownAfter);
        EXPECT_EQ(pane("WebBrowser4")->refreshes() - before, c.refreshes);
        if (c.href) {
            EXPECT_EQ(pane("WebBrowser2")->LocationURL(), c.href->toLower());
        }
    }
}

TEST_F(OnlinePanes, UserPaneLogoutAndMarkedLinksGoToTheMainPane)
{
    widget("WebBrowser3")->show();
    widget("Picture1")->show();
    const QString out = site(QStringLiteral("/user/mmuser.asp?act=loginout&qorflagmmuser=zodirezo"));
    EXPECT_FALSE(pane("WebBrowser3")->pageNavigates(out));
    EXPECT_FALSE(userPaneShown());
    EXPECT_EQ(navigations(),
              (QStringList{nav("WebBrowser3", out + QStringLiteral(" (cancelled)")),
                           nav("WebBrowser2", site(QStringLiteral("/zodirezo/top/qorMMNew.htm"))),
                           nav("WebBrowser2", site(QStringLiteral("/user/mmuser.asp?act=loginout")))}));
    // An ordinary page stays in the user pane.
    EXPECT_TRUE(pane("WebBrowser3")->pageNavigates(site(QStringLiteral("/user/mmuser.asp?act=info"))));
}

// The logout link of the user pane: the pane hides at once and goes on to
// the site's logout itself; the main pane says the user is logged out once
// the site has answered it, and the poll's reload leaves it on its way. A
// login before that answer takes its place, and its answer empties the
// password box.
TEST_F(OnlinePanes, ALogoutTheUserPaneCarriesIsSaidInTheMainPaneOnceTheSiteHasIt)
{
    const QString login = site(QStringLiteral("/user/mmuser.asp?act=login"));
    const QString logout = site(QStringLiteral("/user/mmuser.asp?act=loginout"));
    const QString afterLogout = nav("WebBrowser2", site(QStringLiteral("/zodirezo/top/qorMMNew.htm")));
    auto* password = part<QLineEdit>(*window, "password");
    const auto logIn = [&] {
        part<QLineEdit>(*window, "username")->setText(QStringLiteral("me"));
        password->setText(QStringLiteral("pw"));
        window->online().cmdLogin_Click();
    };
    const auto logOutInThePane = [&] {
        logIn();
        pane("WebBrowser3")->loadEnds(login, true);
        ASSERT_TRUE(userPaneShown());
        panes->log->clear();
        EXPECT_TRUE(pane("WebBrowser3")->pageNavigates(logout));
        EXPECT_FALSE(userPaneShown());
        EXPECT_EQ(navigations(), QStringList{nav("WebBrowser3", logout)});
    };

    logOutInThePane();
    pane("WebBrowser3")->loadEnds(logout, false);
    window->CheckOnline();
    EXPECT_FALSE(navigations().contains(nav("WebBrowser3", QStringLiteral("about:blank"))));
    EXPECT_FALSE(navigations().contains(afterLogout));
    pane("WebBrowser3")->loadEnds(logout, true);
    EXPECT_EQ(navigations().last(), afterLogout);
    EXPECT_EQ(navigations().count(afterLogout), 1);

    logOutInThePane();
    logIn();
    EXPECT_EQ(password->text(), QStringLiteral("pw"));
    pane("WebBrowser3")->loadEnds(login, false);
    EXPECT_EQ(password->text(), QStringLiteral("pw")) << "emptied before the site answered";
    pane("WebBrowser3")->loadEnds(login, true);
    EXPECT_FALSE(navigations().contains(afterLogout));
    EXPECT_EQ(password->text(), QString());
    EXPECT_EQ(part<QLineEdit>(*window, "username")->text(), QStringLiteral("me"));
}

// The user band says what the site answered and nothing else: a login or
// a logout counts once the site has answered it; an answer with an error
// status brings the login row back (the user name kept) and says so in
// Chinese; no answer leaves the band's own page to say so. The band is not
// browsed, and says a login is on its way until the site answers. Its way
// back shows the login row only once nothing of ours is left at the site:
// where the site may hold the login, the band logs out first.
TEST_F(OnlinePanes, TheUserBandShowsALoginOrALogoutOnlyOnceTheSiteHasAnsweredIt)
{
    const QString login = site(QStringLiteral("/user/mmuser.asp?act=login"));
    const QString logout = site(QStringLiteral("/user/mmuser.asp?act=loginout"));
    const QString afterLogout = nav("WebBrowser2", site(QStringLiteral("/zodirezo/top/qorMMNew.htm")));
    // Each case has a window of its own.
    RecordingWebPane* user = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* password = nullptr;
    const auto logIn = [&] {
        name->setText(QStringLiteral("me"));
        password->setText(QStringLiteral("pw"));
        window->online().cmdLogin_Click();
    };
    const auto logOut = [&] {
        logIn();
        user->loadEnds(login, true);
        EXPECT_TRUE(user->pageNavigates(logout));
        EXPECT_FALSE(userPaneShown());
    };
    // The band's way back (its page's script or link, its own page's
    // 返回上一页, its menu) asks for the empty page it started from; a
    // logout it sends first starts once the event loop has turned.
    const auto wayBack = [&] {
        user->Navigate(QStringLiteral("about:blank"));
        turnLoop();
    };
    // A login that never left the machine: the pane says so before it
    // tells the failure.
    const auto logInNotSent = [&] {
        logIn();
        emit user->FormNotSent(login);
        user->loadEnds(login, false);
    };
    const auto posts = [&] {
        return std::count_if(panes->navigations->begin(), panes->navigations->end(),
                             [](const platform::RecordedNavigation& n) { return n.post; });
    };

    struct Case {
        const char* what;
        std::function<void()> steps;
        bool shown;         // the band over the login row
        bool waiting;       // "正在登录" over it
        QString password;   // in the box
        QStringList boxes;  // what the user is told
        bool saidLoggedOut; // the main pane went to the logged-out page
        int logouts;        // the band's logouts
    };
    const QString typed = QStringLiteral("pw");
    const Case cases[] = {
        {"a login on its way", [&] { logIn(); }, true, true, typed, {}, false, 0},
        {"a login answered",
         [&] {
             logIn();
             user->loadEnds(login, true);
         },
         true,
         false,
         QString(),
         {},
         false,
         0},
        {"a login unanswered",
         [&] {
             logIn();
             user->loadEnds(login, false);
         },
         true,
         false,
         typed,
         {},
         false,
         0},
        {"a login answered 404",
         [&] {
             logIn();
             user->loadEnds(login, false, 404);
         },
         false,
         false,
         QString(),
         {QStringLiteral("登录没有完成：网站出错了（错误 404），请稍后再试。")},
         false,
         0},
        {"a login answered 502",
         [&] {
             logIn();
             user->loadEnds(login, false, 502);
         },
         false,
         false,
         QString(),
         {QStringLiteral("登录没有完成：网站出错了（错误 502），请稍后再试。")},
         false,
         0},
        {"a login the band left before it was answered",
         [&] {
             logIn();
             const QString other = site(QStringLiteral("/user/other.asp"));
             EXPECT_TRUE(user->pageNavigates(other));
             user->loadEnds(other, true);
         },
         true,
         false,
         typed,
         {},
         false,
         0},
        {"a logout answered",
         [&] {
             logOut();
             user->loadEnds(logout, true);
         },
         false,
         false,
         QString(),
         {},
         true,
         1},
        {"a logout unanswered",
         [&] {
             logOut();
             user->loadEnds(logout, false);
         },
         false,
         false,
         QString(),
         {},
         false,
         1},
        {"a login answered, and the page's way back",
         [&] {
             logIn();
             user->loadEnds(login, true);
             wayBack();
         },
         false,
         false,
         QString(),
         {},
         false,
         1},
        {"a login answered, the page's way back, and its logout answered",
         [&] {
             logIn();
             user->loadEnds(login, true);
             wayBack();
             user->loadEnds(logout, true);
         },
         false,
         false,
         QString(),
         {},
         true,
         1},
        // The site may have had a login it did not answer.
        {"a login unanswered, and the own page's way back",
         [&] {
             logIn();
             user->loadEnds(login, false);
             wayBack();
         },
         false,
         false,
         QString(),
         {},
         false,
         1},
        // The user never saw that login: its logout changes no page.
        {"a login unanswered, the own page's way back, and its logout answered",
         [&] {
             logIn();
             user->loadEnds(login, false);
             wayBack();
             user->loadEnds(logout, true);
         },
         false,
         false,
         QString(),
         {},
         false,
         1},
        // A login that never left the machine: the site has nothing to log out.
        {"a login never sent, and the own page's way back",
         [&] {
             logInNotSent();
             wayBack();
         },
         false,
         false,
         QString(),
         {},
         false,
         0},
        {"a login never sent, its try answered 502",
         [&] {
             logInNotSent();
             emit user->FormSentAgain(login);
             user->loadEnds(login, false, 502);
         },
         false,
         false,
         QString(),
         {QStringLiteral("登录没有完成：网站出错了（错误 502），请稍后再试。")},
         false,
         0},
        // A try of it may have reached the site.
        {"a login never sent, a try of it, and the own page's way back",
         [&] {
             logInNotSent();
             emit user->FormSentAgain(login);
             wayBack();
         },
         false,
         false,
         QString(),
         {},
         false,
         1},
        {"a login the site answered with nothing to show",
         [&] {
             logIn();
             user->endsWithoutPage(login);
         },
         false,
         false,
         QString(),
         {QStringLiteral("登录没有完成：网站没有给出页面，请稍后再试。")},
         false,
         0},
        {"a logout the site answered with nothing to show",
         [&] {
             logOut();
             user->endsWithoutPage(logout);
         },
         false,
         false,
         QString(),
         {},
         true,
         1},
        {"a logout answered 500, and a later page of the band",
         [&] {
             logOut();
             user->loadEnds(logout, false, 500);
             window->CheckOnline();
             user->loadEnds(QStringLiteral("about:blank"), true);
         },
         false,
         false,
         QString(),
         {QStringLiteral("退出登录没有完成：网站出错了（错误 500）。程序关闭时会再退出一次。")},
         false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshWindow();
        user = pane("WebBrowser3");
        name = part<QLineEdit>(*window, "username");
        password = part<QLineEdit>(*window, "password");
        EXPECT_FALSE(user->browsable());
        boxes->clear();
        c.steps();
        // A box is raised from the event loop, after the pane's signal.
        turnLoop();
        EXPECT_EQ(userPaneShown(), c.shown);
        EXPECT_EQ(widget("loginWait")->isVisibleTo(window.get()), c.waiting);
        EXPECT_EQ(password->text(), c.password);
        EXPECT_EQ(name->text(), QStringLiteral("me"));
        EXPECT_EQ(boxes->texts(), c.boxes);
        EXPECT_EQ(navigations().contains(afterLogout), c.saidLoggedOut);
        EXPECT_EQ(bandLogouts(), c.logouts);
        // The login went once, and nothing went again by itself.
        EXPECT_EQ(posts(), 1);
    }
    // The site may still hold the session whose logout it answered with an
    // error: the close logs out.
    panes->log->clear();
    window->online().logOut();
    EXPECT_TRUE(navigations().contains(nav("WebBrowser2", site(QStringLiteral("/user/mmlogout.asp")))));
}

// The close logs out wherever the site may hold a session: a login on its
// way or left unanswered may have reached it, and a logout the site took
// with no page may not have logged the user out. Where the site refused
// the login, never had it (it never left the machine, the band showing its
// own page), or answered its logout, nothing is sent.
TEST_F(OnlinePanes, TheCloseLogsOutWhereTheSiteMayHoldASession)
{
    const QString login = site(QStringLiteral("/user/mmuser.asp?act=login"));
    const QString logout = site(QStringLiteral("/user/mmuser.asp?act=loginout"));
    const QString logoutPage = nav("WebBrowser2", site(QStringLiteral("/user/mmlogout.asp")));
    RecordingWebPane* user = nullptr;
    const auto wayBack = [&] {
        user->loadEnds(login, true);
        user->Navigate(QStringLiteral("about:blank"));
        turnLoop();
    };
    const struct {
        const char* what;
        std::function<void()> steps;
        bool logsOut;
    } cases[] = {
        {"a login on its way", [] {}, true},
        {"a login left unanswered", [&] { user->loadEnds(login, false); }, true},
        {"a login answered", [&] { user->loadEnds(login, true); }, true},
        {"a login answered 502", [&] { user->loadEnds(login, false, 502); }, false},
        {"a login never sent",
         [&] {
             emit user->FormNotSent(login);
             user->loadEnds(login, false);
         },
         false},
        {"a login never sent, then tried again",
         [&] {
             emit user->FormNotSent(login);
             user->loadEnds(login, false);
             emit user->FormSentAgain(login);
         },
         true},
        {"the band's way back, its logout on its way", [&] { wayBack(); }, true},
        {"the band's way back, its logout answered",
         [&] {
             wayBack();
             user->loadEnds(logout, true);
         },
         false},
        {"a logout answered",
         [&] {
             user->loadEnds(login, true);
             user->pageNavigates(logout);
             user->loadEnds(logout, true);
         },
         false},
        {"a logout answered with no page",
         [&] {
             user->loadEnds(login, true);
             user->pageNavigates(logout);
             user->endsWithoutPage(logout);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshWindow();
        user = pane("WebBrowser3");
        part<QLineEdit>(*window, "username")->setText(QStringLiteral("me"));
        part<QLineEdit>(*window, "password")->setText(QStringLiteral("pw"));
        window->online().cmdLogin_Click();
        c.steps();
        panes->log->clear();
        window->online().logOut();
        EXPECT_EQ(navigations().contains(logoutPage), c.logsOut);
    }
}

// While a login is on its way, the strip that says so offers the band's
// way back, whole within the 44 px of the band the user sees: its button
// (a click, Enter, Space) and its menu do what the band's way back does,
// the logout first, then the login row with the user name and an empty
// password box. A second quick press (the second click of a double click,
// a key pressed again) is taken by nothing of the row that comes under it.
TEST_F(OnlinePanes, ALoginOnItsWayOffersTheWayBackAndASecondPressTakesNothingOfTheRow)
{
    enum class How { Click, DoubleClick, Enter, SpaceTwice, Menu };
    const struct {
        const char* what;
        How how;
    } cases[] = {
        {"a click", How::Click},          {"a double click", How::DoubleClick}, {"Enter", How::Enter},
        {"Space, twice", How::SpaceTwice}, {"its menu", How::Menu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshWindow();
        boxes->clear();
        auto* name = part<QLineEdit>(*window, "username");
        auto* password = part<QLineEdit>(*window, "password");
        name->setText(QStringLiteral("me"));
        password->setText(QStringLiteral("pw"));
        // Where the user typed last.
        password->setFocus();
        window->online().cmdLogin_Click();
        QWidget* strip = widget("loginWait");
        auto* back = part<QPushButton>(*window, "loginWaitBack");
        ASSERT_TRUE(strip->isVisibleTo(window.get()));
        ASSERT_TRUE(back->isVisibleTo(window.get()));
        EXPECT_EQ(back->text(), QStringLiteral("返回上一页"));
        // Whole, within the strip the user sees, clear of the picture over the band's end.
        const QRect seen = strip->geometry() & widget("picTop")->rect();
        EXPECT_EQ(seen.height(), 44);
        EXPECT_TRUE(seen.contains(QRect(strip->mapTo(widget("picTop"), back->pos()), back->size())));
        EXPECT_EQ(strip->geometry().intersected(widget("Picture1")->geometry()), QRect());
        EXPECT_TRUE(back->focusPolicy() & Qt::TabFocus);

        QWindow* shown = window->windowHandle();
        ASSERT_TRUE(shown);
        // Keys go where the focus is only in the active window.
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }, 10000));
        // Where the button lies over a field or a button of the row.
        const QList<QWidget*> row{widget("username"), widget("password"), widget("cmdLogin"), widget("cmdReg")};
        const QRect pressed(back->mapTo(window.get(), QPoint(0, 0)), back->size());
        QPoint at;
        for (const QWidget* under : row) {
            if (const QRect both = pressed & QRect(under->mapTo(window.get(), QPoint(0, 0)), under->size()); !both.isEmpty()) {
                at = both.center();
                break;
            }
        }
        ASSERT_FALSE(at.isNull()) << "nothing of the row lies under the way back";
        QWidget* focusBefore = window->focusWidget();
        switch (c.how) {
        case How::Click: QTest::mouseClick(shown, Qt::LeftButton, {}, at); break;
        case How::DoubleClick:
            QTest::mouseClick(shown, Qt::LeftButton, {}, at);
            ASSERT_FALSE(strip->isVisibleTo(window.get()));
            ASSERT_TRUE(row.contains(window->childAt(at)));
            // Within the double-click time of the first, in the test's own
            // timestamps (QTest puts clicks apart so that none make a double
            // click by chance).
            QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
            QTest::mouseClick(shown, Qt::LeftButton, {}, at);
            break;
        case How::Enter:
            back->setFocus();
            QTest::keyClick(back, Qt::Key_Return);
            break;
        case How::SpaceTwice:
            back->setFocus();
            QTest::keyClick(back, Qt::Key_Space);
            ASSERT_FALSE(strip->isVisibleTo(window.get()));
            QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.get(), Qt::Key_Space);
            break;
        case How::Menu: {
            QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, QPoint(20, 20), strip->mapToGlobal(QPoint(20, 20)));
            QApplication::sendEvent(strip, &menuAsked);
            QMenu* menu = nullptr;
            ASSERT_TRUE(waitUntil(
                [&] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                            menu = m;
                    return menu != nullptr;
                },
                10000));
            const QList<QAction*> entries = menu->actions();
            ASSERT_EQ(entries.size(), 1);
            EXPECT_EQ(entries.front()->text(), QStringLiteral("返回上一页"));
            entries.front()->trigger();
            menu->close();
            break;
        }
        }
        turnLoop();
        EXPECT_FALSE(userPaneShown());
        EXPECT_FALSE(strip->isVisibleTo(window.get()));
        EXPECT_EQ(bandLogouts(), 1) << "the site may have had the login on its way: the logout goes first";
        EXPECT_EQ(name->text(), QStringLiteral("me"));
        EXPECT_EQ(password->text(), QString());
        // Nothing of the row took the second press: no login, no box, no focus.
        const auto posts = std::count_if(panes->navigations->begin(), panes->navigations->end(),
                                         [](const platform::RecordedNavigation& n) { return n.post; });
        EXPECT_EQ(posts, 1);
        EXPECT_TRUE(boxes->shown().empty());
        // The focus stays where it was, or goes where no key presses or types anything.
        if (QWidget* focus = window->focusWidget(); focus != focusBefore) {
            EXPECT_FALSE(qobject_cast<QAbstractButton*>(focus) || qobject_cast<QLineEdit*>(focus))
                << focus->objectName().toStdString();
        }
    }
}

// A link of the site's to a file: the panes show pages and save no files,
// and say so, naming the file; a file the band's page links to, too.
TEST_F(OnlinePanes, AFileALinkLeadsToIsSaidNotSaved)
{
    for (const char* name : {"WebBrowser2", "WebBrowser3"}) {
        SCOPED_TRACE(name);
        boxes->clear();
        pane(name)->endsWithoutPage(site(QStringLiteral("/zodirezo/%E6%B8%B8%E6%88%8F%E5%8C%85.zip?v=2")), true);
        ASSERT_TRUE(waitUntil([&] { return !boxes->shown().empty(); }, 10000));
        ASSERT_EQ(boxes->shown().size(), 1u);
        const auto& box = boxes->shown().front();
        EXPECT_EQ(box.text, QStringLiteral("“游戏包.zip”是一个文件，在线页面只显示网页，不保存文件。"));
        EXPECT_EQ(box.icon, platform::MsgIcon::Information);
        EXPECT_EQ(box.names(), QStringList{QStringLiteral("游戏包.zip")});
        EXPECT_EQ(box.window, window.get());
    }
}

// The poll's reload once the connection is back takes nothing away: a game
// page stays, a logged-in user stays logged in; the logout page goes only to
// an empty main pane, and only while nobody is logged in.
TEST_F(OnlinePanes, ThePollsReloadKeepsTheGamePageAndTheLogin)
{
    const QString game = site(QStringLiteral("/zodirezo/flash/game1.htm"));
    const QString tree = nav("WebBrowser1", site(QStringLiteral("/zodirezo/mipotree.htm")));
    const QString logout = nav("WebBrowser2", site(QStringLiteral("/user/mmlogout.asp")));
    const QString userBlank = nav("WebBrowser3", QStringLiteral("about:blank"));
    const QString popupBlank = nav("WebBrowser4", QStringLiteral("about:blank"));
    const struct {
        const char* what;
        bool gameOpen, loggedIn;
        QStringList navigations;
    } cases[] = {
        {"nothing open", false, false, {tree, logout, userBlank, popupBlank}},
        {"a game open", true, false, {tree, userBlank, popupBlank}},
        {"logged in", false, true, {tree, popupBlank}},
        {"a game open, logged in", true, true, {tree, popupBlank}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pane("WebBrowser2")->Navigate(c.gameOpen ? game : QStringLiteral("about:blank"));
        widget("WebBrowser3")->setVisible(c.loggedIn);
        widget("Picture1")->setVisible(c.loggedIn);
        panes->log->clear();
        window->CheckOnline();
        EXPECT_EQ(navigations(), c.navigations);
        EXPECT_EQ(userPaneShown(), c.loggedIn);
    }
}

// Only a failed game tree starts the connection poll, an error status the
// site answered with too: the poll asks for the tree again. Each failure
// told waits twice as long as the one before, up to a minute, so a site in
// trouble is asked no more often than the panes ask; the tree's arrival
// stops the poll and starts the waits over.
TEST_F(OnlinePanes, OnlyAFailedTreePageStartsTheConnectionPoll)
{
    auto* timer = part<QTimer>(*window, "Timer1");
    auto* treePane = pane("WebBrowser1");
    const QString tree = site(QStringLiteral("/zodirezo/mipotree.htm"));
    for (const char* name : {"WebBrowser2", "WebBrowser3", "WebBrowser4"})
        pane(name)->loadEnds(site(QStringLiteral("/x.htm")), false);
    EXPECT_FALSE(timer->isActive());
    treePane->loadEnds(tree, true);
    EXPECT_FALSE(timer->isActive());

    const struct {
        int status; // 0: no answer
        int waitMs;
    } failures[] = {{502, 5000}, {502, 10000}, {0, 20000}, {404, 40000}, {502, 60000}, {0, 60000}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.status);
        treePane->loadEnds(tree, false, f.status);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), f.waitMs);
    }
    // The pane's own try brought it: nothing is left to ask for.
    treePane->loadEnds(tree, true);
    EXPECT_FALSE(timer->isActive());
    treePane->loadEnds(tree, false, 502);
    EXPECT_EQ(timer->interval(), 5000);

    // The poll's look: the connection is there, the tree is asked for once.
    window->CheckOnline();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(navigations().count(nav("WebBrowser1", tree)), 1);
    // Offline, the poll looks every 5 seconds again.
    treePane->loadEnds(tree, false, 502);
    setOnline(false);
    window->CheckOnline();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5000);
}

TEST_F(OnlinePanes, CommandPagesSwitchTheLayout)
{
    window->imgTools_Click(0);
    const QRect before = window->geometry();
    const int width = platform::twips(before.width()), height = platform::twips(before.height());
    RecordingWebPane* popup = pane("WebBrowser4");

    // Wide: the page area takes the window below the title band.
    EXPECT_FALSE(popup->pageNavigates(site(QStringLiteral("/zodirezo/qorWindows.htm"))));
    EXPECT_FALSE(widget("picLeft")->isVisibleTo(window.get()));
    EXPECT_FALSE(widget("picTop")->isVisibleTo(window.get()));
    EXPECT_EQ(widget("picCenter")->geometry(), twipRect(70, 405, width - 180, height - 625));
    EXPECT_EQ(widget("WebBrowser2")->geometry(), twipRect(0, 0, width - 180, height - 625));
    EXPECT_EQ(window->geometry(), before);

    // Full screen: asked of the window manager; the page area covers the screen.
    EXPECT_FALSE(popup->pageNavigates(site(QStringLiteral("/zodirezo/qorFull.htm?qorOld.htm"))));
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    // Its fixed size no longer holds it: it covers the screen (here, with no window manager, by itself).
    EXPECT_EQ(window->geometry(), window->screen()->geometry());
    // The page area lies where it would over a window overhanging each
    // screen edge by 60 twips: past the screen's top-left corner.
    EXPECT_EQ(widget("picCenter")->geometry(), twipRect(-30, -45, 19320, 14520));
    EXPECT_EQ(widget("WebBrowser2")->geometry(), twipRect(0, 0, 19320, 14520));

    // Normal: full screen left, the window in the middle of the screen at its design size.
    EXPECT_FALSE(popup->pageNavigates(site(QStringLiteral("/zodirezo/qorOld.htm"))));
    EXPECT_FALSE(window->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(window->geometry(), twipRect(2392, 2660, 14415, 9080));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_TRUE(widget("picLeft")->isVisible());
    EXPECT_TRUE(widget("picTop")->isVisible());
    EXPECT_EQ(widget("picCenter")->geometry(), twipRect(2750, 1390, 11605, 7450));
    EXPECT_EQ(widget("WebBrowser2")->geometry(), twipRect(0, 0, 11655, 7470));

    // Not commands: another letter case, a page of another host; they load in the pop-up pane.
    for (const QString& url : {site(QStringLiteral("/zodirezo/qorfull.htm")), QStringLiteral("http://x.test/qorFull.htm"),
                               site(QStringLiteral("/user/mmfavadd.asp?id=1"))}) {
        EXPECT_TRUE(popup->pageNavigates(url)) << url.toStdString();
        EXPECT_EQ(popup->LocationURL(), url);
    }
    EXPECT_FALSE(window->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(widget("picLeft")->isVisible());
}

TEST_F(OnlinePanes, UnloadLeavesTheFullScreenCommand)
{
    EXPECT_FALSE(pane("WebBrowser4")->pageNavigates(site(QStringLiteral("/zodirezo/qorFull.htm"))));
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    window->Form_Unload();
    EXPECT_FALSE(window->windowState() & Qt::WindowFullScreen);
}

TEST_F(OnlinePanes, TheDownloadCommandHandsItsAddressToTheDownloadTools)
{
    auto* direct = part<QCheckBox>(*window, "chkZJXZ");
    app::DownloadToolsPage& tools = window->downloadTools();
    const struct {
        QString url;
        bool ticked;
        QString playUrl;
    } cases[] = {
        // Not the site's page: nothing handed over.
        {QStringLiteral("http://x.test/qorDownload.htm?url=http://v.test/a.htm"), false, QString()},
        {site(QStringLiteral("/zodirezo/qorDownload.htm?url=http://v.test/a.htm?id=1")), true,
         QStringLiteral("http://v.test/a.htm?id=1")},
        // Without "?url=" only the box is ticked.
        {site(QStringLiteral("/zodirezo/qorDownload.htm?u=http://v.test/b.htm")), true,
         QStringLiteral("http://v.test/a.htm?id=1")},
    };
    for (const auto& c : cases) {
        direct->setChecked(false);
        EXPECT_TRUE(pane("WebBrowser4")->pageNavigates(c.url)) << c.url.toStdString();
        EXPECT_EQ(direct->isChecked(), c.ticked) << c.url.toStdString();
        EXPECT_EQ(tools.playUrl(), c.playUrl) << c.url.toStdString();
    }
    // The current page stays.
    EXPECT_EQ(highlighted(), 1);
}

TEST_F(OnlinePanes, LoginChecksThenPostsTheFormToTheUserPane)
{
    auto* user = part<QLineEdit>(*window, "username");
    auto* password = part<QLineEdit>(*window, "password");
    const struct {
        const char* user;
        const char* password;
        const char* message;
    } refused[] = {
        {"  ", " ", "用户名、密码都不能为空，请重新输入！"},
        {"  ", "pw", "用户名不能为空，请重新输入！"},
        {"me", "  ", "密码不能为空，请重新输入！"},
    };
    for (const auto& c : refused) {
        boxes->clear();
        user->setText(QString::fromUtf8(c.user));
        password->setText(QString::fromUtf8(c.password));
        window->online().cmdLogin_Click();
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(boxes->shown()[0].title.isEmpty());
        EXPECT_EQ(boxes->shown()[0].buttons, platform::MsgButtons::Ok);
    }
    EXPECT_TRUE(panes->navigations->empty());
    EXPECT_FALSE(userPaneShown());

    boxes->clear();
    user->setText(QStringLiteral(" 小明 "));
    password->setText(QStringLiteral("a&b c"));
    window->online().cmdLogin_Click();
    EXPECT_TRUE(boxes->shown().empty());
    ASSERT_EQ(panes->navigations->size(), 1u);
    const platform::RecordedNavigation& post = panes->navigations->front();
    EXPECT_EQ(post.pane, QStringLiteral("WebBrowser3"));
    EXPECT_EQ(post.url, site(QStringLiteral("/user/mmuser.asp?act=login")));
    EXPECT_TRUE(post.post);
    EXPECT_EQ(post.postData, QByteArray("username=+%D0%A1%C3%F7+&password=a%26b+c"));
    EXPECT_EQ(post.headers, QByteArray("Content-Type: application/x-www-form-urlencoded\r\n"));
    EXPECT_TRUE(userPaneShown());
    // The login does not switch pages.
    EXPECT_EQ(highlighted(), 1);
}

TEST_F(OnlinePanes, TheMainPaneHandsALoginOverToTheUserPane)
{
    // A hand-off page the site did not give hands nothing over: the pane asks
    // for it again, and the login goes once it arrives.
    const struct {
        QString url;
        bool loaded;
        bool handedOver;
        QByteArray body;
    } cases[] = {
        {site(QStringLiteral("/user/x.asp?username=a&qorflag2=zodirezo")), true, true, "username=a&qorflag2=zodirezo"},
        {site(QStringLiteral("/user/qorflag2=zodirezo")), true, true, ""},
        {site(QStringLiteral("/user/x.asp?username=a&qorflag2=ZODIREZO")), true, false, ""},
        {site(QStringLiteral("/user/x.asp?username=a&qorflag2=zodirezo")), false, false, ""},
    };
    for (const auto& c : cases) {
        panes->navigations->clear();
        widget("WebBrowser3")->hide();
        pane("WebBrowser2")->loadEnds(c.url, c.loaded);
        EXPECT_EQ(userPaneShown(), c.handedOver) << c.url.toStdString();
        if (!c.handedOver) {
            EXPECT_TRUE(panes->navigations->empty());
            continue;
        }
        ASSERT_EQ(panes->navigations->size(), 1u);
        EXPECT_EQ(panes->navigations->front().url, site(QStringLiteral("/user/mmuser.asp")));
        EXPECT_TRUE(panes->navigations->front().post);
        EXPECT_EQ(panes->navigations->front().postData, c.body);
    }
}

TEST_F(OnlinePanes, SearchAndRegistrationOpenInTheMainPane)
{
    auto* key = part<QLineEdit>(*window, "skey");
    key->setText(QStringLiteral("   "));
    window->online().cmdSearch_Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("请输入要搜索的关键词！")});
    EXPECT_TRUE(navigations().isEmpty());
    EXPECT_EQ(highlighted(), 1);

    key->setText(QStringLiteral("小 游戏&x"));
    window->online().cmdSearch_Click();
    EXPECT_EQ(highlighted(), 0);
    EXPECT_EQ(navigations(),
              QStringList{nav("WebBrowser2", site(QStringLiteral("/zodirezo/search.asp?skey=%D0%A1+%D3%CE%CF%B7%26x")))});

    window->imgTools_Click(2);
    panes->log->clear();
    window->online().cmdReg_Click();
    EXPECT_EQ(highlighted(), 0);
    EXPECT_EQ(navigations(), QStringList{nav("WebBrowser2", site(QStringLiteral("/user/mmreg.asp")))});
}

// The picture at the right end of the user band covers the pane's end with
// the band it stands on: a login shows the band there as it was before.
TEST_F(OnlinePanes, ThePictureBesideTheUserBandLooksLikeTheBandItStandsOn)
{
    QWidget* picture = widget("Picture1");
    const QWidget* band = widget("picTop");
    ASSERT_FALSE(picture->isVisibleTo(window.get()));
    const QRect place = QRect(picture->mapTo(window.get(), QPoint(0, 0)), picture->size())
                            .intersected(QRect(band->mapTo(window.get(), QPoint(0, 0)), band->size()));
    ASSERT_FALSE(place.isEmpty());
    const QImage before = window->grab(place).toImage();

    part<QLineEdit>(*window, "username")->setText(QStringLiteral("小明"));
    part<QLineEdit>(*window, "password")->setText(QStringLiteral("secret"));
    window->online().cmdLogin_Click();
    ASSERT_TRUE(userPaneShown());
    const QImage after = window->grab(place).toImage();
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
            differing +=
                std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 || std::abs(qBlue(a) - qBlue(b)) > 2;
        }
    EXPECT_EQ(differing, 0) << "of " << after.width() * after.height() << " pixels; top left #" << std::hex << before.pixel(0, 0)
                            << " became #" << after.pixel(0, 0);
}

} // namespace
