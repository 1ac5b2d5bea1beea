// Drawing helpers for the game's pixel art, on Pack::Image (colours as
// 0xAABBGGRR, the palette's form). Every function clips to the image, so a
// shape may hang over its edge. Shapes are hard-edged: a pixel is in a shape
// when its centre is, so nothing is anti-aliased.
//   ---- Pixels and shapes
//   ---- Passes over a drawn image (outline, tones, recolouring)
//   ---- Copies (blit, mirror, rotate, scale)
#pragma once
#include "Pack_Image.h"

#include <cstdint>
#include <vector>

namespace art {

inline constexpr float kPi = 3.14159265f;

// ---- Pixels and shapes

bool Inside(const Pack::Image& image, int32_t x, int32_t y);
// The pixel's colour; clear outside the image.
uint32_t Get(const Pack::Image& image, int32_t x, int32_t y);
bool Opaque(const Pack::Image& image, int32_t x, int32_t y);
// Sets one pixel; nothing outside the image.
void Plot(Pack::Image& image, int32_t x, int32_t y, uint32_t colour);
// A filled w x h rectangle at (x, y) (Image::FillRect, named for symmetry).
void Rect(Pack::Image& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
// A one-pixel rectangle border.
void Frame(Pack::Image& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
// A one-pixel line from (x0, y0) to (x1, y1), both ends included.
void Line(Pack::Image& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
// Calls plot(x, y) for each pixel of that line, from (x0, y0) on: the line
// of every pixel surface (images, canvases, masks).
template <class Plot>
void LinePixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot plot) {
    const int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x0 < x1 ? 1 : -1;
    const int32_t dy = y1 > y0 ? y0 - y1 : y1 - y0, sy = y0 < y1 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
        plot(x0, y0);
        if (x0 == x1 && y0 == y1) return;
        const int32_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}
// A filled ellipse centred on (cx, cy) in pixel units: pixel (x, y) is in it
// when its centre (x + 0.5, y + 0.5) is. A centre of 8.0 in a 16-pixel image
// is the middle, so even-sized discs stay symmetric.
void Ellipse(Pack::Image& image, float cx, float cy, float rx, float ry, uint32_t colour);
void Disc(Pack::Image& image, float cx, float cy, float r, uint32_t colour);
// The pixels between radius inner and radius outer.
void Ring(Pack::Image& image, float cx, float cy, float outer, float inner, uint32_t colour);
struct Point {
    float x, y;
};
// A filled polygon (any winding, even-odd rule) over pixel centres.
void Polygon(Pack::Image& image, const std::vector<Point>& points, uint32_t colour);
// `count` points evenly round a circle, starting at angle `start` degrees
// (0 = right, counter-clockwise as the screen shows it, y down).
std::vector<Point> RegularPolygon(float cx, float cy, float r, int32_t count, float start = 90.0f);

// ---- Passes over a drawn image

// Every clear pixel next to an opaque one (4 neighbours; 8 with diagonals)
// becomes `colour`: the ink outline round a shape; `thickness` passes make
// it that many pixels wide.
void Outline(Pack::Image& image, uint32_t colour, bool diagonals = false, int32_t thickness = 1);
// Every opaque pixel next to a clear one or the image's edge becomes
// `colour`: an outline kept inside a shape that fills its image.
void OutlineInside(Pack::Image& image, uint32_t colour);
// Light and shade tones of one fill: each pixel of `base` whose neighbour
// above or to the left is not `base` becomes `light`, and each whose
// neighbour below or to the right is not `base` becomes `shade` (light from
// the top left). A clear tone (0) leaves that side alone; shade wins where
// both apply.
void Tones(Pack::Image& image, uint32_t base, uint32_t light, uint32_t shade);
// Every pixel of colour `from` becomes `to`.
void Replace(Pack::Image& image, uint32_t from, uint32_t to);
// Every opaque pixel becomes `colour`: a flat silhouette.
void Silhouette(Pack::Image& image, uint32_t colour);
// Every opaque pixel becomes the grey of its lightness, lifted so the darkest
// is `floor` (0-255) and white stays white: art the code tints.
void Greys(Pack::Image& image, uint8_t floor = 96);
// Lightness of a colour, 0-255 (Rec. 601 weights).
uint8_t Lightness(uint32_t colour);

// ---- Copies

// Draws src's opaque pixels with its top left at (x, y).
void Blit(Pack::Image& dst, const Pack::Image& src, int32_t x, int32_t y, bool mirrorX = false, bool mirrorY = false);
// The image flipped left to right (or top to bottom).
Pack::Image FlippedX(const Pack::Image& src);
Pack::Image FlippedY(const Pack::Image& src);
// Copies the left half onto the right half mirrored: draw one side of a
// symmetric shape, then mirror it.
void MirrorLeftToRight(Pack::Image& image);
// The image turned clockwise by quarter turns (width and height swap on odd
// turns).
Pack::Image Rotated90(const Pack::Image& src, int32_t quarterTurns);
// The image turned by `degrees` clockwise about (cx, cy) (pixel units),
// nearest pixel, into an image of the same size.
Pack::Image Rotated(const Pack::Image& src, float degrees, float cx, float cy);
// Every pixel as an n x n block.
Pack::Image ScaledUp(const Pack::Image& src, int32_t n);
// Twice the size with diagonal edges smoothed: each pixel becomes four, a
// quarter taking a neighbour's colour where two neighbours that meet there
// agree (the EPX rule), so pixel art grows without staircases.
Pack::Image Smoothed2x(const Pack::Image& src);

}  // namespace art
