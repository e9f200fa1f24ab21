#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace mipo::platform {
class CameraSource;
class FlashControlFactory;
class WebPaneFactory;
} // namespace mipo::platform

namespace mipo::app {

class frmJoinFlv;
class frmPhoto;
class frmScreenshot;

// Everything the main window needs from the world outside the process that a
// test must be able to replace. The registry, the connection state, the
// program paths, message boxes and file dialogs are process-wide services of
// the platform layer with their own test doubles; the rest comes in here.
struct frmMainServices {
    std::shared_ptr<platform::FlashControlFactory> flash;
    std::shared_ptr<platform::WebPaneFactory> webPanes;
    // The whole command line after the program's own name.
    QString commandLine;
    // Ends the process at once, without returning.
    std::function<void(int code)> endProcess;
    // Asks the top-level window with exactly this title to close.
    std::function<void(const QString& title)> closeWindowByTitle;
    // Starts the user's web browser on an address.
    std::function<void(const QString& url)> openUrl;
    // Starts another program on its own (the updater), in the environment
    // this program was started with; true once it runs. Empty: nothing starts.
    std::function<bool(const QString& program, const QStringList& arguments, const QString& workFolder)> startProgram;
    // Shows the FLV joiner window modally; returns once it has closed.
    std::function<void(frmJoinFlv& joiner)> showJoiner;
    // Shows the screenshot window of the DIY page modally; returns once it has closed.
    std::function<void(frmScreenshot& window)> showScreenshot;
    // Shows the webcam window of the DIY page modally; returns once it has closed.
    std::function<void(frmPhoto& window)> showWebcam;
    // The camera the webcam window shows; empty: no camera.
    std::function<std::unique_ptr<platform::CameraSource>()> camera;

    // The real ones; the Flash factory is left for the caller to set.
    static frmMainServices real(const QString& commandLine);
};

} // namespace mipo::app
