#include "platform/webengine/WebEnginePane.h"

#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <optional>
#include <utility>

namespace mipo::platform {

// The page of a pane's view: the engine's questions go to the pane.
class EnginePage : public QWebEnginePage {
public:
    EnginePage(QWebEngineProfile* profile, WebEnginePane* pane)
        : QWebEnginePage(profile, pane)
        , pane_(pane)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return pane_->acceptNavigation(url, type, isMainFrame);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return pane_->createWindow(); }

private:
    WebEnginePane* pane_;
};

// The page the engine gets for a new window while the pane asks its handler
// what to do. It loads nothing itself: once both the handler's answer and
// the window's address are known, the address goes where the answer says
// and this page goes.
class PopupPage : public QWebEnginePage {
public:
    PopupPage(QWebEngineProfile* profile, WebEnginePane* opener)
        : QWebEnginePage(profile, opener)
        , opener_(opener)
    {
    }

    void answer(const NewWindowRequest& request)
    {
        request_ = request;
        settle();
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame && !url_) {
            url_ = url;
            // Not from inside the engine's call: the answer may load other panes.
            QTimer::singleShot(0, this, [this] { settle(); });
        }
        return false;
    }

private:
    void settle()
    {
        if (!request_ || settled_)
            return;
        if (request_->answer == NewWindowRequest::Answer::Cancel) {
            settled_ = true;
            deleteLater();
            return;
        }
        if (!url_)
            return;
        settled_ = true;
        if (request_->answer == NewWindowRequest::Answer::Into) {
            if (request_->into)
                request_->into->Navigate(url_->toString());
        } else {
            opener_->openWindow(*url_);
        }
        deleteLater();
    }

    WebEnginePane* opener_;
    std::optional<NewWindowRequest> request_;
    std::optional<QUrl> url_;
    bool settled_ = false;
};

namespace {

// The engine's own pages (a page that cannot be reached, for example) speak
// the program's language. The engine reads its flags once, when it starts,
// which may be before the first pane makes a view (another part's page).
void useChineseInTheEngine()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--lang=")) {
        flags += flags.isEmpty() ? "--lang=zh-CN" : " --lang=zh-CN";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
}

// The engine's error code of a navigation that was stopped (net::ERR_ABORTED).
constexpr int kAborted = -3;

// The address of the focused element's link, or null.
const QString kActiveHref =
    QStringLiteral("(function(){var e=document.activeElement;return e&&typeof e.href==='string'?e.href:null;})()");

} // namespace

WebEnginePane::WebEnginePane(const QString& name, QWidget* parent)
    : WebPane(parent)
    , name_(name)
{
    setObjectName(name);
}

WebEnginePane::~WebEnginePane() = default;

bool WebEnginePane::raiseBeforeNavigate(const QString& url)
{
    bool cancel = false;
    emit BeforeNavigate2(url, cancel);
    return !cancel;
}

void WebEnginePane::makeView()
{
    if (view_)
        return;
    useChineseInTheEngine();
    QWebEngineProfile::defaultProfile()->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh"));
    view_ = new QWebEngineView(this);
    view_->setPage(new EnginePage(QWebEngineProfile::defaultProfile(), this));
    view_->setContextMenuPolicy(contextMenuShown_ ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    view_->setGeometry(rect());
    view_->show();
    connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        if (!url.isEmpty())
            location_ = url.toString();
    });
    connect(view_->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            emit NavigateComplete(location_, true);
            emit DownloadComplete();
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // A navigation stopped before it loaded (a handler cancelled it,
            // or a newer one took its place) is no failure of the page.
            if (info.errorCode() == kAborted)
                break;
            emit NavigateComplete(location_, false);
            emit NavigateError(info.url().isEmpty() ? location_ : info.url().toString());
            emit DownloadComplete();
            break;
        case QWebEngineLoadingInfo::LoadStartedStatus:
        case QWebEngineLoadingInfo::LoadStoppedStatus: break;
        }
    });
}

void WebEnginePane::Navigate(const QString& url)
{
    if (!raiseBeforeNavigate(url))
        return;
    location_ = url;
    const bool blank = url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
    if (!view_ && blank) {
        emit NavigateComplete(url, true);
        return;
    }
    makeView();
    ++ownPending_;
    view_->setUrl(QUrl(url));
}

void WebEnginePane::NavigatePost(const QString& url, const QByteArray& postData, const QByteArray& headers)
{
    if (!raiseBeforeNavigate(url))
        return;
    location_ = url;
    makeView();
    QWebEngineHttpRequest request(QUrl(url), QWebEngineHttpRequest::Post);
    request.setPostData(postData);
    for (const QByteArray& line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.setHeader(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    ++ownPending_;
    view_->page()->load(request);
}

void WebEnginePane::Refresh()
{
    if (view_)
        view_->reload();
}

void WebEnginePane::setContextMenuShown(bool shown)
{
    contextMenuShown_ = shown;
    if (view_)
        view_->setContextMenuPolicy(shown ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}

bool WebEnginePane::acceptNavigation(const QUrl& url, int type, bool isMainFrame)
{
    // A reload and a server's redirect are the same navigation going on.
    if (type == QWebEnginePage::NavigationTypeReload || type == QWebEnginePage::NavigationTypeRedirect)
        return true;
    if (isMainFrame && ownPending_ > 0 && type == QWebEnginePage::NavigationTypeTyped) {
        --ownPending_;
        return true;
    }
    return raiseBeforeNavigate(url.toString());
}

QWebEnginePage* WebEnginePane::createWindow()
{
    auto* popup = new PopupPage(view_->page()->profile(), this);
    QPointer<PopupPage> guard(popup);
    QPointer<WebEnginePane> self(this);
    view_->page()->runJavaScript(kActiveHref, [self, guard](const QVariant& value) {
        if (!self || !guard)
            return;
        NewWindowRequest request;
        if (value.typeId() == QMetaType::QString)
            request.href = value.toString();
        emit self->NewWindow2(request);
        guard->answer(request);
    });
    return popup;
}

void WebEnginePane::openWindow(const QUrl& url)
{
    // A window of its own, owned by this pane.
    auto* window = new QWidget(this, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(800, 600);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new WebEnginePane(name_ + QStringLiteral("_window"), window);
    layout->addWidget(pane);
    window->show();
    pane->Navigate(url.toString());
}

QList<WebEnginePane*> WebEnginePane::openedWindows() const
{
    QList<WebEnginePane*> panes;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w->isWindow())
            panes += w->findChildren<WebEnginePane*>(QString(), Qt::FindDirectChildrenOnly);
    }
    return panes;
}

void WebEnginePane::resizeEvent(QResizeEvent* event)
{
    WebPane::resizeEvent(event);
    if (view_)
        view_->setGeometry(rect());
}

WebEnginePaneFactory::WebEnginePaneFactory()
{
    useChineseInTheEngine();
}

WebPane* WebEnginePaneFactory::create(const QString& name, QWidget* parent)
{
    return new WebEnginePane(name, parent);
}

} // namespace mipo::platform
