#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <optional>

namespace mipo::platform {

class WebPane;

// A page of a pane asks for a new window. The pane reads the address of the
// page's focused link first (href: nothing when the focused element has
// none), raises NewWindow2, and then does what the handler answered.
struct NewWindowRequest {
    enum class Answer {
        Open,   // a window of its own, as the platform opens it
        Cancel, // no window at all
        Into,   // the window's page opens in the pane `into`
    };
    std::optional<QString> href;
    Answer answer = Answer::Open;
    WebPane* into = nullptr;
};

// A web-browser pane of a window. The program's panes are Qt WebEngine views;
// tests use panes that only record where they were sent. A pane of the
// program that cannot reach a page shows a page of the program's own in its
// place and tries the page again, waiting longer each time, until it loads;
// a form the site may have had goes again only when the user asks on that
// page (see docs/online-pages.md for every case).
class WebPane : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~WebPane() override = default;

    virtual QString name() const = 0;
    // Starts loading an address and returns at once. BeforeNavigate2 is
    // raised first; a cancelled navigation does nothing.
    virtual void Navigate(const QString& url) = 0;
    // The same as a POST with that body and header lines ("Name: value",
    // each ended by CR LF).
    virtual void NavigatePost(const QString& url, const QByteArray& postData, const QByteArray& headers) = 0;
    // The address last navigated to ("about:blank" before the first).
    virtual QString LocationURL() const = 0;
    // Loads the current page again (raises no BeforeNavigate2); a form's
    // answer is never sent again so.
    virtual void Refresh() = 0;
    // A pane that shows a status (the user band: the site's answer to a
    // login) is not browsed: its menu offers no back, forward or reload, and
    // it moves through its history only where its own page offers the way
    // back.
    virtual void setBrowsable(bool browsable) { Q_UNUSED(browsable) }

signals:
    // Raised once for every navigation, the program's own and the page's,
    // before it starts; a handler that sets cancel stops it. Handlers must
    // be connected directly.
    void BeforeNavigate2(const QString& url, bool& cancel);
    // A page asks for a new window; see NewWindowRequest. Direct connection.
    void NewWindow2(mipo::platform::NewWindowRequest& request);
    // A navigation arrived: the page's address, and whether it loaded.
    void NavigateComplete(const QString& url, bool ok);
    // A load failed: the site answered with an error status (status, 400
    // and above), or gave no answer at all (status 0: refused, cut short,
    // or nothing within a while). Once for each request the program or the
    // user makes; the pane's own tries of it while the site is away raise
    // nothing, and neither does asking again, while the pane shows the
    // failure of a page, for that very address: that is a try of the same
    // request, made at once. A try the site answers with an error is told.
    void NavigateError(const QString& url, int status);
    // A navigation the program or the user made ended without a page to
    // show: the site sent a file, or no content (204, 205), or it was
    // stopped. The pane goes on showing what it showed; nothing failed and
    // nothing is asked again. Once for each such request.
    void NavigateEnded(const QString& url);
    // What the site sent for such a navigation was a file: the panes show
    // pages and save no files.
    void FileNotShown(const QString& url);
    // A load ended, successfully or not.
    void DownloadComplete();
    // The pane's own form (NavigatePost), or a try of it, never left the
    // machine (refused, no such host, no network): the site has nothing of
    // it. Raised before its failure, if any, is told.
    void FormNotSent(const QString& url);
    // The pane sends its own form again, by its own page's try or the
    // page's 重新提交: the site may have it from now on.
    void FormSentAgain(const QString& url);
};

// Makes the named panes of a window; each pane is a child of its parent.
class WebPaneFactory {
public:
    virtual ~WebPaneFactory() = default;
    virtual WebPane* create(const QString& name, QWidget* parent) = 0;
    // Whether the engine behind the panes is running already, so that a
    // navigation costs no engine start.
    virtual bool engineRunning() const { return true; }
};

} // namespace mipo::platform
