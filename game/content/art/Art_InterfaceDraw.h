// Drawing helpers of the interface and title art: clipped fills of simple
// shapes (rectangles, rounded rectangles, discs, convex polygons), lines,
// the ink outline and the light/shade tone passes, and a small block-letter
// alphabet. Shapes cover the pixels whose centres they contain, so every
// edge is a hard pixel edge (no anti-aliasing).
#pragma once
#include "Pack_Image.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace art::ui {

struct Pt {
    float x, y;
};

// The pixel at (x, y), 0 (clear) outside the image.
uint32_t Get(const Pack::Image& image, int32_t x, int32_t y);
void Put(Pack::Image& image, int32_t x, int32_t y, uint32_t colour);
bool Opaque(const Pack::Image& image, int32_t x, int32_t y);

void Rect(Pack::Image& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
// A rectangle with its corners rounded off by radius r.
void RoundRect(Pack::Image& image, int32_t x, int32_t y, int32_t w, int32_t h, float r, uint32_t colour);
void Disc(Pack::Image& image, float cx, float cy, float r, uint32_t colour);
// The pixels between radius r0 (exclusive) and r1 (inclusive) of the centre.
void Ring(Pack::Image& image, float cx, float cy, float r0, float r1, uint32_t colour);
// A convex polygon, its points in either winding.
void Polygon(Pack::Image& image, std::initializer_list<Pt> points, uint32_t colour);
void Line(Pack::Image& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
// A star of `points` points, the first straight up, between radius `inner`
// and `outer` round (cx, cy).
void Star(Pack::Image& image, float cx, float cy, float outer, float inner, int32_t points, uint32_t colour);

// Every clear pixel beside an opaque one (four neighbours, or eight with
// corners) becomes ink, `thickness` times over.
void Outline(Pack::Image& image, uint32_t ink, bool corners = false, int32_t thickness = 1);
// Pixels of colour `base` with a clear or differently coloured pixel `depth`
// above them take `light`; those with one `depth` below take `shade`.
void Tones(Pack::Image& image, uint32_t base, uint32_t light, uint32_t shade, int32_t depth = 1);
void Replace(Pack::Image& image, uint32_t from, uint32_t to);
// Copies src onto dst at (x, y), clear pixels skipped.
void Stamp(Pack::Image& dst, const Pack::Image& src, int32_t x, int32_t y);
// The image mirrored left to right.
Pack::Image Mirrored(const Pack::Image& image);

// Block letters on a 5 x 7 grid (digits, A-Z, '!'), each grid cell a block
// of `block` pixels; the advance is 6 blocks.
bool Glyph(char c, int32_t column, int32_t row);
void Letter(Pack::Image& image, char c, int32_t x, int32_t y, int32_t block, uint32_t colour);
void Text(Pack::Image& image, std::string_view text, int32_t x, int32_t y, int32_t block, uint32_t colour);
int32_t TextWidth(std::string_view text, int32_t block);

}  // namespace art::ui
