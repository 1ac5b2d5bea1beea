// The widgets' small sprites: list and page arrows, checkboxes, the meter
// bar and knob, the key-repeat gauge, the one-pixel block, the spike strip of
// the selection borders, markers and icons, and the tutorial's waypoint and
// tick.
#include "art/Art_Interface.h"
#include "art/Art_InterfaceDraw.h"
#include "art/Art_Palette.h"


namespace art {

namespace {

using namespace ui;

// A right-pointing arrow head filling the box (x, y, w, h), toned and
// outlined.
void ArrowHead(Pack::Image& image, float x, float y, float w, float h, uint32_t face, uint32_t light, uint32_t shade) {
    ConvexPolygon(image, {{x, y}, {x + w, y + h / 2}, {x, y + h}}, face);
    VerticalTones(image, face, light, shade);
    Outline(image, kInk);
}

void Box(Pack::Image& image) {
    RoundRect(image, 1, 1, 14, 14, 3.0f, kPaper);
    VerticalTones(image, kPaper, kWhite, kSilver);
    // The well: darker along its top, where the rim shades it.
    Rect(image, 4, 4, 8, 8, kSilver);
    Rect(image, 4, 4, 8, 1, kGrey);
    Outline(image, kInk);
}

// A check mark of two strokes meeting at (x + 4, y + 8).
void Check(Pack::Image& image, float x, float y, uint32_t face, uint32_t light, uint32_t shade) {
    ConvexPolygon(image, {{x, y + 4}, {x + 3, y + 3}, {x + 5, y + 6}, {x + 4, y + 9}}, face);
    ConvexPolygon(image, {{x + 3.5f, y + 9}, {x + 10, y}, {x + 12, y + 2}, {x + 5, y + 10}}, face);
    VerticalTones(image, face, light, shade);
}

}  // namespace

// Drawn left of a highlighted option, pointing at it (mirrored on its
// right): the origin sits on the arrow's right, a gap before the text.
void PaintOptionArrow(Pack::Image& image, int32_t) { ArrowHead(image, 1, 1, 5, 7, kYellow, kYellowLight, kOrange); }

// The browsing arrow of the selection screens, pointing right.
void PaintNavArrow(Pack::Image& image, int32_t) {
    ArrowHead(image, 2, 1, 10, 16, kYellow, kYellowLight, kOrange);
    // A darker band along its lower edge gives it weight.
    for (int32_t x = 0; x < image.width; ++x)
        for (int32_t y = image.height - 1; y > 0; --y)
            if (Get(image, x, y) == kYellow && !Opaque(image, x, y + 3)) Plot(image, x, y, kOrange);
}

void PaintPageArrow(Pack::Image& image, int32_t) { ArrowHead(image, 1, 1, 7, 9, kPaper, kWhite, kSilver); }

void PaintCheckboxEmpty(Pack::Image& image, int32_t) { Box(image); }

void PaintCheckboxTicked(Pack::Image& image, int32_t) {
    Box(image);
    Pack::Image tick(image.width, image.height);
    Check(tick, 2, 2, kGreen, kGreenLight, kGreenShade);
    Outline(tick, kInk);
    Blit(image, tick, 0, 0);
}

// A groove: the fill (4 texels high) lies in its slot from (2, 2) to two
// texels short of the right end.
void PaintMeterBar(Pack::Image& image, int32_t) {
    const int32_t w = image.width;
    RoundRect(image, 0, 0, w, 8, 3.0f, kInk);
    RoundRect(image, 1, 1, w - 2, 6, 2.0f, kSilver);
    Rect(image, 2, 6, w - 4, 1, kGrey);
    Rect(image, 2, 2, w - 4, 4, kCharcoal);
    Rect(image, 2, 2, w - 4, 1, kInk);
}

// A round knob centred on its origin, grip lines across its face.
void PaintMeterKnob(Pack::Image& image, int32_t) {
    const float c = static_cast<float>(image.width) / 2;
    Disc(image, c, c, c - 1, kPaper);
    VerticalTones(image, kPaper, kWhite, kSilver, 2);
    const auto m = static_cast<int32_t>(c);
    for (int32_t k = -2; k <= 2; k += 2) Rect(image, m + k, m - 3, 1, 6, kGrey);
    Outline(image, kInk);
}

// The frame around the key-repeat fill, which covers 52 x 3 texels at (3, 3).
void PaintRepeatGauge(Pack::Image& image, int32_t) {
    RoundRect(image, 0, 0, 58, 9, 2.0f, kInk);
    Rect(image, 1, 1, 56, 7, kPaper);
    Rect(image, 1, 7, 56, 1, kSilver);
    Rect(image, 2, 2, 54, 5, kInk);
    Rect(image, 3, 3, 52, 3, kCharcoal);
}

void PaintPixel(Pack::Image& image, int32_t) { image.Set(0, 0, kWhite); }

// One tooth hanging from the band's lower edge (the band is 0x1A1A1A).
void PaintSpikeStrip(Pack::Image& image, int32_t) {
    const float w = static_cast<float>(image.width);
    Rect(image, 0, 0, image.width, 2, kInk);
    ConvexPolygon(image, {{0, 2}, {w, 2}, {w / 2, static_cast<float>(image.height)}}, kInk);
    Line(image, 1, 2, image.width / 2 - 1, image.height - 2, kCharcoal);
}

// A round red badge with an exclamation mark.
void PaintUnlockIndicator(Pack::Image& image, int32_t) {
    const float c = static_cast<float>(image.width) / 2;
    Disc(image, c, c, c - 1, kRed);
    VerticalTones(image, kRed, kRedLight, kRedShade);
    Outline(image, kInk);
    const auto m = static_cast<int32_t>(c);
    Rect(image, m - 1, m - 4, 2, 5, kWhite);
    Rect(image, m - 1, m + 2, 2, 2, kWhite);
}

void PaintLoadingDot(Pack::Image& image, int32_t) {
    Rect(image, 1, 2, 3, 1, kWhite);
    Rect(image, 2, 1, 1, 3, kWhite);
    Outline(image, kInk, true);
}

// A cloud with a red warning badge on its lower right.
void PaintCloudErrorIcon(Pack::Image& image, int32_t) {
    Disc(image, 6, 8, 4, kPaper);
    Disc(image, 10, 6, 5, kPaper);
    Disc(image, 14, 9, 3, kPaper);
    Rect(image, 4, 9, 12, 3, kPaper);
    VerticalTones(image, kPaper, kWhite, kSilver);
    Outline(image, kInk);
    Disc(image, 15, 12, 3.6f, kRed);
    Rect(image, 15, 10, 1, 3, kWhite);
    Plot(image, 15, 14, kWhite);
    Ring(image, 15, 12, 4.6f, 3.6f, kInk);
}

// The banner's close button: a cross on a dark disc, origin top-right.
void PaintAdCloseButton(Pack::Image& image, int32_t) {
    const float c = static_cast<float>(image.width) / 2;
    Disc(image, c, c, c - 1, kWhite);
    Disc(image, c, c, c - 2.5f, kCharcoal);
    const int32_t lo = 5, hi = image.width - 6;
    for (int32_t d = 0; d < 2; ++d) {
        Line(image, lo + d, lo, hi, hi - d, kWhite);
        Line(image, lo, lo + d, hi - d, hi, kWhite);
        Line(image, lo + d, hi, hi, lo + d, kWhite);
        Line(image, lo, hi - d, hi - d, lo, kWhite);
    }
}

// The tutorial's tick (a play sprite, one texel per play unit).
void PaintTick(Pack::Image& image, int32_t) {
    Check(image, 1, 1, kGreen, kGreenLight, kGreenShade);
    Outline(image, kInk);
}

// A five-pointed star standing on the waypoint's origin (bottom centre).
void PaintWaypoint(Pack::Image& image, int32_t) {
    const float cx = static_cast<float>(image.width) / 2, cy = static_cast<float>(image.height) / 2 + 0.5f;
    Star(image, cx, cy, cx - 1, (cx - 1) * 0.45f, 5, kYellow);
    VerticalTones(image, kYellow, kYellowLight, kOrange);
    Outline(image, kInk);
}

}  // namespace art
