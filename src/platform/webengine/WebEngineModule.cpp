/*
 * Hands out the web engine side's parts through one C entry point. A single Parts, built on the
 * first call, selects software drawing when pages are drawn without a GPU and registers the game
 * pages' URL scheme; it then makes Flash game controls and web panes.
 */
#include "platform/webengine/WebEngineModule.h"

#include "platform/OwnEnvironment.h"
#include "platform/webengine/FlashUrlScheme.h"
#include "platform/webengine/RuffleFlashControl.h"
#include "platform/webengine/WebEnginePane.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

namespace {

class Parts : public mipo::platform::WebEngineParts {
public:
    Parts()
    {
        // The views draw the pages the way the engine does (see drawsWithoutGpu).
        if (mipo::platform::drawsWithoutGpu())
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        mipo::platform::FlashUrlScheme::registerScheme();
    }

    std::unique_ptr<mipo::platform::FlashControl> createGameControl(const QString& name, QWidget* container) override
    {
        return std::make_unique<mipo::platform::RuffleFlashControl>(name, container);
    }
    mipo::platform::WebPane* createPane(const QString& name, QWidget* parent) override { return panes_.create(name, parent); }

private:
    mipo::platform::WebEnginePaneFactory panes_;
};

} // namespace

extern "C" mipo::platform::WebEngineParts* mipoWebEngineParts()
{
    // Built on the first call only; every later call returns this same object, so the scheme is
    // registered once.
    static Parts parts;
    return &parts;
}
