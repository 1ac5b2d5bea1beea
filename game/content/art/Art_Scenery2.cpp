// Play background scenery, middle rows: lion city, forest, holidays, candy
// world and dog park (with its running dog).
#include "art/Art_Scenery.h"

#include "art/Art_SceneryDraw.h"
#include "art/Art_SceneryLook.h"

#include <cmath>
#include <cstdlib>

namespace art {
namespace scenery {
namespace {

// The scene is one of two pictures chosen by frame: kFar draws the distant skyline and returns,
// and any other value draws the near row. Shapes are gathered in masks and painted back to front,
// so the order of the Paint calls decides what covers what. Several masks are read again after
// painting, to keep small details inside their shape.
void Lioncity(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        Mask towers(kSceneW, kSceneH), wheel(kSceneW, kSceneH), hall(kSceneW, kSceneH);
        // Three towers carrying one long deck.
        towers.Rect(96, 40, 7, 80);
        towers.Rect(108, 40, 7, 80);
        towers.Rect(120, 40, 7, 80);
        towers.Poly({{90, 38}, {136, 36}, {138, 40}, {92, 41}});
        // Blocks of flats.
        towers.Rect(0, 52, 12, 68);
        towers.Rect(12, 66, 10, 54);
        towers.Rect(22, 76, 8, 44);
        towers.Rect(80, 70, 12, 50);
        towers.Rect(128, 66, 12, 54);
        // A spiky-domed hall.
        hall.Ellipse(44, 92, 13, 10);
        hall.Ellipse(58, 96, 10, 8);
        hall.Rect(30, 94, 38, 26);
        // An observation wheel: rim, spokes, hub and stand.
        const float wx = 68, wy = 62, wr = 16;
        // Cutting a disc of radius 14 out of one of radius 16 leaves a rim two pixels wide. The
        // cut must come before the spokes and the stand are added, or it would remove them too.
        wheel.Disc(wx, wy, wr);
        Mask hole(kSceneW, kSceneH);
        hole.Disc(wx, wy, wr - 2);
        wheel.Cut(hole);
        // Eight steps of 0.785398 radians, 45 degrees, make the full circle. The spokes stop at
        // radius 15 so that they end inside the rim: i = 0 ends at (83, 62) and i = 2 at (68, 77).
        for (int32_t i = 0; i < 8; ++i) {
            const float a = i * 0.785398f;
            wheel.Line(static_cast<int32_t>(wx), static_cast<int32_t>(wy),
                       static_cast<int32_t>(std::lround(wx + (wr - 1) * std::cos(a))),
                       static_cast<int32_t>(std::lround(wy + (wr - 1) * std::sin(a))));
        }
        wheel.Poly({{wx - 1, wy}, {wx + 1, wy}, {wx + 8, 100}, {wx - 8, 100}});
        towers.Paint(image, {look.far, look.farLight, look.farShade});
        wheel.Paint(image, {look.farShade});
        // The cabins are sixteen 2 x 2 blocks, 22.5 degrees apart at radius 17. The extra -1 turns
        // the block's corner into its centre: i = 0 gives (84, 61), which straddles the wheel's
        // middle row.
        for (int32_t i = 0; i < 16; ++i) {
            const float a = i * 0.3927f;
            Rect(image, static_cast<int32_t>(std::lround(wx - 1 + (wr + 1) * std::cos(a))),
                 static_cast<int32_t>(std::lround(wy - 1 + (wr + 1) * std::sin(a))), 2, 2, look.farShade);
        }
        // The hall comes after the wheel so that it covers the left foot of the stand. In the dots
        // below, y moves by 3 and so changes parity with each row, which shifts every other row by
        // two pixels: row 84 starts at x = 32, row 87 at 34. The test two pixels higher keeps dots
        // off the domes' top edge.
        hall.Paint(image, {look.farShade, look.far});
        for (int32_t y = 84; y < 100; y += 3)
            for (int32_t x = 32 + (y % 2) * 2; x < 68; x += 4)
                if (hall.Has(x, y) && hall.Has(x, y - 2)) Plot(image, x, y, look.far);
        // Window columns are listed by hand and must lie inside the blocks drawn above. Testing
        // three pixels higher keeps windows off a block's top: for the flats starting at row 52,
        // row 54 tests 51 and is skipped, while row 58 tests 55 and is lit.
        for (int32_t y = 46; y < kSceneH - 4; y += 4)
            for (int32_t x : {98, 101, 110, 113, 122, 125, 2, 5, 8, 14, 17, 82, 85, 88, 131, 134})
                if (towers.Has(x, y - 3)) Plot(image, x, y, look.farLight);
        return;
    }
    // Shophouses on the right, their windows shuttered.
    Mask houses(kSceneW, kSceneH), roofs(kSceneW, kSceneH);
    // Houses are 13 wide at a pitch of 14, which leaves a one-pixel gap between neighbours, and
    // their tops alternate between rows 80 and 84. The window loop further down repeats the
    // formulas for x and top, so a change here has to be made there as well.
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t x = 84 + i * 14, top = 80 + (i % 2) * 4;
        houses.Rect(x, top, 13, kSceneH - top);
        roofs.Poly({{x - 1.0f, top + 0.0f}, {x + 6.5f, top - 5.0f}, {x + 14.0f, top + 0.0f}});
    }
    houses.Paint(image, {look.a, look.aLight, look.aShade});
    roofs.Paint(image, {look.aShade, look.aLight});
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t x = 84 + i * 14, top = 80 + (i % 2) * 4;
        // Two storeys of windows sit 11 rows apart. The dark bar is 9 wide from x + 2, so a single
        // stroke crosses both windows and the wall between them.
        for (int32_t k = 0; k < 2; ++k) {
            Rect(image, x + 2, top + 5 + k * 11, 3, 6, look.nearLight);
            Rect(image, x + 8, top + 5 + k * 11, 3, 6, look.nearLight);
            Rect(image, x + 2, top + 8 + k * 11, 9, 1, look.aShade);
        }
    }
    // The bay along the bottom.
    Mask water(kSceneW, kSceneH);
    // The water is painted after the houses and before the statue, so it covers the houses' feet
    // while the plinth stands in front of it.
    water.Rect(0, 113, kSceneW, 7);
    water.Paint(image, {look.b, look.bLight, look.bShade});
    for (int32_t i = 0; i < 12; ++i) Rect(image, Pick(i, 0, 61, 136), 115 + Pick(i, 1, 61, 4), 4, 1, look.bLight);
    // The lion statue: a maned head spouting water on a fish body, on a plinth.
    Mask plinth(kSceneW, kSceneH), body(kSceneW, kSceneH), mane(kSceneW, kSceneH), face(kSceneW, kSceneH);
    plinth.Rect(10, 100, 38, 14);
    plinth.Rect(8, 97, 42, 3);
    body.Ellipse(27, 86, 10, 12);
    // The tail sweeps up to (8, 64), and both fin shapes start from that same point so that the
    // three pieces join without a gap.
    body.Poly({{20, 90}, {10, 76}, {8, 64}, {14, 68}, {18, 78}, {26, 88}});
    body.Poly({{8, 64}, {2, 58}, {12, 62}});
    body.Poly({{8, 64}, {7, 54}, {13, 64}});
    const float mx = 29, my = 62;
    mane.Disc(mx, my, 11);
    // Fourteen steps of 0.4488 radians go once round the head. (c, d) points outward and (-d, c)
    // lies across it, so a spike is a triangle with its base at radius 9 and its tip at 16. For i
    // = 0 that is (38, 65), (45, 62), (38, 59). The base corners lie about 9.5 from the centre,
    // inside the disc of radius 11, so no gap shows.
    for (int32_t i = 0; i < 14; ++i) {
        const float a = i * 0.4488f;
        const float c = std::cos(a), d = std::sin(a);
        mane.Poly({{mx + 9 * c - 3 * d, my + 9 * d + 3 * c}, {mx + 16 * c, my + 16 * d}, {mx + 9 * c + 3 * d, my + 9 * d - 3 * c}});
    }
    face.Ellipse(35, 62, 8, 7);
    face.Ellipse(42, 64, 5, 3.5f);
    Mask mouth(kSceneW, kSceneH);
    mouth.Rect(41, 65, 7, 2);
    // The mouth is cut from the mask before the face is painted, so what was painted earlier shows
    // through the notch.
    face.Cut(mouth);
    plinth.Paint(image, {look.a, look.aLight, look.aShade});
    body.Paint(image, {look.near, look.nearLight, look.nearShade});
    // Rows are 3 apart, so y / 3 grows by one per row and its parity staggers the scales: row 78
    // starts at x = 19, row 81 at 21. The three Has tests keep a scale away from the right and top
    // edges of the body.
    for (int32_t y = 78; y < 98; y += 3)
        for (int32_t x = 19 + (y / 3) % 2 * 2; x < 36; x += 4)
            if (body.Has(x, y) && body.Has(x + 2, y) && body.Has(x, y - 2)) Rect(image, x, y, 2, 1, look.nearShade);
    mane.Paint(image, {look.nearShade, look.near, look.nearShade});
    face.Paint(image, {look.near, look.nearLight, look.nearShade});
    Rect(image, 37, 59, 2, 2, kInk);
    Rect(image, 46, 62, 2, 1, look.nearShade);
    Mask jet(kSceneW, kSceneH);
    // The jet follows a thrown curve from the mouth at (47, 66): it rises about one pixel near t =
    // 0.16, then falls to (77, 96). The discs shrink from radius 1.4 to 0.9, and a step of 0.02
    // keeps them overlapping even where the water falls fastest.
    for (float t = 0; t <= 1.0f; t += 0.02f) jet.Disc(47 + 30 * t, 66 - 14 * t + 44 * t * t, 1.4f - 0.5f * t);
    jet.Paint(image, {look.b, look.bLight});
}

// A pine: stacked tiers narrowing to a point, on a short trunk.
void Pine(Mask& crown, Mask& trunk, float x, float ground, float height, float width) {
    const int32_t tiers = 4;
    // Tiers start 0.2 of the height apart but are 0.32 tall, so they overlap. The half width grows
    // from about 51% of its full value in the top tier to 100% in the lowest. The product with
    // 0.65f is formed before the division by tiers, which keeps that division in floating point.
    for (int32_t t = 0; t < tiers; ++t) {
        const float top = ground - height + t * height * 0.2f;
        const float half = width * (0.35f + 0.65f * (t + 1) / tiers) * 0.5f;
        crown.Poly({{x, top}, {x + half, top + height * 0.32f}, {x - half, top + height * 0.32f}});
    }
    // The lowest tier ends at 0.92 of the height and the trunk starts at 0.88, so the two overlap.
    // The extra row makes up for the fractions lost in the casts.
    trunk.Rect(static_cast<int32_t>(x) - 1, static_cast<int32_t>(ground - height * 0.12f), 2,
               static_cast<int32_t>(height * 0.12f) + 1);
}

void Forest(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        Mask crowns(kSceneW, kSceneH), trunks(kSceneW, kSceneH);
        // Pines 5 to 10 are ten pixels shorter, which opens a dip in the middle of the tree line.
        // Pick shifts the position, height and width of each pine so that the row does not look
        // regular.
        for (int32_t i = 0; i < 16; ++i) {
            const float x = i * 9.3f + Pick(i, 0, 71, 5);
            const float h = 28.0f + Pick(i, 1, 71, 24) - (i > 4 && i < 11 ? 10.0f : 0.0f);
            Pine(crowns, trunks, x, 104, h, 11 + Pick(i, 2, 71, 4));
        }
        // This band runs behind the pines' feet at row 104 and merges them into one solid wood
        // down to the bottom edge.
        crowns.Rect(0, 100, kSceneW, 20);
        crowns.Paint(image, {look.far, 0, look.farShade}, 1, 1);
        trunks.Paint(image, {look.farShade});
        return;
    }
    Mask crowns(kSceneW, kSceneH), trunks(kSceneW, kSceneH), ground(kSceneW, kSceneH);
    Pine(crowns, trunks, 8, 114, 92, 28);
    Pine(crowns, trunks, 27, 116, 58, 20);
    Pine(crowns, trunks, 118, 114, 74, 24);
    Pine(crowns, trunks, 135, 116, 98, 26);
    ground.Ground(Hills(kSceneW, 112, {2, 80, 0.5f, 1, 19, 1.0f}));
    // Near trunks go under the crowns, so the lowest tier hides their tops, and the ground is
    // painted last over their feet at rows 114 and 116.
    trunks.Paint(image, {look.b, look.bLight, look.bShade});
    crowns.Paint(image, {look.a, look.aLight, look.aShade}, 1, 2);
    // Light catching the lower edge of each tier.
    for (int32_t y = 1; y < kSceneH; ++y)
        for (int32_t x = 0; x < kSceneW; ++x)
            if (crowns.Has(x, y) && !crowns.Has(x, y + 1) && (x + y) % 3 != 0) Plot(image, x, y, look.aShade);
    ground.Paint(image, {look.near, look.nearLight, look.nearShade});
    // Toadstools and grass tufts.
    const int32_t caps[][2] = {{46, 113}, {52, 115}, {96, 114}};
    // A cap is an ellipse with everything from one row below its centre cut away, which leaves a
    // dome. It is painted after the stem and so covers the stem's top row.
    for (const auto& c : caps) {
        Rect(image, c[0], c[1], 2, 3, look.bLight);
        Mask cap(kSceneW, kSceneH);
        cap.Ellipse(c[0] + 1, c[1], 3.5f, 2.5f);
        Mask under(kSceneW, kSceneH);
        under.Rect(c[0] - 4, c[1] + 1, 10, 4);
        cap.Cut(under);
        cap.Paint(image, {look.glow});
        Plot(image, c[0], c[1] - 1, look.glowLight);
        Plot(image, c[0] + 2, c[1], look.glowLight);
    }
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t x = Pick(i, 0, 73, kSceneW), y = 114 + Pick(i, 1, 73, 4);
        Plot(image, x, y, look.nearLight);
        Plot(image, x - 1, y - 1, look.nearLight);
        Plot(image, x + 1, y - 1, look.nearLight);
    }
}

// A house with a pitched roof heavy with snow and lit windows.
void SnowyHouse(Pack::Image& image, const Look& look, int32_t x, int32_t ground, int32_t w, int32_t h) {
    Mask walls(kSceneW, kSceneH), roof(kSceneW, kSceneH);
    walls.Rect(x, ground - h, w, h);
    // The chimney shares the walls' mask and is painted before the roof, which hides its foot.
    // With x = 92, ground = 110, w = 30 and h = 20 it fills rows 76 to 85, and the slope covers it
    // from about row 82.
    walls.Rect(x + w - 8, ground - h - 14, 4, 10);  // chimney
    roof.Poly({{x - 4.0f, ground - h + 1.0f}, {x + w / 2.0f, ground - h - w * 0.45f}, {x + w + 4.0f, ground - h + 1.0f}});
    roof.Rect(x - 4, ground - h, w + 8, 2);
    walls.Paint(image, {look.b, look.bLight, look.bShade});
    // The icicles below step by 3 from x - 3, so the parity of i flips each time and their lengths
    // alternate between one and two pixels.
    roof.Paint(image, {look.near, look.nearLight, look.nearShade}, 1, 2);
    // Icicles under the eaves.
    for (int32_t i = x - 3; i < x + w + 3; i += 3) Rect(image, i, ground - h + 2, 1, 1 + (i % 2), look.nearShade);
    Rect(image, x + 3, ground - h + 5, 5, 5, look.glow);
    Rect(image, x + 4, ground - h + 6, 1, 1, look.glowLight);
    // The right window leaves the same three pixels of wall at its outer side as the left one.
    Rect(image, x + w - 8, ground - h + 5, 5, 5, look.glow);
    Rect(image, x + w / 2 - 2, ground - 8, 5, 8, look.bShade);
}

void Holidays(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        Mask hills(kSceneW, kSceneH), homes(kSceneW, kSceneH);
        const int32_t homeX[] = {10, 30, 84, 100, 122};
        // The height of each home comes from Pick. The window loop after the hills calls it with
        // the same arguments to find the same tops again, so both calls must stay alike.
        for (int32_t i = 0; i < 5; ++i) {
            const int32_t x = homeX[i], top = 76 + Pick(i, 0, 81, 6);
            homes.Rect(x, top, 10, 30);
            homes.Poly({{x - 2.0f, top + 1.0f}, {x + 5.0f, top - 6.0f}, {x + 12.0f, top + 1.0f}});
        }
        homes.Rect(58, 64, 8, 40);  // the chapel's spire
        homes.Poly({{56.0f, 65.0f}, {62.0f, 50.0f}, {68.0f, 65.0f}});
        hills.Ground(Hills(kSceneW, 94, {5, 130, 0.8f, 2, 41, 2.0f}));
        // Homes are painted before the hills, which bury their lower walls; the lit windows follow
        // last.
        homes.Paint(image, {look.farShade, look.farLight});
        hills.Paint(image, {look.far, look.farLight, look.farShade}, 2, 1);
        for (int32_t i = 0; i < 5; ++i) {
            const int32_t x = homeX[i], top = 76 + Pick(i, 0, 81, 6);
            Rect(image, x + 3, top + 5, 2, 3, look.glow);
            if (i % 2 == 0) Rect(image, x + 6, top + 9, 2, 3, look.glow);
        }
        Rect(image, 61, 68, 2, 4, look.glowLight);
        return;
    }
    SnowyHouse(image, look, 92, 110, 30, 20);
    // A lit tree and a snowman.
    Mask tree(kSceneW, kSceneH), trunk(kSceneW, kSceneH), snowman(kSceneW, kSceneH);
    Pine(tree, trunk, 24, 110, 46, 26);
    trunk.Paint(image, {look.bShade});
    tree.Paint(image, {look.a, look.aLight, look.aShade}, 1, 2);
    // The span for the lights widens as y goes down, following the tree: at y = 70 spread is 2,
    // which allows five columns around x = 24. Has then drops lights that fall in the notches
    // between tiers.
    for (int32_t i = 0; i < 22; ++i) {
        const int32_t y = 70 + i * 2 - Pick(i, 0, 83, 2);
        const int32_t spread = (y - 64) / 3;
        const int32_t x = 24 - spread + Pick(i, 1, 83, 2 * spread + 1);
        if (tree.Has(x, y)) Plot(image, x, y, i % 2 == 0 ? look.glow : look.glowLight);
    }
    Mask star(kSceneW, kSceneH);
    // Two crossed diamonds form the star around (24, 64), the tip of the tree, since its ground
    // 110 minus its height 46 is 64.
    star.Poly({{24, 60}, {26, 64}, {24, 68}, {22, 64}});
    star.Poly({{20, 64}, {24, 62}, {28, 64}, {24, 66}});
    star.Paint(image, {look.glowLight});
    snowman.Disc(62, 106, 6);
    snowman.Disc(62, 96, 4.5f);
    snowman.Paint(image, {look.near, look.nearLight, look.nearShade}, 1, 2);
    Rect(image, 59, 91, 7, 1, look.bShade);
    Rect(image, 60, 88, 5, 3, look.bShade);
    Plot(image, 61, 95, look.aShade);
    Plot(image, 63, 95, look.aShade);
    Rect(image, 64, 97, 2, 1, look.glow);
    Line(image, 56, 100, 52, 95, look.bShade);
    Line(image, 68, 100, 72, 96, look.bShade);
    // The snowy ground in front of everything.
    Mask drift(kSceneW, kSceneH);
    drift.Ground(Hills(kSceneW, 110, {2, 90, 0.0f, 1, 27, 1.0f}));
    // The drift is painted after the house, the tree and the snowman so that their feet sink into
    // the snow.
    drift.Paint(image, {look.near, look.nearLight, look.nearShade}, 1, 0);
    for (int32_t i = 0; i < 10; ++i) Rect(image, Pick(i, 0, 85, 134), 113 + Pick(i, 1, 85, 6), 5, 1, look.nearShade);
}

void Candyworld(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        Mask hills(kSceneW, kSceneH), icing(kSceneW, kSceneH), pops(kSceneW, kSceneH);
        const std::vector<float> top = Hills(kSceneW, 80, {9, 70, 0.4f, 4, 33, 1.7f});
        hills.Ground(top);
        for (int32_t x = 0; x < kSceneW; ++x) {
            const int32_t y = static_cast<int32_t>(std::lround(top[x]));
            // Columns are grouped in threes so that a drip is three pixels wide. Every fourth
            // group hangs lower: x = 0 to 2 is group 0 and gets 6 plus Pick, x = 3 to 11 gets 3,
            // and x = 12 starts the next long one.
            const int32_t drip = 3 + ((x / 3) % 4 == 0 ? 3 + Pick(x / 3, 0, 91, 5) : 0);
            icing.Rect(x, y, 1, drip);
        }
        pops.Rect(47, 52, 1, 30);
        pops.Disc(47.5f, 50, 6);
        pops.Rect(101, 60, 1, 24);
        pops.Disc(101.5f, 58, 5);
        pops.Paint(image, {look.farShade, look.farLight});
        hills.Paint(image, {look.far, 0, look.farShade}, 1, 2);
        icing.Paint(image, {look.farLight});
        return;
    }
    Mask drops(kSceneW, kSceneH), sticks(kSceneW, kSceneH), canes(kSceneW, kSceneH);
    // Gumdrop hills.
    drops.Ellipse(16, 116, 26, 18);
    drops.Ellipse(50, 120, 18, 10);
    drops.Ellipse(124, 116, 24, 22);
    drops.Ellipse(94, 120, 16, 8);
    drops.Rect(0, 114, kSceneW, 6);
    // Lollipops on white sticks.
    sticks.Rect(30, 72, 2, 30);
    sticks.Rect(110, 62, 2, 36);
    sticks.Paint(image, {look.b, look.bLight, look.bShade});
    for (const auto& pop : {std::pair<float, float>{31, 66}, std::pair<float, float>{111, 55}}) {
        Mask disc(kSceneW, kSceneH);
        disc.Disc(pop.first, pop.second, 9);
        for (int32_t y = 0; y < kSceneH; ++y)
            for (int32_t x = 0; x < kSceneW; ++x) {
                if (!disc.Has(x, y)) continue;
                const float dx = x + 0.5f - pop.first, dy = y + 0.5f - pop.second;
                // The angle as a fraction of a turn plus the distance over 7 makes the bands wind
                // outward. Straight right of the centre the tone changes at radii of about 2.3,
                // 4.7 and 7. Rounding down with floor, rather than by the cast, keeps the band
                // next to zero as wide as the others when turn is negative.
                const float turn = std::atan2(dy, dx) / 6.2831853f + std::sqrt(dx * dx + dy * dy) / 7.0f;
                Plot(image, x, y, static_cast<int32_t>(std::floor(turn * 3.0f)) % 2 == 0 ? look.a : look.bLight);
            }
    }
    // A candy cane, striped on the slant.
    canes.Rect(70, 78, 3, 32);
    // The hook is a half circle around (76, 79): it starts at (71, 79) on the stem, passes (76,
    // 74) and ends at (81, 79). The mask is then coloured pixel by pixel, and (x + y) / 3 gives
    // slanted stripes.
    for (float a = 0; a <= 3.1416f; a += 0.05f) canes.Disc(76 - 5 * std::cos(a), 79 - 5 * std::sin(a), 1.6f);
    for (int32_t y = 0; y < kSceneH; ++y)
        for (int32_t x = 0; x < kSceneW; ++x)
            if (canes.Has(x, y)) Plot(image, x, y, ((x + y) / 3) % 2 == 0 ? look.a : look.bLight);
    // The gumdrops are painted last so that they bury the feet of the sticks and the cane.
    drops.Paint(image, {look.near, look.nearLight, look.nearShade}, 2, 2);
    // Sugar sprinkles on the gumdrops.
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t x = Pick(i, 0, 93, kSceneW), y = 98 + Pick(i, 1, 93, 20);
        if (drops.Has(x, y) && drops.Has(x, y - 2)) Rect(image, x, y, 1 + i % 2, 2 - i % 2, i % 3 == 0 ? look.glow : look.nearLight);
    }
}

// The doggo park's agility hoop: a striped tyre hung in a white frame.
void Hoop(Pack::Image& image, const Look& look, int32_t x, int32_t y) {
    Mask frameMask(kSceneW, kSceneH), tyre(kSceneW, kSceneH), hole(kSceneW, kSceneH);
    // The posts always end at row 120, whatever y is: for y = 100 they start at row 87 and are 33
    // tall. The tyre is centred on x + 0.5, the exact middle between them.
    frameMask.Rect(x - 12, y - 13, 2, 120 - (y - 13));
    frameMask.Rect(x + 11, y - 13, 2, 120 - (y - 13));
    frameMask.Rect(x - 12, y - 14, 25, 2);
    frameMask.Rect(x - 14, 117, 6, 2);
    frameMask.Rect(x + 10, 117, 6, 2);
    frameMask.Line(x - 5, y - 12, x - 4, y - 8);
    frameMask.Line(x + 5, y - 12, x + 4, y - 8);
    frameMask.Paint(image, {look.b, look.bLight, look.bShade});
    tyre.Disc(x + 0.5f, y, 8.5f);
    hole.Disc(x + 0.5f, y, 5.5f);
    // The hole is cut before painting, so the scene stays visible through the tyre. The band test
    // below reads the same ring and marks just column x and row y, which gives four one-pixel
    // bands.
    tyre.Cut(hole);
    tyre.Paint(image, {look.a, look.aLight, look.aShade}, 2, 2);
    // Taped bands around the tyre.
    for (int32_t j = 0; j < kSceneH; ++j)
        for (int32_t i = 0; i < kSceneW; ++i)
            if (tyre.Has(i, j) && (std::abs(i - x) <= 0 || std::abs(j - y) <= 0)) Plot(image, i, j, look.bLight);
}

void Doggopark(Pack::Image& image, int32_t frame, const Look& look) {
    if (frame == kFar) {
        Mask trees(kSceneW, kSceneH), field(kSceneW, kSceneH);
        for (int32_t i = 0; i < 12; ++i) {
            const float x = 6 + i * 12.0f + Pick(i, 0, 97, 4);
            const float r = 6.0f + Pick(i, 1, 97, 5);
            // The centre rises with the radius, so large and small trees end near the same row: r
            // = 6 reaches down to 93.2 and r = 10 to 94. The field painted afterwards covers their
            // lower edge.
            trees.Disc(x, 92 - r * 0.8f, r);
            trees.Disc(x + r * 0.7f, 94 - r * 0.5f, r * 0.7f);
        }
        trees.Paint(image, {look.farShade, look.far});
        field.Ground(Hills(kSceneW, 94, {1.5f, 140, 0.0f}));
        field.Paint(image, {look.far, look.farLight, 0});
        // Mown stripes across the field.
        for (int32_t y = 98; y < kSceneH; y += 7) Rect(image, 0, y, kSceneW, 1, look.farLight);
        return;
    }
    // Hoops come first so that the bushes and the verge from row 116 hide their feet.
    Hoop(image, look, 44, 100);
    Hoop(image, look, 100, 100);
    // Bushes at both sides and the grass verge in front.
    Mask bushes(kSceneW, kSceneH);
    bushes.Disc(4, 106, 12);
    bushes.Disc(16, 112, 8);
    bushes.Disc(138, 104, 13);
    bushes.Disc(126, 112, 7);
    bushes.Rect(0, 116, kSceneW, 4);
    bushes.Paint(image, {look.near, look.nearLight, look.nearShade}, 2, 1);
    for (int32_t i = 0; i < 9; ++i) {
        // One pair of coordinates serves both bushes, the right one shifted by 116. Each side is
        // tested on its own because the bushes differ in shape.
        const int32_t x = Pick(i, 0, 99, 24), y = 100 + Pick(i, 1, 99, 14);
        if (bushes.Has(x, y)) Plot(image, x, y, look.glow);
        if (bushes.Has(116 + x, y)) Plot(image, 116 + x, y, look.glowLight);
    }
}

// The tones are matched to the members of Look by position, here and in the look functions below,
// so their order matters and a swap would still compile.
Look LioncityLook() {
    return {kLionBar, kWhite,    kVioletLight, kPaper, kWhite, kSilver, kLionScore,
            kPaper,   kRed,      kBlueLight,   kWhite, kBlue,  kRed,    kRedLight};
}
Look ForestLook() {
    return {kCityBar, kGreenLight, kForestBar, kMonoGreen, kMonoGreenBar, kMonoGreenDark, kGreenShade,
            kMonoGreenBar, kMonoGreenDark, kBrown, kOrange, kBrownShade, kRed, kWhite};
}
Look HolidaysLook() {
    return {kStarCloud, kHolidayScore, kHolidayBar, kHolidayCloud, kWhite, kHolidayScore, kGreenShade,
            kGreen,     kMonoGreenDark, kBrown,     kOrange,      kBrownShade, kYellow, kYellowLight};
}
Look CandyworldLook() {
    return {kBeachSky, kWhite, kBeachBar, kCandyScore, kPinkLight, kCandyCloud, kRed,
            kRedLight, kRedShade, kWhite, kWhite, kSilver, kGreen, kYellow};
}
Look DoggoparkLook() {
    return {kGreenLight, kYellowLight, kGreen, kGreenShade, kGreen, kMonoGreenDark, kRed,
            kRedLight,   kRedShade,    kWhite, kWhite,      kSilver, kPink, kYellow};
}

}  // namespace
}  // namespace scenery

ZK_SCENERY_PAIR(Lioncity)
ZK_SCENERY_PAIR(Forest)
ZK_SCENERY_PAIR(Holidays)
ZK_SCENERY_PAIR(Candyworld)
ZK_SCENERY_PAIR(Doggopark)

// A dog running right, 16 x 11, feet on the bottom row: frames 0 and 1 are
// two strides in tan with a white muzzle, frame 2 the stride of frame 0 in
// ink for sudden death.
void DoggoparkDog(Pack::Image& image, int32_t frame) {
    using namespace scenery;
    const bool dark = frame == 2;
    const uint32_t coat = dark ? kInk : kOrange, light = dark ? kDeathDark : kOrangeLight;
    const uint32_t shade = dark ? kInk : kBrown, muzzle = dark ? kInk : kPaper, eye = dark ? kRed : kInk;
    // Frame 2 falls into the same pose as frame 0; just frame 1 gathers the legs. The value also
    // lowers the tail's tip from row 1 to row 2.
    const int32_t stride = frame == 1 ? 1 : 0;
    Mask body(16, 11), ear(16, 11);
    body.Ellipse(7, 5.5f, 5, 3);      // body
    body.Ellipse(12.5f, 3.5f, 2.6f, 2.4f);  // head
    body.Rect(13, 4, 3, 2);           // snout
    body.Line(2, 4, 0, 1 + stride);   // tail
    if (stride == 0) {                // legs stretched out
        body.Line(10, 7, 12, 10);
        body.Line(9, 7, 9, 10);
        body.Line(4, 7, 2, 10);
        body.Line(5, 7, 5, 10);
    } else {                          // legs gathered under
        body.Line(9, 7, 8, 10);
        body.Line(10, 7, 10, 10);
        body.Line(4, 7, 5, 10);
        body.Line(5, 7, 6, 10);
    }
    // The ear has its own mask so that it can be painted in the shade tone over the head. In frame
    // 2 coat and shade are both ink, so it melts into the silhouette.
    ear.Rect(11, 1, 2, 3);
    ear.Rect(10, 2, 1, 2);
    body.Paint(image, {coat, light, shade});
    ear.Paint(image, {shade});
    Plot(image, 15, 4, shade);                // nose
    Rect(image, 13, 5, 2, 1, muzzle);
    Plot(image, 13, 3, eye);
}

}  // namespace art
