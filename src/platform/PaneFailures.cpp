#include "platform/PaneFailures.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mipo::platform {

NoAnswer noAnswerOf(int engineError)
{
    switch (engineError) {
    case -102: // connection refused
    case -104: // the connection attempt failed
    case -105: // name not resolved
    case -106: // no network at all
    case -108: // an address that cannot be connected to
    case -109: // address unreachable
    case -118: // the connection attempt timed out
    case -137: // name resolution failed
        return NoAnswer::NotSent;
    default: break;
    }
    // The host resolver's own range.
    if (engineError <= -800 && engineError > -900)
        return NoAnswer::NotSent;
    return NoAnswer::MayHaveArrived;
}

QList<QPair<QByteArray, QByteArray>> PaneRequest::headerPairs() const
{
    QList<QPair<QByteArray, QByteArray>> pairs;
    for (const QByteArray& line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            pairs.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return pairs;
}

int PaneFailures::plainWaitMs(int retry)
{
    int wait = kFirstWaitMs;
    for (int i = 0; i < retry && wait < kLongestWaitMs; ++i)
        wait *= 2;
    return std::min(wait, kLongestWaitMs);
}

OwnPage PaneFailures::ownPageFor(Asked asked, NoAnswer how)
{
    const bool notSent = how == NoAnswer::NotSent;
    switch (asked) {
    case Asked::Page: break;
    case Asked::Form: return notSent ? OwnPage::SendsWhenBack : OwnPage::SendAgain;
    // Its body is not the pane's to send: it never goes again by itself.
    case Asked::PageForm: return notSent ? OwnPage::NotSent : OwnPage::GoBack;
    }
    return OwnPage::ComesBack;
}

bool PaneFailures::asksAgain(OwnPage page)
{
    return page == OwnPage::ComesBack || page == OwnPage::SendsWhenBack;
}

PaneFailures::PaneFailures(PaneEngine& engine)
    : engine_(engine)
{
}

void PaneFailures::ask(const PaneRequest& request)
{
    ++asks_;
    // The address the own page stands for, asked for again (the connection
    // poll, say): the same request, tried now in its place.
    if (own_ && own_->page == OwnPage::ComesBack && !request.body && sameAddress(request.url, own_->navigation.request.url)) {
        if (!under_)
            askAgain();
        return;
    }
    // The program's request is the pane's next navigation: a try due
    // before it starts would take its place.
    engine_.stopRetry();
    retryPlanned_ = false;
    asked_.push_back(request);
    engine_.load(request);
}

void PaneFailures::refresh()
{
    // In place of the own page, a page the pane asks for again anyway is
    // asked for now; a form waits for the user. The site's error is a page
    // like any other.
    if (ownPageStandsIn()) {
        if (asksAgain(own_->page) && !under_)
            askAgain();
        return;
    }
    // The program never sends a form again.
    if (const Entry* here = entryAt(current_); here && here->asked != Asked::Page)
        return;
    engine_.reload();
}

bool PaneFailures::reloadAsked()
{
    if (ownPageStandsIn()) {
        switch (own_->page) {
        case OwnPage::ComesBack:
        case OwnPage::SendsWhenBack:
        case OwnPage::SendAgain:
            if (!under_)
                askAgain();
            return false;
        // A page's form is sent from its page, by the user.
        case OwnPage::GoBack:
        case OwnPage::NotSent:
        case OwnPage::FormResult: return false;
        case OwnPage::SiteError: break;
        }
    }
    // A form's answer shows again only when the form goes again.
    if (const Entry* here = entryAt(current_); here && here->asked != Asked::Page)
        return engine_.resendAgreed();
    return true;
}

bool PaneFailures::moveAsked(int entry)
{
    if (!browsable_)
        return false;
    moveTo_ = entry;
    return true;
}

void PaneFailures::offerTaken(Pressed pressed)
{
    // A pane that is not browsed offers its way back on every own page; it
    // leads out of whatever is on its way, as the pane's menu's does.
    if (pressed == Pressed::Back && !browsable_) {
        if (own_)
            goBack();
        return;
    }
    // A press while what it asked for is on its way asks for nothing more.
    if (!own_ || under_)
        return;
    switch (own_->page) {
    case OwnPage::SendsWhenBack:
    case OwnPage::SendAgain:
        if (pressed == Pressed::Back)
            goBack();
        else
            askAgain();
        break;
    case OwnPage::GoBack:
    case OwnPage::NotSent:
    case OwnPage::FormResult: goBack(); break;
    case OwnPage::ComesBack:
    case OwnPage::SiteError: break;
    }
}

void PaneFailures::wayBackAsked()
{
    if (!browsable_)
        goBack();
}

void PaneFailures::goBack()
{
    // A pane that shows a status has one way back: to the empty page it
    // started from (the login row, for the user band), whatever its
    // history holds; its pages are no place to browse.
    if (!browsable_) {
        stopTries();
        engine_.leavePages();
        return;
    }
    // To the entry right before, also one the engine's own back would pass
    // over (a page that sent its form by script, without a click).
    if (current_ > 0) {
        moveTo_ = current_ - 1;
        engine_.goTo(current_ - 1);
    }
}

void PaneFailures::stopTries()
{
    engine_.stopRetry();
    retryPlanned_ = false;
}

void PaneFailures::shown()
{
    if (own_ && retryPlanned_ && !under_) {
        engine_.stopRetry();
        retryPlanned_ = false;
        askAgain();
    }
}

PaneFailures::Screen PaneFailures::screen(Start how) const
{
    switch (how) {
    case Start::Typed:
    case Start::Reload:
    case Start::Redirect: return Screen::Go;
    // In a pane that is not browsed only the pane moves (its own page's
    // way back, or the page's, which it carries out); the blocked copy of
    // a move is the pane's too.
    case Start::Move: return !browsable_ && !moveTo_ && !(standIn_ && standIn_->start == how) ? Screen::Refuse : Screen::Ask;
    case Start::PageNavigation: return Screen::Ask;
    }
    return Screen::Ask;
}

bool PaneFailures::starts(const QUrl& url, Start how, std::optional<int> movingTo)
{
    // The blocked copy of a request the site left unanswered: the pane's
    // own next navigation of its way, unless the program asked for another
    // since (the engine starts the newest of its loads). It takes the place
    // the request asked for.
    if (standIn_ && isCopy(how, movingTo)) {
        Navigation copy = standIn_->shown.navigation;
        copy.standIn = true;
        under_ = copy;
        moveTo_.reset();
        tryPending_ = false;
        ++starts_;
        return true;
    }
    if (how == Start::Redirect) {
        // The site answered what was asked; what it sends the pane to is a
        // page of its own, in the same place.
        if (under_) {
            under_->request = {url, std::nullopt, {}};
            under_->asked = Asked::Page;
        }
        retries_ = 0;
        return true;
    }
    if (how == Start::Move && !browsable_ && !moveTo_)
        return false;
    // Any other navigation overtakes a copy still to come.
    standIn_.reset();

    Navigation n;
    n.request.url = url;
    switch (how) {
    case Start::Typed: {
        // The program's: the oldest request asked for at that address; those
        // asked before it the engine dropped for it.
        const auto mine =
            std::find_if(asked_.begin(), asked_.end(), [&](const PaneRequest& r) { return sameAddress(r.url, url); });
        if (mine != asked_.end()) {
            n.request = *mine;
            asked_.erase(asked_.begin(), mine + 1);
        } else if (!asked_.empty()) {
            n.request = asked_.front();
            asked_.pop_front();
        }
        n.request.url = url;
        n.asked = n.request.body ? Asked::Form : Asked::Page;
        break;
    }
    case Start::PageNavigation: break;
    case Start::Reload:
        if (tryPending_ || ownPageStandsIn()) {
            // The pane asks again, or its own page was reloaded: the same
            // request once more, in its place, not a new one.
            if (own_)
                n = own_->navigation;
            n.told = false;
            n.standIn = false;
        } else if (const Entry* here = entryAt(current_); here && here->asked != Asked::Page) {
            // A form's answer loaded again sends the form again: its body is the engine's now.
            n.asked = Asked::PageForm;
        }
        n.way = Way::Reload;
        n.entry = current_;
        break;
    case Start::Move: {
        n.way = Way::Move;
        n.entry = moveTo_ ? *moveTo_ : movingTo.value_or(current_ - 1);
        if (const Entry* there = entryAt(n.entry))
            n.asked = there->asked;
        break;
    }
    case Start::Redirect: break;
    }
    tryPending_ = false;
    moveTo_.reset();
    endedTold_.reset();
    under_ = n;
    ++starts_;
    stopTries();
    engine_.waitForAnswer(true);
    return true;
}

bool PaneFailures::isCopy(Start how, std::optional<int> movingTo) const
{
    // The copy is the pane's own next navigation of its way: not one the
    // program asked for since (the engine starts the newest of its loads),
    // nor a move the user asked for to another entry.
    if (how != standIn_->start)
        return false;
    switch (how) {
    case Start::Typed: return asks_ == standIn_->asks;
    case Start::Move: return (moveTo_ ? *moveTo_ : movingTo.value_or(current_ - 1)) == standIn_->shown.navigation.entry;
    default: return true;
    }
}

void PaneFailures::caughtUp(int start)
{
    caughtUp_ = std::max(caughtUp_, start);
}

PaneFailures::Leaving PaneFailures::leaves(const QUrl& url, bool post)
{
    Leaving out;
    if (!under_ || !sameAddress(url, under_->request.url))
        return out;
    if (under_->standIn) {
        under_->blocked = true;
        out.block = true;
        return out;
    }
    if (under_->asked == Asked::Form && under_->request.body) {
        // The engine keeps a form's body for a reload, not its header lines.
        out.headers = under_->request.headerPairs();
        return out;
    }
    // A page's form is known only here.
    under_->asked = post ? Asked::PageForm : Asked::Page;
    return out;
}

void PaneFailures::loaded(const End& end)
{
    if (endedUnseen(end))
        return;
    // The page before arrived, or one told already once it was there: its
    // place in the history is known, and nobody waits for it any more.
    if (endedEarlier(end) || !under_) {
        record(end.entry, end.count, Entry{});
        return;
    }
    siteAnswered(end.entry, end.count);
    engine_.tellLoaded(end.url);
}

bool PaneFailures::endedUnseen(const End& end)
{
    // A request the program asked for whose start the engine never let the
    // pane see (an empty page) asked the site nothing: however the engine
    // tells of its end (a busy one may say it failed), it has arrived.
    if (under_ || endedEarlier(end) || !takeAsked(end.url))
        return false;
    siteAnswered(end.entry, end.count);
    engine_.tellLoaded(end.url);
    return true;
}

void PaneFailures::siteError(const End& end, int status)
{
    if (endedEarlier(end)) {
        record(end.entry, end.count, Entry{});
        return;
    }
    const bool waited = under_.has_value();
    const std::optional<Navigation> n = siteAnswered(end.entry, end.count);
    // The site's answer ends the pane's tries too: whoever waits for them
    // hears it; but a page told already once it was there is not told again.
    if (waited && !tell(end.url, status))
        return;
    // Over the engine's page only: a page the site sent with its error stays.
    Navigation shown = n.value_or(Navigation{});
    shown.request.url = end.url;
    own_ = Shown{OwnPage::SiteError, shown, status};
    engine_.showOwnPage(OwnPage::SiteError, end.entry > 0 || !browsable_, status);
}

bool PaneFailures::takeAsked(const QUrl& url)
{
    const auto mine = std::find_if(asked_.begin(), asked_.end(), [&](const PaneRequest& r) { return sameAddress(r.url, url); });
    if (mine == asked_.end())
        return false;
    asked_.erase(asked_.begin(), mine + 1);
    return true;
}

bool PaneFailures::endedEarlier(const End& end) const
{
    // The engine tells of a page's end later than it starts the next
    // navigation (a form sent while the page before still loaded, a page
    // whose script goes on at once): an end told before the engine caught
    // up with the start of the navigation under way, or while it loads
    // something started since, is not the answer to it.
    return end.stillLoading || caughtUp_ < starts_;
}

std::optional<PaneFailures::Navigation> PaneFailures::siteAnswered(int entry, int count)
{
    engine_.waitForAnswer(false);
    std::optional<Navigation> n = std::exchange(under_, std::nullopt);
    standIn_.reset();
    // The outage is over; whatever the pane held to ask again goes (a
    // form's body, a password in it, with it).
    own_.reset();
    retries_ = 0;
    stopTries();
    Entry here;
    here.asked = n ? n->asked : Asked::Page;
    record(entry, count, here);
    return n;
}

void PaneFailures::failed(const End& end, int engineError)
{
    if (endedUnseen(end))
        return;
    // Stopped before anything came (the user, the engine, an answer with
    // nothing to show): see endedWithoutPage.
    if (engineError == kAborted) {
        endedWithoutPage(end);
        return;
    }
    if (engineError == kBlocked) {
        copyBlocked();
        return;
    }
    // The failure of a navigation overtaken by the next is no longer anybody's.
    if (!under_ || endedEarlier(end))
        return;
    engine_.waitForAnswer(false);
    Navigation n = *std::exchange(under_, std::nullopt);
    if (engineError == kCacheMiss) {
        // An entry of a form come back to that the engine did not keep:
        // nobody asked the site anything. A failure there is told as it was.
        n.told = false;
        const Entry* there = entryAt(entryOf(n));
        if (there && there->failure) {
            n.asked = there->asked;
            show(*there->failure, n);
        } else {
            show(OwnPage::FormResult, n);
        }
        return;
    }
    fail(n, noAnswerOf(engineError));
}

void PaneFailures::endedWithoutPage(const End& end)
{
    if (endedUnseen(end))
        return;
    // The copy that stands for a request the site left unanswered shows
    // its page however the engine tells of its end.
    if (under_ && under_->standIn) {
        copyBlocked();
        return;
    }
    if (!under_ || endedEarlier(end))
        return;
    engine_.waitForAnswer(false);
    const Navigation n = *std::exchange(under_, std::nullopt);
    // The pane keeps what it shows; a try that ends so found the site
    // there with nothing to show, and the tries end. The next outage's
    // waits start over.
    stopTries();
    retries_ = 0;
    if (n.told) {
        endedTold_ = n.request.url;
        engine_.tellEnded(n.request.url);
    }
}

void PaneFailures::fileArrived(const QUrl& url)
{
    // The engine tells of a file before or after the end of its
    // navigation, and while the page before still loads, not at all.
    if (under_ && !under_->standIn && sameAddress(url, under_->request.url))
        endedWithoutPage({url, current_, int(entries_.size()), false});
    if (endedTold_ && sameAddress(url, *endedTold_))
        engine_.tellFile(*std::exchange(endedTold_, std::nullopt));
}

void PaneFailures::copyBlocked()
{
    // Known once the pane has kept it from leaving, whatever the engine
    // tells: a copy that starts before the request it replaces has ended
    // may end unheard of, or as that request's end.
    if (!under_ || !under_->standIn || !under_->blocked)
        return;
    under_.reset();
    if (standIn_) {
        const Shown copy = std::exchange(standIn_, std::nullopt)->shown;
        show(copy.page, copy.navigation);
    }
}

void PaneFailures::answerDue(const std::optional<End>& arrived)
{
    if (!under_ || under_->standIn)
        return;
    if (arrived) {
        // The site's page is there, still loading its parts: it answered.
        // Its end, should the engine tell of it at all, is not told again.
        siteAnswered(arrived->entry, arrived->count);
        engine_.tellLoaded(arrived->url);
        return;
    }
    Navigation n = *std::exchange(under_, std::nullopt);
    const OwnPage page = ownPageFor(n.asked, NoAnswer::MayHaveArrived);
    if (n.told && !tell(n.request.url, 0))
        return;
    n.told = false;
    // The request goes on waiting in the engine, where it has no place in
    // the history yet. The same navigation once more, blocked before it
    // leaves, fails at once and takes the place a refused one would have;
    // it replaces the waiting one.
    const Start start = n.way == Way::New ? Start::Typed : n.way == Way::Reload ? Start::Reload : Start::Move;
    standIn_ = Copy{Shown{page, n, 0}, start, asks_};
    switch (n.way) {
    case Way::New: {
        PaneRequest copy = n.request;
        // A form's place is a POST's: come back to, it shows as a form's.
        if (n.asked == Asked::PageForm && !copy.body)
            copy.body = QByteArray();
        engine_.load(copy);
        break;
    }
    case Way::Reload: engine_.reload(); break;
    case Way::Move: engine_.goTo(n.entry); break;
    }
}

void PaneFailures::retryDue()
{
    // A wait stopped as it ran out is no wait.
    if (!std::exchange(retryPlanned_, false))
        return;
    if (own_ && !under_ && asksAgain(own_->page))
        askAgain();
}

void PaneFailures::placed(int entry, int count)
{
    if (!own_)
        return;
    Entry here;
    here.asked = own_->navigation.asked;
    // Come back to, the entry shows what this failure showed; the answer to
    // a form and the site's error are no failure of the request.
    if (own_->page != OwnPage::FormResult && own_->page != OwnPage::SiteError)
        here.failure = own_->page;
    // The pane's own form is held only while its failure is on the screen:
    // come back to later, it is a form whose body stays with the engine,
    // sent again only from where it was filled in.
    if (here.asked == Asked::Form) {
        here.asked = Asked::PageForm;
        if (here.failure)
            here.failure = ownPageFor(Asked::PageForm,
                                      *here.failure == OwnPage::SendsWhenBack ? NoAnswer::NotSent : NoAnswer::MayHaveArrived);
    }
    record(entry, count, here);
}

void PaneFailures::fail(const Navigation& navigation, NoAnswer how)
{
    if (navigation.told && !tell(navigation.request.url, 0))
        return;
    show(ownPageFor(navigation.asked, how), navigation);
}

void PaneFailures::show(OwnPage page, const Navigation& navigation, int status)
{
    own_ = Shown{page, navigation, status};
    own_->navigation.told = false;
    own_->navigation.standIn = false;
    engine_.showOwnPage(page, entryOf(navigation) > 0 || !browsable_, status);
    if (asksAgain(page))
        planRetry();
}

void PaneFailures::planRetry()
{
    const double variation = 0.8 + 0.4 * std::clamp(engine_.draw(), 0.0, 1.0);
    engine_.retryIn(int(std::lround(plainWaitMs(retries_++) * variation)));
    retryPlanned_ = true;
}

void PaneFailures::askAgain()
{
    // Now in place of the try planned.
    stopTries();
    tryPending_ = true;
    engine_.reload();
}

bool PaneFailures::ownPageStandsIn() const
{
    return own_ && own_->page != OwnPage::SiteError;
}

int PaneFailures::entryOf(const Navigation& navigation) const
{
    switch (navigation.way) {
    case Way::New: return current_ + 1;
    case Way::Reload: return current_;
    case Way::Move: return navigation.entry;
    }
    return current_;
}

const PaneFailures::Entry* PaneFailures::entryAt(int entry) const
{
    return entry >= 0 && entry < int(entries_.size()) ? &entries_[size_t(entry)] : nullptr;
}

void PaneFailures::record(int entry, int count, Entry what)
{
    if (entry < 0)
        return;
    entries_.resize(size_t(std::max(count, entry + 1)));
    entries_[size_t(entry)] = std::move(what);
    current_ = entry;
}

bool PaneFailures::tell(const QUrl& url, int status)
{
    const int asks = asks_;
    engine_.tellFailed(url, status);
    // A handler of the failure sent the pane elsewhere.
    return asks_ == asks;
}

} // namespace mipo::platform
