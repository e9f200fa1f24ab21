/*
 * Numbers requests, keeps those still open, and counts how often each recent one was told, noting
 * the first over-telling.
 */
#include "platform/PaneRequests.h"

#include <algorithm>

namespace mipo::platform {

int PaneRequests::open()
{
    // Numbers start at 1, so told ignores 0 as no request.
    open_.push_back(++last_);
    return last_;
}

void PaneRequests::settle(int id)
{
    open_.erase(std::remove(open_.begin(), open_.end(), id), open_.end());
}

void PaneRequests::told(int id, bool triesFollow)
{
    if (id == 0)
        return;
    // Settled first, so a told request leaves the open list even when its telling is found.
    settle(id);
    auto it = std::find_if(tellings_.begin(), tellings_.end(), [id](const Telling& t) { return t.id == id; });
    if (it == tellings_.end()) {
        tellings_.push_back({id, 0, triesFollow ? 2 : 1});
        // A few are enough: a request is told soon after it was asked.
        if (tellings_.size() > 32)
            tellings_.pop_front();
        it = tellings_.end() - 1;
    }
    // With triesFollow a third telling breaks, otherwise a second; only the first break's text is
    // kept.
    if (++it->told > it->mayBeTold && !broken_)
        broken_ = QStringLiteral("told: request %1 was told %2 times").arg(id).arg(it->told);
}

} // namespace mipo::platform
