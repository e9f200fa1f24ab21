#include "platform/webengine/WebEnginePane.h"

#include "platform/MessageBox.h"
#include "platform/webengine/OwnPageHtml.h"
#include "platform/webengine/PanePages.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <utility>

namespace mipo::platform {

namespace {

// How often, and how long apart, the pane tries to write its page before
// the engine's page of the failure has replaced the page before it; the
// last try writes over whatever error page is there.
constexpr int kOwnPageTries = 200;
constexpr int kOwnPageTryMs = 50;

// The address of the focused element's link, or null.
const QString kActiveHref =
    QStringLiteral("(function(){var e=document.activeElement;return e&&typeof e.href==='string'?e.href:null;})()");

} // namespace

WebEnginePane::WebEnginePane(const QString& name, QWidget* parent, std::function<double()> draw, int answerMs)
    : WebPane(parent)
    , name_(name)
    , draw_(draw ? std::move(draw) : [] { return QRandomGenerator::global()->generateDouble(); })
    , offerPressed_(QStringLiteral("mipoview-offer-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')))
{
    setObjectName(name);
    answerTimer_.setSingleShot(true);
    answerTimer_.setInterval(answerMs);
    connect(&answerTimer_, &QTimer::timeout, this, [this] { failures_.answerDue(historyMark() != startedAt_); });
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, [this] { failures_.retryDue(); });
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
    QWebEngineProfile::defaultProfile()->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh"));
    view_ = new PaneView(this);
    view_->setPage(new EnginePage(QWebEngineProfile::defaultProfile(), this));
    // Owned by the pane, which outlives the page.
    view_->page()->setUrlRequestInterceptor(new MainFrameRequests(this));
    // A failed request keeps its place in the history only with the
    // engine's page there; that page is never seen (see hideEnginePages).
    view_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    view_->page()->scripts().insert(hideEnginePages());
    view_->setGeometry(rect());
    view_->show();
    connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        if (!url.isEmpty())
            location_ = url.toString();
    });
    connect(view_->page(), &QWebEnginePage::loadingChanged, this, &WebEnginePane::loadingChanged);
}

void WebEnginePane::Navigate(const QString& url)
{
    if (!raiseBeforeNavigate(url))
        return;
    const bool blank = url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
    if (!view_ && blank) {
        location_ = url;
        emit NavigateComplete(url, true);
        return;
    }
    makeView();
    location_ = url;
    failures_.ask({QUrl(url), std::nullopt, {}});
}

void WebEnginePane::NavigatePost(const QString& url, const QByteArray& postData, const QByteArray& headers)
{
    if (!raiseBeforeNavigate(url))
        return;
    makeView();
    location_ = url;
    failures_.ask({QUrl(url), postData, headers});
}

void WebEnginePane::Refresh()
{
    if (view_)
        failures_.refresh();
}

WebEnginePane::HistoryMark WebEnginePane::historyMark() const
{
    const QWebEngineHistory* history = view_->page()->history();
    return {int(history->count()), int(history->currentItemIndex()), history->currentItem().lastVisited()};
}

void WebEnginePane::loadingChanged(const QWebEngineLoadingInfo& info)
{
    const QWebEngineHistory* history = view_->page()->history();
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus: return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        failures_.loaded(info.url(), int(history->currentItemIndex()), int(history->count()));
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
            failures_.siteError(info.url(), info.errorCode(), int(history->currentItemIndex()), int(history->count()));
        else
            failures_.failed(info.url(), info.errorCode());
        return;
    }
}

void WebEnginePane::writeOwnPage(int write, const QString& html, int tries)
{
    // The engine may tell of the failure before its page has replaced the
    // page before it (the pane's own page, when it tried again): the pane
    // writes once the engine's page is there, not over the page it replaces.
    const bool last = tries + 1 >= kOwnPageTries;
    QPointer<WebEnginePane> self(this);
    const auto wanted = [self, write] { return self && write == self->ownPageWrites_ && self->failures_.ownPage(); };
    const auto written = [self, wanted, write, html, tries, last](const QVariant& wrote) {
        if (!wanted())
            return;
        if (wrote.toBool()) {
            const QWebEngineHistory* history = self->view_->page()->history();
            self->failures_.placed(int(history->currentItemIndex()), int(history->count()));
            return;
        }
        if (last)
            return;
        QTimer::singleShot(kOwnPageTryMs, self, [self, wanted, write, html, tries] {
            if (wanted())
                self->writeOwnPage(write, html, tries + 1);
        });
    };
    view_->page()->runJavaScript(writeOverEnginePage(html, last, offerPressed_), written);
}

bool WebEnginePane::acceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    if (!isMainFrame) {
        // A reload and a server's redirect are the same navigation going on.
        if (type == QWebEnginePage::NavigationTypeReload || type == QWebEnginePage::NavigationTypeRedirect)
            return true;
        return raiseBeforeNavigate(url.toString());
    }
    using Start = PaneFailures::Start;
    Start how = Start::PageNavigation;
    switch (type) {
    case QWebEnginePage::NavigationTypeTyped: how = Start::Typed; break;
    case QWebEnginePage::NavigationTypeReload: how = Start::Reload; break;
    case QWebEnginePage::NavigationTypeBackForward: how = Start::Move; break;
    case QWebEnginePage::NavigationTypeRedirect: how = Start::Redirect; break;
    default: break;
    }
    switch (failures_.screen(url, how)) {
    case PaneFailures::Screen::Refuse: return false;
    case PaneFailures::Screen::Ask:
        if (!raiseBeforeNavigate(url.toString()))
            return false;
        break;
    case PaneFailures::Screen::Go: break;
    }
    // A move the menu or the pane did not ask for (a mouse's back button):
    // while it is under way, the engine's history names its entry as the
    // current one.
    std::optional<int> entry;
    if (how == Start::Move)
        entry = int(view_->page()->history()->currentItemIndex());
    if (!failures_.starts(url, how, entry))
        return false;
    // The engine names a page's own navigation only once it arrives.
    location_ = url.toString();
    return true;
}

PaneFailures::Leaving WebEnginePane::requestLeaves(const QUrl& url, bool post)
{
    return failures_.leaves(url, post);
}

bool WebEnginePane::actionAllowed(QWebEnginePage::WebAction action)
{
    if (!view_)
        return true;
    const int here = int(view_->page()->history()->currentItemIndex());
    switch (action) {
    case QWebEnginePage::Reload:
    case QWebEnginePage::ReloadAndBypassCache: return failures_.reloadAsked();
    case QWebEnginePage::Back: return here <= 0 || failures_.moveAsked(here - 1);
    case QWebEnginePage::Forward: return failures_.moveAsked(here + 1);
    default: return true;
    }
}

void WebEnginePane::load(const PaneRequest& request)
{
    if (!request.body) {
        view_->setUrl(request.url);
        return;
    }
    QWebEngineHttpRequest post(request.url, QWebEngineHttpRequest::Post);
    post.setPostData(*request.body);
    for (const auto& [name, value] : request.headerPairs())
        post.setHeader(name, value);
    view_->page()->load(post);
}

void WebEnginePane::reload()
{
    view_->page()->QWebEnginePage::triggerAction(QWebEnginePage::Reload);
}

void WebEnginePane::goTo(int entry)
{
    QWebEngineHistory* history = view_->page()->history();
    if (entry >= 0 && entry < history->count())
        history->goToItem(history->itemAt(entry));
}

void WebEnginePane::showOwnPage(OwnPage page, bool canGoBack, int status)
{
    writeOwnPage(++ownPageWrites_, ownPageHtml(page, canGoBack, status), 0);
}

void WebEnginePane::tellLoaded(const QUrl& url)
{
    if (!url.isEmpty())
        location_ = url.toString();
    emit NavigateComplete(location_, true);
    emit DownloadComplete();
}

void WebEnginePane::tellFailed(const QUrl& url, int status)
{
    if (!url.isEmpty())
        location_ = url.toString();
    emit NavigateComplete(location_, false);
    emit NavigateError(location_, status);
    emit DownloadComplete();
}

void WebEnginePane::waitForAnswer(bool wait)
{
    if (!wait) {
        answerTimer_.stop();
        return;
    }
    // Taken before the site can answer: a page that arrives changes it.
    startedAt_ = historyMark();
    answerTimer_.start();
}

bool WebEnginePane::resendAgreed()
{
    return msgBox(this, QStringLiteral("这一页是网站对一次提交的回应。重新加载要把提交的内容再发给网站一次，确定要再发吗？"),
                  MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("询问"), MsgDefault::Button2)
        == MsgResult::Yes;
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
    // A window of its own, owned by this pane, varying its waits as this one does.
    auto* window = new QWidget(this, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(800, 600);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new WebEnginePane(name_ + QStringLiteral("_window"), window, draw_, answerTimer_.interval());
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

void WebEnginePane::showEvent(QShowEvent* event)
{
    WebPane::showEvent(event);
    // Back on the screen (the online page shown again): the site at once.
    failures_.shown();
}

WebPane* WebEnginePaneFactory::create(const QString& name, QWidget* parent)
{
    return new WebEnginePane(name, parent, retryDraw, answerMs);
}

} // namespace mipo::platform
