#include "platform/PaneFailures.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace mipo::platform {

namespace {

// The mark of the pane's copy of a new page's request (see answerDue): an
// address's fragment, which never leaves the machine.
const QString kCopyMark = QStringLiteral("mipoview-copy-");

} // namespace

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

bool PaneFailures::triesAgain(OwnPage page)
{
    // By itself, or by its button or the menu's reload, in its place: the
    // request is told once more when such a try settles it.
    return asksAgain(page) || page == OwnPage::SendAgain;
}

bool PaneFailures::offersForm(OwnPage page)
{
    return page == OwnPage::Resending || page == OwnPage::SendAgain;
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
    // poll, say): the same request, tried now in its place. Not while a
    // request of the program's or the user's is on its way: that may take
    // the own page away, and this request with it.
    const bool othersOnTheirWay = (under_ && under_->told) || !asked_.empty();
    if (own_ && own_->page == OwnPage::ComesBack && !request.body && sameAddress(request.url, own_->navigation.request.url)
        && !othersOnTheirWay) {
        if (tryMayGo())
            askAgain();
        return;
    }
    // The program's request is the pane's next navigation: a try due
    // before it starts would take its place.
    tries_.stop();
    asked_.push_back({request, requests_.open()});
    engine_.load(request);
}

void PaneFailures::refresh()
{
    // In place of the own page, a page the pane asks for again anyway is
    // asked for now; a form waits for the user. The site's error is a page
    // like any other.
    if (ownPageStandsIn()) {
        if (asksAgain(own_->page) && tryMayGo())
            askAgain();
        return;
    }
    // The program never sends a form again; and a page on its way is
    // asked for already (the engine would reload whatever it ends up
    // showing, a form's answer among them).
    if (const PaneHistory::Entry* here = history_.at(history_.current()); here && here->asked != Asked::Page)
        return;
    if (under_ || !asked_.empty() || standIn_ || tries_.pending())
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
            if (tryMayGo())
                askAgain(true);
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
    awaitMove();
    return true;
}

void PaneFailures::awaitMove()
{
    // The engine starts a move it can make before its queue comes back;
    // one it does not make (no such entry, a move under way) is not waited
    // for any longer.
    engine_.later([this, start = history_.lastStart()] {
        if (!moveTo_ || history_.lastStart() != start)
            return;
        moveTo_.reset();
        if (own_ && asksAgain(own_->page) && !tries_.planned() && tryMayGo())
            tries_.plan();
    });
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
            askAgain(true);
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
    awaitMove();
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
        // The navigation under way gives way to this one: the program or
        // the user asked for another.
        if (under_ && under_->told && under_->id != n.id)
            requests_.settle(under_->id);
        under_ = std::move(n);
        standingIn_.reset();
        dropKept();
        moveTo_.reset();
        leaving_ = false;
        resendAgreed_ = false;
        userAsked_ = false;
        tries_.started();
        const int start = history_.started();
        // The engine's reports of what came before this start have come
        // through its queue once this call comes back.
        engine_.later([this, start] { caughtUp(start); });
    };
    // The blocked copy of a request the site left unanswered: the pane's
    // own next navigation of its way, unless the program asked for another
    // since (the engine starts the newest of its loads). It takes the place
    // the request asked for. A copy of a new page is known by its mark; one
    // the engine starts although another navigation took its place does not
    // start at all.
    const bool asked = std::any_of(asked_.begin(), asked_.end(), [&](const Load& l) { return l.request.url == url; });
    const std::optional<int> copyMark = how == Start::Typed && !asked ? copyMarkOf(url) : std::nullopt;
    if (copyMark && !(standIn_ && standIn_->number == *copyMark && isCopy(how, movingTo)))
        return false;
    if (standIn_ && (how == Start::Typed ? copyMark.has_value() : isCopy(how, movingTo))) {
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

    Navigation n;
    n.request.url = asAsked(url);
    // A new page takes the entry after the one on the screen.
    n.entry = (how == Start::Move ? history_.current() : movingTo.value_or(history_.current())) + 1;
    switch (how) {
    case Start::Typed: {
        // The program's: the oldest request asked for at that address (or,
        // spelt otherwise by the engine, the oldest of all); those asked
        // before it the engine dropped for it. Or a load nobody asked for.
        const auto at =
            std::find_if(asked_.begin(), asked_.end(), [&](const Load& l) { return sameAddress(l.request.url, url); });
        const auto mine = at != asked_.end() ? at : asked_.begin();
        if (mine != asked_.end()) {
            n.request = mine->request;
            n.id = mine->id;
            dropAsked(mine);
            asked_.pop_front();
        } else {
            n.id = requests_.open();
        }
        n.request.url = asAsked(url);
        n.asked = n.request.body ? Asked::Form : Asked::Page;
        n.mayPost = n.request.body.has_value();
        break;
    }
    case Start::PageNavigation:
        // A link or a form of the page's, which the user or the page sends.
        n.id = requests_.open();
        n.mayPost = true;
        break;
    case Start::Reload:
        if (std::exchange(staleReload_, false))
            return false;
        // A try of the own page reloads its entry and address; the engine's
        // reload of another (the user moved meanwhile) is a reload like any.
        if (own_ && triesAgain(own_->page) && (tries_.pending() || ownPageStandsIn()) && (!movingTo || own_->entry == *movingTo)
            && sameAddress(url, own_->navigation.request.url)) {
            // The pane asks again, or its own page was reloaded: the same
            // request once more, in its place, not a new one.
            n = own_->navigation;
            n.entry = own_->entry;
            n.told = false;
            n.standIn = false;
            n.mayPost = n.asked == Asked::Form && n.request.body.has_value()
                && (userAsked_ || (own_ && own_->page == OwnPage::Resending));
        } else {
            if (const PaneHistory::Entry* here = history_.at(history_.current()); here && here->asked != Asked::Page) {
                // A form's answer loaded again sends the form again: its body
                // is the engine's now, and goes only once the user agreed.
                if (!resendAgreed_)
                    return false;
                n.asked = Asked::PageForm;
                n.mayPost = true;
            }
            n.id = requests_.open();
            n.entry = movingTo.value_or(history_.current());
        }
        n.way = Way::Reload;
        break;
    case Start::Move: {
        n.id = requests_.open();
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
    // Any other navigation overtakes a copy still to come (a reload the
    // engine starts for it after all goes nowhere), and a file named later
    // is not for the request told before it (but for the pane's own way back
    // from a try that found no page there).
    if (standIn_ && standIn_->start == Start::Reload) {
        staleReload_ = true;
        // Not waited for once the engine's queue comes back.
        engine_.later([this] { staleReload_ = false; });
    }
    standIn_.reset();
    if (!std::exchange(backFromNoPage_, false))
        endedTold_.reset();
    begin(n);
    // A new navigation: the tries of the page on the screen stop, and go on
    // should it end with nothing to show.
    tries_.stop();
    engine_.waitForAnswer(true);
    return true;
}

std::optional<int> PaneFailures::copyMarkOf(const QUrl& url)
{
    const QString fragment = url.fragment();
    if (!fragment.startsWith(kCopyMark))
        return std::nullopt;
    bool number = false;
    const int n = fragment.mid(kCopyMark.size()).toInt(&number);
    return number ? std::optional(n) : std::nullopt;
}

QUrl PaneFailures::asAsked(const QUrl& url)
{
    return copyMarkOf(url) ? url.adjusted(QUrl::RemoveFragment) : url;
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
    const Event event(*this);
    history_.caughtUp(start);
    if (!kept_ || start != history_.lastStart())
        return;
    if (!under_) {
        const KeptEnd end = *std::exchange(kept_, std::nullopt);
        if (end.kind == KeptEnd::Loaded || end.kind == KeptEnd::SiteError)
            pageBefore(end.end, end.kind == KeptEnd::SiteError);
        return;
    }
    // An end told before the reports caught up, nothing else told since,
    // while nothing else loads: the page before's end comes before the
    // navigation starts, or while it loads, so one at its address is its
    // own (a failure, an error status or an arrival).
    const KeptEnd end = *std::exchange(kept_, std::nullopt);
    // A navigation the pane kept from leaving arrives nowhere.
    const bool its = end.kind != KeptEnd::WithoutPage && sameAddress(end.end.url, under_->request.url)
        && !(end.kind == KeptEnd::Failed && (end.code == kAborted || end.code == kBlocked))
        && !(end.kind != KeptEnd::Failed && under_->blocked);
    if (!its) {
        // The page before's, then: its place in the history is known.
        if (end.kind == KeptEnd::Loaded || end.kind == KeptEnd::SiteError)
            pageBefore(end.end, end.kind == KeptEnd::SiteError);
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
    if (!under_)
        return out;
    if (!sameAddress(url, under_->request.url)) {
        // A form's body leaves only with a navigation the pane let start
        // for it; in its place the pane says it was not sent.
        if (post) {
            under_->request = {url, std::nullopt, {}};
            under_->blocked = true;
            under_->refused = true;
            out.block = true;
            engine_.later([this] { copyBlocked(); });
        }
        return out;
    }
    if (under_->standIn) {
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
        // page's carries: it does not leave, and the pane says so in its place.
        under_->blocked = true;
        under_->refused = true;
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
    const Event event(*this);
    if (endedUnseen(end))
        return;
    // The page before arrived, or one told already once it was there: its
    // place in the history is known, and nobody waits for it any more.
    // A navigation the pane kept from leaving arrives nowhere.
    if (!under_ || under_->blocked) {
        pageBefore(end);
        return;
    }
    if (endedEarlier({KeptEnd::Loaded, end}))
        return;
    const std::optional<Navigation> n = siteAnswered(end.entry, end.count);
    engine_.tellLoaded(asAsked(end.url));
    requests_.told(n->id);
}

bool PaneFailures::endedUnseen(const End& end)
{
    // A request the program asked for whose start the engine never let the
    // pane see (an empty page) asked the site nothing: however the engine
    // tells of its end (a busy one may say it failed), it has arrived, in
    // place of whatever was under way.
    if (end.url.scheme() != QLatin1String("about"))
        return false;
    const auto mine =
        std::find_if(asked_.begin(), asked_.end(), [&](const Load& l) { return sameAddress(l.request.url, end.url); });
    if (mine == asked_.end())
        return false;
    const int id = mine->id;
    dropAsked(mine);
    asked_.pop_front();
    if (const std::optional<Navigation> before = siteAnswered(end.entry, end.count); before && before->told)
        requests_.settle(before->id);
    engine_.tellLoaded(asAsked(end.url));
    requests_.told(id);
    return true;
}

void PaneFailures::siteError(const End& end, int status)
{
    const Event event(*this);
    if (endedEarlier({KeptEnd::SiteError, end, status}))
        return;
    const bool waited = under_.has_value();
    std::optional<Navigation> n = siteAnswered(end.entry, end.count);
    // The site's answer ends the pane's tries too: whoever waits for them
    // hears it; but a page told already once it was there is not told again.
    if (waited && !tell(*n, status))
        return;
    // Over the engine's page only: a page the site sent with its error stays.
    Navigation shown = n.value_or(Navigation{});
    shown.request.url = asAsked(end.url);
    show(OwnPage::SiteError, shown, status, end.entry);
}

void PaneFailures::answeredWrongly(const End& end, int engineError)
{
    // The site answered, with nothing to show: as its error, with the
    // engine's code. Where the engine's page stands is known once the own
    // page is written over it.
    Navigation n = *std::exchange(under_, std::nullopt);
    standIn_.reset();
    dropOwnPage();
    trace(QStringLiteral("answered with nothing to show (%1): site-error, nothing asked again").arg(engineError), n.request.url);
    if (n.told && !tell(n, engineError))
        return;
    n.request.url = asAsked(end.url);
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
        // Of two ends told so, the first is the page before's.
        dropKept();
        kept_ = end;
        return true;
    }
    if (!end.end.stillLoading)
        return false;
    // The page before arrived: its place in the history is known.
    if (end.kind == KeptEnd::Loaded || end.kind == KeptEnd::SiteError)
        pageBefore(end.end, end.kind == KeptEnd::SiteError);
    return true;
}

std::optional<PaneFailures::Navigation> PaneFailures::siteAnswered(int entry, int count)
{
    engine_.waitForAnswer(false);
    std::optional<Navigation> n = std::exchange(under_, std::nullopt);
    standIn_.reset();
    kept_.reset();
    bare_.reset();
    standingIn_.reset();
    // The outage is over; whatever the pane held to ask again goes (a
    // form's body, a password in it, with it).
    dropOwnPage();
    record(entry, count, {n ? n->asked : Asked::Page, std::nullopt});
    return n;
}

void PaneFailures::failed(const End& end, int engineError)
{
    const Event event(*this);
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
    // The request the copy is to stand in for failed after all, in its
    // place: the copy's page comes now.
    if (!under_ && standIn_ && sameAddress(end.url, standIn_->shown.navigation.request.url)) {
        const Shown copy = std::exchange(standIn_, std::nullopt)->shown;
        show(copy.page, copy.navigation);
        return;
    }
    // The failure of a navigation overtaken by the next is no longer anybody's.
    if (!under_ || endedEarlier({KeptEnd::Failed, end, engineError}))
        return;
    if (under_->refused) {
        copyBlocked();
        return;
    }
    engine_.waitForAnswer(false);
    if (engineError == kCacheMiss) {
        // An entry of a form come back to that the engine did not keep:
        // nobody asked the site anything. A failure there is told as it was.
        Navigation n = *std::exchange(under_, std::nullopt);
        // Nothing to tell: the engine showed what it had of the entry.
        requests_.settle(n.id);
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
    const Event event(*this);
    if (endedUnseen(end))
        return;
    // The copy that stands for a request the site left unanswered shows
    // its page however the engine tells of its end.
    if (under_ && (under_->standIn || under_->refused)) {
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
        // cannot come: in its place the site's error says there is no page
        // there (nothing more is asked), and the page before comes back.
        tries_.startOver();
        trace(QStringLiteral("the try got no page to show: back to the page before"), url);
        if (own_) {
            Navigation failed = own_->navigation;
            const int entry = own_->entry;
            own_.reset();
            show(OwnPage::SiteError, failed, 0, entry);
        }
    } else if (!(own_ && asksAgain(own_->page))) {
        tries_.startOver();
    }
    // The request is told what became of it, its file named.
    const int asks = asks_;
    endedTold_ = url;
    engine_.tellEnded(asAsked(url));
    requests_.told(n.id);
    if (file && endedTold_)
        engine_.tellFile(asAsked(*std::exchange(endedTold_, std::nullopt)));
    // A handler of it sent the pane elsewhere.
    if (asks_ != asks)
        return;
    if (!n.told) {
        backFromNoPage_ = true;
        goBack();
    }
    // The pane keeps what it shows. What that page says will happen still
    // happens: the tries of a page that comes back go on.
    else if (own_ && asksAgain(own_->page))
        tries_.plan();
    // That is the engine's page of a failure nobody heard of.
    else
        settleBarePage();
}

void PaneFailures::fileArrived(const QUrl& url)
{
    const Event event(*this);
    // The engine tells of a file before or after the end of its
    // navigation, and while the page before still loads, not at all: a file
    // at the address of the navigation under way is its end.
    if (under_ && !under_->standIn && !under_->refused && sameAddress(url, under_->request.url)) {
        dropKept();
        endWithoutPage(true);
        return;
    }
    if (endedTold_ && sameAddress(url, *endedTold_))
        engine_.tellFile(asAsked(*std::exchange(endedTold_, std::nullopt)));
}

void PaneFailures::copyBlocked()
{
    const Event event(*this);
    if (!under_ || !under_->blocked)
        return;
    engine_.waitForAnswer(false);
    if (under_->refused) {
        Navigation n = *std::exchange(under_, std::nullopt);
        n.asked = Asked::PageForm;
        fail(n, NoAnswer::NotSent);
        return;
    }
    under_.reset();
    if (standIn_) {
        const Shown copy = std::exchange(standIn_, std::nullopt)->shown;
        show(copy.page, copy.navigation);
    }
}

void PaneFailures::answerDue(const std::optional<End>& arrived)
{
    const Event event(*this);
    if (!under_ || under_->standIn || under_->refused)
        return;
    if (arrived) {
        // The site's page is there, still loading its parts: it answered.
        // Its end, should the engine tell of it at all, is not told again.
        const std::optional<Navigation> n = siteAnswered(arrived->entry, arrived->count);
        engine_.tellLoaded(asAsked(arrived->url));
        requests_.told(n->id);
        return;
    }
    Navigation n = *std::exchange(under_, std::nullopt);
    dropKept();
    const OwnPage page = ownPageFor(n.asked, NoAnswer::MayHaveArrived);
    trace(QStringLiteral("no answer in time: %1").arg(QLatin1String(nameOf(page))), n.request.url);
    if (n.told && !tell(n, 0, triesAgain(page)))
        return;
    n.told = false;
    // The request goes on waiting in the engine, where it has no place in
    // the history yet. The same navigation once more, blocked before it
    // leaves, fails at once and takes the place a refused one would have;
    // it replaces the waiting one.
    const Start start = n.way == Way::New ? Start::Typed : n.way == Way::Reload ? Start::Reload : Start::Move;
    standIn_ = Copy{Shown{page, n, 0, 0}, start, asks_, ++copies_};
    switch (n.way) {
    case Way::New: {
        PaneRequest copy = n.request;
        // A form's place is a POST's: come back to, it shows as a form's.
        if (n.asked == Asked::PageForm && !copy.body)
            copy.body = QByteArray();
        copy.url.setFragment(kCopyMark + QString::number(standIn_->number));
        engine_.load(copy);
        break;
    }
    case Way::Reload: engine_.reload(); break;
    case Way::Move: engine_.goTo(n.entry); break;
    }
}

void PaneFailures::retryDue()
{
    const Event event(*this);
    // A wait stopped as it ran out is no wait.
    if (!tries_.due())
        return;
    if (own_ && !under_ && asksAgain(own_->page))
        askAgain();
}

void PaneFailures::errorPageReady(const End& where)
{
    const Event event(*this);
    // Whatever page of the engine's is on the screen while an own page
    // stands is that page's: the engine tells of a failure before or after
    // its page has replaced the one before, however long it takes.
    if (own_ && !under_) {
        write();
        return;
    }
    // A failure the pane has not heard of: that of the navigation under
    // way, told soon, or of one another took the place of, which is told
    // nothing. Once nothing else is on its way, the page stands in for it.
    bare_ = where;
    settleBarePage();
}

void PaneFailures::settleBarePage()
{
    if (!bare_ || under_ || standIn_ || !asked_.empty())
        return;
    // The own page standing at that entry is its page; one standing
    // elsewhere is no longer on the screen.
    if (own_ && own_->entry == bare_->entry) {
        bare_.reset();
        write();
        return;
    }
    if (own_) {
        dropOwnPage();
    }
    standInForBarePage();
}

void PaneFailures::checkScreenOnceSettled()
{
    if (!settled() || checked_ == events_)
        return;
    checked_ = events_;
    engine_.checkScreen(events_);
}

void PaneFailures::screenIs(int check, const End& where, Shows shows, int write)
{
    // Something happened since: the next check sees it.
    if (check != events_ || !settled())
        return;
    if (shows == Shows::Page) {
        // A page of the site or the empty page: nothing the pane's own page
        // said is on the screen to say so.
        // An own page not written yet may wait for the engine's page of its
        // failure, told before it replaced the page before.
        bare_.reset();
        standingIn_.reset();
        if (own_ && own_->placed) {
            const Event event(*this);
            trace(QStringLiteral("%1 is no longer on the screen").arg(QLatin1String(nameOf(own_->page))),
                  own_->navigation.request.url);
            dropOwnPage();
        }
        return;
    }
    if (own_ && own_->write == write)
        return;
    errorPageReady(where);
}

void PaneFailures::standInForBarePage()
{
    // Asked again like any page: what the site says now takes its place.
    Navigation n;
    n.request.url = asAsked(bare_->url);
    n.way = Way::Reload;
    n.entry = bare_->entry;
    n.told = false;
    std::exchange(bare_, std::nullopt);
    // It stands in only once it is written there: the engine's page of the
    // failure is on the screen still.
    const int write = ++writes_;
    standingIn_ = Shown{OwnPage::ComesBack, n, 0, write, n.entry, false};
    engine_.writeOwnPage(OwnPage::ComesBack, canGoBackFrom(n.entry), 0, write);
}

void PaneFailures::written(int write, int entry, int count)
{
    const Event event(*this);
    if (standingIn_ && standingIn_->write == write && !own_) {
        own_ = *std::exchange(standingIn_, std::nullopt);
        trace(QStringLiteral("the engine's page of a failure nobody heard of: comes-back"), own_->navigation.request.url);
        tries_.plan();
    }
    if (!own_ || write != own_->write)
        return;
    own_->entry = entry;
    own_->placed = true;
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
    record(entry, count, here);
}

void PaneFailures::fail(const Navigation& navigation, NoAnswer how)
{
    const OwnPage page = ownPageFor(navigation.asked, how);
    if (how == NoAnswer::NotSent && navigation.asked == Asked::Form)
        engine_.tellFormNotSent(asAsked(navigation.request.url));
    trace(QStringLiteral("%1: %2").arg(how == NoAnswer::NotSent ? QStringLiteral("refused") : QStringLiteral("no answer"),
                                       QLatin1String(nameOf(page))),
          navigation.request.url);
    if (navigation.told && !tell(navigation, 0, triesAgain(page)))
        return;
    show(page, navigation);
}

void PaneFailures::show(OwnPage page, const Navigation& navigation, int status, std::optional<int> entry)
{
    bare_.reset();
    standingIn_.reset();
    // A try asked for another own page is not this one's.
    tries_.started();
    own_ = Shown{page, navigation, status, ++writes_};
    own_->navigation.told = false;
    own_->navigation.standIn = false;
    own_->navigation.refused = false;
    own_->navigation.blocked = false;
    own_->entry = entry.value_or(entryOf(navigation));
    // The pane holds its own form only where its page offers to send it.
    if (!offersForm(page)) {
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

void PaneFailures::askAgain(bool byTheUser)
{
    // A form the site may have had goes again only when the user asks.
    userAsked_ = byTheUser;
    // Now in place of the try planned.
    tries_.stop();
    tries_.asked();
    if (own_ && own_->navigation.asked == Asked::Form)
        engine_.tellFormSentAgain(asAsked(own_->navigation.request.url));
    engine_.reload();
}

void PaneFailures::dropOwnPage()
{
    own_.reset();
    tries_.startOver();
}

bool PaneFailures::ownPageStandsIn() const
{
    return own_ && own_->page != OwnPage::SiteError;
}

int PaneFailures::entryOf(const Navigation& navigation) const
{
    if (navigation.entry >= 0)
        return navigation.entry;
    switch (navigation.way) {
    case Way::New: return history_.current() + 1;
    case Way::Reload: return history_.current();
    case Way::Move: return navigation.entry;
    }
    return history_.current();
}

void PaneFailures::dropKept()
{
    // Not the navigation's own: an arrival kept is the page before's.
    // A failure's page stands there too, to be written over once the
    // engine says it is there.
    if (kept_ && kept_->kind != KeptEnd::WithoutPage) {
        const KeptEnd end = *std::exchange(kept_, std::nullopt);
        pageBefore(end.end, end.kind != KeptEnd::Loaded);
    }
    kept_.reset();
}

void PaneFailures::pageBefore(const End& end, bool siteError)
{
    // A page of the site arrived (told after the own page came, it came
    // after it), or the engine shows another entry than the own page's:
    // whatever that page said would happen is no longer on the screen to
    // say so.
    if (own_ && (!siteError || (end.entry >= 0 && end.entry != own_->entry))) {
        dropOwnPage();
    }
    // A request left unanswered that arrives after all needs no copy.
    if (!siteError)
        standIn_.reset();
    // The site's error may have come with nothing to show: the engine's page
    // of it says so, and is written over.
    if (siteError && bare_ && bare_->entry == end.entry)
        history_.record(end.entry, end.count, {Asked::Page, std::nullopt});
    else
        record(end.entry, end.count, {Asked::Page, std::nullopt});
}

void PaneFailures::record(int entry, int count, PaneHistory::Entry what)
{
    // Something else is on the screen now than the engine's page of a
    // failure nobody heard of.
    bare_.reset();
    history_.record(entry, count, what);
}

bool PaneFailures::canGoBackFrom(int entry) const
{
    return entry > 0 || !browsable_;
}

void PaneFailures::dropAsked(std::deque<Load>::iterator through)
{
    // The engine starts the newest of its loads: those asked before it are
    // replaced, and nobody waits to hear of them.
    for (auto it = asked_.begin(); it != through; ++it)
        requests_.settle(it->id);
    asked_.erase(asked_.begin(), through);
}

bool PaneFailures::tell(const Navigation& navigation, int status, bool triesFollow)
{
    const int asks = asks_;
    engine_.tellFailed(asAsked(navigation.request.url), status);
    requests_.told(navigation.id, triesFollow);
    // A handler of the failure sent the pane elsewhere.
    return asks_ == asks;
}

void PaneFailures::trace(const QString& what, const QUrl& url) const
{
    engine_.traced(QStringLiteral("%1: %2").arg(url.toString(), what));
}

QString PaneFailures::state() const
{
    QStringList parts;
    if (under_)
        parts << QStringLiteral("under way: %1%2%3%4")
                     .arg(under_->request.url.path(), under_->told ? QString() : QStringLiteral(" (a try)"),
                          under_->standIn ? QStringLiteral(" (the copy)") : QString(),
                          under_->request.body ? QStringLiteral(" with a body") : QString());
    if (own_)
        parts << QStringLiteral("own page: %1 for %2 at %3")
                     .arg(QLatin1String(nameOf(own_->page)), own_->navigation.request.url.path())
                     .arg(own_->entry);
    if (standIn_)
        parts << QStringLiteral("copy to come");
    if (tries_.planned())
        parts << QStringLiteral("try planned");
    if (tries_.pending())
        parts << QStringLiteral("try asked");
    if (!asked_.empty())
        parts << QStringLiteral("%1 asked").arg(asked_.size());
    if (kept_)
        parts << QStringLiteral("an end kept");
    parts << QStringLiteral("at %1 of %2").arg(history_.current()).arg(history_.count());
    return parts.join(QLatin1String(", "));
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
    if (requests_.broken())
        return requests_.broken();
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
    if (own_ && own_->navigation.request.body && !offersForm(own_->page))
        return QStringLiteral("forms: a form's body is held on %1").arg(QLatin1String(nameOf(own_->page)));
    return std::nullopt;
}

} // namespace mipo::platform
