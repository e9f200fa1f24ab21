#pragma once

#include "platform/media/WebPane.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace mipo::platform {

// One navigation a recording pane was asked for.
struct RecordedNavigation {
    QString pane;
    QString url;
    QByteArray postData; // empty for a GET
    QByteArray headers;
    bool post = false;
    bool cancelled = false; // a BeforeNavigate2 handler stopped it
};

// Test double: a pane that loads nothing and writes "name url" for every
// navigation into a log shared by all panes of its factory, so the order
// across panes can be checked; a navigation a handler cancelled is written
// "name url (cancelled)". Each event of a real pane can be raised on demand.
class RecordingWebPane : public WebPane {
    Q_OBJECT
public:
    RecordingWebPane(const QString& name, std::shared_ptr<QStringList> log,
                     std::shared_ptr<std::vector<RecordedNavigation>> navigations, QWidget* parent);

    QString name() const override { return name_; }
    void Navigate(const QString& url) override;
    void NavigatePost(const QString& url, const QByteArray& postData, const QByteArray& headers) override;
    QString LocationURL() const override { return location_; }
    void Refresh() override { ++refreshes_; }

    // The page itself goes to url (a link, a script): true when it went ahead.
    bool pageNavigates(const QString& url);
    // The page opens a window for url, with the focused element's link href
    // (nothing: it has none). Carries out the answer: an opened window is
    // logged "name window url", a window given to another pane navigates it.
    NewWindowRequest pageOpensWindow(const QString& url, const std::optional<QString>& href);
    // A load ends: NavigateComplete, NavigateError when it failed (with the
    // site's error status, 0 when the site gave no answer), DownloadComplete.
    void loadEnds(const QString& url, bool ok, int status = 0);
    // A navigation ends without a page (NavigateEnded, DownloadComplete);
    // file: the site sent a file for it (FileNotShown besides).
    void endsWithoutPage(const QString& url, bool file = false);
    int refreshes() const { return refreshes_; }
    void setBrowsable(bool browsable) override { browsable_ = browsable; }
    bool browsable() const { return browsable_; }

private:
    bool navigate(const QString& url, const QByteArray* postData, const QByteArray& headers);

    QString name_;
    QString location_ = QStringLiteral("about:blank");
    std::shared_ptr<QStringList> log_;
    std::shared_ptr<std::vector<RecordedNavigation>> navigations_;
    int refreshes_ = 0;
    bool browsable_ = true;
};

class RecordingWebPaneFactory : public WebPaneFactory {
public:
    WebPane* create(const QString& name, QWidget* parent) override;
    bool engineRunning() const override { return running; }
    bool running = true;
    // Every navigation of every pane made here, as "name url".
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    // The same navigations with their bodies and headers.
    std::shared_ptr<std::vector<RecordedNavigation>> navigations = std::make_shared<std::vector<RecordedNavigation>>();
};

} // namespace mipo::platform
