#pragma once

#include "platform/PaneRetry.h"
#include "platform/media/WebPane.h"

#include <QDateTime>
#include <QTimer>
#include <QUrl>
#include <optional>

class QWebEngineLoadingInfo;
class QWebEngineView;
class QWebEnginePage;

namespace mipo::platform {

// A pane over Qt WebEngine. The engine view is made on the first navigation
// to a real address, so panes that stay on "about:blank" cost nothing; their
// navigations still raise BeforeNavigate2.
//
// A site that refuses the pane, or does not answer within kAnswerMs, gets a
// page of the program's own in place of the engine's. While that page is on
// the screen, the pane asks for a page again after a growing wait (see
// PaneRetry) until the site answers, and shows its page; a form goes again
// by itself only when it cannot have reached the site, else the own page
// offers to send it again. The pane raises the failure of the first request
// the site leaves unanswered, not of those it asks again while the site is
// away.
class WebEnginePane : public WebPane {
    Q_OBJECT
public:
    static constexpr int kAnswerMs = 15000;

    WebEnginePane(const QString& name, QWidget* parent);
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
    void hideEvent(QHideEvent* event) override;

private:
    friend class EnginePage;
    friend class PopupPage;
    friend class MainFrameRequests;

    // What the pane asked of the site last and has no answer to, to ask again.
    struct Request {
        QUrl url;
        std::optional<QByteArray> postData; // a POST of the pane's own when set
        QByteArray headers;
        bool pageForm = false; // a POST a page sent
        RequestKind kind() const;
    };
    // What the own page offers; see PaneRetry.
    enum class OwnPage { ComesBack, Resending, SendAgain, GoBack };
    // The state of the view's history: it changes when a page arrives.
    struct HistoryMark {
        int count = 0;
        int index = -1;
        QDateTime visited;
        bool operator==(const HistoryMark&) const = default;
    };
    enum class Loading { None, Site, Own };

    bool raiseBeforeNavigate(const QString& url);
    void makeView();
    void load(const Request& request);
    void startsLoading(Loading what);
    HistoryMark historyMark() const;
    void loadingChanged(const QWebEngineLoadingInfo& info);
    // The site's load ended without a page (failed, or no answer): told as
    // a failure when it is the first of an outage, then the own page stands
    // in, unless a handler sent the pane elsewhere meanwhile.
    void siteFailed(const QString& url, NoAnswer how);
    void noAnswer();
    // The site answered: whatever the pane held to ask again goes (a
    // form's body, a password in it, with it).
    void siteAnswered();
    void showOwnPage(OwnPage page);
    void ownPageShown();
    void tryAgainLater();
    void tryAgain();
    // The user asked the own page's address again (its menu), or clicked
    // the own page's button: what the page offers.
    void askAgainNow();
    void takeOffer();
    void mainFrameRequest(const QUrl& url, const QByteArray& method);
    // The engine's questions, from the pages.
    bool acceptNavigation(const QUrl& url, int type, bool isMainFrame);
    QWebEnginePage* createWindow();
    void openWindow(const QUrl& url);

    QString name_;
    QString location_ = QStringLiteral("about:blank");
    QWebEngineView* view_ = nullptr;
    // Navigations this pane started itself whose engine request is still to
    // come: BeforeNavigate2 was raised for them already.
    int ownPending_ = 0;
    // Navigations the pane was asked for, to see whether a handler asked for one.
    int asked_ = 0;
    Request request_;
    Loading loading_ = Loading::None;
    // The address the site's navigation under way asks for (after redirects).
    QUrl loadingUrl_;
    HistoryMark startedAt_;
    // The own page is asked for and not yet loading.
    bool ownAsked_ = false;
    bool ownShown_ = false;
    // The own page on the screen or loading, and whether the pane itself
    // asked for it (not come back to through the history).
    OwnPage ownPage_ = OwnPage::ComesBack;
    bool ownOurs_ = false;
    PaneRetry retry_;
    // The wait before the pane asks again by itself; nothing: it waits for the user.
    std::optional<int> retryWaitMs_;
    QTimer answerTimer_;
    QTimer retryTimer_;
};

class WebEnginePaneFactory : public WebPaneFactory {
public:
    WebPane* create(const QString& name, QWidget* parent) override;
};

} // namespace mipo::platform
