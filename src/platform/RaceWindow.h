#pragma once

#include <QByteArray>
#include <functional>

namespace mipo::platform {

// Between a look at a path and the step that relies on it (the open of what
// was looked at, the rename of a file the program has just named), another
// program may put something else there. Each such moment is marked with
// raceWindow; nothing happens there in the program, but a test can act at
// that very moment, as another program might, and see that the step notices.
void raceWindow(const QByteArray& path);

// While one lives, `act` runs at each such moment with the path concerned,
// on the thread that reaches it. One at a time.
class ScopedRaceWindow {
public:
    explicit ScopedRaceWindow(std::function<void(const QByteArray& path)> act);
    ~ScopedRaceWindow();
    ScopedRaceWindow(const ScopedRaceWindow&) = delete;
    ScopedRaceWindow& operator=(const ScopedRaceWindow&) = delete;
};

} // namespace mipo::platform
