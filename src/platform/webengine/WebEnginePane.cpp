#include "platform/webengine/WebEnginePane.h"

#include "platform/MessageBox.h"
#include "platform/Trace.h"
#include "platform/webengine/OwnPageHtml.h"
#include "platform/webengine/PaneEngineSetup.h"
#include "platform/webengine/PanePages.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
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

// The address of the focused element's link after "href:", or "none"; never
// empty, as an empty answer says the page has gone.
const QString kActiveHref =
    QStringLiteral("(function(){var e=document.activeElement;return e&&typeof e.href==='string'?'href:'+e.href:'none';})()");

// A text nobody guesses, for one thing the pane's scripts say.
QString saying()
{
    QRandomGenerator* random = QRandomGenerator::system();
    return QStringLiteral("mipoview-%1%2")
        .arg(random->generate64(), 16, 16, QLatin1Char('0'))
        .arg(random->generate64(), 16, 16, QLatin1Char('0'));
}

} // namespace

WebEnginePane::WebEnginePane(const QString& name, QWidget* parent, std::function<double()> draw, int answerMs)
    : WebPane(parent)
    , name_(name)
    , draw_(draw ? std::move(draw) : [] { return QRandomGenerator::global()->generateDouble(); })
    , says_{saying(), saying(), saying(), saying(), saying()}
{
    setObjectName(name);
    // To the millisecond: what a test checks against another pane's timer
    // must not run late by a twentieth, as a coarse timer may.
    answerTimer_.setTimerType(Qt::PreciseTimer);
    answerTimer_.setSingleShot(true);
    answerTimer_.setInterval(answerMs);
    connect(&answerTimer_, &QTimer::timeout, this, [this] {
        std::optional<PaneFailures::End> arrived;
        if (historyMark() != startedAt_)
            arrived = endNow(view_->page()->url());
        failures_.answerDue(arrived);
    });
    retryTimer_.setTimerType(Qt::PreciseTimer);
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, [this] { failures_.retryDue(); });
}

WebEnginePane::~WebEnginePane()
{
    answerTimer_.stop();
    retryTimer_.stop();
    if (!view_)
        return;
    // The engine's pages are children of the pane, which Qt would delete
    // only once the pane's members have gone; a page calls back whatever
    // still waits for an answer from it as it goes. They go first, while
    // everything a callback may read is still there, and the callbacks hear
    // an empty answer: the page has gone.
    QWebEnginePage* page = view_->page();
    delete std::exchange(view_, nullptr);
    const QList<QWebEnginePage*> pages = findChildren<QWebEnginePage*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWebEnginePage* p : pages) {
        if (p != page)
            delete p;
    }
    delete page;
}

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
    view_ = new PaneView(this);
    view_->setPage(new EnginePage(paneProfile(), this));
    // The interceptor is owned by the pane, which outlives the page.
    setUpPanePage(*view_->page(), new MainFrameRequests(this), says_);
    placeBrowsingScripts();
    // Every pane hears of every download of the profile; its own are those of its page.
    connect(view_->page()->profile(), &QWebEngineProfile::downloadRequested, this, &WebEnginePane::downloadRequested);
    view_->setGeometry(rect());
    view_->show();
    connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        if (!url.isEmpty())
            location_ = PaneFailures::asAsked(url).toString();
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

void WebEnginePane::setBrowsable(bool browsable)
{
    failures_.setBrowsable(browsable);
    if (view_)
        placeBrowsingScripts();
}

void WebEnginePane::placeBrowsingScripts()
{
    // A pane that is not browsed carries out its pages' way back itself.
    QWebEngineScriptCollection& scripts = view_->page()->scripts();
    for (const QWebEngineScript& script : scripts.find(QStringLiteral("mipoview-page-back")))
        scripts.remove(script);
    if (!failures_.browsable())
        scripts.insert(pageBackToPane(says_.pageBack));
}

WebEnginePane::HistoryMark WebEnginePane::historyMark() const
{
    const QWebEngineHistory* history = view_->page()->history();
    return {int(history->count()), int(history->currentItemIndex()), history->currentItem().lastVisited()};
}

PaneFailures::End WebEnginePane::endNow(const QUrl& url) const
{
    const QWebEngineHistory* history = view_->page()->history();
    return {url, int(history->currentItemIndex()), int(history->count()), view_->page()->isLoading()};
}

void WebEnginePane::loadingChanged(const QWebEngineLoadingInfo& info)
{
    // The page going with the pane says nothing the pane still needs to hear.
    if (!view_)
        return;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus: return;
    case QWebEngineLoadingInfo::LoadStoppedStatus: failures_.endedWithoutPage(endNow(info.url())); return;
    case QWebEngineLoadingInfo::LoadSucceededStatus: failures_.loaded(endNow(info.url())); return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
            failures_.siteError(endNow(info.url()), info.errorCode());
        else
            failures_.failed(endNow(info.url()), info.errorCode());
        return;
    }
}

void WebEnginePane::downloadRequested(QWebEngineDownloadRequest* download)
{
    // Not accepted here, the engine drops it: the panes save no files.
    if (view_ && download->page() == view_->page() && !download->isSavePageDownload())
        failures_.fileArrived(download->url());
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
    switch (failures_.screen(how)) {
    case PaneFailures::Screen::Refuse: return false;
    case PaneFailures::Screen::Ask:
        if (!raiseBeforeNavigate(url.toString()))
            return false;
        break;
    case PaneFailures::Screen::Go: break;
    }
    // The entry a navigation starts from, or, for a move (one the menu or
    // the pane did not ask for, too: a mouse's back button), goes to: while
    // a move is under way, the engine's history names its entry as the
    // current one.
    const int entry = int(view_->page()->history()->currentItemIndex());
    if (!failures_.starts(url, how, entry))
        return false;
    // The engine names a page's own navigation only once it arrives.
    location_ = PaneFailures::asAsked(url).toString();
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

void WebEnginePane::leavePages()
{
    // Not from inside what asked for it: the handlers of the navigation may
    // show or hide the pane.
    QTimer::singleShot(0, this, [this] { Navigate(QStringLiteral("about:blank")); });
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

void WebEnginePane::writeOwnPage(OwnPage page, bool canGoBack, int status, int write)
{
    // Written only over the engine's page of a failure, and not twice the
    // same; the pane hears of it once it is there.
    if (!view_)
        return;
    QPointer<WebEnginePane> self(this);
    view_->page()->runJavaScript(writeOverEnginePage(ownPageHtml(page, canGoBack, failures_.browsable(), status), says_, write),
                                 kPaneWorld, [self, write](const QVariant& wrote) {
                                     // An empty answer: the page has gone (the pane with it, maybe).
                                     if (!self || !self->view_ || !wrote.isValid() || !wrote.toBool())
                                         return;
                                     const QWebEngineHistory* history = self->view_->page()->history();
                                     self->failures_.written(write, int(history->currentItemIndex()), int(history->count()));
                                 });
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

void WebEnginePane::tellEnded(const QUrl& url)
{
    emit NavigateEnded(url.toString());
    emit DownloadComplete();
}

void WebEnginePane::tellFile(const QUrl& url)
{
    emit FileNotShown(url.toString());
}

void WebEnginePane::tellFormNotSent(const QUrl& url)
{
    emit FormNotSent(url.toString());
}

void WebEnginePane::tellFormSentAgain(const QUrl& url)
{
    emit FormSentAgain(url.toString());
}

WebEnginePane::Said WebEnginePane::said(const QString& message) const
{
    if (message == says_.offer)
        return Said::Offer;
    if (message == says_.back)
        return Said::Back;
    if (message == says_.errorPage)
        return Said::ErrorPageReady;
    if (message == says_.otherPage)
        return Said::OtherPage;
    if (message == says_.pageBack)
        return Said::PageBack;
    return Said::Nothing;
}

void WebEnginePane::hear(Said said)
{
    // In the order the engine's pages said it: a press on the own page
    // counts while that page is still the one in the main frame.
    switch (said) {
    case Said::Nothing: break;
    case Said::Offer:
        if (errorPageShown_)
            failures_.offerTaken(Pressed::Offer);
        break;
    case Said::Back:
        if (errorPageShown_)
            failures_.offerTaken(Pressed::Back);
        break;
    case Said::ErrorPageReady:
        errorPageShown_ = true;
        failures_.errorPageReady(endNow(view_->page()->url()));
        break;
    case Said::OtherPage: errorPageShown_ = false; break;
    case Said::PageBack: failures_.wayBackAsked(); break;
    }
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

void WebEnginePane::later(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void WebEnginePane::checkScreen(int check)
{
    if (!view_)
        return;
    QPointer<WebEnginePane> self(this);
    view_->page()->runJavaScript(screenCheckScript(), kPaneWorld, [self, check](const QVariant& answer) {
        // An empty answer: the page has gone (the pane with it, maybe).
        if (!self || !self->view_ || !answer.isValid())
            return;
        const QString text = answer.toString();
        const bool failure = text.startsWith(QLatin1String("failure:"));
        self->failures_.screenIs(check, self->endNow(self->view_->page()->url()),
                                 failure ? PaneFailures::Shows::FailurePage : PaneFailures::Shows::Page,
                                 failure ? text.mid(8).toInt() : 0);
    });
}

void WebEnginePane::traced(const QString& line)
{
    trace(QStringLiteral("pane %1: %2").arg(name_, line));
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
        // An empty answer: the page has gone, as it does when the pane goes.
        if (!self || !guard || !self->view_ || !value.isValid())
            return;
        NewWindowRequest request;
        if (const QString text = value.toString(); text.startsWith(QLatin1String("href:")))
            request.href = text.mid(5);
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
