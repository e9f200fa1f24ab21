/*
 * Maps a ProgId to a Flash control: our player, or the emulator when the web engine parts are
 * available and a MissingGameControl when they are not.
 */
#include "platform/media/RealFlashControlFactory.h"

#include "platform/media/MissingGameControl.h"
#include "platform/media/PlayerMovieControl.h"
#include "platform/media/WebEngine.h"
#include "platform/webengine/RuffleFlashControl.h"

namespace mipo::platform {

std::unique_ptr<FlashControl> RealFlashControlFactory::create(const QString& progId, const QString& name, QWidget* container)
{
    if (progId == QLatin1String(PlayerMovieControl::ProgId))
        return std::make_unique<PlayerMovieControl>(name, container);
    if (progId == QLatin1String(RuffleFlashControl::ProgId)) {
        if (WebEngineParts* parts = WebEngine::parts())
            return parts->createGameControl(name, container);
        return std::make_unique<MissingGameControl>(progId, name, container);
    }
    // Null means the ProgId is not one this factory serves.
    return nullptr;
}

} // namespace mipo::platform
