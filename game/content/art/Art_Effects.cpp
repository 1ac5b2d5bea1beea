// The effect objects' sprites: bursts, dust, rings, sparks, puffs and the
// hype mode's flames and orbs. One-shot effects grow and fade over their
// frames and end clear or nearly so; floor effects stand on their bottom
// edge.
#include "Pack_Image.h"
#include "art/Art_Effects.h"
#include "art/Art_Palette.h"
#include "art/Art_SawsCanvas.h"

#include <cmath>

namespace art {

namespace {


float Centre(int32_t size) { return static_cast<float>(size) / 2.0f; }

// Short rays from radius r0 to r1 at n evenly turned angles.
void Rays(Canvas& c, float cx, float cy, float r0, float r1, int32_t n, float turn, uint32_t colour) {
    for (int32_t i = 0; i < n; ++i) {
        const float a = (static_cast<float>(i) + turn) * 2.0f * kPi / static_cast<float>(n);
        c.Line(static_cast<int32_t>(cx + r0 * std::cos(a)), static_cast<int32_t>(cy + r0 * std::sin(a)),
               static_cast<int32_t>(cx + r1 * std::cos(a)), static_cast<int32_t>(cy + r1 * std::sin(a)), colour);
    }
}

// A four-point star: a plus of arms `arm` long, its centre in `core`.
void Sparkle(Canvas& c, int32_t x, int32_t y, int32_t arm, uint32_t colour, uint32_t core) {
    c.Rect(x - arm, y, 2 * arm + 1, 1, colour);
    c.Rect(x, y - arm, 1, 2 * arm + 1, colour);
    c.Put(x, y, core);
}

// A soft puff: a disc with a shade rim below and a light rim above.
void Puff(Canvas& c, float x, float y, float r, uint32_t base, uint32_t light, uint32_t shade) {
    if (r <= 0.3f) return;
    Canvas p(c.Width(), c.Height());
    p.Disc(x, y, r, base);
    p.Rim(base, shade, 0, 1);
    p.Rim(base, light, 0, -1);
    c.Over(p);
}

// The landing dust: puffs rolling away along the floor (towards +x), on a
// canvas whose bottom row stays clear.
void LandDust(Canvas& c, int32_t frame) {
    const float f = static_cast<float>(frame);
    const float floor = static_cast<float>(c.Height()) - 1.0f;
    const float r1 = 3.4f - 0.45f * f, r2 = 2.4f - 0.35f * f;
    Puff(c, 7.0f + 1.3f * f, floor - r1, r1, kWhite, kWhite, kSilver);
    Puff(c, 11.5f + 1.6f * f, floor - r2 - 0.4f * f, r2, kWhite, kWhite, kSilver);
    if (frame < 4) Puff(c, 4.0f + 0.6f * f, floor - 1.6f, 1.8f - 0.4f * f, kWhite, kWhite, kSilver);
}

}  // namespace

void PaintFxBurst(Pack::Image& image, int32_t frame) {
    // A flash that opens into a ring of rays and breaks apart.
    Canvas c(image.width, image.height);
    const float m = Centre(image.width);
    switch (frame) {
        case 0: c.Disc(m, m, 4.5f, kWhite); break;
        case 1:
            c.Disc(m, m, 6.5f, kWhite);
            c.Hole(m, m, 2.5f);
            Rays(c, m, m, 7.0f, 10.0f, 8, 0.0f, kWhite);
            break;
        case 2:
            c.Ring(m, m, 6.5f, 8.5f, kWhite);
            Rays(c, m, m, 9.0f, 11.5f, 8, 0.0f, kWhite);
            break;
        case 3:
            c.Ring(m, m, 8.8f, 10.0f, kWhite);
            Rays(c, m, m, 10.5f, 11.5f, 8, 0.0f, kWhite);
            break;
        case 4:
            c.Fill([m](float x, float y) {
                const float d = std::sqrt((x - m) * (x - m) + (y - m) * (y - m));
                const float a = std::atan2(y - m, x - m) / (2.0f * kPi) * 16.0f + 16.0f;
                return d > 10.0f && d <= 11.0f && static_cast<int32_t>(a) % 2 == 0;
            }, kWhite);
            break;
        default:
            for (int32_t i = 0; i < 8; ++i) {
                const float a = (static_cast<float>(i) + 0.5f) * kPi / 4.0f;
                c.Put(static_cast<int32_t>(m + 11.0f * std::cos(a)), static_cast<int32_t>(m + 11.0f * std::sin(a)),
                      kWhite);
            }
            break;
    }
    c.CopyTo(image);
}

void PaintFxLand(Pack::Image& image, int32_t frame) {
    Canvas c(image.width, image.height);
    LandDust(c, frame);
    c.CopyTo(image);
}

void PaintFxLandShadow(Pack::Image& image, int32_t frame) {
    // The landing dust grown by a texel, flat white: the coloured copy
    // drawn larger under it.
    Canvas c(image.width, image.height);
    LandDust(c, frame);
    c.Outline(kWhite, true);
    c.Flatten(kWhite);
    c.CopyTo(image);
}

void PaintFxSmoke(Pack::Image& image, int32_t frame) {
    // Each frame one puff of a different shape (a puff picks one at random).
    Canvas c(image.width, image.height);
    switch (frame) {
        case 0:
            Puff(c, 5.0f, 6.5f, 3.4f, kSilver, kPaper, kGrey);
            Puff(c, 8.0f, 5.5f, 2.6f, kSilver, kPaper, kGrey);
            break;
        case 1:
            Puff(c, 6.0f, 6.0f, 4.2f, kSilver, kPaper, kGrey);
            Puff(c, 8.5f, 8.5f, 1.8f, kSilver, kPaper, kGrey);
            break;
        case 2:
            Puff(c, 4.5f, 5.0f, 2.6f, kSilver, kPaper, kGrey);
            Puff(c, 7.5f, 7.0f, 3.2f, kSilver, kPaper, kGrey);
            Puff(c, 8.5f, 3.5f, 1.6f, kSilver, kPaper, kGrey);
            break;
        default:
            Puff(c, 6.0f, 6.0f, 3.0f, kSilver, kPaper, kGrey);
            Puff(c, 3.5f, 8.0f, 1.8f, kSilver, kPaper, kGrey);
            Puff(c, 9.0f, 8.0f, 1.8f, kSilver, kPaper, kGrey);
            break;
    }
    c.CopyTo(image);
}

void PaintFxRun(Pack::Image& image, int32_t frame) {
    // Dust kicked back from the feet (towards +x; the taker mirrors it to
    // trail the runner), drifting up and thinning.
    Canvas c(image.width, image.height);
    const float f = static_cast<float>(frame);
    const float floor = static_cast<float>(image.height);
    Puff(c, 9.5f + 1.2f * f, floor - 2.6f - 0.5f * f, 2.4f - 0.4f * f, kPaper, kWhite, kSilver);
    Puff(c, 12.5f + 0.8f * f, floor - 4.0f - 0.7f * f, 1.6f - 0.3f * f, kPaper, kWhite, kSilver);
    c.CopyTo(image);
}

void PaintFxJump(Pack::Image& image, int32_t frame) {
    // Dust pushed out to both sides from under the feet.
    Canvas c(image.width, image.height);
    const float f = static_cast<float>(frame);
    const float m = Centre(image.width), floor = static_cast<float>(image.height);
    for (const float side : {-1.0f, 1.0f}) {
        Puff(c, m + side * (3.0f + 1.6f * f), floor - 2.2f, 2.2f - 0.35f * f, kPaper, kWhite, kSilver);
        Puff(c, m + side * (6.0f + 1.8f * f), floor - 1.6f - 0.4f * f, 1.5f - 0.28f * f, kPaper, kWhite, kSilver);
    }
    if (frame < 2) c.Rect(static_cast<int32_t>(m) - 3 - frame * 2, image.height - 1, 6 + frame * 4, 1, kWhite);
    c.CopyTo(image);
}

void PaintFxDoubleJump(Pack::Image& image, int32_t frame) {
    // A flat ring of air widening under the feet.
    Canvas c(image.width, image.height);
    const float f = static_cast<float>(frame);
    const float mx = Centre(image.width), my = Centre(image.height);
    const float rx = 3.5f + 1.3f * f, ry = 1.6f + 0.6f * f, t = frame < 3 ? 1.6f : 1.0f;
    c.Fill([&](float x, float y) {
        const float u = (x - mx) / rx, v = (y - my) / ry;
        const float ui = (x - mx) / (rx - t), vi = (y - my) / std::max(ry - t, 0.4f);
        return u * u + v * v <= 1.0f && ui * ui + vi * vi > 1.0f;
    }, frame < 4 ? kWhite : kBlueLight);
    c.Rim(kWhite, kBlueLight, 0, 1);
    c.CopyTo(image);
}

void PaintFxJumpedOver(Pack::Image& image, int32_t frame) {
    // A green ring opening round the saw that was jumped, with glints.
    Canvas c(image.width, image.height);
    const float f = static_cast<float>(frame);
    const float m = Centre(image.width);
    const float r = 9.0f + 1.3f * f, t = std::max(3.0f - 0.5f * f, 1.0f);
    c.Ring(m, m, r - t, r, kGreenLight);
    c.Ring(m, m, r - t, r - t + 1.0f, kGreenPale);
    if (frame >= 1 && frame <= 4) {
        const int32_t g = static_cast<int32_t>(r + 1.0f);
        const int32_t cm = static_cast<int32_t>(m);
        for (const auto& d : {std::pair{1, -1}, std::pair{-1, 1}}) {
            const int32_t x = cm + d.first * (g * 7 / 10), y = cm + d.second * (g * 7 / 10);
            Sparkle(c, x, y, frame < 3 ? 2 : 1, kGreenPale, kWhite);
        }
    }
    c.CopyTo(image);
}

void PaintFxSaw(Pack::Image& image, int32_t frame) {
    // Sparks thrown off a wall along +x (the taker turns them to the bounce
    // angle), flying out and cooling.
    Canvas c(image.width, image.height);
    const float f = static_cast<float>(frame);
    const float m = Centre(image.width);
    static const float kAngles[5] = {-60.0f, -28.0f, 0.0f, 25.0f, 55.0f};
    static const uint32_t kHeat[5] = {kWhite, kYellowLight, kYellow, kOrangeLight, kOrange};
    for (int32_t i = 0; i < 5; ++i) {
        const float a = kAngles[i] * kPi / 180.0f;
        const float r0 = 1.0f + 1.8f * f + (i % 2) * 0.8f;
        const float r1 = r0 + std::max(3.5f - 0.7f * f, 0.6f);
        c.Line(static_cast<int32_t>(m + r0 * std::cos(a)), static_cast<int32_t>(m + r0 * std::sin(a)),
               static_cast<int32_t>(m + r1 * std::cos(a)), static_cast<int32_t>(m + r1 * std::sin(a)),
               kHeat[std::min(frame, 4)]);
    }
    if (frame == 0) c.Disc(m, m, 2.0f, kWhite);
    c.CopyTo(image);
}

void PaintFxCollectible1(Pack::Image& image, int32_t) {
    // The sparkle that rises from a collected time pickup.
    Canvas c(image.width, image.height);
    const int32_t m = image.width / 2;
    Sparkle(c, m, m, 3, kYellowLight, kWhite);
    c.Put(m - 1, m - 1, kYellow);
    c.Put(m + 1, m - 1, kYellow);
    c.Put(m - 1, m + 1, kYellow);
    c.Put(m + 1, m + 1, kYellow);
    c.CopyTo(image);
}

void PaintFxCollectible2(Pack::Image& image, int32_t frame) {
    // A flash where a pickup was taken, throwing four sparkles outwards.
    Canvas c(image.width, image.height);
    const int32_t m = image.width / 2;
    if (frame < 2) c.Disc(static_cast<float>(m), static_cast<float>(m), 3.5f - 1.5f * frame, kWhite);
    const int32_t out = 2 + 2 * frame, arm = frame < 3 ? 2 : frame < 5 ? 1 : 0;
    for (const auto& d : {std::pair{1, 1}, std::pair{-1, 1}, std::pair{1, -1}, std::pair{-1, -1}})
        Sparkle(c, m + d.first * out, m + d.second * out, arm, kYellowLight, kWhite);
    c.CopyTo(image);
}

void PaintFxCollectible3(Pack::Image& image, int32_t frame) {
    // A pickup vanishing in a puff that spreads and thins.
    Canvas c(image.width, image.height);
    const float f = static_cast<float>(frame);
    const float m = Centre(image.width);
    const float spread = 1.5f + 1.1f * f, r = 3.2f - 0.5f * f;
    for (int32_t i = 0; i < 4; ++i) {
        const float a = (static_cast<float>(i) + 0.5f) * kPi / 2.0f;
        Puff(c, m + spread * std::cos(a), m + spread * std::sin(a), r, kPaper, kWhite, kSilver);
    }
    if (frame < 2) Puff(c, m, m, 3.0f - f, kWhite, kWhite, kPaper);
    c.CopyTo(image);
}

void PaintFxSpawnCollectible(Pack::Image& image, int32_t frame) {
    // A star flash, then a ring opening where a new pickup pops out.
    Canvas c(image.width, image.height);
    const float m = Centre(image.width);
    const int32_t cm = image.width / 2;
    switch (frame) {
        case 0: Sparkle(c, cm, cm, 3, kWhite, kWhite); break;
        case 1:
            Sparkle(c, cm, cm, 6, kYellowLight, kWhite);
            c.Disc(m, m, 2.2f, kWhite);
            break;
        case 2: c.Ring(m, m, 4.0f, 6.0f, kWhite); break;
        case 3: c.Ring(m, m, 6.5f, 7.8f, kYellowLight); break;
        default:
            for (int32_t i = 0; i < 8; ++i) {
                const float a = static_cast<float>(i) * kPi / 4.0f;
                c.Put(static_cast<int32_t>(m + 8.5f * std::cos(a)), static_cast<int32_t>(m + 8.5f * std::sin(a)),
                      kYellowLight);
            }
            break;
    }
    c.CopyTo(image);
}

void PaintFxDisappear(Pack::Image& image, int32_t frame) {
    // One of the dark wisps flying out of a vanishing player: it shrinks and
    // breaks up.
    Canvas c(image.width, image.height);
    const float f = static_cast<float>(frame);
    const float m = Centre(image.width);
    const float r = 4.6f - 0.7f * f;
    c.Disc(m, m, r, kVioletShade);
    c.Rim(kVioletShade, kViolet, -1, -1);
    if (frame >= 2) c.Hole(m + 1.0f, m + 1.0f, r * 0.6f);
    c.Outline(kCharcoal);
    c.CopyTo(image);
}

void PaintFxHypeActivate(Pack::Image& image, int32_t frame) {
    // Flames bursting up from the floor: they shoot up, spread and burn out
    // into sparks.
    Canvas c(image.width, image.height);
    const float f = static_cast<float>(frame);
    const float m = Centre(image.width), floor = static_cast<float>(image.height);
    static const float kHeight[8] = {8.0f, 18.0f, 26.0f, 29.0f, 27.0f, 22.0f, 14.0f, 6.0f};
    static const float kWidth[8] = {5.0f, 8.0f, 11.0f, 13.0f, 14.0f, 14.5f, 15.0f, 15.5f};
    const float h = kHeight[frame], w = kWidth[frame];
    // The outer flame: tongues whose tips wave with the frame.
    c.Fill([&](float x, float y) {
        const float u = (x - m) / w;
        if (std::fabs(u) > 1.0f) return false;
        const float tongue = 0.55f + 0.45f * std::cos(u * 3.0f * kPi + f * 1.3f);
        return floor - y <= h * (1.0f - u * u) * tongue + 2.0f;
    }, kRed);
    c.Fill([&](float x, float y) {
        const float u = (x - m) / (w * 0.7f);
        if (std::fabs(u) > 1.0f) return false;
        const float tongue = 0.5f + 0.5f * std::cos(u * 2.0f * kPi + f * 1.7f);
        return floor - y <= h * 0.75f * (1.0f - u * u) * tongue + 1.0f;
    }, kOrangeLight);
    c.Fill([&](float x, float y) {
        const float u = (x - m) / (w * 0.4f);
        return std::fabs(u) <= 1.0f && floor - y <= h * 0.45f * (1.0f - u * u);
    }, kYellowLight);
    if (frame >= 5) {
        // Burning out: the flame breaks up and sparks rise above it.
        c.Fill([&](float x, float y) {
            return Hash(static_cast<int32_t>(x), static_cast<int32_t>(y), frame) < 0.1f * (f - 4.0f);
        }, kClear);
        const int32_t top = image.height - 3 - static_cast<int32_t>(h);
        for (int32_t i = 0; i < 5; ++i) c.Put(static_cast<int32_t>(m) - 10 + i * 5, top - (i % 2) * 3, kYellow);
    }
    c.CopyTo(image);
}

void PaintFxHypeOrb(Pack::Image& image, int32_t) {
    Canvas c(image.width, image.height);
    const float m = Centre(image.width);
    c.Disc(m, m, 3.6f, kRed);
    c.Disc(m, m, 2.4f, kOrangeLight);
    c.Disc(m - 0.5f, m - 0.5f, 1.2f, kYellowLight);
    c.CopyTo(image);
}

void PaintFxGoldenGoose(Pack::Image& image, int32_t frame) {
    // Golden glints: a cross, a diamond, a dot (a particle picks one).
    Canvas c(image.width, image.height);
    const int32_t m = image.width / 2;
    if (frame == 0) {
        Sparkle(c, m, m, 2, kYellow, kWhite);
    } else if (frame == 1) {
        Sparkle(c, m, m, 1, kYellow, kYellowLight);
        c.Put(m - 1, m - 1, kOrangeLight);
        c.Put(m + 1, m + 1, kOrangeLight);
    } else {
        c.Rect(m - 1, m - 1, 2, 2, kYellow);
        c.Put(m - 1, m - 1, kYellowLight);
    }
    c.CopyTo(image);
}

}  // namespace art
