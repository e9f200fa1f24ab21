// Settings page and boss key.
#include "app/frmMain.h"

namespace mipo::app {

void frmMain::setupSettingsPage() {}
void frmMain::startUpBossKey() {}
void frmMain::releaseBossKey() {}

} // namespace mipo::app
