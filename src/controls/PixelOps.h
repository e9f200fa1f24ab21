#pragma once

#include <QImage>

namespace mipo::controls::PixelOps {

// Blends a 32-bit picture onto the target by the picture's own alpha: 255
// copies the pixel, 0 keeps the target, anything between mixes each colour
// as (target x (255 - a) + picture x a) \ 256 and keeps the target's alpha.
// The picture's colours are taken as they are, not premultiplied. Whatever
// falls outside the target is clipped.
void drawAlpha(QImage& target, int x, int y, const QImage& picture);

// Copies a picture's colours onto the target, keeping the target's alpha;
// clipped to the target.
void drawOpaque(QImage& target, int x, int y, const QImage& picture);

} // namespace mipo::controls::PixelOps
