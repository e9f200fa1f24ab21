// Whether the page takes an address again: every state of the same address
// an address can be in when it is handed over once more.
#include "app/download/AddressTakes.h"

#include <functional>
#include <gtest/gtest.h>

using mipo::app::AddressTakes;
using State = AddressTakes::State;
using namespace std::chrono_literals;

TEST(AddressTakes, TheSameAddressIsTakenAgainOnlyOnceItsParseAndDownloadHaveSettled)
{
    const QString a = QStringLiteral("http://v.test/a.htm");
    const AddressTakes::Clock::time_point t0{};
    constexpr auto settle = AddressTakes::JustEndedFor;
    const struct {
        const char* what;
        std::function<void(AddressTakes&)> steps; // at t0
        std::chrono::milliseconds asked;          // how long after t0 it comes again
        State state;
    } cases[] = {
        {"never handed over", [](AddressTakes&) {}, 0ms, State::Settled},
        {"its parse waits or runs", [&](AddressTakes& t) { t.parseBegins(a); }, settle * 10, State::Parsing},
        {"the same with spaces around it", [&](AddressTakes& t) { t.parseBegins(QStringLiteral("  ") + a + u' '); }, 0ms,
         State::Parsing},
        {"its parse just ended",
         [&](AddressTakes& t) {
             t.parseBegins(a);
             t.parseEnded(a, t0);
         },
         settle - 1ms, State::JustEnded},
        {"its parse ended a while ago",
         [&](AddressTakes& t) {
             t.parseBegins(a);
             t.parseEnded(a, t0);
         },
         settle, State::Settled},
        {"the download its parse started runs",
         [&](AddressTakes& t) {
             t.parseBegins(a);
             t.downloadBegins(a);
             t.parseEnded(a, t0);
         },
         settle * 10, State::Downloading},
        {"its download just ended",
         [&](AddressTakes& t) {
             t.parseBegins(a);
             t.downloadBegins(a);
             t.parseEnded(a, t0 - settle * 10);
             t.downloadEnded(a, t0);
         },
         settle - 1ms, State::JustEnded},
        {"its download ended a while ago",
         [&](AddressTakes& t) {
             t.parseBegins(a);
             t.downloadBegins(a);
             t.parseEnded(a, t0);
             t.downloadEnded(a, t0);
         },
         settle, State::Settled},
        {"a download refused at once, before the parse ended",
         [&](AddressTakes& t) {
             t.parseBegins(a);
             t.downloadBegins(a);
             t.downloadEnded(a, t0 - settle * 10);
             t.parseEnded(a, t0);
         },
         settle - 1ms, State::JustEnded},
        {"one of two downloads of its result still runs",
         [&](AddressTakes& t) {
             t.parseBegins(a);
             t.downloadBegins(a);
             t.parseEnded(a, t0);
             t.downloadBegins(a);
             t.downloadEnded(a, t0);
         },
         settle * 10, State::Downloading},
        {"another address is parsed",
         [&](AddressTakes& t) {
             t.parseBegins(QStringLiteral("http://v.test/b.htm"));
             t.downloadBegins(QStringLiteral("http://v.test/b.htm"));
         },
         0ms, State::Settled},
        {"settled, and then parsed again",
         [&](AddressTakes& t) {
             t.parseBegins(a);
             t.parseEnded(a, t0 - settle * 10);
             t.parseBegins(a);
         },
         0ms, State::Parsing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AddressTakes takes;
        c.steps(takes);
        EXPECT_EQ(takes.state(a, t0 + c.asked), c.state);
    }
}
