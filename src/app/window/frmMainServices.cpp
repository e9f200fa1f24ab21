#include "app/window/frmMainServices.h"

#include "platform/media/WebEnginePane.h"
#include "platform/gui/X11Windows.h"

#include <QDesktopServices>
#include <QDialog>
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
    s.showJoiner = [] {
        // The joiner window itself comes with the download tools.
        QDialog joiner;
        joiner.setObjectName(QStringLiteral("frmJoinFlv"));
        joiner.setWindowTitle(QStringLiteral("合并Flv视频文件"));
        joiner.resize(480, 320);
        joiner.exec();
    };
    return s;
}

} // namespace mipo::app
