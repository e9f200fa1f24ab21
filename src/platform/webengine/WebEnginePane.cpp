#include "platform/webengine/WebEnginePane.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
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
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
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
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override
    {
        // The own page's button; not from inside the engine's call, as what
        // it offers starts a navigation.
        if (message == pane_->offerClicked_) {
            QTimer::singleShot(0, pane_, [pane = pane_] { pane->takeOffer(); });
            return;
        }
        QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }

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
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
            && pane_->mainFrameRequest(info.requestUrl(), info.requestMethod()))
            info.block(true);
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

// The engine's error codes the pane tells apart: a navigation that was
// stopped (a newer one took its place, a handler cancelled it), one the
// pane blocked itself, and an entry of a form come back to through the
// history that the engine would have to send again to show.
constexpr int kAborted = -3;
constexpr int kBlockedByClient = -20;
constexpr int kCacheMiss = -400;

// What each own page says and offers, in the order of the pane's OwnPage.
struct OwnPageText {
    const char* offer; // its name, on the page for whoever reads it
    const char* title;
    const char* why;    // shown where there is room for it
    const char* what;   // what happens now, shown in every size
    const char* button; // nothing: the page offers nothing to click
    bool back;          // the button goes back, so it shows only where there is a way back
};
const OwnPageText kOwnPages[] = {
    {"comes-back", "网站暂时无法访问", "现在连接不上在线游戏网站。", "网站恢复后，这里会自动重新打开。", nullptr, false},
    {"resending", "网站暂时无法访问", "现在连接不上在线游戏网站。", "内容还没有送到网站，网站恢复后会自动提交。", "重新提交",
     false},
    {"send-again", "提交没有得到回应", "网站没有回应刚才提交的内容（登录、注册或搜索）。",
     "网站可能已经收到，程序不会自己再提交。", "重新提交", false},
    {"go-back", "提交没有得到回应", "网站没有回应刚才提交的内容（登录、注册或搜索）。",
     "网站可能已经收到。要再提交，请回到填写的那一页。", "返回上一页", true},
    {"not-sent", "网站暂时无法访问", "刚才提交的内容没有送到网站。", "网站恢复后，请回到填写的那一页再提交。", "返回上一页",
     true},
    {"form-result", "这一页来自一次提交", "这一页是网站对一次提交的回应，程序没有留下它。",
     "再显示它要再提交一次，请回到填写的那一页。", "返回上一页", true},
};

QString ownPageHtml(int page, bool canGoBack)
{
    static const QString html = [] {
        initSitePageResources();
        QFile file(QStringLiteral(":/sitepage/unreachable.html"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    const OwnPageText& text = kOwnPages[page];
    QString button;
    if (text.button) {
        button = QStringLiteral("<p><a class=\"again%1\">%2</a></p>")
                     .arg(text.back ? QStringLiteral(" back") : QString(), QString::fromUtf8(text.button));
    }
    return QString(html)
        .replace(QLatin1String("{{offer}}"), QLatin1String(text.offer))
        .replace(QLatin1String("{{classes}}"), canGoBack ? QString() : QStringLiteral("no-back"))
        .replace(QLatin1String("{{title}}"), QString::fromUtf8(text.title))
        .replace(QLatin1String("{{why}}"), QString::fromUtf8(text.why))
        .replace(QLatin1String("{{what}}"), QString::fromUtf8(text.what))
        .replace(QLatin1String("{{button}}"), button);
}

// The engine's own page for a failed request never shows: it is hidden
// from the moment it is made (also in a frame), and the pane writes its
// own page over it in the main frame. There its backdrop is the own
// page's, so that a try of the pane's own that fails again does not flash.
QWebEngineScript hideEnginePages()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("mipoview-hide-engine-pages"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(
        QStringLiteral("if (location.protocol === 'chrome-error:') {"
                       "  var sheet = new CSSStyleSheet();"
                       "  sheet.replaceSync((window.top === window ? 'html { background: #ecf6ec !important; } ' : '')"
                       "                    + 'body { visibility: hidden !important; }');"
                       "  document.adoptedStyleSheets = [sheet];"
                       "}"));
    return script;
}

// Writes a page over the engine's page of a failed request, and only over
// such a page that has no page of the program's written over it yet (unless
// told to write over that too); true when it wrote. A click on its button
// says `clicked` on the page's console, which the pane reads: the button
// leads nowhere, so that no navigation of its own gets in the way of what
// the pane does for it.
QString writeOverEnginePage(const QString& html, bool overOwnPage, const QString& clicked)
{
    const QByteArray texts = QJsonDocument(QJsonArray{html, clicked}).toJson(QJsonDocument::Compact);
    return QStringLiteral("(function(h, clicked, overOwnPage) {"
                          "  if (location.protocol !== 'chrome-error:') return false;"
                          "  var own = document.documentElement && document.documentElement.dataset.offer;"
                          "  if (own && !overOwnPage) return false;"
                          "  document.open(); document.write(h); document.close();"
                          "  document.adoptedStyleSheets = [];"
                          "  document.addEventListener('click', function(e) {"
                          "    if (e.target.closest && e.target.closest('a.again')) console.log(clicked);"
                          "  });"
                          "  return true;"
                          "})(%1[0], %1[1], %2)")
        .arg(QString::fromUtf8(texts), overOwnPage ? QStringLiteral("true") : QStringLiteral("false"));
}

// How often, and how long apart, the pane tries to write its page before
// the engine's page of the failure has replaced the page before it; the
// last try writes over whatever error page is there.
constexpr int kOwnPageTries = 200;
constexpr int kOwnPageTryMs = 50;

// The address of the focused element's link, or null.
const QString kActiveHref =
    QStringLiteral("(function(){var e=document.activeElement;return e&&typeof e.href==='string'?e.href:null;})()");

} // namespace

WebEnginePane::WebEnginePane(const QString& name, QWidget* parent, std::function<double()> draw)
    : WebPane(parent)
    , name_(name)
    , draw_(draw ? std::move(draw) : [] { return QRandomGenerator::global()->generateDouble(); })
    , offerClicked_(QStringLiteral("mipoview-offer-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')))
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
    ++asked_;
    const bool blank = url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
    if (!view_ && blank) {
        location_ = url;
        emit NavigateComplete(url, true);
        return;
    }
    // The page the own page stands for, asked for again (the connection
    // poll, say): the pane's own try of it, now, in its place.
    if (ownShown_ && ownPage_ == OwnPage::ComesBack && QUrl(url) == QUrl(location_)) {
        if (loading_ == Loading::None)
            askAgain();
        return;
    }
    location_ = url;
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
    askedAgain_ = false;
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
        // newer one took its place) is no failure of the page.
        if (info.errorCode() == kAborted)
            return;
        // The stand-in of a request the site left unanswered is in its place.
        if (loading_ == Loading::StandIn && info.errorCode() == kBlockedByClient && info.url() == loadingUrl_) {
            loading_ = Loading::None;
            standIn_.reset();
            location_ = info.url().toString();
            showOwnPage(standInPage_);
            tryAgainLater();
            return;
        }
        // Nor is one that failed as the next was asked for.
        if (loading_ != Loading::Site || info.url() != loadingUrl_)
            return;
        break;
    }
    loading_ = Loading::None;
    answerTimer_.stop();
    if (!info.url().isEmpty())
        location_ = info.url().toString();
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        ownShown_ = false;
        siteAnswered();
        emit NavigateComplete(location_, true);
        emit DownloadComplete();
        return;
    }
    // A server that answered with an error shows its own page (or nothing,
    // when it sent none).
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        ownShown_ = false;
        siteAnswered();
        emit NavigateComplete(location_, false);
        emit NavigateError(location_);
        emit DownloadComplete();
        return;
    }
    // A form's answer come back to: nobody asked the site anything.
    if (info.errorCode() == kCacheMiss) {
        retryWaitMs_.reset();
        showOwnPage(OwnPage::FormResult);
        return;
    }
    if (const std::optional<OwnPage> page = failed(location_, noAnswerOf(info.errorCode()))) {
        showOwnPage(*page);
        tryAgainLater();
    }
}

void WebEnginePane::siteAnswered()
{
    retry_.answered();
    request_ = {};
    retryWaitMs_.reset();
}

std::optional<WebEnginePane::OwnPage> WebEnginePane::failed(const QString& url, NoAnswer how)
{
    const PaneRetry::Step step = retry_.failed(request_.kind(), how, askedAgain_, draw_());
    retryWaitMs_ = step.waitMs;
    if (step.report) {
        const int asked = asked_;
        emit NavigateComplete(url, false);
        emit NavigateError(url);
        emit DownloadComplete();
        if (asked_ != asked)
            return std::nullopt;
    }
    switch (step.offer) {
    case Offer::ComesBack: return OwnPage::ComesBack;
    case Offer::SendsWhenBack: return OwnPage::SendsWhenBack;
    case Offer::SendAgain: return OwnPage::SendAgain;
    case Offer::GoBack: return OwnPage::GoBack;
    case Offer::GoBackNotSent: return OwnPage::GoBackNotSent;
    }
    return OwnPage::ComesBack;
}

void WebEnginePane::noAnswer()
{
    // A site whose page has arrived is still loading its parts: it answered.
    if (loading_ != Loading::Site || historyMark() != startedAt_)
        return;
    loading_ = Loading::None;
    const std::optional<OwnPage> page = failed(location_, NoAnswer::MayHaveArrived);
    if (!page)
        return;
    // The request goes on waiting in the engine, where it has no place in
    // the history yet. The same request once more, blocked before it
    // leaves, fails at once and takes the place a refused one would have;
    // it replaces the waiting one.
    standIn_ = request_;
    standInPage_ = *page;
    blockNext_ = request_.url;
    if (!request_.postData && !request_.pageForm) {
        view_->setUrl(request_.url);
        return;
    }
    // A form's place is a POST's: coming back to it shows it as a form's,
    // and the pane's own form goes again from there with its body.
    QWebEngineHttpRequest request(request_.url, QWebEngineHttpRequest::Post);
    request.setPostData(request_.postData.value_or(QByteArray()));
    view_->page()->load(request);
}

void WebEnginePane::showOwnPage(OwnPage page)
{
    ownShown_ = true;
    ownPage_ = page;
    writeOwnPage(++ownPageWrites_, ownPageHtml(int(page), view_->page()->history()->currentItemIndex() > 0), 0);
}

void WebEnginePane::writeOwnPage(int write, const QString& html, int tries)
{
    // The engine may tell of the failure before its page has replaced the
    // page before it (the pane's own page, when it tried again): the pane
    // writes once the engine's page is there, not over the page it replaces.
    const bool last = tries + 1 >= kOwnPageTries;
    QPointer<WebEnginePane> self(this);
    const auto written = [self, write, html, tries, last](const QVariant& wrote) {
        if (!self || wrote.toBool() || last || write != self->ownPageWrites_ || !self->ownShown_)
            return;
        QTimer::singleShot(kOwnPageTryMs, self, [self, write, html, tries] {
            if (self && write == self->ownPageWrites_ && self->ownShown_)
                self->writeOwnPage(write, html, tries + 1);
        });
    };
    view_->page()->runJavaScript(writeOverEnginePage(html, last, offerClicked_), written);
}

void WebEnginePane::tryAgainLater()
{
    if (retryWaitMs_)
        retryTimer_.start(*retryWaitMs_);
}

void WebEnginePane::tryAgain()
{
    if (!ownShown_ || loading_ != Loading::None || !retryWaitMs_)
        return;
    askAgain();
}

void WebEnginePane::askAgain()
{
    // A reload asks for the page, or sends the pane's own form with its
    // body, in the place the failure has in the history.
    againPending_ = true;
    view_->page()->QWebEnginePage::triggerAction(QWebEnginePage::Reload);
}

void WebEnginePane::askAgainNow()
{
    if (!ownShown_ || loading_ != Loading::None)
        return;
    switch (ownPage_) {
    case OwnPage::ComesBack:
    case OwnPage::SendsWhenBack:
    case OwnPage::SendAgain: askAgain(); break;
    // A page's form is sent from its page, by the user.
    case OwnPage::GoBack:
    case OwnPage::GoBackNotSent:
    case OwnPage::FormResult: break;
    }
}

void WebEnginePane::takeOffer()
{
    if (!ownShown_)
        return;
    switch (ownPage_) {
    case OwnPage::ComesBack: break;
    case OwnPage::SendsWhenBack:
    case OwnPage::SendAgain:
        // A click while the form is on its way already sends nothing more.
        if (loading_ == Loading::None)
            askAgain();
        break;
    case OwnPage::GoBack:
    case OwnPage::GoBackNotSent:
    case OwnPage::FormResult: {
        // To the page right before, also one the engine's back would pass
        // over (a page that sent its form by script, without a click).
        QWebEngineHistory* history = view_->page()->history();
        if (const int here = int(history->currentItemIndex()); here > 0)
            history->goToItem(history->itemAt(here - 1));
        break;
    }
    }
}

bool WebEnginePane::mainFrameRequest(const QUrl& url, const QByteArray& method)
{
    if (!blockNext_.isEmpty() && url == blockNext_) {
        blockNext_.clear();
        return true;
    }
    // The pane's own POST it knows already; a page's form it learns of here.
    if (loading_ == Loading::Site && url == loadingUrl_ && !request_.postData)
        request_.pageForm = method == "POST";
    return false;
}

void WebEnginePane::Refresh()
{
    if (!view_)
        return;
    // In place of the own page, a page the pane asks for again anyway is
    // asked for now; a form waits for the user.
    if (ownShown_) {
        if (ownPage_ == OwnPage::ComesBack || ownPage_ == OwnPage::SendsWhenBack)
            askAgainNow();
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
    if (standIn_ && url == standIn_->url && loading_ == Loading::None) {
        loadingUrl_ = url;
        startsLoading(Loading::StandIn);
        return true;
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
    bool again = false;
    if (type == QWebEnginePage::NavigationTypeReload) {
        // The pane's own try, or a reload of its own page: the same request
        // again. A reload of the site's page is the user's new request.
        again = std::exchange(againPending_, false) || ownShown_;
        if (request_.url != url)
            request_ = {url, std::nullopt, {}};
    } else if (ownPending_ > 0 && type == QWebEnginePage::NavigationTypeTyped) {
        --ownPending_;
    } else {
        if (!raiseBeforeNavigate(url.toString()))
            return false;
        request_ = {url, std::nullopt, {}};
    }
    askedAgain_ = again;
    // The engine names a page's own navigation only once it arrives.
    location_ = url.toString();
    loadingUrl_ = url;
    standIn_.reset();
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

WebPane* WebEnginePaneFactory::create(const QString& name, QWidget* parent)
{
    return new WebEnginePane(name, parent, retryDraw);
}

} // namespace mipo::platform
