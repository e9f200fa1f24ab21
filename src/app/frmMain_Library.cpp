// Offline library, item strip and collection playing.
#include "app/frmMain.h"

namespace mipo::app {

void frmMain::setupLibraryPanel() {}
void frmMain::rebuildLibrary() {}
void frmMain::setupCollectionPanel() {}
void frmMain::qorListCSH(int) {}

} // namespace mipo::app
