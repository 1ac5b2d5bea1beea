// Drawing helpers of the interface and title art (see Art_InterfaceDraw.h).
#include "art/Art_InterfaceDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace art::ui {

uint32_t Get(const Pack::Image& image, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
    const uint8_t* p = image.At(x, y);
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void Put(Pack::Image& image, int32_t x, int32_t y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.Set(x, y, colour);
}

bool Opaque(const Pack::Image& image, int32_t x, int32_t y) { return (Get(image, x, y) >> 24) != 0; }

void Rect(Pack::Image& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    image.FillRect(x, y, w, h, colour);
}

void RoundRect(Pack::Image& image, int32_t x, int32_t y, int32_t w, int32_t h, float r, uint32_t colour) {
    for (int32_t j = 0; j < h; ++j) {
        for (int32_t i = 0; i < w; ++i) {
            // Distance of the pixel centre from the nearest inner corner point.
            const float px = static_cast<float>(i) + 0.5f, py = static_cast<float>(j) + 0.5f;
            const float dx = std::max({r - px, px - (static_cast<float>(w) - r), 0.0f});
            const float dy = std::max({r - py, py - (static_cast<float>(h) - r), 0.0f});
            if (dx * dx + dy * dy <= r * r) Put(image, x + i, y + j, colour);
        }
    }
}

void Ring(Pack::Image& image, float cx, float cy, float r0, float r1, uint32_t colour) {
    const int32_t x0 = static_cast<int32_t>(std::floor(cx - r1 - 1)), x1 = static_cast<int32_t>(std::ceil(cx + r1 + 1));
    const int32_t y0 = static_cast<int32_t>(std::floor(cy - r1 - 1)), y1 = static_cast<int32_t>(std::ceil(cy + r1 + 1));
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            const float d = dx * dx + dy * dy;
            if (d <= r1 * r1 && (r0 < 0 || d > r0 * r0)) Put(image, x, y, colour);
        }
    }
}

void Disc(Pack::Image& image, float cx, float cy, float r, uint32_t colour) { Ring(image, cx, cy, -1.0f, r, colour); }

void Polygon(Pack::Image& image, std::initializer_list<Pt> points, uint32_t colour) {
    const std::vector<Pt> p(points);
    if (p.size() < 3) return;
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Pt& q : p) {
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    }
    // The winding's sign, so that a point inside is on the same side of every edge.
    float area = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Pt& a = p[i];
        const Pt& b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    const float sign = area >= 0 ? 1.0f : -1.0f;
    for (auto y = static_cast<int32_t>(std::floor(minY)); y <= static_cast<int32_t>(std::ceil(maxY)); ++y) {
        for (auto x = static_cast<int32_t>(std::floor(minX)); x <= static_cast<int32_t>(std::ceil(maxX)); ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            bool inside = true;
            for (size_t i = 0; i < p.size() && inside; ++i) {
                const Pt& a = p[i];
                const Pt& b = p[(i + 1) % p.size()];
                inside = sign * ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) >= 0;
            }
            if (inside) Put(image, x, y, colour);
        }
    }
}

void Line(Pack::Image& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
        Put(image, x0, y0, colour);
        if (x0 == x1 && y0 == y1) break;
        const int32_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

void Star(Pack::Image& image, float cx, float cy, float outer, float inner, int32_t points, uint32_t colour) {
    constexpr float kPi = 3.14159265f;
    const float step = 2 * kPi / static_cast<float>(points);
    for (int32_t k = 0; k < points; ++k) {
        // A kite from the centre through the tip, convex as Polygon needs.
        const float a = -kPi / 2 + static_cast<float>(k) * step;
        Polygon(image,
                {{cx, cy},
                 {cx + inner * std::cos(a - step / 2), cy + inner * std::sin(a - step / 2)},
                 {cx + outer * std::cos(a), cy + outer * std::sin(a)},
                 {cx + inner * std::cos(a + step / 2), cy + inner * std::sin(a + step / 2)}},
                colour);
    }
}

void Outline(Pack::Image& image, uint32_t ink, bool corners, int32_t thickness) {
    for (int32_t pass = 0; pass < thickness; ++pass) {
        std::vector<bool> mark(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), false);
        for (int32_t y = 0; y < image.height; ++y) {
            for (int32_t x = 0; x < image.width; ++x) {
                if (Opaque(image, x, y)) continue;
                bool near = Opaque(image, x - 1, y) || Opaque(image, x + 1, y) || Opaque(image, x, y - 1) ||
                            Opaque(image, x, y + 1);
                if (corners)
                    near = near || Opaque(image, x - 1, y - 1) || Opaque(image, x + 1, y - 1) ||
                           Opaque(image, x - 1, y + 1) || Opaque(image, x + 1, y + 1);
                mark[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)] = near;
            }
        }
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                if (mark[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)])
                    image.Set(x, y, ink);
    }
}

void Tones(Pack::Image& image, uint32_t base, uint32_t light, uint32_t shade, int32_t depth) {
    const Pack::Image before = image;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            if (Get(before, x, y) != base) continue;
            bool top = false, bottom = false;
            for (int32_t d = 1; d <= depth; ++d) {
                top = top || Get(before, x, y - d) != base;
                bottom = bottom || Get(before, x, y + d) != base;
            }
            if (top) image.Set(x, y, light);
            else if (bottom) image.Set(x, y, shade);
        }
    }
}

void Replace(Pack::Image& image, uint32_t from, uint32_t to) {
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (Get(image, x, y) == from) image.Set(x, y, to);
}

void Stamp(Pack::Image& dst, const Pack::Image& src, int32_t x, int32_t y) {
    for (int32_t j = 0; j < src.height; ++j)
        for (int32_t i = 0; i < src.width; ++i)
            if (Opaque(src, i, j)) Put(dst, x + i, y + j, Get(src, i, j));
}

Pack::Image Mirrored(const Pack::Image& image) {
    Pack::Image out(image.width, image.height);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) out.Set(image.width - 1 - x, y, Get(image, x, y));
    return out;
}

// ---- Block letters

namespace {

struct GlyphRows {
    char c;
    const char* rows[7];
};

constexpr GlyphRows kGlyphs[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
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

void Text(Pack::Image& image, std::string_view text, int32_t x, int32_t y, int32_t block, uint32_t colour) {
    for (char c : text) {
        Letter(image, c, x, y, block, colour);
        x += 6 * block;
    }
}

int32_t TextWidth(std::string_view text, int32_t block) {
    return text.empty() ? 0 : static_cast<int32_t>(text.size()) * 6 * block - block;
}

}  // namespace art::ui
