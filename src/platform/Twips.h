#pragma once

#include <QRect>

namespace mipo::platform {

// The window's geometry is designed in twips, 15 to the pixel. Every
// conversion between twips and pixels goes through here, so that one length
// turns into the same number of pixels wherever it is placed.
inline constexpr int kTwipsPerPixel = 15;

// Pixels for a length in twips, to the nearest pixel (115 twips is 8 pixels,
// 112 is 7); negative lengths mirror positive ones. 15 is odd, so no length
// lies halfway between two pixels.
constexpr int px(int twips)
{
    return (twips + (twips >= 0 ? kTwipsPerPixel / 2 : -(kTwipsPerPixel / 2))) / kTwipsPerPixel;
}

// Twips for a length in pixels; px(twips(n)) == n.
constexpr int twips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

// A rectangle given in twips, in pixels; each edge length is rounded on its own.
constexpr QRect pxRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

} // namespace mipo::platform
