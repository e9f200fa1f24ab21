#pragma once

#include <cstdint>

namespace mipo::platform {

// The process-wide pseudo-random source: the 24-bit linear congruential
// generator that start-up seeds from the seconds since midnight. It feeds the
// noise digits of the cipher's hex text and the random parts of temporary
// file names; tests fix its sequence with seed().
class Random {
public:
    // Seeds from the time of day, as start-up and every grab of a screenshot do.
    static void seedFromClock();
    // Seeds from a number of seconds (fractions count too).
    static void seed(double seconds);
    // The next value from 0 up to but not including 1.
    static double next();
    // Whole number from 0 to n - 1 from one draw.
    static int below(int n);
};

} // namespace mipo::platform
