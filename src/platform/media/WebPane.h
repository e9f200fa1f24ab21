#pragma once

#include <QString>
#include <QWidget>

namespace mipo::platform {

// A web-browser pane of a window. The program's panes are Qt WebEngine views;
// tests use panes that only record where they were sent.
class WebPane : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~WebPane() override = default;

    virtual QString name() const = 0;
    // Starts loading an address and returns at once.
    virtual void Navigate(const QString& url) = 0;
    // The address last navigated to ("about:blank" before the first).
    virtual QString LocationURL() const = 0;

signals:
    void NavigateComplete(const QString& url, bool ok);
};

// Makes the named panes of a window; each pane is a child of its parent.
class WebPaneFactory {
public:
    virtual ~WebPaneFactory() = default;
    virtual WebPane* create(const QString& name, QWidget* parent) = 0;
};

} // namespace mipo::platform
