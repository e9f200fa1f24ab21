#include "platform/media/RealFlashControlFactory.h"

#include "platform/media/PlayerMovieControl.h"
#include "platform/media/WebEngine.h"
#include "platform/webengine/RuffleFlashControl.h"

namespace mipo::platform {

std::unique_ptr<FlashControl> RealFlashControlFactory::create(const QString& progId, const QString& name, QWidget* container)
{
    if (progId == QLatin1String(PlayerMovieControl::ProgId))
        return std::make_unique<PlayerMovieControl>(name, container);
    if (progId == QLatin1String(RuffleFlashControl::ProgId)) {
        WebEngineParts* parts = WebEngine::parts();
        return parts ? parts->createGameControl(name, container) : nullptr;
    }
    return nullptr;
}

} // namespace mipo::platform
