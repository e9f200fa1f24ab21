/*
 * Defines the test scenarios and the site addresses they use, and steps through a scenario's steps
 * against whatever engine callbacks a test supplies. Scenarios are built once into a static list,
 * so findScenario's pointers and a ScenarioSteps' reference into it stay valid for the program's
 * life. ScenarioSteps keeps the index of the next step plus two pending states: a report kind it
 * waits for, or a running timer. take() does one step and, from the following step's When, arms
 * the timer or the wait. The test calls progress() for first, same-turn and settled steps, heard()
 * with each engine report, and done() to learn when all are taken.
 */
#include "support/EngineScenarios.h"

namespace mipo::testing {

namespace {

using Do = Step::Do;
using When = Step::When;
using Kind = platform::EngineReport::Kind;

// Builds a Step in its field order (what, path, when, ms, on); with the defaults the step comes
// once the page is at rest, and `on` matters only when `when` is OnReport.
Step step(Do what, const QString& path, When when = When::Settled, int ms = 0, Kind on = Kind::Ended)
{
    return {what, path, when, ms, on};
}
Step load(const QString& path, When when = When::Settled, int ms = 0)
{
    return step(Do::Load, path, when, ms);
}
// A load that comes once the first report of kind `on` arrives after the step before, then ms
// later; the failure scenarios use it to load /a on Ended or on ErrorPageReady.
Step loadOn(const QString& path, Kind on, int ms = 0)
{
    return step(Do::Load, path, When::OnReport, ms, on);
}

// Every path used here is one of siteAddresses(), except the empty path of the Reload, Back, Stop,
// Blank and Write steps. A trailing true sets endsOnFailure. A scenario's first step is taken at
// once by progress() whatever its When.
QList<Scenario> makeScenarios()
{
    const QString p = QStringLiteral("/p");
    const QString a = QStringLiteral("/a");
    const QString b = QStringLiteral("/b");
    const QString login = QStringLiteral("/login");
    const QString refused = QStringLiteral("/refused");
    QList<Scenario> all{
        // A page asked while one that stalls is under way.
        {QStringLiteral("stall-then-page-same-turn"), {load(QStringLiteral("/stall")), load(a, When::SameTurn)}},
        {QStringLiteral("stall-then-page-10ms"), {load(QStringLiteral("/stall")), load(a, When::After, 10)}},
        {QStringLiteral("stall-then-page-100ms"), {load(QStringLiteral("/stall")), load(a, When::After, 100)}},
        // Several loads in one turn.
        {QStringLiteral("a-b-a-same-turn"), {load(p), load(a), load(b, When::SameTurn), load(a, When::SameTurn)}},
        {QStringLiteral("a-a-same-turn"), {load(p), load(a), load(a, When::SameTurn)}},
        // A form while the page before loads: its picture, or the page itself.
        {QStringLiteral("form-while-picture-loads"),
         {load(QStringLiteral("/loading")), step(Do::Post, login, When::OnReport, 100, Kind::Leaves)}},
        {QStringLiteral("form-while-page-asked"), {load(QStringLiteral("/slow")), step(Do::Post, login, When::After, 20)}},
        // A failure, then a page: as it is told, as its page is ready.
        {QStringLiteral("failure-then-page-at-once"), {load(refused), loadOn(a, Kind::Ended)}},
        {QStringLiteral("failure-then-page-on-ready"), {load(refused), loadOn(a, Kind::ErrorPageReady)}},
        // A form 15-45 ms after the engine's page of a failure is there.
        {QStringLiteral("failure-then-form-15ms"),
         {load(refused), step(Do::Post, login, When::OnReport, 15, Kind::ErrorPageReady)}},
        {QStringLiteral("failure-then-form-30ms"),
         {load(refused), step(Do::Post, login, When::OnReport, 30, Kind::ErrorPageReady)}},
        {QStringLiteral("failure-then-form-45ms"),
         {load(refused), step(Do::Post, login, When::OnReport, 45, Kind::ErrorPageReady)}},
        // Answers that are no page.
        {QStringLiteral("no-content"), {load(p), load(QStringLiteral("/204"))}},
        {QStringLiteral("file"), {load(p), load(QStringLiteral("/file"))}},
        {QStringLiteral("site-error"), {load(p), load(QStringLiteral("/502"))}},
        {QStringLiteral("redirect"), {load(QStringLiteral("/moved"))}},
        {QStringLiteral("redirect-loop"), {load(QStringLiteral("/loop"))}, true},
        {QStringLiteral("refused"), {load(refused)}, true},
        {QStringLiteral("closed"), {load(QStringLiteral("/closed"))}, true},
        {QStringLiteral("blocked"), {load(QStringLiteral("/blocked"))}, true},
        {QStringLiteral("declined"), {load(p), load(QStringLiteral("/declined"))}},
        // A page, then 5-10 ms later something that gives no page.
        {QStringLiteral("page-then-file-5ms"), {load(a), load(QStringLiteral("/file"), When::After, 5)}},
        {QStringLiteral("page-then-file-10ms"), {load(a), load(QStringLiteral("/file"), When::After, 10)}},
        {QStringLiteral("page-then-204-5ms"), {load(a), load(QStringLiteral("/204"), When::After, 5)}},
        {QStringLiteral("page-then-204-10ms"), {load(a), load(QStringLiteral("/204"), When::After, 10)}},
        {QStringLiteral("page-then-502-5ms"), {load(a), load(QStringLiteral("/502"), When::After, 5)}},
        {QStringLiteral("page-then-502-10ms"), {load(a), load(QStringLiteral("/502"), When::After, 10)}},
        // The history, the reload and the stop.
        {QStringLiteral("back-during-load"),
         {load(a), load(b), load(QStringLiteral("/slow")), step(Do::Back, {}, When::After, 30)}},
        {QStringLiteral("reload-during-failure"), {load(refused), step(Do::Reload, {})}, true},
        {QStringLiteral("reload-form-answer"), {load(p), step(Do::Post, login), step(Do::Reload, {})}},
        {QStringLiteral("back-to-form-answer"), {load(p), step(Do::Post, login), load(a), step(Do::Back, {})}},
        {QStringLiteral("stop-during-load"), {load(p), load(QStringLiteral("/stall")), step(Do::Stop, {}, When::After, 30)}},
        {QStringLiteral("blank-during-load"), {load(QStringLiteral("/stall")), step(Do::Blank, {}, When::After, 10)}},
        // The own page written over the engine's page of a failure.
        {QStringLiteral("own-page-written"), {load(refused), step(Do::Write, {}, When::OnReport, 0, Kind::ErrorPageReady)}, true},
        // A page's own navigation as it loads.
        {QStringLiteral("page-script-goes"), {load(p), load(QStringLiteral("/script"))}},
        {QStringLiteral("page-form-goes"), {load(p), load(QStringLiteral("/formgo"))}},
        // A page's own navigation once it is there.
        {QStringLiteral("page-link"), {load(p), step(Do::Link, a)}},
        {QStringLiteral("page-form"), {load(p), step(Do::Form, login)}},
    };
    return all;
}

} // namespace

// Built once, on the first call, and never changed; each path appears once, so answerOf's first
// match is the only one.
const QList<Address>& siteAddresses()
{
    static const QList<Address> addresses{
        {QStringLiteral("/p"), Answer::Page},
        {QStringLiteral("/a"), Answer::Page},
        {QStringLiteral("/b"), Answer::Page},
        {QStringLiteral("/login"), Answer::Page},
        {QStringLiteral("/slow"), Answer::SlowPage},
        {QStringLiteral("/loading"), Answer::LoadingPage},
        {QStringLiteral("/stall"), Answer::Stall},
        {QStringLiteral("/refused"), Answer::Refuse},
        {QStringLiteral("/closed"), Answer::Close},
        {QStringLiteral("/204"), Answer::NoContent},
        {QStringLiteral("/file"), Answer::File},
        {QStringLiteral("/502"), Answer::SiteError},
        {QStringLiteral("/loop"), Answer::Loop},
        {QStringLiteral("/moved"), Answer::Redirect},
        {QStringLiteral("/script"), Answer::ScriptGoes},
        {QStringLiteral("/formgo"), Answer::FormGoes},
        {QStringLiteral("/blocked"), Answer::Blocked},
        {QStringLiteral("/declined"), Answer::Declined},
    };
    return addresses;
}

// A linear search over siteAddresses(); an empty path, as Reload or Back steps carry, or any other
// unknown path gives nullopt.
std::optional<Answer> answerOf(const QString& path)
{
    for (const Address& address : siteAddresses()) {
        if (address.path == path)
            return address.answer;
    }
    return std::nullopt;
}

const QList<Scenario>& engineScenarios()
{
    static const QList<Scenario> scenarios = makeScenarios();
    return scenarios;
}

// Returns a pointer into the static list, or nullptr for an unknown name; names must match
// exactly, case included.
const Scenario* findScenario(const QString& name)
{
    for (const Scenario& s : engineScenarios()) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

QString actName(Step::Do what)
{
    switch (what) {
    case Do::Load: return QStringLiteral("load");
    case Do::Post: return QStringLiteral("post");
    case Do::Reload: return QStringLiteral("reload");
    case Do::Back: return QStringLiteral("back");
    case Do::Stop: return QStringLiteral("stop");
    case Do::Blank: return QStringLiteral("blank");
    case Do::Write: return QStringLiteral("write");
    case Do::Link: return QStringLiteral("link");
    case Do::Form: return QStringLiteral("form");
    }
    // Reached only for a value outside the enumerators, since every case returns; it yields an
    // empty name.
    return {};
}

// Only a reference to the scenario is kept, so the scenario must outlive this object; entries of
// engineScenarios() do.
ScenarioSteps::ScenarioSteps(const Scenario& scenario, Engine engine)
    : scenario_(scenario)
    , engine_(std::move(engine))
{
}

void ScenarioSteps::heard(platform::EngineReport::Kind kind)
{
    // Act reports are ignored even when waited for, since engine_.take reports Act first when it
    // does a step; a report of another kind, or one that arrives while nothing is waited for,
    // changes nothing.
    if (!waitingFor_ || *waitingFor_ != kind || kind == platform::EngineReport::Kind::Act)
        return;
    waitingFor_.reset();
    const Step& step = scenario_.steps[next_];
    // With ms 0 the step is taken inside this call, in the same turn as the report. Otherwise a
    // timer takes it, and meanwhile neither waitingFor_ nor timed_ is set. The timer captures
    // this, so the object must outlive it. Example: failure-then-form-30ms waits for
    // ErrorPageReady, then posts /login 30 ms later.
    if (step.ms == 0)
        take();
    else
        engine_.after(step.ms, [this] { take(); });
}

// Call it at the start and whenever the page may have come to rest; it stops at the first step
// whose moment has not come, and must be called again later.
void ScenarioSteps::progress()
{
    while (next_ < scenario_.steps.size() && !waitingFor_ && !timed_) {
        const Step& step = scenario_.steps[next_];
        // The first step (next_ 0) is taken whatever its When. A later Settled step waits until
        // atRest() is true, and only the caller's next progress() call takes it.
        if (next_ > 0 && step.when == Step::When::Settled && !engine_.atRest())
            return;
        // After and OnReport steps are taken only by a timer or by heard(), never here; this also
        // covers the stretch where heard() has cleared the wait but its timer still runs.
        if (next_ > 0 && step.when != Step::When::Settled && step.when != Step::When::SameTurn)
            return;
        take();
    }
}

// True only once the last step is taken; take() arms neither a timer nor a wait after the last
// step.
bool ScenarioSteps::done() const
{
    return next_ >= scenario_.steps.size() && !waitingFor_ && !timed_;
}

void ScenarioSteps::take()
{
    // next_ advances before the step is done, so the look-ahead below sees the following step;
    // timed_ is cleared because any timer that led here has fired.
    const Step& step = scenario_.steps[next_++];
    timed_ = false;
    engine_.take(step);
    // The last step sets nothing up, so done() becomes true.
    if (next_ >= scenario_.steps.size())
        return;
    const Step& following = scenario_.steps[next_];
    // After arms a timer and OnReport arms a wait for its kind, and either one stops progress().
    // SameTurn and Settled set nothing and are left to the next progress() call, even when this
    // step came from a timer. Example: stall-then-page-10ms loads /stall and arms 10 ms, and the
    // timer then loads /a.
    if (following.when == Step::When::After) {
        timed_ = true;
        engine_.after(following.ms, [this] { take(); });
    } else if (following.when == Step::When::OnReport) {
        waitingFor_ = following.on;
    }
}

} // namespace mipo::testing
