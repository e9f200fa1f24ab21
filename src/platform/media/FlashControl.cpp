/*
 * Releases ownership of the control, cuts its reports to listener, hides it and takes it out of
 * its container, and leaves holder as owner until deleteLater runs.
 */
#include "platform/media/FlashControl.h"

namespace mipo::platform {

void retireFlashControl(std::unique_ptr<FlashControl> control, QObject* listener, QObject* holder)
{
    if (!control)
        return;
    FlashControl* old = control.release();
    old->disconnect(listener);
    old->setVisible(false);
    old->setContainer(nullptr);
    old->setParent(holder);
    old->deleteLater();
}

} // namespace mipo::platform
