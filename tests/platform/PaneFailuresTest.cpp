// The web pane's decisions about requests the site does not answer, without
// the engine: every row of the table in docs/online-pages.md is a case here.
#include "platform/PaneFailures.h"
#include "support/FakePane.h"

#include <QHash>
#include <gtest/gtest.h>
#include <optional>

using namespace mipo::platform;

namespace {

using namespace mipo::testing;
using Pane = FakePane;
using Engine = LoggingEngine;

// Only what stopped before the request left the machine counts as not sent.
TEST(PaneFailures, OnlyRefusedAndUnknownHostsAreNotSent)
{
    struct Case {
        int error;
        NoAnswer how;
    };
    const Case cases[] = {
        {-102, NoAnswer::NotSent},        // connection refused
        {-105, NoAnswer::NotSent},        // name not resolved
        {-137, NoAnswer::NotSent},        // name resolution failed
        {-106, NoAnswer::NotSent},        // no network
        {-109, NoAnswer::NotSent},        // address unreachable
        {-118, NoAnswer::NotSent},        // connecting timed out
        {-803, NoAnswer::NotSent},        // the resolver's own failures
        {0, NoAnswer::MayHaveArrived},    // the pane's own time limit
        {-100, NoAnswer::MayHaveArrived}, // connection closed
        {-101, NoAnswer::MayHaveArrived}, // connection reset
        {-324, NoAnswer::MayHaveArrived}, // empty response
        {-7, NoAnswer::MayHaveArrived},   // timed out
        {-900, NoAnswer::MayHaveArrived}, {-1, NoAnswer::MayHaveArrived},
    };
    for (const Case& c : cases)
        EXPECT_EQ(noAnswerOf(c.error), c.how) << c.error;
}

TEST(PaneFailures, SpellingsOfOneAddressAreOneRequest)
{
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"http://site.test/a.htm", "http://site.test/a.htm#top", true},
        {"http://site.test/x/../a.htm", "http://site.test/a.htm", true},
        {"http://SITE.test:80/a.htm", "http://site.test/a.htm", true},
        {"http://site.test", "http://site.test/", true},
        {"http://site.test/页 1.htm", "http://site.test/%E9%A1%B5%201.htm", true},
        {"http://site.test/a.htm?x=1", "http://site.test/a.htm?x=2", false},
        {"http://site.test:8080/a.htm", "http://site.test/a.htm", false},
        {"http://site.test/a.htm", "https://site.test/a.htm", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sameAddress(QUrl(QString::fromUtf8(c.a)), QUrl(QString::fromUtf8(c.b))), c.same) << c.a << " " << c.b;
}

// What was asked, how it failed: what the pane tells, shows and asks of the
// engine, where the failure stands in the history, and whether the pane
// asks again by itself. A pane starts on page /a.
TEST(PaneFailures, EveryRequestAndEveryWayItFailsHasOneOutcome)
{
    enum class Asked { Page, Login, PagesForm, BackToAPage, ReloadOfAPage, ReloadOfAFormsAnswer };
    enum class How { Refused, Closed, NoAnswer, ErrorStatus, WithoutPage, RedirectLoop };
    struct Case {
        Asked asked;
        How how;
        QStringList log;
        int entry; // where the failure stands
        int count; // of how many entries
    };
    const auto log = [](std::initializer_list<const char*> lines) {
        QStringList l;
        for (const char* line : lines)
            l << QString::fromUtf8(line);
        return l;
    };
    const Case cases[] = {
        // A new page: its failure after /a, told once, asked for again after 5 s.
        {Asked::Page, How::Refused, log({"tell /b 0", "show comes-back with back", "retry in 5000"}), 1, 2},
        {Asked::Page, How::Closed, log({"tell /b 0", "show comes-back with back", "retry in 5000"}), 1, 2},
        {Asked::Page, How::NoAnswer, log({"tell /b 0", "load /b", "show comes-back with back", "retry in 5000"}), 1, 2},
        {Asked::Page, How::ErrorStatus, log({"tell /b 502", "show site-error with back"}), 1, 2},
        // Nothing to show (a file, no content, stopped): /a stays, nothing failed.
        // A page that sends the browser to itself is the site's answer: as
        // its error, told with the engine's code, and nothing asked again.
        {Asked::Page, How::WithoutPage, log({"ended /b"}), 0, 1},
        {Asked::Page, How::RedirectLoop, log({"tell /b -310", "show site-error with back"}), 1, 2},
        // The pane's own form: it goes again by itself only when it never left.
        {Asked::Login, How::Refused, log({"tell /login 0", "show resending with back", "retry in 5000"}), 1, 2},
        {Asked::Login, How::Closed, log({"tell /login 0", "show send-again with back"}), 1, 2},
        {Asked::Login, How::NoAnswer, log({"tell /login 0", "load POST /login", "show send-again with back"}), 1, 2},
        {Asked::Login, How::ErrorStatus, log({"tell /login 502", "show site-error with back"}), 1, 2},
        {Asked::Login, How::WithoutPage, log({"ended /login"}), 0, 1},
        {Asked::Login, How::RedirectLoop, log({"tell /login -310", "show site-error with back"}), 1, 2},
        // A page's form: never sent again but from its page.
        {Asked::PagesForm, How::Refused, log({"tell /reg 0", "show not-sent with back"}), 1, 2},
        {Asked::PagesForm, How::Closed, log({"tell /reg 0", "show go-back with back"}), 1, 2},
        {Asked::PagesForm, How::NoAnswer, log({"tell /reg 0", "load POST /reg", "show go-back with back"}), 1, 2},
        {Asked::PagesForm, How::ErrorStatus, log({"tell /reg 502", "show site-error with back"}), 1, 2},
        {Asked::PagesForm, How::WithoutPage, log({"ended /reg"}), 0, 1},
        {Asked::PagesForm, How::RedirectLoop, log({"tell /reg -310", "show site-error with back"}), 1, 2},
        // Back from /b to /a: the failure stands at /a's entry, /b stays after it.
        {Asked::BackToAPage, How::Refused, log({"tell /a 0", "show comes-back", "retry in 5000"}), 0, 2},
        {Asked::BackToAPage, How::Closed, log({"tell /a 0", "show comes-back", "retry in 5000"}), 0, 2},
        {Asked::BackToAPage, How::NoAnswer, log({"tell /a 0", "go to 0", "show comes-back", "retry in 5000"}), 0, 2},
        {Asked::BackToAPage, How::ErrorStatus, log({"tell /a 502", "show site-error"}), 0, 2},
        {Asked::BackToAPage, How::WithoutPage, log({"ended /a"}), 1, 2},
        {Asked::BackToAPage, How::RedirectLoop, log({"tell /a -310", "show site-error"}), 0, 2},
        // /a loaded again: in its own place.
        {Asked::ReloadOfAPage, How::Refused, log({"tell /a 0", "show comes-back", "retry in 5000"}), 0, 1},
        {Asked::ReloadOfAPage, How::Closed, log({"tell /a 0", "show comes-back", "retry in 5000"}), 0, 1},
        {Asked::ReloadOfAPage, How::NoAnswer, log({"tell /a 0", "reload", "show comes-back", "retry in 5000"}), 0, 1},
        {Asked::ReloadOfAPage, How::ErrorStatus, log({"tell /a 502", "show site-error"}), 0, 1},
        {Asked::ReloadOfAPage, How::WithoutPage, log({"ended /a"}), 0, 1},
        {Asked::ReloadOfAPage, How::RedirectLoop, log({"tell /a -310", "show site-error"}), 0, 1},
        // The answer to /a's form loaded again, once the user agreed to send it again.
        {Asked::ReloadOfAFormsAnswer, How::Refused, log({"tell /reg 0", "show not-sent with back"}), 1, 2},
        {Asked::ReloadOfAFormsAnswer, How::Closed, log({"tell /reg 0", "show go-back with back"}), 1, 2},
        {Asked::ReloadOfAFormsAnswer, How::NoAnswer, log({"tell /reg 0", "reload", "show go-back with back"}), 1, 2},
        {Asked::ReloadOfAFormsAnswer, How::ErrorStatus, log({"tell /reg 502", "show site-error with back"}), 1, 2},
        {Asked::ReloadOfAFormsAnswer, How::WithoutPage, log({"ended /reg"}), 1, 2},
        {Asked::ReloadOfAFormsAnswer, How::RedirectLoop, log({"tell /reg -310", "show site-error with back"}), 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "asked " << int(c.asked) << ", failed " << int(c.how));
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        switch (c.asked) {
        case Asked::Page: pane.ask(QStringLiteral("/b")); break;
        case Asked::Login: pane.askForm(QStringLiteral("/login")); break;
        case Asked::PagesForm: pane.pageNavigates(QStringLiteral("/reg"), true); break;
        case Asked::BackToAPage:
            pane.visit(QStringLiteral("/b"));
            ASSERT_TRUE(pane.back());
            break;
        case Asked::ReloadOfAPage: ASSERT_TRUE(pane.reload()); break;
        case Asked::ReloadOfAFormsAnswer:
            pane.pageNavigates(QStringLiteral("/reg"), true);
            pane.arrives();
            pane.engine.log.clear();
            ASSERT_TRUE(pane.reload());
            EXPECT_EQ(pane.engine.log, QStringList{QStringLiteral("ask to resend")});
            break;
        }
        pane.engine.log.clear();
        const int sendsBefore = pane.sends;
        switch (c.how) {
        case How::Refused: pane.refused(); break;
        case How::Closed: pane.closed(); break;
        case How::NoAnswer: pane.noAnswer(); break;
        case How::ErrorStatus: pane.errorStatus(502); break;
        case How::WithoutPage: pane.endsWithoutPage(); break;
        case How::RedirectLoop: pane.failsWith(-310); break;
        }
        EXPECT_EQ(pane.engine.log, c.log);
        // The pane holds its own form only where its page offers to send it.
        EXPECT_EQ(pane.model->holdsForm(),
                  c.log.contains(QStringLiteral("show resending with back"))
                      || c.log.contains(QStringLiteral("show send-again with back")));
        EXPECT_EQ(pane.current, c.entry);
        EXPECT_EQ(pane.history.size(), c.count);
        // The copy that takes an unanswered request's place never leaves.
        EXPECT_EQ(pane.sends, sendsBefore + 1);
        // Nothing waits for an answer any more: the navigation is over.
        EXPECT_FALSE(pane.engine.waiting);
        if (c.how == How::NoAnswer) {
            EXPECT_TRUE(pane.blocked);
        }

        // What the pane sends by itself: the page once more, the login with
        // its header lines; nothing else.
        pane.engine.log.clear();
        const bool retried = pane.waitRunsOut() && pane.go();
        EXPECT_EQ(retried, c.log.last().startsWith(QLatin1String("retry in")));
        if (retried) {
            pane.refused();
            EXPECT_TRUE(pane.engine.log.contains(QStringLiteral("retry in 10000")))
                << pane.engine.log.join(QLatin1String("; ")).toStdString();
            EXPECT_FALSE(pane.engine.log.join(QLatin1Char(' ')).contains(QLatin1String("tell"))) << "a try was told";
            if (c.asked == Asked::Login) {
                EXPECT_EQ(pane.leaving.headers,
                          (QList<QPair<QByteArray, QByteArray>>{{"Content-Type", "application/x-www-form-urlencoded"}}));
            }
        }
    }
}

// A failure on the screen, and what comes next: what the pane asks of the
// engine and tells. The pane shows /a, then the failure.
TEST(PaneFailures, EachOwnPageAndEachNextStepHaveOneOutcome)
{
    enum class Next {
        SiteBack,
        SiteErrs,
        Button,
        ButtonTwice,
        BackAndForward,
        Reload,
        Refresh,
        Elsewhere,
        SameAddress,
        ShownAgain
    };
    struct Case {
        OwnPage page;
        Next next;
        const char* log; // the engine's log, lines joined by "; "
    };
    using P = OwnPage;
    const Case cases[] = {
        {P::ComesBack, Next::SiteBack, "reload"},
        {P::ComesBack, Next::SiteErrs, "reload; tell /b 502; show site-error with back"},
        {P::ComesBack, Next::Button, ""},
        {P::ComesBack, Next::ButtonTwice, ""},
        {P::ComesBack, Next::BackAndForward, "tell /b 0; show comes-back with back; retry in 5000"},
        {P::ComesBack, Next::Reload, "reload"},
        {P::ComesBack, Next::Refresh, "reload"},
        {P::ComesBack, Next::Elsewhere, "load /c"},
        {P::ComesBack, Next::SameAddress, "reload"},
        {P::ComesBack, Next::ShownAgain, "reload"},

        {P::Resending, Next::SiteBack, "reload"},
        {P::Resending, Next::SiteErrs, "reload; tell /login 502; show site-error with back"},
        {P::Resending, Next::Button, "reload"},
        {P::Resending, Next::ButtonTwice, "reload"},
        // The pane's own form is held only while its failure is on the screen.
        {P::Resending, Next::BackAndForward, "show not-sent with back"},
        {P::Resending, Next::Reload, "reload"},
        {P::Resending, Next::Refresh, "reload"},
        {P::Resending, Next::Elsewhere, "load /c"},
        {P::Resending, Next::SameAddress, "load /login"},
        {P::Resending, Next::ShownAgain, "reload"},

        {P::SendAgain, Next::SiteBack, ""},
        {P::SendAgain, Next::SiteErrs, ""},
        {P::SendAgain, Next::Button, "reload"},
        {P::SendAgain, Next::ButtonTwice, "reload"},
        {P::SendAgain, Next::BackAndForward, "show go-back with back"},
        {P::SendAgain, Next::Reload, "reload"},
        {P::SendAgain, Next::Refresh, ""},
        {P::SendAgain, Next::Elsewhere, "load /c"},
        {P::SendAgain, Next::SameAddress, "load /login"},
        {P::SendAgain, Next::ShownAgain, ""},

        {P::GoBack, Next::SiteBack, ""},
        {P::GoBack, Next::SiteErrs, ""},
        {P::GoBack, Next::Button, "go to 0"},
        {P::GoBack, Next::ButtonTwice, "go to 0"},
        {P::GoBack, Next::BackAndForward, "show go-back with back"},
        {P::GoBack, Next::Reload, ""},
        {P::GoBack, Next::Refresh, ""},
        {P::GoBack, Next::Elsewhere, "load /c"},
        {P::GoBack, Next::SameAddress, "load /reg"},
        {P::GoBack, Next::ShownAgain, ""},

        {P::NotSent, Next::SiteBack, ""},
        {P::NotSent, Next::SiteErrs, ""},
        {P::NotSent, Next::Button, "go to 0"},
        {P::NotSent, Next::ButtonTwice, "go to 0"},
        {P::NotSent, Next::BackAndForward, "show not-sent with back"},
        {P::NotSent, Next::Reload, ""},
        {P::NotSent, Next::Refresh, ""},
        {P::NotSent, Next::Elsewhere, "load /c"},
        {P::NotSent, Next::SameAddress, "load /reg"},
        {P::NotSent, Next::ShownAgain, ""},

        {P::FormResult, Next::SiteBack, ""},
        {P::FormResult, Next::SiteErrs, ""},
        {P::FormResult, Next::Button, "go to 0"},
        {P::FormResult, Next::ButtonTwice, "go to 0"},
        {P::FormResult, Next::BackAndForward, "show form-result with back"},
        {P::FormResult, Next::Reload, ""},
        {P::FormResult, Next::Refresh, ""},
        {P::FormResult, Next::Elsewhere, "load /c"},
        {P::FormResult, Next::SameAddress, "load /reg"},
        {P::FormResult, Next::ShownAgain, ""},

        {P::SiteError, Next::SiteBack, ""},
        {P::SiteError, Next::SiteErrs, ""},
        {P::SiteError, Next::Button, ""},
        {P::SiteError, Next::ButtonTwice, ""},
        {P::SiteError, Next::BackAndForward, "tell /b 502; show site-error with back"},
        {P::SiteError, Next::Reload, "tell /b 502; show site-error with back"},
        {P::SiteError, Next::Refresh, "reload"},
        {P::SiteError, Next::Elsewhere, "load /c"},
        {P::SiteError, Next::SameAddress, "load /b"},
        {P::SiteError, Next::ShownAgain, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << mipo::platform::nameOf(c.page) << ", next " << int(c.next));
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        QString failed;
        // The failure, as the table above brings it about.
        switch (c.page) {
        case P::ComesBack:
            pane.ask(QStringLiteral("/b"));
            pane.refused();
            failed = QStringLiteral("/b");
            break;
        case P::Resending:
            pane.askForm(QStringLiteral("/login"));
            pane.refused();
            failed = QStringLiteral("/login");
            break;
        case P::SendAgain:
            pane.askForm(QStringLiteral("/login"));
            pane.closed();
            failed = QStringLiteral("/login");
            break;
        case P::GoBack:
            pane.pageNavigates(QStringLiteral("/reg"), true);
            pane.closed();
            failed = QStringLiteral("/reg");
            break;
        case P::NotSent:
            pane.pageNavigates(QStringLiteral("/reg"), true);
            pane.refused();
            failed = QStringLiteral("/reg");
            break;
        case P::FormResult:
            // The form's answer arrived; away and back, the engine kept none.
            pane.pageNavigates(QStringLiteral("/reg"), true);
            pane.arrives();
            pane.ask(QStringLiteral("/c"));
            pane.arrives();
            ASSERT_TRUE(pane.back());
            pane.cacheMiss();
            failed = QStringLiteral("/reg");
            break;
        case P::SiteError:
            pane.ask(QStringLiteral("/b"));
            pane.errorStatus(502);
            failed = QStringLiteral("/b");
            break;
        }
        ASSERT_EQ(pane.model->ownPage(), c.page);
        const int failedAt = pane.current;
        pane.engine.log.clear();
        switch (c.next) {
        case Next::SiteBack:
            if (pane.model->retryPlanned())
                pane.model->retryDue();
            break;
        case Next::SiteErrs:
            // The try finds the site answering with its error: told, and the tries end.
            if (pane.waitRunsOut() && pane.go())
                pane.errorStatus(502);
            EXPECT_FALSE(pane.engine.retryArmed);
            break;
        case Next::Button: pane.model->offerTaken(); break;
        case Next::ButtonTwice:
            pane.model->offerTaken();
            // Pressed again while what it asked for is on its way.
            if (pane.go())
                pane.model->offerTaken();
            break;
        case Next::BackAndForward:
            // Away to /a and back to the failure's entry, where the site is still away.
            ASSERT_TRUE(pane.back());
            pane.arrives();
            pane.engine.log.clear();
            ASSERT_TRUE(pane.forward());
            if (c.page == P::ComesBack)
                pane.refused();
            else if (c.page == P::SiteError)
                pane.errorStatus(502);
            else
                pane.cacheMiss();
            EXPECT_EQ(pane.current, failedAt);
            break;
        case Next::Reload:
            if (pane.reload()) {
                if (c.page == P::SiteError)
                    pane.errorStatus(502);
            }
            break;
        case Next::Refresh: pane.model->refresh(); break;
        case Next::Elsewhere:
            pane.model->ask({at(QStringLiteral("/c")), std::nullopt, {}});
            // The failure's tries stop at once, before the new page starts.
            EXPECT_FALSE(pane.engine.retryArmed);
            break;
        case Next::SameAddress: pane.model->ask({at(failed), std::nullopt, {}}); break;
        case Next::ShownAgain: pane.model->shown(); break;
        }
        EXPECT_EQ(pane.engine.log.join(QLatin1String("; ")), QLatin1String(c.log));
    }
}

// The address comes-back stands for, asked for again while a request of the
// user's or the program's is on its way: that one may take the own page
// away, so this request goes as it is, and is told.
TEST(PaneFailures, TheFailuresAddressAskedWhileAnotherRequestIsOnItsWayGoesItself)
{
    for (const bool userMoves : {true, false}) {
        SCOPED_TRACE(userMoves ? "the user's move back" : "another page of the program's");
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        pane.ask(QStringLiteral("/b"));
        pane.refused();
        ASSERT_EQ(pane.model->ownPage(), OwnPage::ComesBack);
        if (userMoves)
            ASSERT_TRUE(pane.back());
        else
            pane.ask(QStringLiteral("/c"));
        pane.model->ask({at(QStringLiteral("/b")), std::nullopt, {}});
        ASSERT_TRUE(pane.go()) << "the request was dropped";
        EXPECT_EQ(pane.going(), at(QStringLiteral("/b")));
        pane.arrives();
        EXPECT_FALSE(pane.model->ownPage());
        EXPECT_TRUE(pane.model->allTold());
    }
}

// The own form's body and header lines are held while its failure stands,
// and dropped once the site answers: a reload of the answer then needs the
// user's word, as it sends the form again.
TEST(PaneFailures, AFormTheSiteAnsweredIsNotKept)
{
    Pane pane;
    pane.visit(QStringLiteral("/a"));
    pane.askForm(QStringLiteral("/login"));
    pane.refused();
    pane.model->retryDue();
    ASSERT_TRUE(pane.go());
    pane.arrives();
    EXPECT_EQ(pane.leaving.headers.size(), 1);
    EXPECT_FALSE(pane.model->ownPage());

    pane.engine.agree = false;
    pane.engine.log.clear();
    EXPECT_FALSE(pane.reload());
    EXPECT_EQ(pane.engine.log, QStringList{QStringLiteral("ask to resend")});
    // The program's Refresh never sends it.
    pane.engine.log.clear();
    pane.model->refresh();
    EXPECT_TRUE(pane.engine.log.isEmpty());
}

// A move to a form's answer the engine kept shows it as it was: nothing is
// sent or told, and it stays a form's answer, whose reload asks first.
TEST(PaneFailures, AMoveToAFormsAnswerTheEngineKeptShowsIt)
{
    Pane pane;
    pane.visit(QStringLiteral("/a"));
    pane.pageNavigates(QStringLiteral("/reg"), true);
    pane.arrives();
    pane.visit(QStringLiteral("/c"));
    pane.engine.log.clear();
    const int sends = pane.sends;
    ASSERT_TRUE(pane.back());
    pane.arrivesFromCache();
    EXPECT_TRUE(pane.engine.log.isEmpty()) << pane.engine.log.join(QLatin1String("; ")).toStdString();
    EXPECT_EQ(pane.sends, sends);
    EXPECT_FALSE(pane.model->ownPage());
    EXPECT_EQ(pane.current, 1);
    pane.engine.agree = false;
    EXPECT_FALSE(pane.reload());
    EXPECT_EQ(pane.engine.log, QStringList{QStringLiteral("ask to resend")});
}

// The pane's own form is held only while its failure is on the screen:
// left for another page (which the site answers), its failure come back to
// says what a page's form's would, and nothing goes, by itself or by a
// button, nor with the form's header lines.
TEST(PaneFailures, AFormsFailureLeftHoldsNoFormComeBackTo)
{
    struct Case {
        const char* failing;
        const char* comeBack; // the own page shown on coming back
    };
    const Case cases[] = {{"refused", "not-sent"}, {"closed", "go-back"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        pane.askForm(QStringLiteral("/login"));
        if (QLatin1String(c.failing) == QLatin1String("refused"))
            pane.refused();
        else
            pane.closed();
        pane.visit(QStringLiteral("/c"));
        ASSERT_TRUE(pane.back());
        pane.engine.log.clear();
        const int sends = pane.sends;
        pane.cacheMiss();
        EXPECT_EQ(pane.engine.log, QStringList{QStringLiteral("show %1 with back").arg(QLatin1String(c.comeBack))});
        EXPECT_EQ(pane.model->ownPage() == OwnPage::NotSent ? "not-sent" : "go-back", std::string(c.comeBack));
        EXPECT_FALSE(pane.waitRunsOut());
        // Its reload and its button send nothing; the button leads back.
        pane.engine.log.clear();
        EXPECT_FALSE(pane.reload());
        pane.model->offerTaken();
        EXPECT_EQ(pane.engine.log, QStringList{QStringLiteral("go to 0")});
        EXPECT_EQ(pane.sends, sends);
    }
}

// Nothing to show for a request (a file, no content, or stopped): the page
// on the screen stays, nothing is told as a failure or asked again, and a
// file is told once, whether the engine names it before the end, after it,
// or while the page before still loads and no end comes.
TEST(PaneFailures, ANavigationThatEndsWithoutAPageIsNoFailure)
{
    enum class Order { EndThenFile, FileThenEnd, FileWhileLoading, EndAlone };
    struct Case {
        Order order;
        const char* log;
    };
    const Case cases[] = {
        {Order::EndThenFile, "ended /pack.zip; file /pack.zip"},
        {Order::FileThenEnd, "ended /pack.zip; file /pack.zip"},
        {Order::FileWhileLoading, "ended /pack.zip; file /pack.zip"},
        {Order::EndAlone, "ended /pack.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.order));
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        pane.pageNavigates(QStringLiteral("/pack.zip"), false);
        pane.engine.log.clear();
        switch (c.order) {
        case Order::EndThenFile:
            pane.endsWithoutPage();
            pane.model->fileArrived(at(QStringLiteral("/pack.zip")));
            break;
        case Order::FileThenEnd:
            pane.model->fileArrived(at(QStringLiteral("/pack.zip")));
            pane.endsWithoutPage();
            break;
        case Order::FileWhileLoading:
            pane.model->fileArrived(at(QStringLiteral("/pack.zip")));
            // The page before ends later, and that is all.
            pane.model->loaded({at(QStringLiteral("/a")), 0, 1, false});
            break;
        case Order::EndAlone: pane.stopped(); break;
        }
        EXPECT_EQ(pane.engine.log.join(QLatin1String("; ")), QLatin1String(c.log));
        EXPECT_FALSE(pane.engine.waiting);
        EXPECT_FALSE(pane.model->ownPage());
        EXPECT_EQ(pane.current, 0);
        // The file named again is not told again.
        if (c.order != Order::EndAlone) {
            pane.engine.log.clear();
            pane.model->fileArrived(at(QStringLiteral("/pack.zip")));
            EXPECT_TRUE(pane.engine.log.isEmpty());
        }
    }
}

// What the own page says will happen still happens when a navigation ends
// with nothing to show. A try of the pane's own that ends so found the site
// there with nothing to show at that address: the own page's promise cannot
// come true, so the site's error takes its place, the page before comes
// back (in a pane that is not browsed, or with no entry before, the empty
// page), and the request is told what became of it, its file named. A navigation of the program's or the user's
// that ends so while the own page stands leaves it standing, and its tries
// go on.
TEST(PaneFailures, AnOwnPagesPromiseOutlivesANavigationWithNoPage)
{
    struct Case {
        const char* name;
        bool browsable;
        bool first; // the failure stands at the first entry
        bool file;
        const char* log;
    };
    const Case cases[] = {
        {"a try gets no content", true, false, false, "show site-error with back; ended /b; go to 0"},
        {"a try gets a file", true, false, true, "show site-error with back; ended /b; file /b; go to 0"},
        {"a try gets no content, nothing before", true, true, false, "show site-error; ended /b; leave"},
        {"the band's try gets a file", false, false, true, "show site-error with back; ended /b; file /b; leave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pane pane;
        pane.model->setBrowsable(c.browsable);
        if (!c.first)
            pane.visit(QStringLiteral("/a"));
        pane.ask(QStringLiteral("/b"));
        pane.refused();
        ASSERT_TRUE(pane.waitRunsOut());
        ASSERT_TRUE(pane.go());
        pane.engine.log.clear();
        if (c.file)
            pane.model->fileArrived(pane.going());
        pane.endsWithoutPage();
        EXPECT_EQ(pane.engine.log.join(QLatin1String("; ")).toStdString(), c.log);
        // Until the page before is back, the site's error says there is no
        // page there, and nothing more is asked.
        EXPECT_EQ(pane.model->ownPage(), OwnPage::SiteError);
        EXPECT_FALSE(pane.engine.retryArmed);
        // The site was there: the next outage's waits start over.
        pane.engine.asked.reset();
        pane.ask(QStringLiteral("/c"));
        pane.refused();
        EXPECT_EQ(pane.engine.log.last(), QStringLiteral("retry in 5000"));
    }

    // The user follows a link to a file, or the program asks for a page
    // with no content, while comes-back stands: it stays, and tries again.
    for (const bool file : {true, false}) {
        SCOPED_TRACE(file ? "a link to a file" : "a page with no content");
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        pane.ask(QStringLiteral("/b"));
        pane.refused();
        pane.engine.log.clear();
        if (file)
            pane.pageNavigates(QStringLiteral("/pack.zip"), false);
        else
            pane.ask(QStringLiteral("/empty"));
        EXPECT_FALSE(pane.engine.retryArmed) << "another page stops the tries as it starts";
        if (file)
            pane.model->fileArrived(pane.going());
        else
            pane.endsWithoutPage();
        EXPECT_EQ(pane.model->ownPage(), OwnPage::ComesBack);
        EXPECT_TRUE(pane.engine.retryArmed);
        EXPECT_EQ(pane.engine.log.join(QLatin1String("; ")),
                  file ? QLatin1String("ended /pack.zip; file /pack.zip; retry in 10000")
                       : QLatin1String("load /empty; ended /empty; retry in 10000"));
        // The try comes, and finds the site back.
        ASSERT_TRUE(pane.waitRunsOut());
        ASSERT_TRUE(pane.go());
        pane.arrives();
        EXPECT_FALSE(pane.model->ownPage());
    }
}

// An end the engine tells before its reports have caught up with the start
// of the navigation under way is kept; once they have, it counts for that
// navigation where it can only be its own: at its address, with nothing else
// loading (the page before ends before the start, or while the navigation
// loads). Until then nothing is told, and the wait for the answer goes on.
TEST(PaneFailures, AnEndToldBeforeTheEngineCaughtUpCountsOnceItHas)
{
    enum class Told { Refused, ErrorStatus, Arrived };
    struct Case {
        Told told;
        const char* atCatchUp; // told once the engine caught up
        bool waitsOn;          // the wait for the answer goes on
    };
    const Case cases[] = {
        {Told::Refused, "tell /b 0; show comes-back with back; retry in 5000", false},
        {Told::ErrorStatus, "tell /b 502; show site-error with back", false},
        {Told::Arrived, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.told));
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        pane.lagging = true;
        pane.ask(QStringLiteral("/b"));
        pane.sent();
        pane.engine.log.clear();
        switch (c.told) {
        case Told::Refused: pane.model->failed({at(QStringLiteral("/b")), 0, 1, false}, -102); break;
        case Told::ErrorStatus: pane.model->siteError({at(QStringLiteral("/b")), 1, 2, false}, 502); break;
        case Told::Arrived: pane.model->loaded({at(QStringLiteral("/b")), 1, 2, false}); break;
        }
        EXPECT_TRUE(pane.engine.log.isEmpty());
        pane.catchUp();
        EXPECT_EQ(pane.engine.log.join(QLatin1String("; ")).toStdString(), c.atCatchUp);
        EXPECT_EQ(pane.engine.waiting, c.waitsOn);
        // The page is there when the wait runs out: the site answered.
        if (pane.engine.waiting) {
            pane.model->answerDue(PaneFailures::End{at(QStringLiteral("/b")), 1, 2, false});
            EXPECT_FALSE(pane.engine.waiting);
            EXPECT_FALSE(pane.model->ownPage());
        }
    }
}

// The waits of one outage grow from 5 s, doubling to a minute, each varied
// by a fifth at most; a form that waits for the user does not move them on.
// Once the site answers, the next outage starts over.
TEST(PaneFailures, WaitsGrowToAMinuteAndStartOverOnceTheSiteAnswers)
{
    EXPECT_EQ(PaneFailures::plainWaitMs(0), 5000);
    EXPECT_EQ(PaneFailures::plainWaitMs(1), 10000);
    EXPECT_EQ(PaneFailures::plainWaitMs(2), 20000);
    EXPECT_EQ(PaneFailures::plainWaitMs(3), 40000);
    EXPECT_EQ(PaneFailures::plainWaitMs(4), 60000);
    EXPECT_EQ(PaneFailures::plainWaitMs(40), 60000);

    const auto waits = [](double draw) {
        Pane pane;
        pane.engine.drawn = draw;
        pane.visit(QStringLiteral("/a"));
        pane.ask(QStringLiteral("/b"));
        pane.refused();
        for (int i = 0; i < 6; ++i) {
            if (i == 2) {
                // A form the site may have had in between: no wait of its own,
                // and the page's waits go on from there.
                pane.askForm(QStringLiteral("/login"));
                pane.closed();
                pane.ask(QStringLiteral("/b"));
                pane.refused();
                continue;
            }
            pane.model->retryDue();
            pane.go();
            pane.refused();
        }
        QStringList given = pane.engine.log.filter(QStringLiteral("retry in "));
        given.replaceInStrings(QStringLiteral("retry in "), QString());
        return given.join(QLatin1Char(' '));
    };
    EXPECT_EQ(waits(0.5), QStringLiteral("5000 10000 20000 40000 60000 60000 60000"));
    EXPECT_EQ(waits(0.0), QStringLiteral("4000 8000 16000 32000 48000 48000 48000"));
    EXPECT_EQ(waits(0.999999), QStringLiteral("6000 12000 24000 48000 72000 72000 72000"));

    // Whatever the site answers with, its page or its error.
    for (const bool withError : {false, true}) {
        SCOPED_TRACE(withError ? "answered with an error" : "answered");
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        pane.ask(QStringLiteral("/b"));
        pane.refused();
        pane.model->retryDue();
        pane.go();
        pane.refused();
        pane.model->retryDue();
        pane.go();
        if (withError)
            pane.errorStatus(502);
        else
            pane.arrives();
        pane.engine.log.clear();
        pane.ask(QStringLiteral("/c"));
        pane.refused();
        EXPECT_EQ(pane.engine.log,
                  (QStringList{QStringLiteral("load /c"), QStringLiteral("tell /c 0"),
                               QStringLiteral("show comes-back with back"), QStringLiteral("retry in 5000")}));
    }
}

// The blocked copy is the next navigation of the unanswered request's
// address as the engine spells it; overtaken by another navigation, it
// blocks nothing later.
TEST(PaneFailures, TheBlockedCopyIsMatchedOnTheEnginesSpellingAndDropsWhenOvertaken)
{
    Pane pane;
    pane.visit(QStringLiteral("/a"));
    // The program spells the address otherwise than the engine does.
    pane.model->ask({QUrl(QStringLiteral("http://SITE.test:80/x/../b.htm#top")), std::nullopt, {}});
    pane.go();
    pane.noAnswer();
    EXPECT_TRUE(pane.blocked);
    EXPECT_EQ(pane.model->ownPage(), OwnPage::ComesBack);

    // Unanswered again, and the user goes elsewhere before the copy starts.
    pane.model->retryDue();
    pane.go();
    pane.model->answerDue(std::nullopt);
    pane.engine.asked.reset();
    pane.ask(QStringLiteral("/c"));
    pane.arrives();
    pane.ask(QStringLiteral("/b.htm"));
    pane.arrives();
    EXPECT_FALSE(pane.leaving.block) << "a copy overtaken blocked a later request";
    EXPECT_FALSE(pane.model->ownPage());
}

// The engine tells of the end of the page before after the next
// navigation has started (a form sent while that page still loaded, also
// to that page's own address), or while it loads what started since: the
// navigation under way still waits for its own answer, and gets the place
// of one when the site gives none. Nothing of the page before is told.
TEST(PaneFailures, APagesLateEndDoesNotEndTheNavigationUnderWay)
{
    enum class Late { Loaded, SiteError, Failed, Stopped };
    for (const char* form : {"/reg", "/a"}) {
        for (const bool stillLoading : {false, true}) {
            for (Late late : {Late::Loaded, Late::SiteError, Late::Failed, Late::Stopped}) {
                SCOPED_TRACE(::testing::Message()
                             << "form to " << form << (stillLoading ? ", still loading" : ", before caught up")
                             << ", the page before " << int(late));
                // Once the form has started, the page before ends late only
                // while the engine loads the form: an end at the form's own
                // address told before the engine caught up, with nothing
                // loading, is the form's (see
                // AnEndToldBeforeTheEngineCaughtUpCountsOnceItHas).
                if (!stillLoading && late != Late::Stopped && QLatin1String(form) == QLatin1String("/a"))
                    continue;
                Pane pane;
                pane.visit(QStringLiteral("/a"));
                pane.lagging = !stillLoading;
                pane.pageNavigates(QString::fromUtf8(form), true);
                pane.engine.log.clear();
                const PaneFailures::End before{at(QStringLiteral("/a")), 0, 1, stillLoading};
                switch (late) {
                case Late::Loaded: pane.model->loaded(before); break;
                case Late::SiteError: pane.model->siteError(before, 500); break;
                case Late::Failed: pane.model->failed(before, -102); break;
                case Late::Stopped: pane.model->endedWithoutPage(before); break;
                }
                EXPECT_TRUE(pane.engine.log.isEmpty()) << pane.engine.log.join(QLatin1String("; ")).toStdString();
                pane.catchUp();
                pane.noAnswer();
                EXPECT_EQ(pane.engine.log,
                          (QStringList{QStringLiteral("tell %1 0").arg(QString::fromUtf8(form)),
                                       QStringLiteral("load POST %1").arg(QString::fromUtf8(form)),
                                       QStringLiteral("show go-back with back")}));
            }
        }
    }
}

// The pane knows that the copy of an unanswered request failed once it has
// kept it from leaving: the engine may tell of its end, or not at all, or
// as the end of the request it replaced. Its own page comes either way.
TEST(PaneFailures, TheCopysFailureIsKnownWhenThePaneBlocksIt)
{
    enum class Told { Blocked, Nothing, AsTheRequestBefore };
    for (Told told : {Told::Blocked, Told::Nothing, Told::AsTheRequestBefore}) {
        SCOPED_TRACE(int(told));
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        pane.pageNavigates(QStringLiteral("/reg"), true);
        pane.sent();
        pane.engine.log.clear();
        pane.model->answerDue(std::nullopt);
        pane.lagging = told == Told::AsTheRequestBefore;
        ASSERT_TRUE(pane.go());
        if (told == Told::AsTheRequestBefore) {
            // The end of the request it replaced, before the engine caught
            // up with the copy's start and before the copy left: nothing yet.
            pane.model->endedWithoutPage({at(QStringLiteral("/reg")), 0, 1, false});
            EXPECT_FALSE(pane.model->ownPage());
        }
        pane.sent();
        EXPECT_TRUE(pane.leaving.block);
        switch (told) {
        case Told::Blocked: pane.model->failed({at(QStringLiteral("/reg")), 1, 2, false}, PaneFailures::kBlocked); break;
        case Told::Nothing: break;
        case Told::AsTheRequestBefore: pane.model->endedWithoutPage({at(QStringLiteral("/reg")), 0, 1, false}); break;
        }
        pane.engine.runLater();
        EXPECT_EQ(pane.engine.log,
                  (QStringList{QStringLiteral("tell /reg 0"), QStringLiteral("load POST /reg"),
                               QStringLiteral("show go-back with back")}));
    }
}

// A page that has arrived when the wait for an answer runs out, still
// loading its parts, is told then, and not again when the engine tells of
// its end.
TEST(PaneFailures, APageThereWhenTheWaitRunsOutIsToldOnce)
{
    struct Tells : Engine {
        void tellLoaded(const QUrl& url) override { log << QStringLiteral("loaded %1").arg(url.path()); }
    };
    Tells engine;
    PaneFailures model(engine);
    model.ask({at(QStringLiteral("/a")), std::nullopt, {}});
    ASSERT_TRUE(model.starts(at(QStringLiteral("/a")), PaneFailures::Start::Typed));
    engine.runLater();
    engine.log.clear();
    model.answerDue(PaneFailures::End{at(QStringLiteral("/a")), 0, 1, true});
    EXPECT_EQ(engine.log, QStringList{QStringLiteral("loaded /a")});
    model.loaded({at(QStringLiteral("/a")), 0, 1, false});
    EXPECT_EQ(engine.log, QStringList{QStringLiteral("loaded /a")});
    EXPECT_FALSE(engine.waiting);
    // Nor when it ends with the site's error status after all, though the
    // site-error page still comes where the site sent no page of its own.
    ASSERT_TRUE(model.starts(at(QStringLiteral("/b")), PaneFailures::Start::PageNavigation));
    engine.runLater();
    model.answerDue(PaneFailures::End{at(QStringLiteral("/b")), 1, 2, true});
    model.siteError({at(QStringLiteral("/b")), 1, 2, false}, 500);
    EXPECT_EQ(
        engine.log,
        (QStringList{QStringLiteral("loaded /a"), QStringLiteral("loaded /b"), QStringLiteral("show site-error with back")}));
    // An empty page the program asks for arrives without the engine letting
    // the pane see it start: it is told all the same, once, also when a
    // busy engine says it failed or stopped; it asked the site nothing.
    const QUrl blank(QStringLiteral("about:blank"));
    for (const char* told : {"arrived", "failed", "stopped"}) {
        SCOPED_TRACE(told);
        engine.log.clear();
        model.ask({blank, std::nullopt, {}});
        const PaneFailures::End end{blank, 1, 2, false};
        if (QLatin1String(told) == QLatin1String("failed"))
            model.failed(end, 0);
        else if (QLatin1String(told) == QLatin1String("stopped"))
            model.endedWithoutPage(end);
        else
            model.loaded(end);
        model.loaded(end);
        EXPECT_EQ(engine.log, (QStringList{QStringLiteral("load blank"), QStringLiteral("loaded blank")}));
        EXPECT_FALSE(model.brokenPromise());
    }
}

// The program's request is the pane's next navigation: a try due before it
// starts does not take its place.
TEST(PaneFailures, ATryDueAsTheProgramAsksGoesNot)
{
    Pane pane;
    pane.visit(QStringLiteral("/a"));
    pane.ask(QStringLiteral("/b"));
    pane.refused();
    pane.engine.log.clear();
    pane.model->ask({at(QStringLiteral("/c")), std::nullopt, {}});
    pane.waitRunsOut();
    EXPECT_EQ(pane.engine.log, QStringList{QStringLiteral("load /c")});
    ASSERT_TRUE(pane.go());
    EXPECT_EQ(pane.going(), at(QStringLiteral("/c")));
    pane.arrives();
    EXPECT_EQ(pane.current, 2);

    // Nor does one due as the program asks again for the address the own
    // page stands for (a try now): the try is asked for once.
    pane.ask(QStringLiteral("/d"));
    pane.refused();
    pane.engine.log.clear();
    pane.model->ask({at(QStringLiteral("/d")), std::nullopt, {}});
    pane.waitRunsOut();
    EXPECT_EQ(pane.engine.log, QStringList{QStringLiteral("reload")});
}

// The blocked copy of an unanswered request is the pane's own next
// navigation of its way; a navigation to the same address that the program
// or a page starts before it is a request like any other, and leaves; so is
// a move the user asks for to another entry before the copy of a move.
TEST(PaneFailures, ARequestBeforeTheCopyIsNotTakenForIt)
{
    enum class By { Program, Page, UsersMove };
    for (By by : {By::Program, By::Page, By::UsersMove}) {
        SCOPED_TRACE(int(by));
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        if (by == By::UsersMove) {
            pane.visit(QStringLiteral("/b"));
            ASSERT_TRUE(pane.back());
        } else {
            pane.ask(QStringLiteral("/b"));
        }
        pane.sent();
        pane.model->answerDue(std::nullopt);
        // The copy asked for never starts: the newer navigation takes its place in the engine.
        ASSERT_TRUE(pane.engine.asked);
        pane.engine.asked.reset();
        const int sends = pane.sends;
        switch (by) {
        case By::Program: pane.ask(QStringLiteral("/b")); break;
        case By::Page: pane.pageNavigates(QStringLiteral("/b"), false); break;
        case By::UsersMove: ASSERT_TRUE(pane.move(1)); break;
        }
        pane.arrives();
        EXPECT_EQ(pane.sends, sends + 1);
        EXPECT_FALSE(pane.leaving.block);
        EXPECT_FALSE(pane.model->ownPage());
    }
}

// In a pane that is not browsed (the user band) back and forward do
// nothing; its one way back, from its own page or asked for by its page
// (a script, a link), leads to the empty page it started from, and the
// pane's tries end there. Its own page offers that way beside a form's
// offer, from its first entry on.
TEST(PaneFailures, APaneThatIsNotBrowsedGoesBackOnlyToWhereItStarted)
{
    enum class Way { OwnPageOffer, BesideTheFormsOffer, PageAsks };
    for (Way way : {Way::OwnPageOffer, Way::BesideTheFormsOffer, Way::PageAsks}) {
        SCOPED_TRACE(int(way));
        Pane pane;
        pane.model->setBrowsable(false);
        pane.visit(QStringLiteral("/a"));
        pane.visit(QStringLiteral("/b"));
        EXPECT_FALSE(pane.back());
        EXPECT_EQ(pane.model->screen(PaneFailures::Start::Move), PaneFailures::Screen::Refuse);
        pane.engine.log.clear();
        switch (way) {
        case Way::OwnPageOffer:
            pane.pageNavigates(QStringLiteral("/reg"), true);
            pane.closed();
            pane.model->offerTaken();
            EXPECT_EQ(
                pane.engine.log,
                (QStringList{QStringLiteral("tell /reg 0"), QStringLiteral("show go-back with back"), QStringLiteral("leave")}));
            break;
        case Way::BesideTheFormsOffer:
            pane.askForm(QStringLiteral("/login"));
            pane.refused();
            pane.model->offerTaken(Pressed::Back);
            EXPECT_EQ(pane.engine.log,
                      (QStringList{QStringLiteral("load POST /login"), QStringLiteral("tell /login 0"),
                                   QStringLiteral("show resending with back"), QStringLiteral("retry in 5000"),
                                   QStringLiteral("leave")}));
            break;
        case Way::PageAsks:
            pane.model->wayBackAsked();
            EXPECT_EQ(pane.engine.log, QStringList{QStringLiteral("leave")});
            break;
        }
        EXPECT_FALSE(pane.engine.retryArmed);
        EXPECT_FALSE(pane.engine.asked);
    }

    // Its first entry's own page offers the way back too.
    Pane pane;
    pane.model->setBrowsable(false);
    pane.askForm(QStringLiteral("/login"));
    pane.closed();
    EXPECT_TRUE(pane.engine.log.contains(QStringLiteral("show send-again with back")));
    // In a pane that is browsed, a page's way back is the engine's.
    Pane browsed;
    browsed.visit(QStringLiteral("/a"));
    browsed.engine.log.clear();
    browsed.model->wayBackAsked();
    EXPECT_TRUE(browsed.engine.log.isEmpty());
}

// A form's body leaves only with a request that carries it: the program's
// form, a page's own form, the user's agreed reload of a form's answer, a
// try of the pane's own form. The engine's copy of a form started though the
// program asked for another page since does not start at all; a reload of a
// form's answer the user did not agree to does not start; a form's body
// leaving with a navigation that carries none is kept from leaving, and the
// pane says it was not sent.
TEST(PaneFailures, AFormsBodyLeavesOnlyWithARequestThatCarriesIt)
{
    {
        SCOPED_TRACE("the copy started after another request");
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        pane.askForm(QStringLiteral("/login"));
        pane.sent();
        pane.model->answerDue(std::nullopt);
        const std::optional<LoggingEngine::Navigation> copy = std::exchange(pane.engine.asked, std::nullopt);
        ASSERT_TRUE(copy);
        pane.model->ask({at(QStringLiteral("/c")), std::nullopt, {}});
        EXPECT_FALSE(pane.model->starts(engineSpelling(copy->request.url), PaneFailures::Start::Typed));
        ASSERT_TRUE(pane.go());
        EXPECT_EQ(pane.going(), at(QStringLiteral("/c")));
    }
    {
        SCOPED_TRACE("a form's answer reloaded by the engine, not agreed to");
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        pane.pageNavigates(QStringLiteral("/reg"), true);
        pane.arrives();
        EXPECT_FALSE(pane.model->starts(at(QStringLiteral("/reg")), PaneFailures::Start::Reload, 1));
    }
    {
        SCOPED_TRACE("a body leaving with a navigation that carries none");
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        pane.ask(QStringLiteral("/b"));
        pane.engine.log.clear();
        const PaneFailures::Leaving leaving = pane.model->leaves(at(QStringLiteral("/b")), true);
        EXPECT_TRUE(leaving.block);
        pane.engine.runLater();
        EXPECT_EQ(pane.engine.log.join(QLatin1String("; ")).toStdString(), "tell /b 0; show not-sent with back");
    }
}

// The pane never stays on the engine's hidden page: a page of a failure the
// pane heard nothing of (its navigation was replaced by one that then ended
// with nothing to show) gets comes-back once it is written there, and a
// check of the screen once all is told drops an own page that a page of the
// site has taken the place of, with its tries.
TEST(PaneFailures, WhatTheScreenShowsOnceAllIsToldIsWhatThePaneSays)
{
    {
        SCOPED_TRACE("the engine's page of a failure nobody heard of");
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        pane.ask(QStringLiteral("/b"));
        pane.sent();
        // The program asks for another before /b's failure is told; /b's
        // page is there, and /c ends with no page.
        pane.model->ask({at(QStringLiteral("/c")), std::nullopt, {}});
        ASSERT_TRUE(pane.go());
        pane.model->errorPageReady({at(QStringLiteral("/b")), 1, 2, true});
        pane.engine.log.clear();
        pane.model->endedWithoutPage({at(QStringLiteral("/c")), 1, 2, false});
        EXPECT_FALSE(pane.model->ownPage()) << "not before it is written there";
        pane.model->written(pane.engine.lastWrite, 1, 2);
        EXPECT_EQ(pane.model->ownPage(), OwnPage::ComesBack);
        EXPECT_EQ(pane.engine.log.join(QLatin1String("; ")).toStdString(), "ended /c; show comes-back with back; retry in 5000");
    }
    {
        SCOPED_TRACE("a page of the site in the own page's place");
        Pane pane;
        pane.visit(QStringLiteral("/a"));
        pane.ask(QStringLiteral("/b"));
        pane.refused();
        ASSERT_EQ(pane.model->ownPage(), OwnPage::ComesBack);
        ASSERT_TRUE(pane.engine.screenCheck);
        pane.model->screenIs(*pane.engine.screenCheck, {at(QStringLiteral("/b")), 1, 2, false}, PaneFailures::Shows::Page, 0);
        EXPECT_FALSE(pane.model->ownPage());
        EXPECT_FALSE(pane.engine.retryArmed);
    }
}

} // namespace
