#pragma once

// A web engine and a web site of the tests' own (Qt Core only) that tell a
// pane what Qt WebEngine 6.4 tells it, in the orders it was recorded
// telling them (tests/platform_media/web/recorded/, support/EngineScenarios.h),
// in the vocabulary of platform/EngineReports.h.
//
// What it promises, held to the recordings both ways in
// tests/platform/SimEngineTest.cpp (every recorded order is one it can
// give; every order it gives on a quiet machine was recorded) and, in CI,
// to the real engine (EngineRecording.EveryScenarioGivesAnOrderTheSimulationKnows):
// - Loads asked before the engine began the one before collapse to the
//   last: the others are never asked, never leave, never told.
// - A navigation that begins stops every older one whose answer has not
//   come; those are never told. One whose answer came still commits (a new
//   entry, its address on the screen), once the newer one's answer came,
//   with its end told only if the newer one is gone by then.
// - isLoading() is Qt's: set as a navigation begins with none under way
//   (only then is a start told), cleared as an end comes; the end itself
//   is told through the event loop a moment later. While it is clear
//   nothing is told of what still goes on.
// - The end of a page carries its own address; the failure of the page
//   before carries the address of the navigation that began last, with
//   the older error code, and that one then commits without a word. A page
//   told as arrived may still say it is the engine's page of a failure
//   (the failure before it, when no start was told between).
// - A page's own script or form navigation while it loads replaces its
//   history entry.
// - The user's stop ends everything at once and is told as stopped; so is
//   a navigation the pane declines, a moment later.
// - The engine's page of a failure says it is ready before the failure is
//   told, and again after each write of the pane's own page into it, once
//   its first load has ended.
// - No content and a file end with nothing committed (the address on the
//   screen goes back), the file named after the end; back or forward to a
//   form's answer fails as not kept (-400) without asking the site; a
//   reload of it sends the form again; back or forward to a page takes it
//   from the engine's store.
// - A call the pane queues comes back before anything else but a timer
//   already due; so do the engine's start and end. On a busy machine what
//   was due a while (an answer, a commit) may still come first, but never
//   the engine's own next task.
// How long things take decides what may come first (Window in
// SimEngine.cpp): the engine begins what the pane asked within 2 ms on a
// quiet machine (30 ms busy) and its request leaves as fast; the site
// answers in 5 ms (90); a document commits 10-30 ms (60) after its answer;
// the engine's page of a failure ends 18-60 ms (80) after it says it is
// ready; a slow page of the site comes after 300 ms, a slow picture after
// 400; a stalled request never. The engine's own work goes one thing at a
// time, and so does the renderer's. Whatever may come first, as far as
// those times allow, is chosen.
//
// Orders never recorded, kept apart for the pane's defensive walks
// (Options::defensive, off by default):
// - the engine's page of a failure says it is ready only after the failure
//   is told;
// - a navigation stopped by a newer one is told as stopped;
// - commits and ends of pages come whenever their times allow, not after
//   the newer navigations' requests and answers.

#include "platform/EngineReports.h"
#include "support/EngineScenarios.h"
#include "support/PaneSimulation.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace mipo::testing {

struct SimEngineOptions {
    bool defensive = false; // also the orders never recorded (see above)
    bool busy = true;       // things may take as long as on a busy machine (quiet: the times of a quiet one)
};

class SimEngine {
public:
    using Options = SimEngineOptions;
    // Every report, as it comes; the pane answers the engine's questions in
    // it: an Asked report's `accepted`, a Leaves report's `blocked`. The
    // pane may give its commands from inside.
    using Listener = std::function<void(platform::EngineReport& report)>;
    // A choice among n things (0 up to n - 1).
    using Chooser = std::function<int(int n)>;

    SimEngine(Chooser choose, Listener listener, Options options = {});
    SimEngine(Choices& choices, Listener listener, Options options = {});
    ~SimEngine();
    SimEngine(const SimEngine&) = delete;
    SimEngine& operator=(const SimEngine&) = delete;

    // --- The pane's commands, as WebEnginePane gives them to Qt ---------
    // QWebEngineView::setUrl; "about:blank" is the empty page.
    void load(const QUrl& url);
    // QWebEnginePage::load of a POST with that body.
    void post(const QUrl& url, const QByteArray& body);
    // The engine's reload of the entry on the screen.
    void reload();
    // QWebEngineHistory::goToItem (back: goTo(historyIndex() - 1)).
    void goTo(int entry);
    // The user's stop (QWebEnginePage::Stop).
    void stop();
    // The page on the screen follows a link, or sends a form, of its own.
    void pageLink(const QUrl& url);
    void pageForm(const QUrl& url, const QByteArray& body);
    // Writes the pane's own page (the write's number) over the engine's
    // page of a failure on the screen; answers whether it wrote.
    void writeOwnPage(int write, std::function<void(bool wrote)> answer);
    // Asks what the main frame shows: a Screen report answers.
    void checkScreen();
    // A call through the event loop.
    void later(std::function<void()> call);
    // A timer of the pane's: fire runs ms after now, unless stopped.
    int startTimer(qint64 ms, std::function<void()> fire);
    void stopTimer(int id);

    // --- Stepping -------------------------------------------------------
    // One thing happens, chosen among what may come first: the engine goes
    // on, the site answers, a queued call or a timer comes. False when
    // nothing ever will.
    bool step();
    // Nothing will happen but the pane's timers (and requests the site
    // never answers).
    bool quiet() const;
    // Milliseconds since the engine was made.
    qint64 now() const;

    // --- What the engine shows, as the reports sample it ----------------
    int historyIndex() const;
    int historyCount() const;
    bool isLoading() const;
    QUrl url() const;

    // --- The site ---------------------------------------------------------
    // How the site answers an address (path and query, as "/a"): as
    // siteAddresses() says, an address of none of those a page; while
    // everyPath is set, every address that way (as the stand-in's switches).
    void answerEveryRequestWith(std::optional<Answer> everyPath);
    void setAnswer(const QString& path, Answer answer);
    // What reached the site, oldest first.
    struct SiteRequest {
        QByteArray method;
        QUrl url;
        QByteArray body;
        qint64 at = 0;
    };
    const QList<SiteRequest>& siteRequests() const;
    // What the main frame shows now.
    struct Screen {
        enum class Shows { Nothing, Page, ErrorPage, OwnPage } shows = Shows::Nothing;
        QUrl url;
        int write = 0; // the own page's write
    };
    Screen screen() const;
    // The site holds a login of ours: a POST to an address ending in
    // "login" reached it (and it kept it: for a request it took and never
    // answered, a choice) after any GET of an address holding "logout".
    bool siteHoldsLogin() const;

    // What happened, a line a step.
    const QStringList& log() const;

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
};

// Runs a scenario over the simulated engine, as the recorder runs it over
// the real one, and gives the reports in order (Act reports for its steps,
// Queued for the call queued at each Asked, Screen at the end).
// stopAt: called after each report with all so far; answering false ends
// the run at once (a search that left the recorded order).
QList<platform::EngineReport> simulate(const Scenario& scenario, const SimEngine::Chooser& choose,
                                       SimEngine::Options options = {},
                                       const std::function<bool(const QList<platform::EngineReport>&)>& goOn = {});

// The orders (as orderLines) the simulated engine gives in a scenario:
// every one, exploring every choice, unless more than maxRuns runs are
// needed (then `complete` is false).
struct Explored {
    QList<QStringList> orders;
    int runs = 0;
    bool complete = true;
};
Explored exploreScenario(const Scenario& scenario, int maxRuns, SimEngine::Options options = {});

// Whether the simulated engine can give exactly that order in the
// scenario: a search over its choices that follows the order. Where it
// cannot, how far it got: the most lines of the order it gave, and what it
// gave next in their place (nothing: it stopped there).
struct Following {
    bool produced = false;
    qsizetype longest = 0;
    QStringList next;
    explicit operator bool() const { return produced; }
    // The order with the place where the simulated engine left it marked.
    QString explain(const QStringList& order) const;
};
Following canProduce(const Scenario& scenario, const QStringList& order, SimEngine::Options options = {}, int maxRuns = 200000);

} // namespace mipo::testing
