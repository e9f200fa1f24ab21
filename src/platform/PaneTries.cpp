/*
 * Plans the growing waits between a pane's own tries through the engine, records each varied wait,
 * and clears them when an outage ends.
 */
#include "platform/PaneTries.h"

#include "platform/PaneFailures.h"

#include <algorithm>
#include <cmath>

namespace mipo::platform {

int PaneTries::plainWaitMs(int retry)
{
    int wait = kFirstWaitMs;
    for (int i = 0; i < retry && wait < kLongestWaitMs; ++i)
        wait *= 2;
    return std::min(wait, kLongestWaitMs);
}

int PaneTries::shortestWaitMs(int retry)
{
    // The lowest variation, 0.8: retry 0 gives 4000, retry 4 gives 48000.
    return int(std::lround(plainWaitMs(retry) * 0.8));
}

PaneTries::PaneTries(PaneEngine& engine)
    : engine_(engine)
{
}

void PaneTries::plan()
{
    const double variation = 0.8 + 0.4 * std::clamp(engine_.draw(), 0.0, 1.0);
    // The try's number is the count of waits already given: the third plan uses 20000, varied to
    // 16000–24000.
    const int wait = int(std::lround(plainWaitMs(int(given_.size())) * variation));
    given_.push_back(wait);
    engine_.retryIn(wait);
    planned_ = true;
}

void PaneTries::stop()
{
    engine_.stopRetry();
    planned_ = false;
}

bool PaneTries::due()
{
    // True only once per wait; the flag clears as it is read.
    return std::exchange(planned_, false);
}

void PaneTries::startOver()
{
    stop();
    pending_ = false;
    // Emptied so the next outage's first wait is again kFirstWaitMs.
    given_.clear();
}

} // namespace mipo::platform
