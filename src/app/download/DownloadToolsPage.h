#pragma once

#include <QWidget>

namespace mipo::platform {
class WebPane;
class WebPaneFactory;
} // namespace mipo::platform

namespace mipo::app {

// The download tools page ("下载辅助工具"): the address parser's frame with
// its options and the hidden pane of the play-address list.
class DownloadToolsPage : public QWidget {
    Q_OBJECT
public:
    DownloadToolsPage(platform::WebPaneFactory& panes, QWidget* parent);

    // Offline: the play-address pane shows nothing.
    void blankPanes();

    // The address box's text (set by the site's download command).
    void setPlayUrl(const QString& text);
    QString playUrl() const { return playUrl_; }

private:
    QString playUrl_;
    platform::WebPane* WebBrowserFLV = nullptr;
};

} // namespace mipo::app
