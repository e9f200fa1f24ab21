#pragma once

#include "platform/PaneRetry.h"
#include "platform/media/WebPane.h"

#include <QDateTime>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

class QWebEngineLoadingInfo;
class QWebEngineView;
class QWebEnginePage;

namespace mipo::platform {

// A pane over Qt WebEngine. The engine view is made on the first navigation
// to a real address, so panes that stay on "about:blank" cost nothing; their
// navigations still raise BeforeNavigate2.
//
// A request the site refuses, or does not answer within kAnswerMs, keeps its
// place in the pane's history as in a browser, and the page there is one of
// the program's own, never the engine's. The pane asks for a page again
// after a growing wait (see PaneRetry) until the site answers and its page
// takes that place; a form goes again by itself only when it cannot have
// reached the site, else the own page offers to send it again. Back and
// forward pass over such a place like any other, and coming back to it asks
// the site again. The pane raises the failure of every request the program
// or the user makes, not of those it asks again itself.
class WebEnginePane : public WebPane {
    Q_OBJECT
public:
    static constexpr int kAnswerMs = 15000;

    // draw gives the random numbers (0 up to 1) that vary the waits before
    // asking again; by default the system's random source.
    WebEnginePane(const QString& name, QWidget* parent, std::function<double()> draw = {});
    ~WebEnginePane() override;

    QString name() const override { return name_; }
    void Navigate(const QString& url) override;
    void NavigatePost(const QString& url, const QByteArray& postData, const QByteArray& headers) override;
    QString LocationURL() const override { return location_; }
    void Refresh() override;
    QWebEngineView* view() const { return view_; }
    // Windows opened "as the platform opens them", still open.
    QList<WebEnginePane*> openedWindows() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class EnginePage;
    friend class PopupPage;
    friend class MainFrameRequests;

    // What the pane asked of the site last and has no answer to.
    struct Request {
        QUrl url;
        std::optional<QByteArray> postData; // a POST of the pane's own when set
        QByteArray headers;
        bool pageForm = false; // a POST a page sent
        RequestKind kind() const;
    };
    // What the own page says and offers; see PaneRetry's Offer, and a form's
    // answer come back to through the history, which only sending the form
    // again would show.
    enum class OwnPage { ComesBack, SendsWhenBack, SendAgain, GoBack, GoBackNotSent, FormResult };
    // The state of the view's history: it changes when a page arrives.
    struct HistoryMark {
        int count = 0;
        int index = -1;
        QDateTime visited;
        bool operator==(const HistoryMark&) const = default;
    };
    enum class Loading { None, Site, StandIn };

    bool raiseBeforeNavigate(const QString& url);
    void makeView();
    void load(const Request& request);
    void startsLoading(Loading what);
    HistoryMark historyMark() const;
    void loadingChanged(const QWebEngineLoadingInfo& info);
    // A request ended without the site's answer: told when it is new. The
    // own page to show in its place, or nothing when a handler of the
    // failure sent the pane elsewhere.
    std::optional<OwnPage> failed(const QString& url, NoAnswer how);
    void noAnswer();
    // The site answered: whatever the pane held to ask again goes (a
    // form's body, a password in it, with it).
    void siteAnswered();
    void showOwnPage(OwnPage page);
    void writeOwnPage(int write, const QString& html, int tries);
    void tryAgainLater();
    void tryAgain();
    // The same request once more, in the same place of the history.
    void askAgain();
    // The user asked the own page's address again (its menu, or the
    // program's Refresh): what the own page does by itself, now.
    void askAgainNow();
    // The own page's button.
    void takeOffer();
    // The engine asks for a page of the main frame; true: the pane blocks it.
    bool mainFrameRequest(const QUrl& url, const QByteArray& method);
    // The engine's questions, from the pages.
    bool acceptNavigation(const QUrl& url, int type, bool isMainFrame);
    QWebEnginePage* createWindow();
    void openWindow(const QUrl& url);

    QString name_;
    std::function<double()> draw_;
    // What the own page's button says on the page's console when clicked:
    // a text of this pane's own, which no site's page says by chance.
    QString offerClicked_;
    QString location_ = QStringLiteral("about:blank");
    QWebEngineView* view_ = nullptr;
    // Navigations this pane started itself whose engine request is still to
    // come: BeforeNavigate2 was raised for them already.
    int ownPending_ = 0;
    // Navigations the pane was asked for, to see whether a handler asked for one.
    int asked_ = 0;
    Request request_;
    Loading loading_ = Loading::None;
    // The address the navigation under way asks for (after redirects).
    QUrl loadingUrl_;
    HistoryMark startedAt_;
    // The next reload is the pane asking again, and the navigation under
    // way is such a reload.
    bool againPending_ = false;
    bool askedAgain_ = false;
    // The own page is on the screen, and what it offers.
    bool ownShown_ = false;
    OwnPage ownPage_ = OwnPage::ComesBack;
    // Own pages asked to be written, to know whether a try is the newest.
    int ownPageWrites_ = 0;
    // A request the site left unanswered gets the place a refused one would
    // have: the pane asks for it once more and blocks that before it
    // leaves, and the own page shows there.
    std::optional<Request> standIn_;
    QUrl blockNext_;
    OwnPage standInPage_ = OwnPage::ComesBack;
    PaneRetry retry_;
    // The wait before the pane asks again by itself; nothing: it waits for the user.
    std::optional<int> retryWaitMs_;
    QTimer answerTimer_;
    QTimer retryTimer_;
};

class WebEnginePaneFactory : public WebPaneFactory {
public:
    WebPane* create(const QString& name, QWidget* parent) override;
    // Given to every pane made here; see WebEnginePane.
    std::function<double()> retryDraw;
};

} // namespace mipo::platform
