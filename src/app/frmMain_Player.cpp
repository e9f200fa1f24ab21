// Player host, view and play modes.
#include "app/frmMain.h"

namespace mipo::app {

void frmMain::setupPlayerArea() {}
void frmMain::startUpPlayer() {}
void frmMain::GotADrop(const QString&, const QString&, QWidget*) {}
void frmMain::removeFlashPlayer() {}
void frmMain::restoreDesktop() {}

} // namespace mipo::app
