#include "support/PaneSimulation.h"

#include "platform/SameAddress.h"

#include <algorithm>
#include <limits>

namespace mipo::testing {

using platform::NoAnswer;
using platform::OwnPage;
using platform::PaneEngine;
using platform::PaneFailures;
using platform::PaneRequest;
using platform::PaneTries;
using platform::Pressed;
using Start = PaneFailures::Start;

int Choices::pick(int n)
{
    // A choice of one is no choice: it takes no byte, so that a run keeps
    // its meaning when a step is taken out of it.
    if (n <= 1)
        return 0;
    if (next_ >= bytes_.size())
        return 0;
    return bytes_[next_++] % n;
}

namespace {

const QString kRoot = QStringLiteral("http://site.test");
const QUrl kBlank(QStringLiteral("about:blank"));
// How long the pane waits for the site's answer.
constexpr qint64 kAnswerMs = 15000;

QUrl page(const QString& path)
{
    return QUrl(kRoot + path);
}

bool isBlank(const QUrl& url)
{
    return url.scheme() == QLatin1String("about");
}

// What stands at an entry of the engine's history.
struct Doc {
    QUrl url;
    enum Kind { Site, Error, Blank } kind = Site;
    bool post = false; // the answer to a POST
    int serial = 0;    // which commit put it there
    int ownWrite = 0;  // the own page written over it (Error), by the write's number
    OwnPage ownPage = OwnPage::ComesBack;
};

// A navigation of the main frame, from its start to its end.
struct Nav {
    QUrl url;
    Start how = Start::Typed;
    bool post = false;
    enum Place { New, Reload, Move } place = New;
    int target = -1;
    bool left = false;
    bool stalled = false;
    bool byTimer = false; // the pane started it on its own, as its wait ran out
    bool tried = false;   // counted among the pane's tries
};

// What the pane asked the engine to do, in the order it asked.
struct Command {
    enum Kind { Load, Reload, GoTo, Link } kind;
    PaneRequest request;
    int entry = -1;
    bool byTimer = false;
    int ofPage = 0; // a reload of that page only
    int seq = 0;
};

// The site's state of the moment.
enum class Mood { Up, Refusing, Closing, Stalling, Erroring };

const char* moodName(Mood m)
{
    switch (m) {
    case Mood::Up: return "up";
    case Mood::Refusing: return "refusing";
    case Mood::Closing: return "closing unanswered";
    case Mood::Stalling: return "not answering";
    case Mood::Erroring: return "answering 502";
    }
    return "?";
}

// Where the pages of the site lead: ordinary pages, a page that sends the
// browser to itself, one that sends it elsewhere, a file, no content.
const QStringList kPaths{QStringLiteral("/a"),        QStringLiteral("/b"),     QStringLiteral("/loop?x=1"),
                         QStringLiteral("/pack.zip"), QStringLiteral("/empty"), QStringLiteral("/moved")};

} // namespace

class PaneSimulation::Sim : public PaneEngine {
public:
    Sim(Choices& choices, bool browsable)
        : choices_(choices)
        , browsable_(browsable)
        , model_(*this)
    {
        model_.setBrowsable(browsable);
    }

    std::optional<QString> run(int maxSteps)
    {
        for (int i = 0; i < maxSteps && !choices_.exhausted() && !broken_; ++i)
            step();
        // The engine and the site finish what they started; the pane's
        // waits before asking again are left to run.
        for (int i = 0; i < 4000 && !broken_ && !quiet(); ++i)
            settleStep();
        if (!broken_ && !quiet())
            broken_ = QStringLiteral("(the simulation did not come to rest)");
        return broken_;
    }

    QStringList log;

    // PaneEngine: what the decisions ask of the engine.
    void load(const PaneRequest& request) override { command({Command::Load, request, -1, byTimer_}); }
    void leavePages() override
    {
        // As the pane does it: once the handlers of what asked have returned.
        post([this] {
            log << QStringLiteral("  the pane goes to the empty page");
            navigate({kBlank, std::nullopt, {}});
        });
    }
    // The engine reloads the page on the screen as it is asked; one that a
    // later navigation replaced before the engine came to it goes with it.
    void reload() override { command({Command::Reload, {}, -1, byTimer_, index_ >= 0 ? docs_[size_t(index_)].serial : 0}); }
    void goTo(int entry) override { command({Command::GoTo, {}, entry, byTimer_}); }
    void writeOwnPage(OwnPage page, bool, int, int write) override
    {
        // The engine runs the pane's script in the page on the screen when
        // it runs it: over the engine's page of a failure only, once.
        report(
            [this, page, write] {
                if (index_ < 0 || docs_[size_t(index_)].kind != Doc::Error || docs_[size_t(index_)].ownWrite == write)
                    return;
                docs_[size_t(index_)].ownWrite = write;
                docs_[size_t(index_)].ownPage = page;
                model_.written(write, index_, int(docs_.size()));
            },
            Lag::Script);
    }
    void tellLoaded(const QUrl& url) override { log << QStringLiteral("  told: %1 arrived").arg(url.path()); }
    void tellFailed(const QUrl& url, int status) override
    {
        log << QStringLiteral("  told: %1 failed (%2)").arg(url.path()).arg(status);
    }
    void tellEnded(const QUrl& url) override { log << QStringLiteral("  told: %1 ended with no page").arg(url.path()); }
    void tellFile(const QUrl& url) override { log << QStringLiteral("  told: %1 is a file").arg(url.path()); }
    void retryIn(int ms) override { retryAt_ = now_ + ms; }
    void stopRetry() override { retryAt_.reset(); }
    void waitForAnswer(bool wait) override
    {
        if (!wait) {
            answerAt_.reset();
            return;
        }
        answerAt_ = now_ + kAnswerMs;
        answerMark_ = mark();
    }
    double draw() override { return choices_.pick(5) / 4.0; }
    bool resendAgreed() override
    {
        const bool yes = choices_.pick(2) == 1;
        log << (yes ? QStringLiteral("  the user agrees to send the form again") : QStringLiteral("  the user says no"));
        if (yes)
            ++postsAllowed_;
        return yes;
    }
    void later(std::function<void()> call) override { post(std::move(call)); }
    void traced(const QString& line) override { log << QStringLiteral("  trace: ") + line; }
    void checkScreen(int check) override
    {
        // A script in the page on the screen when it runs.
        report(
            [this, check] {
                if (index_ < 0)
                    return;
                const Doc& d = docs_[size_t(index_)];
                model_.screenIs(check, {d.url, index_, int(docs_.size()), nav_.has_value()},
                                d.kind == Doc::Error ? PaneFailures::Shows::FailurePage : PaneFailures::Shows::Page, d.ownWrite);
            },
            Lag::Script);
    }

private:
    using Option = std::pair<QString, std::function<void()>>;

    // One step: whatever may happen now, chosen.
    void step()
    {
        std::vector<Option> options;
        const auto add = [&](int weight, const QString& what, std::function<void()> f) {
            for (int i = 0; i < weight; ++i)
                options.emplace_back(what, f);
        };
        addEngineSteps(add);
        addActs(add);
        if ((retryAt_ || answerAt_) && timeMayPass())
            add(3, QStringLiteral("time passes"), [this] { timePasses(); });
        add(1, QStringLiteral("the site changes"), [this] {
            const int m = choices_.pick(7);
            mood_ = m < 3 ? Mood::Up : Mood(m - 2);
            log << QStringLiteral("  the site is %1").arg(QLatin1String(moodName(mood_)));
        });
        const Option& chosen = options[size_t(choices_.pick(int(options.size())))];
        log << chosen.first;
        chosen.second();
        log << QStringLiteral("    [%1] engine: %2").arg(model_.state(), engineState());
        check();
    }

    template <class Add> void addEngineSteps(Add add)
    {
        // The engine tells of a failure, a stop or a file as it happens,
        // before it starts anything else; the end of a page that arrived,
        // and what its pages say, may come later.
        if (!commands_.empty() && onlyLateReports() && !lateAgain())
            add(4, QStringLiteral("the engine takes the next navigation"), [this] { takeCommand(); });
        if (nav_ && !nav_->left)
            add(4, QStringLiteral("the request leaves"), [this] { leave(); });
        if (nav_ && nav_->left && !nav_->stalled)
            add(4, QStringLiteral("the site answers"), [this] { answer(mood_); });
        if (nav_ && nav_->stalled && mood_ == Mood::Up)
            add(1, QStringLiteral("the site answers late"), [this] { answer(Mood::Up); });
        if (!reports_.empty())
            add(4, QStringLiteral("the engine reports"), [this] { deliverReport(); });
        if (postedMayCome())
            add(4, QStringLiteral("a call comes through the queue"), [this] { deliverPosted(); });
    }

    template <class Add> void addActs(Add add)
    {
        const Doc* here = index_ >= 0 ? &docs_[size_t(index_)] : nullptr;
        if (browsable_) {
            add(2, QStringLiteral("the program asks for a page"), [this] {
                const QString path = kPaths[choices_.pick(int(kPaths.size()))];
                log << QStringLiteral("  %1").arg(path);
                navigate({page(path), std::nullopt, {}});
            });
        } else {
            add(1, QStringLiteral("the program asks for the empty page"), [this] { navigate({kBlank, std::nullopt, {}}); });
        }
        add(2, QStringLiteral("the program sends the login"), [this] {
            ++postsAllowed_;
            navigate(
                {page(QStringLiteral("/login")), QByteArray("u=me&p=pw"), "Content-Type: application/x-www-form-urlencoded\r\n"});
        });
        if (here && here->kind == Doc::Error)
            add(1, QStringLiteral("the program asks again for the failed page (the connection poll)"),
                [this, url = PaneFailures::asAsked(here->url)] {
                    navigate({url, std::nullopt, {}});
                });
        add(1, QStringLiteral("the program refreshes the pane"), [this] {
            allowResending();
            model_.refresh();
        });
        if (here && here->kind == Doc::Site) {
            add(2, QStringLiteral("the user follows a link"), [this] {
                const QString path = kPaths[choices_.pick(int(kPaths.size()))];
                log << QStringLiteral("  %1").arg(path);
                command({Command::Link, {page(path), std::nullopt, {}}, -1, false});
            });
            add(1, QStringLiteral("the user sends the page's form"), [this] {
                ++postsAllowed_;
                command({Command::Link, {page(QStringLiteral("/reg")), QByteArray("u=me"), {}}, -1, false});
            });
            if (!browsable_)
                add(1, QStringLiteral("the page goes back by its script"), [this] { model_.wayBackAsked(); });
        }
        if (here && here->kind == Doc::Error && here->ownWrite) {
            const OwnPage own = here->ownPage;
            if (own == OwnPage::Resending || own == OwnPage::SendAgain) {
                add(2, QStringLiteral("the user presses 重新提交"), [this] {
                    ++postsAllowed_;
                    model_.offerTaken(Pressed::Offer);
                });
            }
            if (own == OwnPage::GoBack || own == OwnPage::NotSent || own == OwnPage::FormResult)
                add(2, QStringLiteral("the user presses 返回上一页"), [this] { model_.offerTaken(Pressed::Offer); });
            else if (!browsable_ || ((own == OwnPage::Resending || own == OwnPage::SendAgain) && index_ > 0))
                add(2, QStringLiteral("the user presses 返回上一页 beside"), [this] { model_.offerTaken(Pressed::Back); });
        }
        if (here && browsable_) {
            add(1, QStringLiteral("the user reloads from the menu"), [this] {
                // The reload of the engine's page of a form's failure sends it
                // again, as the user asked, whatever the pane has heard of it.
                if (!allowResending(true) && index_ >= 0 && docs_[size_t(index_)].kind == Doc::Error
                    && docs_[size_t(index_)].post)
                    ++postsAllowed_;
                // The engine reloads the page the user sees as they ask.
                if (model_.reloadAsked())
                    command({Command::Reload, {}, -1, false, docs_[size_t(index_)].serial});
            });
            if (index_ > 0)
                add(1, QStringLiteral("the user goes back from the menu"), [this] { userMoves(index_ - 1); });
            if (index_ + 1 < int(docs_.size()))
                add(1, QStringLiteral("the user goes forward from the menu"), [this] { userMoves(index_ + 1); });
        }
        if (here && !browsable_)
            add(1, QStringLiteral("the user chooses 返回上一页 in the menu"), [this] { model_.wayBackAsked(); });
        add(1, QStringLiteral("the pane is hidden and shown again"), [this] {
            allowResending();
            model_.shown();
        });
    }

    // The pane's own form that never reached the site goes once by each
    // try: its wait, the program's Refresh, the pane shown again, the
    // menu's reload (which sends the form the site may have had, too).
    bool allowResending(bool sendAgainToo = false)
    {
        const std::optional<OwnPage> own = model_.ownPage();
        if (!(own == OwnPage::Resending || (sendAgainToo && own == OwnPage::SendAgain)))
            return false;
        ++postsAllowed_;
        return true;
    }

    void userMoves(int entry)
    {
        if (model_.moveAsked(entry))
            command({Command::GoTo, {}, entry, false});
    }

    // The program's Navigate and NavigatePost.
    void navigate(const PaneRequest& request)
    {
        if (request.body)
            log << QStringLiteral("  POST %1").arg(request.url.path());
        model_.ask(request);
    }

    // --- The engine ---------------------------------------------------

    void takeCommand()
    {
        // The engine starts each navigation the pane asks for, in order, and
        // each stops the one before.
        const Command c = commands_.front();
        commands_.pop_front();
        byTimer_ = c.byTimer;
        switch (c.kind) {
        case Command::Load:
            if (isBlank(c.request.url)) {
                // The empty page: no start the pane sees, no request.
                stopNavigation();
                commit({kBlank, Doc::Blank}, Nav::New, -1);
                tellEnd([] { return kBlank; }, 0);
                break;
            }
            start(c.request.url, Start::Typed, c.request.body.has_value(), Nav::New, -1, c.byTimer);
            break;
        case Command::Link: start(c.request.url, Start::PageNavigation, c.request.body.has_value(), Nav::New, -1, false); break;
        case Command::Reload:
            if (c.ofPage && (index_ < 0 || docs_[size_t(index_)].serial != c.ofPage))
                break;
            if (index_ >= 0 && docs_[size_t(index_)].kind == Doc::Blank)
                blankAgain(index_);
            else if (index_ >= 0)
                start(docs_[size_t(index_)].url, Start::Reload, docs_[size_t(index_)].post, Nav::Reload, index_, c.byTimer);
            break;
        case Command::GoTo:
            if (c.entry >= 0 && c.entry < int(docs_.size()) && c.entry != index_ && docs_[size_t(c.entry)].kind == Doc::Blank)
                blankAgain(c.entry);
            else if (c.entry >= 0 && c.entry < int(docs_.size()) && c.entry != index_)
                start(docs_[size_t(c.entry)].url, Start::Move, docs_[size_t(c.entry)].post, Nav::Move, c.entry, c.byTimer);
            break;
        }
        byTimer_ = false;
    }

    // The empty page again, at an entry: it starts, and arrives with no
    // request.
    void blankAgain(int entry)
    {
        const bool reload = entry == index_;
        start(kBlank, reload ? Start::Reload : Start::Move, false, reload ? Nav::Reload : Nav::Move, entry, false);
        if (!nav_ || !isBlank(nav_->url))
            return;
        commitNav(Doc::Blank);
        tellEnd([] { return kBlank; }, 0);
    }

    void start(const QUrl& url, Start how, bool post, Nav::Place place, int target, bool byTimer)
    {
        // A navigation that begins stops the one under way, whether the pane
        // then lets it start or not; the engine tells of that stop first.
        stopNavigation();
        // What the pane's page asks it as the engine starts a navigation.
        if (model_.screen(how) == PaneFailures::Screen::Refuse) {
            log << QStringLiteral("  the pane refuses it");
            return;
        }
        // The engine names the entry a move goes to, else the one on the screen.
        const int movingTo = how == Start::Move ? target : index_;
        if (!model_.starts(url, how, movingTo)) {
            log << QStringLiteral("  the pane refuses it");
            return;
        }
        nav_ = Nav{url, how, post, place, target, false, false, byTimer};
        ++startsMade_;
        log << QStringLiteral("  starts: %1%2")
                   .arg(post ? QStringLiteral("POST ") : QString(), url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    }

    // The navigation under way stops for a newer one; the engine tells so,
    // late, or not at all.
    void stopNavigation()
    {
        if (!nav_)
            return;
        const QUrl url = nav_->url;
        nav_.reset();
        switch (choices_.pick(3)) {
        case 0: tellEnd([url] { return url; }, PaneFailures::kAborted); break;
        case 1: tellStopped(url); break;
        default: log << QStringLiteral("  (its stop is never told)"); break;
        }
    }

    void leave()
    {
        Nav& n = *nav_;
        const PaneFailures::Leaving leaving = model_.leaves(n.url.adjusted(QUrl::RemoveFragment), n.post);
        n.left = true;
        if (leaving.block) {
            log << QStringLiteral("  blocked");
            // Fails at once in its place; the engine may never tell of it.
            failNavigation(PaneFailures::kBlocked, choices_.pick(3) == 0);
            return;
        }
        // A move to a form's answer asks the engine's store, not the site.
        if (n.how == Start::Move && n.post) {
            if (choices_.pick(2) == 0) {
                log << QStringLiteral("  from the engine's store");
                arrive();
            } else {
                log << QStringLiteral("  not in the engine's store");
                failNavigation(PaneFailures::kCacheMiss, false);
            }
            return;
        }
        log << QStringLiteral("  sent: %1%2").arg(n.post ? QStringLiteral("POST ") : QString(), n.url.path());
        if (n.post && --postsAllowed_ < 0 && !broken_)
            broken_ = QStringLiteral("forms: a form's body went that nobody asked to send");
        // A try is one navigation, however often the site sends it elsewhere.
        if (n.byTimer && !std::exchange(n.tried, true))
            triedAt(n);
    }

    // The waits: the pane's own tries, one after another with no act of the
    // program's or the user's between, are spaced by the waits of one
    // outage at least.
    void triedAt(const Nav&)
    {
        if (!tries_.empty()) {
            const qint64 gap = now_ - tries_.back();
            const int k = int(tries_.size());
            if (gap < PaneTries::shortestWaitMs(k) && !broken_)
                broken_ = QStringLiteral("waits: try %1 went %2 ms after the one before").arg(k).arg(gap);
        }
        tries_.push_back(now_);
    }

    void answer(Mood mood)
    {
        Nav& n = *nav_;
        n.stalled = false;
        switch (mood) {
        case Mood::Refusing:
            log << QStringLiteral("  refused");
            failNavigation(-102, false);
            return;
        case Mood::Closing:
            log << QStringLiteral("  closed unanswered");
            failNavigation(-324, false);
            return;
        case Mood::Stalling:
            log << QStringLiteral("  no answer");
            n.stalled = true;
            return;
        case Mood::Erroring: {
            const bool withPage = choices_.pick(2) == 1;
            log << (withPage ? QStringLiteral("  502 with a page of its own") : QStringLiteral("  502 with nothing"));
            const QUrl url = n.url;
            commitNav(withPage ? Doc::Site : Doc::Error);
            tellEnd([url] { return url; }, 502, true);
            return;
        }
        case Mood::Up: break;
        }
        const QString path = n.url.path();
        if (path == QLatin1String("/loop")) {
            // The engine follows the site's redirects to itself, then gives up.
            log << QStringLiteral("  redirected to itself, again and again");
            for (int i = 0; i < 20 && nav_; ++i) {
                model_.starts(n.url, Start::Redirect);
                model_.leaves(n.url, false);
            }
            failNavigation(-310, false);
        } else if (path == QLatin1String("/moved")) {
            log << QStringLiteral("  redirected to /a");
            n.url = page(QStringLiteral("/a"));
            n.post = false;
            n.left = false;
            model_.starts(n.url, Start::Redirect);
        } else if (path == QLatin1String("/pack.zip")) {
            log << QStringLiteral("  a file");
            const QUrl url = n.url;
            nav_.reset();
            // The engine names the file, and tells of the navigation's end
            // before it, after it, or not at all.
            const int order = choices_.pick(3);
            if (order == 1)
                tellStopped(url);
            report([this, url] { model_.fileArrived(url); });
            if (order == 0)
                tellStopped(url);
        } else if (path == QLatin1String("/empty")) {
            log << QStringLiteral("  no content");
            const QUrl url = n.url;
            nav_.reset();
            tellStopped(url);
        } else {
            arrive();
        }
    }

    void arrive()
    {
        const QUrl url = nav_->url;
        commitNav(Doc::Site);
        tellEnd([url] { return url; }, 0);
    }

    // The navigation under way fails with the engine's code: its page takes
    // its place (but a stopped one's); its end is told, unless `untold`.
    void failNavigation(int code, bool untold)
    {
        const QUrl url = nav_->url;
        commitNav(Doc::Error);
        if (untold) {
            log << QStringLiteral("  (its end is never told)");
            if (pendingReady_)
                report(*std::exchange(pendingReady_, std::nullopt), Lag::Script);
            return;
        }
        tellEnd([url] { return url; }, code);
    }

    void commitNav(Doc::Kind kind)
    {
        const Nav n = *nav_;
        nav_.reset();
        commit({n.url, kind, n.post}, n.place, n.target);
    }

    void commit(Doc doc, Nav::Place place, int target)
    {
        doc.serial = ++commits_;
        switch (place) {
        case Nav::New:
            docs_.resize(size_t(index_ + 1));
            docs_.push_back(doc);
            index_ = int(docs_.size()) - 1;
            break;
        case Nav::Reload:
            if (index_ < 0) {
                docs_.push_back(doc);
                index_ = 0;
            } else {
                docs_[size_t(index_)] = doc;
            }
            break;
        case Nav::Move:
            index_ = target;
            docs_[size_t(index_)] = doc;
            break;
        }
        // The engine's page of a failure says it is there once its document
        // is ready: before the failure is told, or after.
        if (doc.kind == Doc::Error) {
            const int serial = doc.serial;
            const auto ready = [this, serial] {
                // Heard only from the engine's page on the screen.
                if (index_ >= 0 && docs_[size_t(index_)].serial == serial)
                    model_.errorPageReady({docs_[size_t(index_)].url, index_, int(docs_.size()), nav_.has_value()});
            };
            if (choices_.pick(2) == 0)
                report(ready, Lag::Script);
            else
                pendingReady_ = ready;
        }
    }

    // The end of a navigation, told through the engine's reports with the
    // history as it stands when the pane hears it.
    void tellEnd(std::function<QUrl()> url, int code, bool status = false)
    {
        // The empty page has no parts to load.
        const bool arrival = code == 0 && !status && !isBlank(url());
        report(
            [this, url, code, status] {
                const PaneFailures::End end{url(), index_, int(docs_.size()), nav_.has_value()};
                if (status)
                    model_.siteError(end, code);
                else if (code == 0)
                    model_.loaded(end);
                else
                    model_.failed(end, code);
            },
            arrival ? Lag::PageEnd : Lag::None);
        if (pendingReady_)
            report(*std::exchange(pendingReady_, std::nullopt), Lag::Script);
    }
    void tellStopped(const QUrl& url)
    {
        report([this, url] { model_.endedWithoutPage({url, index_, int(docs_.size()), nav_.has_value()}); });
    }

    enum class Lag { None, Script, PageEnd };
    void report(std::function<void()> deliver, Lag lag = Lag::None)
    {
        reports_.push_back({std::move(deliver), lag, ++produced_, startsMade_});
    }
    void post(std::function<void()> call) { posted_.push_back({std::move(call), ++produced_}); }
    // A call queued comes after what the engine told, and after the
    // navigations it was asked for, before it was queued: the engine begins
    // what it is asked for before the pane's queue comes back.
    bool postedMayCome() const
    {
        return !posted_.empty() && (reports_.empty() || reports_.front().seq > posted_.front().seq)
            && (commands_.empty() || commands_.front().seq > posted_.front().seq);
    }
    void command(Command c)
    {
        c.seq = ++produced_;
        commands_.push_back(std::move(c));
    }
    // Qt runs the calls it queued, and the engine tells of a failure, before
    // a wait of seconds runs out; a page's end may come later.
    bool onlyLateReports() const
    {
        return std::all_of(reports_.begin(), reports_.end(), [](const Report& r) { return r.lag != Lag::None; });
    }
    // What a page's script says comes in a moment; only a page's end may
    // come seconds late.
    // A page's end comes late by one start at most: as the engine starts
    // another navigation after that, it stops loading the page and tells.
    bool lateAgain() const
    {
        return std::any_of(reports_.begin(), reports_.end(),
                           [this](const Report& r) { return r.lag == Lag::PageEnd && r.starts < startsMade_; });
    }
    bool timeMayPass() const
    {
        // A navigation that starts asks the network (or the engine's store)
        // at once.
        return posted_.empty() && !(nav_ && !nav_->left)
            && std::all_of(reports_.begin(), reports_.end(), [](const Report& r) { return r.lag == Lag::PageEnd; });
    }
    bool pageStillLoading() const
    {
        return nav_ || std::any_of(reports_.begin(), reports_.end(), [](const Report& r) { return r.lag == Lag::PageEnd; });
    }

    void deliverReport()
    {
        Report report = std::move(reports_.front());
        reports_.pop_front();
        report.deliver();
    }
    void deliverPosted()
    {
        std::function<void()> call = std::move(posted_.front().call);
        posted_.pop_front();
        call();
    }

    // The clock moves to the next wait that runs out (the wait for an
    // answer only, when asked), and the pane hears of it.
    void timePasses(bool answerOnly = false)
    {
        const qint64 retry =
            answerOnly ? std::numeric_limits<qint64>::max() : retryAt_.value_or(std::numeric_limits<qint64>::max());
        const qint64 answer = answerAt_.value_or(std::numeric_limits<qint64>::max());
        if (retry <= answer) {
            now_ = retry;
            retryAt_.reset();
            log << QStringLiteral("  the wait before asking again runs out (%1 s)").arg(now_ / 1000.0);
            byTimer_ = true;
            allowResending();
            model_.retryDue();
            byTimer_ = false;
        } else {
            now_ = answer;
            answerAt_.reset();
            log << QStringLiteral("  the wait for an answer runs out (%1 s)").arg(now_ / 1000.0);
            std::optional<PaneFailures::End> arrived;
            if (mark() != answerMark_)
                arrived = PaneFailures::End{docs_[size_t(index_)].url, index_, int(docs_.size()), pageStillLoading()};
            model_.answerDue(arrived);
        }
    }

    // What changes when a page arrives.
    std::pair<int, int> mark() const { return {int(docs_.size()), index_ >= 0 ? docs_[size_t(index_)].serial : 0}; }

    QString engineState() const
    {
        QStringList entries;
        for (size_t i = 0; i < docs_.size(); ++i) {
            const Doc& d = docs_[i];
            QString e = d.kind == Doc::Blank ? QStringLiteral("blank") : d.url.path();
            if (d.kind == Doc::Error)
                e += d.ownWrite ? QStringLiteral("(%1)").arg(QLatin1String(platform::nameOf(d.ownPage)))
                                : QStringLiteral("(bare)");
            entries << (int(i) == index_ ? QStringLiteral("*") + e : e);
        }
        return entries.join(QLatin1Char(' '));
    }

    // --- When every choice is made ---------------------------------------

    bool quiet() const
    {
        return commands_.empty() && !nav_ && reports_.empty() && posted_.empty() && !answerAt_ && !pendingReady_;
    }

    void settleStep()
    {
        log << QStringLiteral("(settling)");
        log << QStringLiteral("    [%1] engine: %2").arg(model_.state(), engineState());
        if (postedMayCome())
            deliverPosted();
        else if (!reports_.empty())
            deliverReport();
        else if (!commands_.empty())
            takeCommand();
        else if (nav_ && !nav_->left)
            leave();
        else if (nav_ && !nav_->stalled)
            answer(mood_ == Mood::Stalling ? Mood::Refusing : mood_);
        else if (answerAt_ || nav_) {
            if (!answerAt_) {
                // Stalled, with nobody waiting: the site gives up on it.
                answer(Mood::Closing);
            } else {
                timePasses(true);
            }
        }
        check();
    }

    // --- The promises ----------------------------------------------------

    void check()
    {
        if (broken_)
            return;
        if (const std::optional<QString> broken = model_.brokenPromise()) {
            broken_ = broken;
            return;
        }
        // An act of the program's or the user's starts the waits over.
        if (!model_.ownPage() || lastLogIsAct())
            tries_.clear();
        if (!quiet())
            return;
        // Once all is told: the pane waits for nothing the engine is not doing,
        // every request was told, and the engine's page is never left bare.
        if (!model_.settled())
            broken_ = QStringLiteral("screen: the pane waits for a navigation the engine is not carrying out");
        else if (!model_.allTold())
            broken_ = QStringLiteral("told: a request of the program's or the user's was never told how it ended");
        else if (index_ >= 0 && docs_[size_t(index_)].kind == Doc::Error
                 && (!docs_[size_t(index_)].ownWrite || !model_.ownPage()))
            broken_ = QStringLiteral("own page: the engine's hidden page of a failure stays on the screen");
        else if (index_ >= 0 && docs_[size_t(index_)].kind == Doc::Error && docs_[size_t(index_)].ownPage != *model_.ownPage())
            broken_ = QStringLiteral("own page: the screen shows %1 where the pane stands at %2")
                          .arg(QLatin1String(platform::nameOf(docs_[size_t(index_)].ownPage)),
                               QLatin1String(platform::nameOf(*model_.ownPage())));
        else if (model_.ownPage() && PaneFailures::asksAgain(*model_.ownPage())
                 && (index_ < 0 || docs_[size_t(index_)].kind != Doc::Error))
            broken_ = QStringLiteral("screen: the pane tries again for a page the screen does not show");
    }

    bool lastLogIsAct() const
    {
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->startsWith(QLatin1Char(' ')))
                continue;
            return it->startsWith(QLatin1String("the program")) || it->startsWith(QLatin1String("the user"))
                || it->startsWith(QLatin1String("the pane is hidden")) || it->startsWith(QLatin1String("the page goes back"));
        }
        return false;
    }

    Choices& choices_;
    bool browsable_;
    PaneFailures model_;
    Mood mood_ = Mood::Up;
    qint64 now_ = 0;
    std::optional<qint64> retryAt_;
    std::optional<qint64> answerAt_;
    std::pair<int, int> answerMark_;
    std::vector<Doc> docs_;
    int index_ = -1;
    int commits_ = 0;
    std::optional<Nav> nav_;
    std::deque<Command> commands_;
    // What the engine has to tell the pane, in order; the end of a page
    // that has arrived may come late, as the page loads its parts.
    struct Report {
        std::function<void()> deliver;
        Lag lag = Lag::None;
        int seq = 0;
        int starts = 0; // the navigations started before it
    };
    std::deque<Report> reports_;
    // The calls queued in Qt's event loop, in order; each comes after what
    // the engine told before it was queued.
    struct Posted {
        std::function<void()> call;
        int seq;
    };
    std::deque<Posted> posted_;
    int produced_ = 0;
    int startsMade_ = 0;
    std::optional<std::function<void()>> pendingReady_;
    bool byTimer_ = false;
    int postsAllowed_ = 0;
    std::vector<qint64> tries_;
    std::optional<QString> broken_;
};

PaneSimulation::PaneSimulation(Choices& choices, bool browsable)
    : sim_(std::make_unique<Sim>(choices, browsable))
{
}

PaneSimulation::~PaneSimulation() = default;

std::optional<QString> PaneSimulation::run(int maxSteps)
{
    return sim_->run(maxSteps);
}

const QStringList& PaneSimulation::log() const
{
    return sim_->log;
}

std::vector<uint8_t> shortestFailing(const std::vector<uint8_t>& failing, bool browsable, int maxSteps)
{
    const auto fails = [&](const std::vector<uint8_t>& bytes) {
        Choices choices(bytes);
        PaneSimulation simulation(choices, browsable);
        return simulation.run(maxSteps).has_value();
    };
    std::vector<uint8_t> best = failing;
    // Until a round finds nothing shorter or simpler (a few rounds at most).
    for (int round = 0; round < 8; ++round) {
        const std::vector<uint8_t> before = best;
        // Chunks out, the largest first, while it still fails.
        for (size_t chunk = std::max<size_t>(best.size() / 2, 1); chunk >= 1; chunk /= 2) {
            for (size_t at = 0; at + chunk <= best.size();) {
                std::vector<uint8_t> shorter = best;
                shorter.erase(shorter.begin() + long(at), shorter.begin() + long(at + chunk));
                if (fails(shorter))
                    best = std::move(shorter);
                else
                    at += chunk;
            }
        }
        // Smaller choices: the first of each where it still fails.
        for (size_t i = 0; i < best.size(); ++i) {
            for (uint8_t smaller : {uint8_t(0), uint8_t(best[i] / 2), uint8_t(best[i] - 1)}) {
                if (smaller >= best[i])
                    continue;
                std::vector<uint8_t> simpler = best;
                simpler[i] = smaller;
                if (fails(simpler)) {
                    best = std::move(simpler);
                    break;
                }
            }
        }
        if (best == before)
            break;
    }
    return best;
}

} // namespace mipo::testing
