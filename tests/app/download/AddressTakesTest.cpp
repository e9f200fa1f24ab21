// Whether the page takes an address again: every state of the same address
// an address can be in when it is handed over once more.
#include "app/download/AddressTakes.h"

#include <gtest/gtest.h>
#include <vector>

using mipo::app::AddressTakes;
using State = AddressTakes::State;
using namespace std::chrono_literals;

namespace {

// What happened to an address, and when (from the moment asked about, back).
struct Step {
    // The four events AddressTakes is told about, replayed in the listed order.
    enum { ParseBegins, ParseEnds, DownloadBegins, DownloadEnds } what;
    // Measured back from asked; only the two kinds of ending pass a time, so begin steps ignore
    // it.
    std::chrono::milliseconds ago = 0ms;
    // Every step defaults to the address that is asked about; the spaces case shows surrounding
    // blanks still count as the same address.
    const char* address = "http://v.test/a.htm";
};

} // namespace

TEST(AddressTakes, TheSameAddressIsTakenAgainOnlyOnceItsParseAndDownloadHaveSettled)
{
    // Ending exactly settle ago already counts as Settled, while justNow, 1 ms less, is still
    // JustEnded; longAgo is ten settle windows back.
    constexpr auto settle = AddressTakes::JustEndedFor;
    constexpr auto justNow = settle - 1ms;
    constexpr auto longAgo = settle * 10;
    const auto begins = Step::ParseBegins;
    const auto ends = Step::ParseEnds;
    const auto fetches = Step::DownloadBegins;
    const auto fetched = Step::DownloadEnds;
    const struct {
        const char* what;
        std::vector<Step> steps;
        State state;
    } cases[] = {
        {"never handed over", {}, State::Settled},
        {"its parse waits or runs", {{begins, longAgo}}, State::Parsing},
        {"the same with spaces around it", {{begins, 0ms, "  http://v.test/a.htm "}}, State::Parsing},
        {"its parse just ended", {{begins}, {ends, justNow}}, State::JustEnded},
        {"its parse ended a while ago", {{begins}, {ends, settle}}, State::Settled},
        {"the download its parse started runs", {{begins}, {fetches}, {ends, longAgo}}, State::Downloading},
        {"its download just ended", {{begins}, {fetches}, {ends, longAgo}, {fetched, justNow}}, State::JustEnded},
        {"its download ended a while ago", {{begins}, {fetches}, {ends, settle}, {fetched, settle}}, State::Settled},
        {"a download refused before the parse ended", {{begins}, {fetches}, {fetched, longAgo}, {ends, justNow}},
         State::JustEnded},
        {"one of two downloads of its result still runs", {{begins}, {fetches}, {ends, longAgo}, {fetches}, {fetched, longAgo}},
         State::Downloading},
        {"another address is parsed", {{begins, 0ms, "http://v.test/b.htm"}, {fetches, 0ms, "http://v.test/b.htm"}},
         State::Settled},
        {"settled, then handed over anew", {{begins}, {ends, longAgo}, {begins}}, State::Parsing},
    };
    // A fixed point on the tracker's own clock, so each asked − ago is an exact earlier time and
    // no real clock enters.
    const AddressTakes::Clock::time_point asked{std::chrono::hours(1)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tracker for each case, so no state leaks between them.
        AddressTakes takes;
        for (const Step& step : c.steps) {
            const QString address = QString::fromLatin1(step.address);
            switch (step.what) {
            case Step::ParseBegins: takes.parseBegins(address); break;
            case Step::ParseEnds: takes.parseEnded(address, asked - step.ago); break;
            case Step::DownloadBegins: takes.downloadBegins(address); break;
            case Step::DownloadEnds: takes.downloadEnded(address, asked - step.ago); break;
            }
        }
        // Every case asks about a.htm; the other-address case proves that steps for b.htm leave it
        // Settled.
        EXPECT_EQ(takes.state(QStringLiteral("http://v.test/a.htm"), asked), c.state);
    }
}
