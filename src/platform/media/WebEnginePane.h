#pragma once

#include "platform/media/WebPane.h"

class QWebEngineView;

namespace mipo::platform {

// A pane over Qt WebEngine. The engine view is made on the first navigation
// to a real address, so panes that stay on "about:blank" cost nothing.
class WebEnginePane : public WebPane {
    Q_OBJECT
public:
    WebEnginePane(const QString& name, QWidget* parent);
    ~WebEnginePane() override;

    QString name() const override { return name_; }
    void Navigate(const QString& url) override;
    QString LocationURL() const override { return location_; }
    QWebEngineView* view() const { return view_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString name_;
    QString location_ = QStringLiteral("about:blank");
    QWebEngineView* view_ = nullptr;
};

class WebEnginePaneFactory : public WebPaneFactory {
public:
    WebPane* create(const QString& name, QWidget* parent) override;
};

} // namespace mipo::platform
