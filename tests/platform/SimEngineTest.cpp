// The simulated web engine against the real one's kept recordings, both
// ways: every recorded order is one it can give in its scenario, and every
// order it gives was recorded.
#include "support/RecordedOrders.h"
#include "support/SimEngine.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace mipo::testing;

namespace {

// An order never recorded beside the recorded one nearest to it: where
// they part.
QString besideNearest(const QStringList& order, const KeptOrders& kept)
{
    // Each kept order is scored by how many leading lines it shares with order; starting at -1,
    // the first one is always taken.
    qsizetype best = -1;
    const KeptOrder* nearest = nullptr;
    for (const KeptOrder& o : kept.orders) {
        qsizetype same = 0;
        while (same < order.size() && same < o.lines.size() && order[same] == o.lines[same])
            ++same;
        // A strictly longer match is needed to replace, so on ties the earliest kept order stays
        // nearest.
        if (same > best) {
            best = same;
            nearest = &o;
        }
    }
    // For example, order a,b,c against kept a,b,d gives best 2: lines a, b, the first marker, c,
    // then the second marker and d.
    QStringList lines = order.mid(0, best);
    lines << QStringLiteral(">>> here the simulated engine gives:") << order.mid(best);
    if (nearest)
        lines << QStringLiteral(">>> where the nearest recorded order has:") << nearest->lines.mid(best);
    return lines.join(QLatin1Char('\n'));
}

TEST(SimEngine, EveryRecordedOrderIsOneItCanGive)
{
    for (const Scenario& scenario : engineScenarios()) {
        const std::optional<KeptOrders> kept = readKept(scenario.name);
        ASSERT_TRUE(kept) << "no recording of " << qPrintable(scenario.name);
        for (const KeptOrder& order : kept->orders) {
            // canProduce matches the recorded lines against what the scenario can give; on
            // failure, explain shows where they part.
            const Following following = canProduce(scenario, order.lines);
            EXPECT_TRUE(following) << qPrintable(scenario.name) << " never gives the recorded order\n"
                                   << qPrintable(following.explain(order.lines));
        }
    }
}

TEST(SimEngine, EveryOrderItGivesWasRecorded)
{
    for (const Scenario& scenario : engineScenarios()) {
        const std::optional<KeptOrders> kept = readKept(scenario.name);
        ASSERT_TRUE(kept) << "no recording of " << qPrintable(scenario.name);
        // Up to 20000 runs with defensive orders off (the first option, as the last test shows);
        // complete must be true, and the failure message gives the run count.
        const Explored explored = exploreScenario(scenario, 20000, {false, false});
        EXPECT_TRUE(explored.complete) << qPrintable(scenario.name) << ": " << explored.runs << " runs";
        for (const QStringList& order : explored.orders) {
            // Only an exact match of every line counts as recorded.
            const bool recorded =
                std::any_of(kept->orders.begin(), kept->orders.end(), [&](const KeptOrder& o) { return o.lines == order; });
            EXPECT_TRUE(recorded) << qPrintable(scenario.name) << " gives an order never recorded\n"
                                  << qPrintable(besideNearest(order, *kept));
        }
    }
}

} // namespace

namespace {

// A pane of the simulated engine's that takes every first choice and
// accepts everything; it steps until all has come that will.
struct QuietPane {
    QStringList told;
    // The first callback returns 0 for every choice, so the pane always takes the first option;
    // the second formats each report into told.
    mipo::testing::SimEngine engine{
        [](int) { return 0; }, [this](mipo::platform::EngineReport& r) { told << mipo::platform::formatReport(r, {}, false); }};
    void settle()
    {
        // The 1000-step cap ends a pane that never goes quiet instead of looping forever.
        for (int i = 0; i < 1000 && !engine.quiet(); ++i)
            engine.step();
    }
};

QStringList sent(const SimEngine& engine)
{
    QStringList lines;
    // Each request becomes method, URL and body joined by spaces; a GET with an empty body ends in
    // a space, as in "GET /a ".
    for (const SimEngine::SiteRequest& r : engine.siteRequests())
        lines << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.url.toString() + QLatin1Char(' ')
                + QString::fromLatin1(r.body);
    return lines;
}

// What reached the site, what the screen shows and whether the site holds
// a login of ours, as the pane's walks check them.
TEST(SimEngine, TheSitesTruth)
{
    const QUrl login(QStringLiteral("/login"));
    const QUrl logout(QStringLiteral("/logout"));
    const QUrl a(QStringLiteral("/a"));
    struct Case {
        const char* name;
        std::function<void(QuietPane&)> steps;
        QStringList sent;
        SimEngine::Screen::Shows shows;
        bool login;
    };
    using Shows = SimEngine::Screen::Shows;
    const std::vector<Case> cases{
        {"a login", [&](QuietPane& p) { p.engine.post(login, "u=me"); }, {"POST /login u=me"}, Shows::Page, true},
        {"a login, then the logout",
         [&](QuietPane& p) {
             p.engine.post(login, "u=me");
             p.settle();
             p.engine.load(logout);
         },
         {"POST /login u=me", "GET /logout "},
         Shows::Page,
         false},
        {"a login the site refuses",
         [&](QuietPane& p) {
             // A refused connection reaches nothing, so sent is empty and the pane shows an error
             // page.
             p.engine.answerEveryRequestWith(Answer::Refuse);
             p.engine.post(login, "u=me");
         },
         {},
         Shows::ErrorPage,
         false},
        {"a login answered 502",
         [&](QuietPane& p) {
             // A 502 did reach the site, so the post is listed and a page shown, yet the site
             // holds no login.
             p.engine.answerEveryRequestWith(Answer::SiteError);
             p.engine.post(login, "u=me");
         },
         {"POST /login u=me"},
         Shows::Page,
         false},
        {"a form's answer reloaded goes again",
         [&](QuietPane& p) {
             p.engine.post(login, "u=me");
             p.settle();
             // Reloading a form's answer posts the same body again, so the site gets it twice.
             p.engine.reload();
         },
         {"POST /login u=me", "POST /login u=me"},
         Shows::Page,
         true},
        {"back to a form's answer asks nobody and fails",
         [&](QuietPane& p) {
             p.engine.post(login, "u=me");
             p.settle();
             p.engine.load(a);
             p.settle();
             // Going back to the post's answer sends nothing: the list has only the two earlier
             // requests, the screen shows an error page and the login stays.
             p.engine.goTo(0);
         },
         {"POST /login u=me", "GET /a "},
         Shows::ErrorPage,
         true},
        {"back to a page takes it from the store",
         [&](QuietPane& p) {
             p.engine.load(a);
             p.settle();
             p.engine.load(QUrl(QStringLiteral("/b")));
             p.settle();
             // Going back to /a sends no new request, and the page still shows.
             p.engine.goTo(0);
         },
         {"GET /a ", "GET /b "},
         Shows::Page,
         false},
        {"the own page written",
         [&](QuietPane& p) {
             p.engine.load(QUrl(QStringLiteral("/refused")));
             p.settle();
             // After the refused load, written content puts the pane on its own page, with nothing
             // sent.
             p.engine.writeOwnPage(3, {});
         },
         {},
         Shows::OwnPage,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuietPane pane;
        c.steps(pane);
        pane.settle();
        EXPECT_EQ(sent(pane.engine), c.sent);
        // On a mismatch the reports the pane received are printed to show why.
        EXPECT_EQ(pane.engine.screen().shows, c.shows) << qPrintable(pane.told.join(QLatin1Char('\n')));
        EXPECT_EQ(pane.engine.siteHoldsLogin(), c.login);
    }
}

// The orders never recorded come only when asked for: the engine's page of
// a failure ready after the failure is told, a navigation stopped by a
// newer one told as stopped.
TEST(SimEngine, DefensiveOrdersComeOnlyWhenAskedFor)
{
    // The second option is on here, unlike the exploration above.
    const auto gives = [](const char* scenario, bool defensive, const std::function<bool(const QStringList&)>& what) {
        const Explored explored = exploreScenario(*findScenario(QLatin1String(scenario)), 20000, {defensive, true});
        return std::any_of(explored.orders.begin(), explored.orders.end(), what);
    };
    const auto readyAfterEnd = [](const QStringList& order) {
        // indexOf returns -1 when a line is missing; requiring ended >= 0 keeps a missing failure
        // from counting as ready after it.
        const qsizetype ready = order.indexOf(QRegularExpression(QStringLiteral("errorpageready.*")));
        const qsizetype ended = order.indexOf(QRegularExpression(QStringLiteral("ended failed.*")));
        return ready > ended && ended >= 0;
    };
    const auto stopTold = [](const QStringList& order) {
        return order.indexOf(QRegularExpression(QStringLiteral("ended stopped url=/stall.*"))) >= 0;
    };
    // Each scenario gives the order only with defensive on, so each pair checks both directions.
    EXPECT_FALSE(gives("refused", false, readyAfterEnd));
    EXPECT_TRUE(gives("refused", true, readyAfterEnd));
    EXPECT_FALSE(gives("stall-then-page-10ms", false, stopTold));
    EXPECT_TRUE(gives("stall-then-page-10ms", true, stopTold));
}

} // namespace
