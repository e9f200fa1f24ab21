#include "web/UserBand.h"

#include <utility>

namespace mipo::web {

UserBand::Steps UserBand::navigates(Goes goes)
{
    Steps steps;
    switch (goes) {
    case Goes::Login:
        // A logout still on its way gives way to the login: the site may
        // not have had it, so whatever it held before stays possible.
        mayHoldBefore_ = mayHold_;
        owedBefore_ = logout_ == Logout::Owed;
        carries_ = Carries::Login;
        mayHold_ = true;
        loginSent_ = true;
        // A logout owed covers the logins before it, not this one.
        logout_ = Logout::None;
        row_ = false;
        waits_ = true;
        break;
    case Goes::Logout:
        carries_ = Carries::Logout;
        logout_ = Logout::OnItsWay;
        // Hidden at once: the user is logging out, and the logout goes on
        // by itself until the site has it.
        row_ = true;
        waits_ = false;
        steps.emptyPassword = true;
        break;
    case Goes::WayBack:
        if (row_) {
            // The program's own empty page for a band already out of
            // sight: it would take the place of a logout on its way.
            if (logoutOnItsWay()) {
                steps.cancel = true;
                break;
            }
            carries_ = Carries::Blank;
            break;
        }
        toRow(steps);
        if (steps.sendLogout) {
            // The logout takes the empty page's place; whatever the band
            // carried is no answer the band waits for any more.
            steps.cancel = true;
            carries_ = Carries::Nothing;
        } else {
            carries_ = Carries::Blank;
        }
        break;
    case Goes::Page:
        if (carries_ == Carries::Logout)
            logout_ = Logout::Owed;
        carries_ = Carries::Page;
        waits_ = false;
        break;
    }
    return steps;
}

UserBand::Steps UserBand::blankArrived()
{
    Steps steps;
    if (carries_ == Carries::Logout)
        logout_ = Logout::Owed;
    carries_ = Carries::Nothing;
    if (!row_)
        toRow(steps);
    return steps;
}

UserBand::Steps UserBand::answered(Answer answer)
{
    Steps steps;
    const Carries answering = carries_;
    // Unanswered or never sent, it is tried again from the band's own page.
    if (answer != Answer::NoAnswer && answer != Answer::NotSent)
        carries_ = Carries::Nothing;
    switch (answering) {
    case Carries::Login:
        waits_ = false;
        switch (answer) {
        case Answer::Page:
            // The password typed for it has done its work; the site has it,
            // also when it came by a try the band did not hear leave.
            mayHold_ = true;
            logout_ = Logout::None;
            steps.emptyPassword = true;
            answeredLogin_ = true;
            break;
        case Answer::NoAnswer:
            // It may have reached the site all the same: an answer to a
            // later try of it that refuses it does not undo that.
            if (loginSent_)
                sendMayHaveArrived();
            break;
        case Answer::NotSent:
            // The site has nothing of it until a try leaves: it holds what
            // it held before, and the way back sends no logout for this one.
            loginSent_ = false;
            holdAsBefore();
            break;
        case Answer::ErrorStatus:
        case Answer::NoPage:
            // Refused: the site holds what it held before.
            holdAsBefore();
            steps.tell = answer == Answer::ErrorStatus ? Tell::LoginFailed : Tell::LoginGaveNoPage;
            toRow(steps);
            break;
        }
        break;
    case Carries::Logout:
        switch (answer) {
        case Answer::Page:
            mayHold_ = false;
            logout_ = Logout::None;
            steps.saidLoggedOut = std::exchange(answeredLogin_, false);
            break;
        case Answer::NoAnswer:
        case Answer::NotSent: break;
        case Answer::ErrorStatus:
            logout_ = Logout::Owed;
            steps.tell = Tell::LogoutFailed;
            break;
        case Answer::NoPage:
            // Taken without a page: it may not have logged the user out.
            logout_ = Logout::Owed;
            steps.saidLoggedOut = std::exchange(answeredLogin_, false);
            break;
        }
        break;
    case Carries::Nothing:
    case Carries::Page:
    case Carries::Blank: break;
    }
    return steps;
}

UserBand::Steps UserBand::sentAgain()
{
    if (carries_ != Carries::Login)
        return {};
    // The send before it got no refusal: it may have reached the site,
    // whatever this one comes to.
    if (loginSent_)
        sendMayHaveArrived();
    loginSent_ = true;
    mayHold_ = true;
    // A logout owed covers the logins before this one.
    logout_ = Logout::None;
    return {};
}

void UserBand::holdAsBefore()
{
    mayHold_ = mayHoldBefore_;
    logout_ = owedBefore_ ? Logout::Owed : Logout::None;
}

void UserBand::sendMayHaveArrived()
{
    mayHoldBefore_ = true;
    // No logout owed covers it: one was owed before it went.
    owedBefore_ = false;
}

UserBand::Steps UserBand::leaves()
{
    Steps steps;
    if (row_)
        return steps;
    carries_ = Carries::Nothing;
    toRow(steps);
    return steps;
}

UserBand::Steps UserBand::logoutElsewhere()
{
    Steps steps;
    if (mayHold_ && !logoutOnItsWay())
        logout_ = Logout::Owed;
    if (carries_ != Carries::Logout)
        carries_ = Carries::Nothing;
    row_ = true;
    waits_ = false;
    steps.emptyPassword = true;
    return steps;
}

void UserBand::toRow(Steps& steps)
{
    row_ = true;
    waits_ = false;
    steps.emptyPassword = true;
    if (mayHold_ && logout_ == Logout::None) {
        logout_ = Logout::Queued;
        steps.sendLogout = true;
    }
}

std::optional<QString> UserBand::brokenPromise() const
{
    if (row_ && mayHold_ && logout_ == Logout::None)
        return QStringLiteral("the login row shows while the site may hold a login of ours that no logout covers");
    if (!row_ && logoutOnItsWay())
        return QStringLiteral("the band shows while it carries a logout");
    const bool unsentLogin = carries_ == Carries::Login && !loginSent_;
    if (!row_ && !mayHold_ && !unsentLogin)
        return QStringLiteral("the band shows with no login of ours at the site");
    if (carries_ == Carries::Login && loginSent_ && !mayHold_)
        return QStringLiteral("a login on its way to the site is not counted as held there");
    if (waits_ && (row_ || carries_ != Carries::Login || unsentLogin))
        return QStringLiteral("the band says a login is on its way when none is");
    if (carries_ == Carries::Login && row_)
        return QStringLiteral("a login the band carries is under the login row");
    if ((carries_ == Carries::Logout) != (logout_ == Logout::OnItsWay))
        return QStringLiteral("the band's logout on its way and what it carries disagree");
    if (logout_ != Logout::None && !mayHold_)
        return QStringLiteral("a logout is kept for a login the site does not hold");
    return std::nullopt;
}

QString UserBand::describe() const
{
    static const char* const carries[] = {"nothing", "a login", "a logout", "a page", "the empty page"};
    static const char* const logout[] = {"none", "queued", "on its way", "owed at the close"};
    const bool unsentLogin = carries_ == Carries::Login && !loginSent_;
    return QStringLiteral("%1; carries %2; the site %3; logout %4%5")
        .arg(row_ ? QStringLiteral("the login row") : QStringLiteral("the band"))
        .arg(unsentLogin ? QStringLiteral("a login not sent") : QLatin1String(carries[int(carries_)]))
        .arg(mayHold_ ? QStringLiteral("may hold a login of ours") : QStringLiteral("holds none of ours"))
        .arg(QLatin1String(logout[int(logout_)]))
        .arg(waits_ ? QStringLiteral("; says a login is on its way") : QString());
}

} // namespace mipo::web
