// Slices of small 3-D models: each frame is the model cut by the horizontal
// plane at the frame's height (frame 0 at the bottom), seen from above and
// centred on the sprite's origin. The game stacks them, turned, to draw the
// model from any side. Where a slice shows a side of the model, its outermost
// pixels carry that side's colour; its inside is the colour of the top.
#include "art/Art_Scenery.h"

#include "art/Art_Palette.h"
#include "art/Art_SceneryDraw.h"
#include "art/Art_SceneryLook.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace art {
namespace {

using scenery::Alpha;

// The die: a 16 x 16 cube with rounded corners, 18 slices high, its top and
// bottom slices set in by one for a bevel. Opposite faces add up to seven:
// 1 on top, 2 in front (the image's lower edge), 3 right, 4 left, 5 behind.
constexpr int32_t kDieSize = 16, kDieSlices = 18;

bool InRoundedSquare(int32_t x, int32_t y, int32_t lo, int32_t hi, float radius) {
    if (x < lo || y < lo || x >= hi || y >= hi) return false;
    const float cx = std::clamp(x + 0.5f, lo + radius, hi - radius);
    const float cy = std::clamp(y + 0.5f, lo + radius, hi - radius);
    const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
    return dx * dx + dy * dy <= radius * radius;
}

// Whether grid cell (column, row), each 0..2, holds a pip on a face showing
// `value`.
bool Pip(int32_t value, int32_t column, int32_t row) {
    const bool centre = column == 1 && row == 1;
    const bool mainDiagonal = column == row && !centre;
    const bool antiDiagonal = column + row == 2 && !centre;
    switch (value) {
        case 1: return centre;
        case 2: return column == row && column != 1;
        case 3: return column == row;
        case 4: return (mainDiagonal || antiDiagonal);
        case 5: return mainDiagonal || antiDiagonal || centre;
        default: return column != 1;  // six
    }
}

// The pip cell a face coordinate falls in (centres at 4, 8 and 12 across,
// three pixels wide), or -1 between pips.
int32_t PipCell(int32_t u, int32_t first, int32_t step) {
    for (int32_t k = 0; k < 3; ++k)
        if (std::abs(u - (first + k * step)) <= 1) return k;
    return -1;
}

// The gachapon machine: a plinth, a red body with the prize chute, a price
// plate and the turning knob on its front, a silver collar, then a glass
// globe with a red lid.
constexpr int32_t kMachineSize = 96, kBodyTop = 48, kGlobeStart = 53, kMachineSlices = 130;
constexpr float kGlobeCentre = 83.5f, kGlobeRadius = 46.0f;

float GlobeRadius(int32_t slice) {
    const float d = slice - kGlobeCentre;
    return d * d >= kGlobeRadius * kGlobeRadius ? 0.0f : std::sqrt(kGlobeRadius * kGlobeRadius - d * d);
}

void GlobeDisc(Pack::Image& image, int32_t slice, bool silhouette) {
    const float c = kMachineSize / 2.0f, r = GlobeRadius(slice), above = GlobeRadius(slice + 1);
    const bool lid = slice >= kMachineSlices - 5;
    // The glass shows as a band as wide as the sphere narrows to the next
    // slice, so the stacked bands close into a surface.
    const float band = std::max(1.5f, r - above + 1.0f);
    for (int32_t y = 0; y < kMachineSize; ++y)
        for (int32_t x = 0; x < kMachineSize; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > r) continue;
            if (silhouette) {
                // Only the lid casts the dark outline: a silhouette of the
                // glass would darken the capsules the game draws beneath it.
                if (lid) Plot(image, x, y, kWhite);
                continue;
            }
            if (lid) {
                Plot(image, x, y, d > r - 1.5f ? kRed : kRedLight);
                continue;
            }
            if (d < r - band) continue;
            // A window-shaped shine on the upper front left of the glass.
            const float nx = dx / kGlobeRadius, ny = (slice - kGlobeCentre) / kGlobeRadius, nz = dy / kGlobeRadius;
            const float shine = -0.45f * nx + 0.6f * ny + 0.66f * nz;
            if (shine > 0.955f) Plot(image, x, y, Alpha(kWhite, 200));
            else if (d > r - 1.0f) Plot(image, x, y, Alpha(kBlueLight, 150));
            else Plot(image, x, y, Alpha(kBlueLight, 70));
        }
}

void MachineBase(Pack::Image& image, int32_t slice) {
    const int32_t c = kMachineSize / 2;
    if (slice > kBodyTop) {  // the collar holding the globe
        Disc(image, c, c, 34, slice == kGlobeStart - 1 ? kWhite : kSilver);
        Disc(image, c, c, 32, kSilver);
        return;
    }
    const bool plinth = slice < 3;
    const int32_t half = plinth ? 31 : 29;
    const int32_t lo = c - half, hi = c + half;
    for (int32_t y = 0; y < kMachineSize; ++y)
        for (int32_t x = 0; x < kMachineSize; ++x) {
            if (!InRoundedSquare(x, y, lo, hi, 7)) continue;
            const bool edge = !InRoundedSquare(x - 1, y, lo, hi, 7) || !InRoundedSquare(x + 1, y, lo, hi, 7) ||
                              !InRoundedSquare(x, y - 1, lo, hi, 7) || !InRoundedSquare(x, y + 1, lo, hi, 7);
            uint32_t colour = plinth ? kCharcoal : (slice == kBodyTop ? kRedLight : kRed);
            if (edge && !plinth) {
                const int32_t u = x - c;  // across the front face
                const bool front = y >= hi - 2;
                const bool back = y <= lo + 1, right = x >= hi - 2;
                colour = back || right ? kRedShade : kRed;
                if (slice >= 41 && slice <= 43) colour = kWhite;  // a band around the body
                if (front) {
                    if (slice >= 6 && slice <= 18 && std::abs(u) <= 10)  // the prize chute
                        colour = slice == 18 || std::abs(u) == 10 ? kCharcoal : kInk;
                    if (slice >= 21 && slice <= 24 && std::abs(u) <= 12) colour = kPaper;  // price plate
                    const int32_t kv = slice - 31;
                    if (u * u + kv * kv <= 30) colour = u * u + kv * kv <= 6 ? kWhite : kSilver;  // knob
                }
            }
            if (edge && plinth) colour = kInk;
            Plot(image, x, y, colour);
        }
}

}  // namespace

void DiceSlice(Pack::Image& image, int32_t frame) {
    const int32_t inset = frame == 0 || frame == kDieSlices - 1 ? 1 : 0;
    const int32_t lo = inset, hi = kDieSize - inset;
    const bool top = frame == kDieSlices - 1;
    for (int32_t y = 0; y < kDieSize; ++y)
        for (int32_t x = 0; x < kDieSize; ++x) {
            if (!InRoundedSquare(x, y, lo, hi, 3.5f)) continue;
            uint32_t colour = top ? kWhite : kPaper;
            if (top) {
                const float dx = x + 0.5f - 8, dy = y + 0.5f - 8;
                if (dx * dx + dy * dy <= 4.5f) colour = kRed;  // the one, big and red
            } else {
                const bool edge = !InRoundedSquare(x - 1, y, lo, hi, 3.5f) || !InRoundedSquare(x + 1, y, lo, hi, 3.5f) ||
                                  !InRoundedSquare(x, y - 1, lo, hi, 3.5f) || !InRoundedSquare(x, y + 1, lo, hi, 3.5f);
                if (edge) {
                    // The face this edge pixel belongs to and its across
                    // coordinate, read left to right from outside.
                    int32_t value = 0, u = 0;
                    if (y >= hi - 1) value = 2, u = x;
                    else if (y <= lo) value = 5, u = kDieSize - 1 - x;
                    else if (x >= hi - 1) value = 3, u = kDieSize - 1 - y;
                    else value = 4, u = y;
                    const int32_t column = PipCell(u, 4, 4), row = PipCell(frame, 3, 5);
                    if (column >= 0 && row >= 0 && Pip(value, column, 2 - row)) colour = kInk;
                }
            }
            Plot(image, x, y, colour);
        }
}

void GachaponSlice(Pack::Image& image, int32_t frame) {
    if (frame < kGlobeStart) MachineBase(image, frame);
    else GlobeDisc(image, frame, false);
}

void GachaponGlobeSlice(Pack::Image& image, int32_t frame) {
    if (frame >= kGlobeStart) GlobeDisc(image, frame, true);
}

}  // namespace art
