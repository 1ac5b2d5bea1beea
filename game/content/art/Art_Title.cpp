// The title art (the ZENTRIK wordmark, the running saw bar under it, the
// arcade badge) and the splash logo.
#include "art/Art_Title.h"
#include "art/Art_InterfaceDraw.h"
#include "art/Art_Palette.h"

#include <cmath>
#include <string_view>

namespace art {

using namespace ui;

void Wordmark(Pack::Image& image, const WordmarkStyle& style, int32_t x, int32_t y) {
    const int32_t b = style.block;
    // Letters in bold blocks, then slanted row by row about their baseline.
    Pack::Image upright(image.width, image.height);
    int32_t pen = x;
    for (char c : std::string_view("ZENTRIK")) {
        for (int32_t row = 0; row < 7; ++row)
            for (int32_t column = 0; column < 5; ++column)
                if (Glyph(c, column, row))
                    Rect(upright, pen + column * b - style.bold, y + row * b - style.bold, b + 2 * style.bold,
                         b + 2 * style.bold, style.face);
        pen += 6 * b;
    }
    Pack::Image letters(image.width, image.height);
    const int32_t baseline = y + 7 * b + style.bold;
    for (int32_t row = 0; row < image.height; ++row) {
        const auto shift = static_cast<int32_t>(std::lround(static_cast<float>(baseline - row) * style.slant));
        for (int32_t col = 0; col < image.width; ++col)
            if (Opaque(upright, col, row)) Plot(letters, col + shift, row, style.face);
    }
    // The extrusion below, its lower half in the darker tone.
    for (int32_t d = style.depth; d >= 1; --d) {
        const uint32_t side = d > style.depth / 2 ? style.sideShade : style.side;
        for (int32_t row = 0; row < image.height; ++row)
            for (int32_t col = 0; col < image.width; ++col)
                if (Opaque(letters, col, row)) Plot(image, col, row + d, side);
    }
    VerticalTones(letters, style.face, style.light, style.shade, style.toneDepth);
    Blit(image, letters, 0, 0);
    Outline(image, kInk, true, style.outline);
}

int32_t WordmarkWidth(const WordmarkStyle& style) {
    return TextWidth("ZENTRIK", style.block) + 2 * style.bold +
           static_cast<int32_t>(std::lround(static_cast<float>(7 * style.block + 2 * style.bold) * style.slant));
}

namespace {

constexpr int32_t kFine = 3;  // texels per room unit of the title art

// Teeth run along the bar's lower edge, moving right by this many texels
// per frame; the period is a whole number of steps, so the loop is seamless.
constexpr int32_t kToothPeriod = 24, kToothStep = 4;

}  // namespace

// The wordmark, its baseline at the origin, centred on it.
void PaintTitleUpper(Pack::Image& image, int32_t) {
    const WordmarkStyle style{.block = 10 * kFine / 3, .bold = 3, .slant = 0.22f, .depth = 10, .outline = 3,
                              .toneDepth = 4};
    const int32_t x = (image.width - WordmarkWidth(style)) / 2 + style.bold;
    Wordmark(image, style, x, image.height - 7 * style.block - style.depth - style.outline - 2);
}

// A steel bar with saw teeth running along its lower edge.
void PaintTitleLower(Pack::Image& image, int32_t frame) {
    const int32_t w = image.width, barTop = 4 * kFine, barH = 5 * kFine;
    const int32_t left = 4 * kFine, right = w - 4 * kFine;
    const int32_t phase = (frame * kToothStep) % kToothPeriod;
    // Teeth first, hanging below the bar, leaning the way they run.
    Pack::Image teeth(w, image.height);
    for (int32_t x = left - kToothPeriod + phase; x < right; x += kToothPeriod) {
        const auto fx = static_cast<float>(x), top = static_cast<float>(barTop + barH - 1);
        ConvexPolygon(teeth, {{fx, top}, {fx + 16, top}, {fx + 19, top + 11}}, kWhite);
    }
    VerticalTones(teeth, kWhite, kWhite, kSilver, 2);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = left; x < right; ++x) Plot(image, x, y, Get(teeth, x, y));
    RoundRect(image, left - 2 * kFine, barTop, right - left + 4 * kFine, barH, 6.0f, kSilver);
    VerticalTones(image, kSilver, kWhite, kGrey, 2);
    // A red groove along the bar with the chain's links running in it, and a
    // bolt at each end.
    Rect(image, left, barTop + 6, right - left, 4, kRedShade);
    for (int32_t x = left - kToothPeriod + phase; x < right; x += kToothPeriod)
        for (int32_t i = 0; i < 10; ++i)
            if (x + i >= left && x + i < right) Rect(image, x + i, barTop + 7, 1, 2, i < 2 ? kRedLight : kRed);
    for (const int32_t bx : {left - kFine, right + kFine - 1}) {
        Disc(image, static_cast<float>(bx), static_cast<float>(barTop + 7), 4.0f, kCharcoal);
        Disc(image, static_cast<float>(bx) - 1, static_cast<float>(barTop + 6), 1.5f, kSilver);
    }
    Outline(image, kInk, true, kFine);
}

// A red starburst with a joystick, above the title's right end.
void PaintTitleBadge(Pack::Image& image, int32_t) {
    const float c = static_cast<float>(image.width) / 2, outer = c - 4, inner = outer * 0.78f;
    constexpr int32_t kPoints = 12;
    for (int32_t k = 0; k < kPoints; ++k) {
        const float a = static_cast<float>(k) * 2 * kPi / kPoints, h = kPi / kPoints;
        ConvexPolygon(image,
                {{c, c},
                 {c + inner * std::cos(a - h), c + inner * std::sin(a - h)},
                 {c + outer * std::cos(a), c + outer * std::sin(a)},
                 {c + inner * std::cos(a + h), c + inner * std::sin(a + h)}},
                kRed);
    }
    Disc(image, c, c, inner, kRed);
    VerticalTones(image, kRed, kRedLight, kRedShade, 3);
    Disc(image, c, c, inner * 0.72f, kYellow);
    VerticalTones(image, kYellow, kYellowLight, kOrange, 3);
    // The joystick: a base, a shaft and a ball.
    const float s = inner / 12;
    RoundRect(image, static_cast<int32_t>(c - 6 * s), static_cast<int32_t>(c + 2 * s), static_cast<int32_t>(12 * s),
              static_cast<int32_t>(4 * s), 2 * s, kCharcoal);
    Rect(image, static_cast<int32_t>(c - s), static_cast<int32_t>(c - 4 * s), static_cast<int32_t>(2 * s),
         static_cast<int32_t>(7 * s), kGrey);
    Disc(image, c, c - 5 * s, 3 * s, kRed);
    Disc(image, c - s, c - 6 * s, s, kRedLight);
    Outline(image, kInk, true, kFine);
}

// A blade with a Z on it above the name, for a black screen.
void PaintSplashLogo(Pack::Image& image, int32_t) {
    const float cx = static_cast<float>(image.width) / 2, cy = 23;
    for (int32_t k = 0; k < 12; ++k) {
        const float a = static_cast<float>(k) * kPi / 6;
        ConvexPolygon(image,
                {{cx, cy}, {cx + 16 * std::cos(a - 0.3f), cy + 16 * std::sin(a - 0.3f)},
                 {cx + 21 * std::cos(a), cy + 21 * std::sin(a)}},
                kRed);
    }
    Disc(image, cx, cy, 17, kRed);
    VerticalTones(image, kRed, kRedLight, kRedShade, 2);
    Disc(image, cx, cy, 12, kInk);
    Letter(image, 'Z', static_cast<int32_t>(cx) - 5, static_cast<int32_t>(cy) - 7, 2, kPaper);
    Rect(image, static_cast<int32_t>(cx) - 5, static_cast<int32_t>(cy) - 7, 10, 1, kWhite);
    const WordmarkStyle name{.block = 2, .bold = 0, .slant = 0.0f, .depth = 2, .outline = 1, .toneDepth = 1,
                             .face = kPaper, .light = kWhite, .shade = kSilver, .side = kRedShade,
                             .sideShade = kRedShade};
    Wordmark(image, name, (image.width - WordmarkWidth(name)) / 2, image.height - 19);
}

}  // namespace art
