#pragma once

#include "platform/PaneFailures.h"
#include "platform/media/WebPane.h"
#include "platform/webengine/OwnPageHtml.h"

#include <QDateTime>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <functional>

class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEngineView;

namespace mipo::platform {

// A pane over Qt WebEngine. The engine view is made on the first navigation
// to a real address, so panes that stay on "about:blank" cost nothing; their
// navigations still raise BeforeNavigate2.
//
// A request the site does not answer keeps its place in the pane's history
// as in a browser, with a page of the program's own there, never the
// engine's. What the pane shows, sends by itself and tells is decided by
// PaneFailures, from the table of cases in docs/online-pages.md; this class
// only carries it out with the engine and hands the engine's events over.
class WebEnginePane : public WebPane, private PaneEngine {
    Q_OBJECT
public:
    // How long the pane waits for the site's answer before it says there is none.
    static constexpr int kAnswerMs = 15000;

    // draw gives the random numbers (0 up to 1) that vary the waits before
    // asking again; by default the system's random source. answerMs: the
    // wait for the site's answer, kAnswerMs but in tests.
    WebEnginePane(const QString& name, QWidget* parent, std::function<double()> draw = {}, int answerMs = kAnswerMs);
    ~WebEnginePane() override;

    QString name() const override { return name_; }
    void Navigate(const QString& url) override;
    void NavigatePost(const QString& url, const QByteArray& postData, const QByteArray& headers) override;
    QString LocationURL() const override { return location_; }
    void Refresh() override;
    void setBrowsable(bool browsable) override;
    bool browsable() const { return failures_.browsable(); }
    // How long the pane waits for the site's answer.
    int answerWaitMs() const { return answerTimer_.interval(); }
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
    friend class PaneView;

    // The state of the view's history: it changes when a page arrives.
    struct HistoryMark {
        int count = 0;
        int index = -1;
        QDateTime visited;
        bool operator==(const HistoryMark&) const = default;
    };

    bool raiseBeforeNavigate(const QString& url);
    void makeView();
    HistoryMark historyMark() const;
    PaneFailures::End endNow(const QUrl& url) const;
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void downloadRequested(QWebEngineDownloadRequest* download);
    void placeBrowsingScripts();

    // The engine's questions, from its pages.
    bool acceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);
    PaneFailures::Leaving requestLeaves(const QUrl& url, bool post);
    bool actionAllowed(QWebEnginePage::WebAction action);
    // What the pane's own scripts say on a page's console, told apart from
    // anything a page of the site says by a text of this pane's own for
    // each (see PaneSays).
    enum class Said { Nothing, Offer, Back, ErrorPageReady, OtherPage, PageBack };
    Said said(const QString& message) const;
    void hear(Said said);
    // The menu's way back of a pane that is not browsed.
    void wayBack() { failures_.wayBackAsked(); }
    QWebEnginePage* createWindow();
    void openWindow(const QUrl& url);

    // PaneEngine: what the decisions are carried out with.
    void load(const PaneRequest& request) override;
    void leavePages() override;
    void reload() override;
    void goTo(int entry) override;
    void writeOwnPage(OwnPage page, bool canGoBack, int status, int write) override;
    void tellLoaded(const QUrl& url) override;
    void tellFailed(const QUrl& url, int status) override;
    void tellEnded(const QUrl& url) override;
    void tellFile(const QUrl& url) override;
    void tellFormNotSent(const QUrl& url) override;
    void tellFormSentAgain(const QUrl& url) override;
    void retryIn(int ms) override { retryTimer_.start(ms); }
    void stopRetry() override { retryTimer_.stop(); }
    void waitForAnswer(bool wait) override;
    double draw() override { return draw_(); }
    bool resendAgreed() override;
    void later(std::function<void()> call) override;
    void traced(const QString& line) override;
    void checkScreen(int check) override;

    QString name_;
    std::function<double()> draw_;
    // What the pane's own scripts say on a page's console (see said()).
    PaneSays says_;
    // The engine's page of a failure is in the main frame (the own page
    // over it): only then are its buttons heard.
    bool errorPageShown_ = false;
    QString location_ = QStringLiteral("about:blank");
    QWebEngineView* view_ = nullptr;
    PaneFailures failures_{*this};
    HistoryMark startedAt_;
    QTimer answerTimer_;
    QTimer retryTimer_;
};

class WebEnginePaneFactory : public WebPaneFactory {
public:
    WebPane* create(const QString& name, QWidget* parent) override;
    // Given to every pane made here; see WebEnginePane.
    std::function<double()> retryDraw;
    int answerMs = WebEnginePane::kAnswerMs;
};

} // namespace mipo::platform
