#include "platform/PaneFailures.h"

#include <algorithm>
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
    // The site answered, with nothing the engine can show: asking again
    // would only get the same.
    case -310: // too many redirects (a page that sends the browser to itself)
    case -311: // a redirect to where no page may send the browser
    case -320: // an answer that is no HTTP answer
    case -321: // a broken chunked answer
    case -322: // the method refused
    case -325: // header lines too long
    case -330: // content that cannot be decoded
    case -346: // two lengths given
    case -349: // two file names given
    case -350: // two places to go given
        return NoAnswer::AnsweredWrongly;
    default: break;
    }
    // The host resolver's own range.
    if (engineError <= -800 && engineError > -900)
        return NoAnswer::NotSent;
    return NoAnswer::MayHaveArrived;
}

const char* nameOf(OwnPage page)
{
    switch (page) {
    case OwnPage::ComesBack: return "comes-back";
    case OwnPage::Resending: return "resending";
    case OwnPage::SendAgain: return "send-again";
    case OwnPage::GoBack: return "go-back";
    case OwnPage::NotSent: return "not-sent";
    case OwnPage::FormResult: return "form-result";
    case OwnPage::SiteError: return "site-error";
    }
    return "?";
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

OwnPage PaneFailures::ownPageFor(Asked asked, NoAnswer how)
{
    const bool notSent = how == NoAnswer::NotSent;
    switch (asked) {
    case Asked::Page: break;
    case Asked::Form: return notSent ? OwnPage::Resending : OwnPage::SendAgain;
    // Its body is not the pane's to send: it never goes again by itself.
    case Asked::PageForm: return notSent ? OwnPage::NotSent : OwnPage::GoBack;
    }
    return OwnPage::ComesBack;
}

bool PaneFailures::asksAgain(OwnPage page)
{
    return page == OwnPage::ComesBack || page == OwnPage::Resending;
}

PaneFailures::PaneFailures(PaneEngine& engine)
    : engine_(engine)
    , tries_(engine)
{
}

void PaneFailures::ask(const PaneRequest& request)
{
    ++asks_;
    leaving_ = false;
    // The address the own page stands for, asked for again (the connection
    // poll, say): the same request, tried now in its place.
    if (own_ && own_->page == OwnPage::ComesBack && !request.body && sameAddress(request.url, own_->navigation.request.url)) {
        if (!under_ && !tries_.pending())
            askAgain();
        return;
    }
    // The program's request is the pane's next navigation: a try due
    // before it starts would take its place.
    tries_.stop();
    asked_.push_back({request, newRequest()});
    engine_.load(request);
}

void PaneFailures::refresh()
{
    // In place of the own page, a page the pane asks for again anyway is
    // asked for now; a form waits for the user. The site's error is a page
    // like any other.
    if (ownPageStandsIn()) {
        if (asksAgain(own_->page) && !under_ && !tries_.pending())
            askAgain();
        return;
    }
    // The program never sends a form again.
    if (const PaneHistory::Entry* here = history_.at(history_.current()); here && here->asked != Asked::Page)
        return;
    engine_.reload();
}

bool PaneFailures::reloadAsked()
{
    if (ownPageStandsIn()) {
        switch (own_->page) {
        case OwnPage::ComesBack:
        case OwnPage::Resending:
        case OwnPage::SendAgain:
            if (!under_ && !tries_.pending())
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
    if (const PaneHistory::Entry* here = history_.at(history_.current()); here && here->asked != Asked::Page) {
        resendAgreed_ = engine_.resendAgreed();
        return resendAgreed_;
    }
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
    if (!own_)
        return;
    // In a pane that is not browsed, every own page offers its way back.
    if (pressed == Pressed::Back && !browsable_) {
        goBack();
        return;
    }
    // A press while what it asked for is on its way asks for nothing more.
    if (under_ || tries_.pending())
        return;
    switch (own_->page) {
    case OwnPage::Resending:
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
    // Asked for twice before the first has started: once.
    if (leaving_ || moveTo_)
        return;
    tries_.stop();
    // A pane that shows a status has one way back: to the empty page it
    // started from (the login row, for the user band), whatever its
    // history holds; its pages are no place to browse. A pane with no
    // entry before goes there too.
    if (!browsable_ || history_.current() <= 0) {
        leaving_ = true;
        engine_.leavePages();
        return;
    }
    // To the entry right before, also one the engine's own back would pass
    // over (a page that sent its form by script, without a click).
    moveTo_ = history_.current() - 1;
    engine_.goTo(history_.current() - 1);
}

void PaneFailures::shown()
{
    if (own_ && tries_.planned() && !under_) {
        tries_.stop();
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
    const auto begin = [this](Navigation n) {
        under_ = std::move(n);
        kept_.reset();
        moveTo_.reset();
        leaving_ = false;
        resendAgreed_ = false;
        tries_.started();
        const int start = history_.started();
        // The engine's reports of what came before this start have come
        // through its queue once this call comes back.
        engine_.later([this, start] { caughtUp(start); });
    };
    // The blocked copy of a request the site left unanswered: the pane's
    // own next navigation of its way, unless the program asked for another
    // since (the engine starts the newest of its loads). It takes the place
    // the request asked for.
    if (standIn_ && isCopy(how, movingTo)) {
        Navigation copy = standIn_->shown.navigation;
        copy.standIn = true;
        copy.mayPost = false;
        begin(copy);
        return true;
    }
    if (how == Start::Redirect) {
        // The site answered what was asked by sending the pane elsewhere: a
        // page of its own, in the same place. It has not answered with a
        // page yet: the waits of an outage go on.
        if (under_) {
            under_->request = {url, std::nullopt, {}};
            under_->asked = Asked::Page;
        }
        return true;
    }
    if (how == Start::Move && !browsable_ && !moveTo_)
        return false;
    // Any other navigation overtakes a copy still to come; should the
    // engine start that copy all the same, it goes nowhere.
    std::optional<QUrl> overtaken;
    if (standIn_)
        overtaken = std::exchange(standIn_, std::nullopt)->shown.navigation.request.url;

    Navigation n;
    n.request.url = url;
    n.start = how;
    switch (how) {
    case Start::Typed: {
        // The program's: the oldest request asked for at that address; those
        // asked before it the engine dropped for it.
        const auto mine =
            std::find_if(asked_.begin(), asked_.end(), [&](const auto& r) { return sameAddress(r.first.url, url); });
        if (mine != asked_.end()) {
            n.request = mine->first;
            n.id = mine->second;
            asked_.erase(asked_.begin(), mine + 1);
        } else if (overtaken && sameAddress(*overtaken, url)) {
            n.told = false;
            n.dropped = true;
        } else if (!asked_.empty()) {
            n.request = asked_.front().first;
            n.id = asked_.front().second;
            asked_.pop_front();
        } else {
            n.id = newRequest();
        }
        n.request.url = url;
        n.asked = n.request.body ? Asked::Form : Asked::Page;
        n.mayPost = n.request.body.has_value();
        break;
    }
    case Start::PageNavigation:
        // A link or a form of the page's, which the user or the page sends.
        n.id = newRequest();
        n.mayPost = true;
        break;
    case Start::Reload:
        if (tries_.pending() || ownPageStandsIn()) {
            // The pane asks again, or its own page was reloaded: the same
            // request once more, in its place, not a new one.
            if (own_)
                n = own_->navigation;
            n.start = how;
            n.told = false;
            n.standIn = false;
            n.mayPost = n.asked == Asked::Form && n.request.body.has_value();
        } else {
            n.id = newRequest();
            if (const PaneHistory::Entry* here = history_.at(history_.current()); here && here->asked != Asked::Page) {
                // A form's answer loaded again sends the form again: its body
                // is the engine's now, and goes only once the user agreed.
                n.asked = Asked::PageForm;
                n.mayPost = resendAgreed_;
            }
        }
        n.way = Way::Reload;
        n.entry = history_.current();
        break;
    case Start::Move: {
        n.id = newRequest();
        n.way = Way::Move;
        n.entry = moveTo_ ? *moveTo_ : movingTo.value_or(history_.current() - 1);
        if (const PaneHistory::Entry* there = history_.at(n.entry))
            n.asked = there->asked;
        // A move to a form's answer asks the engine's store for it, never
        // the site: what it kept shows, or form-result where it kept none.
        n.mayPost = true;
        break;
    }
    case Start::Redirect: break;
    }
    endedTold_.reset();
    begin(n);
    // A new navigation: the tries of the page on the screen stop, and go on
    // should it end with nothing to show.
    tries_.stop();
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
    case Start::Move: return (moveTo_ ? *moveTo_ : movingTo.value_or(history_.current() - 1)) == standIn_->shown.navigation.entry;
    default: return true;
    }
}

void PaneFailures::caughtUp(int start)
{
    history_.caughtUp(start);
    if (!kept_ || start != history_.lastStart() || !under_)
        return;
    // An end told before the reports caught up, nothing else told since:
    // it counts for the navigation under way where it can only be its own.
    // A network failure at its address is: the page it left had arrived,
    // and a page that has arrived does not fail. An arrival or an error
    // page at the entry it goes to is too.
    const KeptEnd end = *std::exchange(kept_, std::nullopt);
    const Navigation& n = *under_;
    bool its = false;
    switch (end.kind) {
    case KeptEnd::Failed:
        its = sameAddress(end.end.url, n.request.url) && end.code != kAborted && end.code != kBlocked && end.code != kCacheMiss;
        break;
    case KeptEnd::Loaded:
    case KeptEnd::SiteError:
        its = (n.way == Way::New && end.end.entry == history_.current() + 1)
            || (n.way == Way::Move && end.end.entry == n.entry && n.entry != history_.current());
        break;
    case KeptEnd::WithoutPage: break;
    }
    if (!its) {
        // The page before's, then: its place in the history is known.
        if (end.kind == KeptEnd::Loaded || end.kind == KeptEnd::SiteError)
            history_.record(end.end.entry, end.end.count, {Asked::Page, std::nullopt});
        return;
    }
    switch (end.kind) {
    case KeptEnd::Failed: failed(end.end, end.code); break;
    case KeptEnd::Loaded: loaded(end.end); break;
    case KeptEnd::SiteError: siteError(end.end, end.code); break;
    case KeptEnd::WithoutPage: break;
    }
}

PaneFailures::Leaving PaneFailures::leaves(const QUrl& url, bool post)
{
    Leaving out;
    if (!under_ || !sameAddress(url, under_->request.url))
        return out;
    if (under_->standIn || under_->dropped) {
        under_->blocked = true;
        out.block = true;
        // Known to have failed now, whatever the engine tells of it: a copy
        // that starts before the request it replaces has ended may end
        // unheard of, or as that request's end. Not from inside the
        // engine's call: the own page it shows is written through the engine.
        engine_.later([this] { copyBlocked(); });
        return out;
    }
    if (post && !under_->mayPost) {
        // A form's body that no request of the program's, the user's or the
        // page's carries (a copy the engine started after all, though another
        // navigation took its place): it does not leave.
        under_->dropped = true;
        under_->blocked = true;
        out.block = true;
        engine_.later([this] { copyBlocked(); });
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
    if (!under_) {
        history_.record(end.entry, end.count, {Asked::Page, std::nullopt});
        return;
    }
    if (endedEarlier({KeptEnd::Loaded, end}))
        return;
    if (under_->dropped)
        return;
    const std::optional<Navigation> n = siteAnswered(end.entry, end.count);
    engine_.tellLoaded(end.url);
    told(n->id);
}

bool PaneFailures::endedUnseen(const End& end)
{
    // A request the program asked for whose start the engine never let the
    // pane see (an empty page) asked the site nothing: however the engine
    // tells of its end (a busy one may say it failed), it has arrived.
    if (under_ || end.stillLoading || !history_.caughtUpWithLastStart())
        return false;
    const auto mine =
        std::find_if(asked_.begin(), asked_.end(), [&](const auto& r) { return sameAddress(r.first.url, end.url); });
    if (mine == asked_.end())
        return false;
    const int id = mine->second;
    asked_.erase(asked_.begin(), mine + 1);
    siteAnswered(end.entry, end.count);
    engine_.tellLoaded(end.url);
    told(id);
    return true;
}

void PaneFailures::siteError(const End& end, int status)
{
    if (endedEarlier({KeptEnd::SiteError, end, status}))
        return;
    if (under_ && under_->dropped)
        return;
    const bool waited = under_.has_value();
    std::optional<Navigation> n = siteAnswered(end.entry, end.count);
    // The site's answer ends the pane's tries too: whoever waits for them
    // hears it; but a page told already once it was there is not told again.
    if (waited && !tell(*n, status))
        return;
    // Over the engine's page only: a page the site sent with its error stays.
    Navigation shown = n.value_or(Navigation{});
    shown.request.url = end.url;
    show(OwnPage::SiteError, shown, status, end.entry);
}

void PaneFailures::answeredWrongly(const End& end, int engineError)
{
    // The site answered, with nothing to show: as its error, with the
    // engine's code. Where the engine's page stands is known once the own
    // page is written over it.
    Navigation n = *std::exchange(under_, std::nullopt);
    standIn_.reset();
    own_.reset();
    tries_.startOver();
    trace(QStringLiteral("answered with nothing to show (%1): site-error, nothing asked again").arg(engineError), n.request.url);
    if (n.told && !tell(n, engineError))
        return;
    n.request.url = end.url;
    show(OwnPage::SiteError, n, engineError);
}

bool PaneFailures::endedEarlier(const KeptEnd& end)
{
    // The engine tells of a page's end later than it starts the next
    // navigation (a form sent while the page before still loaded, a page
    // whose script goes on at once): an end told while it loads something
    // started since is not the answer to the navigation under way. One told
    // before the engine caught up with its start may be: it is kept.
    if (!end.end.stillLoading && !history_.caughtUpWithLastStart()) {
        kept_ = end;
        return true;
    }
    if (!end.end.stillLoading)
        return false;
    // The page before arrived: its place in the history is known.
    if (end.kind == KeptEnd::Loaded || end.kind == KeptEnd::SiteError)
        history_.record(end.end.entry, end.end.count, {Asked::Page, std::nullopt});
    return true;
}

std::optional<PaneFailures::Navigation> PaneFailures::siteAnswered(int entry, int count)
{
    engine_.waitForAnswer(false);
    std::optional<Navigation> n = std::exchange(under_, std::nullopt);
    standIn_.reset();
    // The outage is over; whatever the pane held to ask again goes (a
    // form's body, a password in it, with it).
    own_.reset();
    tries_.startOver();
    history_.record(entry, count, {n ? n->asked : Asked::Page, std::nullopt});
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
    if (!under_ || endedEarlier({KeptEnd::Failed, end, engineError}))
        return;
    if (under_->dropped) {
        copyBlocked();
        return;
    }
    engine_.waitForAnswer(false);
    if (engineError == kCacheMiss) {
        // An entry of a form come back to that the engine did not keep:
        // nobody asked the site anything. A failure there is told as it was.
        Navigation n = *std::exchange(under_, std::nullopt);
        n.told = false;
        const PaneHistory::Entry* there = history_.at(entryOf(n));
        if (there && there->failure) {
            n.asked = there->asked;
            show(*there->failure, n);
        } else {
            show(OwnPage::FormResult, n);
        }
        return;
    }
    const NoAnswer how = noAnswerOf(engineError);
    if (how == NoAnswer::AnsweredWrongly) {
        answeredWrongly(end, engineError);
        return;
    }
    fail(*std::exchange(under_, std::nullopt), how);
}

void PaneFailures::endedWithoutPage(const End& end)
{
    if (endedUnseen(end))
        return;
    // The copy that stands for a request the site left unanswered shows
    // its page however the engine tells of its end.
    if (under_ && (under_->standIn || under_->dropped)) {
        copyBlocked();
        return;
    }
    if (!under_ || endedEarlier({KeptEnd::WithoutPage, end}))
        return;
    endWithoutPage(false);
}

void PaneFailures::endWithoutPage(bool file)
{
    engine_.waitForAnswer(false);
    const Navigation n = *std::exchange(under_, std::nullopt);
    const QUrl url = !n.told && own_ ? own_->navigation.request.url : n.request.url;
    if (!n.told) {
        // A try of the own page: the site is there, with nothing to show at
        // that address (a file, no content). What the own page promised
        // cannot come: it goes, and the page before comes back.
        own_.reset();
        tries_.startOver();
        trace(QStringLiteral("the try got no page to show: back to the page before"), url);
    } else if (!(own_ && asksAgain(own_->page))) {
        tries_.startOver();
    }
    // The request is told what became of it, its file named.
    const int asks = asks_;
    endedTold_ = url;
    engine_.tellEnded(url);
    told(n.id);
    if (file && endedTold_)
        engine_.tellFile(*std::exchange(endedTold_, std::nullopt));
    // A handler of it sent the pane elsewhere.
    if (asks_ != asks)
        return;
    if (!n.told)
        goBack();
    // The pane keeps what it shows. What that page says will happen still
    // happens: the tries of a page that comes back go on.
    else if (own_ && asksAgain(own_->page))
        tries_.plan();
}

void PaneFailures::fileArrived(const QUrl& url)
{
    // The engine tells of a file before or after the end of its
    // navigation, and while the page before still loads, not at all: a file
    // at the address of the navigation under way is its end.
    if (under_ && !under_->standIn && !under_->dropped && sameAddress(url, under_->request.url)) {
        kept_.reset();
        endWithoutPage(true);
        return;
    }
    if (endedTold_ && sameAddress(url, *endedTold_))
        engine_.tellFile(*std::exchange(endedTold_, std::nullopt));
}

void PaneFailures::copyBlocked()
{
    if (!under_ || !under_->blocked)
        return;
    const bool dropped = under_->dropped;
    under_.reset();
    engine_.waitForAnswer(false);
    if (dropped)
        return;
    if (standIn_) {
        const Shown copy = std::exchange(standIn_, std::nullopt)->shown;
        show(copy.page, copy.navigation);
    }
}

void PaneFailures::answerDue(const std::optional<End>& arrived)
{
    if (!under_ || under_->standIn || under_->dropped)
        return;
    if (arrived) {
        // The site's page is there, still loading its parts: it answered.
        // Its end, should the engine tell of it at all, is not told again.
        const std::optional<Navigation> n = siteAnswered(arrived->entry, arrived->count);
        engine_.tellLoaded(arrived->url);
        told(n->id);
        return;
    }
    Navigation n = *std::exchange(under_, std::nullopt);
    kept_.reset();
    const OwnPage page = ownPageFor(n.asked, NoAnswer::MayHaveArrived);
    trace(QStringLiteral("no answer in time: %1").arg(QLatin1String(nameOf(page))), n.request.url);
    if (n.told && !tell(n, 0, asksAgain(page)))
        return;
    n.told = false;
    // The request goes on waiting in the engine, where it has no place in
    // the history yet. The same navigation once more, blocked before it
    // leaves, fails at once and takes the place a refused one would have;
    // it replaces the waiting one.
    const Start start = n.way == Way::New ? Start::Typed : n.way == Way::Reload ? Start::Reload : Start::Move;
    standIn_ = Copy{Shown{page, n, 0, 0}, start, asks_};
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
    if (!tries_.due())
        return;
    if (own_ && !under_ && asksAgain(own_->page))
        askAgain();
}

void PaneFailures::errorPageReady()
{
    // Whatever page of the engine's is on the screen while an own page
    // stands is that page's: the engine tells of a failure before or after
    // its page has replaced the one before, however long it takes.
    if (own_)
        write();
}

void PaneFailures::written(int write, int entry, int count)
{
    if (!own_ || write != own_->write)
        return;
    PaneHistory::Entry here{own_->navigation.asked, std::nullopt};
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
            here.failure =
                ownPageFor(Asked::PageForm, *here.failure == OwnPage::Resending ? NoAnswer::NotSent : NoAnswer::MayHaveArrived);
    }
    history_.record(entry, count, here);
}

void PaneFailures::fail(const Navigation& navigation, NoAnswer how)
{
    const OwnPage page = ownPageFor(navigation.asked, how);
    trace(QStringLiteral("%1: %2").arg(how == NoAnswer::NotSent ? QStringLiteral("refused") : QStringLiteral("no answer"),
                                       QLatin1String(nameOf(page))),
          navigation.request.url);
    if (navigation.told && !tell(navigation, 0, asksAgain(page)))
        return;
    show(page, navigation);
}

void PaneFailures::show(OwnPage page, const Navigation& navigation, int status, std::optional<int> entry)
{
    own_ = Shown{page, navigation, status, ++writes_};
    own_->navigation.told = false;
    own_->navigation.standIn = false;
    own_->navigation.dropped = false;
    own_->navigation.blocked = false;
    own_->entry = entry.value_or(entryOf(navigation));
    // The pane holds its own form only where its page offers to send it.
    if (page != OwnPage::Resending && page != OwnPage::SendAgain) {
        own_->navigation.request.body.reset();
        own_->navigation.request.headers.clear();
    }
    write();
    if (asksAgain(page)) {
        tries_.plan();
        trace(QStringLiteral("%1: next try in %2 ms").arg(QLatin1String(nameOf(page))).arg(tries_.given().back()),
              navigation.request.url);
    } else {
        tries_.stop();
    }
}

void PaneFailures::write()
{
    engine_.writeOwnPage(own_->page, canGoBackFrom(own_->entry), own_->status, own_->write);
}

void PaneFailures::askAgain()
{
    // Now in place of the try planned.
    tries_.stop();
    tries_.asked();
    engine_.reload();
}

bool PaneFailures::ownPageStandsIn() const
{
    return own_ && own_->page != OwnPage::SiteError;
}

int PaneFailures::entryOf(const Navigation& navigation) const
{
    switch (navigation.way) {
    case Way::New: return history_.current() + 1;
    case Way::Reload: return history_.current();
    case Way::Move: return navigation.entry;
    }
    return history_.current();
}

bool PaneFailures::canGoBackFrom(int entry) const
{
    return entry > 0 || !browsable_;
}

int PaneFailures::newRequest()
{
    return ++requests_;
}

bool PaneFailures::tell(const Navigation& navigation, int status, bool triesFollow)
{
    const int asks = asks_;
    engine_.tellFailed(navigation.request.url, status);
    told(navigation.id, triesFollow);
    // A handler of the failure sent the pane elsewhere.
    return asks_ == asks;
}

void PaneFailures::told(int id, bool triesFollow)
{
    if (id == 0)
        return;
    auto it = std::find_if(tellings_.begin(), tellings_.end(), [id](const Telling& t) { return t.id == id; });
    if (it == tellings_.end()) {
        // A request told it failed while its own page tries again is told
        // once more, when a try settles it.
        tellings_.push_back({id, 0, triesFollow ? 2 : 1});
        if (tellings_.size() > 32)
            tellings_.pop_front();
        it = tellings_.end() - 1;
    }
    if (++it->told > it->mayBeTold && !broken_)
        broken_ = QStringLiteral("told: request %1 was told %2 times").arg(id).arg(it->told);
}

void PaneFailures::trace(const QString& what, const QUrl& url) const
{
    engine_.traced(QStringLiteral("%1: %2").arg(url.toString(), what));
}

bool PaneFailures::holdsForm() const
{
    return (own_ && own_->navigation.request.body) || (standIn_ && standIn_->shown.navigation.request.body);
}

bool PaneFailures::settled() const
{
    return !under_ && asked_.empty() && !standIn_ && !kept_ && !tries_.pending() && !leaving_ && !moveTo_;
}

std::optional<QString> PaneFailures::brokenPromise() const
{
    if (broken_)
        return broken_;
    // What the screen says will happen does happen.
    const bool onItsWay = tries_.planned() || tries_.pending() || under_ || !asked_.empty() || standIn_ || leaving_ || moveTo_;
    if (own_ && asksAgain(own_->page) && !onItsWay)
        return QStringLiteral("screen: %1 stands with no try planned or on its way").arg(QLatin1String(nameOf(own_->page)));
    if (tries_.planned() && !(own_ && asksAgain(own_->page)))
        return QStringLiteral("screen: a try is planned where no page says one comes");
    // The waits.
    const std::vector<int>& given = tries_.given();
    for (size_t k = 0; k < given.size(); ++k) {
        if (given[k] < PaneTries::shortestWaitMs(int(k)))
            return QStringLiteral("waits: wait %1 of the outage was %2 ms").arg(k).arg(given[k]);
    }
    // A form's body only while its failure is on the screen, where its page
    // offers to send it.
    if (own_ && own_->navigation.request.body && own_->page != OwnPage::Resending && own_->page != OwnPage::SendAgain)
        return QStringLiteral("forms: a form's body is held on %1").arg(QLatin1String(nameOf(own_->page)));
    return std::nullopt;
}

} // namespace mipo::platform
