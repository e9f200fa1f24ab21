#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace mipo::controls {

// Pixel values are rounded to the nearest integer with halves going to the
// even neighbour (20.5 -> 20, 21.5 -> 22). Values beyond 32 bits saturate and
// NaN gives 0, so a bad size can never wrap into a huge coordinate.
inline std::int32_t roundEven(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::nearbyint(value); // the default rounding mode is to nearest, ties to even
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

} // namespace mipo::controls
