// The blades that are food: doughnuts, cookies, pizza, toast, a rice ball, a
// toadstool, an egg and the kueh of the hawker stalls, each on steel teeth or
// spikes.
#include "Pack_Image.h"
#include "art/Art_Palette.h"
#include "art/Art_Saws.h"
#include "art/Art_SawsCanvas.h"

#include <cmath>

namespace art {

namespace {

constexpr float C = kBladeCentre;


// Sprinkles: single pixels of the colours, where the canvas shows `on`.
void Sprinkle(Canvas& c, uint32_t on, std::initializer_list<uint32_t> colours, int32_t seed, float density) {
    const std::vector<uint32_t> pick(colours);
    for (int32_t y = 0; y < c.Height(); ++y) {
        for (int32_t x = 0; x < c.Width(); ++x) {
            if (c.At(x, y) != on || Hash(x, y, seed) >= density) continue;
            c.Put(x, y, pick[static_cast<size_t>(Hash(y, x, seed + 1) * pick.size())]);
        }
    }
}

// A ring-shaped doughnut body with a wavy icing; the hole is left clear.
void Doughnut(Canvas& c, uint32_t icing) {
    c.Disc(C, C, 7.4f, kSkin);
    c.Rim(kSkin, kSkinShade, 1, 1);
    c.Fill([](float x, float y) {
        const float d = DistanceOf(x, y), a = AngleOf(x, y);
        return d <= 6.1f + 0.6f * std::sin(7.0f * a) && d > 3.9f + 0.4f * std::sin(5.0f * a + 1.0f);
    }, icing);
    c.Hole(C, C, 3.0f);
}

void DrawDonut(Canvas& c, int32_t) {
    SteelTeeth(c, 10, false, 5.5f, 9.2f);
    Doughnut(c, kPink);
    c.Rim(kPink, kPinkLight, -1, -1);
    Sprinkle(c, kPink, {kYellow, kBlueLight, kWhite}, 11, 0.2f);
}

// A chocolate doughnut with a white drizzle and bright sprinkles.
void DrawFancyDonut(Canvas& c, int32_t) {
    c.Teeth(C, C, 6.0f, 9.2f, 10, 0.0f, true, kSilver);
    Doughnut(c, kBrown);
    c.Rim(kBrown, kBrownShade, 1, 1);
    for (int32_t x = 3; x < 17; ++x) {
        const int32_t y = 4 + ((x / 2) % 2 == 0 ? x % 2 : 1 - x % 2) * 2 + (x * 3) / 4;
        if (c.At(x, y) == kBrown || c.At(x, y) == kBrownShade) c.Put(x, y, kWhite);
        const int32_t y2 = 19 - y + 1;
        if (c.At(x, y2) == kBrown || c.At(x, y2) == kBrownShade) c.Put(x, y2, kWhite);
    }
    Sprinkle(c, kBrown, {kPink, kYellow, kBlueLight, kGreenLight}, 23, 0.16f);
}

// A ring of eight dough balls, glazed pink, chocolate or honey (looks 0, 2, 3).
void DrawMochiDonut(Canvas& c, int32_t look) {
    static const uint32_t kBase[4] = {kPink, kPink, kBrown, kYellow};
    static const uint32_t kLight[4] = {kPinkLight, kPinkLight, kOrange, kYellowLight};
    static const uint32_t kShade[4] = {kViolet, kViolet, kBrownShade, kOrange};
    SteelTeeth(c, 16, false, 6.0f, 9.2f);
    for (int32_t i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * kPi / 4.0f + kPi / 8.0f;
        Canvas ball(c.Width(), c.Height());
        ball.Disc(C + 5.0f * std::cos(a), C + 5.0f * std::sin(a), 2.5f, kBase[look]);
        ball.Rim(kBase[look], kShade[look], 1, 1);
        ball.Rim(kBase[look], kLight[look], -1, -1);
        c.Over(ball);
    }
    c.Hole(C, C, 2.6f);
}

// A round cookie baked in a checkerboard of chocolate and vanilla.
void DrawCheckerboardCookie(Canvas& c, int32_t) {
    SteelTeeth(c, 10, false, 5.5f, 9.2f, 0.5f);
    c.Fill([](float x, float y) {
        return DistanceOf(x, y) <= 7.0f && (static_cast<int32_t>(x / 3.0f) + static_cast<int32_t>(y / 3.0f)) % 2 == 0;
    }, kBrownShade);
    c.Fill([](float x, float y) {
        return DistanceOf(x, y) <= 7.0f && (static_cast<int32_t>(x / 3.0f) + static_cast<int32_t>(y / 3.0f)) % 2 == 1;
    }, kPaper);
    c.Ring(C, C, 6.3f, 7.0f, kBrown);
}

// A crinkle-edged butter cookie with a glacé cherry.
void DrawCherryCookie(Canvas& c, int32_t) {
    c.Teeth(C, C, 6.0f, 9.1f, 12, 0.0f, true, kSilver);
    c.Fill([](float x, float y) { return DistanceOf(x, y) <= 6.9f + 0.6f * std::cos(10.0f * AngleOf(x, y)); }, kSkin);
    c.Rim(kSkin, kSkinShade, 1, 1);
    c.Ring(C, C, 4.0f, 4.6f, kSkinShade);
    c.Disc(C, C, 2.5f, kRed);
    c.Rim(kRed, kRedShade, 1, 1);
    c.Put(9, 9, kRedLight);
}

// A pizza: crust, sauce, cheese, pepperoni and the cuts.
void DrawPizza(Canvas& c, int32_t) {
    c.Teeth(C, C, 6.0f, 9.2f, 12, 0.0f, true, kSilver);
    c.Disc(C, C, 7.6f, kOrangeLight);
    c.Rim(kOrangeLight, kOrange, 1, 1);
    c.Disc(C, C, 6.1f, kRed);
    c.Fill([](float x, float y) {
        return DistanceOf(x, y) <= 5.3f + 0.7f * Hash(static_cast<int32_t>(x), static_cast<int32_t>(y), 4);
    }, kYellow);
    for (const Point p : {Point{7.0f, 7.5f}, Point{13.0f, 8.0f}, Point{9.5f, 13.0f}, Point{13.5f, 12.5f},
                          Point{6.5f, 11.5f}})
        c.Disc(p.x, p.y, 1.25f, kRed);
    c.Rim(kRed, kRedShade, 1, 1);
    c.Fill([](float x, float y) {
        const float a = AngleOf(x, y) / kPi * 3.0f + 3.0f;  // six slices
        return DistanceOf(x, y) <= 6.1f && std::fabs(a - std::round(a)) * DistanceOf(x, y) < 0.45f;
    }, kOrange);
}

// A slice of toast with a pat of butter.
void DrawToast(Canvas& c, int32_t) {
    SteelTeeth(c, 10, false, 5.5f, 9.2f);
    c.Rect(3, 7, 14, 10, kBrown);
    c.Disc(6.5f, 6.5f, 3.5f, kBrown);
    c.Disc(13.5f, 6.5f, 3.5f, kBrown);
    c.Rect(5, 8, 10, 8, kSkin);
    c.Disc(6.5f, 6.8f, 2.1f, kSkin);
    c.Disc(13.5f, 6.8f, 2.1f, kSkin);
    c.Rect(5, 7, 10, 2, kSkin);
    c.Rim(kSkin, kYellowLight, -1, -1);
    c.Rect(8, 10, 4, 3, kYellowLight);
    c.Rect(8, 12, 4, 1, kYellow);
}

// An onigiri: a rounded triangle of rice with a band of seaweed.
void DrawRiceBall(Canvas& c, int32_t) {
    SteelTeeth(c, 10, false, 5.5f, 9.2f, 0.5f);
    Canvas rice(c.Width(), c.Height());
    rice.Polygon({{10.0f, 2.2f}, {17.6f, 15.6f}, {2.4f, 15.6f}}, kWhite);
    rice.Disc(C, 10.8f, 6.4f, kWhite);
    rice.Rim(kWhite, kPaper, 1, 1);
    Canvas nori(c.Width(), c.Height());
    nori.Rect(7, 11, 6, 7, kCharcoal);
    nori.Rect(7, 11, 1, 7, kGrey);
    rice.Inlay(nori);
    c.Over(rice);
    c.Put(8, 7, kPaper);
    c.Put(12, 8, kPaper);
}

// A toadstool: a red cap with white spots over a pale stem.
void DrawToadstool(Canvas& c, int32_t) {
    SteelTeeth(c, 10, false, 5.5f, 9.2f);
    c.Rect(7, 10, 6, 8, kPaper);
    c.Rect(12, 10, 1, 8, kSilver);
    c.Fill([](float x, float y) {
        const float u = (x - C) / 8.6f, v = (y - 10.5f) / 7.8f;
        return y <= 10.5f && u * u + v * v <= 1.0f;
    }, kRed);
    c.Rim(kRed, kRedShade, 1, 1);
    c.Rect(3, 10, 14, 1, kRedShade);
    c.Disc(6.5f, 6.5f, 1.3f, kWhite);
    c.Disc(12.5f, 5.0f, 1.6f, kWhite);
    c.Disc(14.5f, 8.8f, 0.9f, kWhite);
    c.Disc(9.5f, 8.5f, 0.9f, kWhite);
}

// A fried egg, sunny side up.
void DrawSunnySideUp(Canvas& c, int32_t) {
    c.Teeth(C, C, 6.0f, 9.2f, 12, 0.0f, true, kSilver);
    c.Disc(8.0f, 9.0f, 5.2f, kWhite);
    c.Disc(12.0f, 11.0f, 5.4f, kWhite);
    c.Disc(10.0f, 12.6f, 4.8f, kWhite);
    c.Disc(12.0f, 7.0f, 4.0f, kWhite);
    c.Rim(kWhite, kPaper, 1, 1);
    c.Disc(9.5f, 9.5f, 2.9f, kYellow);
    c.Rim(kYellow, kOrange, 1, 1);
    c.Put(8, 8, kYellowLight);
}

// A curry puff: a golden half-moon with a crimped curved edge; spikes stick
// out above its flat side.
void DrawCurryPuff(Canvas& c, int32_t) {
    c.Teeth(C, C, 5.0f, 9.2f, 10, 0.5f, false, kSilver);
    c.Rim(kSilver, kGrey, 1, 1);
    c.Fill([](float x, float y) {
        return y >= 7.0f && DistanceOf(x, y + 3.0f) <= 8.7f && std::fabs(x - C) <= 8.6f;
    }, kOrange);
    c.Fill([](float x, float y) {
        const float d = DistanceOf(x, y + 3.0f);
        const float a = AngleOf(x, y + 3.0f) / kPi * 12.0f;
        return y >= 7.0f && d <= 7.4f + 0.7f * std::fabs(a - std::round(a)) * 2.0f - 0.7f && std::fabs(x - C) <= 7.4f;
    }, kOrangeLight);
    c.Rim(kOrangeLight, kYellow, -1, -1);
    c.Put(7, 11, kOrange);
    c.Put(11, 12, kOrange);
    c.Put(13, 10, kOrange);
}

// A ketupat: a diamond of woven palm leaf, spiked at its corners' sides.
void DrawKetupat(Canvas& c, int32_t) {
    SteelTeeth(c, 4, false, 4.0f, 9.3f, 0.0f);
    c.Polygon({{10.0f, 1.6f}, {18.4f, 10.0f}, {10.0f, 18.4f}, {1.6f, 10.0f}}, kGreen);
    c.Fill([](float x, float y) {
        const int32_t u = static_cast<int32_t>(std::floor((x - y + 40.0f) / 3.0f));
        const int32_t v = static_cast<int32_t>(std::floor((x + y) / 3.0f));
        return std::fabs(x - C) + std::fabs(y - C) <= 8.4f && (u + v) % 2 == 0;
    }, kYellowLight);
    c.Rim(kGreen, kGreenShade, 1, 1);
}

// Yi bua: a round white kueh with a red mark on a square of banana leaf.
void DrawYiBua(Canvas& c, int32_t) {
    SteelTeeth(c, 8, false, 5.5f, 9.3f, 0.5f);
    c.Rect(3, 3, 14, 14, kGreen);
    c.Put(3, 3, kClear);
    c.Put(16, 3, kClear);
    c.Put(3, 16, kClear);
    c.Put(16, 16, kClear);
    c.Rim(kGreen, kGreenShade, 1, 1);
    c.Line(4, 4, 15, 15, kGreenLight);
    c.Disc(C, C, 5.2f, kWhite);
    c.Rim(kWhite, kPaper, 1, 1);
    c.Rim(kWhite, kPaper, 1, 0);
    c.Disc(C, C, 1.3f, kRed);
}

// Kueh lapis: a square of bright layers.
void DrawKueLapis(Canvas& c, int32_t) {
    SteelTeeth(c, 8, false, 6.0f, 9.3f, 0.5f);
    static const uint32_t kLayers[4] = {kRed, kPaper, kPink, kBlueLight};
    for (int32_t row = 0; row < 13; ++row) c.Rect(4, 4 + row, 12, 1, kLayers[(row / 2) % 4]);
    c.Rect(15, 4, 1, 13, kClear);
    c.Rect(4, 4, 11, 1, kRedLight);
}

}  // namespace

void PaintSawDonut(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawDonut); }
void PaintSawFancyDonut(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawFancyDonut); }
void PaintSawMochiDonut(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawMochiDonut); }
void PaintSawCheckerboardCookie(Pack::Image& image, int32_t frame) {
    PaintBlade(image, frame, DrawCheckerboardCookie);
}
void PaintSawCherryCookie(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawCherryCookie); }
void PaintSawPizza(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawPizza); }
void PaintSawToast(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawToast); }
void PaintSawRiceBall(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawRiceBall); }
void PaintSawToadstool(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawToadstool); }
void PaintSawSunnySideUp(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawSunnySideUp); }
void PaintSawCurryPuff(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawCurryPuff); }
void PaintSawKetupat(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawKetupat); }
void PaintSawYiBua(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawYiBua); }
void PaintSawKueLapis(Pack::Image& image, int32_t frame) { PaintBlade(image, frame, DrawKueLapis); }

}  // namespace art
