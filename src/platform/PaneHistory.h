#pragma once

#include <optional>
#include <vector>

namespace mipo::platform {

enum class Asked;
enum class OwnPage;

// What a pane knows of the entries of its history, and of the order in
// which the engine tells of its navigations: the bookkeeping the pane's
// decisions read, with no decision of its own.
class PaneHistory {
public:
    // What the pane knows of an entry. It holds no form: the pane's own form
    // is held only while its failure is on the screen.
    struct Entry {
        Asked asked;                    // a form's entry is its answer's, or its failure's
        std::optional<OwnPage> failure; // the own page of a request that failed there
    };

    int current() const { return current_; }
    int count() const { return int(entries_.size()); }
    const Entry* at(int entry) const;
    // The engine showed something at an entry of a history of count entries.
    void record(int entry, int count, Entry what);

    // The engine tells of a navigation's end later than it starts the next
    // one. Each start the pane lets go has a number; once the engine's
    // reports have caught up with it (the pane learns so through the
    // engine's own queue), the ends it tells are that navigation's.
    int started() { return ++starts_; }
    int lastStart() const { return starts_; }
    void caughtUp(int start);
    bool caughtUpWithLastStart() const { return caughtUp_ >= starts_; }

private:
    std::vector<Entry> entries_;
    int current_ = -1;
    int starts_ = 0;
    int caughtUp_ = 0;
};

} // namespace mipo::platform
