#pragma once

class QWidget;

namespace mipo::platform {

// Ending the program from outside (SIGTERM, SIGINT) while a box or dialog may
// be open: every open dialog is answered as if cancelled, none opens any
// more, and the main window is closed the ordinary way, so that its unload
// steps run and its wait loop ends.
class ShutDown {
public:
    static void request(QWidget* mainWindow);
    static bool requested();
};

} // namespace mipo::platform
