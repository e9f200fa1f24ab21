/*
 * Builds the set of outside-world services the running program uses. Each window service here
 * shows its window modally, programs start through the platform starter, and addresses open with
 * xdg-open. The Flash factory is left empty for the caller to fill.
 */
#include "app/window/frmMainServices.h"

#include "app/diy/frmPhoto.h"
#include "app/diy/frmScreenshot.h"
#include "app/join/frmJoinFlv.h"
#include "platform/ProgramStart.h"
#include "platform/media/CameraSource.h"
#include "platform/media/WebEngine.h"
#include "platform/gui/X11Windows.h"

#include <cstdio>
#include <unistd.h>

namespace mipo::app {

frmMainServices frmMainServices::real(const QString& commandLine)
{
    frmMainServices s;
    s.webPanes = std::make_shared<platform::DeferredWebPaneFactory>();
    s.commandLine = commandLine;
    // Flushes every C stdio stream first, because _exit skips stdio flushing and atexit handlers,
    // and buffered output would otherwise be lost.
    s.endProcess = [](int code) {
        std::fflush(nullptr);
        ::_exit(code);
    };
    s.closeWindowByTitle = [](const QString& title) { platform::closeTopLevelWindow(title); };
    // The desktop's opener started by us rather than by the toolkit, which
    // would hand it this process's environment.
    s.openUrl = [](const QString& url) { platform::StartProgram(QStringLiteral("xdg-open"), {url}); };
    s.startProgram = platform::StartProgram;
    s.showJoiner = [](frmJoinFlv& joiner) { joiner.showModal(); };
    s.showScreenshot = [](frmScreenshot& shot) { shot.exec(); };
    s.showWebcam = [](frmPhoto& photo) { photo.exec(); };
    s.camera = [] { return platform::makeSystemCamera(); };
    return s;
}

} // namespace mipo::app
