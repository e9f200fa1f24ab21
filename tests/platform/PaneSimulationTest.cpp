// A web pane's promises, tried on generated sequences of what the engine,
// the site, the program and the user do (tests/support/PaneSimulation.h):
// many seeded random walks, the same on every machine, each checked after
// every step; and the sequences the fuzz target keeps, replayed.
#include "support/FuzzReplay.h"
#include "support/PaneSimulation.h"

#include <gtest/gtest.h>
#include <random>

using namespace mipo::testing;

namespace {

constexpr int kSteps = 250;

// A run of choices from a seed: the generator's words are fixed by the
// standard, so every machine makes the same.
std::vector<uint8_t> walk(unsigned seed, size_t length)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(length);
    for (uint8_t& b : bytes)
        b = uint8_t(generator() & 0xff);
    return bytes;
}

// The promise broken by a run, with the shortest run found that breaks one,
// step by step.
std::optional<std::string> brokenBy(const std::vector<uint8_t>& bytes, bool browsable)
{
    Choices choices(bytes);
    PaneSimulation simulation(choices, browsable);
    const bool failed = simulation.run(kSteps).has_value();
    if (!failed)
        return std::nullopt;
    const std::vector<uint8_t> shortest = shortestFailing(bytes, browsable, kSteps);
    Choices again(shortest);
    PaneSimulation shown(again, browsable);
    const std::optional<QString> broken = shown.run(kSteps);
    QString bytesText;
    for (uint8_t b : shortest)
        bytesText += QStringLiteral("%1 ").arg(b);
    return QStringLiteral("%1\nthe shortest run found (%2 choices: %3):\n%4")
        .arg(broken.value_or(QStringLiteral("?")), QString::number(shortest.size()), bytesText.trimmed(),
             shown.log().join(QLatin1Char('\n')))
        .toStdString();
}

} // namespace

// The main pane (browsed) and the user band (not browsed), each over many
// sequences.
TEST(PaneSimulation, RandomWalksKeepEveryPromise)
{
    for (const bool browsable : {true, false}) {
        SCOPED_TRACE(browsable ? "the main pane" : "the user band");
        for (unsigned seed = 1; seed <= 1500; ++seed) {
            const std::optional<std::string> broken = brokenBy(walk(seed, 600), browsable);
            if (broken) {
                ADD_FAILURE() << "seed " << seed << ": " << *broken;
                break;
            }
        }
    }
}

// The sequences the fuzz target keeps (its seeds, each once a broken
// promise): the first byte says which pane, the rest are the choices.
TEST(PaneSimulation, TheKeptSequencesKeepEveryPromise)
{
    replayKeptFuzzInputs(QStringLiteral("tests/platform/pane_events"), QStringLiteral("pane_events"),
                         [](const QByteArray& input) {
                             if (input.isEmpty())
                                 return;
                             const std::vector<uint8_t> bytes(input.begin() + 1, input.end());
                             const std::optional<std::string> broken = brokenBy(bytes, (uint8_t(input[0]) & 1) == 0);
                             EXPECT_FALSE(broken) << *broken;
                         });
}
