#pragma once

// The scenarios the real web engine is recorded in
// (tests/platform_media/web/EngineRecordingTest.cpp) and the simulated
// engine of SimEngine.h runs: what a pane asks of the engine, and when, on
// a site whose addresses each answer one way. Only the order of what the
// engine tells in them is kept and compared, never the time.

#include "platform/EngineReports.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace mipo::testing {

// How an address of the site answers, every time it is asked.
enum class Answer {
    Page,        // a page, at once
    SlowPage,    // a page, 300 ms after the request
    LoadingPage, // a page at once, whose picture takes 400 ms
    Stall,       // the request is taken and never answered
    Refuse,      // nobody listens: the connection is refused
    Close,       // the request is taken and the connection closed unanswered
    NoContent,   // 204, no content
    File,        // a file to save, not a page (application/octet-stream)
    SiteError,   // 502 with a short page of its own
    Loop,        // a redirect to itself, without end
    Redirect,    // a redirect to /a
    ScriptGoes,  // a page whose script goes to /b as it loads
    FormGoes,    // a page whose script sends its form (a POST to /login) as it loads
    Blocked,     // a page, but the pane blocks its request as it leaves
    Declined,    // a page, but the pane declines its navigation as it is asked
};

// The site's addresses, each with how it answers: /p /a /b /login pages,
// /slow, /loading, /stall, /refused, /closed, /204, /file, /502, /loop,
// /moved, /script, /formgo, /blocked, /declined.
struct Address {
    QString path;
    Answer answer;
};
const QList<Address>& siteAddresses();
// How an address answers; nothing for an address not of the site.
std::optional<Answer> answerOf(const QString& path);

// What the pane does in one step of a scenario.
struct Step {
    enum class Do {
        Load,   // load(path), a GET
        Post,   // a POST of a form's body to path
        Reload, // the engine's reload
        Back,   // one entry back in the history
        Stop,   // the user's stop
        Blank,  // the empty page
        Write,  // writes the pane's own page over the engine's page of a failure on the screen
        Link,   // the page on the screen follows a link of its own to path (its script clicks it)
        Form,   // the page on the screen sends a form of its own to path (a POST, its script submits it)
    };
    // When the step comes.
    enum class When {
        SameTurn, // right after the step before, in the same turn of the event loop
        After,    // ms after the step before
        Settled,  // once the page is at rest (not loading, every report in)
        OnReport, // as the first report of kind `on` arrives after the step before (with ms 0: in the same turn), then ms later
    };
    Do what = Do::Load;
    QString path;
    When when = When::Settled;
    int ms = 0;
    platform::EngineReport::Kind on = platform::EngineReport::Kind::Ended;
};

struct Scenario {
    QString name;
    QList<Step> steps;
    // It ends on the engine's page of a failure.
    bool endsOnFailure = false;
};

// Every scenario, with names unique and fit for a file name.
const QList<Scenario>& engineScenarios();
const Scenario* findScenario(const QString& name);

// The name of a step's act in the recordings ("load", "post", ...).
QString actName(Step::Do what);

// Takes a scenario's steps when their moments come, over the real engine
// or the simulated one alike: the engine's side says when a report came,
// when the page may be at rest, how a timer is set and how a step is done.
class ScenarioSteps {
public:
    struct Engine {
        std::function<bool()> atRest;                             // nothing more will come of what was asked
        std::function<void(int ms, std::function<void()>)> after; // a timer
        std::function<void(const Step&)> take;                    // does the step (its Act report first)
    };
    ScenarioSteps(const Scenario& scenario, Engine engine);
    // A report of that kind came: a step waiting for it comes now, or its
    // milliseconds later.
    void heard(platform::EngineReport::Kind kind);
    // Takes every step whose moment has come.
    void progress();
    // Every step is taken.
    bool done() const;
    // The next step, counted from 1.
    qsizetype next() const { return next_ + 1; }

private:
    void take();

    const Scenario& scenario_;
    Engine engine_;
    qsizetype next_ = 0;
    std::optional<platform::EngineReport::Kind> waitingFor_;
    bool timed_ = false;
};

} // namespace mipo::testing
