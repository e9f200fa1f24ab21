#pragma once

class QWebEnginePage;

namespace mipo::platform {

// Game pages for the emulator host. Starting the emulator in a page (its
// code and its compiled WebAssembly) takes most of half a second, so once a
// game has shown its first frame one spare page is started in the
// background and warmed up with a blank movie; the next game takes it over.
class RufflePages {
public:
    // The spare page when there is one (ready or still warming up), else a
    // new page that starts loading. The caller takes ownership.
    static QWebEnginePage* take();
    // Starts a spare page unless one is already there.
    static void prepareSpare();
    // Whether a spare page is waiting, and dropping it (for tests).
    static bool hasSpare();
    static void discardSpare();
};

} // namespace mipo::platform
