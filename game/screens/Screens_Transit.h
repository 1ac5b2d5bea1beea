// What the two cloud-wipe states share: the curtain's colour, the tween's
// length, and the row of cloud tiles along the curtain's moving edge.
#pragma once
#include "Code/ZK_Kit.h"

#include <cmath>

namespace screens {

// 0x3046C8 (red in the low byte): red 200, green 70, blue 48.
inline constexpr double kCloudColor = 3163848;
// Seconds the curtain takes to cover, and to uncover.
inline constexpr double kTransitSeconds = 0.35;

// The row of cloud tiles across a screen width: ceil(width / tile) tiles,
// the first starting `overhang` left of the screen's left edge, so that the
// row overhangs both edges alike (by nothing when the width is a whole
// number of tiles).
struct CloudRow {
    double count;
    double overhang;
};
inline CloudRow CloudRowAcross(double width, double tile) {
    const double count = std::ceil(width / tile);
    return {count, (tile * count - width) / 2};
}

// The cloud tiles across the screen width taken at construction, centred so
// that they overhang both screen edges alike, at the view's top plus the
// state's mCloudHeight: hanging below that line, or flipped to rise above it.
void DrawCloudRow(zk::Call& fn, bool flipped);

}  // namespace screens
