#pragma once

#include "platform/PaneHistory.h"
#include "platform/PaneRequests.h"
#include "platform/PaneTries.h"
#include "platform/SameAddress.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace mipo::platform {

// What a web pane does when the site does not give the page it was asked
// for, decided apart from the web engine that carries it out. The decisions
// follow the promises and the tables kept in docs/online-pages.md ("When
// the site does not answer"): what was asked, how it failed and what comes
// next. Every row of them is a case of tests/platform/PaneFailuresTest.cpp,
// and the promises are checked after every step of the tests and of the
// simulation in tests/support/PaneSimulation.h.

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

// How a request ended that brought no page of the site.
enum class NoAnswer {
    NotSent,         // refused, or no such host: the site has nothing of it
    MayHaveArrived,  // cut off, closed unanswered, or no answer in time
    AnsweredWrongly, // the site answered, with nothing the engine can show (a redirect loop, a broken answer)
};

// The web engine's network error codes (negative) sorted by what they say
// of the site. Anything not known to have stopped before the request left,
// nor to be an answer of the site's, counts as arrived unanswered.
NoAnswer noAnswerOf(int engineError);

// The page of the program's own that a pane shows where the site gave none:
// what it says and what its button does.
enum class OwnPage {
    ComesBack,  // a page: it comes back by itself; no button
    Resending,  // the pane's form never reached the site: it goes by itself once the site is back; 重新提交 sends it now
    SendAgain,  // the site may have had the pane's form: 重新提交 sends it again, nothing else does
    GoBack,     // the site may have had a page's form: 返回上一页, to send it from its page
    NotSent,    // a page's form never reached the site: 返回上一页
    FormResult, // the answer to a form, come back to, that the engine did not keep: 返回上一页
    SiteError,  // the site answered with an error status and no page of its own, or with nothing to show; no button
};
// What the user pressed on an own page: its offer (重新提交, 返回上一页), or,
// in a pane that is not browsed, the way back it offers beside or alone.
enum class Pressed { Offer, Back };
inline constexpr int kOwnPageKinds = 7;
// The name the documents give each page.
const char* nameOf(OwnPage page);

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
// of the decisions and the simulation do them with engines of their own.
class PaneEngine {
public:
    virtual ~PaneEngine() = default;
    // A new navigation: a new entry after the one on the screen.
    virtual void load(const PaneRequest& request) = 0;
    // The way back of a pane that is not browsed, and of a pane with no
    // entry before: to the empty page, as the program's own
    // Navigate("about:blank") goes.
    virtual void leavePages() = 0;
    // The entry on the screen once more (a page, or a POST with its body).
    virtual void reload() = 0;
    // To an entry of the history.
    virtual void goTo(int entry) = 0;
    // Writes the own page over the engine's page of a failure, should that
    // be on the screen now; canGoBack: the pane has a way back from it (an
    // entry before, or the empty page in a pane that is not browsed);
    // status: the site's error status, or the engine's code of an answer it
    // cannot show (SiteError). Answers through PaneFailures::written()
    // with the write's number, once it has written it.
    virtual void writeOwnPage(OwnPage page, bool canGoBack, int status, int write) = 0;
    // A request of the program's or the user's arrived. Every address told
    // is as the program asked for it, never with the mark of a copy.
    virtual void tellLoaded(const QUrl& url) = 0;
    // A request of the program's or the user's failed: status is the site's
    // error status, the engine's (negative) code of an answer it cannot
    // show, or 0 when the site gave no answer.
    virtual void tellFailed(const QUrl& url, int status) = 0;
    // A request of the program's or the user's ended without a page to
    // show; the site sent a file for it (the panes save none).
    virtual void tellEnded(const QUrl& url) = 0;
    virtual void tellFile(const QUrl& url) = 0;
    // What the site may have of the pane's own form, for a page that must
    // know (the user band: does the site hold the login): the form, or a
    // try of it, never left the machine, said before its failure is told;
    // or a try of it goes (the own page's, or its 重新提交).
    virtual void tellFormNotSent(const QUrl& /*url*/) {}
    virtual void tellFormSentAgain(const QUrl& /*url*/) {}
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
    // Calls back once the engine has told what it had to tell by now
    // (through its own queue), never from inside this call.
    virtual void later(std::function<void()> call) = 0;
    // One line of the trace: a failure the pane told or tried.
    virtual void traced(const QString& line) = 0;
    // Looks at what the engine shows now, and answers through
    // PaneFailures::screenIs() with the check's number.
    virtual void checkScreen(int check) = 0;
};

// The decisions for one pane. The pane tells it what the program, the user
// and the engine do, in the order they happen; it answers through the
// engine above, and with the values its calls return.
class PaneFailures {
public:
    static int plainWaitMs(int retry) { return PaneTries::plainWaitMs(retry); }

    explicit PaneFailures(PaneEngine& engine);

    // A pane that shows a status (the user band) is not browsed: back and
    // forward do nothing there but its one way back.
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
    // let a page's navigation and a move already. The engine names an entry
    // (movingTo): the one a move goes to (a move that neither the menu nor
    // the pane asked for goes there, by default to the one before), else
    // the one on the screen, which a reload loads again and a new page
    // comes after.
    bool starts(const QUrl& url, Start how, std::optional<int> movingTo = std::nullopt);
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
    // end told while the engine loads another navigation is a page's before
    // it: it takes its place in the history and is not told. One told
    // before the engine's reports caught up with the navigation's start is
    // kept, and counts for it once they have, when it can only be its own.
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
    // The wait before asking again is over.
    void retryDue();
    // The engine's page of a failure is on the screen (hidden, to be
    // written over with the own page), at an address and an entry.
    void errorPageReady(const End& where);
    // The engine wrote the own page of the given write, at an entry of a
    // history of count entries.
    void written(int write, int entry, int count);
    // What the engine shows, as a check found it once all was told: a page
    // (of the site, or the empty page), or its page of a failure, with the
    // own page of that write over it (0: none).
    enum class Shows { Page, FailurePage };
    void screenIs(int check, const End& where, Shows shows, int write);

    // What the engine calls its codes for a navigation stopped for a newer
    // one, one the pane blocked, and a form's answer it did not keep.
    static constexpr int kAborted = -3;
    static constexpr int kBlocked = -20;
    static constexpr int kCacheMiss = -400;

    // For whoever shows the pane's state.
    std::optional<OwnPage> ownPage() const { return own_ ? std::optional(own_->page) : std::nullopt; }
    bool retryPlanned() const { return tries_.planned(); }
    // Whether the pane holds a form's body (and a password in it).
    bool holdsForm() const;
    // What the pane holds and waits for, in a line, for the tests' logs.
    QString state() const;
    // Nothing under way, asked for, or kept to count later.
    bool settled() const;
    // Every request of the program's or the user's has been told how it
    // ended, or another took its place.
    bool allTold() const { return requests_.allTold(); }
    // The first promise of the pane's (docs/online-pages.md, "What a pane
    // promises") that its state breaks now, in a line; none when it keeps
    // them all. The tests ask after every event.
    std::optional<QString> brokenPromise() const;

    // An address as the program asked for it, without the mark the pane
    // gives its copy of an unanswered request.
    static QUrl asAsked(const QUrl& url);

    // The decisions themselves, without a pane.
    // The own page for a request that got no answer.
    static OwnPage ownPageFor(Asked asked, NoAnswer how);
    // Whether the pane asks again by itself in place of that page.
    static bool asksAgain(OwnPage page);
    // Whether the request is asked for again from that page, in its place.
    static bool triesAgain(OwnPage page);
    // Whether that page offers to send the pane's own form: the only place
    // the pane holds a form's body.
    static bool offersForm(OwnPage page);

private:
    struct Navigation {
        PaneRequest request; // its address as the engine spells it
        Asked asked = Asked::Page;
        Way way = Way::New;
        int entry = -1;       // the entry it goes to (a new page's: after the one it starts from)
        int id = 0;           // the request of the program's or the user's it carries out, or tries again
        bool told = true;     // the program's or the user's request, not the pane's try
        bool standIn = false; // the blocked copy of a request the site left unanswered
        bool blocked = false; // that copy was kept from leaving
        bool mayPost = false; // a form's body may leave with it
        bool refused = false; // it carried a form's body nobody asked to send
    };
    // The page shown for a navigation; the pane's own form (Asked::Form) is
    // held in it, body, header lines and password, and nowhere else.
    struct Shown {
        OwnPage page;
        Navigation navigation;
        int status = 0;
        int write = 0;       // the number of its latest write
        int entry = -1;      // where it stands, as far as it is known
        bool placed = false; // written there: where it stands is known
    };
    // The blocked copy to come: the pane's own next navigation of its way.
    struct Copy {
        Shown shown;
        Start start;
        int asks;   // the program's requests by then: one asked later takes the copy's place
        int number; // a new page's copy carries it as its mark
    };
    // A request of the program's the pane asked the engine to load, with its number.
    struct Load {
        PaneRequest request;
        int id = 0;
    };
    // An end the engine told before its reports caught up with the start
    // of the navigation under way.
    struct KeptEnd {
        enum { Loaded, SiteError, Failed, WithoutPage } kind;
        End end;
        int code = 0;
    };

    // The site answered the navigation under way, at an entry of a history
    // of count entries: what it was.
    std::optional<Navigation> siteAnswered(int entry, int count);
    // The number a copy's address carries, if it is one.
    static std::optional<int> copyMarkOf(const QUrl& url);
    // The navigation that starts is the blocked copy to come.
    bool isCopy(Start how, std::optional<int> movingTo) const;
    // The end of a request of the program's that never showed its start:
    // told as arrived, and true, when it is one.
    bool endedUnseen(const End& end);
    // The end is not the navigation under way's: it is kept when it may be.
    bool endedEarlier(const KeptEnd& end);
    void caughtUp(int start);
    // The navigation under way was kept from leaving (the copy that stands
    // in for a request the site left unanswered, or a form's body nobody
    // asked to send): it failed, as it had to, whatever the engine tells.
    void copyBlocked();
    // Nothing of the pane's own is on its way that a try would overtake.
    bool tryMayGo() const { return !under_ && !tries_.pending(); }
    void goBack();
    // A move asked for that the engine does not start is no longer waited for.
    void awaitMove();
    void fail(const Navigation& navigation, NoAnswer how);
    void answeredWrongly(const End& end, int engineError);
    // Shows the page in place of the navigation, and asks again when the
    // page says so.
    void show(OwnPage page, const Navigation& navigation, int status = 0, std::optional<int> entry = std::nullopt);
    // Has the engine write the own page over its page of the failure.
    void write();
    // Asks for the own page's request again, in its place; byTheUser: the
    // user pressed for it, which a form the site may have had needs.
    void askAgain(bool byTheUser = false);
    // The navigation under way ended with nothing to show; the site sent a file.
    void endWithoutPage(bool file);
    // The engine's page of a failure the pane heard nothing of is on the
    // screen: comes-back stands in for it.
    void standInForBarePage();
    // Once everything the pane waited for is told, it has the engine look
    // at what it shows: the page the pane's state says is there, or not.
    void checkScreenOnceSettled();
    // Around each event of the engine's: a check once it is dealt with.
    class Event {
    public:
        explicit Event(PaneFailures& pane)
            : pane_(pane)
        {
            ++pane_.events_;
            ++pane_.depth_;
        }
        ~Event()
        {
            if (--pane_.depth_ == 0)
                pane_.checkScreenOnceSettled();
        }
        Event(const Event&) = delete;
        Event& operator=(const Event&) = delete;

    private:
        PaneFailures& pane_;
    };
    // Once nothing else is on its way, the engine's page of a failure the
    // pane heard nothing of gets the own page standing there, or comes-back.
    void settleBarePage();
    // The own page goes, with its tries and whatever it held (a form's
    // body, a password in it).
    void dropOwnPage();
    // The own page stands for a request the site did not answer (the
    // site's error is an answer: its page is one like any other).
    bool ownPageStandsIn() const;
    // The entry a failure of the navigation stands at, as far as it is known.
    int entryOf(const Navigation& navigation) const;
    bool canGoBackFrom(int entry) const;
    void record(int entry, int count, PaneHistory::Entry what);
    // A page before the navigation under way ended, at the entry the
    // engine shows now.
    void pageBefore(const End& end, bool siteError = false);
    // The end kept is no longer the navigation under way's to count.
    void dropKept();
    // The program's requests before `through` are replaced by a later one.
    void dropAsked(std::deque<Load>::iterator through);
    // Tells the navigation's request that it failed: false when a handler
    // of it sent the pane elsewhere.
    bool tell(const Navigation& navigation, int status, bool triesFollow = false);
    void trace(const QString& what, const QUrl& url) const;

    PaneEngine& engine_;
    PaneHistory history_;
    PaneTries tries_;
    bool browsable_ = true;
    // The loads the pane asked the engine for whose navigation has not
    // started, in order.
    std::deque<Load> asked_;
    // Every request the program asked for, to see whether a handler of a
    // failure asked for one.
    int asks_ = 0;
    PaneRequests requests_;
    std::optional<Navigation> under_;
    std::optional<Shown> own_;
    int writes_ = 0;
    int copies_ = 0;
    // The blocked copy to come of a request the site left unanswered, and
    // the page it stands for.
    std::optional<Copy> standIn_;
    std::optional<KeptEnd> kept_;
    // The engine's page of a failure the pane has heard nothing of, and the
    // comes-back that stands in for it once it is written there.
    std::optional<End> bare_;
    std::optional<Shown> standingIn_;
    // Events told, the depth of the one being dealt with, and the events
    // told by the last check of the screen.
    int events_ = 0;
    int depth_ = 0;
    int checked_ = -1;
    // The entry a move the pane or its menu asked for goes to, and the
    // pane's way to the empty page, asked for and not yet under way.
    std::optional<int> moveTo_;
    bool leaving_ = false;
    // The user agreed to send a form's answer's form again: its reload may post.
    bool resendAgreed_ = false;
    // The user asked for the own page's form to go again.
    bool userAsked_ = false;
    // The last request told to have ended without a page, until the next
    // navigation starts: a file the engine names later is told for it.
    std::optional<QUrl> endedTold_;
    bool backFromNoPage_ = false;
    // The reload asked for as the copy of a request left unanswered, which
    // another navigation overtook before the engine started it.
    bool staleReload_ = false;
};

} // namespace mipo::platform
