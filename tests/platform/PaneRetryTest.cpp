#include "platform/PaneRetry.h"

#include <gtest/gtest.h>

using namespace mipo::platform;

namespace {

// Only what stopped before the request left the machine counts as not sent.
TEST(PaneRetry, OnlyRefusedAndUnknownHostsAreNotSent)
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
        {-900, NoAnswer::MayHaveArrived},
        {-1, NoAnswer::MayHaveArrived},
    };
    for (const Case& c : cases)
        EXPECT_EQ(noAnswerOf(c.error), c.how) << c.error;
}

// What comes after the failure of each kind of request.
TEST(PaneRetry, AFormGoesAgainByItselfOnlyWhenItCannotHaveArrived)
{
    struct Case {
        RequestKind kind;
        NoAnswer how;
        Offer offer;
        bool retries;
    };
    const Case cases[] = {
        {RequestKind::Page, NoAnswer::NotSent, Offer::ComesBack, true},
        {RequestKind::Page, NoAnswer::MayHaveArrived, Offer::ComesBack, true},
        {RequestKind::Form, NoAnswer::NotSent, Offer::SendsWhenBack, true},
        {RequestKind::Form, NoAnswer::MayHaveArrived, Offer::SendAgain, false},
        {RequestKind::PageForm, NoAnswer::NotSent, Offer::GoBackNotSent, false},
        {RequestKind::PageForm, NoAnswer::MayHaveArrived, Offer::GoBack, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << int(c.how));
        PaneRetry retry;
        const PaneRetry::Step step = retry.failed(c.kind, c.how, false, 0.5);
        EXPECT_TRUE(step.report);
        EXPECT_EQ(step.offer, c.offer);
        EXPECT_EQ(step.waitMs.has_value(), c.retries);
        if (step.waitMs) {
            EXPECT_EQ(*step.waitMs, 5000);
        }
    }
}

// The waits of one outage grow from 5 s, doubling to a minute, each varied
// by a fifth at most; a form that waits for the user does not move them on.
// Every request the program or the user makes is reported when it fails,
// the pane's own tries of it are not; once the site answers, the next
// outage starts over.
TEST(PaneRetry, WaitsGrowToAMinuteAndEachRequestIsReportedOnce)
{
    EXPECT_EQ(PaneRetry::plainWaitMs(0), 5000);
    EXPECT_EQ(PaneRetry::plainWaitMs(1), 10000);
    EXPECT_EQ(PaneRetry::plainWaitMs(2), 20000);
    EXPECT_EQ(PaneRetry::plainWaitMs(3), 40000);
    EXPECT_EQ(PaneRetry::plainWaitMs(4), 60000);
    EXPECT_EQ(PaneRetry::plainWaitMs(40), 60000);

    const auto waits = [](double draw) {
        PaneRetry retry;
        std::vector<int> ms;
        std::vector<bool> reports;
        for (int i = 0; i < 7; ++i) {
            // A new page asked for in the middle of the outage goes on with its waits.
            const bool askedAgain = i != 0 && i != 4;
            const PaneRetry::Step step = retry.failed(RequestKind::Page, NoAnswer::MayHaveArrived, askedAgain, draw);
            ms.push_back(step.waitMs.value_or(-1));
            reports.push_back(step.report);
            if (i == 2) {
                // A form the site may have had in between: no wait of its own.
                const PaneRetry::Step form = retry.failed(RequestKind::Form, NoAnswer::MayHaveArrived, false, draw);
                EXPECT_TRUE(form.report);
                EXPECT_FALSE(form.waitMs);
            }
        }
        EXPECT_EQ(reports, (std::vector<bool>{true, false, false, false, true, false, false}));
        return ms;
    };
    EXPECT_EQ(waits(0.5), (std::vector<int>{5000, 10000, 20000, 40000, 60000, 60000, 60000}));
    EXPECT_EQ(waits(0.0), (std::vector<int>{4000, 8000, 16000, 32000, 48000, 48000, 48000}));
    EXPECT_EQ(waits(0.999999), (std::vector<int>{6000, 12000, 24000, 48000, 72000, 72000, 72000}));

    PaneRetry retry;
    retry.failed(RequestKind::Page, NoAnswer::NotSent, false, 0.5);
    retry.failed(RequestKind::Page, NoAnswer::NotSent, true, 0.5);
    retry.answered();
    EXPECT_EQ(retry.failed(RequestKind::Page, NoAnswer::NotSent, false, 0.5),
              (PaneRetry::Step{true, Offer::ComesBack, 5000}));
}

} // namespace
