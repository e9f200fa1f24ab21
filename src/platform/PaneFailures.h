#pragma once

#include "platform/SameAddress.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <deque>
#include <optional>
#include <vector>

namespace mipo::platform {

// What a web pane does when the site does not give the page it was asked
// for, decided apart from the web engine that carries it out. The decisions
// follow one table of cases, kept in docs/online-pages.md ("When the site
// does not answer"): what was asked, how it failed and what comes next.
// Every row of it is a case of tests/platform/PaneFailuresTest.cpp.

// What a request asks of the site.
enum class Asked {
    Page,     // a GET: asking again changes nothing at the site
    Form,     // a POST the pane sent itself and holds, body and header lines (the login)
    PageForm, // a POST a page sent: its body stays with the engine
};

// How a navigation reaches its place in the pane's history.
enum class Way {
    New,    // a new entry after the one on the screen
    Reload, // the entry on the screen
    Move,   // another entry of the history (back, forward)
};

// How a request ended that got no answer from the site.
enum class NoAnswer {
    NotSent,        // refused, or no such host: the site has nothing of it
    MayHaveArrived, // cut off, closed unanswered, or no answer in time
};

// The web engine's network error codes (negative) sorted by whether the
// request can have reached the site. Anything not known to have stopped
// before the request left counts as arrived.
NoAnswer noAnswerOf(int engineError);

// The page of the program's own that a pane shows where the site gave none:
// what it says and what its one button does.
enum class OwnPage {
    ComesBack,     // a page: it comes back by itself; no button
    SendsWhenBack, // the pane's form never reached the site: it goes by itself once the site is back; 重新提交 sends it now
    SendAgain,     // the site may have had the pane's form: 重新提交 sends it again, nothing else does
    GoBack,        // the site may have had a page's form: 返回上一页, to send it from its page
    NotSent,       // a page's form never reached the site: 返回上一页
    FormResult,    // the answer to a form, come back to, that the engine did not keep: 返回上一页
    SiteError,     // the site answered with an error status and no page of its own; no button
};
// What the user pressed on an own page: its offer (重新提交, 返回上一页), or,
// on a form's page in a pane that is not browsed, the way back beside it.
enum class Pressed { Offer, Back };
inline constexpr int kOwnPageKinds = 7;

// A request as the pane asks it: a GET, or a POST with its body and header
// lines ("Name: value", each ended by CR LF).
struct PaneRequest {
    QUrl url;
    std::optional<QByteArray> body; // a POST when set
    QByteArray headers;

    // The header lines as name and value.
    QList<QPair<QByteArray, QByteArray>> headerPairs() const;
};

// What the decisions are carried out with: the engine's calls, the pane's
// signals, its timers. WebEnginePane does them with Qt WebEngine; the tests
// of the decisions record them.
class PaneEngine {
public:
    virtual ~PaneEngine() = default;
    // A new navigation: a new entry after the one on the screen.
    virtual void load(const PaneRequest& request) = 0;
    // The way back of a pane that is not browsed: to the empty page it
    // started from, as the program's own Navigate("about:blank") goes.
    virtual void leavePages() = 0;
    // The entry on the screen once more (a page, or a POST with its body).
    virtual void reload() = 0;
    // To an entry of the history.
    virtual void goTo(int entry) = 0;
    // The own page over the engine's page of the failure, once that is
    // there; canGoBack: the pane has a way back from it (an entry before, or
    // the empty page before the first in a pane that is not browsed).
    // status: the site's error status (SiteError).
    virtual void showOwnPage(OwnPage page, bool canGoBack, int status) = 0;
    // A request of the program's or the user's arrived.
    virtual void tellLoaded(const QUrl& url) = 0;
    // A request of the program's or the user's failed: status is the site's
    // error status, 0 when the site gave no answer.
    virtual void tellFailed(const QUrl& url, int status) = 0;
    // A request of the program's or the user's ended without a page to
    // show; the site sent a file for it (the panes save none).
    virtual void tellEnded(const QUrl& url) = 0;
    virtual void tellFile(const QUrl& url) = 0;
    // The pane asks again after ms (a wait set before goes); or not.
    virtual void retryIn(int ms) = 0;
    virtual void stopRetry() = 0;
    // The wait for the site's answer to the navigation that starts now; or
    // no wait, as the navigation ended.
    virtual void waitForAnswer(bool wait) = 0;
    // A random number from 0 up to 1 that varies a retry's wait.
    virtual double draw() = 0;
    // The user asked to load a form's answer again, which sends the form
    // again: true when they agree.
    virtual bool resendAgreed() = 0;
};

// The decisions for one pane. The pane tells it what the program, the user
// and the engine do, in the order they happen; it answers through the
// engine above, and with the values its calls return.
class PaneFailures {
public:
    // The pane's own waits before it asks again: kFirstWaitMs, doubling up
    // to kLongestWaitMs, each varied by up to a fifth either way so that the
    // panes of many users do not come back in step.
    static constexpr int kFirstWaitMs = 5000;
    static constexpr int kLongestWaitMs = 60000;
    // The wait before the given retry of an outage (0 for the first), before
    // its variation.
    static int plainWaitMs(int retry);

    explicit PaneFailures(PaneEngine& engine);

    // A pane that shows a status (the user band) is not browsed: back and
    // forward do nothing there but the own page's way back.
    void setBrowsable(bool browsable) { browsable_ = browsable; }
    bool browsable() const { return browsable_; }

    // The program asks (Navigate, NavigatePost), once BeforeNavigate2 let it.
    void ask(const PaneRequest& request);
    // The program's Refresh: a page is asked again, a form never sent.
    void refresh();

    // The user, from the pane's menu: true when the engine may go ahead.
    bool reloadAsked();
    bool moveAsked(int entry);
    // A button of the own page.
    void offerTaken(Pressed pressed = Pressed::Offer);
    // In a pane that is not browsed, the way back asked for by the page on
    // the screen itself (its script or a link) or by the pane's menu: as
    // its own page's way back, to the empty page the pane started from.
    void wayBackAsked();
    // The pane is on the screen again.
    void shown();

    // The engine's navigation of the main frame, as its type says.
    enum class Start { Typed, PageNavigation, Reload, Move, Redirect };
    // Before a navigation starts: whether the pane refuses it, lets it go
    // once BeforeNavigate2 has let it (a page's own navigation, a move), or
    // lets it go (the program's, a reload, a redirect, the pane's copies).
    enum class Screen { Refuse, Ask, Go };
    Screen screen(Start how) const;
    // A navigation starts: true when the pane lets it. BeforeNavigate2 has
    // let a page's navigation and a move already. A move that neither the
    // menu nor the pane asked for goes to the entry the engine names
    // (movingTo), by default the one before.
    bool starts(const QUrl& url, Start how, std::optional<int> movingTo = std::nullopt);
    // The engine tells what happens in the order it happened, but it tells
    // of a navigation's end later than it starts the next one. Each start
    // the pane lets go has a number (starts() returns it through
    // lastStart()); once the engine's reports have caught up with it (the
    // pane learns so through the engine's own queue), ends count for it.
    int lastStart() const { return starts_; }
    void caughtUp(int start);
    // A main-frame request leaves the machine: whether the pane blocks it,
    // and the header lines it goes with.
    struct Leaving {
        bool block = false;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    Leaving leaves(const QUrl& url, bool post);
    // How the engine tells of the end of a navigation: its address, the
    // entry of the history on the screen and the history's length, and
    // whether it still loads something else, started after what ended.
    struct End {
        QUrl url;
        int entry = -1;
        int count = 0;
        bool stillLoading = false;
    };
    // The navigation under way ended: its page arrived; the site answered
    // with an error status; the engine gave up with one of its error codes;
    // or nothing came to show (a file, no content, or it was stopped). An
    // end told before the engine caught up with the start of the navigation
    // under way, or while it loads another, is a page's before it: it takes
    // its place in the history and is not told.
    void loaded(const End& end);
    void siteError(const End& end, int status);
    void failed(const End& end, int engineError);
    void endedWithoutPage(const End& end);
    // The site sent a file for a navigation of the pane, which the engine
    // does not show; the pane saves none.
    void fileArrived(const QUrl& url);
    // The wait for the answer is over; arrived: a page of the site is there
    // already, still loading its parts, where the engine says.
    void answerDue(const std::optional<End>& arrived);
    // The copy that leaves() blocked has failed, as it must (the engine
    // does not always tell of it).
    void copyBlocked();
    // The wait before asking again is over.
    void retryDue();
    // The own page is on the screen, at an entry of a history of count entries.
    void placed(int entry, int count);

    // What the engine calls its codes for a navigation stopped for a newer
    // one, one the pane blocked, and a form's answer it did not keep.
    static constexpr int kAborted = -3;
    static constexpr int kBlocked = -20;
    static constexpr int kCacheMiss = -400;

    // For whoever shows the pane's state.
    std::optional<OwnPage> ownPage() const { return own_ ? std::optional(own_->page) : std::nullopt; }
    bool retryPlanned() const { return retryPlanned_; }

    // The decisions themselves, without a pane.
    // The own page for a request that got no answer.
    static OwnPage ownPageFor(Asked asked, NoAnswer how);
    // Whether the pane asks again by itself in place of that page.
    static bool asksAgain(OwnPage page);

private:
    struct Navigation {
        PaneRequest request; // its address as the engine spells it
        Asked asked = Asked::Page;
        Way way = Way::New;
        int entry = -1;       // Reload, Move: the entry it goes to
        bool told = true;     // the program's or the user's request, not the pane's try
        bool standIn = false; // the blocked copy of a request the site left unanswered
        bool blocked = false; // that copy was kept from leaving
    };
    // What the pane knows of an entry of its history. It holds no form: the
    // pane's own form is held only while its failure is on the screen.
    struct Entry {
        Asked asked = Asked::Page; // a form's entry is its answer's, or its failure's
        std::optional<OwnPage> failure;
    };
    // The page shown for a navigation; the pane's own form (Asked::Form) is
    // held in it, body, header lines and password, and nowhere else.
    struct Shown {
        OwnPage page;
        Navigation navigation;
        int status = 0;
    };
    // The blocked copy to come: the pane's own next navigation of its way.
    struct Copy {
        Shown shown;
        Start start;
        int asks; // the program's requests by then: one asked later takes the copy's place
    };

    // The site answered the navigation under way, at an entry of a history
    // of count entries: what it was.
    std::optional<Navigation> siteAnswered(int entry, int count);
    // The navigation that starts is the blocked copy to come.
    bool isCopy(Start how, std::optional<int> movingTo) const;
    // Takes the program's request for url, with those asked before it, off
    // the requests whose navigation has not started: whether there was one.
    bool takeAsked(const QUrl& url);
    // The end of a request of the program's that never showed its start:
    // told as arrived, and true, when it is one.
    bool endedUnseen(const End& end);
    // The end is not the navigation under way's (see End).
    bool endedEarlier(const End& end) const;
    void goBack();
    void stopTries();
    void fail(const Navigation& navigation, NoAnswer how);
    // Shows the page in place of the navigation, and asks again when the
    // page says so.
    void show(OwnPage page, const Navigation& navigation, int status = 0);
    void planRetry();
    void askAgain();
    // The own page stands for a request the site did not answer (the
    // site's error is an answer: its page is one like any other).
    bool ownPageStandsIn() const;
    // The entry a failure of the navigation stands at, as far as it is known.
    int entryOf(const Navigation& navigation) const;
    const Entry* entryAt(int entry) const;
    void record(int entry, int count, Entry what);
    bool tell(const QUrl& url, int status);

    PaneEngine& engine_;
    bool browsable_ = true;
    // Requests the program asked for whose navigation has not started.
    std::deque<PaneRequest> asked_;
    // Every request the program asked for, to see whether a handler of a
    // failure asked for one.
    int asks_ = 0;
    std::optional<Navigation> under_;
    std::optional<Shown> own_;
    // The blocked copy to come of a request the site left unanswered, and
    // the page it stands for.
    std::optional<Copy> standIn_;
    bool tryPending_ = false;
    // The entry a move the pane or its menu asked for goes to.
    std::optional<int> moveTo_;
    std::vector<Entry> entries_;
    int current_ = -1;
    // The waits given since the site last answered.
    int retries_ = 0;
    bool retryPlanned_ = false;
    // The last request told to have ended without a page, until the next
    // navigation starts: a file the engine names later is told for it.
    std::optional<QUrl> endedTold_;
    // The starts let go, and the last one the engine's reports caught up with.
    int starts_ = 0;
    int caughtUp_ = 0;
};

} // namespace mipo::platform
