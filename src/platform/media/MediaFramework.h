#pragma once

namespace mipo::platform {

// The media framework under Qt Multimedia (GStreamer) reads its list of
// plug-ins when it starts, and builds that list first when the user has
// none yet (a first start: a third of a second and more). Started on a
// thread of its own at the very beginning, that work runs while the
// application and the window are made; the first media player then finds
// the framework started, or waits only for the rest of it.
class MediaFramework {
public:
    // Starts the framework on its own thread; does nothing after the first
    // call, or when the framework's library cannot be loaded (the media
    // players then start it themselves, as ever).
    static void startEarly();
};

} // namespace mipo::platform
