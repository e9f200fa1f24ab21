#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <vector>

namespace mipo::platform {

// The requests of the program's and the user's a pane carries out, each
// with its number: each is told once how it ended (twice where its own page
// asks again, which a try settles), or settles without a word when another
// request takes its place first. The bookkeeping behind the promise that
// every request is told once, with no decision of its own.
class PaneRequests {
public:
    // A new request, not told yet.
    int open();
    // It needs no more telling: another took its place, or nothing was to tell.
    void settle(int id);
    // It was told how it ended; triesFollow: its own page asks again, and a
    // try that settles it is told too.
    void told(int id, bool triesFollow = false);
    // Every request has been told, or another took its place.
    bool allTold() const { return open_.empty(); }
    // A request told more often than it may be, in a line.
    const std::optional<QString>& broken() const { return broken_; }

private:
    struct Telling {
        int id;
        int told = 0;
        int mayBeTold = 1;
    };
    int last_ = 0;
    std::vector<int> open_;
    // What the latest requests have been told.
    std::deque<Telling> tellings_;
    std::optional<QString> broken_;
};

} // namespace mipo::platform
