// Play background scenery, first rows: classic, cityscape, beach, rocky, the
// two mono rows and desert.
#include "art/Art_Scenery.h"

#include "art/Art_SceneryDraw.h"
#include "art/Art_SceneryLook.h"

#include <cmath>

namespace art {
namespace scenery {
namespace {

// A round-crowned tree: trunk in `trunk`, crown in `crown`.
void LollipopTree(Mask& trunk, Mask& crown, int32_t x, int32_t ground, int32_t height, float r) {
    // The trunk is two pixels wide and straddles x, with its last row just above `ground`. For x
    // 13, ground 100, height 16 it fills columns 12 and 13 and rows 84 to 99.
    trunk.Rect(x - 1, ground - height, 2, height);
    crown.Disc(x, ground - height - r * 0.6f, r);
    // Two smaller discs flank the main one and hang lower, hiding the top of the trunk. With r 8
    // they sit 4.4 to each side with radius 4.8. This works only if the crown mask is painted
    // after the trunk mask.
    crown.Disc(x - r * 0.55f, ground - height + r * 0.1f, r * 0.6f);
    crown.Disc(x + r * 0.55f, ground - height + r * 0.1f, r * 0.6f);
}

// Mountains as triangles with their sunlit left faces in `light`.
struct Peak {
    // `top` is a y coordinate, so a smaller value means a higher summit. `half` is half the width
    // of the foot: {14, 76, 30} stands on x -16 to 44.
    float x, top, half;
};
// Each peak is painted before the next one starts, so the order of the list is the depth order: a
// later peak covers an earlier one where they overlap.
void Mountains(Pack::Image& image, const std::vector<Peak>& peaks, float base, uint32_t lit, uint32_t dark) {
    for (const Peak& p : peaks) {
        Mask left(kSceneW, kSceneH), right(kSceneW, kSceneH);
        left.Poly({{p.x - p.half, base}, {p.x, p.top}, {p.x, base}});
        right.Poly({{p.x, base}, {p.x, p.top}, {p.x + p.half, base}});
        // Dark goes first and lit second, so a pixel on the centre line that both halves cover
        // ends up lit.
        right.Paint(image, {dark});
        left.Paint(image, {lit});
    }
}

// Only `kFar` selects the far layer; any other frame value falls through to the near one.
void Classic(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        // Low enough that the beat bars, drawn behind this layer from 2
        // units over the panel's bottom, rise above it between the peaks.
        Disc(image, 24, 58, 9, look.glow);
        Mountains(image, {{14, 76, 30}, {44, 86, 28}, {118, 74, 32}, {92, 84, 26}, {68, 90, 22}}, 104, look.farLight,
                  look.far);
        // The hills are painted after the mountains so that they cover the triangles' feet where
        // the two overlap.
        Mask hills(kSceneW, kSceneH);
        hills.Ground(Hills(kSceneW, 98, {4, 140, 0.3f, 2, 47, 1.2f}));
        hills.Paint(image, {look.farShade, look.far});
        return;
    }
    // Shapes gather in one mask per colour set, and nothing reaches the image until the Paint
    // calls below. Shapes that share a mask merge into one silhouette.
    Mask ground(kSceneW, kSceneH), trunks(kSceneW, kSceneH), crowns(kSceneW, kSceneH);
    ground.Ground(Hills(kSceneW, 102, {4, 90, 2.0f, 2, 31, 0.5f}));
    LollipopTree(trunks, crowns, 13, 100, 16, 8);
    LollipopTree(trunks, crowns, 28, 104, 8, 5);
    LollipopTree(trunks, crowns, 122, 104, 18, 9);
    // Bushes are crown discs without a trunk; being in the crown mask they take the same three
    // colours as the trees.
    crowns.Disc(106, 102, 5);
    crowns.Disc(111, 101, 4);
    crowns.Disc(60, 104, 4);
    // Paint order is depth order: trunks stand over the ground, and crowns hide the trunk tops.
    ground.Paint(image, {look.near, look.nearLight, look.nearShade});
    trunks.Paint(image, {look.aShade});
    crowns.Paint(image, {look.a, look.aLight, look.aShade}, 2, 1);
    // A cottage with a red roof and a fence.
    Mask walls(kSceneW, kSceneH), roof(kSceneW, kSceneH);
    // The walls cover x 82 to 99 and y 90 to 103. The roof's lower edge, at y 91 from x 79 to 103,
    // overlaps them and juts out on both sides, so the roof has to be painted second.
    walls.Rect(82, 90, 18, 14);
    roof.Poly({{79, 91}, {91, 80}, {103, 91}});
    walls.Paint(image, {look.b, look.bLight, look.bShade});
    roof.Paint(image, {look.glow, look.glowLight, look.glow});
    // The door's bottom row is 103, the same as the walls'. Moving the cottage means moving the
    // walls, roof, door and both windows together, as each has its own fixed coordinates.
    Rect(image, 89, 96, 4, 8, look.aShade);
    Rect(image, 84, 93, 3, 3, look.bShade);
    Rect(image, 95, 93, 3, 3, look.bShade);
    // Ten pickets, at x 40 to 76; the rail below runs on to x 77 and crosses them at their third
    // row.
    for (int32_t x = 40; x < 78; x += 4) Rect(image, x, 98, 1, 6, look.nearLight);
    Rect(image, 40, 100, 38, 1, look.nearLight);
    // Red tulips in the grass.
    for (int32_t i = 0; i < 14; ++i) {
        // Tulips start from a regular 10-pixel spacing, and Pick then shifts each one by its
        // index. The second argument differs between x and y so that the two draws are separate.
        const int32_t x = 4 + i * 10 + Pick(i, 0, 7, 5);
        const int32_t y = 108 + Pick(i, 1, 7, 9);
        Plot(image, x, y + 1, look.nearShade);
        Plot(image, x, y, look.glow);
        Plot(image, x, y - 1, look.glowLight);
    }
}

// Both layers walk x from left to right, adding one building at a time, and store window positions
// in a list. The windows can be drawn only after the building mask is painted, or the paint would
// cover them.
void Cityscape(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        Mask towers(kSceneW, kSceneH);
        std::vector<std::pair<int32_t, int32_t>> windows;
        int32_t x = -2;
        // Starting at -2 lets the left edge cut the first tower, and the loop runs until x has
        // passed the right edge, so no strip of sky is left there. Shapes may therefore stick out
        // on both sides.
        for (int32_t i = 0; x < kSceneW; ++i) {
            const int32_t w = 10 + Pick(i, 0, 3, 9);
            // The test uses the tower's centre, not its left edge. At x 50 and w 12 the centre is
            // 56, so the tower starts from the lower height of 38 instead of 58, which leaves a
            // dip in the middle of the skyline.
            const bool middle = x + w / 2 > 45 && x + w / 2 < 95;
            const int32_t h = middle ? 38 + Pick(i, 1, 3, 18) : 58 + Pick(i, 1, 3, 40);
            const int32_t top = kSceneH - h;
            towers.Rect(x, top, w, h);
            if (Pick(i, 2, 3, 3) == 0) towers.Rect(x + w / 2, top - 8, 1, 8);  // antenna
            if (Pick(i, 3, 3, 3) == 1) towers.Rect(x + 2, top - 3, w - 4, 3);  // stepped roof
            for (int32_t wx = x + 2; wx + 1 < x + w - 1; wx += 3)
                for (int32_t wy = top + 3; wy < kSceneH - 4; wy += 4) windows.push_back({wx, wy});
            x += w + Pick(i, 4, 3, 2);
        }
        towers.Paint(image, {look.far, 0, look.farShade});
        // The choice is keyed on the window's own position, not on its place in the list. A window
        // that draws 0 is left out and shows plain tower colour.
        for (auto [wx, wy] : windows)
            if (Pick(wx, wy, 5, 5) != 0) Rect(image, wx, wy, 1, 2, look.farLight);
        return;
    }
    Mask blocks(kSceneW, kSceneH), roofs(kSceneW, kSceneH);
    std::vector<std::pair<int32_t, int32_t>> windows;
    int32_t x = -3;
    for (int32_t i = 0; x < kSceneW; ++i) {
        const int32_t w = 14 + Pick(i, 0, 11, 12);
        // The same dip as in the far layer but slightly wider, from 40 to 100, so the near blocks
        // leave the low far towers in view.
        const bool middle = x + w / 2 > 40 && x + w / 2 < 100;
        const int32_t h = middle ? 22 + Pick(i, 1, 11, 14) : 34 + Pick(i, 1, 11, 24);
        const int32_t top = kSceneH - h;
        blocks.Rect(x, top, w, h);
        if (Pick(i, 2, 11, 2) == 0) {  // a water tank on legs
            // The tank is 6 wide and 5 high; its legs stand under its first and last columns and
            // fill the two rows between it and the roof.
            roofs.Rect(x + 3, top - 7, 6, 5);
            roofs.Rect(x + 3, top - 2, 1, 2);
            roofs.Rect(x + 8, top - 2, 1, 2);
        } else {
            roofs.Rect(x + w - 5, top - 3, 3, 3);  // a stair house
        }
        // The bound keeps a two-pixel window off the block's right edge. With w 14 the columns
        // start at x + 2, x + 6 and x + 10, leaving two pixels of wall on either side.
        for (int32_t wx = x + 2; wx + 2 < x + w - 1; wx += 4)
            for (int32_t wy = top + 4; wy < kSceneH - 6; wy += 5) windows.push_back({wx, wy});
        x += w + 1;
    }
    blocks.Paint(image, {look.near, look.nearLight, look.nearShade});
    roofs.Paint(image, {look.nearShade, look.nearLight});
    for (auto [wx, wy] : windows) {
        // Draws 0 and 1 give a glowing window, 2 a brighter one, and the rest a dark one. Unlike
        // the far layer, unlit windows are drawn too.
        const int32_t lit = Pick(wx, wy, 9, 7);
        if (lit < 2) Rect(image, wx, wy, 2, 3, look.glow);
        else if (lit == 2) Rect(image, wx, wy, 2, 3, look.glowLight);
        else Rect(image, wx, wy, 2, 3, look.nearShade);
    }
}

// A palm: a curved trunk of stacked rings from (x, ground) to its crown,
// leaning by `lean`, with drooping fronds.
void Palm(Mask& trunk, Mask& rings, Mask& fronds, float x, float ground, float height, float lean) {
    // `height` must be at least 1, because `steps` is the divisor in the loop.
    const int32_t steps = static_cast<int32_t>(height);
    float tx = x, ty = ground;
    for (int32_t i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        // The lean grows with the square of t, so the trunk starts upright and bends near the top:
        // with a lean of 16 it has moved only 4 at half height. After the last step tx and ty hold
        // the crown, which the fronds start from.
        tx = x + lean * t * t;
        ty = ground - height * t;
        const float half = 2.0f - t;
        trunk.Rect(static_cast<int32_t>(tx - half), static_cast<int32_t>(ty), static_cast<int32_t>(2 * half) + 1, 1);
        // Every third row is repeated in the ring mask with the same extent, so rings show only if
        // they are painted over the trunk.
        if (i % 3 == 0)
            rings.Rect(static_cast<int32_t>(tx - half), static_cast<int32_t>(ty), static_cast<int32_t>(2 * half) + 1, 1);
    }
    // Fronds fan out from the crown and droop towards their tips.
    const float angles[] = {-3.05f, -2.6f, -2.05f, -1.5f, -1.0f, -0.45f, -0.05f};
    for (float a : angles) {
        // Sideways fronds are longest, close to 17, and upright ones about 13.
        const float len = 13.0f + 4.0f * std::fabs(std::cos(a));
        for (float s = 0; s <= 1.0f; s += 0.03f) {
            const float fx = tx + std::cos(a) * len * s;
            // y grows downwards, so the negative angles point up. The s * s term then pulls the
            // tip down, most for sideways fronds: at -0.05 the tip ends about 7.5 below the crown.
            const float fy = ty + std::sin(a) * len * 0.6f * s + 8.0f * s * s * std::fabs(std::cos(a));
            const float w = 2.4f * (1.0f - s) + 0.7f;
            fronds.Ellipse(fx, fy, w, w * 0.7f);
        }
    }
    fronds.Disc(tx, ty, 2.5f);
}

void Beach(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        const int32_t horizon = 88;
        // The sun and the island are centred one row below the horizon and painted before the sea,
        // which then hides their lower halves.
        Disc(image, 104, horizon + 1, 12, look.glowLight);
        Mask island(kSceneW, kSceneH), sea(kSceneW, kSceneH);
        island.Ellipse(22, horizon + 1, 15, 4);
        island.Line(20, horizon - 2, 23, horizon - 9);
        island.Line(18, horizon - 10, 28, horizon - 8);
        island.Line(23, horizon - 10, 17, horizon - 6);
        island.Paint(image, {look.farShade});
        sea.Rect(0, horizon, kSceneW, kSceneH - horizon);
        sea.Paint(image, {look.far, look.farLight});
        // Glints on the water and the sun's reflection.
        for (int32_t i = 0; i < 40; ++i) {
            const int32_t y = horizon + 3 + Pick(i, 0, 21, kSceneH - horizon - 4);
            const int32_t x = Pick(i, 1, 21, kSceneW);
            Rect(image, x, y, 2 + Pick(i, 2, 21, 4), 1, look.farLight);
        }
        // Each bar is one pixel narrower on both sides than the one above, going from 16 wide at y
        // 90 to 6 wide at y 105, and stays centred on the sun's x of 104.
        for (int32_t y = horizon + 2; y < horizon + 20; y += 3)
            Rect(image, 104 - 8 + (y - horizon) / 3, y, 16 - 2 * ((y - horizon) / 3), 1, look.glowLight);
        return;
    }
    Mask sand(kSceneW, kSceneH), trunk(kSceneW, kSceneH), rings(kSceneW, kSceneH), fronds(kSceneW, kSceneH);
    sand.Ground(Hills(kSceneW, 109, {2, 70, 0.5f, 1, 23, 0.0f}));
    Palm(trunk, rings, fronds, 22, 111, 62, 16);
    Palm(trunk, rings, fronds, 122, 111, 44, -12);
    Palm(trunk, rings, fronds, 131, 112, 30, -4);
    sand.Paint(image, {look.a, look.aLight, look.aShade});
    trunk.Paint(image, {look.b, look.bLight, look.bShade});
    rings.Paint(image, {look.bShade});
    fronds.Paint(image, {look.near, look.nearLight, look.nearShade});
    // Coconuts under each crown.
    Disc(image, 39, 49, 1.6f, look.bShade);
    Disc(image, 41, 50, 1.6f, look.bShade);
    // These spots follow from the Palm calls: a crown is at x + lean and ground - height, here 122
    // - 12 = 110 and 111 - 44 = 67. Change a palm and its coconuts must be moved by hand.
    Disc(image, 110, 67, 1.6f, look.bShade);
    // A striped umbrella.
    Mask shade(kSceneW, kSceneH);
    shade.Ellipse(76, 98, 14, 6);
    Mask cut(kSceneW, kSceneH);
    // Cutting everything from y 98 down leaves only the upper half of the ellipse, a dome with a
    // flat lower edge.
    cut.Rect(60, 98, 32, 8);
    shade.Cut(cut);
    Rect(image, 76, 97, 1, 15, look.bShade);
    // Stripes are five pixels wide and counted from 62, the dome's left end, so x 62 to 66 is
    // `glow` and 67 to 71 `aLight`.
    for (int32_t y = 0; y < kSceneH; ++y)
        for (int32_t x = 0; x < kSceneW; ++x)
            if (shade.Has(x, y)) Plot(image, x, y, ((x - 62) / 5) % 2 == 0 ? look.glow : look.aLight);
}

void Rocky(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        Mask mesas(kSceneW, kSceneH);
        mesas.Poly({{-2, 120}, {-2, 44}, {30, 44}, {36, 52}, {40, 60}, {52, 92}, {60, 120}});
        mesas.Poly({{88, 120}, {100, 74}, {104, 62}, {128, 60}, {134, 66}, {142, 66}, {142, 120}});
        mesas.Poly({{56, 120}, {62, 90}, {74, 88}, {80, 120}});
        // The strata below read this mask again. They need rock two rows higher as well, which
        // keeps them off the top edge, and x / 6 switches them on or off in runs of six pixels.
        mesas.Paint(image, {look.far, look.farLight, look.farShade}, 2, 2);
        // Strata: broken shade lines across the rock.
        for (int32_t y = 50; y < kSceneH; y += 7)
            for (int32_t x = 0; x < kSceneW; ++x)
                if (mesas.Has(x, y) && mesas.Has(x, y - 2) && Pick(x / 6, y, 31, 4) != 0) Plot(image, x, y, look.farShade);
        return;
    }
    Mask rocks(kSceneW, kSceneH), pebbles(kSceneW, kSceneH);
    rocks.Ellipse(10, 112, 20, 14);
    rocks.Ellipse(30, 110, 11, 9);
    rocks.Ellipse(22, 100, 9, 7);
    rocks.Ellipse(118, 110, 16, 12);
    rocks.Ellipse(134, 102, 12, 16);
    rocks.Ellipse(102, 115, 8, 6);
    // This strip joins the separate boulders along the bottom.
    rocks.Rect(0, 116, kSceneW, 4);
    for (int32_t i = 0; i < 10; ++i)
        pebbles.Ellipse(40 + i * 6 + Pick(i, 0, 41, 4), 115 + Pick(i, 1, 41, 3), 1.5f + Pick(i, 2, 41, 2), 1.2f);
    rocks.Paint(image, {look.near, look.nearLight, look.nearShade}, 2, 2);
    pebbles.Paint(image, {look.a, look.aLight, look.aShade});
    // Cracks.
    Line(image, 14, 104, 17, 110, look.nearShade);
    // Cracks go straight onto the image, after the rocks are painted, and have to stay within a
    // boulder's outline; they are not clipped to the mask.
    Line(image, 120, 102, 116, 108, look.nearShade);
    Line(image, 132, 92, 135, 97, look.nearShade);
}

void Mono(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        Mask range(kSceneW, kSceneH), snow(kSceneW, kSceneH);
        const std::vector<Point> peaks = {{0, 70},  {14, 46}, {26, 62}, {40, 40}, {56, 66}, {68, 58},
                                          {80, 72}, {96, 44}, {108, 58}, {122, 36}, {140, 60}};
        // Range and snow start from the same ridge line, so the snow's upper edge follows the
        // peaks exactly.
        range.Ground(Ridge(kSceneW, peaks));
        snow.Ground(Ridge(kSceneW, peaks));
        Mask below(kSceneW, kSceneH);
        std::vector<Point> line = peaks;
        // Adding 8 lowers the copy of the ridge. Cutting the area below it leaves a band of snow
        // eight pixels deep, and the next cut drops what lies at y 54 or lower: the peak at 36
        // keeps its cap, the one at 58 gets none.
        for (Point& p : line) p.y += 8;
        below.Ground(Ridge(kSceneW, line));
        snow.Cut(below);
        Mask low(kSceneW, kSceneH);  // only the high peaks keep snow
        low.Rect(0, 54, kSceneW, kSceneH);
        snow.Cut(low);
        range.Paint(image, {look.far, 0, look.farShade}, 1, 2);
        snow.Paint(image, {look.farLight});
        return;
    }
    Mask hills(kSceneW, kSceneH), pines(kSceneW, kSceneH);
    hills.Ground(Hills(kSceneW, 100, {5, 120, 1.0f, 2, 37, 2.5f}));
    const int32_t xs[] = {6, 14, 22, 104, 114, 121, 130, 137};
    // The count must match the number of entries in `xs`.
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t x = xs[i];
        const float h = 22.0f + Pick(i, 0, 51, 16);
        const float base = 104.0f;
        for (int32_t tier = 0; tier < 3; ++tier) {
            // Tiers overlap and widen downwards. With h 22 they start at 82, 87.5 and 93, and each
            // is 8.8 high.
            const float top = base - h + tier * h * 0.25f;
            const float half = 3.0f + tier * 2.0f;
            pines.Poly({{x + 0.5f, top}, {x + half + 0.5f, top + h * 0.4f}, {x - half + 0.5f, top + h * 0.4f}});
        }
        // The lowest tier ends at base - 0.1 * h, so a trunk that starts at base - 4 meets it as
        // long as h is no more than 40.
        pines.Rect(x, static_cast<int32_t>(base - 4), 1, 6);
    }
    hills.Paint(image, {look.near, look.nearLight, 0});
    pines.Paint(image, {look.a, look.aLight, look.aShade});
}

// A saguaro: a rounded trunk with two arms.
void Cactus(Mask& mask, int32_t x, int32_t ground, int32_t height, int32_t leftArm, int32_t rightArm) {
    // The body is five wide and its top two rows three wide, which rounds the tip. x is the centre
    // column.
    mask.Rect(x - 2, ground - height + 2, 5, height - 2);
    mask.Rect(x - 1, ground - height, 3, 2);
    // An arm height of 0 means no arm on that side. Otherwise a bar reaches into the trunk and an
    // upright rises from its outer end, topped by a single pixel.
    if (leftArm > 0) {
        mask.Rect(x - 6, ground - leftArm, 5, 3);
        mask.Rect(x - 6, ground - leftArm - 8, 3, 10);
        mask.Rect(x - 5, ground - leftArm - 9, 1, 1);
    }
    if (rightArm > 0) {
        mask.Rect(x + 2, ground - rightArm, 5, 3);
        // The right upright reaches two rows higher above its bar than the left one does.
        mask.Rect(x + 4, ground - rightArm - 10, 3, 12);
        mask.Rect(x + 5, ground - rightArm - 11, 1, 1);
    }
}

void Desert(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        Disc(image, 30, 40, 10, look.glow);
        Disc(image, 30, 40, 7, look.glowLight);
        Mask dunes(kSceneW, kSceneH), pyramids(kSceneW, kSceneH), lit(kSceneW, kSceneH);
        pyramids.Poly({{92, 78}, {112, 56}, {132, 78}});
        pyramids.Poly({{118, 80}, {130, 66}, {142, 80}});
        // The lit faces lie inside the pyramid shapes and are painted over them, so a pyramid that
        // moves needs both polygons changed.
        lit.Poly({{92, 78}, {112, 56}, {108, 78}});
        lit.Poly({{118, 80}, {130, 66}, {128, 80}});
        pyramids.Paint(image, {look.farShade});
        lit.Paint(image, {look.farLight});
        dunes.Ground(Hills(kSceneW, 82, {7, 110, 1.0f, 3, 53, 2.0f}));
        dunes.Paint(image, {look.far, look.farLight, look.farShade}, 1, 2);
        return;
    }
    Mask dune(kSceneW, kSceneH), cacti(kSceneW, kSceneH), stones(kSceneW, kSceneH);
    dune.Ground(Hills(kSceneW, 104, {5, 150, 3.0f, 2, 40, 0.0f}));
    Cactus(cacti, 18, 104, 34, 14, 20);
    Cactus(cacti, 112, 102, 26, 10, 0);
    Cactus(cacti, 128, 105, 16, 0, 7);
    dune.Paint(image, {look.near, look.nearLight, look.nearShade}, 1, 2);
    // The ribs below are placed on even columns with cactus on both sides. A trunk centred on 18
    // spans 16 to 20 and gets one rib, in column 18; centred on an odd x it would get two.
    cacti.Paint(image, {look.a, look.aLight, look.aShade});
    // Ribs down the saguaros.
    for (int32_t y = 0; y < kSceneH; ++y)
        for (int32_t x = 0; x < kSceneW; ++x)
            if (cacti.Has(x, y) && cacti.Has(x - 1, y) && cacti.Has(x + 1, y) && (x % 2 == 0) && y % 3 != 0)
                Plot(image, x, y, look.aShade);
    // Stones half sunk in the sand.
    stones.Ellipse(62, 113, 5, 3);
    // This stone overlaps the one before it, and sharing a mask makes them a single outline.
    stones.Ellipse(68, 114, 3, 2);
    stones.Ellipse(92, 116, 4, 2.5f);
    stones.Paint(image, {look.b, look.bLight, look.bShade});
}

Look ClassicLook() {
    // The fourteen colours are matched to Look's members by position alone, so reordering either
    // side would recolour the scene without a compile error.
    return {kSilver, kClassicBar, kGrey, kGrey, kSilver, kCharcoal, kCharcoal, kGrey,
            kInk,    kPaper,      kWhite, kSilver, kRed, kRedLight};
}
Look CityscapeLook() {
    return {kBeachCloud, kCitySky, kBeachScore, kCityCloud, kCharcoal, kInk, kCityCloud,
            kCharcoal,   kInk,     kCharcoal,   kGrey,      kInk,      kYellow, kYellowLight};
}
Look BeachLook() {
    return {kBeachCloud, kCitySky, kBeachScore, kGreenShade, kGreen, kGreenShade, kRockyBar,
            kDesertCloud, kDesertBar, kBrown, kOrange, kBrownShade, kRed, kYellowLight};
}
Look RockyLook() {
    // Rocky reads neither the `b` nor the `glow` colours, so changing those does not alter its
    // drawing.
    return {kDesertSky, kRockyBar, kDesertBar, kRockyCloud, kDesertSky, kBrown, kBrown,
            kRockyCloud, kBrownShade, kBrown, kOrange, kBrownShade, kRed, kRedLight};
}
// Rows 4 and 7 share this scenery over a green and a blue fill: neutral
// greys sit on either.
Look MonoLook() {
    // Mono likewise leaves the `b` and `glow` colours unread.
    return {kCharcoal, kGrey, kInk,     kInk,      kCharcoal, kInk, kInk,
            kCharcoal, kInk,  kInk,     kCharcoal, kInk,      kWhite, kPaper};
}
Look DesertLook() {
    // Desert uses all fourteen: `a` for the cacti, `b` for the stones and `glow` for the sun.
    return {kRockyBar, kDesertCloud, kRockyCloud, kRockyCloud, kDesertSky, kBrown, kGreenShade,
            kGreen,    kMonoGreenDark, kBrown,   kOrange,    kBrownShade, kYellowLight, kWhite};
}

}  // namespace
}  // namespace scenery

// The drawing functions and looks sit in an unnamed namespace and can be named only in this source
// file, so these lines have to stay here, below them.
ZK_SCENERY_PAIR(Classic)
ZK_SCENERY_PAIR(Cityscape)
ZK_SCENERY_PAIR(Beach)
ZK_SCENERY_PAIR(Rocky)
ZK_SCENERY_PAIR(Mono)
ZK_SCENERY_PAIR(Desert)

}  // namespace art
