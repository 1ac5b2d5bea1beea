// The blades that are balls, sweets and plants: sports balls, fruit, an eye,
// candies, flowers and leaves, each on steel teeth or spikes.
#include "Pack_Image.h"
#include "art/Art_Palette.h"
#include "art/Art_Saws.h"
#include "art/Art_SawsCanvas.h"

#include <cmath>

namespace art {

namespace {

// Builds each blade in layers on a Canvas, from the bottom up: the teeth first, then the body,
// then its markings, so within a routine a later call covers an earlier one. Markings that would
// overrun the ball are painted on a second canvas and cut to the disc by OnBall; the others stay
// inside by their coordinates or by a distance test in the Fill condition. The Paint functions at
// the end hand these routines to PaintBlade, which is why they share one signature. The routines
// keep no changing state, so blades can be painted in any order.
constexpr float C = kBladeCentre;
// The radius of a ball inside its teeth.
constexpr float R = 7.0f;


// Draws what `pattern` paints over the ball's disc of radius r only.
void OnBall(Canvas& c, const Canvas& pattern, float r) {
    // The pattern is const, so the cut is made on a copy. Texels farther than r from the centre
    // are cleared before the copy is laid over the blade; otherwise the pattern's overrun would
    // cover the teeth.
    Canvas clipped = pattern;
    clipped.Fill([r](float x, float y) { return DistanceOf(x, y) > r; }, kClear);
    c.Over(clipped);
}

void DrawTennisBall(Canvas& c, int32_t) {
    // The teeth start at 5.5, inside the ball's radius of 7, so the ball drawn next hides their
    // roots and leaves no gap.
    SteelTeeth(c, 10, false, 5.5f, 9.2f);
    Ball(c, R, kYellow, kYellowLight, kOrangeLight);
    // The seam: two arcs bulging towards each other.
    Canvas seam(c.Width(), c.Height());
    // The ring centres lie 9.5 to either side, outside the ball, so just one arc of each crosses
    // it: on the middle row from 9.5 - 7.4 = 2.1 to 9.5 - 6.4 = 3.1 texels from the centre.
    seam.Ring(C - 9.5f, C, 6.4f, 7.4f, kWhite);
    seam.Ring(C + 9.5f, C, 6.4f, 7.4f, kWhite);
    OnBall(c, seam, R);
}

void DrawBasketball(Canvas& c, int32_t) {
    SteelTeeth(c, 12, true, 6.0f, 9.0f);
    Ball(c, R, kOrange, kOrangeLight, kBrown);
    Canvas lines(c.Width(), c.Height());
    // Both straight lines span the whole canvas and rely on OnBall to trim them to the ball.
    lines.Rect(10, 0, 1, 20, kBrownShade);
    lines.Rect(0, 10, 20, 1, kBrownShade);
    lines.Ring(C - 9.0f, C, 6.0f, 6.9f, kBrownShade);
    lines.Ring(C + 9.0f, C, 6.0f, 6.9f, kBrownShade);
    OnBall(c, lines, R);
}

void DrawOrange(Canvas& c, int32_t) {
    SteelTeeth(c, 10, false, 5.5f, 9.2f, 0.5f);
    Ball(c, R, kOrangeLight, kYellowLight, kOrange);
    // The pits depend on the texel's own coordinates and a fixed number, not on the frame. The
    // limit of 6 keeps them a texel inside the ball's edge, clear of its shading.
    c.Fill([](float x, float y) {
        return DistanceOf(x, y) < 6.0f && Hash(static_cast<int32_t>(x), static_cast<int32_t>(y), 5) < 0.12f;
    }, kOrange);
    c.Ellipse(12.0f, 3.6f, 2.6f, 1.4f, kGreen);
    c.Rim(kGreen, kGreenShade, 1, 1);
    c.Rect(10, 2, 1, 2, kBrown);
}

void Draw8Ball(Canvas& c, int32_t) {
    SteelTeeth(c, 12, true, 6.0f, 9.0f);
    Ball(c, R, kCharcoal, kGrey, kCharcoal);
    c.Disc(C, C, 3.3f, kWhite);
    Text3x5(c, 9, 8, "8", kInk);
}

void DrawSmiley(Canvas& c, int32_t) {
    c.Teeth(C, C, 6.0f, 9.1f, 14, 0.0f, true, kSilver);
    Ball(c, R, kYellow, kYellowLight, kOrangeLight);
    // On a canvas 20 wide, column k mirrors to 19 - k: the eyes stand at 7 and 12, and the mouth
    // runs from 6 to 13. Moving one side means moving the other to match.
    c.Rect(7, 6, 1, 3, kInk);
    c.Rect(12, 6, 1, 3, kInk);
    for (const auto& p : {Point{6, 11}, Point{7, 12}, Point{8, 13}, Point{9, 13}, Point{10, 13}, Point{11, 13},
                          Point{12, 12}, Point{13, 11}})
        c.Put(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), kInk);
}

// A football: white with black pentagons.
void DrawFootball(Canvas& c, int32_t) {
    SteelTeeth(c, 10, false, 5.5f, 9.2f);
    Ball(c, R, kWhite, kWhite, kSilver);
    Canvas patches(c.Width(), c.Height());
    patches.RegularPolygon(C, C, 2.6f, 5, -90.0f, kCharcoal);
    for (int32_t i = 0; i < 5; ++i) {
        // The half step of 36 degrees sets the outer patches between the directions of the middle
        // one's corners: -54, 18, 90, 162 and 234 degrees.
        const float a = (-90.0f + 36.0f + 72.0f * static_cast<float>(i)) * kPi / 180.0f;
        // A patch reaches 6.6 + 2.4 = 9 texels out, past the ball's 7, so it has to go through
        // OnBall.
        patches.RegularPolygon(C + 6.6f * std::cos(a), C + 6.6f * std::sin(a), 2.4f, 5, 90.0f + 72.0f * i, kCharcoal);
    }
    OnBall(c, patches, R);
}

// An eyeball whose eye looks down: the side that points down when the blade
// is unrotated.
void DrawGiantEyeball(Canvas& c, int32_t) {
    SteelTeeth(c, 12, true, 6.0f, 9.0f);
    Ball(c, R, kWhite, kWhite, kPaper);
    c.Line(4, 6, 6, 7, kRedLight);
    c.Line(6, 7, 7, 6, kRedLight);
    c.Line(15, 5, 13, 7, kRedLight);
    c.Line(9, 3, 10, 5, kRedLight);
    // The iris needs no clipping: its lowest point is 13 + 3.4 = 16.4, which is 6.4 below the
    // centre at 10 and still inside the ball.
    c.Disc(C, 13.0f, 3.4f, kBlue);
    c.Rim(kBlue, kBlueShade, 1, 1);
    c.Disc(C, 13.6f, 1.7f, kInk);
    // The glint lies within the pupil's disc, so it must be put after it.
    c.Put(9, 12, kWhite);
}

void DrawBowlingBall(Canvas& c, int32_t) {
    SteelTeeth(c, 10, true, 6.0f, 9.1f);
    Ball(c, R, kViolet, kVioletLight, kVioletShade);
    c.Fill([](float x, float y) {
        return DistanceOf(x, y) < 6.5f && Hash(static_cast<int32_t>(x), static_cast<int32_t>(y), 9) < 0.15f;
    }, kPink);
    // The finger holes follow the speckles so that no pink fleck lands in them.
    c.Disc(11.0f, 5.5f, 1.1f, kInk);
    c.Disc(14.0f, 8.0f, 1.1f, kInk);
    c.Disc(10.5f, 9.5f, 1.1f, kInk);
}

// A beach ball: six bent panels of red, blue and yellow between white ones.
void DrawBeachBall(Canvas& c, int32_t) {
    SteelTeeth(c, 10, false, 5.5f, 9.2f);
    static const uint32_t kPanels[6] = {kRed, kWhite, kBlue, kWhite, kYellow, kWhite};
    c.Fill([](float x, float y) { return DistanceOf(x, y) <= R; }, kWhite);
    // Just the even sectors are painted; the odd ones keep the white laid down before.
    for (int32_t i = 0; i < 6; i += 2) {
        c.Fill([i](float x, float y) {
            // Cuts the turn into six sectors whose borders shift with distance, which bends the
            // panels. At angle 0.5 the centre gives 6.48, sector 0, while 5 texels out gives 7.05,
            // sector 1. Adding 6, one whole turn, leaves the sector the same but keeps a negative
            // angle above zero, where the cast rounds down.
            const float a = (AngleOf(x, y) + 0.12f * DistanceOf(x, y)) / (2.0f * kPi) * 6.0f + 6.0f;
            return DistanceOf(x, y) <= R && static_cast<int32_t>(a) % 6 == i;
        }, kPanels[i]);
    }
    c.Disc(C, C, 1.6f, kWhite);
}

// A volleyball: white with curved yellow and blue panels.
void DrawVolleyball(Canvas& c, int32_t) {
    SteelTeeth(c, 14, true, 6.0f, 9.0f);
    Ball(c, R, kWhite, kWhite, kSilver);
    Canvas panels(c.Width(), c.Height());
    // All three ring centres lie outside the ball, so each shows as a single curved band across
    // it.
    panels.Ring(C + 8.0f, C - 8.0f, 7.5f, 10.0f, kYellow);
    panels.Ring(C - 9.0f, C - 2.0f, 6.5f, 9.0f, kBlue);
    panels.Ring(C + 2.0f, C + 10.0f, 6.5f, 8.5f, kBlue);
    OnBall(c, panels, R);
}

void DrawTomato(Canvas& c, int32_t) {
    SteelTeeth(c, 10, false, 5.5f, 9.2f, 0.5f);
    Ball(c, R, kRed, kRedLight, kRedShade);
    std::vector<Point> calyx;
    for (int32_t i = 0; i < 10; ++i) {
        const float a = -kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
        // Long and short radii alternate, giving a five-pointed star with its first point straight
        // up. The factor 0.7 below flattens it, as if seen from the side: the top point is at 5 -
        // 3.6 * 0.7 = 2.48.
        const float r = i % 2 == 0 ? 3.6f : 1.2f;
        calyx.push_back({C + r * std::cos(a), 5.0f + r * std::sin(a) * 0.7f});
    }
    c.Polygon(calyx, kGreen);
    c.Rim(kGreen, kGreenShade, 1, 1);
    c.Rect(10, 2, 1, 2, kGreenShade);
}

// A jawbreaker cut through: bright layers, one inside another.
void DrawJawbreaker(Canvas& c, int32_t) {
    SteelTeeth(c, 16, true, 6.5f, 9.0f);
    // The discs must go from largest to smallest, as each leaves just a ring of the one before it
    // showing.
    c.Disc(C, C, 7.2f, kPink);
    c.Disc(C, C, 5.9f, kYellow);
    c.Disc(C, C, 4.6f, kBlueLight);
    c.Disc(C, C, 3.3f, kGreenLight);
    c.Disc(C, C, 1.9f, kViolet);
    c.Fill([](float x, float y) {
        return DistanceOf(x, y) < 7.4f && Hash(static_cast<int32_t>(x), static_cast<int32_t>(y), 3) < 0.08f;
    }, kWhite);
}

// A swirl lollipop: a pink and white spiral.
void DrawSwirlyCandy(Canvas& c, int32_t) {
    SteelTeeth(c, 10, false, 5.5f, 9.2f);
    c.Fill([](float x, float y) { return DistanceOf(x, y) <= R; }, kWhite);
    c.Fill([](float x, float y) {
        // Two arms, each winding outwards: along angle 0, distance 1 gives 0.33 (pink), 2 gives
        // 0.67 (white) and 4 gives 1.33, so 0.33 again. The factor on the turn must stay a whole
        // number, or the spiral would break where the angle wraps.
        float t = AngleOf(x, y) / (2.0f * kPi) * 2.0f + DistanceOf(x, y) / 3.0f;
        // Taking off the floor, not truncating, also brings negative values into 0 to 1: -0.25
        // becomes 0.75.
        t -= std::floor(t);
        return DistanceOf(x, y) <= R && t < 0.5f;
    }, kPink);
    c.Rim(kPink, kVioletShade, 1, 1);
}

// A peppermint: twisted stripes on white, in four colours (looks 0, 2, 3, 4).
void DrawMintyDelight(Canvas& c, int32_t look) {
    // Indexed directly by look, which must therefore be 0 to 4. Entry 1 fills the gap in the
    // numbering with look 0's teal.
    static const uint32_t kStripe[5] = {kTeal, kTeal, kRed, kBlue, kViolet};
    c.Teeth(C, C, 6.0f, 9.0f, 12, 0.0f, true, kSilver);
    c.Fill([](float x, float y) { return DistanceOf(x, y) <= R; }, kWhite);
    c.Fill([](float x, float y) {
        // Eight twisted sectors, the even ones coloured, make four stripes. The count must stay
        // even, or two like sectors would meet where the angle wraps. Adding 8 keeps the value
        // positive for the cast.
        const float a = (AngleOf(x, y) - 0.2f * DistanceOf(x, y)) / (2.0f * kPi) * 8.0f + 8.0f;
        return DistanceOf(x, y) <= R - 0.5f && DistanceOf(x, y) > 1.5f && static_cast<int32_t>(a) % 2 == 0;
    }, kStripe[look]);
    c.Ring(C, C, R - 0.5f, R, kPaper);
}

// A flower: five pink petals round a yellow heart.
void DrawFlower(Canvas& c, int32_t) {
    SteelTeeth(c, 10, false, 5.0f, 9.0f, 0.5f);
    for (int32_t i = 0; i < 5; ++i) {
        const float a = -kPi / 2.0f + static_cast<float>(i) * 2.0f * kPi / 5.0f;
        // Neighbouring petals overlap, their centres being about 5.5 apart against a radius of
        // 3.2. The rims are applied once all five are down, and the heart then covers the gap left
        // in the middle.
        c.Disc(C + 4.7f * std::cos(a), C + 4.7f * std::sin(a), 3.2f, kPink);
    }
    c.Rim(kPink, kViolet, 1, 1);
    c.Rim(kPink, kPinkLight, -1, -1);
    c.Disc(C, C, 2.6f, kYellow);
    c.Rim(kYellow, kOrange, 1, 1);
}

// A daisy: many thin white petals round a yellow heart.
void DrawDaisy(Canvas& c, int32_t) {
    SteelTeeth(c, 16, false, 5.0f, 9.1f, 0.5f);
    c.Fill([](float x, float y) {
        const float a = AngleOf(x, y) / (2.0f * kPi) * 10.0f + 10.0f;
        // Distance to the nearest petal axis, in petal steps of 36 degrees. At 10 degrees it is
        // 0.28, on a petal; at 18 it is 0.5, in the gap between two.
        const float across = std::fabs(a - std::round(a));
        return DistanceOf(x, y) <= 7.8f && across < 0.32f;
    }, kWhite);
    c.Rim(kWhite, kSilver, 1, 1);
    c.Disc(C, C, 2.8f, kYellow);
    c.Rim(kYellow, kOrange, 1, 1);
}

// A four-leaf clover: heart-shaped leaves parted by ink veins, and a stem.
void DrawCloverLeaf(Canvas& c, int32_t) {
    SteelTeeth(c, 12, false, 5.0f, 9.2f);
    // The stem starts at the centre and goes first, so the leaves cover its upper end.
    c.Line(10, 10, 12, 18, kGreenShade);
    for (int32_t i = 0; i < 4; ++i) {
        const float a = kPi / 4.0f + static_cast<float>(i) * kPi / 2.0f;
        const float side = 0.5f;
        // Two lobes, half a radian to either side of the leaf's diagonal, and a triangle back to
        // the centre together form the heart.
        c.Disc(C + 4.8f * std::cos(a - side), C + 4.8f * std::sin(a - side), 2.4f, kGreen);
        c.Disc(C + 4.8f * std::cos(a + side), C + 4.8f * std::sin(a + side), 2.4f, kGreen);
        c.Polygon({{C, C},
                   {C + 5.6f * std::cos(a - 0.72f), C + 5.6f * std::sin(a - 0.72f)},
                   {C + 5.6f * std::cos(a + 0.72f), C + 5.6f * std::sin(a + 0.72f)}},
                  kGreen);
    }
    c.Rim(kGreen, kGreenShade, 1, 1);
    c.Rim(kGreen, kGreenLight, -1, -1);
    for (int32_t k = 2; k < 18; ++k) {
        // The canvas is 20 wide, so its middle falls between 9 and 10 and the vein takes both.
        // Silver, grey and clear texels are skipped, keeping the ink off the steel and the empty
        // surround.
        for (const int32_t at : {9, 10}) {
            if (c.At(at, k) != kSilver && c.At(at, k) != kGrey && c.At(at, k) != kClear) c.Put(at, k, kInk);
            if (c.At(k, at) != kSilver && c.At(k, at) != kGrey && c.At(k, at) != kClear) c.Put(k, at, kInk);
        }
    }
    c.Disc(C, C, 1.2f, kGreen);
}

// A heart-shaped Judas-tree leaf in autumn colours, point up.
void DrawJudasTreeLeaf(Canvas& c, int32_t) {
    SteelTeeth(c, 12, true, 5.0f, 9.0f);
    c.Disc(7.2f, 11.6f, 4.3f, kOrangeLight);
    c.Disc(12.8f, 11.6f, 4.3f, kOrangeLight);
    // The base, 3 to 17, is about as wide as the two discs together (2.9 to 17.1), so the sides
    // run on into the lobes without a step.
    c.Polygon({{3.0f, 10.5f}, {17.0f, 10.5f}, {10.0f, 1.6f}}, kOrangeLight);
    c.Hole(C, 16.6f, 1.4f);
    c.Rim(kOrangeLight, kOrange, 1, 1);
    c.Rim(kOrangeLight, kYellow, -1, -1);
    c.Line(10, 4, 10, 15, kOrange);
    c.Line(10, 9, 6, 7, kOrange);
    c.Line(10, 9, 14, 7, kOrange);
    c.Line(10, 12, 6, 11, kOrange);
    c.Line(10, 12, 14, 11, kOrange);
    // The stalk comes after the Hole call because it runs through the same spot.
    c.Rect(10, 15, 1, 4, kBrown);
}

}  // namespace

// Most drawing routines ignore their number, so a difference between the frames of such a blade
// can come only from PaintBlade.
void PaintSawTennisBall(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawTennisBall); }
void PaintSawBasketball(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawBasketball); }
void PaintSawOrange(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawOrange); }
void PaintSaw8Ball(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, Draw8Ball); }
void PaintSawSmiley(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawSmiley); }
void PaintSawFootball(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawFootball); }
void PaintSawGiantEyeball(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawGiantEyeball); }
void PaintSawBowlingBall(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawBowlingBall); }
void PaintSawBeachBall(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawBeachBall); }
void PaintSawVolleyball(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawVolleyball); }
void PaintSawTomato(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawTomato); }
void PaintSawJawbreaker(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawJawbreaker); }
void PaintSawSwirlyCandy(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawSwirlyCandy); }
void PaintSawMintyDelight(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawMintyDelight); }
void PaintSawFlower(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawFlower); }
void PaintSawDaisy(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawDaisy); }
void PaintSawCloverLeaf(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawCloverLeaf); }
void PaintSawJudasTreeLeaf(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawJudasTreeLeaf); }

}  // namespace art
