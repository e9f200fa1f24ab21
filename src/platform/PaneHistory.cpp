/*
 * Keeps a pane's history entries and its navigation-start counters; the entry list takes its
 * length from what the engine reports.
 */
#include "platform/PaneHistory.h"

#include "platform/PaneFailures.h"

#include <algorithm>

namespace mipo::platform {

const PaneHistory::Entry* PaneHistory::at(int entry) const
{
    return entry >= 0 && entry < count() ? &entries_[size_t(entry)] : nullptr;
}

void PaneHistory::record(int entry, int count, Entry what)
{
    if (entry < 0)
        return;
    // Grows or shrinks to the engine's count: with 5 entries, record(1, 2, x) leaves 2.
    entries_.resize(size_t(std::max(count, entry + 1)), Entry{Asked::Page, std::nullopt});
    entries_[size_t(entry)] = what;
    current_ = entry;
}

void PaneHistory::caughtUp(int start)
{
    caughtUp_ = std::max(caughtUp_, start);
}

} // namespace mipo::platform
