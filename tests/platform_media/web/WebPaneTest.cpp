#include "support/EngineWait.h"
#include "support/OwnPage.h"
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

    // Refreshed, or reloaded from its menu, it asks the site again at once;
    // the outage was told already, so nothing more is.
    int attempts = 0;
    QObject::connect(pane->view()->page(), &QWebEnginePage::loadingChanged, [&](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.url() == QUrl(address))
            ++attempts;
    });
    const auto askedAgain = [&] {
        const int tried = attempts;
        return waitUntil([&] { return attempts > tried; }, 45000);
    };
    pane->Refresh();
    ASSERT_TRUE(askedAgain());
    pane->view()->page()->triggerAction(QWebEnginePage::Reload);
    ASSERT_TRUE(askedAgain());
    EXPECT_TRUE(showsOwnPage(pane));
    EXPECT_EQ(before, QStringList{address});
    EXPECT_EQ(errors, QStringList{address});
    EXPECT_EQ(documents, 1);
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

// A shown window holding the engine's panes, each placed where the test
// puts it (as the program's window places the tree, the user band and the
// main pane).
class PaneHost {
public:
    explicit PaneHost(QSize size)
    {
        host_.resize(size);
        host_.show();
    }
    WebEnginePane* pane(const QString& name, const QRect& place)
    {
        auto* pane = static_cast<WebEnginePane*>(factory_.create(name, &host_));
        pane->setGeometry(place);
        pane->show();
        return pane;
    }

private:
    QWidget host_;
    WebEnginePaneFactory factory_;
};

const QByteArray kLoginBody = "username=me&password=pw";
const QByteArray kFormHeaders = "Content-Type: application/x-www-form-urlencoded\r\n";

// The ways a request can fail: a site that is away refuses it, one that
// takes it and closes without a word (or resets the connection) may have
// had it. A page of the site holds a form of each method.
class Failures {
public:
    enum class Ask { Page, Form, PagesPostForm, PagesGetForm };
    struct Case {
        const char* what;
        Ask ask;
        QString url;
        const char* offer;
    };

    Failures()
    {
        away_.stop();
        site_.writeFile(QStringLiteral("/forms.htm"),
                        QStringLiteral("<html><body>forms"
                                       "<form id='post' method='post' action='%1'><input name='u' value='me'></form>"
                                       "<form id='get' method='get' action='%2'><input name='skey' value='x'></form>"
                                       "</body></html>")
                            .arg(closing(QStringLiteral("/user/mmreg.asp")), closing(QStringLiteral("/zodirezo/search.asp")))
                            .toUtf8());
    }

    bool ready() const { return site_.running(); }
    QString away(const QString& path) const { return away_.url(path); }
    QString closing(const QString& path) const { return site_.closingRoot() + path; }
    QString resetting(const QString& path) const { return site_.stallingRoot(0) + path; }

    // Asks as the case says; true once the pane got as far as asking.
    bool ask(WebEnginePane* pane, const Case& c) const
    {
        switch (c.ask) {
        case Ask::Page: pane->Navigate(c.url); return true;
        case Ask::Form: pane->NavigatePost(c.url, kLoginBody, kFormHeaders); return true;
        case Ask::PagesPostForm:
        case Ask::PagesGetForm: {
            pane->Navigate(site_.url(QStringLiteral("/forms.htm")));
            if (!waitUntil([&] { return shownText(pane).startsWith(QStringLiteral("forms")); }, 45000))
                return false;
            const char* form = c.ask == Ask::PagesPostForm ? "post" : "get";
            pane->view()->page()->runJavaScript(QStringLiteral("document.getElementById('%1').submit()").arg(QLatin1String(form)));
            return true;
        }
        }
        return false;
    }

private:
    SiteFixture site_;
    SiteFixture away_;
};

// A page comes back by itself. A form that cannot have reached the site
// goes again by itself and can be sent at once; one the site may have had
// goes again only when the user clicks; a page's own form, whose body the
// pane does not hold, is sent again from its page.
TEST(WebPane, TheOwnPageOffersWhatSuitsTheFailure)
{
    Failures failures;
    ASSERT_TRUE(failures.ready());
    const QString login = QStringLiteral("/user/mmuser.asp?act=login");
    using Ask = Failures::Ask;
    const Failures::Case cases[] = {
        {"a page the site refused", Ask::Page, failures.away(QStringLiteral("/zodirezo/mipotree.htm")), "comes-back"},
        {"a page the site closed on", Ask::Page, failures.closing(QStringLiteral("/zodirezo/mipotree.htm")), "comes-back"},
        {"a form the site refused", Ask::Form, failures.away(login), "resending"},
        {"a form the site closed on", Ask::Form, failures.closing(login), "send-again"},
        {"a form the site reset", Ask::Form, failures.resetting(login), "send-again"},
        {"a page's POST form", Ask::PagesPostForm, {}, "go-back"},
        {"a page's GET form", Ask::PagesGetForm, {}, "comes-back"},
    };
    PaneHost host({400, 300});
    for (const Failures::Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 400, 300});
        int errors = 0;
        QObject::connect(pane, &WebPane::NavigateError, [&] { ++errors; });
        ASSERT_TRUE(failures.ask(pane, c));
        ASSERT_TRUE(waitUntil([&] { return !ownOffer(pane).isEmpty(); }, 45000));
        EXPECT_EQ(ownOffer(pane), QLatin1String(c.offer));
        EXPECT_EQ(errors, 1);
        // A page's form is sent again from its page: the click goes there.
        if (c.ask == Ask::PagesPostForm) {
            ASSERT_TRUE(clickOffer(pane));
            EXPECT_TRUE(waitUntil([&] { return shownText(pane).startsWith(QStringLiteral("forms")); }, 45000));
        }
        delete pane;
    }
}

// The own page in the game tree, the user band over the login fields and
// the main pane, whatever it offers: nothing of it runs past the pane's
// edges, and its heading and button are on the screen whole.
TEST(WebPane, TheOwnPageFitsEveryPane)
{
    Failures failures;
    ASSERT_TRUE(failures.ready());
    using Ask = Failures::Ask;
    const Failures::Case offers[] = {
        {"comes back", Ask::Page, failures.away(QStringLiteral("/zodirezo/mipotree.htm")), "comes-back"},
        {"resending", Ask::Form, failures.away(QStringLiteral("/user/mmuser.asp?act=login")), "resending"},
        {"send again", Ask::Form, failures.closing(QStringLiteral("/user/mmuser.asp?act=login")), "send-again"},
        {"go back", Ask::PagesPostForm, {}, "go-back"},
    };
    PaneHost host({800, 500});
    const QSize sizes[] = {{179, 513}, {557, 57}, {776, 496}};
    for (const QSize& size : sizes) {
        for (const Failures::Case& c : offers) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " " << c.what);
            WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser1"), {QPoint(0, 0), size});
            ASSERT_TRUE(failures.ask(pane, c));
            ASSERT_TRUE(waitUntil([&] { return ownOffer(pane) == QLatin1String(c.offer); }, 45000));
            EXPECT_TRUE(runScript(pane, QStringLiteral("var d = document.documentElement;"
                                                       "d.scrollWidth <= window.innerWidth && d.scrollHeight <= window.innerHeight"))
                            .toBool());
            // One heading shows, and a form's button; each on the screen whole.
            EXPECT_EQ(runScript(pane, QStringLiteral("(function() {"
                                                     "  var shown = [].filter.call(document.querySelectorAll('h1, a.again'),"
                                                     "                             function(e) { return e.offsetParent !== null; });"
                                                     "  return shown.filter(function(e) {"
                                                     "    var r = e.getBoundingClientRect();"
                                                     "    return r.top >= 0 && r.left >= 0 && r.bottom <= window.innerHeight"
                                                     "        && r.right <= window.innerWidth;"
                                                     "  }).map(function(e) { return e.tagName; }).join(' ');"
                                                     "})()"))
                          .toString(),
                      c.ask == Ask::Page ? QStringLiteral("H1") : QStringLiteral("H1 A"));
            delete pane;
        }
    }
}

// A site that takes every request and closes it unanswered, over a spell
// long enough for three tries of a page and short of a fourth: the page is
// asked for three times, the login form once, and each pane tells of the
// failure once. The form goes again on a click on the own page, and only then.
TEST(WebPane, AFormTheSiteMayHaveGoesAgainOnlyOnAClickAndPagesWaitLonger)
{
    SiteFixture site;
    ASSERT_TRUE(site.running());
    PaneHost host({800, 200});
    WebEnginePane* tree = host.pane(QStringLiteral("WebBrowser1"), {0, 0, 200, 200});
    WebEnginePane* user = host.pane(QStringLiteral("WebBrowser3"), {200, 0, 557, 57});
    int treeFailures = 0, userFailures = 0, userDocuments = 0;
    QObject::connect(tree, &WebPane::NavigateError, [&] { ++treeFailures; });
    QObject::connect(user, &WebPane::NavigateError, [&] { ++userFailures; });
    QObject::connect(user, &WebPane::DownloadComplete, [&] { ++userDocuments; });

    const QString page = site.closingRoot() + QStringLiteral("/zodirezo/mipotree.htm");
    const QString login = site.closingRoot() + QStringLiteral("/user/mmuser.asp?act=login");
    tree->Navigate(page);
    user->NavigatePost(login, kLoginBody, kFormHeaders);
    // The waits begin at 4 to 6 s and double: the third try comes by 18 s,
    // the fourth not before 28 s.
    letRun(23000);
    EXPECT_EQ(site.requestCount("GET", page), 3);
    EXPECT_EQ(site.requestCount("POST", login), 1);
    EXPECT_EQ(site.requests().size(), 4) << "something else was asked of the site (an icon for the own page?)";
    EXPECT_EQ(treeFailures, 1);
    EXPECT_EQ(userFailures, 1);
    EXPECT_EQ(userDocuments, 1);
    EXPECT_EQ(ownOffer(tree), QStringLiteral("comes-back"));
    ASSERT_EQ(ownOffer(user), QStringLiteral("send-again"));

    // One click sends the same form once more; unanswered again, it waits
    // for the next click, and the outage is not told again.
    ASSERT_TRUE(clickOffer(user));
    ASSERT_TRUE(waitUntil([&] { return site.requestCount("POST", login) == 2; }, 45000));
    letRun(8000);
    EXPECT_EQ(site.requestCount("POST", login), 2);
    for (const SiteFixture::Request& r : site.requests()) {
        if (r.method == "POST") {
            EXPECT_EQ(r.body, kLoginBody);
        }
    }
    EXPECT_EQ(userFailures, 1);
    EXPECT_EQ(ownOffer(user), QStringLiteral("send-again"));
}

// A login sent while the site was away goes again by itself when it is
// back. Once the site has answered it, the pane holds nothing of it: its
// own page, come back to through the history, offers the way back and
// sends nothing, not even after the wait a page would get.
TEST(WebPane, ALoginTheSiteAnsweredIsNotKept)
{
    SiteFixture site;
    ASSERT_TRUE(site.running());
    site.writeFile(QStringLiteral("/user/mmuser.asp"), "<html><body>welcome</body></html>");
    site.stop();
    PaneHost host({557, 57});
    WebEnginePane* user = host.pane(QStringLiteral("WebBrowser3"), {0, 0, 557, 57});
    const QString login = site.url(QStringLiteral("/user/mmuser.asp?act=login"));
    user->NavigatePost(login, kLoginBody, kFormHeaders);
    ASSERT_TRUE(waitUntil([&] { return ownOffer(user) == QStringLiteral("resending"); }, 45000));

    ASSERT_TRUE(site.restart());
    ASSERT_TRUE(waitUntil([&] { return shownText(user) == QStringLiteral("welcome"); }, 45000));
    EXPECT_EQ(site.requestCount("POST", login), 1);

    user->view()->page()->triggerAction(QWebEnginePage::Back);
    ASSERT_TRUE(waitUntil([&] { return ownOffer(user) == QStringLiteral("go-back"); }, 45000));
    letRun(8000);
    EXPECT_EQ(site.requestCount("POST", login), 1);
    EXPECT_EQ(site.requestCount("GET", login), 0);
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
    PaneHost host({400, 200});
    WebEnginePane* arrived = host.pane(QStringLiteral("WebBrowser1"), {0, 0, 200, 200});
    WebEnginePane* silent = host.pane(QStringLiteral("WebBrowser2"), {200, 0, 200, 200});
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
