// The user band's login state: the cells that once went wrong, and a walk
// through many seeded sequences of what the user, the site and the
// program do, checking after every step the state's own promises and what
// a stand-in site really holds.
#include "web/UserBand.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <utility>
#include <vector>

using namespace mipo::web;
using Answer = UserBand::Answer;
using Goes = UserBand::Goes;
using Tell = UserBand::Tell;

namespace {

// What may happen to the band, one step.
enum class Ev {
    Login,           // 登录 (or a hand-off page's login)
    Logout,          // 退出 on the band's page
    WayBack,         // the band's way back: its menu, its own page, its page's history.back()
    Page,            // a link of the band's page to another page of it
    AnswerPage,      // the site's answer to what the band carries
    AnswerError,     // ... with its error status
    AnswerNone,      // ... none (closed unanswered, nothing in time): the site may have had it
    AnswerNoPage,    // ... nothing to show
    QueuedLogout,    // the logout the band asked for itself starts
    Poll,            // the program's own empty page for the band (the connection poll's)
    LogoutElsewhere, // a window of the band's page with the logout link
    WindowNoLink,    // a window of the band's page with no link
    AnswerNotSent,   // a login never left the machine (refused, no network)
    Try,             // the band's own page sends the login again (its try, 重新提交),
                     // after one that got no answer or was never sent
};
constexpr int kEvents = int(Ev::Try) + 1;

const char* name(Ev e)
{
    static const char* const names[] = {"login",         "logout",          "way back",       "another page",
                                        "answer: page",  "answer: error",   "answer: none",   "answer: no page",
                                        "queued logout", "poll",            "logout in main", "window without link",
                                        "not sent",      "sent again"};
    static_assert(std::size(names) == kEvents);
    return names[int(e)];
}

// Carries the state's steps out as the online page does, around a site
// that knows whether it really holds a login of ours; an event that cannot
// happen in the state the band is in does nothing (false).
class BandDriver {
public:
    explicit BandDriver(std::uint32_t seed = 0)
        : rng_(seed)
    {
    }

    bool act(Ev e)
    {
        steps_ = {};
        saysLoggedOut_ = false;
        const bool rowBefore = band_.rowShown();
        // What is done on the band's page needs the page, not the login row.
        const bool onThePage =
            e == Ev::Logout || e == Ev::WayBack || e == Ev::Page || e == Ev::LogoutElsewhere || e == Ev::WindowNoLink;
        if (onThePage && rowBefore)
            return false;
        // The own page of a login never sent offers its way back only.
        if (onThePage && e != Ev::WayBack && notSent_)
            return false;
        switch (e) {
        case Ev::Login:
            // 登录 lies under the band; a hand-off page logs in at any time.
            start(Flight::Login, Goes::Login);
            knownOut_ = false;
            break;
        case Ev::Logout: start(Flight::Logout, Goes::Logout); break;
        case Ev::WayBack: start(Flight::Blank, Goes::WayBack); break;
        case Ev::Page: start(Flight::Page, Goes::Page); break;
        case Ev::AnswerPage:
        case Ev::AnswerError:
        case Ev::AnswerNone:
        case Ev::AnswerNoPage:
        case Ev::AnswerNotSent:
            if (flight_ == Flight::None || (told_ && e == Ev::AnswerNone))
                return false;
            // Only a login is sent again by the band's own page, and only
            // a send on its way can turn out never to have left.
            if (e == Ev::AnswerNotSent && (flight_ != Flight::Login || !sending_))
                return false;
            answer(e);
            break;
        case Ev::Try:
            if (flight_ != Flight::Login || !told_)
                return false;
            // A try before it that was neither refused nor answered got no
            // answer, which the band is not told again: it may have arrived.
            if (sending_) {
                mayHaveArrived_ = true;
                if (coin())
                    holds_ = true;
            }
            sending_ = true;
            notSent_ = false;
            steps_ = band_.sentAgain();
            break;
        case Ev::QueuedLogout:
            if (!queued_)
                return false;
            queued_ = false;
            if (band_.logoutQueued())
                start(Flight::Logout, Goes::Logout);
            break;
        case Ev::Poll:
            // The online page asks for no empty page while a logout is on
            // its way; the band's state refuses one all the same.
            if (!band_.rowShown())
                return false;
            start(Flight::Blank, Goes::WayBack);
            break;
        case Ev::LogoutElsewhere:
            unheard();
            steps_ = band_.logoutElsewhere();
            if (coin())
                holds_ = false;
            break;
        case Ev::WindowNoLink:
            unheard();
            steps_ = band_.leaves();
            break;
        }
        if (flight_ == Flight::None)
            notSent_ = false;
        if (steps_.sendLogout)
            queued_ = true;
        if (steps_.saidLoggedOut)
            ++saidLoggedOut_;
        if (steps_.tell != Tell::Nothing)
            tells_ << name(e);
        rowCame_ = !rowBefore && band_.rowShown();
        return true;
    }

    // The first promise broken, the state's own or what the site holds.
    std::optional<QString> broken() const
    {
        if (const auto p = band_.brokenPromise())
            return p;
        if (holds_ && !band_.closeLogsOut())
            return QStringLiteral("the site holds a login of ours and the close would not log out");
        if (knownOut_ && band_.closeLogsOut())
            return QStringLiteral("the close would log out again after the site had the logout");
        if (steps_.sendLogout && !siteMayHold())
            return QStringLiteral("a logout goes for a login the site never had");
        if (rowCame_ && !steps_.emptyPassword)
            return QStringLiteral("the login row came back with the password typed");
        if (steps_.saidLoggedOut != saysLoggedOut_)
            return steps_.saidLoggedOut ? QStringLiteral("the main pane says logged out where the user saw no login end")
                                        : QStringLiteral("the site answered the logout of a login the user saw, unsaid");
        return std::nullopt;
    }

    const UserBand& band() const { return band_; }
    const UserBand::Steps& steps() const { return steps_; }
    int logoutsSent() const { return logoutsSent_; }
    int saidLoggedOut() const { return saidLoggedOut_; }
    bool siteHolds() const { return holds_; }
    const QStringList& tells() const { return tells_; }

private:
    enum class Flight { None, Login, Logout, Page, Blank };

    bool coin() { return rng_() % 2 == 0; }

    // Whatever the coins said: a login of ours may have reached the site
    // since it last answered our logout, or one is on its way there.
    bool siteMayHold() const { return mayHaveArrived_ || (flight_ == Flight::Login && sending_); }

    void start(Flight flight, Goes goes)
    {
        steps_ = band_.navigates(goes);
        if (steps_.cancel) {
            // The logout goes next, in the place of what the band carried.
            if (steps_.sendLogout)
                unheard();
            return;
        }
        // Whatever was on its way may have reached the site.
        leaveFlight();
        flight_ = flight;
        told_ = false;
        sending_ = true;
        notSent_ = false;
        if (flight == Flight::Logout)
            ++logoutsSent_;
    }

    // The band waits for the answer to what it carried no more (it goes
    // without a navigation of its own, or a logout is to take its place):
    // a login on its way counts as having reached the site.
    void unheard()
    {
        if (flight_ == Flight::Login && sending_)
            mayHaveArrived_ = true;
    }

    void leaveFlight()
    {
        if (flight_ == Flight::Login && sending_) {
            mayHaveArrived_ = true;
            if (coin())
                holds_ = true;
        }
        if (flight_ == Flight::Logout && coin())
            holds_ = false;
        flight_ = Flight::None;
    }

    // The site answered a logout: the main pane says so where the user
    // saw the site answer a login since the last logout.
    void loggedOut(Flight f)
    {
        if (f == Flight::Logout)
            saysLoggedOut_ = std::exchange(welcomed_, false);
    }

    void answer(Ev e)
    {
        if (flight_ == Flight::Blank) {
            flight_ = Flight::None;
            steps_ = band_.blankArrived();
            return;
        }
        const Flight f = flight_;
        switch (e) {
        case Ev::AnswerPage:
            holds_ = f == Flight::Login ? true : f == Flight::Logout ? false : holds_;
            mayHaveArrived_ = f == Flight::Login ? true : f == Flight::Logout ? false : mayHaveArrived_;
            knownOut_ = knownOut_ || f == Flight::Logout;
            loggedOut(f);
            // Seen only where the band shows.
            welcomed_ = welcomed_ || (f == Flight::Login && !band_.rowShown());
            flight_ = Flight::None;
            steps_ = band_.answered(Answer::Page);
            return;
        case Ev::AnswerError:
            // Refused: the site holds what it held.
            flight_ = Flight::None;
            steps_ = band_.answered(Answer::ErrorStatus);
            return;
        case Ev::AnswerNone:
            // The band's own page goes on trying; the request may have reached the site.
            if (coin())
                holds_ = f == Flight::Login ? true : f == Flight::Logout ? false : holds_;
            mayHaveArrived_ = mayHaveArrived_ || f == Flight::Login;
            told_ = true;
            sending_ = false;
            steps_ = band_.answered(Answer::NoAnswer);
            return;
        case Ev::AnswerNotSent:
            // Nothing reached the site; the band's own page sends it by itself later.
            told_ = true;
            sending_ = false;
            notSent_ = true;
            steps_ = band_.answered(Answer::NotSent);
            return;
        case Ev::AnswerNoPage:
            if (f == Flight::Logout && coin())
                holds_ = false;
            loggedOut(f);
            flight_ = Flight::None;
            steps_ = band_.answered(Answer::NoPage);
            return;
        default: return;
        }
    }

    UserBand band_;
    UserBand::Steps steps_;
    std::mt19937 rng_;
    Flight flight_ = Flight::None;
    bool told_ = false;     // its failure was told; the band's own page tries it
    bool sending_ = false;  // a send of it is on its way: not yet refused, nor told unanswered
    bool notSent_ = false;  // the band's own page stands for a login that never left
    bool mayHaveArrived_ = false; // a login of ours may have reached the site since it answered our logout
    bool queued_ = false;   // a logout the band asked for waits to start
    bool holds_ = false;    // the site really holds a login of ours
    bool knownOut_ = false; // the site answered our logout, and no login went since
    bool rowCame_ = false;
    bool welcomed_ = false;      // the site answered a login with its page since its last logout
    bool saysLoggedOut_ = false; // the main pane is to say the user logged out now
    int logoutsSent_ = 0;
    int saidLoggedOut_ = 0;
    QStringList tells_;
};

// Runs the events, the promises checked after each; the first broken one
// fails the test, naming the event.
void run(BandDriver& d, std::initializer_list<Ev> events)
{
    for (const Ev e : events) {
        ASSERT_TRUE(d.act(e)) << name(e) << " cannot happen with " << d.band().describe().toStdString();
        const auto broken = d.broken();
        ASSERT_FALSE(broken) << "after " << name(e) << ": " << broken->toStdString() << " (" << d.band().describe().toStdString()
                             << ")";
    }
}

// The band's way back from a page the site answered to a login: the logout
// goes first, hidden, then the row; so too from a login the site may have
// had. Where the site has nothing of ours, the row comes at once.
TEST(UserBand, TheWayBackLogsOutWhereTheSiteMayHoldTheLogin)
{
    const struct {
        const char* what;
        std::vector<Ev> before;
        int logouts;       // the logouts the band sent by the way back's end
        bool closeLogsOut; // once the site answered them
        int saidLoggedOut;
    } cases[] = {
        {"the welcome page", {Ev::Login, Ev::AnswerPage}, 1, false, 1},
        {"the welcome page, 退出, the welcome page again",
         {Ev::Login, Ev::AnswerPage, Ev::Logout, Ev::AnswerPage, Ev::Login, Ev::AnswerPage},
         2,
         false,
         2},
        // The user never saw these logins: their logouts go quietly.
        {"a login with no answer", {Ev::Login, Ev::AnswerNone}, 1, false, 0},
        {"a login on its way", {Ev::Login}, 1, false, 0},
        {"another page of the band", {Ev::Login, Ev::AnswerPage, Ev::Page, Ev::AnswerPage}, 1, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BandDriver d;
        for (const Ev e : c.before)
            run(d, {e});
        run(d, {Ev::WayBack});
        EXPECT_TRUE(d.band().rowShown());
        EXPECT_TRUE(d.steps().cancel) << "the empty page went ahead of the logout";
        EXPECT_TRUE(d.steps().sendLogout);
        EXPECT_TRUE(d.band().closeLogsOut()) << "the logout is on its way";
        run(d, {Ev::QueuedLogout, Ev::AnswerPage});
        EXPECT_EQ(d.logoutsSent(), c.logouts);
        EXPECT_EQ(d.saidLoggedOut(), c.saidLoggedOut);
        EXPECT_EQ(d.band().closeLogsOut(), c.closeLogsOut);
        EXPECT_FALSE(d.siteHolds());
    }

    // A login the site never had (refused, never sent, answered with an
    // error or no page) brings the row back with no logout, by itself or by
    // the way back from its own page; one it may have had, a send of which
    // left and got no answer or is still on its way, does not. The user is
    // told of an answer that refused it, not of a login never sent.
    const struct {
        const char* what;
        std::vector<Ev> events;
        bool logoutFirst; // and the close logs out
        QStringList tells;
    } rows[] = {
        {"answered with an error", {Ev::Login, Ev::AnswerError}, false, {"answer: error"}},
        {"answered with no page", {Ev::Login, Ev::AnswerNoPage}, false, {"answer: no page"}},
        {"never sent", {Ev::Login, Ev::AnswerNotSent}, false, {}},
        {"never sent, its try never sent either", {Ev::Login, Ev::AnswerNotSent, Ev::Try, Ev::AnswerNotSent}, false, {}},
        {"never sent, its try answered with an error",
         {Ev::Login, Ev::AnswerNotSent, Ev::Try, Ev::AnswerError},
         false,
         {"answer: error"}},
        {"never sent after the site had the logout",
         {Ev::Login, Ev::AnswerPage, Ev::Logout, Ev::AnswerPage, Ev::Login, Ev::AnswerNotSent},
         false,
         {}},
        {"never sent, its try on its way", {Ev::Login, Ev::AnswerNotSent, Ev::Try}, true, {}},
        {"unanswered, 重新提交 never sent", {Ev::Login, Ev::AnswerNone, Ev::Try, Ev::AnswerNotSent}, true, {}},
        {"never sent, a try unanswered, 重新提交 never sent",
         {Ev::Login, Ev::AnswerNotSent, Ev::Try, Ev::Try, Ev::AnswerNotSent},
         true,
         {}},
        {"unanswered, 重新提交 answered with an error",
         {Ev::Login, Ev::AnswerNone, Ev::Try, Ev::AnswerError},
         true,
         {"answer: error"}},
        {"never sent while the site holds the login before", {Ev::Login, Ev::AnswerPage, Ev::Login, Ev::AnswerNotSent}, true, {}},
        // The logout the site refused is owed for the login before, not
        // for one it may have had since.
        {"a logout refused, then a login unanswered, 重新提交 answered with an error",
         {Ev::Login, Ev::AnswerPage, Ev::Logout, Ev::AnswerError, Ev::Login, Ev::AnswerNone, Ev::Try, Ev::AnswerError},
         true,
         {"answer: error", "answer: error"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        BandDriver d;
        for (const Ev e : r.events)
            run(d, {e});
        if (!d.band().rowShown())
            run(d, {Ev::WayBack});
        EXPECT_TRUE(d.band().rowShown());
        EXPECT_EQ(d.steps().sendLogout, r.logoutFirst);
        EXPECT_EQ(d.band().closeLogsOut(), r.logoutFirst);
        EXPECT_EQ(d.tells(), r.tells);
    }
}

// What the close sends after what the band's logout came to: once more
// wherever the site may not have logged the user out.
TEST(UserBand, TheCloseLogsOutOnceMoreWhereTheLogoutMayNotHaveWorked)
{
    const struct {
        const char* what;
        std::vector<Ev> events;
        bool closeLogsOut;
        int saidLoggedOut;
    } cases[] = {
        {"answered", {Ev::Logout, Ev::AnswerPage}, false, 1},
        {"answered with no page", {Ev::Logout, Ev::AnswerNoPage}, true, 1},
        {"answered with an error", {Ev::Logout, Ev::AnswerError}, true, 0},
        {"unanswered", {Ev::Logout, Ev::AnswerNone}, true, 0},
        {"the way back's, answered with no page", {Ev::WayBack, Ev::QueuedLogout, Ev::AnswerNoPage}, true, 1},
        {"the way back's, answered, then the program's empty page",
         {Ev::WayBack, Ev::QueuedLogout, Ev::AnswerPage, Ev::Poll, Ev::AnswerPage},
         false,
         1},
        // A login takes the place of a logout on its way: refused, the
        // site may still hold the login before, so the row waits for a
        // logout of its own.
        {"unanswered, then a login refused", {Ev::Logout, Ev::AnswerNone, Ev::Login, Ev::AnswerError, Ev::QueuedLogout}, true, 0},
        // An error the user was told of stands for the logins before it.
        {"refused, then a login refused", {Ev::Logout, Ev::AnswerError, Ev::Login, Ev::AnswerError}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BandDriver d;
        run(d, {Ev::Login, Ev::AnswerPage});
        for (const Ev e : c.events)
            run(d, {e});
        EXPECT_TRUE(d.band().rowShown());
        EXPECT_EQ(d.band().closeLogsOut(), c.closeLogsOut);
        EXPECT_EQ(d.saidLoggedOut(), c.saidLoggedOut);
    }
}

// The program's own empty page never takes the place of a logout on its
// way, nor does a window of the band's page leave a login uncovered.
TEST(UserBand, NothingTakesTheLogoutsPlace)
{
    BandDriver d;
    run(d, {Ev::Login, Ev::AnswerPage, Ev::Logout});
    UserBand band = d.band();
    EXPECT_TRUE(band.navigates(Goes::WayBack).cancel);
    EXPECT_TRUE(band.logoutOnItsWay());

    for (const Ev window : {Ev::LogoutElsewhere, Ev::WindowNoLink}) {
        SCOPED_TRACE(name(window));
        BandDriver w;
        run(w, {Ev::Login, Ev::AnswerPage, window});
        EXPECT_TRUE(w.band().rowShown());
        EXPECT_TRUE(w.band().closeLogsOut());
        EXPECT_EQ(w.steps().sendLogout, window == Ev::WindowNoLink);
    }
}

// A login on its way says so until the site answers or the band's own
// page says it did not.
TEST(UserBand, ALoginOnItsWaySaysSo)
{
    for (const Ev answer : {Ev::AnswerPage, Ev::AnswerNone, Ev::AnswerNotSent, Ev::AnswerError, Ev::AnswerNoPage}) {
        SCOPED_TRACE(name(answer));
        BandDriver d;
        run(d, {Ev::Login});
        EXPECT_TRUE(d.band().loginWaits());
        EXPECT_FALSE(d.band().rowShown());
        run(d, {answer});
        EXPECT_FALSE(d.band().loginWaits());
        const bool goesAgain = answer == Ev::AnswerNone || answer == Ev::AnswerNotSent;
        EXPECT_EQ(d.steps().emptyPassword, !goesAgain) << "the password stays only while the login may go again";
    }
}

// Many sequences of everything that may happen, the same on every
// machine; the shortest that breaks a promise is printed.
TEST(UserBand, RandomSequencesKeepEveryPromise)
{
    constexpr std::uint32_t kSequences = 4000;
    constexpr int kLongest = 40;
    std::vector<std::string> shortest;
    std::string why;
    int failing = 0;
    for (std::uint32_t seed = 1; seed <= kSequences; ++seed) {
        BandDriver d(seed);
        std::mt19937 pick(seed * 7919u);
        std::vector<std::string> done;
        for (int step = 0; step < kLongest; ++step) {
            const Ev e = Ev(pick() % kEvents);
            if (!d.act(e))
                continue;
            done.push_back(std::string(name(e)) + "  -> " + d.band().describe().toStdString());
            if (const auto broken = d.broken()) {
                ++failing;
                if (shortest.empty() || done.size() < shortest.size()) {
                    shortest = done;
                    why = broken->toStdString() + " (seed " + std::to_string(seed) + ")";
                }
                break;
            }
        }
    }
    std::string sequence;
    for (const std::string& s : shortest)
        sequence += "\n  " + s;
    EXPECT_EQ(failing, 0) << "shortest failing sequence: " << why << sequence;
}

} // namespace
