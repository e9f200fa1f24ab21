#include "platform/webengine/PanePages.h"

#include "platform/webengine/WebEnginePane.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWebEngineHistory>
#include <algorithm>
#include <iterator>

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

// What a pane that is not browsed leaves out of its menu besides.
constexpr QWebEnginePage::WebAction kBrowsingActions[] = {
    QWebEnginePage::Back,
    QWebEnginePage::Forward,
    QWebEnginePage::Reload,
    QWebEnginePage::Stop,
};

template <size_t N> bool among(const QWebEnginePage::WebAction (&actions)[N], QWebEnginePage::WebAction action)
{
    return std::find(std::begin(actions), std::end(actions), action) != std::end(actions);
}

} // namespace

EnginePage::EnginePage(QWebEngineProfile* profile, WebEnginePane* pane)
    : QWebEnginePage(profile, pane)
    , pane_(pane)
{
}

void EnginePage::triggerAction(WebAction action, bool checked)
{
    if (among(kRefusedActions, action) || !pane_->actionAllowed(action))
        return;
    QWebEnginePage::triggerAction(action, checked);
}

bool EnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    return pane_->acceptNavigation(url, type, isMainFrame);
}

QWebEnginePage* EnginePage::createWindow(WebWindowType)
{
    return pane_->createWindow();
}

void EnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                          const QString& source)
{
    // The pane's own scripts (its own page's buttons, the engine's page of
    // a failure that is ready, a page's way back); not from inside the
    // engine's call, as what they ask for starts a navigation.
    if (const WebEnginePane::Said said = pane_->said(message); said != WebEnginePane::Said::Nothing) {
        QTimer::singleShot(0, pane_, [pane = QPointer<WebEnginePane>(pane_), said] {
            if (pane)
                pane->hear(said);
        });
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
}

PopupPage::PopupPage(QWebEngineProfile* profile, WebEnginePane* opener)
    : QWebEnginePage(profile, opener)
    , opener_(opener)
{
}

void PopupPage::answer(const NewWindowRequest& request)
{
    request_ = request;
    settle();
}

bool PopupPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    if (isMainFrame && !url_) {
        url_ = url;
        // Not from inside the engine's call: the answer may load other panes.
        QTimer::singleShot(0, this, [this] { settle(); });
    }
    return false;
}

void PopupPage::settle()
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

MainFrameRequests::MainFrameRequests(WebEnginePane* pane)
    : QWebEngineUrlRequestInterceptor(pane)
    , pane_(pane)
{
}

void MainFrameRequests::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    const PaneFailures::Leaving leaving = pane_->requestLeaves(info.requestUrl(), info.requestMethod() == "POST");
    if (leaving.block) {
        info.block(true);
        return;
    }
    for (const auto& [name, value] : leaving.headers)
        info.setHttpHeader(name, value);
}

PaneView::PaneView(WebEnginePane* pane)
    : QWebEngineView(pane)
    , pane_(pane)
{
}

void PaneView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    for (QWebEnginePage::WebAction action : kRefusedActions)
        menu->removeAction(page()->action(action));
    if (!pane_->browsable()) {
        for (QWebEnginePage::WebAction action : kBrowsingActions)
            menu->removeAction(page()->action(action));
        // Its one way back, whatever page it shows: one that offers none
        // (no link back, no logout) would leave the user with it for good.
        QAction* back = new QAction(QStringLiteral("返回上一页"), menu);
        connect(back, &QAction::triggered, pane_, [pane = QPointer<WebEnginePane>(pane_)] {
            if (pane)
                pane->wayBack();
        });
        menu->insertAction(menu->actions().value(0), back);
    }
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

bool PaneView::event(QEvent* event)
{
    // The engine's surface that takes the mouse is a child made later.
    if (event->type() == QEvent::ChildAdded) {
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
    }
    return QWebEngineView::event(event);
}

bool PaneView::eventFilter(QObject* watched, QEvent* event)
{
    // The engine goes back and forward on these buttons by itself, and a
    // move it starts stops the page on its way even when the pane refuses it.
    if (!pane_->browsable()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseButtonDblClick)) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton)
            return true;
    }
    return QWebEngineView::eventFilter(watched, event);
}

} // namespace mipo::platform
