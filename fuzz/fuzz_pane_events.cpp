// A web pane's promises over sequences of what the engine, the site, the
// program and the user do (tests/support/PaneSimulation.h): the first byte
// says which pane (even: the main pane, odd: the user band), every further
// byte is one choice. A broken promise stops the run with the sequence as
// the simulation told it.
#include "support/PaneSimulation.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    mipo::testing::Choices choices(std::vector<uint8_t>(data + 1, data + size));
    mipo::testing::PaneSimulation simulation(choices, (data[0] & 1) == 0);
    if (const std::optional<QString> broken = simulation.run(250)) {
        std::fprintf(stderr, "a promise is broken: %s\n%s\n", qPrintable(*broken),
                     qPrintable(simulation.log().join(QLatin1Char('\n'))));
        std::abort();
    }
    return 0;
}
