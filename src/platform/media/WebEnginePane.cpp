/*
 * Wraps a QWebEngineView that is made on the first navigation to a non-blank address; before that,
 * an "about:blank" navigation is answered at once with NavigateComplete.
 */
#include "platform/media/WebEnginePane.h"

#include <QResizeEvent>
#include <QUrl>
#include <QWebEngineView>

namespace mipo::platform {

WebEnginePane::WebEnginePane(const QString& name, QWidget* parent)
    : WebPane(parent)
    , name_(name)
{
    setObjectName(name);
}

WebEnginePane::~WebEnginePane() = default;

void WebEnginePane::Navigate(const QString& url)
{
    location_ = url;
    const bool blank = url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
    if (!view_) {
        if (blank) {
            emit NavigateComplete(url, true);
            return;
        }
        view_ = new QWebEngineView(this);
        view_->setGeometry(rect());
        view_->show();
        // Reports location_ as it stands when loading ends, so after quick successive navigations
        // it names the latest address.
        connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) { emit NavigateComplete(location_, ok); });
    }
    view_->setUrl(QUrl(url));
}

void WebEnginePane::resizeEvent(QResizeEvent* event)
{
    WebPane::resizeEvent(event);
    // The view exists only after a real navigation, and is kept covering the whole pane.
    if (view_)
        view_->setGeometry(rect());
}

WebPane* WebEnginePaneFactory::create(const QString& name, QWidget* parent)
{
    return new WebEnginePane(name, parent);
}

} // namespace mipo::platform
