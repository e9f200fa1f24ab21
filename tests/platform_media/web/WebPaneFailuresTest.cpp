// The web pane's failures over the real engine and the stand-in site: each
// way the site fails a page, with each step that may come next (the table
// of docs/online-pages.md, as the engine carries it out).
#include "PaneHost.h"
#include "support/OwnPage.h"
#include "support/SiteFixture.h"

#include "support/ScriptedMessageBoxes.h"

#include "platform/webengine/WebEngineModule.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>

using namespace mipo::platform;

namespace {

// The wait for an answer in these tests: shorter than the program's, long
// enough for a page of the stand-in on a busy machine.
constexpr int kAnswerMs = 4000;

enum class Failing { Refuses, Closes, Stalls, Errs };

const char* nameOf(Failing f)
{
    switch (f) {
    case Failing::Refuses: return "refuses";
    case Failing::Closes: return "closes";
    case Failing::Stalls: return "stalls";
    case Failing::Errs: return "answers 502";
    }
    return "?";
}

// A site of three pages that a browser may not keep, so that going back
// and forward asks the site again; it fails on demand.
class FailingSite {
public:
    FailingSite()
    {
        for (const char* name : {"a", "b", "c"})
            site_.writeFile(QStringLiteral("/%1.htm").arg(QLatin1String(name)), QByteArray("page ") + name);
    }
    bool ready() const { return site_.running(); }
    QString page(char name) const
    {
        return site_.reply(200, std::nullopt, {}, QStringLiteral("%1.htm").arg(QLatin1Char(name))) + QStringLiteral("&store=0");
    }
    void fail(Failing f)
    {
        switch (f) {
        case Failing::Refuses: site_.stop(); break;
        case Failing::Closes: site_.closeEveryRequest(true); break;
        case Failing::Stalls: site_.stallEveryRequest(true); break;
        case Failing::Errs: site_.answerEveryRequestWith(502); break;
        }
    }
    bool restore(Failing f)
    {
        switch (f) {
        case Failing::Refuses: return site_.restart();
        case Failing::Closes: site_.closeEveryRequest(false); break;
        case Failing::Stalls: site_.stallEveryRequest(false); break;
        case Failing::Errs: site_.answerEveryRequestWith(0); break;
        }
        return true;
    }
    // A page whose form (id "reg") posts to /user/mmreg.asp, as the site's registration does.
    void writeRegistrationPage() const
    {
        site_.writeFile(QStringLiteral("/reg.htm"),
                        "<html><body>registration<form id='reg' method='post' action='/user/mmreg.asp'>"
                        "<input name='u' value='me'></form></body></html>");
    }
    // A link's targets that give no page: a file, and no content.
    QString fileReply() const
    {
        site_.writeFile(QStringLiteral("/pack.zip"), "PK");
        return site_.reply(200, std::nullopt, QStringLiteral("application/octet-stream"), QStringLiteral("pack.zip"));
    }
    QString emptyReply() const { return site_.reply(204); }
    // The page /links.htm, with one link (id "l") to target, and more.
    void writeLinkPage(const QString& target, const QByteArray& more = {}) const
    {
        site_.writeFile(QStringLiteral("/links.htm"),
                        "<html><body>links<a id='l' href='" + target.toUtf8() + "'>l</a>" + more + "</body></html>");
    }
    // The requests for a page that reached the site.
    int reached(char name) const { return site_.requestCount("GET", page(name)); }
    QString url(const QString& path) const { return site_.url(path); }
    const SiteFixture& site() const { return site_; }

private:
    SiteFixture site_;
};

// What a pane told of the ends of its requests, a line each: "error <url>
// <status>", "ended <url>", "file <url>".
class ToldEnds {
public:
    explicit ToldEnds(WebPane* pane)
    {
        QObject::connect(pane, &WebPane::NavigateError, &context_, [this](const QString& url, int status) {
            lines << QStringLiteral("error ") + url + QLatin1Char(' ') + QString::number(status);
        });
        QObject::connect(pane, &WebPane::NavigateEnded, &context_,
                         [this](const QString& url) { lines << QStringLiteral("ended ") + url; });
        QObject::connect(pane, &WebPane::FileNotShown, &context_,
                         [this](const QString& url) { lines << QStringLiteral("file ") + url; });
    }
    QStringList lines;

private:
    QObject context_;
};

// A page in the main pane, asked for from page a, fails; then the next step.
// What the pane shows (the site's text, or its own page by name), where it
// stands, and what was told and sent.
enum class Next { SiteBack, Button, Back, Forward, Reload, Elsewhere, Hidden, Closed };

void failThenGoOn(Failing f, Next next)
{
    SCOPED_TRACE(testing::Message() << "the site " << nameOf(f) << ", next step " << int(next));
    FailingSite site;
    ASSERT_TRUE(site.ready());
    PaneHost host({500, 300}, kAnswerMs);
    WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 400, 300});
    QList<QPair<QString, int>> told;
    int refusedTries = 0;
    QObject heard;
    QObject::connect(pane, &WebPane::NavigateError, &heard, [&](const QString& url, int status) { told.append({url, status}); });
    pane->Navigate(site.page('a'));
    ASSERT_TRUE(showsSitePage(pane, QStringLiteral("page a")));
    QObject::connect(pane->view()->page(), &QWebEnginePage::loadingChanged, &heard, [&](const QWebEngineLoadingInfo& i) {
        refusedTries += i.status() == QWebEngineLoadingInfo::LoadFailedStatus && i.errorCode() == -102;
    });
    QWebEngineHistory* history = pane->view()->history();
    const int status = f == Failing::Errs ? 502 : 0;
    // What the pane shows in place of a page of the failing site.
    const auto showsFailure = [&] {
        return waitUntil(
            [&] {
                return f == Failing::Errs ? shownText(pane).startsWith(QLatin1String("502 Bad Gateway"))
                                          : ownOffer(pane) == QLatin1String("comes-back");
            },
            45000);
    };
    const auto at = [&](int entry, int count) { return history->currentItemIndex() == entry && history->count() == count; };
    // The pane's tries of the page, as far as the site or the engine saw them.
    const auto tries = [&](char name) { return f == Failing::Refuses ? refusedTries : site.reached(name); };

    site.fail(f);
    pane->Navigate(site.page('b'));
    ASSERT_TRUE(showsFailure());
    ASSERT_TRUE(waitUntil([&] { return at(1, 2); }, 45000));
    EXPECT_EQ(told, (QList<QPair<QString, int>>{{site.page('b'), status}}));
    const int triesBefore = tries('b');

    switch (next) {
    case Next::SiteBack:
        // A page comes back by itself once the site answers; the site's error does not.
        ASSERT_TRUE(site.restore(f));
        if (f == Failing::Errs) {
            PaneClock clock;
            ASSERT_TRUE(clock.tick());
            EXPECT_TRUE(shownText(pane).startsWith(QLatin1String("502 Bad Gateway")));
            EXPECT_EQ(site.reached('b'), triesBefore);
        } else {
            ASSERT_TRUE(showsSitePage(pane, QStringLiteral("page b")));
            EXPECT_TRUE(at(1, 2));
        }
        EXPECT_EQ(told.size(), 1);
        break;
    case Next::Button:
        // A page's failure offers nothing to press.
        EXPECT_FALSE(clickOffer(pane));
        break;
    case Next::Back:
        // Back asks the site for the page before, which fails in its own place.
        pane->view()->page()->triggerAction(QWebEnginePage::Back);
        ASSERT_TRUE(waitUntil([&] { return told.size() == 2; }, 45000));
        ASSERT_TRUE(showsFailure());
        EXPECT_TRUE(waitUntil([&] { return at(0, 2); }, 45000)) << history->currentItemIndex() << " of " << history->count();
        EXPECT_EQ(told.last(), qMakePair(site.page('a'), status));
        break;
    case Next::Forward:
        pane->view()->page()->triggerAction(QWebEnginePage::Back);
        ASSERT_TRUE(waitUntil([&] { return told.size() == 2 && at(0, 2); }, 45000));
        pane->view()->page()->triggerAction(QWebEnginePage::Forward);
        ASSERT_TRUE(waitUntil([&] { return told.size() == 3; }, 45000));
        ASSERT_TRUE(showsFailure());
        EXPECT_TRUE(waitUntil([&] { return at(1, 2); }, 45000)) << history->currentItemIndex() << " of " << history->count();
        EXPECT_EQ(told.last(), qMakePair(site.page('b'), status));
        break;
    case Next::Reload:
        // The own page's reload is a try, now and untold; the site's error
        // page's is a new request.
        pane->view()->page()->triggerAction(QWebEnginePage::Reload);
        ASSERT_TRUE(waitUntil([&] { return tries('b') > triesBefore; }, 45000));
        if (f == Failing::Errs) {
            EXPECT_TRUE(waitUntil([&] { return told.size() == 2; }, 45000));
        } else {
            // Told by now, had it been: the try failed again, and its own page is back.
            EXPECT_TRUE(
                waitUntil([&] { return pane->view()->page()->isLoading() == false && !ownOffer(pane).isEmpty(); }, 45000));
            EXPECT_EQ(told.size(), 1);
        }
        ASSERT_TRUE(showsFailure());
        EXPECT_TRUE(at(1, 2));
        break;
    case Next::Elsewhere: {
        // A new page fails after it, and the first one's tries end.
        pane->Navigate(site.page('c'));
        ASSERT_TRUE(waitUntil([&] { return told.size() == 2; }, 45000));
        ASSERT_TRUE(showsFailure());
        EXPECT_TRUE(waitUntil([&] { return at(2, 3); }, 45000));
        if (f != Failing::Errs) {
            const int cTries = tries('c');
            ASSERT_TRUE(waitUntil([&] { return tries('c') > cTries; }, 45000)) << "the new page is not asked again";
        }
        EXPECT_EQ(site.reached('b'), f == Failing::Refuses ? 0 : 1);
        break;
    }
    case Next::Hidden:
        // Out of sight, the pane goes on asking for its page.
        pane->hide();
        if (f == Failing::Errs) {
            PaneClock clock;
            ASSERT_TRUE(clock.tick());
            EXPECT_EQ(tries('b'), triesBefore);
        } else {
            EXPECT_TRUE(waitUntil([&] { return tries('b') > triesBefore; }, 45000));
        }
        EXPECT_EQ(told.size(), 1);
        break;
    case Next::Closed: {
        // Once the window is gone, nothing more is sent.
        delete pane;
        ASSERT_TRUE(site.restore(f));
        PaneClock clock;
        ASSERT_TRUE(clock.tick());
        EXPECT_EQ(site.reached('b'), f == Failing::Refuses ? 0 : triesBefore);
        break;
    }
    }
}

const Next kNextSteps[] = {Next::SiteBack, Next::Button,    Next::Back,   Next::Forward,
                           Next::Reload,   Next::Elsewhere, Next::Hidden, Next::Closed};

TEST(WebPaneFailures, APageTheSiteRefusesWithEachNextStep)
{
    for (Next next : kNextSteps)
        failThenGoOn(Failing::Refuses, next);
}

TEST(WebPaneFailures, APageTheSiteClosesUnansweredWithEachNextStep)
{
    for (Next next : kNextSteps)
        failThenGoOn(Failing::Closes, next);
}

TEST(WebPaneFailures, APageTheSiteLeavesWithoutAnAnswerWithEachNextStep)
{
    for (Next next : kNextSteps)
        failThenGoOn(Failing::Stalls, next);
}

TEST(WebPaneFailures, APageTheSiteAnswersWithAnErrorWithEachNextStep)
{
    for (Next next : kNextSteps)
        failThenGoOn(Failing::Errs, next);
}

// The pane's own form (the login in the user band) fails; then the site
// is back, or the user presses the own page's button with the mouse, or
// with the keyboard (Tab to it, Enter). It goes again by itself only when
// it never reached the site, and whenever it goes, it goes whole: its body
// and its header lines.
enum class LoginNext { SiteBack, Button, Keys };

void loginFailsThenGoesOn(Failing f, LoginNext next)
{
    SCOPED_TRACE(testing::Message() << "the site " << nameOf(f) << ", next step " << int(next));
    FailingSite site;
    ASSERT_TRUE(site.ready());
    site.site().writeFile(QStringLiteral("/user/mmuser.asp"), "<html><body>welcome</body></html>");
    PaneHost host({600, 100}, kAnswerMs);
    WebEnginePane* user = host.pane(QStringLiteral("WebBrowser3"), {0, 0, 557, 57});
    user->setBrowsable(false);
    const QString login = site.url(QStringLiteral("/user/mmuser.asp?act=login"));
    const auto posts = [&] { return site.site().requestCount("POST", login); };
    const QString offer = f == Failing::Refuses ? QStringLiteral("resending") : QStringLiteral("send-again");

    site.fail(f);
    user->NavigatePost(login, kLoginBody, kFormHeaders);
    if (f == Failing::Errs) {
        // The site's answer: nothing goes again, whatever comes next.
        ASSERT_TRUE(showsSitePage(user, QStringLiteral("502 Bad Gateway")));
        ASSERT_TRUE(site.restore(f));
        EXPECT_FALSE(clickOffer(user));
        PaneClock clock;
        ASSERT_TRUE(clock.tick());
        EXPECT_EQ(posts(), 1);
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return ownOffer(user) == offer; }, 45000));
    const int sent = posts();
    EXPECT_EQ(sent, f == Failing::Refuses ? 0 : 1);
    ASSERT_TRUE(site.restore(f));
    switch (next) {
    case LoginNext::SiteBack:
        if (f == Failing::Refuses) {
            ASSERT_TRUE(showsSitePage(user, QStringLiteral("welcome")));
        } else {
            PaneClock clock;
            ASSERT_TRUE(clock.tick());
            EXPECT_EQ(ownOffer(user), offer);
        }
        break;
    case LoginNext::Button:
        // The band offers its way back beside.
        ASSERT_TRUE(clickOwnButton(user, OwnButton::Offer));
        ASSERT_TRUE(showsSitePage(user, QStringLiteral("welcome")));
        break;
    case LoginNext::Keys: {
        QWidget* surface = user->view()->focusProxy();
        ASSERT_TRUE(surface);
        user->view()->setFocus();
        QTest::keyClick(surface, Qt::Key_Tab);
        ASSERT_TRUE(waitUntil(
            [&] {
                return runScript(user, QStringLiteral("document.activeElement.className"))
                    .toString()
                    .contains(QLatin1String("again"));
            },
            45000))
            << "Tab does not reach the button";
        QTest::keyClick(surface, Qt::Key_Return);
        ASSERT_TRUE(showsSitePage(user, QStringLiteral("welcome")));
        break;
    }
    }
    EXPECT_EQ(posts(), next == LoginNext::SiteBack && f != Failing::Refuses ? sent : sent + 1);
    for (const SiteFixture::Request& r : site.site().requests()) {
        if (r.method == "POST") {
            EXPECT_EQ(r.body, kLoginBody);
            EXPECT_EQ(r.header("Content-Type"), std::optional<QByteArray>("application/x-www-form-urlencoded"));
        }
    }
    // One place in the history: the failure's, the site's answer in it.
    EXPECT_EQ(user->view()->history()->count(), 1);
}

TEST(WebPaneFailures, ALoginWithEachFailureAndEachNextStep)
{
    for (Failing f : {Failing::Refuses, Failing::Closes, Failing::Stalls}) {
        for (LoginNext next : {LoginNext::SiteBack, LoginNext::Button, LoginNext::Keys})
            loginFailsThenGoesOn(f, next);
    }
    // The site's error offers nothing to press: one next step says it all.
    loginFailsThenGoesOn(Failing::Errs, LoginNext::SiteBack);
}

// The user band's one way back, to the empty page it started from (where
// the login row is): the way back its page asks for, by a link or a
// script, and the one its own page offers beside a login's offer, also
// while the login that 重新提交 sent is on its way. Nothing more is sent,
// and the band's tries end.
TEST(WebPaneFailures, TheUserBandsWayBackLeadsToTheEmptyPageItStartedFrom)
{
    enum class Way { PagesLink, PagesScript, BesideTheOffer, BesideTheOfferOnItsWay };
    for (Way way : {Way::PagesLink, Way::PagesScript, Way::BesideTheOffer, Way::BesideTheOfferOnItsWay}) {
        SCOPED_TRACE(int(way));
        FailingSite site;
        ASSERT_TRUE(site.ready());
        site.site().writeFile(QStringLiteral("/user/mmuser.asp"),
                              "<html><head><meta charset='utf-8'></head><body>用户名或密码错误，请重新登录！ "
                              "<a id='back' href='javascript:history.back()'>返回</a>"
                              "</body></html>");
        PaneHost host({600, 100}, kAnswerMs);
        WebEnginePane* user = host.pane(QStringLiteral("WebBrowser3"), {0, 0, 557, 57});
        user->setBrowsable(false);
        QStringList went;
        bool blank = false;
        QObject heard;
        QObject::connect(user, &WebPane::BeforeNavigate2, &heard, [&](const QString& url, bool&) { went << url; });
        QObject::connect(user, &WebPane::NavigateComplete, &heard,
                         [&](const QString& url, bool ok) { blank = blank || (ok && url == QLatin1String("about:blank")); });
        const QString login = site.url(QStringLiteral("/user/mmuser.asp?act=login"));
        if (way == Way::BesideTheOffer) {
            site.fail(Failing::Refuses);
            user->NavigatePost(login, kLoginBody, kFormHeaders);
            ASSERT_TRUE(waitUntil([&] { return ownOffer(user) == QLatin1String("resending"); }, 45000));
            ASSERT_TRUE(site.restore(Failing::Refuses));
            ASSERT_TRUE(clickOwnButton(user, OwnButton::Beside));
        } else if (way == Way::BesideTheOfferOnItsWay) {
            site.fail(Failing::Closes);
            user->NavigatePost(login, kLoginBody, kFormHeaders);
            ASSERT_TRUE(waitUntil([&] { return ownOffer(user) == QLatin1String("send-again"); }, 45000));
            site.restore(Failing::Closes);
            site.fail(Failing::Stalls);
            ASSERT_TRUE(clickOwnButton(user, OwnButton::Offer));
            ASSERT_TRUE(waitUntil([&] { return site.site().requestCount("POST", login) == 2; }, 45000));
            ASSERT_TRUE(clickOwnButton(user, OwnButton::Beside));
        } else {
            user->NavigatePost(login, kLoginBody, kFormHeaders);
            ASSERT_TRUE(showsSitePage(user, QStringLiteral("用户名或密码错误")));
            if (way == Way::PagesLink)
                runScript(user, QStringLiteral("document.getElementById('back').click()"));
            else
                runScript(user, QStringLiteral("history.go(-1)"));
        }
        ASSERT_TRUE(waitUntil([&] { return blank; }, 45000));
        EXPECT_EQ(went.last(), QStringLiteral("about:blank"));
        const int posts = site.site().requestCount("POST", login);
        PaneClock clock;
        ASSERT_TRUE(clock.tick());
        EXPECT_EQ(site.site().requestCount("POST", login), posts);
        EXPECT_EQ(user->LocationURL(), QStringLiteral("about:blank"));
    }
}

// A page's form the site may have had: come back to through the history,
// its place says again that it got no answer and leads back to the form;
// nothing is sent, also past the pane's next timed event.
TEST(WebPaneFailures, AFormsFailureComeBackToSaysWhatItSaidFirst)
{
    FailingSite site;
    ASSERT_TRUE(site.ready());
    site.writeRegistrationPage();
    PaneHost host({500, 300}, kAnswerMs);
    WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 400, 300});
    pane->Navigate(site.url(QStringLiteral("/reg.htm")));
    ASSERT_TRUE(showsSitePage(pane, QStringLiteral("registration")));
    for (Failing f : {Failing::Closes, Failing::Stalls}) {
        SCOPED_TRACE(nameOf(f));
        site.fail(f);
        submitForm(pane, "reg");
        ASSERT_TRUE(waitUntil([&] { return ownOffer(pane) == QLatin1String("go-back"); }, 45000));
        site.restore(f);
        const int sent = site.site().requestCount("POST", site.url(QStringLiteral("/user/mmreg.asp")));
        // The engine's own back passes over a page that sent its form by
        // script; its history goes there all the same.
        QWebEngineHistory* history = pane->view()->history();
        history->goToItem(history->itemAt(0));
        ASSERT_TRUE(showsSitePage(pane, QStringLiteral("registration")));
        history->forward();
        ASSERT_TRUE(waitUntil([&] { return !ownOffer(pane).isEmpty(); }, 45000));
        EXPECT_EQ(ownOffer(pane), QStringLiteral("go-back"));
        PaneClock clock;
        ASSERT_TRUE(clock.tick());
        EXPECT_EQ(site.site().requestCount("POST", site.url(QStringLiteral("/user/mmreg.asp"))), sent);
        EXPECT_EQ(ownOffer(pane), QStringLiteral("go-back"));
        ASSERT_TRUE(clickOffer(pane));
        ASSERT_TRUE(showsSitePage(pane, QStringLiteral("registration")));
    }
}

// The program may spell an address otherwise than the engine does: the
// request the site leaves unanswered is still asked once, told once, and
// its place holds the own page and comes back with the site.
TEST(WebPaneFailures, AnUnansweredRequestIsOneRequestHoweverItsAddressIsSpelled)
{
    FailingSite site;
    ASSERT_TRUE(site.ready());
    PaneHost host({500, 300}, kAnswerMs);
    for (const QString& spelling : {QStringLiteral("/x/../b.htm#top"), QStringLiteral("/b.htm#top")}) {
        SCOPED_TRACE(spelling.toStdString());
        WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 400, 300});
        QStringList told;
        QObject heard;
        QObject::connect(pane, &WebPane::NavigateError, &heard, [&](const QString& url) { told << url; });
        site.site().clearRequests();
        site.fail(Failing::Stalls);
        pane->Navigate(site.url(spelling));
        ASSERT_TRUE(waitUntil([&] { return ownOffer(pane) == QLatin1String("comes-back"); }, 45000));
        EXPECT_EQ(told.size(), 1);
        EXPECT_EQ(site.site().requestCount("GET", site.url(QStringLiteral("/b.htm"))), 1);
        site.restore(Failing::Stalls);
        ASSERT_TRUE(showsSitePage(pane, QStringLiteral("page b")));
        EXPECT_EQ(told.size(), 1);
        EXPECT_EQ(pane->view()->history()->count(), 1);
        delete pane;
    }
}

// A request left unanswered whose copy is overtaken by another navigation
// before it leaves blocks nothing the user asks for later.
TEST(WebPaneFailures, ACopyOvertakenBlocksNoLaterRequest)
{
    FailingSite site;
    ASSERT_TRUE(site.ready());
    PaneHost host({500, 300}, kAnswerMs);
    WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 400, 300});
    // Elsewhere at once, as the failure is told.
    QObject::connect(
        pane, &WebPane::NavigateError, pane, [&] { QTimer::singleShot(0, pane, [&] { pane->Navigate(site.page('a')); }); },
        Qt::QueuedConnection);
    site.fail(Failing::Stalls);
    pane->Navigate(site.page('b'));
    ASSERT_TRUE(waitUntil([&] { return site.reached('b') == 1; }, 45000));
    site.restore(Failing::Stalls);
    ASSERT_TRUE(showsSitePage(pane, QStringLiteral("page a")));
    pane->Navigate(site.page('b'));
    ASSERT_TRUE(showsSitePage(pane, QStringLiteral("page b")));
    EXPECT_EQ(site.reached('b'), 2);
}

// A link to something the engine shows no page for: a file (also while the
// page before still loads, so that no end of its own comes), no content, or
// a navigation stopped. The page on the screen stays, nothing is told as a
// failure or asked for again, a file is named once, and none is saved.
TEST(WebPaneFailures, ALinkToNoPageLeavesThePageAsItIs)
{
    enum class To { File, FileWhileLoading, NoContent, Stopped };
    FailingSite site;
    ASSERT_TRUE(site.ready());
    const QString file = site.fileReply();
    const QString empty = site.emptyReply();
    const QString stalled = site.site().stall();
    PaneHost host({500, 300}, kAnswerMs);
    const QString downloads = QWebEngineProfile::defaultProfile()->downloadPath();
    const QStringList downloaded = QDir(downloads).entryList(QDir::Files);
    for (To to : {To::File, To::FileWhileLoading, To::NoContent, To::Stopped}) {
        SCOPED_TRACE(int(to));
        const QString target = to == To::NoContent ? empty : to == To::Stopped ? stalled : file;
        // A picture that never comes keeps the page loading.
        const QByteArray picture =
            to == To::FileWhileLoading ? "<img src='" + site.site().stallingRoot(600000).toUtf8() + "/p.png'>" : "";
        site.writeLinkPage(target, picture);
        site.site().clearRequests();
        WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 400, 300});
        ToldEnds ends(pane);
        QStringList& told = ends.lines;
        pane->Navigate(site.url(QStringLiteral("/links.htm")));
        ASSERT_TRUE(showsSitePage(pane, QStringLiteral("links")));
        runScript(pane, QStringLiteral("document.getElementById('l').click()"));
        if (to == To::Stopped) {
            ASSERT_TRUE(waitUntil([&] { return site.site().requestCount("GET", stalled) == 1; }, 45000));
            pane->view()->page()->triggerAction(QWebEnginePage::Stop);
        }
        ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }, 45000));
        if (to == To::File || to == To::FileWhileLoading) {
            EXPECT_TRUE(waitUntil([&] { return told.size() == 2; }, 45000));
        }
        // Past the pane's wait for an answer, and its first try had there been one.
        PaneClock clock;
        ASSERT_TRUE(clock.tick());
        QStringList expected{QStringLiteral("ended ") + target};
        if (to == To::File || to == To::FileWhileLoading)
            expected << QStringLiteral("file ") + target;
        EXPECT_EQ(told, expected);
        EXPECT_TRUE(shownText(pane).startsWith(QLatin1String("links")));
        EXPECT_EQ(ownOffer(pane), QString());
        EXPECT_EQ(site.site().requestCount("GET", target), 1);
        EXPECT_EQ(pane->view()->history()->count(), 1);
        delete pane;
    }
    EXPECT_EQ(QDir(downloads).entryList(QDir::Files), downloaded);
}

// A page that sends the browser to itself, again and again, is the site's
// answer: the pane says the site answered with nothing to show, tells it
// once with the engine's code, and does not ask again; it is no outage.
TEST(WebPaneFailures, APageThatSendsTheBrowserToItselfIsAnsweredNotAskedAgain)
{
    FailingSite site;
    ASSERT_TRUE(site.ready());
    const QString loop = site.site().loop() + QStringLiteral("?x=1");
    site.writeLinkPage(loop);
    PaneHost host({500, 300}, kAnswerMs);
    WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 400, 300});
    QList<int> told;
    QObject heard;
    QObject::connect(pane, &WebPane::NavigateError, &heard, [&](const QString&, int status) { told << status; });
    pane->Navigate(site.url(QStringLiteral("/links.htm")));
    ASSERT_TRUE(showsSitePage(pane, QStringLiteral("links")));
    runScript(pane, QStringLiteral("document.getElementById('l').click()"));
    ASSERT_TRUE(waitUntil([&] { return ownOffer(pane) == QLatin1String("site-error"); }, 45000));
    EXPECT_TRUE(shownText(pane).contains(QStringLiteral("网站的回应无法显示"))) << shownText(pane).toStdString();
    ASSERT_EQ(told.size(), 1);
    EXPECT_LT(told.front(), 0);
    const int asked = site.site().requestCount("GET", loop);
    EXPECT_GT(asked, 1);
    // Past the time the pane would have asked again, twice.
    PaneClock clock;
    ASSERT_TRUE(clock.tick());
    ASSERT_TRUE(clock.tick());
    EXPECT_EQ(site.site().requestCount("GET", loop), asked);
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(ownOffer(pane), QLatin1String("site-error"));
}

// A page the site could not give comes back by itself; should its try find
// a file or no content at that address, what comes-back said cannot come:
// the site-error page says there is no page there, the page before comes
// back, and the request is told it ended with no page, its file named.
TEST(WebPaneFailures, ATryThatFindsNoPageThereGivesThePageBeforeBack)
{
    FailingSite site;
    ASSERT_TRUE(site.ready());
    const QString file = site.fileReply();
    const QString empty = site.emptyReply();
    PaneHost host({500, 300}, kAnswerMs);
    for (const bool toFile : {true, false}) {
        SCOPED_TRACE(toFile ? "a file" : "no content");
        const QString target = toFile ? file : empty;
        site.writeLinkPage(target);
        WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 400, 300});
        ToldEnds ends(pane);
        QStringList& told = ends.lines;
        pane->Navigate(site.url(QStringLiteral("/links.htm")));
        ASSERT_TRUE(showsSitePage(pane, QStringLiteral("links")));
        site.fail(Failing::Refuses);
        runScript(pane, QStringLiteral("document.getElementById('l').click()"));
        ASSERT_TRUE(waitUntil([&] { return ownOffer(pane) == QLatin1String("comes-back"); }, 45000));
        ASSERT_TRUE(site.restore(Failing::Refuses));
        // The try, after the first wait.
        ASSERT_TRUE(showsSitePage(pane, QStringLiteral("links")));
        ASSERT_TRUE(waitUntil([&] { return told.size() == (toFile ? 3 : 2); }, 45000))
            << told.join(QLatin1String("; ")).toStdString();
        QStringList expected{QStringLiteral("error ") + target + QStringLiteral(" 0"), QStringLiteral("ended ") + target};
        if (toFile)
            expected << QStringLiteral("file ") + target;
        EXPECT_EQ(told, expected);
        EXPECT_EQ(pane->view()->history()->currentItemIndex(), 0);
        // Nothing is asked again.
        PaneClock clock;
        ASSERT_TRUE(clock.tick());
        EXPECT_EQ(site.site().requestCount("GET", target), 1);
        delete pane;
    }
}

// The answer to a page's form loaded again from the menu sends the form
// again: the pane asks first, 否 is what Enter gives, and 否 sends nothing.
TEST(WebPaneFailures, AFormsAnswerReloadedAsksFirstAndNoSendsNothing)
{
    FailingSite site;
    ASSERT_TRUE(site.ready());
    site.writeRegistrationPage();
    site.site().writeFile(QStringLiteral("/user/mmreg.asp"), "<html><body>registered</body></html>");
    ScopedScriptedMessageBoxes boxes;
    PaneHost host({500, 300}, kAnswerMs);
    WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 400, 300});
    pane->Navigate(site.url(QStringLiteral("/reg.htm")));
    ASSERT_TRUE(showsSitePage(pane, QStringLiteral("registration")));
    submitForm(pane, "reg");
    ASSERT_TRUE(showsSitePage(pane, QStringLiteral("registered")));
    const QString answer = site.url(QStringLiteral("/user/mmreg.asp"));
    ASSERT_EQ(site.site().requestCount("POST", answer), 1);

    boxes->answer(MsgResult::No);
    pane->view()->page()->triggerAction(QWebEnginePage::Reload);
    ASSERT_EQ(boxes->shown().size(), 1u);
    const auto& asked = boxes->shown().front();
    EXPECT_EQ(asked.text, QStringLiteral("这一页是网站对一次提交的回应。重新加载要把提交的内容再发给网站一次，确定要再发吗？"));
    EXPECT_EQ(asked.title, QStringLiteral("询问"));
    EXPECT_EQ(asked.icon, MsgIcon::Question);
    EXPECT_EQ(defaultAnswer(asked.buttons, asked.defaultButton), MsgResult::No);
    EXPECT_EQ(asked.window, &host.window());
    PaneClock clock;
    ASSERT_TRUE(clock.tick());
    EXPECT_EQ(site.site().requestCount("POST", answer), 1);
    EXPECT_TRUE(shownText(pane).startsWith(QLatin1String("registered")));
}

// Once the window is gone, nothing of a form's failure is sent: not the
// login the pane would have sent again by itself, nor anything else.
TEST(WebPaneFailures, AFormsFailureSendsNothingOnceTheWindowIsClosed)
{
    const struct {
        Failing failing;
        bool own; // the pane's own form (the login), else a page's
        const char* offer;
    } cases[] = {
        {Failing::Refuses, true, "resending"},
        {Failing::Closes, true, "send-again"},
        {Failing::Refuses, false, "not-sent"},
        {Failing::Stalls, false, "go-back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offer);
        FailingSite site;
        ASSERT_TRUE(site.ready());
        site.writeRegistrationPage();
        const QString target = site.url(c.own ? QStringLiteral("/user/mmuser.asp?act=login") : QStringLiteral("/user/mmreg.asp"));
        PaneHost host({500, 300}, kAnswerMs);
        WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 400, 300});
        if (!c.own) {
            pane->Navigate(site.url(QStringLiteral("/reg.htm")));
            ASSERT_TRUE(showsSitePage(pane, QStringLiteral("registration")));
        }
        site.fail(c.failing);
        if (c.own)
            pane->NavigatePost(target, kLoginBody, kFormHeaders);
        else
            submitForm(pane, "reg");
        ASSERT_TRUE(waitUntil([&] { return ownOffer(pane) == QLatin1String(c.offer); }, 45000));
        const int sent = site.site().requestCount("POST", target);
        delete pane;
        ASSERT_TRUE(site.restore(c.failing));
        PaneClock clock;
        ASSERT_TRUE(clock.tick());
        EXPECT_EQ(site.site().requestCount("POST", target), sent);
    }
}

// 重新提交 pressed again while the form it sent is on its way sends nothing more.
TEST(WebPaneFailures, TheFormSentAgainGoesOnceHoweverOftenItIsPressed)
{
    FailingSite site;
    ASSERT_TRUE(site.ready());
    PaneHost host({600, 300}, kAnswerMs);
    WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 500, 300});
    const QString login = site.url(QStringLiteral("/user/mmuser.asp?act=login"));
    site.fail(Failing::Closes);
    pane->NavigatePost(login, kLoginBody, kFormHeaders);
    ASSERT_TRUE(waitUntil([&] { return ownOffer(pane) == QLatin1String("send-again"); }, 45000));
    ASSERT_EQ(site.site().requestCount("POST", login), 1);
    // The site takes the form and keeps it waiting: its page stays meanwhile.
    site.restore(Failing::Closes);
    site.fail(Failing::Stalls);
    ASSERT_TRUE(clickOffer(pane));
    ASSERT_TRUE(waitUntil([&] { return site.site().requestCount("POST", login) == 2; }, 45000));
    ASSERT_TRUE(clickOffer(pane));
    ASSERT_TRUE(clickOffer(pane));
    PaneClock clock;
    ASSERT_TRUE(clock.tick());
    EXPECT_EQ(site.site().requestCount("POST", login), 2);
}

// A page of the site may learn what the pane's scripts in its documents
// say on its console (it replaces console.log and asks for the way back),
// in its main frame and in a frame of its own. Whatever it learns, said on
// the pane's own page, presses none of its buttons and leads nowhere; the
// buttons themselves still work.
TEST(WebPaneFailures, WhatASitePageLearnsOfThePanesScriptsPressesNothing)
{
    FailingSite site;
    ASSERT_TRUE(site.ready());
    const QByteArray learn = "<script>function learn() {"
                             "  var heard = [], log = console.log;"
                             "  console.log = function(m) { heard.push(String(m)); };"
                             "  history.back(); history.go(-1);"
                             "  console.log = log;"
                             "  return heard;"
                             "}</script>";
    site.site().writeFile(QStringLiteral("/frame.htm"), "<html><body>frame" + learn + "</body></html>");
    site.site().writeFile(QStringLiteral("/learns.htm"),
                          "<html><body>learns<iframe id='f' src='/frame.htm'></iframe>" + learn + "</body></html>");
    site.site().writeFile(QStringLiteral("/user/mmuser.asp"), "<html><body>welcome</body></html>");
    PaneHost host({600, 100}, kAnswerMs);
    WebEnginePane* user = host.pane(QStringLiteral("WebBrowser3"), {0, 0, 557, 57});
    user->setBrowsable(false);
    user->Navigate(site.url(QStringLiteral("/learns.htm")));
    ASSERT_TRUE(showsSitePage(user, QStringLiteral("learns")));
    ASSERT_TRUE(waitUntil(
        [&] { return runScript(user, QStringLiteral("!!document.getElementById('f').contentWindow.learn")).toBool(); }, 45000));
    const QStringList heard =
        runScript(user, QStringLiteral("learn().concat(document.getElementById('f').contentWindow.learn())")).toStringList();
    // What it may say: each message it heard, and each with its last word
    // replaced by, or followed by, each word the pane's scripts might say.
    QStringList says;
    for (const QString& message : heard) {
        const QString stem = message.left(message.lastIndexOf(QLatin1Char(' ')) + 1);
        for (const char* word : {"offer", "back", "error-page", "page-back"}) {
            says << stem + QLatin1String(word) << message + QLatin1Char(' ') + QLatin1String(word);
        }
    }

    // The way back the page asked for (it may have reached the band) is
    // done by the next tick.
    PaneClock clock;
    ASSERT_TRUE(clock.tick());

    const QString login = site.url(QStringLiteral("/user/mmuser.asp?act=login"));
    site.fail(Failing::Closes);
    user->NavigatePost(login, kLoginBody, kFormHeaders);
    ASSERT_TRUE(waitUntil([&] { return ownOffer(user) == QLatin1String("send-again"); }, 45000));
    site.restore(Failing::Closes);
    const QByteArray sayAll = QJsonDocument(QJsonArray::fromStringList(says)).toJson(QJsonDocument::Compact);
    runScript(user, QStringLiteral("%1.forEach(function(m) { console.log(m); }); true").arg(QString::fromUtf8(sayAll)));
    ASSERT_TRUE(clock.tick());
    EXPECT_EQ(site.site().requestCount("POST", login), 1) << says.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ownOffer(user), QStringLiteral("send-again"));
    ASSERT_TRUE(clickOwnButton(user, OwnButton::Offer));
    ASSERT_TRUE(showsSitePage(user, QStringLiteral("welcome")));
    EXPECT_EQ(site.site().requestCount("POST", login), 2);
}

// A button pressed on the own page says that what it asked for is on its
// way: it greys out and the line says so until another page takes the
// place. Pressed twice, it asks once: 重新提交 in the band sends the login
// once, 返回上一页 in the main pane asks the site once for the page before,
// and in the band leads back once.
TEST(WebPaneFailures, AButtonPressedSaysItsRequestIsOnItsWayAndAsksOnce)
{
    enum class Press { SendAgainInTheBand, BackInTheMainPane, BackInTheBand };
    for (Press press : {Press::SendAgainInTheBand, Press::BackInTheMainPane, Press::BackInTheBand}) {
        SCOPED_TRACE(int(press));
        FailingSite site;
        ASSERT_TRUE(site.ready());
        const QString registration =
            site.site().reply(200, std::nullopt, {}, QStringLiteral("reg.htm")) + QStringLiteral("&store=0");
        site.writeRegistrationPage();
        PaneHost host({600, 300}, kAnswerMs);
        const bool band = press != Press::BackInTheMainPane;
        WebEnginePane* pane = band ? host.pane(QStringLiteral("WebBrowser3"), {0, 0, 557, 57})
                                   : host.pane(QStringLiteral("WebBrowser2"), {0, 0, 500, 300});
        pane->setBrowsable(!band);
        int blanks = 0;
        QObject heard;
        QObject::connect(pane, &WebPane::BeforeNavigate2, &heard,
                         [&](const QString& url, bool&) { blanks += url == QLatin1String("about:blank"); });
        const QString login = site.url(QStringLiteral("/user/mmuser.asp?act=login"));
        const auto asked = [&] {
            return press == Press::SendAgainInTheBand ? site.site().requestCount("POST", login)
                : press == Press::BackInTheMainPane   ? site.site().requestCount("GET", registration)
                                                      : blanks;
        };
        QString offer;
        switch (press) {
        case Press::SendAgainInTheBand:
            site.fail(Failing::Closes);
            pane->NavigatePost(login, kLoginBody, kFormHeaders);
            offer = QStringLiteral("send-again");
            break;
        case Press::BackInTheMainPane:
            pane->Navigate(registration);
            ASSERT_TRUE(showsSitePage(pane, QStringLiteral("registration")));
            site.fail(Failing::Closes);
            submitForm(pane, "reg");
            offer = QStringLiteral("go-back");
            break;
        case Press::BackInTheBand:
            site.fail(Failing::Refuses);
            pane->Navigate(site.page('b'));
            offer = QStringLiteral("comes-back");
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return ownOffer(pane) == offer; }, 45000));
        ASSERT_TRUE(site.restore(press == Press::BackInTheBand ? Failing::Refuses : Failing::Closes));
        // What the press asks for stays on its way.
        site.fail(Failing::Stalls);
        const int before = asked();
        ASSERT_TRUE(clickOwnButton(pane, press == Press::SendAgainInTheBand ? OwnButton::Offer : OwnButton::Only, 2));
        ASSERT_TRUE(waitUntil([&] { return asked() == before + 1; }, 45000));
        if (press == Press::BackInTheBand) {
            // The way back of the band leads to the empty page at once.
            ASSERT_TRUE(waitUntil([&] { return pane->LocationURL() == QLatin1String("about:blank"); }, 45000));
            PaneClock clock;
            ASSERT_TRUE(clock.tick());
        } else {
            // What the line says, and the buttons still to be pressed: in
            // the band its way back, which leads out of what is on its way.
            EXPECT_EQ(runScript(pane,
                                QStringLiteral("[document.querySelector('p.what').textContent].concat("
                                               "  [].filter.call(document.querySelectorAll('.again'),"
                                               "                 function(b) { return !b.disabled; })"
                                               "    .map(function(b) { return b.textContent; })).join(' ')"))
                          .toString()
                          .toStdString(),
                      press == Press::SendAgainInTheBand ? "正在提交…… 返回上一页" : "正在返回……");
            // Once the site has left it unanswered, the own page is new
            // again: a second request would have been asked by then.
            ASSERT_TRUE(waitUntil(
                [&] {
                    return runScript(pane, QStringLiteral("!document.querySelector('.again:disabled')")).toBool()
                        && !ownOffer(pane).isEmpty();
                },
                45000));
        }
        EXPECT_EQ(asked(), before + 1);
        delete pane;
    }
}

// Each request of the program's is told once: when it fails, not for each
// of the pane's tries while the site is away, and when it arrives at last;
// a try the site answers with its error status is told with that status,
// and ends the tries.
TEST(WebPaneFailures, ARequestIsToldOnceAndItsTriesOnlyWhenTheSiteAnswers)
{
    for (const int status : {0, 502}) {
        SCOPED_TRACE(status);
        FailingSite site;
        ASSERT_TRUE(site.ready());
        PaneHost host({500, 300}, kAnswerMs);
        WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 400, 300});
        QStringList told;
        int tries = 0;
        QObject heard;
        QObject::connect(pane, &WebPane::NavigateComplete, &heard,
                         [&](const QString&, bool ok) { told << (ok ? "arrived" : "not arrived"); });
        QObject::connect(pane, &WebPane::NavigateError, &heard,
                         [&](const QString&, int s) { told << QStringLiteral("error %1").arg(s); });
        site.fail(Failing::Refuses);
        pane->Navigate(site.page('b'));
        QObject::connect(pane->view()->page(), &QWebEnginePage::loadingChanged, &heard, [&](const QWebEngineLoadingInfo& i) {
            tries += i.status() == QWebEngineLoadingInfo::LoadFailedStatus && i.errorCode() == -102;
        });
        ASSERT_TRUE(waitUntil([&] { return ownOffer(pane) == QLatin1String("comes-back"); }, 45000));
        // Two tries, untold.
        ASSERT_TRUE(waitUntil([&] { return tries >= 2; }, 60000));
        EXPECT_EQ(told, (QStringList{QStringLiteral("not arrived"), QStringLiteral("error 0")}));
        ASSERT_TRUE(site.restore(Failing::Refuses));
        if (status) {
            site.fail(Failing::Errs);
            ASSERT_TRUE(showsSitePage(pane, QStringLiteral("502 Bad Gateway")));
            EXPECT_EQ(told,
                      (QStringList{QStringLiteral("not arrived"), QStringLiteral("error 0"), QStringLiteral("not arrived"),
                                   QStringLiteral("error 502")}));
            const int asked = site.reached('b');
            PaneClock clock;
            ASSERT_TRUE(clock.tick());
            EXPECT_EQ(site.reached('b'), asked) << "the site's error did not end the tries";
        } else {
            ASSERT_TRUE(showsSitePage(pane, QStringLiteral("page b")));
            EXPECT_EQ(told, (QStringList{QStringLiteral("not arrived"), QStringLiteral("error 0"), QStringLiteral("arrived")}));
        }
    }
}

// The program's wait for the site's answer is the one the documents give.
TEST(WebPaneFailures, TheProgramsWaitForAnAnswerIsTheDocumentsOwn)
{
    QFile doc(QStringLiteral(MIPO_SOURCE_DIR "/docs/online-pages.md"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("nothing came within (\\d+) seconds")).match(QString::fromUtf8(doc.readAll()));
    ASSERT_TRUE(said.hasMatch());
    // A pane as the program's web engine module makes it.
    QWidget host;
    std::unique_ptr<WebPane> pane(mipoWebEngineParts()->createPane(QStringLiteral("WebBrowser2"), &host));
    auto* enginePane = qobject_cast<WebEnginePane*>(pane.get());
    ASSERT_TRUE(enginePane);
    EXPECT_EQ(enginePane->answerWaitMs(), said.captured(1).toInt() * 1000);
}

// The pane deleted while the engine still owes it answers (the focused link
// of a page that opens a window, and whether its own page was written):
// nothing is called back on a pane that is going, and nothing is told.
TEST(WebPaneFailures, APaneDeletedWhileTheEngineOwesItAnswersHearsNothing)
{
    FailingSite site;
    ASSERT_TRUE(site.ready());
    PaneHost host({500, 300}, kAnswerMs);
    WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 400, 300});
    pane->Navigate(site.page('a'));
    ASSERT_TRUE(showsSitePage(pane, QStringLiteral("page a")));
    // The engine's page of the failure, once loaded, opens a window and
    // keeps its renderer busy waiting for a site that never answers, so
    // that neither the window's question nor the own page's write can be
    // answered while the pane goes.
    SiteFixture silent;
    ASSERT_TRUE(silent.running());
    const QString never = silent.stall();
    QWebEngineScript busy;
    busy.setInjectionPoint(QWebEngineScript::Deferred);
    busy.setWorldId(QWebEngineScript::MainWorld);
    busy.setSourceCode(QStringLiteral("if (location.protocol === 'chrome-error:') {"
                                      "  window.open('%1');"
                                      "  var r = new XMLHttpRequest(); r.open('GET', '%2', false);"
                                      "  try { r.send(); } catch (e) {}"
                                      "}")
                           .arg(site.page('c'), never));
    pane->view()->page()->scripts().insert(busy);
    QObject heard;
    int windows = 0;
    int told = 0;
    QObject::connect(pane, &WebPane::NewWindow2, &heard, [&] { ++windows; });
    QObject::connect(pane, &WebPane::NavigateError, &heard, [&] { ++told; });
    site.fail(Failing::Refuses);
    pane->Navigate(site.page('b'));
    // The failure told, the engine's page for the window asked for, and the
    // renderer waiting.
    ASSERT_TRUE(waitUntil(
        [&] {
            return told == 1 && pane->findChildren<QWebEnginePage*>(QString(), Qt::FindDirectChildrenOnly).size() == 2
                && silent.requestCount("GET", never) == 1;
        },
        45000));
    delete pane;
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(told, 1);
}

} // namespace
