#include "platform/webengine/WebEnginePane.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

static void initSitePageResources()
{
    Q_INIT_RESOURCE(sitepage);
}

namespace mipo::platform {

namespace {

// What no pane of the site does, from its menu or anywhere else: open a
// window of its own (the engine's source view, a link in a new window) or
// save a page, a link's target, a picture or a video.
constexpr QWebEnginePage::WebAction kRefusedActions[] = {
    QWebEnginePage::OpenLinkInNewWindow, QWebEnginePage::OpenLinkInNewTab,    QWebEnginePage::OpenLinkInNewBackgroundTab,
    QWebEnginePage::ViewSource,          QWebEnginePage::InspectElement,      QWebEnginePage::SavePage,
    QWebEnginePage::DownloadLinkToDisk,  QWebEnginePage::DownloadImageToDisk, QWebEnginePage::DownloadMediaToDisk,
};

bool refused(QWebEnginePage::WebAction action)
{
    return std::find(std::begin(kRefusedActions), std::end(kRefusedActions), action) != std::end(kRefusedActions);
}

} // namespace

// The page of a pane's view: the engine's questions go to the pane.
class EnginePage : public QWebEnginePage {
public:
    EnginePage(QWebEngineProfile* profile, WebEnginePane* pane)
        : QWebEnginePage(profile, pane)
        , pane_(pane)
    {
    }

    void triggerAction(WebAction action, bool checked = false) override
    {
        if (refused(action))
            return;
        // Reloading the program's own page asks the site again for what it
        // stands for, a form the user may send again too.
        if ((action == Reload || action == ReloadAndBypassCache) && pane_->ownShown_) {
            pane_->askAgainNow();
            return;
        }
        QWebEnginePage::triggerAction(action, checked);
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

// Tells the pane how the engine asks for the pages it loads: a page's form
// sent as a POST is known only here.
class MainFrameRequests : public QWebEngineUrlRequestInterceptor {
public:
    explicit MainFrameRequests(WebEnginePane* pane)
        : QWebEngineUrlRequestInterceptor(pane)
        , pane_(pane)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            pane_->mainFrameRequest(info.requestUrl(), info.requestMethod());
    }

private:
    WebEnginePane* pane_;
};

// The engine's menu without the entries no pane of the site offers.
class PaneView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu* menu = createStandardContextMenu();
        for (QWebEnginePage::WebAction action : kRefusedActions)
            menu->removeAction(page()->action(action));
        // No separator at either end or twice in a row once entries are gone.
        QAction* previous = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() && (!previous || previous->isSeparator()))
                menu->removeAction(action);
            else
                previous = action;
        }
        if (previous && previous->isSeparator())
            menu->removeAction(previous);
        if (menu->actions().isEmpty()) {
            delete menu;
            return;
        }
        menu->popup(event->globalPos());
    }
};

namespace {

// The engine's error code of a navigation that was stopped (net::ERR_ABORTED).
constexpr int kAborted = -3;

// The own page's offers as the page names them, in the order of OwnPage;
// every offer but the first stands for a form.
const QString kOfferNames[] = {QStringLiteral("comes-back"), QStringLiteral("resending"), QStringLiteral("send-again"),
                               QStringLiteral("go-back")};

QString unreachablePage(int offer)
{
    static const QString html = [] {
        initSitePageResources();
        QFile file(QStringLiteral(":/sitepage/unreachable.html"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    const QString title = offer == 0 ? QStringLiteral("网站暂时无法访问") : QStringLiteral("提交没有得到回应");
    return QString(html)
        .replace(QLatin1String("{{offer}}"), kOfferNames[offer])
        .replace(QLatin1String("{{title}}"), title);
}

// Where the own page's button leads: an address no site has (the pane
// takes the click and the engine never asks for it).
const QUrl kOfferAddress(QStringLiteral("http://again.mipoview.invalid/"));

// The offer of an own page come back to through the history, read from its
// data address.
int offerIn(const QUrl& ownPage)
{
    const QString text = QUrl::fromPercentEncoding(ownPage.toEncoded());
    for (int offer = 0; offer < int(std::size(kOfferNames)); ++offer) {
        if (text.contains(QLatin1String("class=\"") + kOfferNames[offer] + QLatin1Char('"')))
            return offer;
    }
    return 0;
}

// The address of the focused element's link, or null.
const QString kActiveHref =
    QStringLiteral("(function(){var e=document.activeElement;return e&&typeof e.href==='string'?e.href:null;})()");

} // namespace

WebEnginePane::WebEnginePane(const QString& name, QWidget* parent)
    : WebPane(parent)
    , name_(name)
{
    setObjectName(name);
    answerTimer_.setSingleShot(true);
    answerTimer_.setInterval(kAnswerMs);
    connect(&answerTimer_, &QTimer::timeout, this, &WebEnginePane::noAnswer);
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &WebEnginePane::tryAgain);
}

WebEnginePane::~WebEnginePane() = default;

RequestKind WebEnginePane::Request::kind() const
{
    if (postData)
        return RequestKind::Form;
    return pageForm ? RequestKind::PageForm : RequestKind::Page;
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
    QWebEngineProfile::defaultProfile()->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh"));
    view_ = new PaneView(this);
    view_->setPage(new EnginePage(QWebEngineProfile::defaultProfile(), this));
    // Owned by the pane, which outlives the page.
    view_->page()->setUrlRequestInterceptor(new MainFrameRequests(this));
    // A site that cannot be reached gets the program's page, not the engine's.
    view_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    view_->setGeometry(rect());
    view_->show();
    connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        // The own page goes on naming the address that failed.
        if (!url.isEmpty() && url.scheme() != QLatin1String("data"))
            location_ = url.toString();
    });
    connect(view_->page(), &QWebEnginePage::loadingChanged, this, &WebEnginePane::loadingChanged);
}

void WebEnginePane::Navigate(const QString& url)
{
    if (!raiseBeforeNavigate(url))
        return;
    ++asked_;
    location_ = url;
    const bool blank = url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
    if (!view_ && blank) {
        emit NavigateComplete(url, true);
        return;
    }
    load({QUrl(url), std::nullopt, {}});
}

void WebEnginePane::NavigatePost(const QString& url, const QByteArray& postData, const QByteArray& headers)
{
    if (!raiseBeforeNavigate(url))
        return;
    ++asked_;
    location_ = url;
    load({QUrl(url), postData, headers});
}

void WebEnginePane::load(const Request& r)
{
    makeView();
    request_ = r;
    ++ownPending_;
    loadingUrl_ = r.url;
    startsLoading(Loading::Site);
    if (!r.postData) {
        view_->setUrl(r.url);
        return;
    }
    QWebEngineHttpRequest request(r.url, QWebEngineHttpRequest::Post);
    request.setPostData(*r.postData);
    for (const QByteArray& line : r.headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.setHeader(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    view_->page()->load(request);
}

void WebEnginePane::startsLoading(Loading what)
{
    loading_ = what;
    retryTimer_.stop();
    if (what != Loading::Site) {
        answerTimer_.stop();
        return;
    }
    // Taken before the site can answer: a page that arrives changes it.
    startedAt_ = historyMark();
    answerTimer_.start();
}

WebEnginePane::HistoryMark WebEnginePane::historyMark() const
{
    const QWebEngineHistory* history = view_->page()->history();
    return {int(history->count()), int(history->currentItemIndex()), history->currentItem().lastVisited()};
}

void WebEnginePane::loadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus: return;
    case QWebEngineLoadingInfo::LoadSucceededStatus: break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // A navigation stopped before it loaded (a handler cancelled it, a
        // newer one took its place, the pane gave up waiting) is no failure
        // of the page; nor is one that failed as the next was asked for.
        if (info.errorCode() == kAborted || loading_ != Loading::Site || info.url() != loadingUrl_)
            return;
        break;
    }
    const Loading ended = std::exchange(loading_, Loading::None);
    answerTimer_.stop();
    if (!info.url().isEmpty())
        location_ = info.url().toString();
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        // The own page's load is none of the site's: nothing is raised for it.
        ownShown_ = ended == Loading::Own;
        if (ownShown_) {
            ownPageShown();
            return;
        }
        siteAnswered();
        emit NavigateComplete(location_, true);
        emit DownloadComplete();
        return;
    }
    // A server that answered with an error shows its own page.
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        ownShown_ = false;
        siteAnswered();
        emit NavigateComplete(location_, false);
        emit NavigateError(location_);
        emit DownloadComplete();
        return;
    }
    siteFailed(location_, noAnswerOf(info.errorCode()));
}

void WebEnginePane::siteAnswered()
{
    retry_.answered();
    request_ = {};
    retryWaitMs_.reset();
}

void WebEnginePane::siteFailed(const QString& url, NoAnswer how)
{
    const PaneRetry::Step step = retry_.failed(request_.kind(), how, QRandomGenerator::global()->generateDouble());
    if (step.report) {
        const int asked = asked_;
        emit NavigateComplete(url, false);
        emit NavigateError(url);
        emit DownloadComplete();
        if (asked_ != asked)
            return;
    }
    retryWaitMs_ = step.waitMs;
    OwnPage page = OwnPage::ComesBack;
    switch (step.offer) {
    case Offer::ComesBack: break;
    case Offer::SendAgain: page = step.waitMs ? OwnPage::Resending : OwnPage::SendAgain; break;
    case Offer::GoBack: page = OwnPage::GoBack; break;
    }
    // A failed navigation leaves the page before it on the screen: when
    // that is the own page with the same offer already, it only waits.
    if (ownShown_ && ownPage_ == page)
        tryAgainLater();
    else
        showOwnPage(page);
}

void WebEnginePane::noAnswer()
{
    // A site whose page has arrived is still loading its parts: it answered.
    if (loading_ != Loading::Site || historyMark() != startedAt_)
        return;
    loading_ = Loading::None;
    if (ownShown_)
        view_->page()->triggerAction(QWebEnginePage::Stop);
    siteFailed(location_, NoAnswer::MayHaveArrived);
}

void WebEnginePane::showOwnPage(OwnPage page)
{
    ownAsked_ = true;
    ownPage_ = page;
    ownOurs_ = true;
    startsLoading(Loading::Own);
    // Based at the failed address, which the pane goes on naming; a
    // navigation still waiting for the site gives way to it.
    view_->setHtml(unreachablePage(int(page)), QUrl(location_));
}

void WebEnginePane::ownPageShown()
{
    if (std::exchange(ownOurs_, false)) {
        tryAgainLater();
        return;
    }
    // Come back to through the history: it stands for its own address. The
    // request behind it has gone with the navigation that left it, a form's
    // body too, so a page is asked for again at once, and the page of a
    // form offers the way back to where it was sent from.
    const bool form = ownPage_ != OwnPage::ComesBack;
    request_ = {QUrl(location_), std::nullopt, {}, form};
    if (form) {
        retryWaitMs_.reset();
        if (ownPage_ != OwnPage::GoBack)
            showOwnPage(OwnPage::GoBack);
        return;
    }
    retryWaitMs_ = 0;
    tryAgainLater();
}

void WebEnginePane::tryAgainLater()
{
    // Only a page on the screen: a hidden pane tries again once it is shown.
    if (retryWaitMs_ && isVisible())
        retryTimer_.start(*retryWaitMs_);
}

void WebEnginePane::tryAgain()
{
    if (!ownShown_ || loading_ != Loading::None || !retryWaitMs_)
        return;
    load(request_);
}

void WebEnginePane::askAgainNow()
{
    // A page's form is the engine's to send, from the page it was sent from.
    if (!ownShown_ || loading_ != Loading::None || ownPage_ == OwnPage::GoBack || request_.url.isEmpty())
        return;
    load(request_);
}

void WebEnginePane::takeOffer()
{
    if (ownShown_ && loading_ == Loading::None && ownPage_ == OwnPage::GoBack)
        view_->page()->triggerAction(QWebEnginePage::Back);
    else
        askAgainNow();
}

void WebEnginePane::mainFrameRequest(const QUrl& url, const QByteArray& method)
{
    // The pane's own POST it knows already; a page's form it learns of here.
    if (loading_ == Loading::Site && url == loadingUrl_ && !request_.postData)
        request_.pageForm = method == "POST";
}

void WebEnginePane::Refresh()
{
    if (!view_)
        return;
    // In place of the own page, a page the pane asks for again anyway is
    // asked for now; a form waits for the user.
    if (ownShown_) {
        tryAgain();
        return;
    }
    view_->reload();
}

bool WebEnginePane::acceptNavigation(const QUrl& url, int type, bool isMainFrame)
{
    if (!isMainFrame) {
        // A reload and a server's redirect are the same navigation going on.
        if (type == QWebEnginePage::NavigationTypeReload || type == QWebEnginePage::NavigationTypeRedirect)
            return true;
        return raiseBeforeNavigate(url.toString());
    }
    // The own page's button; not from inside the engine's call, as what it
    // offers starts a navigation of its own.
    if (url == kOfferAddress) {
        QTimer::singleShot(0, this, [this] { takeOffer(); });
        return false;
    }
    // The own page, asked for or come back to through the pane's history
    // (the site's pages cannot open a data address themselves).
    if (url.scheme() == QLatin1String("data")) {
        if (std::exchange(ownAsked_, false)) {
            startsLoading(Loading::Own);
            return true;
        }
        if (type == QWebEnginePage::NavigationTypeBackForward) {
            ownPage_ = OwnPage(offerIn(url));
            ownOurs_ = false;
            startsLoading(Loading::Own);
            return true;
        }
    }
    if (type == QWebEnginePage::NavigationTypeRedirect) {
        // The site answered what was asked; what it sends the pane to is a
        // page of its own.
        retry_.answered();
        request_ = {url, std::nullopt, {}};
        location_ = url.toString();
        loadingUrl_ = url;
        return true;
    }
    if (ownPending_ > 0 && type == QWebEnginePage::NavigationTypeTyped) {
        --ownPending_;
    } else {
        if (type != QWebEnginePage::NavigationTypeReload && !raiseBeforeNavigate(url.toString()))
            return false;
        request_ = {url, std::nullopt, {}};
    }
    // The engine names a page's own navigation only once it arrives.
    location_ = url.toString();
    loadingUrl_ = url;
    ownAsked_ = false;
    startsLoading(Loading::Site);
    return true;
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

void WebEnginePane::showEvent(QShowEvent* event)
{
    WebPane::showEvent(event);
    // Back on the screen (the online page shown again): the site at once.
    tryAgain();
}

void WebEnginePane::hideEvent(QHideEvent* event)
{
    WebPane::hideEvent(event);
    retryTimer_.stop();
}

WebPane* WebEnginePaneFactory::create(const QString& name, QWidget* parent)
{
    return new WebEnginePane(name, parent);
}

} // namespace mipo::platform
