// The pickups and what goes with them: the time and barrage pickups, the
// time pickup's trail glints, the hype counter and its backing, the
// confetti piece and the gachapon capsules.
#include "Pack_Image.h"
#include "art/Art_Effects.h"
#include "art/Art_Palette.h"
#include "art/Art_SawsCanvas.h"

#include <cmath>

namespace art {

namespace {

// A pickup's two frames: frame 0 the pickup, frame 1 its ink backing (the
// pickup grown by a texel), drawn under every pickup.
void PaintPickup(Pack::Image& image, int32_t frame, void (*draw)(Canvas& canvas)) {
    Canvas c(image.width, image.height);
    draw(c);
    if (frame == 1) {
        c.Outline(kInk, true);
        c.Flatten(kInk);
    }
    c.CopyTo(image);
}

// A golden stopwatch with a white face.
void DrawTimePickup(Canvas& c) {
    c.Rect(4, 1, 2, 1, kOrange);
    c.Disc(5.0f, 5.5f, 3.6f, kYellow);
    c.Rim(kYellow, kOrange, 1, 1);
    c.Disc(5.0f, 5.5f, 2.4f, kWhite);
    c.Rect(5, 3, 1, 3, kInk);
    c.Put(6, 5, kInk);
}

// A red gem with lit facets.
void DrawBarragePickup(Canvas& c) {
    c.Polygon({{5.0f, 1.0f}, {8.8f, 4.5f}, {5.0f, 9.0f}, {1.2f, 4.5f}}, kRed);
    c.Polygon({{5.0f, 1.0f}, {8.8f, 4.5f}, {1.2f, 4.5f}}, kRedLight);
    c.Polygon({{5.0f, 4.5f}, {8.8f, 4.5f}, {5.0f, 9.0f}}, kRedShade);
    c.Put(3, 3, kWhite);
}

// A capsule: coloured top, white bottom, a seam, a glint.
void Capsule(Canvas& c, float r, uint32_t base, uint32_t light, uint32_t shade) {
    const float cx = static_cast<float>(c.Width()) / 2.0f, cy = static_cast<float>(c.Height()) / 2.0f;
    c.Disc(cx, cy, r, kWhite);
    c.Fill([&](float x, float y) { return y < cy && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, base);
    c.Rim(base, shade, 1, 1);
    c.Rim(kWhite, kSilver, 1, 1);
    c.Rect(0, static_cast<int32_t>(cy), c.Width(), 1, kClear);
    c.Fill([&](float x, float y) {
        return std::abs(y - cy - 0.5f) < 0.6f && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    }, kPaper);
    c.Ellipse(cx - r * 0.4f, cy - r * 0.5f, r * 0.28f, r * 0.18f, light);
    c.Put(static_cast<int32_t>(cx - r * 0.5f), static_cast<int32_t>(cy - r * 0.55f), kWhite);
    c.Outline(kInk);
}

}  // namespace

void PaintTimeCollectible(Pack::Image& image, int32_t frame) { PaintPickup(image, frame, DrawTimePickup); }
void PaintBarrageCollectible(Pack::Image& image, int32_t frame) { PaintPickup(image, frame, DrawBarragePickup); }

void PaintTimeCollectibleTrail(Pack::Image& image, int32_t frame) {
    // A cross glint, a smaller one, and the round tail point.
    Canvas c(image.width, image.height);
    if (frame == 0) {
        c.Rect(2, 0, 1, 5, kYellowLight);
        c.Rect(0, 2, 5, 1, kYellowLight);
        c.Put(2, 2, kWhite);
    } else if (frame == 1) {
        c.Rect(2, 1, 1, 3, kYellowLight);
        c.Rect(1, 2, 3, 1, kYellowLight);
        c.Put(2, 2, kWhite);
    } else {
        c.Rect(1, 1, 3, 3, kYellow);
        c.Rect(2, 1, 1, 3, kYellowLight);
        c.Rect(1, 2, 3, 1, kYellowLight);
        c.Put(2, 2, kWhite);
    }
    c.CopyTo(image);
}

void PaintHypeCounter(Pack::Image& image, int32_t frame) {
    Canvas c(image.width, image.height);
    const int32_t amount = frame + 1;
    Digits5x7(c, (image.width - Digits5x7Width(amount) + 1) / 2, 2, amount, kWhite);
    c.CopyTo(image);
}

void PaintHypeCounterBacking(Pack::Image& image, int32_t frame) {
    // The figures grown by a white texel, then ringed in ink.
    Canvas c(image.width, image.height);
    const int32_t amount = frame + 1;
    Digits5x7(c, (image.width - Digits5x7Width(amount) + 1) / 2, 2, amount, kWhite);
    c.Outline(kWhite, true);
    c.Outline(kInk, true);
    c.CopyTo(image);
}

void PaintConfetti(Pack::Image& image, int32_t) {
    Canvas c(image.width, image.height);
    c.Rect(0, 0, image.width, 1, kWhite);
    c.Rect(0, 1, image.width, image.height - 1, kSilver);
    c.CopyTo(image);
}

void PaintCapsuleBig(Pack::Image& image, int32_t frame) {
    static const uint32_t kBase[3] = {kRed, kBlue, kYellow};
    static const uint32_t kLight[3] = {kRedLight, kBlueLight, kYellowLight};
    static const uint32_t kShade[3] = {kRedShade, kBlueShade, kOrange};
    Canvas c(image.width, image.height);
    Capsule(c, static_cast<float>(image.width) / 2.0f - 1.5f, kBase[frame], kLight[frame], kShade[frame]);
    c.CopyTo(image);
}

void PaintCapsuleSmall(Pack::Image& image, int32_t frame) {
    static const uint32_t kBase[5] = {kRed, kBlue, kGreen, kViolet, kYellow};
    static const uint32_t kLight[5] = {kRedLight, kBlueLight, kGreenLight, kVioletLight, kYellowLight};
    static const uint32_t kShade[5] = {kRedShade, kBlueShade, kGreenShade, kVioletShade, kOrange};
    Canvas c(image.width, image.height);
    Capsule(c, static_cast<float>(image.width) / 2.0f - 1.2f, kBase[frame], kLight[frame], kShade[frame]);
    c.CopyTo(image);
}

}  // namespace art
