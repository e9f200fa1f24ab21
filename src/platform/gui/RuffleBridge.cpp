/*
 * Forwards the game page's calls on the web channel to the control that owns this bridge:
 * readiness, first frame, failure and FSCommand reports each reach one of the control's methods or
 * signals.
 */
#include "platform/gui/RuffleBridge.h"

#include "platform/gui/RuffleFlashControl.h"

namespace mipo::platform {

// Parented to the control, so the bridge is destroyed with it and control_ cannot point past the
// control's life.
RuffleBridge::RuffleBridge(RuffleFlashControl* control) : QObject(control), control_(control) {}

void RuffleBridge::ready() { control_->pageReady(); }
void RuffleBridge::loaded() { emit control_->firstFrameShown(); }
void RuffleBridge::failed(const QString& reason) { emit control_->loadFailed(reason); }
void RuffleBridge::fsCommand(const QString& command, const QString& arguments)
{
    control_->reportFSCommand(command, arguments);
}

} // namespace mipo::platform
