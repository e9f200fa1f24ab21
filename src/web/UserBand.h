#pragma once

// The user band's login as the site has it: what the band carries to the
// site, whether the site may hold a login of ours, and so when the login
// row may show and when a logout has to go first. Pure decisions: the
// online page tells it every event of the band and carries out its steps.

#include <QString>
#include <optional>

namespace mipo::web {

class UserBand {
public:
    // A navigation of the band starts.
    enum class Goes {
        Login,   // a login the program sends (登录, or a hand-off page's)
        Logout,  // the site's logout: 退出, or the one the band sends itself
        WayBack, // the empty page it started from: the band's way back, or the program's own
        Page,    // any other page
    };
    // How the site answered what the band carries.
    enum class Answer {
        Page,        // a page arrived
        ErrorStatus, // the site answered with its error status
        NoAnswer,    // none came: the band's own page says so and goes on with it
        NoPage,      // nothing to show (a file, no content, stopped)
        NotSent,     // a login never left the machine (refused, no such host, no
                     // network): the site has nothing of it, and the band's own
                     // page sends it by itself once the site is back
    };
    // What the user is told in a box.
    enum class Tell { Nothing, LoginFailed, LoginGaveNoPage, LogoutFailed };

    // What the online page does after an event, besides showing the band
    // or the login row as rowShown() says.
    struct Steps {
        bool cancel = false;        // the band's navigation does not start
        bool sendLogout = false;    // the band goes to the site's logout once the event is over
        bool emptyPassword = false; // the password box is emptied
        bool saidLoggedOut = false; // the main pane shows the site's logged-out page
        Tell tell = Tell::Nothing;
        bool operator==(const Steps&) const = default;
    };

    Steps navigates(Goes goes);
    // The band's empty page arrived.
    Steps blankArrived();
    Steps answered(Answer answer);
    // The band's own page sends the login it carries again (a try of its
    // own, or 重新提交): the site may have it from now on.
    Steps sentAgain();
    // The band goes without a navigation of its own (a window its page
    // opens with no link).
    Steps leaves();
    // The main pane took a logout of the band's page over (a link the site
    // marks for it, or a window the page opens): the band goes, and the
    // program never hears the site's answer to it.
    Steps logoutElsewhere();

    // The login row shows: the band that lies over it is hidden.
    bool rowShown() const { return row_; }
    // The band says a login is on its way ("正在登录").
    bool loginWaits() const { return waits_; }
    // A logout sendLogout asked for that has not started: the band goes to
    // it unless something took its place meanwhile.
    bool logoutQueued() const { return logout_ == Logout::Queued; }
    // A logout is queued or on its way: the band keeps to it, and the
    // program sends it nowhere else meanwhile.
    bool logoutOnItsWay() const { return logout_ == Logout::Queued || logout_ == Logout::OnItsWay; }
    // The site may hold a login of ours: the close sends the logout page.
    bool closeLogsOut() const { return mayHold_; }

    // The first promise the state breaks, in a developer's words; nothing
    // while every one holds.
    std::optional<QString> brokenPromise() const;
    // The state in a few words, for a developer reading a failure.
    QString describe() const;

private:
    // The logout that covers a login the site may hold.
    enum class Logout {
        None,
        Queued,   // asked for, not started yet
        OnItsWay, // the band carries it
        Owed,     // the site refused it or answered it with no page, or the
                  // main pane carried it unheard: the close sends it again
    };
    enum class Carries { Nothing, Login, Logout, Page, Blank };

    // The band makes way for the login row: a logout goes first wherever
    // the site may hold a login that none covers.
    void toRow(Steps& steps);
    // A send of the login on its way is over without an answer that
    // refused it: the site may hold the login whatever comes next.
    void sendMayHaveArrived();
    // The login on its way left nothing at the site: it holds what it
    // held before the login went.
    void holdAsBefore();

    Carries carries_ = Carries::Nothing;
    bool mayHold_ = false;
    Logout logout_ = Logout::None;
    bool row_ = true;
    bool waits_ = false;
    // What the site held before the login on its way: a login it refuses
    // leaves the site as it was. A send of the login that got no answer
    // counts here once it is over: it may have reached the site.
    bool mayHoldBefore_ = false;
    bool owedBefore_ = false;
    // The last send of the login the band carries may reach the site: it
    // left the machine, as far as the band has heard.
    bool loginSent_ = false;
    // The site answered a login of ours with its page since its last
    // logout: the user saw the login, so the main pane says it ended. A
    // logout for a login never answered goes quietly.
    bool answeredLogin_ = false;
};

} // namespace mipo::web
