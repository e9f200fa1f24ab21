#include "support/RecordingWebPane.h"

namespace mipo::platform {

RecordingWebPane::RecordingWebPane(const QString& name, std::shared_ptr<QStringList> log, QWidget* parent)
    : WebPane(parent)
    , name_(name)
    , log_(std::move(log))
{
    setObjectName(name);
}

void RecordingWebPane::Navigate(const QString& url)
{
    location_ = url;
    log_->append(name_ + QLatin1Char(' ') + url);
}

WebPane* RecordingWebPaneFactory::create(const QString& name, QWidget* parent)
{
    return new RecordingWebPane(name, log, parent);
}

} // namespace mipo::platform
