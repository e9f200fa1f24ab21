#include "PaneHost.h"
#include "support/EngineWait.h"
#include "support/OwnPage.h"
#include "support/RecordingWebPane.h"
#include "support/SiteFixture.h"
#include "platform/webengine/OwnPageHtml.h"
#include "platform/webengine/WebEnginePane.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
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
    QObject heard;
    QObject::connect(pane, &WebPane::NavigateComplete, &heard, [&](const QString& url, bool ok) { done.emplace_back(url, ok); });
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
    QStringList intoBefore;
    QObject heard;
    QObject::connect(pane, &WebPane::NewWindow2, &heard, [&](NewWindowRequest& r) {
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
    QObject::connect(into, &WebPane::BeforeNavigate2, &heard, [&](const QString& url, bool&) { intoBefore << url; });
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
    int attempts = 0;
    QObject heard;
    QObject::connect(pane, &WebPane::BeforeNavigate2, &heard, [&](const QString& url, bool&) { before << url; });
    QObject::connect(pane, &WebPane::NavigateComplete, &heard,
                     [&](const QString& url, bool ok) { completed.emplace_back(url, ok); });
    QObject::connect(pane, &WebPane::NavigateError, &heard, [&](const QString& url) { errors << url; });
    QObject::connect(pane, &WebPane::DownloadComplete, &heard, [&] { ++documents; });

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
    QObject::connect(pane->view()->page(), &QWebEnginePage::loadingChanged, &heard, [&](const QWebEngineLoadingInfo& info) {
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

    // A page that loads comes after it as ever; back from it, the site is
    // asked again, a navigation like any other, and the own page again
    // stands for the site's address, in the same place.
    QTemporaryDir dir;
    const QString other = writePage(dir, QStringLiteral("other.html"), "<html><body>other</body></html>");
    pane->Navigate(other);
    ASSERT_TRUE(waitUntil([&] { return completed.back() == std::make_pair(other, true); }, 45000));
    EXPECT_EQ(shownText(pane), QStringLiteral("other"));
    pane->view()->page()->triggerAction(QWebEnginePage::Back);
    ASSERT_TRUE(waitUntil([&] { return showsOwnPage(pane); }, 45000));
    EXPECT_EQ(before, (QStringList{address, other, address}));
    EXPECT_EQ(pane->LocationURL(), address);
    EXPECT_EQ(pane->view()->history()->count(), 2);
    EXPECT_EQ(pane->view()->history()->currentItemIndex(), 0);

    // The site is back: its page comes with nothing done, and the own page
    // is gone from the pane.
    ASSERT_TRUE(site.restart());
    ASSERT_TRUE(waitUntil([&] { return completed.back() == std::make_pair(address, true); }, 45000));
    EXPECT_EQ(shownText(pane), QStringLiteral("tree"));
    EXPECT_EQ(pane->LocationURL(), address);
    EXPECT_EQ(before, (QStringList{address, other, address}));
    EXPECT_EQ(pane->view()->history()->count(), 2);
}

// The ways a request can fail: a site that is away refuses it, one that
// takes it and closes without a word (or resets the connection) may have
// had it. A page of the site holds a form of each method, and one whose
// site is away; a form that answers leads to a page whose place in the
// history is a form's.
class Failures {
public:
    enum class Ask { Page, Form, PagesPostForm, PagesGetForm, PagesFormToAwaySite, FormAnswerComeBackTo };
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
                                       "<form id='away' method='post' action='%3'><input name='u' value='me'></form>"
                                       "<form id='answered' method='post' action='%4'><input name='u' value='me'></form>"
                                       "</body></html>")
                            .arg(closing(QStringLiteral("/user/mmreg.asp")), closing(QStringLiteral("/zodirezo/search.asp")),
                                 away(QStringLiteral("/user/mmreg.asp")),
                                 site_.reply(200, std::nullopt, {}, QStringLiteral("answered.htm")) + QStringLiteral("&store=0"))
                            .toUtf8());
        site_.writeFile(QStringLiteral("/answered.htm"), "<html><body>answered</body></html>");
        site_.writeFile(QStringLiteral("/empty.htm"), "");
    }

    bool ready() const { return site_.running(); }
    // The forms the site has had, of any of its addresses.
    int formsSent() const
    {
        int n = 0;
        for (const SiteFixture::Request& r : site_.requests())
            n += r.method == "POST";
        return n;
    }
    QString away(const QString& path) const { return away_.url(path); }
    QString closing(const QString& path) const { return site_.closingRoot() + path; }
    QString resetting(const QString& path) const { return site_.stallingRoot(0) + path; }
    // The site's error, with no page of its own to show.
    QString erring() const { return site_.reply(502, std::nullopt, {}, QStringLiteral("empty.htm")); }

    // Asks as the case says; true once the pane got as far as asking.
    bool ask(WebEnginePane* pane, const Case& c) const
    {
        switch (c.ask) {
        case Ask::Page: pane->Navigate(c.url); return true;
        case Ask::Form: pane->NavigatePost(c.url, kLoginBody, kFormHeaders); return true;
        case Ask::PagesPostForm:
        case Ask::PagesGetForm:
        case Ask::PagesFormToAwaySite:
        case Ask::FormAnswerComeBackTo: {
            pane->Navigate(site_.url(QStringLiteral("/forms.htm")));
            if (!showsSitePage(pane, QStringLiteral("forms")))
                return false;
            const char* form = c.ask == Ask::PagesPostForm ? "post"
                : c.ask == Ask::PagesGetForm               ? "get"
                : c.ask == Ask::PagesFormToAwaySite        ? "away"
                                                           : "answered";
            submitForm(pane, form);
            if (c.ask != Ask::FormAnswerComeBackTo)
                return true;
            // Away from the answer and back to it.
            if (!showsSitePage(pane, QStringLiteral("answered")))
                return false;
            QWebEngineHistory* history = pane->view()->history();
            history->goToItem(history->itemAt(0));
            if (!showsSitePage(pane, QStringLiteral("forms")))
                return false;
            history->forward();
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
// goes again only when the user clicks; a page's own form, whose sending is
// the user's, is sent again from its page, where the button leads; so is
// the answer to a form, come back to through the history.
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
        {"a page's POST form the site refused", Ask::PagesFormToAwaySite, {}, "not-sent"},
        {"a page's GET form", Ask::PagesGetForm, {}, "comes-back"},
        {"the answer to a form, come back to", Ask::FormAnswerComeBackTo, {}, "form-result"},
    };
    PaneHost host({400, 300});
    for (const Failures::Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 400, 300});
        int errors = 0;
        QObject heard;
        QObject::connect(pane, &WebPane::NavigateError, &heard, [&] { ++errors; });
        ASSERT_TRUE(failures.ask(pane, c));
        QString offer;
        ASSERT_TRUE(waitUntil([&] { return !(offer = ownOffer(pane)).isEmpty(); }, 45000));
        EXPECT_EQ(offer, QLatin1String(c.offer));
        // Nothing failed when the answer to a form is come back to.
        EXPECT_EQ(errors, c.ask == Ask::FormAnswerComeBackTo ? 0 : 1);
        // Reloaded, the answer to a form is not sent again: only the user
        // sends a form again, from its page.
        const int sent = failures.formsSent();
        if (c.ask == Ask::FormAnswerComeBackTo) {
            pane->view()->page()->triggerAction(QWebEnginePage::Reload);
            pane->Refresh();
            // Nor by itself: not by the time the pane would have asked again.
            PaneClock clock;
            ASSERT_TRUE(clock.tick());
            EXPECT_EQ(failures.formsSent(), sent);
            EXPECT_EQ(ownOffer(pane), QLatin1String(c.offer));
        }
        if (c.ask != Ask::Page && c.ask != Ask::Form && c.ask != Ask::PagesGetForm) {
            ASSERT_TRUE(clickOffer(pane));
            EXPECT_TRUE(showsSitePage(pane, QStringLiteral("forms")));
            EXPECT_EQ(pane->view()->history()->currentItemIndex(), 0);
            EXPECT_EQ(failures.formsSent(), sent);
        }
        delete pane;
    }
}

// The own page in the game tree, the user band over the login fields and
// the main pane, whatever it offers: nothing of it runs past the pane's
// edges, and its heading, the line that says what happens now and its
// buttons (in the band a login's offer and the way back beside it) are on
// the screen whole. The heading says the site cannot be
// reached wherever the request cannot have reached it.
TEST(WebPane, TheOwnPageFitsEveryPane)
{
    Failures failures;
    ASSERT_TRUE(failures.ready());
    using Ask = Failures::Ask;
    const QString unreachable = QStringLiteral("网站暂时无法访问");
    const QString unanswered = QStringLiteral("提交没有得到回应");
    const struct {
        Failures::Case c;
        QString heading;
    } offers[] = {
        {{"comes back", Ask::Page, failures.away(QStringLiteral("/zodirezo/mipotree.htm")), "comes-back"}, unreachable},
        {{"resending", Ask::Form, failures.away(QStringLiteral("/user/mmuser.asp?act=login")), "resending"}, unreachable},
        {{"send again", Ask::Form, failures.closing(QStringLiteral("/user/mmuser.asp?act=login")), "send-again"}, unanswered},
        {{"go back", Ask::PagesPostForm, {}, "go-back"}, unanswered},
        {{"not sent", Ask::PagesFormToAwaySite, {}, "not-sent"}, unreachable},
        {{"form result", Ask::FormAnswerComeBackTo, {}, "form-result"}, QStringLiteral("这一页来自一次提交")},
    };
    PaneHost host({800, 500});
    // The tree, the user band as far as the picture at its right end leaves
    // it, and the main pane.
    const QSize sizes[] = {{179, 513}, {518, 57}, {776, 496}};
    for (const QSize& size : sizes) {
        for (const auto& [c, heading] : offers) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " " << c.what);
            WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser1"), {QPoint(0, 0), size});
            // The user band, which carries the login, is not browsed: its
            // own page offers the way back to the login row beside the login's offer.
            const bool band = size.height() < 100 && c.ask == Ask::Form;
            pane->setBrowsable(!band);
            ASSERT_TRUE(failures.ask(pane, c));
            // The page is laid out in the pane's size once the engine has had it.
            ASSERT_TRUE(waitUntil(
                [&] {
                    return ownOffer(pane) == QLatin1String(c.offer)
                        && runScript(pane, QStringLiteral("[window.innerWidth, window.innerHeight]")).toList()
                        == QVariantList{size.width(), size.height()};
                },
                45000));
            EXPECT_TRUE(runScript(pane,
                                  QStringLiteral("var d = document.documentElement;"
                                                 "d.scrollWidth <= window.innerWidth && d.scrollHeight <= window.innerHeight"))
                            .toBool());
            // One heading and what happens now show, and a form's button; each on the screen whole.
            EXPECT_EQ(runScript(pane,
                                QStringLiteral("(function() {"
                                               "  var shown = [].filter.call(document.querySelectorAll('h1, p.what, .again'),"
                                               "                             function(e) { return e.offsetParent !== null; });"
                                               "  return shown.filter(function(e) {"
                                               "    var r = e.getBoundingClientRect();"
                                               "    return r.top >= 0 && r.left >= 0 && r.bottom <= window.innerHeight"
                                               "        && r.right <= window.innerWidth;"
                                               "  }).map(function(e) { return e.tagName; }).join(' ');"
                                               "})()"))
                          .toString(),
                      c.ask == Ask::Page ? QStringLiteral("H1 P")
                          : band         ? QStringLiteral("H1 P BUTTON BUTTON")
                                         : QStringLiteral("H1 P BUTTON"));
            EXPECT_EQ(runScript(pane, QStringLiteral("document.querySelector('h1').textContent")).toString(), heading);
            delete pane;
        }
    }
}

// The user band's own pages, in the band as the online page lays it out:
// whatever failed, the heading, what happens now and every button lie whole
// in the part of the band the user sees, one of them is 返回上一页 and leads
// back to the empty page the band started from, and none speaks of a
// reload, which the band does not have.
TEST(WebPane, EveryOwnPageOfTheUserBandFitsWhereItIsSeenAndLeadsBack)
{
    Failures failures;
    ASSERT_TRUE(failures.ready());
    using Ask = Failures::Ask;
    const QString login = QStringLiteral("/user/mmuser.asp?act=login");
    const struct {
        Failures::Case c;
        OwnButton back;
    } cases[] = {
        {{"comes back", Ask::Page, failures.away(QStringLiteral("/user/mmfav.asp")), "comes-back"}, OwnButton::Only},
        {{"resending", Ask::Form, failures.away(login), "resending"}, OwnButton::Beside},
        {{"send again", Ask::Form, failures.closing(login), "send-again"}, OwnButton::Beside},
        {{"go back", Ask::PagesPostForm, {}, "go-back"}, OwnButton::Only},
        {{"not sent", Ask::PagesFormToAwaySite, {}, "not-sent"}, OwnButton::Only},
        {{"site error", Ask::Page, failures.erring(), "site-error"}, OwnButton::Only},
    };
    PaneHost host({800, 100});
    for (const auto& [c, back] : cases) {
        SCOPED_TRACE(c.what);
        WebEnginePane* band = host.band();
        const QRect seen = PaneHost::seen(band);
        ASSERT_EQ(seen, QRect(2, 2, 516, 44));
        ASSERT_TRUE(failures.ask(band, c));
        ASSERT_TRUE(waitUntil(
            [&] {
                return ownOffer(band) == QLatin1String(c.offer)
                    && runScript(band, QStringLiteral("[window.innerWidth, window.innerHeight]")).toList()
                    == QVariantList{band->width(), band->height()};
            },
            45000));
        // What shows of the page: each part's text, its box, and whether its text fits in it.
        const QVariantList parts =
            runScript(band,
                      QStringLiteral("[].filter.call(document.querySelectorAll('h1, p.what, .again'),"
                                     "                function(e) { return e.offsetParent !== null; })"
                                     "  .map(function(e) {"
                                     "    var r = e.getBoundingClientRect();"
                                     "    return [e.tagName, e.textContent, r.left, r.top, r.right, r.bottom,"
                                     "            e.scrollWidth <= e.clientWidth];"
                                     "  })"))
                .toList();
        QStringList shown;
        for (const QVariant& part : parts) {
            const QVariantList p = part.toList();
            ASSERT_EQ(p.size(), 7);
            const QString what = p[1].toString();
            shown << p[0].toString() + QLatin1Char(' ') + what;
            EXPECT_GE(p[2].toDouble(), seen.left()) << what.toStdString();
            EXPECT_GE(p[3].toDouble(), seen.top()) << what.toStdString();
            EXPECT_LE(p[4].toDouble(), seen.left() + seen.width()) << what.toStdString();
            EXPECT_LE(p[5].toDouble(), seen.top() + seen.height()) << what.toStdString();
            EXPECT_TRUE(p[6].toBool()) << what.toStdString() << " is cut in its own box";
        }
        EXPECT_EQ(shown.filter(QRegularExpression(QStringLiteral("^H1 "))).size(), 1)
            << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(shown.filter(QRegularExpression(QStringLiteral("^P "))).size(), 1)
            << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("BUTTON 返回上一页"))) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(shownText(band).contains(QStringLiteral("重新加载")));

        bool left = false;
        QObject heard;
        QObject::connect(band, &WebPane::NavigateComplete, &heard,
                         [&](const QString& url, bool ok) { left = left || (ok && url == QLatin1String("about:blank")); });
        const bool pressed = clickOwnButton(band, back);
        EXPECT_TRUE(pressed) << "no 返回上一页 to press";
        EXPECT_TRUE(pressed && waitUntil([&] { return left; }, 45000)) << "返回上一页 did not lead back";
        delete band->parentWidget();
    }
}

// The waits between the tries of a page, as the site saw them, from the
// second request on.
QList<qint64> gaps(const QList<qint64>& times)
{
    QList<qint64> result;
    for (qsizetype i = 1; i < times.size(); ++i)
        result << times[i] - times[i - 1];
    return result;
}

// A site that takes every request and closes it unanswered: the page is
// asked for again after 5 s, then 10 s, then 20 s; the login form goes
// once, and each pane tells of its failure once. The form goes again on a
// click on the own page, and only then.
TEST(WebPane, AFormTheSiteMayHaveGoesAgainOnlyOnAClickAndPagesWaitLonger)
{
    SiteFixture site;
    ASSERT_TRUE(site.running());
    PaneHost host({800, 200});
    WebEnginePane* tree = host.pane(QStringLiteral("WebBrowser1"), {0, 0, 200, 200});
    WebEnginePane* user = host.pane(QStringLiteral("WebBrowser3"), {200, 0, 557, 57});
    int treeFailures = 0, userFailures = 0, userDocuments = 0;
    QObject heard;
    QObject::connect(tree, &WebPane::NavigateError, &heard, [&] { ++treeFailures; });
    QObject::connect(user, &WebPane::NavigateError, &heard, [&] { ++userFailures; });
    QObject::connect(user, &WebPane::DownloadComplete, &heard, [&] { ++userDocuments; });

    const QString page = site.closingRoot() + QStringLiteral("/zodirezo/mipotree.htm");
    const QString login = site.closingRoot() + QStringLiteral("/user/mmuser.asp?act=login");
    tree->Navigate(page);
    user->NavigatePost(login, kLoginBody, kFormHeaders);
    ASSERT_TRUE(waitUntil([&] { return site.requestCount("GET", page) >= 3; }, 120000));
    const QList<qint64> waits = gaps(site.requestTimes("GET", page));
    // Each wait is the plain one, as far as a timer keeps time (a twentieth
    // early at most) and a busy machine sends late (by half the wait at most).
    ASSERT_EQ(waits.size(), 2);
    EXPECT_GE(waits[0], 5000 * 19 / 20);
    EXPECT_LE(waits[0], 5000 * 3 / 2);
    EXPECT_GE(waits[1], 10000 * 19 / 20);
    EXPECT_LE(waits[1], 10000 * 3 / 2);
    EXPECT_EQ(site.requestCount("POST", login), 1);
    EXPECT_EQ(site.requests().size(), 4) << "something else was asked of the site (an icon for the own page?)";
    EXPECT_EQ(treeFailures, 1);
    EXPECT_EQ(userFailures, 1);
    EXPECT_EQ(userDocuments, 1);
    // The page's third try may still be failing.
    EXPECT_TRUE(waitUntil([&] { return ownOffer(tree) == QStringLiteral("comes-back"); }, 45000));
    ASSERT_EQ(ownOffer(user), QStringLiteral("send-again"));

    // One click sends the same form once more; unanswered again, it waits
    // for the next click, through the page's next try, and the outage is
    // not told again.
    ASSERT_TRUE(clickOffer(user));
    ASSERT_TRUE(waitUntil([&] { return site.requestCount("POST", login) == 2; }, 45000));
    ASSERT_TRUE(waitUntil([&] { return site.requestCount("GET", page) == 4; }, 60000));
    EXPECT_EQ(site.requestCount("POST", login), 2);
    for (const SiteFixture::Request& r : site.requests()) {
        if (r.method == "POST") {
            EXPECT_EQ(r.body, kLoginBody);
        }
    }
    EXPECT_EQ(userFailures, 1);
    EXPECT_EQ(ownOffer(user), QStringLiteral("send-again"));
}

// The pane's check of what the main frame shows, on the real engine and in
// the pane's own world: a page of a site is a page, whatever it writes into
// its document; the engine's page of a failure is one, with the number of
// the own page written over it.
TEST(WebPane, TheScreenCheckTellsTheEnginesFailurePageFromAnyOther)
{
    SiteFixture site;
    ASSERT_TRUE(site.running());
    site.writeFile(QStringLiteral("/marked.htm"),
                   "<html><body><script>document.documentElement.dataset.write = '9';</script>marked</body></html>");
    QWebEngineView view;
    view.resize(300, 200);
    view.show();
    const auto load = [&](const QUrl& url) {
        bool ended = false;
        const QMetaObject::Connection c = QObject::connect(view.page(), &QWebEnginePage::loadFinished, [&] { ended = true; });
        view.load(url);
        const bool done = waitUntil([&] { return ended; }, 45000);
        QObject::disconnect(c);
        return done;
    };
    const auto inPaneWorld = [&](const QString& script) {
        QVariant result;
        bool answered = false;
        view.page()->runJavaScript(script, kPaneWorld, [&](const QVariant& v) {
            result = v;
            answered = true;
        });
        waitUntil([&] { return answered; }, 45000);
        return result;
    };

    ASSERT_TRUE(load(QUrl(site.url(QStringLiteral("/marked.htm")))));
    EXPECT_EQ(inPaneWorld(screenCheckScript()).toString(), QStringLiteral("page"));

    QTcpServer probe; // a port nothing listens on once the probe is gone
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
    probe.close();
    ASSERT_TRUE(load(refused));
    EXPECT_EQ(inPaneWorld(screenCheckScript()).toString(), QStringLiteral("failure:0"));
    ASSERT_EQ(inPaneWorld(writeOverEnginePage(QStringLiteral("<html><body>own</body></html>"), PaneSays{}, 7)), QVariant(true));
    EXPECT_EQ(inPaneWorld(screenCheckScript()).toString(), QStringLiteral("failure:7"));
}

// The own page takes the place of the request that failed, not one of its
// own: back and forward reach the pages on either side, a request made
// while the site is away is told and gets a place of its own, and once the
// site is back the place on the screen gets its page, and the others theirs
// when they are come back to.
TEST(WebPane, AFailedRequestKeepsItsPlaceInTheHistoryAndNoOther)
{
    SiteFixture site;
    ASSERT_TRUE(site.running());
    for (const char* name : {"a", "b", "c"})
        site.writeFile(QStringLiteral("/%1.htm").arg(QLatin1String(name)), QByteArray("page ") + name);
    PaneHost host({400, 300});
    WebEnginePane* pane = host.pane(QStringLiteral("WebBrowser2"), {0, 0, 400, 300});
    QStringList errors;
    QObject heard;
    QObject::connect(pane, &WebPane::NavigateError, &heard, [&](const QString& url) { errors << url; });
    const auto shows = [&](const char* text) { return showsSitePage(pane, QString::fromLatin1(text)); };

    pane->Navigate(site.url(QStringLiteral("/a.htm")));
    ASSERT_TRUE(shows("page a"));
    QWebEngineHistory* history = pane->view()->history();
    site.stop();
    pane->Navigate(site.url(QStringLiteral("/b.htm")));
    ASSERT_TRUE(waitUntil([&] { return ownOffer(pane) == QStringLiteral("comes-back"); }, 45000));
    pane->Navigate(site.url(QStringLiteral("/c.htm")));
    ASSERT_TRUE(waitUntil([&] { return errors.size() == 2 && !ownOffer(pane).isEmpty(); }, 45000));
    EXPECT_EQ(errors, (QStringList{site.url(QStringLiteral("/b.htm")), site.url(QStringLiteral("/c.htm"))}));

    ASSERT_TRUE(site.restart());
    ASSERT_TRUE(shows("page c"));
    EXPECT_EQ(history->count(), 3);
    const auto back = [&] { pane->view()->page()->triggerAction(QWebEnginePage::Back); };
    const auto forward = [&] { pane->view()->page()->triggerAction(QWebEnginePage::Forward); };
    back();
    ASSERT_TRUE(shows("page b"));
    back();
    ASSERT_TRUE(shows("page a"));
    forward();
    ASSERT_TRUE(shows("page b"));
    forward();
    ASSERT_TRUE(shows("page c"));
    EXPECT_EQ(history->count(), 3);
    // Refused while the site was away, it reached the site once it was back.
    EXPECT_EQ(site.requestCount("GET", site.url(QStringLiteral("/b.htm"))), 1);
}

// A form the site may have had, sent again with the button once the site
// answers, takes the place of its failure: nothing is left to go back to
// that would stand in the way. A page's form sent again from its page
// leaves no failure ahead of it either, and the answer to it, come back to,
// shows as the engine kept it, with nothing sent.
TEST(WebPane, AFormSentAgainTakesThePlaceOfItsFailure)
{
    SiteFixture site;
    ASSERT_TRUE(site.running());
    site.writeFile(QStringLiteral("/user/mmuser.asp"), "<html><body>welcome</body></html>");
    site.writeFile(QStringLiteral("/user/mmreg.asp"), "<html><body>registered</body></html>");
    site.writeFile(QStringLiteral("/reg.htm"),
                   "<html><body>registration<form id='reg' method='post' action='/user/mmreg.asp'>"
                   "<input name='u' value='me'></form></body></html>");
    PaneHost host({800, 400});
    WebEnginePane* user = host.pane(QStringLiteral("WebBrowser3"), {0, 0, 557, 57});
    WebEnginePane* main = host.pane(QStringLiteral("WebBrowser2"), {0, 60, 800, 340});
    const QString login = site.url(QStringLiteral("/user/mmuser.asp?act=login"));
    const QString registration = site.url(QStringLiteral("/user/mmreg.asp"));

    site.closeEveryRequest(true);
    user->NavigatePost(login, kLoginBody, kFormHeaders);
    ASSERT_TRUE(waitUntil([&] { return ownOffer(user) == QStringLiteral("send-again"); }, 45000));
    site.closeEveryRequest(false);
    ASSERT_TRUE(clickOffer(user));
    ASSERT_TRUE(showsSitePage(user, QStringLiteral("welcome")));
    EXPECT_EQ(site.requestCount("POST", login), 2);
    EXPECT_EQ(user->view()->history()->count(), 1);

    main->Navigate(site.url(QStringLiteral("/reg.htm")));
    ASSERT_TRUE(showsSitePage(main, QStringLiteral("registration")));
    site.closeEveryRequest(true);
    submitForm(main, "reg");
    ASSERT_TRUE(waitUntil([&] { return ownOffer(main) == QStringLiteral("go-back"); }, 45000));
    ASSERT_TRUE(clickOffer(main));
    ASSERT_TRUE(showsSitePage(main, QStringLiteral("registration")));
    site.closeEveryRequest(false);
    submitForm(main, "reg");
    ASSERT_TRUE(showsSitePage(main, QStringLiteral("registered")));
    QWebEngineHistory* history = main->view()->history();
    EXPECT_EQ(history->count(), 2);
    EXPECT_FALSE(history->canGoForward());
    EXPECT_EQ(site.requestCount("POST", registration), 2);

    history->goToItem(history->itemAt(0));
    ASSERT_TRUE(showsSitePage(main, QStringLiteral("registration")));
    main->view()->page()->triggerAction(QWebEnginePage::Forward);
    ASSERT_TRUE(showsSitePage(main, QStringLiteral("registered")));
    PaneClock clock;
    ASSERT_TRUE(clock.tick());
    EXPECT_EQ(site.requestCount("POST", registration), 2);
    EXPECT_EQ(history->count(), 2);
}

// A login sent while the site was away goes again by itself when it is
// back, in the same place. Once the site has answered it, the pane holds
// nothing of it: come back to, its answer is not sent again. Each step
// waits for the pane to tell that the page before it arrived: a page's
// text shows a while before that on a busy machine, and a navigation
// asked for in between is another sequence of the engine's reports.
TEST(WebPane, ALoginTheSiteAnsweredIsNotKept)
{
    SiteFixture site;
    ASSERT_TRUE(site.running());
    site.writeFile(QStringLiteral("/user/mmuser.asp"), "<html><body>welcome</body></html>");
    site.writeFile(QStringLiteral("/user/mmfav.asp"), "<html><body>favourites</body></html>");
    site.stop();
    PaneHost host({557, 57});
    WebEnginePane* user = host.pane(QStringLiteral("WebBrowser3"), {0, 0, 557, 57});
    QStringList arrived;
    QObject heard;
    QObject::connect(user, &WebPane::NavigateComplete, &heard, [&](const QString& url, bool ok) {
        if (ok)
            arrived << url;
    });
    const QString login = site.url(QStringLiteral("/user/mmuser.asp?act=login"));
    user->NavigatePost(login, kLoginBody, kFormHeaders);
    ASSERT_TRUE(waitUntil([&] { return ownOffer(user) == QStringLiteral("resending"); }, 45000));

    ASSERT_TRUE(site.restart());
    ASSERT_TRUE(waitUntil([&] { return arrived.contains(login); }, 45000));
    ASSERT_TRUE(showsSitePage(user, QStringLiteral("welcome")));
    EXPECT_EQ(site.requestCount("POST", login), 1);
    EXPECT_EQ(user->view()->history()->count(), 1);

    // Away and back: the answer shows as the engine kept it, or the own
    // page says only sending the form again would show it; either way the
    // pane sends nothing, by the next page it is asked for.
    const QString favourites = site.url(QStringLiteral("/user/mmfav.asp"));
    user->Navigate(favourites);
    ASSERT_TRUE(waitUntil([&] { return arrived.contains(favourites); }, 45000));
    ASSERT_TRUE(showsSitePage(user, QStringLiteral("favourites")));
    user->view()->page()->triggerAction(QWebEnginePage::Back);
    ASSERT_TRUE(waitUntil(
        [&] { return shownText(user) == QStringLiteral("welcome") || ownOffer(user) == QStringLiteral("form-result"); }, 45000));
    // Not by the time the pane would have asked again either.
    PaneClock clock;
    ASSERT_TRUE(clock.tick());
    EXPECT_EQ(site.requestCount("POST", login), 1);
    user->Navigate(favourites);
    ASSERT_TRUE(waitUntil([&] { return site.requestCount("GET", favourites) == 2; }, 45000));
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
    QObject heard;
    QObject::connect(arrived, &WebPane::NavigateError, &heard, [&](const QString& url) { arrivedErrors << url; });
    QObject::connect(silent, &WebPane::NavigateError, &heard, [&](const QString& url) { silentErrors << url; });

    // The page that arrives starts first, so its time is up first.
    arrived->Navigate(site.url(QStringLiteral("/slow.htm")));
    ASSERT_TRUE(waitUntil([&] { return shownText(arrived) == QStringLiteral("slow"); }, 45000));
    site.writeFile(QStringLiteral("/first.htm"), "<html><body>first</body></html>");
    silent->Navigate(site.url(QStringLiteral("/first.htm")));
    ASSERT_TRUE(showsSitePage(silent, QStringLiteral("first")));
    const QString silence = site.stallingRoot(600000) + QStringLiteral("/page.htm");
    QElapsedTimer waited;
    waited.start();
    silent->Navigate(silence);
    ASSERT_TRUE(waitUntil([&] { return !silentErrors.isEmpty() && showsOwnPage(silent); }, 60000));
    EXPECT_GE(waited.elapsed(), WebEnginePane::kAnswerMs * 9 / 10) << "not given up before its time";
    EXPECT_EQ(silentErrors, QStringList{silence});
    EXPECT_EQ(silent->LocationURL(), silence);
    EXPECT_EQ(shownText(arrived), QStringLiteral("slow"));
    EXPECT_TRUE(arrivedErrors.isEmpty());
    // The own page has the unanswered request's place in the history, after
    // the page before it; the site was asked once.
    QWebEngineHistory* history = silent->view()->history();
    EXPECT_EQ(history->count(), 2);
    EXPECT_EQ(history->currentItemIndex(), 1);
    EXPECT_EQ(site.requestCount("GET", silence), 1);
    silent->view()->page()->triggerAction(QWebEnginePage::Back);
    EXPECT_TRUE(showsSitePage(silent, QStringLiteral("first")));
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
    int asked = 0;
    // The profile is every pane's and outlives the test: what it tells
    // goes to the test only while the test lives.
    QObject heard;
    QObject::connect(pane->view()->page()->profile(), &QWebEngineProfile::downloadRequested, &heard,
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
        return waitUntil(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                        menu = m;
                return menu != nullptr;
            },
            45000);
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
    QObject::connect(pane, &WebPane::NewWindow2, &heard, [&](NewWindowRequest& r) {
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
