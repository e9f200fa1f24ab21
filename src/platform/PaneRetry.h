#pragma once

#include <optional>

namespace mipo::platform {

// What a web pane asked of the site, as far as asking it again goes.
enum class RequestKind {
    Page,     // a GET: asking again changes nothing at the site
    Form,     // a POST the pane sent itself and still holds, body and all
    PageForm, // a POST a page sent: its body stays with the engine
};

// How a request ended that got no answer from the site.
enum class NoAnswer {
    NotSent,        // refused, or no such host: the site has nothing of it
    MayHaveArrived, // cut off, closed unanswered, or no answer in time
};

// The web engine's network error codes (negative; 0 for the pane's own time
// limit) sorted by whether the request can have reached the site. Anything
// not known to have stopped before the request left counts as arrived.
NoAnswer noAnswerOf(int engineError);

// What the pane's own page offers in place of a page the site did not give.
enum class Offer {
    ComesBack, // nothing to do: the page comes back by itself
    SendAgain, // one click sends the form again
    GoBack,    // one click goes back to the page with the form, to send it from there
};

// A pane's dealings with a site that does not answer. The first failure
// since the site last answered is reported, later ones are not, so that
// whoever listens hears of an outage once. Pages are asked for again after
// a growing wait (kFirstWaitMs doubling up to kLongestWaitMs, each wait
// varied by up to a fifth either way so that panes of many users do not
// come back in step); a form only when it cannot have reached the site, as
// sending it twice may do twice what the user asked once.
class PaneRetry {
public:
    static constexpr int kFirstWaitMs = 5000;
    static constexpr int kLongestWaitMs = 60000;

    struct Step {
        bool report = false;
        Offer offer = Offer::ComesBack;
        std::optional<int> waitMs; // ask again after this wait; nothing: only when the user asks
        bool operator==(const Step&) const = default;
    };

    // A request ended without the site's answer; draw is a random number
    // from 0 up to 1 for the wait's variation.
    Step failed(RequestKind kind, NoAnswer how, double draw);
    // The site answered (a page of any status arrived): the outage is over.
    void answered();
    bool inOutage() const { return outage_; }

    // The wait before the given retry of an outage (0 for the first), before
    // its variation.
    static int plainWaitMs(int retry);

private:
    bool outage_ = false;
    int retries_ = 0;
};

} // namespace mipo::platform
