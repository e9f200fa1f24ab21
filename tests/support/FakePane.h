#pragma once

// A web pane's decisions (PaneFailures) over an engine of the tests' own:
// it does at once what the decisions ask, over a history of its own, and
// keeps a short log of it. Every step the tests take through it is followed
// by a check of the pane's promises (PaneFailures::brokenPromise).

#include "platform/PaneFailures.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

// Texts in a failure as text, not as the bytes they are made of.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace mipo::testing {

using platform::Asked;
using platform::OwnPage;
using platform::PaneEngine;
using platform::PaneFailures;
using platform::PaneRequest;
using platform::Way;

// What the decisions asked of the engine, as a short log, and the one
// navigation it was asked to start.
class LoggingEngine : public PaneEngine {
public:
    struct Navigation {
        enum { Load, Reload, GoTo } kind;
        PaneRequest request;
        int entry = -1;
    };

    void load(const PaneRequest& request) override
    {
        log << (request.body ? QStringLiteral("load POST ") : QStringLiteral("load ")) + request.url.path();
        asked = Navigation{Navigation::Load, request};
    }
    void leavePages() override { log << QStringLiteral("leave"); }
    void reload() override
    {
        log << QStringLiteral("reload");
        asked = Navigation{Navigation::Reload, {}};
    }
    void goTo(int entry) override
    {
        log << QStringLiteral("go to %1").arg(entry);
        asked = Navigation{Navigation::GoTo, {}, entry};
    }
    // Written at once, as though the engine's page of the failure were
    // there; a page written again (the engine's page said it is there) is
    // not logged again.
    void writeOwnPage(OwnPage page, bool canGoBack, int, int write) override
    {
        if (write != lastWrite)
            log << QStringLiteral("show %1%2")
                       .arg(QLatin1String(platform::nameOf(page)), canGoBack ? QStringLiteral(" with back") : QString());
        lastWrite = write;
    }
    void tellLoaded(const QUrl&) override { }
    void tellFailed(const QUrl& url, int status) override { log << QStringLiteral("tell %1 %2").arg(url.path()).arg(status); }
    void tellEnded(const QUrl& url) override { log << QStringLiteral("ended %1").arg(url.path()); }
    void tellFile(const QUrl& url) override { log << QStringLiteral("file %1").arg(url.path()); }
    void retryIn(int ms) override
    {
        log << QStringLiteral("retry in %1").arg(ms);
        retryArmed = true;
    }
    void stopRetry() override { retryArmed = false; }
    void waitForAnswer(bool wait) override { waiting = wait; }
    double draw() override { return drawn; }
    bool resendAgreed() override
    {
        log << QStringLiteral("ask to resend");
        return agree;
    }
    void later(std::function<void()> call) override { queued.push_back(std::move(call)); }
    void traced(const QString& line) override { traces << line; }
    // The engine looks at its screen when asked; the tests answer it.
    void checkScreen(int check) override { screenCheck = check; }
    // Runs what the decisions asked to be called back, in order.
    void runLater()
    {
        while (!queued.empty()) {
            std::function<void()> call = std::move(queued.front());
            queued.erase(queued.begin());
            call();
        }
    }

    QStringList log;
    QStringList traces;
    std::optional<Navigation> asked;
    std::vector<std::function<void()>> queued;
    double drawn = 0.5;
    bool agree = true;
    int lastWrite = 0;
    std::optional<int> screenCheck;
    // The pane's timer before it asks again runs; its wait for an answer does.
    bool retryArmed = false;
    bool waiting = false;
};

inline const QByteArray kFormType = "Content-Type: application/x-www-form-urlencoded\r\n";

inline QUrl at(const QString& path)
{
    return QUrl(QStringLiteral("http://site.test") + path);
}

// An address as the engine spells it when it starts a navigation; the
// request that leaves has no fragment.
inline QUrl engineSpelling(const QUrl& url)
{
    QUrl u = url.adjusted(QUrl::NormalizePathSegments);
    u.setHost(u.host().toLower());
    if (u.port() == 80)
        u.setPort(-1);
    return u;
}

// A pane whose engine does what the decisions ask, over a history of its
// own, as the real engine would. `model->` reaches the decisions and checks
// the promises once the call is over.
class FakePane {
public:
    using Start = PaneFailures::Start;

    FakePane() = default;
    FakePane(const FakePane&) = delete;
    FakePane& operator=(const FakePane&) = delete;

    LoggingEngine engine;

    // The decisions, reached through a pointer that checks the promises
    // once the call it carried is over.
    class Checked {
    public:
        Checked(FakePane& pane)
            : pane_(pane)
        {
        }
        ~Checked() { pane_.check(); }
        PaneFailures* operator->() { return &pane_.decisions_; }

    private:
        FakePane& pane_;
    };
    class Model {
    public:
        explicit Model(FakePane& pane)
            : pane_(pane)
        {
        }
        Checked operator->() { return Checked(pane_); }
        const PaneFailures& operator*() const { return pane_.decisions_; }

    private:
        FakePane& pane_;
    };
    Model model{*this};

    QList<QUrl> history;
    int current = -1;
    PaneFailures::Leaving leaving;

    // Fails the test at the first step after which the pane breaks a promise.
    void check()
    {
        if (const std::optional<QString> broken = decisions_.brokenPromise(); broken && !reported_) {
            reported_ = true;
            ADD_FAILURE() << "a promise is broken: " << broken->toStdString()
                          << "\nafter: " << engine.log.join(QLatin1String("; ")).toStdString();
        }
    }

    // A page of the site that arrives as a new entry.
    void visit(const QString& path)
    {
        ask(path);
        arrives();
    }
    void ask(const QString& path)
    {
        model->ask({at(path), std::nullopt, {}});
        go();
    }
    void askForm(const QString& path)
    {
        model->ask({at(path), QByteArray("u=me&p=pw"), kFormType});
        go();
    }
    // A page's own navigation: a link, or its form.
    void pageNavigates(const QString& path, bool post)
    {
        if (decisions_.screen(Start::PageNavigation) == PaneFailures::Screen::Ask)
            start(at(path), Start::PageNavigation, post, Way::New);
    }
    // The menu's back and forward, and reload; false when the pane keeps it from the engine.
    bool back() { return move(current - 1); }
    bool forward() { return move(current + 1); }
    bool move(int entry)
    {
        if (entry < 0 || entry >= history.size() || !model->moveAsked(entry))
            return false;
        start(history[entry], Start::Move, entryIsForm(entry), Way::Move, entry);
        return true;
    }
    bool reload()
    {
        if (!model->reloadAsked())
            return go();
        start(history[current], Start::Reload, entryIsForm(current), Way::Reload, current);
        return true;
    }
    // Starts the navigation the decisions asked the engine for; false when there is none.
    bool go()
    {
        const std::optional<LoggingEngine::Navigation> n = std::exchange(engine.asked, std::nullopt);
        if (!n)
            return false;
        switch (n->kind) {
        case LoggingEngine::Navigation::Load:
            start(engineSpelling(n->request.url), Start::Typed, n->request.body.has_value(), Way::New);
            break;
        case LoggingEngine::Navigation::Reload:
            start(history[current], Start::Reload, entryIsForm(current), Way::Reload, current);
            break;
        case LoggingEngine::Navigation::GoTo:
            start(history[n->entry], Start::Move, entryIsForm(n->entry), Way::Move, n->entry);
            break;
        }
        return true;
    }

    // How the navigation under way ends.
    void arrives()
    {
        sent();
        arrivesFromCache();
    }
    // The engine shows what it kept of the entry: nothing leaves.
    void arrivesFromCache()
    {
        const int entry = commit();
        forms_[entry] = going_->post;
        model->loaded(end());
    }
    void refused() { failsWith(-102); }
    void closed() { failsWith(-324); }
    void failsWith(int error)
    {
        sent();
        model->failed(end(), error);
        placeOwnPage();
    }
    void errorStatus(int status)
    {
        sent();
        const int entry = commit();
        forms_[entry] = going_->post;
        model->siteError(end(), status);
        // The own page goes over the engine's page there, when the site sent none.
        if (decisions_.ownPage())
            model->written(engine.lastWrite, entry, int(history.size()));
    }
    // Nothing comes to show: the site sent a file or no content, or the
    // navigation was stopped. The page on the screen stays.
    void endsWithoutPage()
    {
        sent();
        model->endedWithoutPage(end());
    }
    // The same, as the engine also tells it: stopped, its code.
    void stopped()
    {
        sent();
        model->failed(end(), PaneFailures::kAborted);
    }
    // The engine kept no answer of the form's entry come back to: nothing leaves.
    void cacheMiss()
    {
        model->failed(end(), PaneFailures::kCacheMiss);
        placeOwnPage();
    }
    // The pane's wait before it asks again runs out, if it runs.
    bool waitRunsOut()
    {
        if (!engine.retryArmed)
            return false;
        engine.retryArmed = false;
        model->retryDue();
        return true;
    }
    // The wait is over: the blocked copy the decisions ask for takes its place.
    void noAnswer()
    {
        sent();
        engine.waiting = false;
        model->answerDue(std::nullopt);
        if (!go())
            return;
        sent();
        blocked = leaving.block;
        model->failed(end(), PaneFailures::kBlocked);
        placeOwnPage();
    }
    bool blocked = false;
    // Requests that left the machine.
    int sends = 0;

    // The engine's reports lag behind its starts until catchUp().
    bool lagging = false;
    void catchUp()
    {
        lagging = false;
        engine.runLater();
        check();
    }
    // The address of the navigation under way.
    QUrl going() const { return going_ ? going_->url : QUrl(); }
    // The request of the navigation leaves the machine, once.
    void sent()
    {
        if (!going_ || going_->left)
            return;
        going_->left = true;
        leaving = model->leaves(going_->url.adjusted(QUrl::RemoveFragment), going_->post);
        sends += !leaving.block;
    }
    // The end of the navigation under way, as the engine tells it once it
    // has caught up with the start.
    PaneFailures::End end() const { return {going_->url, current, int(history.size()), false}; }

private:
    struct Going {
        QUrl url;
        bool post;
        Way way;
        int entry;
        bool left = false;
    };

    bool entryIsForm(int entry) const { return forms_.value(entry, false); }

    void start(const QUrl& url, Start how, bool post, Way way, int entry = -1)
    {
        if (model->starts(url, how)) {
            going_ = Going{url, post, way, entry};
            if (!lagging)
                engine.runLater();
        }
        check();
    }
    // The navigation's page (the engine's, for a failure) takes its place.
    int commit()
    {
        switch (going_->way) {
        case Way::New:
            history = history.mid(0, current + 1);
            history << going_->url;
            current = int(history.size()) - 1;
            forms_.remove(current);
            break;
        case Way::Reload: break;
        case Way::Move: current = going_->entry; break;
        }
        return current;
    }
    void placeOwnPage()
    {
        if (!decisions_.ownPage())
            return;
        const int entry = commit();
        if (going_->way == Way::New)
            forms_[entry] = going_->post;
        model->written(engine.lastWrite, entry, int(history.size()));
    }

    PaneFailures decisions_{engine};
    std::optional<Going> going_;
    QHash<int, bool> forms_;
    bool reported_ = false;
};

} // namespace mipo::testing
