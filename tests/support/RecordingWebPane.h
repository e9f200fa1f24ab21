#pragma once

#include "platform/media/WebPane.h"

#include <QStringList>
#include <memory>

namespace mipo::platform {

// Test double: a pane that loads nothing and writes "name url" for every
// navigation into a log shared by all panes of its factory, so the order
// across panes can be checked.
class RecordingWebPane : public WebPane {
    Q_OBJECT
public:
    RecordingWebPane(const QString& name, std::shared_ptr<QStringList> log, QWidget* parent);

    QString name() const override { return name_; }
    void Navigate(const QString& url) override;
    QString LocationURL() const override { return location_; }

private:
    QString name_;
    QString location_ = QStringLiteral("about:blank");
    std::shared_ptr<QStringList> log_;
};

class RecordingWebPaneFactory : public WebPaneFactory {
public:
    WebPane* create(const QString& name, QWidget* parent) override;
    // Every navigation of every pane made here, as "name url".
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
};

} // namespace mipo::platform
