#pragma once

#include "platform/media/FlashControlBase.h"

#include <QStringList>

class QWebEnginePage;
class QWebEngineView;

namespace mipo::platform {

// "ShockwaveFlash.ShockwaveFlash": a .swf game in the Flash player emulator,
// running in a web engine view whose page is served by FlashUrlScheme. The
// movie's FSCommand calls come back over a web channel.
class RuffleFlashControl : public FlashControlBase {
    Q_OBJECT
public:
    static constexpr const char* ProgId = "ShockwaveFlash.ShockwaveFlash";

    RuffleFlashControl(const QString& name, QWidget* container);
    ~RuffleFlashControl() override;

    void setBackgroundColor(qint32 color) override;
    void setMenu(bool fullMenu) override;
    void LoadMovie(int layer, const QString& path) override;
    void CallFunction(const QString& invokeXml) override;

    QWebEngineView* webView() const { return web_; }

signals:
    // The emulator could not load the movie.
    void loadFailed(const QString& reason);

private:
    friend class RuffleBridge;
    void pageReady();
    void startMovie();
    void run(const QString& script);

    QWebEngineView* web_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    class RuffleBridge* bridge_ = nullptr;
    bool ready_ = false;
    QString pendingMovie_; // a path to load once the page is ready
    QString movieUrl_;
    QString backgroundColour_; // "#RRGGBB", or empty for the movie's own
    bool menu_ = true;
    QStringList pendingScripts_;
};

} // namespace mipo::platform
