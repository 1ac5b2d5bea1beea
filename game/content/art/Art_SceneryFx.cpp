// The backgrounds' effect sprites that stand apart from a scene: the blank
// scenery, the equaliser bar, the two ground tiles, snow, stars, the sea
// floor and its bubbles, the scoring gauge's surface and the terra planet.
#include "art/Art_Scenery.h"

#include "art/Art_SceneryDraw.h"
#include "art/Art_SceneryLook.h"

#include <cmath>

namespace art {
namespace {

using namespace scenery;

// Tiles and the scrolling layers repeat: positions wrap around the image.
void PutWrapped(Pack::Image& image, int32_t x, int32_t y, uint32_t colour) {
    // The remainder of a negative number is negative in C++, hence the added size and second
    // modulo: x = -1 in a width of 32 becomes 31.
    Plot(image, ((x % image.width) + image.width) % image.width, ((y % image.height) + image.height) % image.height,
        colour);
}

// Scattered specks (flakes, stars): `count` of them, each a dot, a 2 x 2
// block or a small cross by `kind` (0, 1, 2), in colour `core` with `edge`
// for a cross's arms.
void Specks(Pack::Image& image, int32_t count, uint32_t seed, int32_t kind, uint32_t core, uint32_t edge) {
    for (int32_t i = 0; i < count; ++i) {
        // The speck's index stands in for x, and 0 or 1 for y, to draw two separate numbers from
        // one seed. The layout therefore depends on the seed and image size, not on the colours.
        const int32_t x = Pick(i, 0, seed, image.width), y = Pick(i, 1, seed, image.height);
        PutWrapped(image, x, y, core);
        if (kind == 1) {
            PutWrapped(image, x + 1, y, core);
            PutWrapped(image, x, y + 1, core);
            // In a block, `edge` colours the lower right pixel, so it matters for kind 1 too; only
            // kind 0 ignores it.
            PutWrapped(image, x + 1, y + 1, edge);
        } else if (kind == 2) {
            PutWrapped(image, x - 1, y, edge);
            PutWrapped(image, x + 1, y, edge);
            PutWrapped(image, x, y - 1, edge);
            PutWrapped(image, x, y + 1, edge);
        }
    }
}

// The sea floor: rocks, swaying kelp, coral and a few fish (frame 0 near,
// frame 1 far).
void SeaFloor(Pack::Image& image, int32_t frame, const Look& look) {
    const int32_t w = image.width, h = image.height;
    if (frame == kFar) {
        Mask rocks(w, h), kelp(w, h);
        // The two amplitudes add up to 9, so the far rocks' top stays between rows 41 and 59.
        rocks.Ground(Hills(w, 50, {6, 70, 1.0f, 3, 29, 0.3f}));
        for (int32_t i = 0; i < 9; ++i) {
            // Strands stand 15 pixels apart plus a shift of 0 to 5, so they keep their
            // left-to-right order while looking uneven.
            const float x = 8 + i * 15.0f + Pick(i, 0, 151, 6);
            const float top = 10 + Pick(i, 1, 151, 24);
            // Small discs stamped every half row merge into one unbroken strand; adding i to the
            // phase makes neighbours sway differently.
            for (float y = top; y < h; y += 0.5f) kelp.Disc(x + 2 * std::sin(y * 0.3f + i), y, 1.2f);
        }
        // With light and shade left at zero the kelp is a flat silhouette. The rocks are painted
        // after it and cover its feet.
        kelp.Paint(image, {look.far});
        rocks.Paint(image, {look.farShade, look.farLight, look.farShade});
        return;
    }
    Mask rocks(w, h), kelp(w, h), coral(w, h);
    for (int32_t i = 0; i < 6; ++i) {
        const float x = 4 + i * 26.0f + Pick(i, 0, 153, 8);
        const float top = 4 + Pick(i, 1, 153, 30);
        for (float y = top; y < h; y += 0.5f) kelp.Disc(x + 3 * std::sin(y * 0.22f + i * 2), y, 1.7f);
        // Leaves sit every 7 rows, starting 6 below the tip. They repeat the strand's sine
        // exactly, so both lines must change together or the leaves come off the stem.
        for (float y = top + 6; y < h - 8; y += 7) kelp.Ellipse(x + 3 * std::sin(y * 0.22f + i * 2) + 3, y, 3, 1.3f);
    }
    rocks.Ellipse(20, 70, 24, 12);
    rocks.Ellipse(118, 68, 26, 14);
    rocks.Ellipse(70, 74, 20, 6);
    // Branching coral on the rocks.
    for (const auto& c : {std::pair<int32_t, int32_t>{26, 60}, std::pair<int32_t, int32_t>{110, 56}}) {
        // A trunk 14 pixels high with a branch to each side; the last line carries the left
        // branch's tip 5 pixels further up. From (26, 60), the left branch ends at (20, 47) and
        // then rises to row 42.
        coral.Line(c.first, c.second, c.first, c.second - 14, 2);
        coral.Line(c.first, c.second - 6, c.first - 6, c.second - 13, 2);
        coral.Line(c.first, c.second - 9, c.first + 6, c.second - 17, 2);
        coral.Line(c.first - 6, c.second - 13, c.first - 6, c.second - 18, 2);
    }
    kelp.Paint(image, {look.a, look.aLight, look.aShade});
    coral.Paint(image, {look.b, look.bLight, look.bShade});
    // Painted last so the rocks hide the roots: at x = 26 the rock's top lies near row 58.4, just
    // above the coral's foot at row 60. The shaded edge is 2 pixels wide here.
    rocks.Paint(image, {look.near, look.nearLight, look.nearShade}, 1, 2);
    // Two small fish.
    for (const auto& f : {std::pair<int32_t, int32_t>{58, 30}, std::pair<int32_t, int32_t>{88, 18}}) {
        // Each fish gets a fresh mask, so painting the second does not repaint the first.
        Mask fish(w, h);
        fish.Ellipse(f.first, f.second, 3, 1.6f);
        // The tail points left and its tip overlaps the body, so the fish faces right. Adding 0.0f
        // turns the int into a float, as braces don't allow that narrowing implicitly.
        fish.Poly({{f.first - 2.5f, f.second + 0.0f}, {f.first - 5.5f, f.second - 2.0f}, {f.first - 5.5f, f.second + 2.0f}});
        fish.Paint(image, {look.glow, look.glowLight});
        // The eye goes on after the fill, which would otherwise cover it.
        Plot(image, f.first + 1, f.second - 1, look.nearShade);
    }
}

Look SeaLook() {
    // The colours are matched by position, so their order must follow that of the members of Look.
    return {kSeaBar, kCityBar, kSeaBar, kBlueShade, kSeaBar, kInk, kTeal,
            kGreenLight, kGreenShade, kPink, kPinkLight, kViolet, kYellow, kYellowLight};
}

void Bubbles(Pack::Image& image, uint32_t ring, uint32_t shine) {
    for (int32_t i = 0; i < 22; ++i) {
        // In an image wider than 6 pixels, x runs from 3 to width - 4. With radii of 1 to 3, rings
        // never cross the sides; only y can wrap, letting bubbles continue from bottom to top.
        const int32_t x = 3 + Pick(i, 0, 157, image.width - 6), y = Pick(i, 1, 157, image.height);
        const int32_t r = 1 + Pick(i, 2, 157, 3);
        for (int32_t dy = -r - 1; dy <= r + 1; ++dy)
            for (int32_t dx = -r - 1; dx <= r + 1; ++dx) {
                const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                // Keeps a band one pixel wide around radius r. For r = 1 that is the 8 neighbours
                // of the centre (distances 1 and 1.41), with the centre left open.
                if (d > r - 0.5f && d <= r + 0.5f) PutWrapped(image, x + dx, y + dy, ring);
            }
        // Integer halving puts the shine in the centre for r = 1, and one pixel up and left for r
        // = 2 or 3.
        PutWrapped(image, x - r / 2, y - r / 2, shine);
    }
}

// The scoring gauge's wavy surface in colour `fill`, crest in `crest`.
void Gauge(Pack::Image& image, uint32_t fill, uint32_t crest) {
    for (int32_t x = 0; x < image.width; ++x) {
        // The waves move the surface between 0.5 and 6.5, so the rounded row is never negative.
        // Periods of 35 and 14 meet again every 70 pixels; a width that is a multiple of 70
        // repeats without a step.
        const float top = 3.5f - 2.0f * std::sin(6.2831853f * x / 35.0f) - 1.0f * std::sin(6.2831853f * x / 14.0f + 1.0f);
        const int32_t y0 = static_cast<int32_t>(std::lround(top));
        // Pixels above the crest are left untouched.
        for (int32_t y = y0; y < image.height; ++y) Plot(image, x, y, y == y0 ? crest : fill);
    }
}

// Stars in three tones, the brightest twinkling on the near layer.
void Stars(Pack::Image& image, int32_t frame, uint32_t bright, uint32_t mid, uint32_t dim) {
    if (frame == kNear) {
        // The seeds differ per call so that the groups don't fall on the same positions. Later
        // groups overwrite earlier ones where they meet.
        Specks(image, 14, 181, 2, bright, mid);
        Specks(image, 16, 183, 1, mid, dim);
    } else {
        Specks(image, 90, 187, 0, dim, 0);
        Specks(image, 30, 189, 0, mid, 0);
    }
}

}  // namespace

// Leaves the image exactly as it was handed in.
void SceneryBlank(Pack::Image&, int32_t) {}

void MusicBar(Pack::Image& image, int32_t) { Rect(image, 0, 0, image.width, image.height, kWhite); }

void RockyTile(Pack::Image& image, int32_t frame) {
    const bool dark = frame == 1;
    const uint32_t sand = dark ? kRedShade : kRockySand, light = dark ? kDeathSkyLight : kRockyBar;
    const uint32_t shade = dark ? kDeathDark : kDesertBar;
    Rect(image, 0, 0, image.width, image.height, sand);
    // A few pebbles, lit on top, and grains, spread so the repeat hides.
    const int32_t pebbles[][2] = {{5, 6}, {21, 11}, {11, 22}, {27, 27}};
    for (const auto& p : pebbles) {
        // A pebble is two shaded pixels side by side with one light pixel above the left one.
        PutWrapped(image, p[0], p[1], shade);
        PutWrapped(image, p[0] + 1, p[1], shade);
        PutWrapped(image, p[0], p[1] - 1, light);
    }
    const int32_t grains[][2] = {{15, 3}, {2, 16}, {25, 19}, {18, 30}, {8, 12}};
    for (const auto& g : grains) PutWrapped(image, g[0], g[1], light);
}

void TrainingGroundTile(Pack::Image& image, int32_t frame) {
    const bool dark = frame == 1;
    Rect(image, 0, 0, image.width, image.height, dark ? kRedShade : kPaper);
    const uint32_t lattice = dark ? kDeathDark : kSilver;
    // Lines start at 0 and recur every 12 columns and 8 rows. Copies join evenly only if the
    // tile's width is a multiple of 12 and its height a multiple of 8.
    for (int32_t x = 0; x < image.width; x += 12) Rect(image, x, 0, 1, image.height, lattice);
    for (int32_t y = 0; y < image.height; y += 8) Rect(image, 0, y, image.width, 1, lattice);
}

void HolidaysSnow(Pack::Image& image, int32_t frame) {
    const bool dark = frame == 1;
    // Drawn from plain dots up to crosses, so the largest flakes end up on top.
    Specks(image, 70, 171, 0, dark ? kDeathDark : kHolidayScore, 0);
    Specks(image, 40, 173, 1, dark ? kInk : kHolidayCloud, dark ? kDeathDark : kHolidayScore);
    Specks(image, 12, 177, 2, dark ? kInk : kWhite, dark ? kDeathDark : kHolidayCloud);
}

// Both starfields share seeds and shapes through Stars, so their stars stand in the same places
// and only the tones change.
void Starfield(Pack::Image& image, int32_t frame) { Stars(image, frame, kWhite, kStarScore, kStarCloud); }
void StarfieldSuddenDeath(Pack::Image& image, int32_t frame) { Stars(image, frame, kRedLight, kRed, kDeathSkyLight); }

void UnderwaterWaves(Pack::Image& image, int32_t frame) { SeaFloor(image, frame, SeaLook()); }
// Same shapes as the normal sea floor; only the Look is swapped.
void UnderwaterWavesSuddenDeath(Pack::Image& image, int32_t frame) { SeaFloor(image, frame, DeathLook()); }

void UnderwaterBubbles(Pack::Image& image, int32_t) { Bubbles(image, kCitySky, kWhite); }
void UnderwaterBubblesSuddenDeath(Pack::Image& image, int32_t) { Bubbles(image, kDeathSkyLight, kRed); }

void GaugeEdge(Pack::Image& image, int32_t frame) {
    Gauge(image, frame == 0 ? kPaper : kGaugeSky, frame == 0 ? kWhite : kGaugeBar);
}

void GaugeEdgeSuddenDeath(Pack::Image& image, int32_t frame) {
    Gauge(image, frame == 0 ? kDeathDark : kDeathSkyMid, frame == 0 ? kDeathBarLow : kDeathSkyLight);
}

void TerraPlanet(Pack::Image& image, int32_t frame) {
    const bool dark = frame == 1;
    // Half the width serves as centre for both axes, so the image is expected to be square.
    const float c = image.width / 2.0f;
    Disc(image, c, c, c - 2, dark ? kVioletShade : kVioletLight);
    // A radius 3 pixels smaller leaves the first disc visible as a rim.
    Disc(image, c, c, c - 5, dark ? kTerraCloud : kCitySky);
}

void TerraDisc(Pack::Image& image, int32_t frame) {
    const float c = image.width / 2.0f, r = c - 2;
    if (frame == 1) {
        Disc(image, c, c, r, kWhite);
        return;
    }
    // The sea, lit from the upper left in steps.
    Mask sea(image.width, image.height), lit(image.width, image.height), dim(image.width, image.height);
    sea.Disc(c, c, r);
    // The lit disc is shifted up and left, the dim one down and right. Both reach past the sea's
    // rim on their own side (the lit one by about 2.5 pixels), so the sea mask below must trim
    // them.
    lit.Disc(c - 6, c - 6, r - 6);
    dim.Disc(c + 4, c + 4, r - 2);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            if (!sea.Has(x, y)) continue;
            // The order matters because the two discs overlap: lit wins, then dim, and what
            // neither covers takes kBlueShade.
            Plot(image, x, y, lit.Has(x, y) ? kBlue : dim.Has(x, y) ? kSeaBar : kBlueShade);
        }
    Disc(image, c - 12, c - 12, 3, kBlueLight);
}

void TerraSurface(Pack::Image& image, int32_t frame) {
    const bool dark = frame == 1;
    const uint32_t land = dark ? kRed : kGreen, light = dark ? kRedLight : kGreenLight;
    const uint32_t shade = dark ? kRedShade : kGreenShade, ice = dark ? kInk : kWhite;
    const int32_t w = image.width, h = image.height;
    // Continents from waves that repeat across the width, so the two copies
    // join without a seam.
    Mask continents(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // u makes one full turn across the width and is used only in whole multiples (1, 2, 3
            // and 5), which is what makes the columns repeat. A fractional factor would open a
            // seam. v needs no such rule, as rows don't have to join.
            const float u = 6.2831853f * x / w, v = y / 9.0f;
            const float f = std::sin(u * 2 + v) + 0.7f * std::sin(u * 3 - v * 1.7f + 1.0f) +
                            0.5f * std::cos(u * 5 + v * 2.3f) + 0.4f * std::sin(v * 2.9f + u);
            // The sum can range within -2.6 to 2.6; raising the threshold shrinks the land.
            if (f > 0.55f) continents.Add(x, y);
        }
    // Paint ignores what lies beyond the right border, so land running across the join gets no
    // shaded coast there.
    continents.Paint(image, {land, light, shade}, 1, 2);
    // Polar ice along the top and bottom of the disc's rows.
    for (int32_t x = 0; x < w; ++x) {
        // The cap is 4 to 7 rows deep. Three whole waves across the width keep the ice seamless
        // too, and drawing it last lays it over the land.
        const int32_t cap = 4 + static_cast<int32_t>(std::lround(1.5f + 1.5f * std::sin(6.2831853f * x * 3 / w)));
        Rect(image, x, 0, 1, cap, ice);
        Rect(image, x, h - cap, 1, cap, ice);
    }
}

}  // namespace art
