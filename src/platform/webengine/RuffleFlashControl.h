#pragma once

#include "platform/media/FlashControlBase.h"

#include <QStringList>

class QLabel;
class QStackedLayout;
class QWebEnginePage;
class QWebEngineView;

namespace mipo::platform {

// "ShockwaveFlash.ShockwaveFlash": a .swf game in the Flash player emulator,
// running in a web engine view whose page is served by FlashUrlScheme. The
// movie's FSCommand calls come back over a web channel. A file that is not a
// Flash movie never reaches the emulator, and a movie the emulator gives up
// on is not left to its own panels: either way the control shows the
// program's message. Until the first frame a dark cover (the background
// colour when one is set) hides the web view, which paints white while it
// starts.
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
    QWidget* separatelyDrawnView() const override;
    Showing showing() const override;
    // The text shown in place of the game, empty while none is.
    QString message() const;
    // Whether the cover still hides the web view.
    bool covered() const;

signals:
    // The emulator could not load the movie.
    void loadFailed(const QString& reason);

private:
    friend class RuffleBridge;
    void pageReady();
    void pageFailed(const QString& reason);
    void startMovie();
    void run(const QString& script);
    void showMessage(const QString& text);
    void uncoverWhenDrawn();
    void uncover();

    QWidget* frame_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QWidget* cover_ = nullptr;
    QLabel* message_ = nullptr;
    QWebEngineView* web_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    class RuffleBridge* bridge_ = nullptr;
    bool ready_ = false;
    QString pendingMovie_; // a path to load once the page is ready
    QString moviePath_;    // the game last given, for the trace
    QString movieUrl_;
    QString backgroundColour_; // "#RRGGBB", or empty for the movie's own
    bool menu_ = true;
    QStringList pendingScripts_;
};

} // namespace mipo::platform
