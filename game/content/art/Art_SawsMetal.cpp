// The blades of metal and hard things (the steel saw, the ninja star, the
// chakram, the coin, the nut ...), the sudden-death, corner, title and phantom
// panel saws, the danger box, the barrage flash and the saw trails.
#include "Pack_Image.h"
#include "art/Art_Palette.h"
#include "art/Art_Saws.h"
#include "art/Art_SawsCanvas.h"

#include <cmath>

namespace art {

namespace {

constexpr float C = kBladeCentre;


// The classic circular saw: hooked steel teeth round a bright plate, a
// grooved ring and a dark hub with the arbor hole.
void DrawSawblade(Canvas& c, int32_t) {
    c.Teeth(C, C, 6.0f, 9.2f, 10, 0.0f, true, kSilver);
    c.Disc(C, C, 6.2f, kGrey);
    c.Disc(C, C, 5.4f, kSilver);
    // A glint across the plate's upper left.
    c.Fill([](float x, float y) {
        const float d = DistanceOf(x, y);
        return d > 3.4f && d <= 5.4f && x + y < 2.0f * C - 3.0f && std::fabs(x - y) < 3.0f;
    }, kPaper);
    c.Disc(C, C, 2.6f, kCharcoal);
    c.Disc(C, C, 1.0f, kPaper);
}

void DrawNinjaStar(Canvas& c, int32_t) {
    // Four points, each with one bevelled (shaded) half.
    for (int32_t i = 0; i < 4; ++i) {
        const float a = static_cast<float>(i) * kPi / 2.0f;
        const float b = a + kPi / 4.0f;
        const Point tip{C + 10.4f * std::cos(a), C + 10.4f * std::sin(a)};
        const Point left{C + 3.0f * std::cos(a - kPi / 4.0f), C + 3.0f * std::sin(a - kPi / 4.0f)};
        const Point right{C + 3.0f * std::cos(b), C + 3.0f * std::sin(b)};
        c.Polygon({{C, C}, left, tip}, kPaper);
        c.Polygon({{C, C}, tip, right}, kGrey);
    }
    c.Disc(C, C, 2.6f, kSilver);
    c.Hole(C, C, 1.2f);
}

// A chakram: a steel ring with hooked teeth, a blue inner band and red grips.
void DrawOgRing(Canvas& c, int32_t) {
    c.Teeth(C, C, 6.8f, 9.2f, 8, 0.0f, true, kSilver);
    c.Rim(kSilver, kGrey, 1, 1);
    c.Ring(C, C, 4.2f, 5.8f, kBlue);
    c.Fill([](float x, float y) {
        const float d = DistanceOf(x, y);
        const float a = AngleOf(x, y) * 2.0f / kPi;  // quarter turns
        return d > 4.2f && d <= 6.8f && std::fabs(a - std::round(a)) < 0.15f;
    }, kRed);
    c.Hole(C, C, 4.2f);
}

// A compact disc: a silver face with rainbow sheen and a clear centre hole.
void DrawCd(Canvas& c, int32_t) {
    SteelTeeth(c, 16, true, 6.5f, 9.0f);
    c.Disc(C, C, 7.0f, kSilver);
    static const uint32_t kSheen[4] = {kBlueLight, kPinkLight, kYellowLight, kVioletLight};
    for (int32_t i = 0; i < 4; ++i) {
        c.Fill([i](float x, float y) {
            const float d = DistanceOf(x, y);
            float a = AngleOf(x, y) / (2.0f * kPi) * 8.0f + 8.0f;
            return d > 3.4f && d <= 6.3f && static_cast<int32_t>(a) % 4 == i && static_cast<int32_t>(a) % 2 == 0;
        }, kSheen[i]);
    }
    c.Ring(C, C, 2.0f, 3.4f, kPaper);
    c.Hole(C, C, 2.0f);
}

// A tyre with tread blocks round a silver rim with five spokes.
void DrawWheel(Canvas& c, int32_t) {
    c.Teeth(C, C, 7.2f, 9.1f, 10, 0.25f, false, kCharcoal);
    c.Disc(C, C, 7.4f, kCharcoal);
    c.Ring(C, C, 5.2f, 6.0f, kGrey);
    c.Fill([](float x, float y) {
        if (DistanceOf(x, y) > 5.2f) return false;
        const float a = AngleOf(x, y) / (2.0f * kPi) * 5.0f + 5.25f;
        return std::fabs(a - std::round(a)) < 0.16f;
    }, kSilver);
    c.Disc(C, C, 1.6f, kPaper);
}

// A gold coin with a milled edge and a raised star.
void DrawCoin(Canvas& c, int32_t) {
    c.Teeth(C, C, 7.6f, 9.1f, 18, 0.0f, false, kOrange);
    c.Disc(C, C, 7.8f, kYellow);
    c.Rim(kYellow, kOrange, 1, 1);
    c.Ring(C, C, 5.6f, 6.3f, kOrangeLight);
    std::vector<Point> star;
    for (int32_t i = 0; i < 10; ++i) {
        const float a = -kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
        const float r = i % 2 == 0 ? 4.6f : 2.0f;
        star.push_back({C + r * std::cos(a), C + 0.4f + r * std::sin(a)});
    }
    c.Polygon(star, kYellowLight);
    c.Rim(kYellowLight, kOrangeLight, 1, 1);
}

// A hexagon nut with spikes on its flats and a threaded hole.
void DrawNut(Canvas& c, int32_t) {
    SteelTeeth(c, 6, false, 6.0f, 9.1f, 0.5f);
    c.RegularPolygon(C, C, 8.0f, 6, 0.0f, kSilver);
    c.Rim(kSilver, kGrey, 1, 1);
    c.Rim(kSilver, kPaper, -1, -1);
    c.Ring(C, C, 3.0f, 4.2f, kGrey);
    c.Hole(C, C, 3.0f);
}

// A stop sign: a red octagon with a white border and the word, spiked at
// its corners.
void DrawStopSign(Canvas& c, int32_t) {
    c.Teeth(C, C, 7.0f, 9.3f, 8, 0.5f - 0.0625f, false, kSilver);
    c.RegularPolygon(C, C, 8.3f, 8, 22.5f, kWhite);
    c.RegularPolygon(C, C, 7.4f, 8, 22.5f, kRed);
    c.Rim(kWhite, kSilver, 1, 1);
    // S, T, a round O and P; S-T and O-P a column apart.
    static const char* kWord[5] = {"###.###.#..##.", "#....#.#.#.#.#", "###..#.#.#.##.", "..#..#.#.#.#..",
                                   "###..#..#..#.."};
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t col = 0; col < 14; ++col)
            if (kWord[row][col] == '#') c.Put(3 + col, 8 + row, kWhite);
}

// A target: red and white rings round a yellow bull's-eye.
void DrawTargetBoard(Canvas& c, int32_t) {
    SteelTeeth(c, 14, true, 6.5f, 9.0f);
    c.Disc(C, C, 7.5f, kRed);
    c.Disc(C, C, 6.0f, kWhite);
    c.Disc(C, C, 4.5f, kRed);
    c.Disc(C, C, 3.0f, kWhite);
    c.Disc(C, C, 1.6f, kYellow);
}

// A heater shield: steel rim, red field, yellow cross, spikes behind.
void DrawShield(Canvas& c, int32_t) {
    SteelTeeth(c, 10, false, 5.5f, 9.1f);
    c.Polygon({{3.0f, 3.0f}, {17.0f, 3.0f}, {17.0f, 10.5f}, {14.5f, 15.0f}, {10.0f, 18.2f}, {5.5f, 15.0f},
               {3.0f, 10.5f}},
              kSilver);
    c.Polygon({{4.6f, 4.6f}, {15.4f, 4.6f}, {15.4f, 10.2f}, {13.4f, 13.9f}, {10.0f, 16.4f}, {6.6f, 13.9f},
               {4.6f, 10.2f}},
              kRed);
    c.Rim(kRed, kRedShade, 1, 1);
    c.Rect(9, 5, 2, 10, kYellow);
    c.Rect(6, 8, 8, 2, kYellow);
}

// A gold bangle set with gems, steel studs outside.
void DrawFancyBracelet(Canvas& c, int32_t) {
    SteelTeeth(c, 8, false, 6.5f, 9.2f);
    c.Ring(C, C, 4.3f, 7.3f, kYellow);
    c.Rim(kYellow, kOrange, 1, 1);
    c.Rim(kYellow, kYellowLight, -1, -1);
    static const uint32_t kGems[3] = {kRed, kBlue, kPink};
    for (int32_t i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * kPi / 3.0f - kPi / 2.0f;
        c.Disc(C + 5.8f * std::cos(a), C + 5.8f * std::sin(a), 1.1f, kGems[i % 3]);
    }
    c.Hole(C, C, 4.3f);
}

// The earth: blue seas, green land, hooked teeth.
void DrawGlobe(Canvas& c, int32_t) {
    SteelTeeth(c, 12, true, 6.5f, 9.0f);
    Ball(c, 7.5f, kBlue, kBlueLight, kBlueShade);
    Canvas land(c.Width(), c.Height());
    land.Polygon({{4.0f, 5.0f}, {9.0f, 3.5f}, {10.5f, 6.5f}, {8.0f, 9.0f}, {8.5f, 12.0f}, {6.0f, 13.0f}, {4.5f, 9.0f}},
                 kGreen);
    land.Polygon({{12.0f, 9.0f}, {16.5f, 8.0f}, {17.5f, 12.0f}, {14.0f, 16.5f}, {12.5f, 13.0f}}, kGreen);
    land.Polygon({{11.0f, 3.0f}, {14.0f, 3.5f}, {13.0f, 5.5f}}, kGreen);
    land.Rim(kGreen, kGreenShade, 1, 1);
    land.Fill([](float x, float y) { return DistanceOf(x, y) > 7.0f; }, kClear);
    c.Over(land);
}

// A rock with a jagged edge, craters and glowing cracks.
void DrawMeteorite(Canvas& c, int32_t) {
    std::vector<Point> rock;
    for (int32_t i = 0; i < 14; ++i) {
        const float a = static_cast<float>(i) * 2.0f * kPi / 14.0f;
        const float r = i % 2 == 0 ? 9.0f : 6.3f + 0.5f * static_cast<float>(i % 3);
        rock.push_back({C + r * std::cos(a), C + r * std::sin(a)});
    }
    c.Polygon(rock, kBrown);
    c.Rim(kBrown, kBrownShade, 1, 1);
    c.Rim(kBrown, kSkinShade, -1, -1);
    c.Disc(7.0f, 8.0f, 1.8f, kBrownShade);
    c.Disc(13.0f, 12.5f, 1.5f, kBrownShade);
    c.Disc(12.0f, 6.0f, 1.0f, kBrownShade);
    c.Line(5, 12, 9, 14, kOrangeLight);
    c.Line(9, 14, 10, 11, kOrangeLight);
    c.Line(11, 9, 15, 8, kOrange);
}

// The sudden-death blade: long red spikes round a red hub.
void DrawSuddenDeath(Canvas& c, int32_t) {
    c.Teeth(C, C, 4.0f, 9.3f, 8, 0.0f, false, kRed);
    c.Rim(kRed, kRedShade, 1, 1);
    c.Rim(kRed, kRedLight, -1, -1);
    c.Disc(C, C, 4.0f, kRedShade);
    c.Disc(C, C, 2.8f, kRed);
    c.Disc(C, C, 1.2f, kRedLight);
}

// The corner saw: a hazard-striped plate on big hooked teeth.
void DrawCornerSaw(Canvas& c, int32_t) {
    SteelTeeth(c, 6, true, 5.5f, 9.3f);
    c.Disc(C, C, 6.0f, kYellow);
    c.Fill([](float x, float y) {
        return DistanceOf(x, y) <= 6.0f && static_cast<int32_t>(std::floor((x + y) / 3.0f)) % 2 == 0;
    }, kCharcoal);
    c.Ring(C, C, 5.2f, 6.0f, kOrange);
    c.Disc(C, C, 2.4f, kCharcoal);
    c.Disc(C, C, 1.2f, kRed);
}

// The title screen's saw: the classic blade with the game's red hub.
void DrawTitleSaw(Canvas& c, int32_t look) {
    DrawSawblade(c, look);
    c.Disc(C, C, 2.6f, kRed);
    c.Disc(C, C, 1.0f, kRedLight);
}

// The phantom mode's blade: the classic blade in the phantom's violets.
void DrawPhantomPanelSaw(Canvas& c, int32_t look) {
    DrawSawblade(c, look);
    c.Replace(kPaper, kWhite);
    c.Replace(kSilver, kVioletLight);
    c.Replace(kGrey, kViolet);
    c.Replace(kCharcoal, kVioletShade);
}

// A saw's fading image: a toothed silhouette, flat with a lighter centre.
void PaintTrail(Pack::Image& image, uint32_t body, uint32_t centre) {
    Canvas c(image.width, image.height);
    c.Teeth(C, C, 6.0f, 9.0f, 12, 0.0f, true, body);
    c.Disc(C, C, 4.0f, centre);
    c.CopyTo(image);
}

}  // namespace

void PaintSawSawblade(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawSawblade); }
void PaintSawNinjaStar(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawNinjaStar); }
void PaintSawOgRing(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawOgRing); }
void PaintSawCd(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawCd); }
void PaintSawWheel(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawWheel); }
void PaintSawCoin(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawCoin); }
void PaintSawNut(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawNut); }
void PaintSawStopSign(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawStopSign); }
void PaintSawTargetBoard(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawTargetBoard); }
void PaintSawShield(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawShield); }
void PaintSawFancyBracelet(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawFancyBracelet); }
void PaintSawGlobe(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawGlobe); }
void PaintSawMeteorite(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawMeteorite); }
void PaintSawSuddenDeath(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawSuddenDeath); }
void PaintCornerSaw(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawCornerSaw); }
void PaintTitleSaw(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawTitleSaw); }
void PaintSawPhantomPanel(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawPhantomPanelSaw); }

void PaintSawDangerBox(Pack::Image& image, int32_t) {
    // The centred 12 x 12 box the sprite's collision box is set to.
    Canvas c(image.width, image.height);
    c.Rect(4, 4, 12, 12, kRed);
    c.Rect(5, 5, 10, 10, kClear);
    c.CopyTo(image);
}

void PaintSawBarrageFlash(Pack::Image& image, int32_t frame) {
    // A white flash the size of the blade that opens into a ring, breaks
    // into sparks and is gone on the last frame.
    Canvas c(image.width, image.height);
    switch (frame) {
        case 0: c.Disc(C, C, 9.2f, kWhite); break;
        case 1:
            c.Disc(C, C, 9.2f, kWhite);
            c.Disc(C, C, 4.0f, kPaper);
            break;
        case 2: c.Ring(C, C, 5.5f, 9.2f, kWhite); break;
        case 3: c.Ring(C, C, 7.5f, 9.4f, kWhite); break;
        case 4:
            for (int32_t i = 0; i < 8; ++i) {
                const float a = static_cast<float>(i) * kPi / 4.0f;
                c.Disc(C + 8.3f * std::cos(a), C + 8.3f * std::sin(a), 0.8f, kWhite);
            }
            break;
        default: break;
    }
    c.CopyTo(image);
}

void PaintSawTrail(Pack::Image& image, int32_t) { PaintTrail(image, kGreenLight, kGreenPale); }
void PaintSawRedTrail(Pack::Image& image, int32_t) { PaintTrail(image, kRed, kRedLight); }

}  // namespace art
