// Pictures: the mode-selection panels (a framed little arena whose floor
// and backdrop run past a figure drawn over it), the house promotion
// banner, the cloud-save thumbnail and the leaderboard screen's backdrop.
#include "art/Art_Interface.h"
#include "art/Art_InterfaceDraw.h"
#include "art/Art_Title.h"

#include <cstdlib>

namespace art {

namespace {

using namespace ui;

// The panels' scene scrolls two texels a frame over a period of twenty.
constexpr int32_t kScroll = 2, kPeriod = 20;
// The floor's top row: the figure drawn over the panel stands 33 below the
// origin, which is 63 below the panel's top.
constexpr int32_t kFloor = 96;
constexpr int32_t kWall = 8;

struct SceneLook {
    uint32_t bezel, bezelLight, bezelShade;
    uint32_t back, backAlt, floor, floorTop, joint;
};

void Panel(Pack::Image& image, int32_t frame, const SceneLook& look, bool phantom) {
    const int32_t w = image.width, h = image.height, shift = (frame * kScroll) % kPeriod;
    RoundRect(image, 1, 1, w - 2, h - 2, 5.0f, look.bezel);
    VerticalTones(image, look.bezel, look.bezelLight, look.bezelShade);
    for (int32_t y = 4; y < h - 4; ++y) {
        for (int32_t x = 4; x < w - 4; ++x) {
            uint32_t c;
            if (y >= kFloor) {
                // Bricks running left under the figure's feet.
                const int32_t bx = (x + shift + ((y - kFloor) / 5 % 2) * 10) % kPeriod;
                c = y == kFloor ? look.floorTop : (bx == 0 || (y - kFloor) % 5 == 0 ? look.joint : look.floor);
            } else if (phantom) {
                // Diagonal bands drifting down.
                c = ((x + y + kPeriod * 4 - shift) % kPeriod) < 6 ? look.backAlt : look.back;
            } else {
                // Checkers drifting down and left.
                const int32_t cx = (x + shift) / 10, cy = (y + kPeriod * 4 - shift) / 10;
                c = (cx + cy) % 2 == 0 ? look.back : look.backAlt;
            }
            Plot(image, x, y, c);
        }
    }
    // The arena's walls, brick columns on either side.
    for (const int32_t wx : {4, w - 4 - kWall}) {
        for (int32_t y = 4; y < kFloor; ++y) {
            for (int32_t x = wx; x < wx + kWall; ++x) {
                const bool joint = (y - 4) % 6 == 5 || (x - wx + ((y - 4) / 6 % 2) * 4) % kWall == 0;
                Plot(image, x, y, joint ? look.joint : (x == wx + kWall - 1 || x == wx ? look.floorTop : look.floor));
            }
        }
    }
    if (phantom) {
        // Glitch lines that jump about from frame to frame, the same ten
        // places each cycle.
        const int32_t step = frame % (kPeriod / kScroll);
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t row = 10 + (step * 37 + k * 41) % 80, at = 8 + (step * 23 + k * 29) % 56;
            Rect(image, at, row, 34, 2, kVioletLight);
            Rect(image, at + 10, row + 2, 22, 1, kPink);
        }
    }
    // A dark inner edge under the bezel.
    Rect(image, 4, 4, w - 8, 1, kInk);
    Rect(image, 4, 4, 1, h - 8, kInk);
    Outline(image, kInk);
}

}  // namespace

void PaintModePanelClassic(Pack::Image& image, int32_t frame) {
    Panel(image, frame, {kPaper, kWhite, kSilver, kGreen, kGreenLight, kCharcoal, kGrey, kInk}, false);
}

void PaintModePanelPhantom(Pack::Image& image, int32_t frame) {
    Panel(image, frame, {kVioletLight, kWhite, kViolet, kVioletShade, kViolet, kInk, kViolet, kVioletShade}, true);
}

// One tile of the promotion, tiled downwards: stripes, the wordmark between
// two blades.
void PaintAdBanner(Pack::Image& image, int32_t) {
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) Plot(image, x, y, (x + y) % 24 < 8 ? kBlue : kBlueShade);
    const WordmarkStyle style{.block = 3, .bold = 1, .slant = 0.2f, .depth = 3, .outline = 1, .toneDepth = 1};
    Pack::Image mark(image.width, image.height);
    Wordmark(mark, style, (image.width - WordmarkWidth(style)) / 2, image.height / 2 - 12);
    Blit(image, mark, 0, 0);
    Pack::Image saw(20, 20);
    PaintDecorationSaw(saw, 0);
    Blit(image, saw, 4, image.height / 2 - 10);
    Blit(image, FlippedX(saw), image.width - 24, image.height / 2 - 10);
}

void PaintSaveThumbnail(Pack::Image& image, int32_t) {
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) Plot(image, x, y, (x / 6 + y / 6) % 2 == 0 ? kGreen : kGreenLight);
    const WordmarkStyle style{.block = 2, .bold = 0, .slant = 0.2f, .depth = 2, .outline = 1, .toneDepth = 1};
    Wordmark(image, style, (image.width - WordmarkWidth(style)) / 2, image.height / 2 - 8);
}

// A diamond lattice on dark violet, seamless as a tile.
void PaintLeaderboardBackdrop(Pack::Image& image, int32_t) {
    const int32_t half = image.width / 2;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const int32_t d = std::abs(x - half) + std::abs(y - half);
            Plot(image, x, y, d == half ? kViolet : (d == half - 3 ? kInk : kVioletShade));
        }
    }
}

}  // namespace art
