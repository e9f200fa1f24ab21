#pragma once

#include "app/window/frmMainServices.h"
#include "platform/media/FlashControl.h"
#include "support/RecordingWebPane.h"

#include <memory>

// The main window's services for a test or benchmark that drives the window
// itself: the given Flash controls, recorded web panes, and nothing that
// ends the process, closes other windows, opens a browser or shows the joiner.
inline mipo::app::frmMainServices quietServices(std::shared_ptr<mipo::platform::FlashControlFactory> flash)
{
    mipo::app::frmMainServices s;
    s.flash = std::move(flash);
    s.webPanes = std::make_shared<mipo::platform::RecordingWebPaneFactory>();
    s.endProcess = [](int) {};
    s.closeWindowByTitle = [](const QString&) {};
    s.openUrl = [](const QString&) {};
    s.showJoiner = [](mipo::app::frmJoinFlv&) {};
    return s;
}
