/*
 * Forwards each call the game page makes on its web channel to the control holding the page, or
 * drops it when none does.
 */
#include "platform/webengine/RuffleBridge.h"

#include "platform/webengine/RuffleFlashControl.h"

namespace mipo::platform {

void RuffleBridge::setControl(RuffleFlashControl* control)
{
    control_ = control;
}

void RuffleBridge::ready()
{
    // Kept even with no control, so a control that takes an already loaded page later reads
    // isReady() instead of waiting for a call that already came.
    ready_ = true;
    if (control_)
        control_->pageReady();
}

void RuffleBridge::loaded()
{
    if (control_)
        emit control_->firstFrameShown();
}

void RuffleBridge::failed(const QString& reason)
{
    if (control_)
        control_->pageFailed(reason);
}

void RuffleBridge::fsCommand(const QString& command, const QString& arguments)
{
    if (control_)
        control_->reportFSCommand(command, arguments);
}

} // namespace mipo::platform
