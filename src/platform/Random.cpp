#include "platform/Random.h"

#include <QTime>
#include <cstring>

namespace mipo::platform {
namespace {

constexpr uint32_t kMask = 0xFFFFFF;

// The one piece of mutable process state this layer keeps: the generator's
// 24-bit state, as the program has a single random generator.
uint32_t& state()
{
    static uint32_t value = 0x50000; // the classic generator's state before any seeding
    return value;
}

} // namespace

void Random::seed(double seconds)
{
    // Fold all of the double's bits into the 24-bit state, so that one seed
    // always gives one sequence whatever was drawn before.
    uint64_t bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    const uint64_t mixed = bits ^ (bits >> 24) ^ (bits >> 48);
    state() = static_cast<uint32_t>(mixed) & kMask;
}

void Random::seedFromClock()
{
    const QTime now = QTime::currentTime();
    seed(now.msecsSinceStartOfDay() / 1000.0);
}

double Random::next()
{
    uint32_t& x = state();
    x = (x * 1140671485u + 12820163u) & kMask;
    return static_cast<double>(x) / 16777216.0;
}

int Random::below(int n)
{
    if (n <= 0)
        return 0;
    return static_cast<int>(next() * n);
}

} // namespace mipo::platform
