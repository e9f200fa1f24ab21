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
    ComesBack,     // nothing to do: the page comes back by itself
    SendsWhenBack, // the form never reached the site: it goes by itself once the site is back
    SendAgain,     // the site may have had the form: one click sends it again
    GoBack,        // the site may have had a page's form: one click goes back to that page
    GoBackNotSent, // a page's form never reached the site: one click goes back to that page
};

// A pane's dealings with a site that does not answer. A request the program
// or the user makes is reported when it fails; the pane's own tries of the
// same request while the site is away are not, so that whoever listens
// hears of each request once. Pages are asked for again after a growing
// wait (kFirstWaitMs doubling up to kLongestWaitMs, each wait varied by up
// to a fifth either way so that panes of many users do not come back in
// step); a form only when it cannot have reached the site, as sending it
// twice may do twice what the user asked once.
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

    // A request ended without the site's answer. askedAgain: the pane
    // asked for the same request again (its own try, or its own page's
    // button or reload), rather than the program or the user for a new one.
    // draw is a random number from 0 up to 1 for the wait's variation.
    Step failed(RequestKind kind, NoAnswer how, bool askedAgain, double draw);
    // The site answered (a page of any status arrived): the outage is over.
    void answered();

    // The wait before the given retry of an outage (0 for the first), before
    // its variation.
    static int plainWaitMs(int retry);

private:
    // The waits given since the site last answered.
    int retries_ = 0;
};

} // namespace mipo::platform
