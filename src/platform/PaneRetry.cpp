#include "platform/PaneRetry.h"

#include <algorithm>
#include <cmath>

namespace mipo::platform {

NoAnswer noAnswerOf(int engineError)
{
    switch (engineError) {
    case -102: // connection refused
    case -104: // the connection attempt failed
    case -105: // name not resolved
    case -106: // no network at all
    case -108: // an address that cannot be connected to
    case -109: // address unreachable
    case -118: // the connection attempt timed out
    case -137: // name resolution failed
        return NoAnswer::NotSent;
    default: break;
    }
    // The host resolver's own range.
    if (engineError <= -800 && engineError > -900)
        return NoAnswer::NotSent;
    return NoAnswer::MayHaveArrived;
}

int PaneRetry::plainWaitMs(int retry)
{
    int wait = kFirstWaitMs;
    for (int i = 0; i < retry && wait < kLongestWaitMs; ++i)
        wait *= 2;
    return std::min(wait, kLongestWaitMs);
}

PaneRetry::Step PaneRetry::failed(RequestKind kind, NoAnswer how, bool askedAgain, double draw)
{
    Step step;
    step.report = !askedAgain;
    const bool sent = how == NoAnswer::MayHaveArrived;
    switch (kind) {
    case RequestKind::Page: step.offer = Offer::ComesBack; break;
    case RequestKind::Form: step.offer = sent ? Offer::SendAgain : Offer::SendsWhenBack; break;
    // Its body is not the pane's to send: it never goes again by itself.
    case RequestKind::PageForm: return {step.report, sent ? Offer::GoBack : Offer::GoBackNotSent, std::nullopt};
    }
    if (step.offer == Offer::SendAgain)
        return step;
    const double variation = 0.8 + 0.4 * std::clamp(draw, 0.0, 1.0);
    step.waitMs = int(std::lround(plainWaitMs(retries_++) * variation));
    return step;
}

void PaneRetry::answered()
{
    retries_ = 0;
}

} // namespace mipo::platform
