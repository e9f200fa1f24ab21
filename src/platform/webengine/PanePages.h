#pragma once

#include "platform/media/WebPane.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <optional>

namespace mipo::platform {

class WebEnginePane;

// The engine's objects a web pane is made of: each hands the engine's
// questions to the pane and does nothing of its own besides.

// The page of a pane's view.
class EnginePage : public QWebEnginePage {
public:
    EnginePage(QWebEngineProfile* profile, WebEnginePane* pane);
    // The menu's reload, back and forward ask the pane first; what no pane
    // of the site does is not done at all.
    void triggerAction(WebAction action, bool checked = false) override;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    WebEnginePane* pane_;
};

// The page the engine gets for a new window while the pane asks its handler
// what to do. It loads nothing itself: once both the handler's answer and
// the window's address are known, the address goes where the answer says
// and this page goes.
class PopupPage : public QWebEnginePage {
public:
    PopupPage(QWebEngineProfile* profile, WebEnginePane* opener);
    void answer(const NewWindowRequest& request);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override;

private:
    void settle();

    WebEnginePane* opener_;
    std::optional<NewWindowRequest> request_;
    std::optional<QUrl> url_;
    bool settled_ = false;
};

// Tells the pane of every page the engine asks the network for: a page's
// form sent as a POST is known only here, and here a request is blocked or
// gets its header lines.
class MainFrameRequests : public QWebEngineUrlRequestInterceptor {
public:
    explicit MainFrameRequests(WebEnginePane* pane);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    WebEnginePane* pane_;
};

// The engine's menu without the entries no pane of the site offers, and,
// in a pane that is not browsed, without back, forward and reload but with
// its one way back; there the mouse's back and forward buttons do nothing.
class PaneView : public QWebEngineView {
public:
    PaneView(WebEnginePane* pane);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WebEnginePane* pane_;
};

} // namespace mipo::platform
