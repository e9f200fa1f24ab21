#include "platform/Twips.h"

#include <gtest/gtest.h>

using namespace mipo::platform;

// Lengths in twips round to the nearest pixel, negative ones as their
// positive mirror; a whole number of pixels survives the round trip.
TEST(Twips, LengthsRoundToTheNearestPixel)
{
    struct Case {
        int twips, pixels;
    };
    const Case cases[] = {
        {0, 0},   {7, 0},       {8, 1},      {15, 1}, {22, 1},  {23, 2},   {112, 7},  {113, 8},
        {115, 8}, {14415, 961}, {9080, 605}, {-7, 0}, {-8, -1}, {-30, -2}, {-66, -4}, {-115, -8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(px(c.twips), c.pixels) << c.twips << " twips";
    for (int pixels : {-961, -1, 0, 1, 7, 8, 961})
        EXPECT_EQ(px(twips(pixels)), pixels) << pixels << " px";
    EXPECT_EQ(pxRect(115, 465, 2400, 6120), QRect(8, 31, 160, 408));
}
