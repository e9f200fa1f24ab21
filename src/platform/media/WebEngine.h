#pragma once

#include "platform/media/FlashControl.h"
#include "platform/media/WebPane.h"

#include <memory>

class QString;
class QWidget;

namespace mipo::platform {

// What the web engine side of the program makes: the game control and the
// web panes. It lives in a module of its own (platform/webengine), loaded
// only when a game or a page first needs it, so that a video started from
// the command line neither links nor starts the web engine, whose libraries
// and drawing-context set-up cost a good part of that start.
class WebEngineParts {
public:
    virtual ~WebEngineParts() = default;
    // "ShockwaveFlash.ShockwaveFlash": a game in the Flash player emulator.
    virtual std::unique_ptr<FlashControl> createGameControl(const QString& name, QWidget* container) = 0;
    virtual WebPane* createPane(const QString& name, QWidget* parent) = 0;
};

// The name the module exports its parts under: extern "C" WebEngineParts*
// mipoWebEngineParts(). A program that links the web engine side has the
// same function built in.
inline constexpr const char* kWebEnginePartsEntry = "mipoWebEngineParts";

class WebEngine {
public:
    // Loads the web engine side before the application object exists, the
    // way a program linked with it starts. For starts that will show a game
    // or a page anyway.
    static void loadBeforeApplication();
    // The parts, loaded on first use; null when the module cannot be loaded
    // (the reason goes to the trace). Later loads first give the
    // application the shared drawing context the engine draws through, as
    // it would have had from the start.
    static WebEngineParts* parts();
    // Whether the web engine side is in the process (loaded or linked).
    static bool isLoaded();
    // The module file: beside the program, else the one of the build tree.
    static QString modulePath();
};

// Panes whose web engine view waits for their first navigation to a real
// address: until then the web engine is not even loaded, and navigations to
// "about:blank" are answered as the engine's panes answer them.
class DeferredWebPaneFactory : public WebPaneFactory {
public:
    WebPane* create(const QString& name, QWidget* parent) override;
    bool engineRunning() const override;
};

} // namespace mipo::platform
