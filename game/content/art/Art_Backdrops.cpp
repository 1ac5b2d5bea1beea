// Room backdrops and screen effects: the checkered tiles behind the menus,
// the sudden-death backdrop, the screen border's diamond, the screen noise
// and the cloud wipe's puffs.
#include "art/Art_Scenery.h"

#include "art/Art_Palette.h"
#include "art/Art_SceneryDraw.h"

#include <cmath>
#include <cstdlib>

namespace art {
namespace {


// Checks of 16 x 16 room units in two tones.
void Checks(Pack::Image& image, uint32_t light, uint32_t dark) {
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) Plot(image, x, y, ((x / 16) + (y / 16)) % 2 == 0 ? light : dark);
}

}  // namespace

void BackgroundTileGreen(Pack::Image& image, int32_t) { Checks(image, kGreen, kGreenShade); }
void BackgroundTilePurple(Pack::Image& image, int32_t) { Checks(image, kViolet, kVioletShade); }
void BackgroundTileLime(Pack::Image& image, int32_t) { Checks(image, kGreenLight, kCandyBar); }
void BackgroundTileBrown(Pack::Image& image, int32_t) { Checks(image, kBrown, kBrownShade); }
void BackgroundTileBlue(Pack::Image& image, int32_t) { Checks(image, kBlue, kSeaBar); }

// Diagonal hazard stripes in the sudden-death reds, seamless across tiles.
void SuddenDeathTile(Pack::Image& image, int32_t) {
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) Plot(image, x, y, ((x + y) / 8) % 2 == 0 ? kRedShade : kDeathDark);
}

// A diamond in stepped whites: grey rim, silver band, white core.
void BorderDiamond(Pack::Image& image, int32_t) {
    const int32_t c = image.width / 2;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const int32_t d = std::abs(2 * x + 1 - 2 * c) / 2 + std::abs(2 * y + 1 - 2 * c) / 2;
            if (d < 12) Plot(image, x, y, kWhite);
            else if (d < 17) Plot(image, x, y, kSilver);
            else if (d < 21) Plot(image, x, y, kGrey);
        }
}

// Grain: every texel one of the palette's greys, at random.
void ScreenNoise(Pack::Image& image, int32_t) {
    const uint32_t greys[] = {kInk, kCharcoal, kGrey, kBleakBar, kSilver, kPaper, kWhite};
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) Plot(image, x, y, greys[scenery::Pick(x, y, 191, 7)]);
}

// Round puffs of four sizes hanging from a solid top band in the curtain's
// red, with a darker rim along their undersides; the puffs wrap across the
// tile's sides, so a row of tiles reads as one cloud bank.
void CloudEdge(Pack::Image& image, int32_t) {
    const int32_t w = image.width;
    const float puffs[][3] = {{6, 8, 8}, {19, 5, 6}, {28, 10, 9}, {41, 7, 7}};
    scenery::Mask cloud(w, image.height);
    cloud.Rect(0, 0, w, 4);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (const auto& p : puffs)
                for (int32_t wrap = -1; wrap <= 1; ++wrap) {
                    const float dx = x + 0.5f - (p[0] + wrap * w), dy = y + 0.5f - p[1];
                    if (dx * dx + dy * dy <= p[2] * p[2]) cloud.Add(x, y);
                }
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (cloud.Has(x, y)) Plot(image, x, y, cloud.Has(x, y + 1) || y + 1 >= image.height ? kRed : kRedShade);
}

}  // namespace art
