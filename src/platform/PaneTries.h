#pragma once

#include <vector>

namespace mipo::platform {

class PaneEngine;

// The pane's own tries of a request the site did not answer, and the waits
// between them: the first after kFirstWaitMs, each next one twice as long
// up to kLongestWaitMs, each varied by up to a fifth either way so that the
// panes of many users do not come back in step. The waits of one outage
// only grow; they start over once the outage is over (the site answered and
// the page of the program's own that stood for its request has gone).
class PaneTries {
public:
    static constexpr int kFirstWaitMs = 5000;
    static constexpr int kLongestWaitMs = 60000;
    // The wait before the given try of an outage (0 for the first), before
    // its variation.
    static int plainWaitMs(int retry);
    // The shortest a varied wait can be.
    static int shortestWaitMs(int retry);

    explicit PaneTries(PaneEngine& engine);

    // The next wait starts (one that ran before goes).
    void plan();
    // No wait runs any more; the outage goes on.
    void stop();
    // The wait ran out: true when one ran (a wait stopped as it ran out is none).
    bool due();
    bool planned() const { return planned_; }
    // The outage is over: the next one's waits start over.
    void startOver();

    // A try the pane asked the engine for whose navigation has not started.
    void asked() { pending_ = true; }
    bool pending() const { return pending_; }
    // Its navigation started, or something took its place.
    void started() { pending_ = false; }

    // The waits given in this outage, in order, as they were varied.
    const std::vector<int>& given() const { return given_; }

private:
    PaneEngine& engine_;
    bool planned_ = false;
    bool pending_ = false;
    std::vector<int> given_;
};

} // namespace mipo::platform
