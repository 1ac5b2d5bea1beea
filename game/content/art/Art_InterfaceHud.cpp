// The play screen's interface: the round timer (frame, fill, digits), the
// hype meter (frame and its 21 fill levels), the play panel's shadow, border
// and backing, the game-over decorations and the rank board with its marker.
//
// Both bars are 138 x 10 with their origin at the top-left: a bezel round a
// slot in rows 2 to 7 that ends four texels short of the right edge, where a
// fill of width - 4 texels from the origin ends; the timer's fill, drawn from
// the origin, runs flush to the bar's left edge.
#include "art/Art_Interface.h"
#include "art/Art_InterfaceDraw.h"
#include "art/Art_Palette.h"

#include <cmath>

namespace art {

namespace {

using namespace ui;

struct BarLook {
    uint32_t light, bezel, shade, slot;
};

constexpr int32_t kSlotTop = 2, kSlotHeight = 6;

void Bar(Pack::Image& image, const BarLook& look) {
    const int32_t w = image.width, h = image.height;
    RoundRect(image, 0, 0, w, h, 2.0f, kInk);
    RoundRect(image, 1, 1, w - 2, h - 2, 1.0f, look.bezel);
    Rect(image, 1, 1, w - 2, 1, look.light);
    Rect(image, 1, h - 2, w - 2, 1, look.shade);
    Rect(image, 2, kSlotTop, w - 6, kSlotHeight, look.slot);
    Rect(image, 2, kSlotTop, w - 6, 1, kInk);
    // The cap closing the slot.
    Rect(image, w - 4, kSlotTop, 1, kSlotHeight, kInk);
}

}  // namespace

// 0 normal, 1 lit (the low-time blink), 2 time up.
void PaintTimerFrame(Pack::Image& image, int32_t frame) {
    static constexpr BarLook kLooks[] = {{kSilver, kGrey, kCharcoal, kCharcoal},
                                         {kRedLight, kRed, kRedShade, kCharcoal},
                                         {kRed, kRedShade, kInk, kRedShade}};
    Bar(image, kLooks[frame % 3]);
    if (frame == 2) {
        // An empty slot in warning stripes.
        for (int32_t x = 2; x < image.width - 4; ++x)
            for (int32_t y = kSlotTop + 1; y < kSlotTop + kSlotHeight; ++y)
                if ((x + y) % 8 < 3) Plot(image, x, y, kInk);
    }
}

// One texel wide, stretched to the fill's length and tinted: white with a
// shaded bottom row.
void PaintTimerFill(Pack::Image& image, int32_t) {
    for (int32_t y = kSlotTop; y < kSlotTop + kSlotHeight - 1; ++y) Plot(image, 0, y, kWhite);
    Plot(image, 0, kSlotTop + kSlotHeight - 1, kSilver);
}

// Frame n shows digit n: white, outlined in ink, all of one width; the
// origin is on the left edge at mid-height.
void PaintTimerDigits(Pack::Image& image, int32_t frame) {
    Letter(image, static_cast<char>('0' + frame % 10), 1, 1, 1, kWhite);
    Outline(image, kInk, true);
}

// 0 normal, 1 lit (blinking while nearly full and in hype mode).
void PaintHypeMeterFrame(Pack::Image& image, int32_t frame) {
    static constexpr BarLook kLooks[] = {{kVioletLight, kViolet, kVioletShade, kCharcoal},
                                         {kWhite, kPinkLight, kPink, kVioletShade}};
    Bar(image, kLooks[frame % 2]);
}

// Frame k is the bar filled k / 20: its edge at k / 20 of width - 4 from the
// origin, inside the slot, with a diagonal shine every twelve texels.
void PaintHypeMeterFill(Pack::Image& image, int32_t frame) {
    const int32_t inner = image.width - 4;
    const int32_t end = static_cast<int32_t>(std::lround(static_cast<double>(inner) * frame / 20.0));
    for (int32_t x = 2; x < end; ++x) {
        for (int32_t y = kSlotTop; y < kSlotTop + kSlotHeight; ++y) {
            uint32_t c = kPink;
            if (y == kSlotTop) c = kPinkLight;
            else if (y == kSlotTop + kSlotHeight - 1) c = kViolet;
            else if ((x + y) % 12 < 2) c = kPinkLight;
            Plot(image, x, y, c);
        }
    }
    if (end > 2) Rect(image, end - 1, kSlotTop, 1, kSlotHeight, kWhite);
}

// The panel's three pieces are 16 x 16, stretched with their three-texel
// borders kept (nine-slice): the shadow's silhouette, the frame, and the
// backing behind a scaled-up panel. All white, tinted by the code.
void PaintPanelShape(Pack::Image& image, int32_t) { RoundRect(image, 0, 0, 16, 16, 3.0f, kWhite); }

void PaintPanelBorder(Pack::Image& image, int32_t) {
    RoundRect(image, 0, 0, 16, 16, 3.0f, kWhite);
    Rect(image, 2, 2, 12, 12, kSilver);
    Rect(image, 3, 3, 10, 10, kClear);
}

void PaintPanelBacking(Pack::Image& image, int32_t) { Rect(image, 0, 0, 16, 16, kWhite); }

// The phantom mode's emblem: a ghost with a scalloped hem.
void PaintEmblemPhantom(Pack::Image& image, int32_t) {
    Disc(image, 10, 8, 6.5f, kVioletLight);
    Rect(image, 4, 8, 13, 7, kVioletLight);
    for (int32_t k = 0; k < 3; ++k) Disc(image, 6.2f + 4.2f * static_cast<float>(k), 15, 2.2f, kVioletLight);
    VerticalTones(image, kVioletLight, kWhite, kViolet);
    Rect(image, 7, 7, 2, 3, kInk);
    Rect(image, 12, 7, 2, 3, kInk);
    Outline(image, kInk);
}

// The barrage mode's blade: red, spiked, a steel hub.
void PaintDecorationSaw(Pack::Image& image, int32_t) {
    const float c = static_cast<float>(image.width) / 2;
    for (int32_t k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * kPi / 4;
        const Point tip{c + 8.6f * std::cos(a), c + 8.6f * std::sin(a)};
        const Point back{c + 5.5f * std::cos(a - 0.5f), c + 5.5f * std::sin(a - 0.5f)};
        ConvexPolygon(image, {{c, c}, back, tip}, kRed);
    }
    Disc(image, c, c, 6.0f, kRed);
    VerticalTones(image, kRed, kRedLight, kRedShade);
    Disc(image, c, c, 3.0f, kSilver);
    Disc(image, c, c, 1.5f, kInk);
    Outline(image, kInk);
}

// The rank staircase: step i is a plank ten texels high from (10 i, -10 i)
// relative to the origin, sixty long, with the ground plank (step -1) at
// the foot. The origin is step 0's top-left corner. The ground plank is
// shorter, 44 long: on the statistics page the page turner's left arrow
// stands 43 to 53 right of the origin, level with the ground plank, and
// must stay clear of it.
void PaintRankBoard(Pack::Image& image, int32_t) {
    constexpr int32_t kOx = 11, kOy = 101, kLength = 60, kGroundLength = 44;
    for (int32_t i = -1; i <= 10; ++i) {
        const int32_t x = kOx + 10 * i, y = kOy - 10 * i;
        const bool ground = i < 0;
        const int32_t length = ground ? kGroundLength : kLength;
        Rect(image, x, y, length, 10, ground ? kGreen : kPaper);
        Rect(image, x, y, length, 1, ground ? kGreenLight : kWhite);
        Rect(image, x, y + 9, length, 1, ground ? kGreenShade : kSilver);
        Rect(image, x, y + 1, 1, 8, ground ? kGreenLight : kWhite);
    }
    Outline(image, kInk);
}

// Laid over the highest earned plank (origin on its top-left corner):
// frame 0 a gold band, frame 1 (the top rank) with shine and a star.
void PaintRankMarker(Pack::Image& image, int32_t frame) {
    Rect(image, 0, 0, 60, 10, kYellow);
    Rect(image, 0, 0, 60, 1, kYellowLight);
    Rect(image, 0, 9, 60, 1, kOrange);
    Rect(image, 0, 1, 1, 8, kYellowLight);
    if (frame == 1) {
        for (int32_t x = 0; x < 60; ++x)
            for (int32_t y = 1; y < 9; ++y)
                if ((x + y) % 14 < 2) Plot(image, x, y, kYellowLight);
        Rect(image, 50, 1, 9, 8, kYellow);
        Star(image, 54.5f, 5.5f, 4.5f, 2.0f, 5, kWhite);
    }
}

}  // namespace art
