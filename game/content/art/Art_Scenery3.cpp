// Play background scenery, last rows: bleakwood, training ground, rooftop,
// gingerbread, dinosaur place and castle, with the effect sprites that belong
// to their scenes (the rooftop skyline, the breathing creatures, the keep).
#include "art/Art_Scenery.h"

#include "art/Art_SceneryDraw.h"
#include "art/Art_SceneryLook.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace art {
namespace scenery {
namespace {

// A bare branch and its forks, `depth` levels deep; angle in radians from
// the right, counter-clockwise (upward).
void Branch(Mask& mask, float x, float y, float angle, float length, float thickness, int32_t depth, uint32_t seed) {
    // Rows grow downward, so the sine is subtracted to make positive angles point up.
    const float ex = x + std::cos(angle) * length, ey = y - std::sin(angle) * length;
    // Steps of half a pixel along the limb keep its discs overlapping, whatever its length.
    for (float t = 0; t <= 1.0f; t += 0.5f / length) {
        // The bow is a sine that is zero at both ends and 6% of the length in the middle, applied
        // at right angles to the limb. The end therefore stays at (ex, ey), where the forks start.
        // Odd seeds bow one way and even seeds the other.
        const float bend = std::sin(t * 3.1416f) * length * 0.06f * ((seed & 1) ? 1.0f : -1.0f);
        // The thickness is a diameter that tapers to 65% at the tip. The floor of 0.5 on the
        // radius keeps the finest twigs from vanishing.
        const float r = std::max(0.5f, thickness * (1.0f - 0.35f * t) * 0.5f);
        mask.Disc(x + (ex - x) * t - std::sin(angle) * bend, y + (ey - y) * t - std::cos(angle) * bend, r);
    }
    // Depth 0 still draws its own stroke and then stops, so a call makes 2^(depth + 1) - 1
    // strokes: 15 for depth 3 and 31 for depth 4.
    if (depth == 0) return;
    const float spread = 0.35f + Pick(depth, 0, seed, 30) / 100.0f;
    // The forks get different seeds so that they spread and bow differently, yet the same tree
    // comes out on every call. Seed 3 passes on 10 and 17: the first fork flips the parity and
    // bows the other way, the second keeps it.
    Branch(mask, ex, ey, angle + spread, length * 0.68f, thickness * 0.62f, depth - 1, seed * 3 + 1);
    Branch(mask, ex, ey, angle - spread * 0.9f, length * 0.62f, thickness * 0.6f, depth - 1, seed * 5 + 2);
}

// A crow perched facing left or right, its feet at (x, y).
void Crow(Mask& mask, int32_t x, int32_t y, bool right) {
    // All horizontal offsets are multiplied by d, so one set of numbers serves both directions.
    // The head's centre ends up at (x + 2 * d, y - 5), which the eyes drawn in Bleakwood depend
    // on.
    const int32_t d = right ? 1 : -1;
    mask.Ellipse(x, y - 2.5f, 2.5f, 2);
    mask.Disc(x + 2 * d, y - 5, 1.5f);
    mask.Add(x + 4 * d, y - 5);
    mask.Line(x - 2 * d, y - 2, x - 5 * d, y - 1);
}

// As in the other scenes here, kFar draws the horizon and returns, and any other frame draws the
// foreground. Trees are painted first in both, so the ground covers their roots.
void Bleakwood(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        Mask trees(kSceneW, kSceneH), hill(kSceneW, kSceneH), stones(kSceneW, kSceneH);
        const float xs[] = {38, 58, 82, 104};
        for (int32_t i = 0; i < 4; ++i)
            Branch(trees, xs[i], 104, 1.5708f + (Pick(i, 0, 111, 20) - 10) / 100.0f, 22 + Pick(i, 1, 111, 10), 3.0f, 3,
                   i + 7);
        hill.Ground(Hills(kSceneW, 102, {3, 140, 0.2f, 1.5f, 37, 1.0f}));
        // Leaning headstones and a cross.
        const int32_t stoneX[] = {22, 48, 70, 92, 116};
        for (int32_t i = 0; i < 5; ++i) {
            // The height changes just the top of a stone: 100 - h plus h + 2 is 102 for any h, so
            // all bases share one row. The narrower strip above rounds off the corners.
            const int32_t x = stoneX[i], h = 6 + Pick(i, 0, 113, 3);
            stones.Rect(x, 100 - h, 5, h + 2);
            stones.Rect(x + 1, 99 - h, 3, 1);
        }
        stones.Rect(61, 88, 2, 12);
        stones.Rect(58, 91, 8, 2);
        trees.Paint(image, {look.far});
        hill.Paint(image, {look.far, look.farLight, look.farShade});
        stones.Paint(image, {look.farShade, look.farLight});
        return;
    }
    Mask trees(kSceneW, kSceneH), ground(kSceneW, kSceneH), crows(kSceneW, kSceneH);
    // Straight up is about 1.57 radians. The left tree at 1.45 leans right and the right tree at
    // 1.72 leans left, so both reach into the picture.
    Branch(trees, 14, 116, 1.45f, 40, 9, 4, 3);
    Branch(trees, 126, 116, 1.72f, 46, 10, 4, 8);
    Branch(trees, 100, 116, 1.62f, 18, 5, 2, 5);
    ground.Ground(Hills(kSceneW, 110, {2, 70, 0.0f, 1, 17, 1.0f}));
    Crow(crows, 31, 69, false);
    Crow(crows, 113, 58, true);
    Crow(crows, 120, 48, false);
    trees.Paint(image, {look.near, look.nearLight, look.nearShade}, 1, 2);
    ground.Paint(image, {look.near, look.nearLight, look.nearShade});
    crows.Paint(image, {look.a});
    // Eyes in the hollow of the big tree, and the crows' eyes.
    Mask hollow(kSceneW, kSceneH);
    hollow.Ellipse(127, 98, 3, 4);
    hollow.Paint(image, {look.a});
    Plot(image, 126, 97, look.glow);
    Plot(image, 128, 97, look.glow);
    // These eyes are placed by hand to match the Crow calls above. The crow at (113, 58) facing
    // right has its head at (115, 53), which is the pixel used here. Moving a crow means moving
    // its eye.
    Plot(image, 30, 64, look.glowLight);
    Plot(image, 115, 53, look.glowLight);
    Plot(image, 118, 43, look.glowLight);
    // Dry grass tufts.
    for (int32_t i = 0; i < 14; ++i) {
        const int32_t x = Pick(i, 0, 117, kSceneW), y = 113 + Pick(i, 1, 117, 5);
        // A tuft is two blades side by side, the left one three rows high and the right one two.
        Line(image, x, y, x - 1, y - 3, look.nearLight);
        Line(image, x + 1, y, x + 2, y - 2, look.nearLight);
    }
}

// The far picture is the hall's frame with its scrolls, the other the floor with the training
// gear. Everything on the floor is placed by hand to end at row 106, where the floor begins.
void TrainingGround(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        // The hall's posts and beam, and two hanging scrolls.
        Mask wood(kSceneW, kSceneH);
        wood.Rect(0, 0, 7, kSceneH);
        wood.Rect(133, 0, 7, kSceneH);
        wood.Rect(0, 0, kSceneW, 5);
        wood.Rect(0, 100, kSceneW, 4);
        wood.Paint(image, {look.far, 0, look.farShade});
        for (int32_t x : {22, 108}) {
            // The rods are 12 wide over 10 of paper, one pixel more on each side. The strokes
            // below are offsets from x, so both scrolls carry the same writing.
            Rect(image, x - 1, 5, 12, 2, look.farShade);
            Rect(image, x, 7, 10, 40, look.farLight);
            Rect(image, x - 1, 47, 12, 2, look.farShade);
            Disc(image, x + 5, 15, 3, look.glow);
            // Brush strokes.
            Rect(image, x + 3, 22, 5, 1, look.farShade);
            Rect(image, x + 5, 21, 1, 9, look.farShade);
            Line(image, x + 5, 26, x + 2, 30, look.farShade);
            Line(image, x + 5, 26, x + 8, 30, look.farShade);
            Rect(image, x + 3, 34, 4, 1, look.farShade);
            Line(image, x + 4, 36, x + 7, 41, look.farShade);
            Line(image, x + 7, 36, x + 3, 42, look.farShade);
        }
        return;
    }
    Mask floor(kSceneW, kSceneH), dummy(kSceneW, kSceneH), rack(kSceneW, kSceneH), staffs(kSceneW, kSceneH);
    floor.Rect(0, 106, kSceneW, 14);
    floor.Paint(image, {look.near, look.nearLight, look.nearShade});
    for (int32_t y = 109; y < kSceneH; y += 4) Rect(image, 0, y, kSceneW, 1, look.nearShade);
    // The short strokes are plank joints. The board lines lie on rows 109, 113 and so on, and a
    // joint starts at 110 plus a multiple of 4 with a height of 3, so it exactly fills the space
    // between two lines.
    for (int32_t i = 0; i < 12; ++i) Rect(image, Pick(i, 0, 121, 130), 110 + 4 * Pick(i, 1, 121, 3), 1, 3, look.nearShade);
    // A wooden dummy: a post with three arms and a leg on a stand.
    dummy.Rect(28, 60, 7, 46);
    dummy.Rect(29, 58, 5, 2);
    dummy.Rect(35, 68, 8, 2);
    dummy.Rect(35, 76, 8, 2);
    dummy.Rect(20, 72, 8, 2);
    // Both parts of the leg share the point (42, 96), the knee, so they stay joined.
    dummy.Line(35, 90, 42, 96, 2);
    dummy.Line(42, 96, 42, 104, 2);
    dummy.Rect(22, 103, 19, 3);
    dummy.Paint(image, {look.a, look.aLight, look.aShade}, 1, 2);
    // A rack of staffs and swords.
    rack.Rect(98, 70, 2, 36);
    rack.Rect(124, 70, 2, 36);
    rack.Rect(96, 74, 32, 2);
    rack.Rect(96, 96, 32, 2);
    // Odd staffs start four rows lower and are four rows shorter, so all of them end at row 106:
    // 62 + 44 and 66 + 40.
    for (int32_t i = 0; i < 5; ++i) staffs.Rect(103 + i * 4, 62 + (i % 2) * 4, 2, 44 - (i % 2) * 4);
    // The staffs are painted before the rack so that its rails pass in front of them.
    staffs.Paint(image, {look.b, look.bLight, look.bShade});
    rack.Paint(image, {look.a, look.aLight, look.aShade});
    // The coloured tips belong to the even staffs, at x = 103, 111 and 119, which are the ones
    // whose tops are at row 62.
    Rect(image, 103, 62, 2, 2, look.glow);
    Rect(image, 111, 62, 2, 2, look.glow);
    Rect(image, 119, 62, 2, 2, look.glow);
}

// The skyline behind the rooftops, and the sun above it.
void RooftopSkyline(Pack::Image& image, const Look& look) {
    // The sun is drawn before the city so that tall buildings can stand in front of it.
    Disc(image, 116, 36, 9, look.glowLight);
    Mask city(kSceneW, kSceneH);
    int32_t x = 0;
    // The loop ends on x, not on i, which just varies the values from Pick. Buildings are laid
    // edge to edge without gaps, and the last one may run past the right border.
    for (int32_t i = 0; x < kSceneW; ++i) {
        const int32_t w = 8 + Pick(i, 0, 131, 10);
        const int32_t top = 62 + Pick(i, 1, 131, 30);
        city.Rect(x, top, w, kSceneH - top);
        if (Pick(i, 2, 131, 4) == 0) city.Rect(x + w / 2, top - 6, 1, 6);
        x += w;
    }
    city.Paint(image, {look.far, 0, 0});
}

// A water tank on stilts with a cone roof.
void WaterTank(Mask& mask, int32_t x, int32_t top) {
    // The tank is 26 rows high from the roof's tip to the feet, so top must be the supporting
    // roof's row minus 26. Rooftop does this with 66 for the roof at 92 and 62 for the one at 88.
    mask.Rect(x, top + 5, 12, 12);
    mask.Poly({{x - 1.0f, top + 5.0f}, {x + 6.0f, top + 0.0f}, {x + 13.0f, top + 5.0f}});
    mask.Line(x + 1, top + 17, x - 1, top + 26);
    mask.Line(x + 10, top + 17, x + 12, top + 26);
    mask.Line(x + 5, top + 17, x + 6, top + 26);
}

void Rooftop(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        Mask roofs(kSceneW, kSceneH);
        // The three roofs meet at x = 46 and x = 84 without gaps. The chimneys at x = 60 and 68
        // end at row 98, the top of the middle roof.
        roofs.Rect(0, 92, 46, 28);
        roofs.Rect(46, 98, 38, 22);
        roofs.Rect(84, 88, 56, 32);
        WaterTank(roofs, 18, 66);
        WaterTank(roofs, 104, 62);
        roofs.Rect(60, 84, 5, 14);
        roofs.Rect(68, 88, 4, 10);
        roofs.Paint(image, {look.far, look.farLight, look.farShade});
        for (int32_t i = 0; i < 26; ++i) {
            // Candidate spots are scattered and then filtered: the tests two rows up and two
            // columns to the right reject windows that would touch a roof's top or stick out at
            // its right side.
            const int32_t wx = 3 + Pick(i, 0, 133, 130), wy = 96 + Pick(i, 1, 133, 20);
            if (roofs.Has(wx, wy - 2) && roofs.Has(wx + 2, wy)) Rect(image, wx, wy, 2, 2, look.farShade);
        }
        return;
    }
    Mask roof(kSceneW, kSceneH), units(kSceneW, kSceneH), mast(kSceneW, kSceneH);
    roof.Rect(0, 106, kSceneW, 14);
    roof.Rect(0, 102, kSceneW, 4);
    roof.Rect(56, 78, 10, 24);  // a stairwell
    roof.Rect(54, 76, 14, 3);
    // Air conditioners, a satellite dish and a mast with its warning light.
    units.Rect(14, 90, 20, 12);
    units.Rect(38, 94, 12, 8);
    units.Rect(100, 92, 16, 10);
    mast.Rect(86, 40, 2, 62);
    mast.Line(80, 52, 93, 52);
    mast.Line(82, 60, 91, 60);
    mast.Line(87, 70, 81, 101);
    mast.Line(87, 70, 93, 101);
    mast.Rect(122, 82, 3, 20);  // a vent pipe with its cap
    mast.Rect(120, 80, 7, 2);
    mast.Line(66, 66, 86, 66);  // a clothesline
    // The mast is painted after the roof, and the units after the mast. The fans, the door and the
    // washing are details on top and must follow these three calls.
    roof.Paint(image, {look.near, look.nearLight, look.nearShade});
    mast.Paint(image, {look.nearShade, look.nearLight});
    units.Paint(image, {look.b, look.bLight, look.bShade});
    // The fans sit at the centres of the two larger units. These coordinates are written out
    // again, so a moved unit needs a moved fan.
    for (const auto& fan : {std::pair<int32_t, int32_t>{24, 96}, std::pair<int32_t, int32_t>{108, 97}}) {
        Disc(image, fan.first, fan.second, 4, look.bShade);
        Line(image, fan.first - 3, fan.second, fan.first + 3, fan.second, look.b);
        Line(image, fan.first, fan.second - 3, fan.first, fan.second + 3, look.b);
    }
    Rect(image, 40, 96, 8, 1, look.bShade);
    Rect(image, 40, 98, 8, 1, look.bShade);
    Rect(image, 58, 84, 6, 18, look.nearShade);  // the stair door
    // Washing on the line.
    Mask shirt(kSceneW, kSceneH), sheet(kSceneW, kSceneH);
    shirt.Rect(69, 67, 6, 7);
    shirt.Rect(67, 67, 10, 2);
    sheet.Rect(78, 67, 6, 10);
    shirt.Paint(image, {look.a, look.aLight, look.aShade});
    sheet.Paint(image, {look.b, look.bLight, look.bShade});
    // The lamp fills rows 37 to 39, right on top of the mast, which starts at row 40.
    Rect(image, 85, 37, 4, 3, look.glow);
    Rect(image, 86, 37, 2, 1, look.glowLight);
    // Bricks along the parapet.
    for (int32_t y = 108; y < kSceneH; y += 4)
        for (int32_t x = (y / 4) % 2 * 4; x < kSceneW; x += 8) Rect(image, x, y, 1, 3, look.nearShade);
}

// A gingerbread house: iced roof with drips, sweets for buttons.
void GingerHouse(Pack::Image& image, const Look& look, int32_t x, int32_t ground, int32_t w, int32_t h) {
    Mask walls(kSceneW, kSceneH), roof(kSceneW, kSceneH), icing(kSceneW, kSceneH);
    walls.Rect(x, ground - h, w, h);
    // The height of the roof depends on the width of the house. For w = 34, h = 26 and ground =
    // 112 the walls start at row 86 and the peak is at 67.3.
    const float peak = ground - h - w * 0.55f;
    roof.Poly({{x - 5.0f, ground - h + 2.0f}, {x + w / 2.0f, peak}, {x + w + 5.0f, ground - h + 2.0f}});
    // The range includes both ends so that icing runs along the whole eave, five pixels past each
    // wall. Columns divisible by 4 hang three pixels down instead of one.
    for (int32_t i = x - 5; i <= x + w + 5; ++i) {
        const int32_t drip = (i % 4 == 0) ? 3 : 1;
        icing.Rect(i, ground - h + 2, 1, drip);
    }
    // Walls, roof and icing are painted in this order so that the roof covers the top of the walls
    // and the drips hang over both.
    walls.Paint(image, {look.near, look.nearLight, look.nearShade});
    roof.Paint(image, {look.a, look.aLight, look.aShade}, 1, 2);
    icing.Paint(image, {look.a});
    // Gumdrops along the roof's slopes.
    for (int32_t k = 1; k < 5; ++k) {
        // t runs from 0.2 to 0.8, so no sweet lands on an eave or on the peak. Both slopes are
        // walked from eave to peak: in the house at x = 8 the first sweet on the left is at about
        // (7.4, 83.9). The two colours are swapped on the right slope.
        const float t = k / 5.0f;
        Disc(image, x - 5 + (w / 2.0f + 5) * t, ground - h + 2 + (peak - ground + h - 2) * t, 1.5f, k % 2 ? look.b : look.glow);
        Disc(image, x + w + 5 - (w / 2.0f + 5) * t, ground - h + 2 + (peak - ground + h - 2) * t, 1.5f,
             k % 2 ? look.glow : look.b);
    }
    // Door with an iced arch, windows framed in icing.
    Rect(image, x + w / 2 - 3, ground - 11, 7, 11, look.nearShade);
    Rect(image, x + w / 2 - 4, ground - 12, 9, 1, look.a);
    // The lit pane is 4 x 4 inside a 6 x 6 frame, which leaves one pixel of icing all round. The
    // right window below mirrors this one, three pixels in from its wall.
    Rect(image, x + 3, ground - h + 5, 6, 6, look.a);
    Rect(image, x + 4, ground - h + 6, 4, 4, look.glowLight);
    Rect(image, x + w - 9, ground - h + 5, 6, 6, look.a);
    Rect(image, x + w - 8, ground - h + 6, 4, 4, look.glowLight);
    // i moves by 3, so its parity alternates and with it the colour of the sweets.
    for (int32_t i = x + 1; i < x + w - 1; i += 3) Plot(image, i, ground - 2, i % 2 ? look.b : look.a);
}

void Gingerbread(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        Mask hills(kSceneW, kSceneH), caps(kSceneW, kSceneH), huts(kSceneW, kSceneH);
        // The hill line is kept because three things use it: the hills, the icing that follows it
        // column by column, and the ground under the huts.
        const std::vector<float> top = Hills(kSceneW, 86, {8, 100, 2.2f, 3, 41, 0.4f});
        hills.Ground(top);
        for (int32_t x = 0; x < kSceneW; ++x) caps.Rect(x, static_cast<int32_t>(std::lround(top[x])), 1, 2 + (x % 5 == 0 ? 2 : 0));
        const int32_t hutX[] = {50, 66, 84};
        for (int32_t i = 0; i < 3; ++i) {
            // A hut takes its ground from the column at its middle, x + 4 of 9, and stands two
            // rows deeper. The hills are painted after the huts and hide that lower part, so no
            // gap shows on a slope.
            const int32_t x = hutX[i], ground = static_cast<int32_t>(top[x + 4]) + 2;
            huts.Rect(x, ground - 9, 9, 9);
            huts.Poly({{x - 2.0f, ground - 8.0f}, {x + 4.5f, ground - 15.0f}, {x + 11.0f, ground - 8.0f}});
        }
        huts.Paint(image, {look.farShade, look.farLight});
        hills.Paint(image, {look.far, 0, look.farShade}, 1, 2);
        caps.Paint(image, {look.farLight});
        return;
    }
    GingerHouse(image, look, 8, 112, 34, 26);
    GingerHouse(image, look, 98, 112, 28, 20);
    // A candy-cane fence and the iced ground.
    Mask ground(kSceneW, kSceneH);
    ground.Rect(0, 112, kSceneW, 8);
    // The ground is painted after the houses and before the fence, whose posts end just above row
    // 112.
    ground.Paint(image, {look.a, look.aLight, look.aShade}, 2, 0);
    for (int32_t x = 48; x < 94; x += 6) {
        // (y + x) / 2 changes every two pixels, which gives slanted stripes two pixels wide. The
        // two plots after this loop form the bent tip of the cane.
        for (int32_t y = 100; y < 112; ++y) Plot(image, x, y, ((y + x) / 2) % 2 ? look.b : look.a);
        Plot(image, x + 1, 100, look.b);
        Plot(image, x + 2, 101, look.a);
    }
    Rect(image, 46, 104, 48, 1, look.aShade);
}

// The dinosaur place's breathing creatures, in the row's far tones: a
// long-necked giant behind the far hills, and a plated one nearer.
void UpperCreature(Pack::Image& image, const Look& look) {
    // This mask is just 64 rows high, and the legs start at row 56 with a height of 8, so they end
    // exactly at its bottom edge.
    Mask body(kSceneW, 64);
    body.Ellipse(36, 50, 22, 12);
    // The neck is a chain of discs from (50, 44) to (70, 8), thinning from radius 5.5 to 3. The
    // sine pushes the middle four pixels to the right, to (64, 26), and leaves the ends in place,
    // so the neck still meets the body and the head.
    for (float t = 0; t <= 1.0f; t += 0.01f) {
        const float x = 50 + 20 * t + 4 * std::sin(t * 3.1416f), y = 44 - 36 * t;
        body.Disc(x, y, 5.5f - 2.5f * t);
    }
    body.Ellipse(73, 8, 6, 3.5f);
    // The tail runs left from (16, 50) to (2, 56) while its radius falls from 7 to 1. The squared
    // term makes it drop more steeply towards the tip.
    for (float t = 0; t <= 1.0f; t += 0.01f) body.Disc(16 - 14 * t, 50 + 6 * t * t, 6 * (1 - t) + 1);
    body.Rect(20, 56, 6, 8);
    body.Rect(44, 56, 6, 8);
    body.Paint(image, {look.far, look.farLight, look.farShade}, 1, 2);
    Plot(image, 74, 7, look.glow);
    // x moves by 5, so its parity alternates and the marks sit in turn on rows 44 and 43.
    for (int32_t x = 24; x < 50; x += 5) Rect(image, x, 44 - (x % 2), 2, 1, look.farLight);
}

void LowerCreature(Pack::Image& image, const Look& look) {
    // The mask has 80 rows, and the legs reach its bottom edge, 62 + 18. The plates have a mask of
    // their own because they are painted in other tones, behind the body.
    Mask body(kSceneW, 80), plates(kSceneW, 80);
    body.Ellipse(104, 52, 24, 16);
    for (float t = 0; t <= 1.0f; t += 0.02f) body.Disc(82 - 22 * t, 56 + 10 * t, 8 * (1 - t) + 1);
    body.Ellipse(133, 58, 7, 5);
    body.Rect(90, 62, 7, 18);
    body.Rect(114, 62, 7, 18);
    for (int32_t i = 0; i < 5; ++i) {
        // Five plates follow the back from 2.6 down to 0.92 radians. Their roots lie on an ellipse
        // of 22 x 14, just inside the body's 24 x 16, so the body painted later hides them. Sizes
        // go 5, 6, 7, 6, 5, with the largest in the middle.
        const float a = 2.6f - i * 0.42f;
        const float px = 104 + 22 * std::cos(a), py = 52 - 14 * std::sin(a);
        const float size = 5.0f + (i == 2 ? 2.0f : i == 1 || i == 3 ? 1.0f : 0.0f);
        // (ox, oy) points away from the body and (-oy, ox) runs across the plate. The five corners
        // are 0.7 of the size to either side at the root, 0.4 at 1.2 sizes out, and the tip at
        // 1.6, which for the middle plate is 11.2 pixels.
        const float ox = std::cos(a), oy = -std::sin(a);
        plates.Poly({{px - oy * size * 0.7f, py + ox * size * 0.7f},
                     {px + ox * size * 1.2f - oy * size * 0.4f, py + oy * size * 1.2f + ox * size * 0.4f},
                     {px + ox * size * 1.6f, py + oy * size * 1.6f},
                     {px + ox * size * 1.2f + oy * size * 0.4f, py + oy * size * 1.2f - ox * size * 0.4f},
                     {px + oy * size * 0.7f, py - ox * size * 0.7f}});
    }
    plates.Paint(image, {look.farShade, look.farLight});
    body.Paint(image, {look.far, look.farLight, look.farShade}, 1, 2);
    Plot(image, 135, 56, look.glow);
    // Steps of 6 make x % 4 alternate between 2 and 0, so the marks switch between rows 60 and 58.
    for (int32_t x = 90; x < 120; x += 6) Rect(image, x, 58 + (x % 4), 3, 1, look.farShade);
}

void Dinoplace(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        // A tall hill on the left hides the giant's legs; a low ridge on the
        // right the plated one's.
        Mask hills(kSceneW, kSceneH), cycads(kSceneW, kSceneH);
        hills.Ground(Ridge(kSceneW, {{0, 36}, {30, 40}, {60, 48}, {78, 72}, {92, 92}, {112, 96}, {140, 94}}));
        // The roots are placed by hand on the ridge above: at x = 12 it lies near row 38 and at x
        // = 50 near 45. If the ridge changes, these points must follow. The crown is 12 rows above
        // the root, and the hills painted later cover the trunk's end.
        for (const auto& c : {std::pair<float, float>{12, 38}, std::pair<float, float>{50, 46}}) {
            const float tx = c.first, ty = c.second - 12;
            cycads.Rect(static_cast<int32_t>(tx) - 1, static_cast<int32_t>(ty), 3, 13);
            for (int32_t k = 0; k < 7; ++k) {
                // Seven fronds fan out from 0.25 to 2.89 radians, nearly a half circle. The 5 * t
                // * t term bends them down towards the tip, where they are also thinnest.
                const float a = 0.25f + k * 0.44f;
                for (float t = 0; t <= 1.0f; t += 0.04f)
                    cycads.Disc(tx + 0.5f + std::cos(a) * 10 * t, ty - std::sin(a) * 7 * t + 5 * t * t, 1.1f * (1 - t) + 0.5f);
            }
        }
        cycads.Paint(image, {look.farShade});
        hills.Paint(image, {look.far, look.farLight, look.farShade}, 1, 2);
        return;
    }
    Mask ground(kSceneW, kSceneH), ferns(kSceneW, kSceneH), rocks(kSceneW, kSceneH), nest(kSceneW, kSceneH);
    ground.Ground(Hills(kSceneW, 112, {2, 60, 1.0f}));
    // Ferns: arching fronds from a few roots.
    for (const auto& f : {std::pair<int32_t, int32_t>{6, 114}, std::pair<int32_t, int32_t>{30, 116},
                          std::pair<int32_t, int32_t>{132, 114}}) {
        for (int32_t k = 0; k < 6; ++k) {
            // The fall of 10 * t * t outweighs the rise in the flat outer fronds. For k = 0 the
            // tip ends about 1.4 rows below the root, while for k = 2 it stays more than seven
            // above it.
            const float a = 0.5f + k * 0.43f;
            for (float t = 0; t <= 1.0f; t += 0.03f) {
                const float len = 18.0f;
                ferns.Disc(f.first + std::cos(a) * len * t, f.second - std::sin(a) * len * t + 10 * t * t, 1.4f * (1 - t) + 0.5f);
            }
        }
    }
    rocks.Ellipse(112, 114, 9, 6);
    rocks.Ellipse(120, 116, 6, 4);
    nest.Ellipse(72, 114, 12, 4);
    ground.Paint(image, {look.near, look.nearLight, look.nearShade});
    rocks.Paint(image, {look.b, look.bLight, look.bShade}, 1, 2);
    // Eggs in a nest of twigs.
    for (int32_t i = 0; i < 3; ++i) {
        // Every egg gets a fresh mask. They stand 6 apart with a radius of 3 and so touch, and one
        // shared mask would light and shade them as a single shape.
        Mask egg(kSceneW, kSceneH);
        egg.Ellipse(66 + i * 6, 109, 3, 4);
        egg.Paint(image, {look.a, look.aLight, look.aShade});
        Plot(image, 65 + i * 6, 108, look.glow);
    }
    // The nest comes after the eggs to hide their lower halves, and the twigs then lie across it.
    // The ferns follow last, in front of everything.
    nest.Paint(image, {look.bShade, look.b});
    for (int32_t x = 62; x < 84; x += 3) Line(image, x, 112, x + 3, 116, look.b);
    ferns.Paint(image, {look.near, look.nearLight, look.nearShade});
}

// The castle's keep on the horizon: towers with cone roofs and pennants.
void Keep(Pack::Image& image, const Look& look) {
    // The masks are 112 rows high, and the outer walls reach that edge: 68 + 44 and 50 + 62.
    const int32_t h = 112;
    Mask walls(kSceneW, h), roofs(kSceneW, h), flags(kSceneW, h);
    walls.Rect(40, 68, 60, 44);
    walls.Rect(30, 50, 14, 62);
    walls.Rect(96, 50, 14, 62);
    walls.Rect(60, 56, 20, 20);
    // The battlements are three pixels wide with gaps of three, on rows 64 to 67, right on top of
    // the wall that starts at 68.
    for (int32_t x = 40; x < 100; x += 6) walls.Rect(x, 64, 3, 4);
    for (int32_t x = 60; x < 80; x += 5) walls.Rect(x, 53, 3, 3);
    roofs.Poly({{28, 50}, {37, 28}, {46, 50}});
    roofs.Poly({{94, 50}, {103, 28}, {112, 50}});
    roofs.Poly({{58, 56}, {70, 40}, {82, 56}});
    for (int32_t tip : {37, 103, 70}) {
        // The poles end at the peaks of the three roofs above: row 40 for the middle one at x =
        // 70, row 28 for the others. These numbers must change together with the roofs.
        const int32_t y = tip == 70 ? 40 : 28;
        flags.Rect(tip, y - 8, 1, 8);
        flags.Poly({{tip + 1.0f, y - 8.0f}, {tip + 8.0f, y - 6.0f}, {tip + 1.0f, y - 4.0f}});
    }
    walls.Paint(image, {look.far, look.farLight, look.farShade}, 1, 2);
    roofs.Paint(image, {look.farShade, look.farLight});
    flags.Paint(image, {look.glow});
    // Arched windows and the gate.
    for (int32_t x : {35, 101}) Rect(image, x, 60, 4, 7, look.farShade);
    Rect(image, 68, 62, 4, 6, look.farShade);
    Mask gate(kSceneW, h);
    // The ellipse's lower half lies within the rectangle of the same width, so just its upper half
    // shows, as the arch.
    gate.Ellipse(70, 98, 8, 8);
    gate.Rect(62, 98, 16, 14);
    gate.Paint(image, {look.farShade});
}

void Castle(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        Mask hills(kSceneW, kSceneH), trees(kSceneW, kSceneH);
        hills.Ground(Hills(kSceneW, 92, {5, 140, 3.6f, 2, 45, 0.5f}));
        for (int32_t i = 0; i < 7; ++i) {
            const float x = 6 + i * 21.0f + Pick(i, 0, 141, 6);
            trees.Disc(x, 86 - Pick(i, 1, 141, 4), 5);
            trees.Rect(static_cast<int32_t>(x), 88, 1, 4);
        }
        trees.Paint(image, {look.farShade, look.far});
        // The hills are painted over the trees and cover the lower part of the trunks.
        hills.Paint(image, {look.far, look.farLight, look.farShade}, 1, 2);
        return;
    }
    // The foreground rampart: crenellated stone with banners and torches.
    Mask wall(kSceneW, kSceneH);
    wall.Rect(0, 100, kSceneW, 20);
    // The battlements are 7 wide every 12 pixels, so the gaps are 5, and they stand directly on
    // the wall's top at row 100.
    for (int32_t x = 0; x < kSceneW; x += 12) wall.Rect(x, 93, 7, 7);
    wall.Paint(image, {look.near, look.nearLight, look.nearShade}, 1, 2);
    for (int32_t y = 104; y < kSceneH; y += 5) {
        Rect(image, 0, y, kSceneW, 1, look.nearShade);
        // y / 5 changes parity from course to course, which shifts the joints by 6, half a stone:
        // row 104 starts at x = 0, row 109 at 6. A joint covers the four rows above its line.
        for (int32_t x = (y / 5) % 2 * 6; x < kSceneW; x += 12) Rect(image, x, y - 4, 1, 4, look.nearShade);
    }
    for (int32_t x : {20, 112}) {
        Mask banner(kSceneW, kSceneH);
        // The middle of the lower edge is four rows higher than its corners, which gives the
        // banner a notched tail. The rod drawn next is one pixel longer at either side.
        banner.Poly({{x - 5.0f, 100.0f}, {x + 6.0f, 100.0f}, {x + 6.0f, 116.0f}, {x + 0.5f, 112.0f}, {x - 5.0f, 116.0f}});
        banner.Paint(image, {look.a, look.aLight, look.aShade}, 1, 2);
        Rect(image, x - 6, 99, 13, 1, look.b);
        Disc(image, x + 0.5f, 106, 2, look.glowLight);
    }
    for (int32_t x : {50, 88}) {
        Rect(image, x, 104, 3, 6, look.b);
        Rect(image, x - 1, 103, 5, 1, look.bShade);
        // The flame is centred on x + 1.5, the middle of the three-pixel torch. The smaller bright
        // disc must follow the larger one, or it would be covered.
        Disc(image, x + 1.5f, 100.5f, 2.5f, look.glow);
        Disc(image, x + 1.5f, 101, 1.2f, look.glowLight);
    }
}

Look BleakwoodLook() {
    return {kBleakBar, kGrey, kCharcoal, kCharcoal, kBleakBar, kInk, kInk,
            kCharcoal, kInk,  kInk,      kCharcoal, kInk,     kYellow, kBleakCloud};
}
Look TrainingGroundLook() {
    return {kBrown, kPaper, kBrownShade, kOrange, kOrangeLight, kBrown, kBrown,
            kOrange, kBrownShade, kSilver, kPaper, kGrey, kRed, kRedLight};
}
Look RooftopLook() {
    return {kSilver, kPaper, kGrey, kCharcoal, kGrey, kInk, kRed,
            kRedLight, kRedShade, kPaper, kWhite, kSilver, kRed, kYellowLight};
}
Look GingerbreadLook() {
    return {kDesertSky, kWhite, kDesertBar, kOrange, kOrangeLight, kBrown, kWhite,
            kWhite,     kPaper, kRed,       kRedLight, kRedShade,  kGreen, kYellowLight};
}
Look DinoplaceLook() {
    return {kGaugeSky, kGaugeBar, kForestSky, kGreenShade, kGreen, kMonoGreenDark, kPaper,
            kWhite,    kSilver,   kGrey,      kSilver,     kCharcoal, kGreen, kYellow};
}
// The creatures stand out from the hills in stronger greens, dark-eyed; in
// sudden death they loom as ink shapes with red eyes.
Look DinoCreatureLook() {
    Look look = DinoplaceLook();
    // The creature functions read just the three far tones and glow, so these four are replaced in
    // the copy and the rest of the look has no effect on them.
    look.far = kMonoGreenBar, look.farLight = kCityBar, look.farShade = kMonoGreen, look.glow = kInk;
    return look;
}
Look DinoCreatureDeathLook() {
    Look look = DeathLook();
    // glow keeps the value from DeathLook, which is the tone of the eyes here.
    look.far = kInk, look.farLight = kDeathDark, look.farShade = kInk;
    return look;
}
Look CastleLook() {
    return {kGreenLight, kYellowLight, kGreen, kGrey, kSilver, kCharcoal, kRed,
            kRedLight,   kRedShade,    kBrown, kOrange, kBrownShade, kOrange, kYellowLight};
}
Look CastleKeepLook() {
    Look look = CastleLook();
    // Keep also reads nothing but the far tones and glow; glow colours its pennants.
    look.far = kCitySky, look.farLight = kWhite, look.farShade = kBeachCloud, look.glow = kRed;
    return look;
}

}  // namespace
}  // namespace scenery

ZK_SCENERY_PAIR(Bleakwood)
ZK_SCENERY_PAIR(TrainingGround)
ZK_SCENERY_PAIR(Rooftop)
ZK_SCENERY_PAIR(Gingerbread)
ZK_SCENERY_PAIR(Dinoplace)
ZK_SCENERY_PAIR(Castle)

// Effect sprites of these scenes: frame 0 the normal look, frame 1 sudden
// death.
void RooftopSkyline(Pack::Image& image, int32_t frame) {
    scenery::Look look = scenery::RooftopLook();
    look.far = kCitySky, look.glowLight = kYellowLight;
    // The scenery:: prefix picks the drawing function that takes a look instead of this one of the
    // same name. The two tones set above reach it in frame 0 alone, and they are among the ones it
    // reads; any other frame gets the plain death look.
    scenery::RooftopSkyline(image, frame == 0 ? look : scenery::DeathLook());
}

void DinoplaceUpperCreature(Pack::Image& image, int32_t frame) {
    // Any frame other than 0 gives the sudden-death shape, here and in the two functions below.
    scenery::UpperCreature(image, frame == 0 ? scenery::DinoCreatureLook() : scenery::DinoCreatureDeathLook());
}

void DinoplaceLowerCreature(Pack::Image& image, int32_t frame) {
    scenery::LowerCreature(image, frame == 0 ? scenery::DinoCreatureLook() : scenery::DinoCreatureDeathLook());
}

void CastleKeep(Pack::Image& image, int32_t frame) {
    scenery::Keep(image, frame == 0 ? scenery::CastleKeepLook() : scenery::DeathLook());
}

}  // namespace art
