/*
 * Converts sizes between pixels and HIMETRIC at a fixed 96 pixels per inch, rounding with
 * roundEven: 10 pixels give 264.58, stored as 265, which converts back to 10.
 */
#include "controls/StdPicture.h"

#include "controls/Rounding.h"

namespace mipo::controls {

namespace {
constexpr double kHimetricPerInch = 2540.0;
constexpr double kPixelsPerInch = 96.0;
} // namespace

qint32 StdPicture::pixelsToHimetric(qint32 pixels)
{
    return roundEven(pixels * kHimetricPerInch / kPixelsPerInch);
}

qint32 StdPicture::himetricToPixels(double himetric)
{
    return roundEven(himetric * kPixelsPerInch / kHimetricPerInch);
}

} // namespace mipo::controls
