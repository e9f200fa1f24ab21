/*
 * Runs a test's action at marked path moments while one ScopedRaceWindow lives, with a flag for a
 * quick check and a mutex guarding the action.
 */
#include "platform/RaceWindow.h"

#include <atomic>
#include <mutex>

namespace mipo::platform {
namespace {

std::atomic<bool> acting{false};
std::mutex actMutex;

std::function<void(const QByteArray&)>& act()
{
    static std::function<void(const QByteArray&)> installed;
    return installed;
}

} // namespace

void raceWindow(const QByteArray& path)
{
    // Without a window only this atomic load is paid; no lock is taken.
    if (!acting.load())
        return;
    std::function<void(const QByteArray&)> now;
    {
        const std::lock_guard lock(actMutex);
        // Copied under the lock and run outside it, so the mutex is not held while the action
        // runs.
        now = act();
    }
    if (now)
        now(path);
}

ScopedRaceWindow::ScopedRaceWindow(std::function<void(const QByteArray& path)> what)
{
    const std::lock_guard lock(actMutex);
    act() = std::move(what);
    acting = true;
}

ScopedRaceWindow::~ScopedRaceWindow()
{
    const std::lock_guard lock(actMutex);
    // The flag goes first, so later callers return before reaching the cleared action.
    acting = false;
    act() = nullptr;
}

} // namespace mipo::platform
