#pragma once

// A web pane's decisions (PaneFailures) over an engine and a site of the
// tests' own that behave as Qt WebEngine and a web site do, as far as a pane
// sees them: a history whose entries hold the site's pages, the engine's
// hidden pages of failures and the own pages written over them; navigations
// that start, leave the machine, are redirected, answered, refused, cut off,
// left unanswered, answered late, stopped for a newer one, or end with a
// file or no content; and reports of all that, which the engine makes in
// its own order and sometimes late or not at all (the end of a page told
// after the next has started, the engine's page of a failure ready before
// or after the failure is told, a blocked copy's end never told). What
// happens next, at each step, is the choice of a stream of numbers: the
// user's and the program's acts, the site's answers, the order of the
// engine's reports, and the clock.
//
// After every step the simulation checks what a pane promises the user
// (docs/online-pages.md, "What a pane promises"): the decisions' own check,
// and what only the engine and the site can tell (the requests that left,
// how often, with which body; what the screen shows once all is told).
// The random walk in tests/platform/PaneSimulationTest.cpp and the fuzz
// target fuzz/fuzz_pane_events.cpp run it.

#include "platform/PaneFailures.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mipo::testing {

// The choices of a run, one byte each, from a fuzzer's input or a seeded
// generator. Once they run out every choice is the first.
class Choices {
public:
    explicit Choices(std::vector<uint8_t> bytes)
        : bytes_(std::move(bytes))
    {
    }
    // A number from 0 up to n - 1.
    int pick(int n);
    bool exhausted() const { return next_ >= bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
    size_t next_ = 0;
};

class PaneSimulation {
public:
    // browsable: a pane that is browsed (the main pane); or the user band,
    // which is not.
    PaneSimulation(Choices& choices, bool browsable);
    ~PaneSimulation();

    // Takes steps while the choices last (at most maxSteps), then lets the
    // engine and the site finish what they started. The first promise
    // broken, in a line; none when all were kept.
    std::optional<QString> run(int maxSteps);
    // What happened, a line a step.
    const QStringList& log() const;

private:
    class Sim;
    std::unique_ptr<Sim> sim_;
};

// The shortest run of choices found, from a failing one, that still breaks
// a promise (whichever): chunks of it taken out and bytes made smaller while
// it still fails.
std::vector<uint8_t> shortestFailing(const std::vector<uint8_t>& failing, bool browsable, int maxSteps);

} // namespace mipo::testing
