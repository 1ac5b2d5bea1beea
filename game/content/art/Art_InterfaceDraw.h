// Drawing helpers of the interface and title art beside Art_Draw's: rounded
// rectangles, convex polygons and stars, the light/shade tones lit from
// above, and a small block-letter alphabet. Shapes cover the pixels whose centres they contain, so every
// edge is a hard pixel edge (no anti-aliasing).
#pragma once
#include "Pack_Image.h"
#include "art/Art_Draw.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace art::ui {

// A rectangle with its corners rounded off by radius r.
void RoundRect(Pack::Image& image, int32_t x, int32_t y, int32_t w, int32_t h, float r, uint32_t colour);
// A convex polygon, its points in either winding, edges included.
void ConvexPolygon(Pack::Image& image, std::initializer_list<Point> points, uint32_t colour);
// A star of `points` points, the first straight up, between radius `inner`
// and `outer` round (cx, cy).
void Star(Pack::Image& image, float cx, float cy, float outer, float inner, int32_t points, uint32_t colour);

// Pixels of colour `base` with a clear or differently coloured pixel up to
// `depth` above them take `light`; those with one up to `depth` below take
// `shade` (light from above only, unlike Tones).
void VerticalTones(Pack::Image& image, uint32_t base, uint32_t light, uint32_t shade, int32_t depth = 1);

// Block letters on a 5 x 7 grid (digits, A-Z, '!'), each grid cell a block
// of `block` pixels; the advance is 6 blocks.
bool Glyph(char c, int32_t column, int32_t row);
void Letter(Pack::Image& image, char c, int32_t x, int32_t y, int32_t block, uint32_t colour);
void Text(Pack::Image& image, std::string_view text, int32_t x, int32_t y, int32_t block, uint32_t colour);
int32_t TextWidth(std::string_view text, int32_t block);

}  // namespace art::ui
