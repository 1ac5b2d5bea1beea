// Drawing helpers of the interface and title art (see Art_InterfaceDraw.h).
#include "art/Art_InterfaceDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace art::ui {

// Pixels are kept when their centre lies within r of the rectangle shrunk by r on each side, which
// rounds only the corners. With r = 5, pixel (0, 0) is 4.5 away on both axes, 40.5 against 25, and
// stays out; pixel (1, 1) gives 24.5 and is drawn. A radius of 0 fills the plain rectangle, and a
// width or height of 0 draws nothing.
void RoundRect(Pack::Image& image, int32_t x, int32_t y, int32_t w, int32_t h, float r, uint32_t colour) {
    for (int32_t j = 0; j < h; ++j) {
        for (int32_t i = 0; i < w; ++i) {
            // Distance of the pixel centre from the nearest inner corner point.
            const float px = static_cast<float>(i) + 0.5f, py = static_cast<float>(j) + 0.5f;
            // Between the two corner centres both differences are negative, so the 0 wins and the
            // straight stretches of the edge are not cut.
            const float dx = std::max({r - px, px - (static_cast<float>(w) - r), 0.0f});
            const float dy = std::max({r - py, py - (static_cast<float>(h) - r), 0.0f});
            if (dx * dx + dy * dy <= r * r) Plot(image, x + i, y + j, colour);
        }
    }
}

// Tests each pixel centre of the bounding box against every edge. The points may run either way
// round, but the shape has to be convex: a notch would put parts of the shape on the wrong side of
// some edge and lose them.
void ConvexPolygon(Pack::Image& image, std::initializer_list<Point> points, uint32_t colour) {
    const std::vector<Point> p(points);
    if (p.size() < 3) return;
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Point& q : p) {
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    }
    // The winding's sign, so that a point inside is on the same side of every edge.
    float area = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        // Shoelace sum, twice the signed area; only its sign is used, so it is not halved.
        area += a.x * b.y - b.x * a.y;
    }
    const float sign = area >= 0 ? 1.0f : -1.0f;
    for (auto y = static_cast<int32_t>(std::floor(minY)); y <= static_cast<int32_t>(std::ceil(maxY)); ++y) {
        for (auto x = static_cast<int32_t>(std::floor(minX)); x <= static_cast<int32_t>(std::ceil(maxX)); ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            bool inside = true;
            for (size_t i = 0; i < p.size() && inside; ++i) {
                const Point& a = p[i];
                const Point& b = p[(i + 1) % p.size()];
                // The cross product is 0 on the edge itself, and such centres count as inside, so
                // shapes sharing an edge leave no gap. For (0, 0), (4, 0), (0, 4), pixel (1, 2)
                // gives 0 on the slanted edge and is drawn, while pixel (2, 2) gives -4 and is
                // not.
                inside = sign * ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) >= 0;
            }
            if (inside) Plot(image, x, y, colour);
        }
    }
}

// The first tip points straight up, since y grows downwards. Neighbouring kites meet at the inner
// points, half a step either side of a tip; with five points the tips are 72 degrees apart and the
// inner points 36 from them. At least three points, and outer larger than inner, keep every kite
// convex.
void Star(Pack::Image& image, float cx, float cy, float outer, float inner, int32_t points, uint32_t colour) {
    const float step = 2 * kPi / static_cast<float>(points);
    for (int32_t k = 0; k < points; ++k) {
        // A kite from the centre through the tip, convex as Polygon needs.
        const float a = -kPi / 2 + static_cast<float>(k) * step;
        ConvexPolygon(image,
                {{cx, cy},
                 {cx + inner * std::cos(a - step / 2), cy + inner * std::sin(a - step / 2)},
                 {cx + outer * std::cos(a), cy + outer * std::sin(a)},
                 {cx + inner * std::cos(a + step / 2), cy + inner * std::sin(a + step / 2)}},
                colour);
    }
}

// Tones the ends of each vertical run of exactly the base colour. At depth 2 a run of six becomes
// two light, two base, two shade. Other colours drawn on top also end a run, so tone a face before
// putting a glyph on it. Passing base as the shade leaves the lower end unchanged.
void VerticalTones(Pack::Image& image, uint32_t base, uint32_t light, uint32_t shade, int32_t depth) {
    // Neighbours are read from a copy: in place, a freshly lit pixel would look like an edge to
    // the one below, and the light would run down the whole column.
    const Pack::Image before = image;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            if (Get(before, x, y) != base) continue;
            bool top = false, bottom = false;
            for (int32_t d = 1; d <= depth; ++d) {
                top = top || Get(before, x, y - d) != base;
                bottom = bottom || Get(before, x, y + d) != base;
            }
            // Light wins where both ends are in reach, so a run no longer than depth turns wholly
            // light.
            if (top) image.Set(x, y, light);
            else if (bottom) image.Set(x, y, shade);
        }
    }
}

// ---- Block letters

namespace {

// Every row needs five characters and every glyph seven rows, because Glyph indexes them without
// checking their length.
struct GlyphRows {
    char c;
    const char* rows[7];
};

constexpr GlyphRows kGlyphs[] = {
    // A plain ring: a slash through a zero this small reads as another glyph.
    {'0', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
};

}  // namespace

// Characters outside the table, such as spaces and lower case, have no set blocks. The range check
// has to come before the rows are indexed.
bool Glyph(char c, int32_t column, int32_t row) {
    if (column < 0 || column >= 5 || row < 0 || row >= 7) return false;
    for (const GlyphRows& g : kGlyphs)
        if (g.c == c) return g.rows[row][column] == '#';
    return false;
}

void Letter(Pack::Image& image, char c, int32_t x, int32_t y, int32_t block, uint32_t colour) {
    for (int32_t row = 0; row < 7; ++row)
        for (int32_t column = 0; column < 5; ++column)
            if (Glyph(c, column, row)) Rect(image, x + column * block, y + row * block, block, block, colour);
}

// Every character advances by five blocks and a gap, even one without a glyph, which is how a
// space leaves its room.
void Text(Pack::Image& image, std::string_view text, int32_t x, int32_t y, int32_t block, uint32_t colour) {
    for (char c : text) {
        Letter(image, c, x, y, block, colour);
        x += 6 * block;
    }
}

int32_t TextWidth(std::string_view text, int32_t block) {
    // The gap after the last letter is taken off: four letters at block 2 make 4 * 12 - 2 = 46.
    // Empty text is handled apart, as the formula would give a negative width.
    return text.empty() ? 0 : static_cast<int32_t>(text.size()) * 6 * block - block;
}

}  // namespace art::ui
