/*
 * Turns the window's two collection timers into decisions. A click stores an item number that the
 * next TimerLSHJ tick hands back once. startCountdown arms a ten-step countdown that TimerLX ticks
 * down until it reports Expired.
 */
#include "app/collection/CollectionPlayTimers.h"

namespace mipo::app {

void CollectionPlayTimers::clickElement(int element)
{
    // Any element click ends the countdown for good.
    countdownRunning_ = false;
    // A click also sets the count back, but countdownText() shows nothing while the countdown is
    // stopped.
    countdown_ = 9;
    CollectionItemNo_ = element;
    itemPending_ = element >= 1;
}

std::optional<int> CollectionPlayTimers::TimerLSHJ_Timer()
{
    const bool pending = itemPending_;
    // Cleared before returning, so the tick fires once per click and later ticks give nothing
    // until the next click.
    itemPending_ = false;
    if (!pending || CollectionItemNo_ < 1)
        return std::nullopt;
    return CollectionItemNo_;
}

void CollectionPlayTimers::startCountdown(const QString& collectionPath)
{
    countdown_ = 10;
    countdownRunning_ = true;
    countdownPath_ = collectionPath;
}

QString CollectionPlayTimers::countdownText() const
{
    if (!countdownRunning_)
        return {};
    return QString::number(countdown_) + QStringLiteral("秒");
}

CollectionPlayTimers::Tick CollectionPlayTimers::TimerLX_Timer()
{
    if (!countdownRunning_)
        return Tick::Idle;
    // Started at 10, ticks 1 to 10 count down to 0, and the eleventh tick reports Expired.
    if (countdown_ <= 0) {
        countdownRunning_ = false;
        return Tick::Expired;
    }
    --countdown_;
    return Tick::Counted;
}

} // namespace mipo::app
