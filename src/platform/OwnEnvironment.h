#pragma once

#include <QProcessEnvironment>

namespace mipo::platform {

// What the program knows about itself and the machine when it sets its own
// environment.
struct OwnEnvironmentFacts {
    // The web engine is loaded before the application object (a start with a
    // game, a collection or nothing), not with the first game or page later.
    bool engineBeforeApplication = false;
    // Running as root: the web engine refuses to start with its sandbox on.
    bool root = false;
    // See drawsWithoutGpu().
    bool withoutGpu = false;
    // MIPO_TRACE is set: the engine and the sound libraries keep their logs.
    bool tracing = false;
};

// The variables the program sets for its own processes on top of start (the
// environment it was given), with their values: the web engine's switches
// (QTWEBENGINE_CHROMIUM_FLAGS, the user's own switches kept), its sandbox as
// root, the allocator's threshold for the engine's processes, the graphics
// fallback, the sound libraries' quiet, and what the engine would set itself
// when it starts. A value the user gave is kept, but for two: as root,
// QTWEBENGINE_DISABLE_SANDBOX is set to 1 whatever the user gave, since the
// engine refuses to start as root with its sandbox on, and the last is set
// as the engine would set it anyway.
QProcessEnvironment ownVariables(const QProcessEnvironment& start, const OwnEnvironmentFacts& facts);

// Sets ownVariables() of this machine and the runtime folder fallback
// (TempFolders::provideRuntimeFolder) in the process's environment, after
// taking StartEnvironment(). Called once at the top of main, before the
// application object and before any thread: changing the environment while
// another thread reads it (libcurl reads the proxy variables) is undefined
// in the C library, so nothing changes it later; the web engine, loaded
// before the application or later, only reads what is set here.
void setOwnEnvironment(bool engineBeforeApplication);

// Whether the web engine and the views it draws into go without OpenGL: on a
// machine without a graphics device every OpenGL context is drawn by a
// software rasteriser, which only costs memory and time there.
bool drawsWithoutGpu();

} // namespace mipo::platform
