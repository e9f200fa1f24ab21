#include "support/SimEngine.h"

#include "support/RecordedOrders.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>

namespace mipo::testing {

using platform::EngineReport;
using Kind = EngineReport::Kind;
using Navigation = EngineReport::Navigation;

namespace {

const QUrl kBlank(QStringLiteral("about:blank"));
// The engine follows a site's redirects for this many requests, then gives up.
constexpr int kRequestsBeforeLoopEnds = 20;

// How long things take, in ms after they may first happen: at least min,
// at most max on a quiet machine and busyMax on a busy one.
struct Window {
    qint64 min;
    qint64 max;
    qint64 busyMax;
};
constexpr Window kAtOnce{0, 0, 0};            // a call queued through the event loop
constexpr Window kBegin{1, 2, 30};            // from the pane's call to the engine beginning what it asked
constexpr Window kLeave{1, 2, 30};            // from the engine's question to the request leaving
constexpr Window kQuick{1, 30, 60};           // whatever else the engine does by itself
constexpr Window kCommit{10, 30, 60};         // from the answer to its document in the history
constexpr Window kSiteAnswer{1, 5, 90};       // the site's answer over the loopback
constexpr Window kErrorPageEnd{18, 60, 80};   // the end of the engine's page of a failure, after it is ready
constexpr Window kSlowPage{300, 330, 400};    // Answer::SlowPage
constexpr Window kSlowPicture{400, 430, 500}; // Answer::LoadingPage's picture

bool endsWithLogin(const QUrl& url)
{
    return url.path().endsWith(QLatin1String("login")) || url.query().contains(QLatin1String("act=login"));
}

bool isLogout(const QUrl& url)
{
    return url.toString().contains(QLatin1String("logout"));
}

} // namespace

class SimEngine::Engine {
public:
    Engine(Chooser choose, Listener listener, Options options)
        : choose_(std::move(choose))
        , listener_(std::move(listener))
        , options_(options)
    {
    }

    // --- Commands ---------------------------------------------------------

    void load(const QUrl& url)
    {
        if (url == kBlank) {
            setVisible(kBlank);
            request(newNav(kBlank, Navigation::Typed, Place::New, true));
            return;
        }
        setVisible(url);
        request(newNav(url, Navigation::Typed, Place::New));
    }

    void post(const QUrl& url, const QByteArray& body)
    {
        Nav n = newNav(url, Navigation::Typed, Place::New);
        n.post = true;
        n.body = body;
        request(std::move(n));
    }

    void reload()
    {
        if (index_ < 0)
            return;
        const Entry& e = entries_[size_t(index_)];
        Nav n = newNav(e.url, Navigation::Reload, Place::Replace, e.kind == Entry::Blank);
        n.post = e.post;
        n.body = e.body;
        request(std::move(n));
    }

    void goTo(int entry)
    {
        if (entry < 0 || entry >= int(entries_.size()) || entry == index_)
            return;
        const Entry& e = entries_[size_t(entry)];
        Nav n = newNav(e.url, Navigation::BackForward, Place::Move, e.kind == Entry::Blank);
        n.target = entry;
        n.post = e.post;
        n.body = e.body;
        // A page that arrived comes from the engine's store; a form's answer
        // is not kept there.
        n.fromStore = e.kind == Entry::Page && !e.post;
        n.notKept = e.post;
        // The history names the entry it goes to at once; the address
        // shown is the entry's on the screen, whatever was on its way.
        moveTarget_ = entry;
        moveNav_ = n.id;
        setVisible(entries_[size_t(index_)].url);
        request(std::move(n));
    }

    void stop()
    {
        log_ << QStringLiteral("  the user stops");
        const bool wasLoading = loading_;
        for (const Nav& n : navs_)
            forget(n.id);
        navs_.clear();
        moveTarget_.reset();
        if (doc_.loading) {
            doc_.loading = false;
            dropDocEvents();
        }
        if (wasLoading) {
            loading_ = false;
            const bool entry = index_ >= 0;
            if (entry)
                revertVisible();
            endUnshown(lastUrl_, {}, entry);
        } else {
            revertVisible();
        }
    }

    void pageLink(const QUrl& url) { request(newNav(url, Navigation::Link, Place::New)); }

    void pageForm(const QUrl& url, const QByteArray& body)
    {
        Nav n = newNav(url, Navigation::Form, Place::New);
        n.post = true;
        n.body = body;
        request(std::move(n));
    }

    void writeOwnPage(int write, std::function<void(bool)> answer)
    {
        schedule(Event::Script, 0, kQuick, QStringLiteral("the pane's script writes its own page"), [this, write, answer] {
            const bool wrote =
                index_ >= 0 && entries_[size_t(index_)].kind == Entry::Error && entries_[size_t(index_)].write != write;
            if (wrote) {
                entries_[size_t(index_)].write = write;
                // The written document says it is ready once the first load
                // of the engine's page has ended.
                if (doc_.loading)
                    doc_.readyAfterEnd = true;
                else
                    scheduleReady(kQuick);
            }
            if (answer)
                answer(wrote);
        });
    }

    void checkScreen()
    {
        schedule(Event::Script, 0, kQuick, QStringLiteral("the pane's script looks at the screen"), [this] {
            const Screen s = screen();
            EngineReport r = sample(Kind::Screen);
            r.url = visible_;
            r.shows = s.shows == Screen::Shows::ErrorPage ? EngineReport::Shows::ErrorPage
                : s.shows == Screen::Shows::OwnPage       ? EngineReport::Shows::OwnPage
                                                          : EngineReport::Shows::Page;
            r.write = s.write;
            tell(r);
        });
    }

    void later(std::function<void()> call)
    {
        schedule(Event::Posted, 0, kAtOnce, QStringLiteral("a queued call comes"), std::move(call));
    }

    int startTimer(qint64 ms, std::function<void()> fire)
    {
        const int id = ++timers_;
        schedule(Event::Timer, id, {ms, ms, ms}, QStringLiteral("a timer of %1 ms runs out").arg(ms), std::move(fire));
        return id;
    }

    void stopTimer(int id)
    {
        events_.erase(std::remove_if(events_.begin(), events_.end(),
                                     [id](const Event& e) { return e.type == Event::Timer && e.owner == id; }),
                      events_.end());
    }

    // --- Stepping -----------------------------------------------------------

    bool step()
    {
        const std::vector<size_t> next = candidates();
        if (next.empty())
            return false;
        const size_t at = next[size_t(next.size() == 1 ? 0 : choose_(int(next.size())))];
        Event e = std::move(events_[at]);
        events_.erase(events_.begin() + qsizetype(at));
        // As early as it may, or, what else may then come first, as late
        // as a timer that runs out meanwhile: what the engine does takes
        // long enough, now and then, for a timer to come between.
        const qint64 early = earliest(e);
        const qint64 late = std::min(latestAll(), latestOf(e));
        const bool timerAhead = std::any_of(events_.begin(), events_.end(), [early](const Event& t) {
            return t.type == Event::Timer && t.enabledAt + t.window.min > early;
        });
        now_ = options_.busy && !e.timed() && timerAhead && late > early && choose_(2) == 1 ? late : early;
        log_ << QStringLiteral("%1 ms: %2").arg(now_).arg(e.what);
        e.run();
        return true;
    }

    bool quiet() const
    {
        return std::all_of(events_.begin(), events_.end(), [](const Event& e) { return e.type == Event::Timer; });
    }

    qint64 now() const { return now_; }

    EngineReport sample(Kind kind) const
    {
        EngineReport r;
        r.kind = kind;
        r.historyIndex = moveTarget_.value_or(index_);
        r.historyCount = int(entries_.size());
        r.loading = loading_;
        r.pageUrl = visible_;
        r.atMs = now_;
        return r;
    }

    int historyIndex() const { return moveTarget_.value_or(index_); }
    int historyCount() const { return int(entries_.size()); }
    bool isLoading() const { return loading_; }
    QUrl url() const { return visible_; }

    // --- The site -----------------------------------------------------------

    void answerEveryRequestWith(std::optional<Answer> everyPath) { everyPath_ = everyPath; }
    void setAnswer(const QString& path, Answer answer) { answers_.insert(path, answer); }
    const QList<SiteRequest>& siteRequests() const { return siteRequests_; }

    Screen screen() const
    {
        Screen s;
        s.url = visible_;
        if (index_ < 0) {
            s.shows = Screen::Shows::Nothing;
            return s;
        }
        const Entry& e = entries_[size_t(index_)];
        s.shows = e.kind == Entry::Error ? (e.write ? Screen::Shows::OwnPage : Screen::Shows::ErrorPage) : Screen::Shows::Page;
        s.write = e.kind == Entry::Error ? e.write : 0;
        return s;
    }

    bool siteHoldsLogin() const { return holdsLogin_; }

    QStringList log_;

private:
    enum class Place { New, Replace, Move };
    // What the site's answer (or the engine's own) brought.
    enum class Outcome { Page, SitePage, Failure, NoContent, File };

    struct Entry {
        QUrl url;
        enum Kind { Page, Error, Blank } kind = Page;
        bool post = false;
        QByteArray body;
        int write = 0; // the pane's own page written over the engine's page of a failure
    };

    struct Nav {
        int id = 0;
        QUrl url;
        Navigation type = Navigation::Typed;
        Place place = Place::New;
        int target = -1;
        bool blank = false;
        bool post = false;
        QByteArray body;
        bool fromStore = false; // back or forward to a page the engine kept
        bool notKept = false;   // back or forward to a form's answer
        enum Phase { Requested, Begun, Left, Answered } phase = Requested;
        int requests = 0;
        Answer answer = Answer::Page;
        Outcome outcome = Outcome::Page;
        int error = 0;
        EngineReport::Domain domain = EngineReport::Domain::None;
    };

    // The document of the entry on the screen.
    struct Doc {
        int nav = 0;
        Entry::Kind kind = Entry::Page;
        QUrl url;
        Outcome outcome = Outcome::Page;
        int error = 0;
        EngineReport::Domain domain = EngineReport::Domain::None;
        bool loading = false;
        bool overtaken = false; // a newer navigation had begun as it committed
        bool endPlanned = false;
        bool readyAfterEnd = false;
    };

    struct Event {
        // The engine's own work goes in order, one thing at a time, and so
        // does the work of the page's renderer (its documents and the
        // pane's scripts); the site answers each request in its own time.
        enum Type { Engine, Site, Doc, Script, Posted, Timer } type = Engine;
        int owner = 0; // the navigation, the document's navigation or the timer
        qint64 enabledAt = 0;
        Window window{0, 0, 0};
        int seq = 0;
        QString what;
        std::function<void()> run;
        enum Waits { Nothing, NewerAnswered, AllLeft, NewerGone } waits = Nothing;
        bool timed() const { return type == Posted || type == Timer; }
        // Which queue it waits in, if any. A navigation's answer and its
        // commit (the renderer making its document) go in their own time.
        int queue() const { return type == Engine ? 1 : type == Doc || type == Script ? 2 : 0; }
    };

    // What may come first: whatever may happen before everything else
    // must have happened; of the queued calls and timers, the first only.
    std::vector<size_t> candidates() const
    {
        const qint64 latest = latestAll();
        const Event* firstTimed = nullptr;
        int firstOf[3] = {0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
        for (const Event& e : events_) {
            if (e.queue())
                firstOf[e.queue()] = std::min(firstOf[e.queue()], e.seq);
            if (e.timed()) {
                const auto key = [this](const Event& x) { return std::make_pair(earliest(x), x.seq); };
                if (!firstTimed || key(e) < key(*firstTimed))
                    firstTimed = &e;
            }
        }
        std::vector<size_t> next;
        // A call queued comes before anything else but a timer already due;
        // on a busy machine, only before the engine's own next task.
        const bool posted = std::any_of(events_.begin(), events_.end(), [](const Event& e) { return e.type == Event::Posted; });
        if (posted && !options_.busy) {
            next.push_back(size_t(firstTimed - events_.data()));
            return next;
        }
        for (size_t i = 0; i < events_.size(); ++i) {
            const Event& e = events_[i];
            if ((e.timed() && &e != firstTimed) || (e.queue() && e.seq != firstOf[e.queue()]) || waiting(e)
                || (posted && e.type == Event::Engine))
                continue;
            if (earliest(e) <= latest)
                next.push_back(i);
        }
        return next;
    }
    // A commit of a navigation that a newer one has overtaken waits for the
    // newer one's answer; the end of a page's load waits for every request
    // begun to leave, and, for a page that committed after a newer
    // navigation began, for that one to be gone. The engine takes them one
    // after the other; the pane's defensive walks may have them any time.
    bool waiting(const Event& e) const
    {
        if (e.waits == Event::Nothing || options_.defensive)
            return false;
        return std::any_of(navs_.begin(), navs_.end(), [&e](const Nav& n) {
            if (e.waits == Event::NewerGone)
                return n.id > e.owner;
            if (e.waits == Event::NewerAnswered)
                return n.id > e.owner && n.phase != Nav::Answered;
            return (n.phase == Nav::Requested || n.phase == Nav::Begun) && (e.waits == Event::AllLeft || n.id > e.owner);
        });
    }
    // The time by which something must have happened.
    qint64 latestAll() const
    {
        qint64 latest = std::numeric_limits<qint64>::max();
        for (const Event& e : events_)
            latest = std::min(latest, latestOf(e));
        return latest;
    }
    qint64 earliest(const Event& e) const { return std::max(now_, e.enabledAt + e.window.min); }
    qint64 latestOf(const Event& e) const { return e.enabledAt + (options_.busy ? e.window.busyMax : e.window.max); }

    void schedule(Event::Type type, int owner, Window window, const QString& what, std::function<void()> run)
    {
        events_.push_back({type, owner, now_, window, ++seq_, what, std::move(run)});
    }

    // Forgets what a navigation had still to do.
    void forget(int nav)
    {
        events_.erase(std::remove_if(
                          events_.begin(), events_.end(),
                          [nav](const Event& e) { return (e.type == Event::Engine || e.type == Event::Site) && e.owner == nav; }),
                      events_.end());
        if (moveNav_ == nav) {
            moveTarget_.reset();
            moveNav_ = 0;
        }
    }
    void dropDocEvents()
    {
        events_.erase(std::remove_if(events_.begin(), events_.end(), [](const Event& e) { return e.type == Event::Doc; }),
                      events_.end());
    }

    Nav newNav(const QUrl& url, Navigation type, Place place, bool blank = false)
    {
        Nav n;
        n.id = ++navCount_;
        n.url = url;
        n.type = type;
        n.place = place;
        n.blank = blank || url == kBlank;
        return n;
    }

    Nav* find(int id)
    {
        for (Nav& n : navs_) {
            if (n.id == id)
                return &n;
        }
        return nullptr;
    }

    void drop(int id)
    {
        forget(id);
        navs_.erase(std::remove_if(navs_.begin(), navs_.end(), [id](const Nav& n) { return n.id == id; }), navs_.end());
    }

    // The pane asked for a navigation: one asked before that the engine
    // has not begun goes, and this one begins shortly.
    void request(Nav n)
    {
        for (const Nav& older : std::vector<Nav>(navs_)) {
            if (older.phase == Nav::Requested) {
                log_ << QStringLiteral("  %1 is never begun").arg(older.url.toString());
                drop(older.id);
            }
        }
        if (n.place == Place::Move) {
            moveTarget_ = n.target;
            moveNav_ = n.id;
        }
        const int id = n.id;
        navs_.push_back(std::move(n));
        schedule(Event::Engine, id, kBegin, QStringLiteral("the engine begins %1").arg(navs_.back().url.toString()),
                 [this, id] { begin(id); });
    }

    // A navigation begins: it stops every other one whose answer has not
    // come, and the pane is asked.
    void begin(int id)
    {
        for (const Nav& older : std::vector<Nav>(navs_)) {
            if (older.id == id || older.phase == Nav::Answered)
                continue;
            log_ << QStringLiteral("  %1 stops, untold").arg(older.url.toString());
            drop(older.id);
            if (options_.defensive && loading_ && choose_(2) == 1) {
                log_ << QStringLiteral("  (defensive) its stop is told");
                loading_ = false;
                endUnshown(older.url, {}, false);
            }
        }
        Nav& n = *find(id);
        n.phase = Nav::Begun;
        if (n.blank) {
            if (!loading_)
                startTold(kBlank);
            lastUrl_ = kBlank;
            schedule(Event::Engine, id, kQuick, QStringLiteral("the empty page commits"), [this, id] { commit(id); });
            return;
        }
        lastUrl_ = n.url;
        if (!loading_)
            startTold(n.url);
        EngineReport asked = sample(Kind::Asked);
        asked.url = n.url;
        asked.navigation = n.type;
        tell(asked);
        afterAsked(id, asked.accepted);
    }

    // Loading from now on; the start is told through the event loop,
    // before whatever the pane queues as it is asked.
    void startTold(const QUrl& url)
    {
        loading_ = true;
        schedule(Event::Posted, 0, kAtOnce, QStringLiteral("the start is told"), [this, url] {
            errorPageInfo_ = false;
            EngineReport r = sample(Kind::Started);
            r.url = url;
            tell(r);
        });
    }

    void afterAsked(int id, bool accepted)
    {
        Nav* n = find(id);
        if (!n)
            return;
        if (!accepted) {
            schedule(Event::Engine, id, kQuick, QStringLiteral("the declined %1 ends").arg(n->url.toString()), [this, id] {
                Nav* declined = find(id);
                const QUrl url = declined->url;
                drop(id);
                endedWithout(url, false);
            });
            return;
        }
        schedule(Event::Engine, id, kLeave, QStringLiteral("%1 leaves").arg(n->url.toString()), [this, id] { leave(id); });
    }

    Answer answerFor(const QUrl& url) const
    {
        if (everyPath_)
            return *everyPath_;
        const QString path = url.toString();
        if (const auto it = answers_.constFind(path); it != answers_.constEnd())
            return *it;
        return answerOf(path).value_or(Answer::Page);
    }

    void leave(int id)
    {
        Nav& n = *find(id);
        EngineReport r = sample(Kind::Leaves);
        r.url = n.url;
        r.method = n.post ? "POST" : "GET";
        r.body = n.post;
        tell(r);
        Nav* still = find(id);
        if (!still)
            return;
        Nav& m = *still;
        m.phase = Nav::Left;
        ++m.requests;
        Window window = kSiteAnswer;
        if (r.blocked) {
            window = kQuick;
            m.outcome = Outcome::Failure;
            m.error = -20;
            m.domain = EngineReport::Domain::Internal;
        } else if (m.notKept) {
            window = kQuick;
            m.outcome = Outcome::Failure;
            m.error = -400;
            m.domain = EngineReport::Domain::Internal;
        } else if (m.fromStore) {
            window = kQuick;
            m.outcome = Outcome::Page;
        } else {
            m.answer = answerFor(m.url);
            if (m.answer != Answer::Refuse)
                reachSite(m);
            if (m.answer == Answer::Stall)
                return; // never answered
            if (m.answer == Answer::SlowPage)
                window = kSlowPage;
        }
        schedule(Event::Site, id, window, QStringLiteral("the answer to %1 comes").arg(m.url.toString()),
                 [this, id] { answered(id); });
    }

    void reachSite(const Nav& n)
    {
        siteRequests_.append({n.post ? QByteArray("POST") : QByteArray("GET"), n.url, n.body, now_});
        // What the site keeps of a login or a logout it answers, or takes
        // and leaves unanswered (then it may have kept it or not).
        const bool answers = n.answer != Answer::SiteError && n.answer != Answer::Refuse && n.answer != Answer::NoContent;
        const bool unanswered = n.answer == Answer::Stall || n.answer == Answer::Close;
        if (!answers || (unanswered && choose_(2) == 0))
            return;
        if (n.post && endsWithLogin(n.url))
            holdsLogin_ = true;
        else if (!n.post && isLogout(n.url))
            holdsLogin_ = false;
    }

    void answered(int id)
    {
        Nav& n = *find(id);
        n.phase = Nav::Answered;
        if (n.outcome == Outcome::Page && !n.fromStore) {
            switch (n.answer) {
            case Answer::Refuse: fail(n, -102, EngineReport::Domain::Connection); break;
            case Answer::Close: fail(n, -324, EngineReport::Domain::Http); break;
            case Answer::NoContent: n.outcome = Outcome::NoContent; break;
            case Answer::File: n.outcome = Outcome::File; break;
            case Answer::SiteError: n.outcome = Outcome::SitePage; break;
            case Answer::Loop:
                if (n.requests < kRequestsBeforeLoopEnds)
                    return redirect(id, n.url);
                fail(n, -310, EngineReport::Domain::Http);
                break;
            case Answer::Redirect: return redirect(id, QUrl(QStringLiteral("/a")));
            default: break;
            }
        }
        if (n.outcome == Outcome::NoContent || n.outcome == Outcome::File) {
            const QUrl url = n.url;
            const bool file = n.outcome == Outcome::File;
            drop(id);
            endedWithout(url, file);
            return;
        }
        schedule(Event::Site, id, kCommit, QStringLiteral("%1 commits").arg(n.url.toString()), [this, id] { commit(id); });
        events_.back().waits = Event::NewerAnswered;
    }

    static void fail(Nav& n, int error, EngineReport::Domain domain)
    {
        n.outcome = Outcome::Failure;
        n.error = error;
        n.domain = domain;
    }

    void redirect(int id, const QUrl& to)
    {
        Nav& n = *find(id);
        n.url = to;
        n.phase = Nav::Begun;
        n.post = false;
        n.body.clear();
        lastUrl_ = to;
        EngineReport asked = sample(Kind::Asked);
        asked.url = to;
        asked.navigation = Navigation::Redirect;
        tell(asked);
        afterAsked(id, asked.accepted);
    }

    // A navigation ends with nothing to commit (no content, a file, the
    // pane declined it): told as stopped unless something else goes on,
    // and the address on the screen goes back.
    void endedWithout(const QUrl& url, bool file)
    {
        const bool alone = navs_.empty() && !doc_.loading;
        if (alone && loading_) {
            loading_ = false;
            const bool entry = index_ >= 0;
            if (entry)
                revertVisible();
            schedule(Event::Posted, 0, kAtOnce, QStringLiteral("the end is told"),
                     [this, url, file, entry] { endUnshown(url, file ? std::optional<QUrl>(url) : std::nullopt, entry); });
            return;
        }
        if (file)
            download(url);
        if (alone)
            revertVisible();
    }

    // The end of what did not commit, as Qt tells it: where an entry is
    // on the screen, its address comes back first; where none is, after.
    void endUnshown(const QUrl& url, const std::optional<QUrl>& file, bool entry)
    {
        EngineReport finished = sample(Kind::Finished);
        finished.ok = false;
        tell(finished);
        EngineReport ended = sample(Kind::Ended);
        ended.url = url;
        ended.end = EngineReport::End::Stopped;
        ended.errorCode = -3;
        ended.domain = EngineReport::Domain::Internal;
        ended.errorPage = errorPageInfo_;
        tell(ended);
        if (file)
            download(*file);
        if (!entry)
            revertVisible();
    }

    void download(const QUrl& url)
    {
        EngineReport r = sample(Kind::Download);
        r.url = url;
        r.mimeType = QStringLiteral("application/octet-stream");
        tell(r);
    }

    void commit(int id)
    {
        const Nav n = *find(id);
        drop(id);
        // What began before it and has not committed never will.
        for (const Nav& older : std::vector<Nav>(navs_)) {
            if (older.id < id && older.phase != Nav::Requested) {
                log_ << QStringLiteral("  %1 goes, untold").arg(older.url.toString());
                drop(older.id);
            }
        }
        Entry entry{n.url, n.blank ? Entry::Blank : n.outcome == Outcome::Failure ? Entry::Error : Entry::Page, n.post, n.body};
        switch (n.place) {
        case Place::New:
            entries_.resize(size_t(index_ + 1));
            entries_.push_back(entry);
            index_ = int(entries_.size()) - 1;
            break;
        case Place::Replace:
            if (index_ < 0) {
                entries_.push_back(entry);
                index_ = 0;
            } else {
                entries_[size_t(index_)] = entry;
            }
            break;
        case Place::Move:
            index_ = n.target;
            entries_[size_t(index_)] = entry;
            break;
        }
        dropDocEvents();
        const bool overtaken = std::any_of(navs_.begin(), navs_.end(), [&n](const Nav& m) { return m.id > n.id; });
        doc_ = {n.id, entry.kind, n.url, n.outcome, n.error, n.domain, true, overtaken, false, false};
        if (entry.kind == Entry::Error)
            errorPageInfo_ = true;
        setVisible(n.url);
        if (entry.kind == Entry::Error) {
            if (options_.defensive && choose_(2) == 1) {
                log_ << QStringLiteral("  (defensive) its page is ready only after the failure is told");
                doc_.readyAfterEnd = true;
                scheduleEnd(kQuick);
            } else {
                scheduleReady(kQuick);
            }
            return;
        }
        const Answer answer = n.blank || n.fromStore || n.outcome != Outcome::Page ? Answer::Page : n.answer;
        if (answer == Answer::ScriptGoes || answer == Answer::FormGoes) {
            // Its script goes on as the page loads; its own load never ends.
            schedule(Event::Doc, n.id, kQuick, QStringLiteral("the page's script goes on"), [this, answer] {
                Nav child = answer == Answer::ScriptGoes
                    ? newNav(QUrl(QStringLiteral("/b")), Navigation::Redirect, Place::Replace)
                    : newNav(QUrl(QStringLiteral("/login")), Navigation::Form, Place::Replace);
                if (answer == Answer::FormGoes) {
                    child.post = true;
                    child.body = "u=me";
                }
                const int childId = child.id;
                navs_.push_back(std::move(child));
                begin(childId);
            });
            return;
        }
        scheduleEnd(answer == Answer::LoadingPage ? kSlowPicture : kQuick);
    }

    // The end of the load of the document on the screen.
    void scheduleEnd(Window window)
    {
        doc_.endPlanned = true;
        schedule(Event::Doc, doc_.nav, window, QStringLiteral("the page's load ends"), [this] { docEnds(); });
        // A page that committed after a newer navigation began ends only
        // once that one has gone.
        events_.back().waits = doc_.overtaken ? Event::NewerGone : Event::AllLeft;
    }
    // The engine's page of a failure says it is ready; the first time, its
    // load ends a while later.
    void scheduleReady(Window window)
    {
        schedule(Event::Doc, doc_.nav, window, QStringLiteral("the engine's page of a failure is ready"), [this] {
            tell(sample(Kind::ErrorPageReady));
            if (doc_.loading && !doc_.endPlanned)
                scheduleEnd(kErrorPageEnd);
        });
    }

    // The load of the document on the screen ends: isLoading() turns
    // false at once, the end is told through the event loop.
    void docEnds()
    {
        doc_.loading = false;
        if (loading_) {
            loading_ = false;
            schedule(Event::Posted, 0, kAtOnce, QStringLiteral("the end is told"), [this, doc = doc_] { tellEnd(doc); });
        }
        if (std::exchange(doc_.readyAfterEnd, false))
            scheduleReady(kQuick);
    }

    void tellEnd(const Doc& doc)
    {
        EngineReport finished = sample(Kind::Finished);
        EngineReport ended = sample(Kind::Ended);
        switch (doc.kind) {
        case Entry::Blank:
            ended.url = kBlank;
            ended.errorPage = errorPageInfo_;
            break;
        case Entry::Page:
            ended.url = doc.url;
            if (doc.outcome == Outcome::SitePage) {
                finished.ok = false;
                ended.end = EngineReport::End::Failed;
                ended.errorCode = ended.httpStatus = 502;
            } else {
                ended.errorCode = ended.httpStatus = 200;
            }
            ended.domain = EngineReport::Domain::HttpStatus;
            ended.errorPage = errorPageInfo_;
            break;
        case Entry::Error:
            // The failure is told with the address of the navigation that
            // began last.
            finished.ok = false;
            ended.url = lastUrl_;
            ended.end = EngineReport::End::Failed;
            ended.errorCode = doc.error;
            ended.domain = doc.domain;
            ended.errorPage = true;
            break;
        }
        tell(finished);
        tell(ended);
    }

    void setVisible(const QUrl& url)
    {
        if (visible_ == url)
            return;
        visible_ = url;
        EngineReport r = sample(Kind::UrlChanged);
        r.url = url;
        tell(r);
    }
    void revertVisible() { setVisible(index_ >= 0 ? entries_[size_t(index_)].url : QUrl()); }

    void tell(EngineReport& r)
    {
        log_ << QStringLiteral("  tells: ") + platform::formatReport(r, {}, false);
        if (listener_)
            listener_(r);
    }
    void tell(EngineReport&& r) { tell(r); }

    Chooser choose_;
    Listener listener_;
    Options options_;
    qint64 now_ = 0;
    int seq_ = 0;
    int timers_ = 0;
    int navCount_ = 0;
    std::vector<Event> events_;
    std::vector<Nav> navs_;
    std::vector<Entry> entries_;
    int index_ = -1;
    std::optional<int> moveTarget_; // the entry a move under way goes to, as the history names it
    int moveNav_ = 0;
    QUrl visible_;
    bool loading_ = false;       // isLoading()
    QUrl lastUrl_;               // the address of the navigation that began last
    bool errorPageInfo_ = false; // what an end tells as its errorPage
    Doc doc_;
    std::optional<Answer> everyPath_;
    QHash<QString, Answer> answers_;
    QList<SiteRequest> siteRequests_;
    bool holdsLogin_ = false;
};

SimEngine::SimEngine(Chooser choose, Listener listener, Options options)
    : engine_(std::make_unique<Engine>(std::move(choose), std::move(listener), options))
{
}

SimEngine::SimEngine(Choices& choices, Listener listener, Options options)
    : SimEngine([&choices](int n) { return choices.pick(n); }, std::move(listener), options)
{
}

SimEngine::~SimEngine() = default;

void SimEngine::load(const QUrl& url)
{
    engine_->load(url);
}
void SimEngine::post(const QUrl& url, const QByteArray& body)
{
    engine_->post(url, body);
}
void SimEngine::reload()
{
    engine_->reload();
}
void SimEngine::goTo(int entry)
{
    engine_->goTo(entry);
}
void SimEngine::stop()
{
    engine_->stop();
}
void SimEngine::pageLink(const QUrl& url)
{
    engine_->pageLink(url);
}
void SimEngine::pageForm(const QUrl& url, const QByteArray& body)
{
    engine_->pageForm(url, body);
}
void SimEngine::writeOwnPage(int write, std::function<void(bool)> answer)
{
    engine_->writeOwnPage(write, std::move(answer));
}
void SimEngine::checkScreen()
{
    engine_->checkScreen();
}
void SimEngine::later(std::function<void()> call)
{
    engine_->later(std::move(call));
}
int SimEngine::startTimer(qint64 ms, std::function<void()> fire)
{
    return engine_->startTimer(ms, std::move(fire));
}
void SimEngine::stopTimer(int id)
{
    engine_->stopTimer(id);
}
bool SimEngine::step()
{
    return engine_->step();
}
bool SimEngine::quiet() const
{
    return engine_->quiet();
}
qint64 SimEngine::now() const
{
    return engine_->now();
}
int SimEngine::historyIndex() const
{
    return engine_->historyIndex();
}
int SimEngine::historyCount() const
{
    return engine_->historyCount();
}
bool SimEngine::isLoading() const
{
    return engine_->isLoading();
}
QUrl SimEngine::url() const
{
    return engine_->url();
}
void SimEngine::answerEveryRequestWith(std::optional<Answer> everyPath)
{
    engine_->answerEveryRequestWith(everyPath);
}
void SimEngine::setAnswer(const QString& path, Answer answer)
{
    engine_->setAnswer(path, answer);
}
const QList<SimEngine::SiteRequest>& SimEngine::siteRequests() const
{
    return engine_->siteRequests();
}
SimEngine::Screen SimEngine::screen() const
{
    return engine_->screen();
}
bool SimEngine::siteHoldsLogin() const
{
    return engine_->siteHoldsLogin();
}
const QStringList& SimEngine::log() const
{
    return engine_->log_;
}

// --- Scenarios over the simulated engine -------------------------------------

namespace {

const QByteArray kFormBody = "username=me&password=pw";

// One run of a scenario, taking its steps as the recorder does.
class Run {
public:
    Run(const Scenario& scenario, const SimEngine::Chooser& choose, SimEngine::Options options,
        const std::function<bool(const QList<EngineReport>&)>& goOn)
        : goOn_(goOn)
        , engine_(
              choose, [this](EngineReport& r) { heard(r); }, options)
        , steps_(scenario,
                 {[this] { return engine_.quiet(); },
                  [this](int ms, std::function<void()> fire) { engine_.startTimer(ms, std::move(fire)); },
                  [this](const Step& step) { take(step); }})
    {
    }

    QList<EngineReport> run()
    {
        // Bounded, though every scenario comes to rest long before.
        for (int i = 0; i < 5000 && !stopped_; ++i) {
            progress();
            if (stopped_ || done_)
                break;
            if (!engine_.step())
                break;
        }
        return reports_;
    }

private:
    EngineReport sample(Kind kind) const
    {
        EngineReport r;
        r.kind = kind;
        r.historyIndex = engine_.historyIndex();
        r.historyCount = engine_.historyCount();
        r.loading = engine_.isLoading();
        r.pageUrl = engine_.url();
        r.atMs = engine_.now();
        return r;
    }

    void add(const EngineReport& r)
    {
        if (stopped_)
            return;
        reports_ << r;
        if (goOn_ && !goOn_(reports_))
            stopped_ = true;
    }

    void heard(EngineReport& r)
    {
        if (r.kind == Kind::Asked) {
            r.accepted = answerOf(r.url.toString()) != Answer::Declined;
            const QUrl url = r.url;
            engine_.later([this, url] {
                EngineReport q = sample(Kind::Queued);
                q.of = Kind::Asked;
                q.url = url;
                add(q);
            });
        } else if (r.kind == Kind::Leaves) {
            r.blocked = answerOf(r.url.toString()) == Answer::Blocked;
        }
        add(r);
        if (r.kind == Kind::Screen)
            screenAnswered_ = true;
        steps_.heard(r.kind);
    }

    void progress()
    {
        steps_.progress();
        if (!steps_.done() || !engine_.quiet())
            return;
        if (!screenAsked_) {
            screenAsked_ = true;
            engine_.checkScreen();
            return;
        }
        if (screenAnswered_)
            done_ = true;
    }

    void take(const Step& step)
    {
        EngineReport act = sample(Kind::Act);
        act.act = actName(step.what);
        act.url = step.path.isEmpty() ? QUrl() : QUrl(step.path);
        add(act);
        const QUrl url(step.path);
        switch (step.what) {
        case Step::Do::Load: engine_.load(url); break;
        case Step::Do::Post: engine_.post(url, kFormBody); break;
        case Step::Do::Reload: engine_.reload(); break;
        case Step::Do::Back: engine_.goTo(engine_.historyIndex() - 1); break;
        case Step::Do::Stop: engine_.stop(); break;
        case Step::Do::Blank: engine_.load(QUrl(QStringLiteral("about:blank"))); break;
        case Step::Do::Write: engine_.writeOwnPage(++writes_, {}); break;
        case Step::Do::Link: engine_.pageLink(url); break;
        case Step::Do::Form: engine_.pageForm(url, "u=me"); break;
        }
    }

    std::function<bool(const QList<EngineReport>&)> goOn_;
    SimEngine engine_;
    ScenarioSteps steps_;
    QList<EngineReport> reports_;
    int writes_ = 0;
    bool screenAsked_ = false;
    bool screenAnswered_ = false;
    bool done_ = false;
    bool stopped_ = false;
};

// Every run of choices in turn, depth first: each run replays the choices
// before the last one that has a next, then takes that next.
class ChoiceTree {
public:
    SimEngine::Chooser chooser()
    {
        taken_.clear();
        sizes_.clear();
        return [this](int n) {
            const size_t i = taken_.size();
            const int c = i < prefix_.size() ? prefix_[i] : 0;
            taken_.push_back(c);
            sizes_.push_back(n);
            return c;
        };
    }
    // The next run's choices; false when every run has been made.
    bool next()
    {
        size_t i = taken_.size();
        while (i > 0 && taken_[i - 1] + 1 >= sizes_[i - 1])
            --i;
        if (i == 0)
            return false;
        prefix_.assign(taken_.begin(), taken_.begin() + qsizetype(i));
        ++prefix_.back();
        return true;
    }

private:
    std::vector<int> prefix_;
    std::vector<int> taken_;
    std::vector<int> sizes_;
};

} // namespace

QList<EngineReport> simulate(const Scenario& scenario, const SimEngine::Chooser& choose, SimEngine::Options options,
                             const std::function<bool(const QList<EngineReport>&)>& goOn)
{
    Run run(scenario, choose, options, goOn);
    return run.run();
}

Explored exploreScenario(const Scenario& scenario, int maxRuns, SimEngine::Options options)
{
    Explored explored;
    std::set<QStringList> seen;
    ChoiceTree tree;
    for (;;) {
        const QStringList order = orderLines(simulate(scenario, tree.chooser(), options));
        if (seen.insert(order).second)
            explored.orders << order;
        ++explored.runs;
        if (!tree.next())
            break;
        if (explored.runs >= maxRuns) {
            explored.complete = false;
            break;
        }
    }
    return explored;
}

Following canProduce(const Scenario& scenario, const QStringList& order, SimEngine::Options options, int maxRuns)
{
    Following following;
    ChoiceTree tree;
    for (int runs = 0; runs < maxRuns; ++runs) {
        const auto follows = [&](const QList<EngineReport>& so) {
            const qsizetype i = so.size() - 1;
            const QString line = platform::formatReport(so[i], {}, false);
            if (i < order.size() && line == order[i]) {
                if (i + 1 > following.longest) {
                    following.longest = i + 1;
                    following.next.clear();
                }
                return true;
            }
            if (i == following.longest && !following.next.contains(line))
                following.next << line;
            return false;
        };
        if (orderLines(simulate(scenario, tree.chooser(), options, follows)) == order) {
            following.produced = true;
            return following;
        }
        if (!tree.next())
            break;
    }
    return following;
}

QString Following::explain(const QStringList& order) const
{
    QStringList lines;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i == longest) {
            lines << QStringLiteral(">>> the simulated engine gives no such line here; it gives:");
            for (const QString& n : next)
                lines << QStringLiteral(">>>   ") + n;
            if (next.isEmpty())
                lines << QStringLiteral(">>>   nothing more");
        }
        lines << order[i];
    }
    if (longest == order.size())
        lines << QStringLiteral(">>> the simulated engine goes on with:") << next;
    return lines.join(QLatin1Char('\n'));
}

} // namespace mipo::testing
