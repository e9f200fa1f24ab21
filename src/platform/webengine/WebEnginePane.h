#pragma once

#include "platform/media/WebPane.h"

#include <QUrl>

class QWebEngineView;
class QWebEnginePage;

namespace mipo::platform {

// A pane over Qt WebEngine. The engine view is made on the first navigation
// to a real address, so panes that stay on "about:blank" cost nothing; their
// navigations still raise BeforeNavigate2.
class WebEnginePane : public WebPane {
    Q_OBJECT
public:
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

private:
    friend class EnginePage;
    friend class PopupPage;
    bool raiseBeforeNavigate(const QString& url);
    void makeView();
    // The program's own page in place of the engine's, for a site that
    // cannot be reached; the pane's address stays the failed one.
    void showUnreachablePage();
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
    // The own page is asked for, is loading, or is what the pane shows.
    enum class OwnPage { None, Asked, Loading, Shown } ownPage_ = OwnPage::None;
};

class WebEnginePaneFactory : public WebPaneFactory {
public:
    // Made before the web engine starts, so that it starts in Chinese.
    WebEnginePaneFactory();
    WebPane* create(const QString& name, QWidget* parent) override;
};

} // namespace mipo::platform
