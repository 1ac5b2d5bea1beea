// The on-screen controls: the left, right, jump and pause buttons in their up
// and down looks, the tutorial highlights laid over them, and the gamepad
// button icons of the desktop prompts. A button is a rounded key standing on
// its darker side; the down look is the same key pressed two texels lower,
// its side showing two texels less, so its bottom edge stays where it was.
#include "art/Art_Interface.h"
#include "art/Art_InterfaceDraw.h"
#include "art/Art_Palette.h"

namespace art {

namespace {

using namespace ui;

struct KeyLook {
    uint32_t face, light, shade, side;
};

constexpr KeyLook kPaperKey{kPaper, kWhite, kSilver, kGrey};
constexpr KeyLook kRedKey{kRed, kRedLight, kRedShade, kRedShade};

// A key of w x h texels centred in the frame: its face is w x (h - depth)
// and sits two texels lower when pressed. Answers the face's top-left.
Point Key(Pack::Image& image, int32_t w, int32_t h, int32_t depth, float radius, const KeyLook& look, bool down) {
    const int32_t x = (image.width - w) / 2, y = (image.height - h) / 2;
    const int32_t faceH = h - depth, press = down ? 2 : 0;
    RoundRect(image, x, y + depth, w, faceH, radius, look.side);
    RoundRect(image, x, y + press, w, faceH, radius, look.face);
    // Light along the face's top and left edges, shade along its bottom.
    for (int32_t i = 0; i < w; ++i) {
        for (int32_t j = 0; j < faceH; ++j) {
            const int32_t px = x + i, py = y + press + j;
            if (Get(image, px, py) != look.face) continue;
            if (!Opaque(image, px, py - 1) || Get(image, px, py - 1) != look.face) Plot(image, px, py, look.light);
            else if (j == faceH - 1 || Get(image, px, py + 1) == look.side) Plot(image, px, py, look.shade);
        }
    }
    Outline(image, kInk);
    return {static_cast<float>(x), static_cast<float>(y + press)};
}

// A left-pointing arrow on a face whose centre is (cx, cy).
void ArrowLeft(Pack::Image& image, float cx, float cy, uint32_t colour) {
    ConvexPolygon(image, {{cx - 9, cy}, {cx - 1, cy - 8}, {cx - 1, cy + 8}}, colour);
    Rect(image, static_cast<int32_t>(cx - 2), static_cast<int32_t>(cy - 3), 11, 6, colour);
}

void ArrowButton(Pack::Image& image, bool right, bool down) {
    const Point face = Key(image, 32, 33, 5, 7.0f, kPaperKey, down);
    Pack::Image glyph(image.width, image.height);
    ArrowLeft(glyph, face.x + 16, face.y + 14, kInk);
    if (right) glyph = FlippedX(glyph);
    // A one-texel bright edge under the glyph, as if cut into the face.
    for (int32_t y = image.height - 1; y > 0; --y)
        for (int32_t x = 0; x < image.width; ++x)
            if (Opaque(glyph, x, y - 1) && !Opaque(glyph, x, y) && Get(image, x, y) == kPaper) Plot(image, x, y, kWhite);
    Blit(image, glyph, 0, 0);
}

void JumpButton(Pack::Image& image, bool down) {
    const Point face = Key(image, 32, 33, 5, 7.0f, kRedKey, down);
    const float cx = face.x + 16, cy = face.y + 14;
    // Two stacked chevrons pointing up.
    for (int32_t k = 0; k < 2; ++k) {
        const float top = cy - 8 + static_cast<float>(k) * 7;
        ConvexPolygon(image, {{cx, top}, {cx + 9, top + 8}, {cx + 5, top + 8}, {cx, top + 4}}, kWhite);
        ConvexPolygon(image, {{cx, top}, {cx, top + 4}, {cx - 5, top + 8}, {cx - 9, top + 8}}, kWhite);
    }
}

void PauseButton(Pack::Image& image, bool down) {
    const Point face = Key(image, 22, 22, 4, 5.0f, kPaperKey, down);
    Rect(image, static_cast<int32_t>(face.x) + 6, static_cast<int32_t>(face.y) + 4, 3, 10, kInk);
    Rect(image, static_cast<int32_t>(face.x) + 13, static_cast<int32_t>(face.y) + 4, 3, 10, kInk);
}

// A rounded ring inside the frame's border with a chevron pointing in from
// the middle of each named side.
void Highlight(Pack::Image& image, bool sides, bool top) {
    const int32_t w = image.width, h = image.height;
    RoundRect(image, 3, 3, w - 6, h - 6, 8.0f, kYellowLight);
    RoundRect(image, 5, 5, w - 10, h - 10, 6.0f, kWhite);
    RoundRect(image, 6, 6, w - 12, h - 12, 5.0f, kClear);
    const float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
    if (sides) {
        ConvexPolygon(image, {{0, cy - 5}, {6, cy}, {0, cy + 5}}, kYellowLight);
        const auto right = static_cast<float>(w);
        ConvexPolygon(image, {{right, cy - 5}, {right - 6, cy}, {right, cy + 5}}, kYellowLight);
    }
    if (top) ConvexPolygon(image, {{cx - 5, 0}, {cx + 5, 0}, {cx, 6}}, kYellowLight);
}

}  // namespace

void PaintButtonLeft(Pack::Image& image, int32_t) { ArrowButton(image, false, false); }
void PaintButtonLeftDown(Pack::Image& image, int32_t) { ArrowButton(image, false, true); }
void PaintButtonRight(Pack::Image& image, int32_t) { ArrowButton(image, true, false); }
void PaintButtonRightDown(Pack::Image& image, int32_t) { ArrowButton(image, true, true); }
// The key in the frame's top square; the rows below it stay clear.
void PaintButtonJump(Pack::Image& image, int32_t) {
    Pack::Image key(image.width, image.width);
    JumpButton(key, false);
    for (int32_t y = 0; y < key.height && y < image.height; ++y)
        for (int32_t x = 0; x < key.width; ++x)
            for (int c = 0; c < 4; ++c) image.At(x, y)[c] = key.At(x, y)[c];
}
void PaintButtonJumpDown(Pack::Image& image, int32_t) { JumpButton(image, true); }
void PaintButtonPause(Pack::Image& image, int32_t) { PauseButton(image, false); }
void PaintButtonPauseDown(Pack::Image& image, int32_t) { PauseButton(image, true); }

// Over both arrow buttons (42 apart at scale 1), drawn at their midpoint.
void PaintHighlightArrows(Pack::Image& image, int32_t) { Highlight(image, true, false); }
void PaintHighlightJump(Pack::Image& image, int32_t) { Highlight(image, false, true); }

// Face buttons by the desktop map: 0 A (confirm, jump), 1 B (back), 2 Y.
void PaintGamepadButtons(Pack::Image& image, int32_t frame) {
    static constexpr KeyLook kLooks[] = {{kGreen, kGreenLight, kGreenShade, kGreenShade},
                                         {kRed, kRedLight, kRedShade, kRedShade},
                                         {kYellow, kYellowLight, kOrange, kOrange}};
    static constexpr char kLetters[] = {'A', 'B', 'Y'};
    const KeyLook& look = kLooks[frame % 3];
    const float c = static_cast<float>(image.width) / 2;
    Disc(image, c, c + 1, c - 1, look.side);
    Disc(image, c, c - 1, c - 1, look.face);
    VerticalTones(image, look.face, look.light, look.face, 2);
    Outline(image, kInk);
    // White letters with a drop shadow; ink on the light yellow.
    const int32_t x = static_cast<int32_t>(c) - 5, y = static_cast<int32_t>(c) - 8;
    const bool light = frame % 3 == 2;
    if (!light) Letter(image, kLetters[frame % 3], x + 1, y + 1, 2, kInk);
    Letter(image, kLetters[frame % 3], x, y, 2, light ? kInk : kWhite);
}

}  // namespace art
