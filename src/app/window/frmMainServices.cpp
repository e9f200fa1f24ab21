#include "app/window/frmMainServices.h"

#include "app/join/frmJoinFlv.h"
#include "platform/media/WebEnginePane.h"
#include "platform/gui/X11Windows.h"

#include <QDesktopServices>
#include <QUrl>
#include <cstdio>
#include <unistd.h>

namespace mipo::app {

frmMainServices frmMainServices::real(const QString& commandLine)
{
    frmMainServices s;
    s.webPanes = std::make_shared<platform::WebEnginePaneFactory>();
    s.commandLine = commandLine;
    s.endProcess = [](int code) {
        std::fflush(nullptr);
        ::_exit(code);
    };
    s.closeWindowByTitle = [](const QString& title) { platform::closeTopLevelWindow(title); };
    s.openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    s.showJoiner = [](frmJoinFlv& joiner) { joiner.showModal(); };
    // The screenshot and webcam windows come with their own work; until then
    // each opens as an empty window of its name.
    s.showScreenshot = [] {
        QDialog shot;
        shot.setObjectName(QStringLiteral("frmScreenshot"));
        shot.setWindowTitle(QStringLiteral("截图"));
        shot.resize(553, 372);
        shot.exec();
    };
    s.showWebcam = [] {
        QDialog photo;
        photo.setObjectName(QStringLiteral("frmPhoto"));
        photo.setWindowTitle(QStringLiteral("拍照"));
        photo.resize(554, 372);
        photo.exec();
    };
    return s;
}

} // namespace mipo::app
