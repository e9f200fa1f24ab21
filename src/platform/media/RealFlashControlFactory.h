#pragma once

#include "platform/media/FlashControl.h"

namespace mipo::platform {

// The program's Flash controls: the emulator for "ShockwaveFlash.ShockwaveFlash",
// our own player for "ShockwaveFlash.ShockwaveFlash.10".
class RealFlashControlFactory : public FlashControlFactory {
public:
    std::unique_ptr<FlashControl> create(const QString& progId, const QString& name, QWidget* container) override;
};

} // namespace mipo::platform
