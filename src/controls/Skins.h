#pragma once

#include <QImage>
#include <array>

namespace mipo::controls {

// The pictures the owner-drawn controls are made of, loaded once on first use
// from the PNG files in resources/controls/ (compiled into this library).
// Sizes and layouts are fixed: the controls cut their pieces at known places.
namespace Skins {

// 45 x 22: column 0 the bar background (stretched across a header bar),
// columns 1-22 the collapsed glyph, columns 23-44 the expanded glyph.
const QImage& headerBar();

// 64 x 48: arrows (normal, hover, pressed) in columns 0-47, the thumb in
// 48-63 rows 0-23 (caps rows 0-1 and 22-23, body rows 2-3), the track in
// 48-63 rows 24-47.
const QImage& scrollBar();

// 59 x 13: the progress bar's rounded frame with a white inside.
const QImage& progressFrame();
// 8 x 10 blocks of one look (0-7), palest (0) to strongest (2).
const std::array<QImage, 3>& progressLook(int look);
// 8 x 10 plain white, to erase in moving mode.
const QImage& progressBlank();

} // namespace Skins

} // namespace mipo::controls
