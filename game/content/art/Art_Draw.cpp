// Drawing helpers for the game's pixel art: shapes, passes and copies on
// Pack::Image.
#include "art/Art_Draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace art {

namespace {


// Only a fully clear pixel has alpha 0, so every pass that tests this value treats a faintly
// translucent pixel as solid.
uint32_t Alpha(uint32_t colour) { return colour >> 24; }

}  // namespace

// ---------------------------------------------------------------------------
// Pixels and shapes

bool Inside(const Pack::Image& image, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < image.width && y < image.height;
}

// The 0 returned outside the image lets the passes below read neighbours without border checks:
// anything beyond the edge counts as clear.
uint32_t Get(const Pack::Image& image, int32_t x, int32_t y) {
    if (!Inside(image, x, y)) return 0;
    const uint8_t* p = image.At(x, y);
    // The bytes lie in memory as R, G, B, A. The cast comes before the shift because an alpha of
    // 128 or more would otherwise be shifted into the sign bit of an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool Opaque(const Pack::Image& image, int32_t x, int32_t y) { return Alpha(Get(image, x, y)) != 0; }

void Plot(Pack::Image& image, int32_t x, int32_t y, uint32_t colour) {
    if (Inside(image, x, y)) image.Set(x, y, colour);
}

void Rect(Pack::Image& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    image.FillRect(x, y, w, h, colour);
}

void Frame(Pack::Image& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    // Without this guard a width of 0 would still draw the two side columns, at x and x - 1, since
    // their own width is fixed at 1.
    if (w <= 0 || h <= 0) return;
    Rect(image, x, y, w, 1, colour);
    Rect(image, x, y + h - 1, w, 1, colour);
    Rect(image, x, y, 1, h, colour);
    Rect(image, x + w - 1, y, 1, h, colour);
}

void Line(Pack::Image& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    // The walk itself is not clipped, only each pixel, so a line that starts or ends far outside
    // still takes the right path through the image.
    LinePixels(x0, y0, x1, y1, [&](int32_t x, int32_t y) { Plot(image, x, y, colour); });
}

void Ellipse(Pack::Image& image, float cx, float cy, float rx, float ry, uint32_t colour) {
    if (rx <= 0 || ry <= 0) return;
    // The box is clamped to the image, so the loops can call Set without a bounds check. With cx =
    // 8 and rx = 3 it spans columns 5 to 11; column 5 has its centre at 5.5 and is in, column 11
    // at 11.5 is out, which leaves the symmetric run 5 to 10.
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(cx - rx)));
    const int32_t x1 = std::min(image.width - 1, static_cast<int32_t>(std::ceil(cx + rx)));
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(cy - ry)));
    const int32_t y1 = std::min(image.height - 1, static_cast<int32_t>(std::ceil(cy + ry)));
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const float u = (x + 0.5f - cx) / rx, v = (y + 0.5f - cy) / ry;
            if (u * u + v * v <= 1.0f) image.Set(x, y, colour);
        }
}

void Disc(Pack::Image& image, float cx, float cy, float r, uint32_t colour) { Ellipse(image, cx, cy, r, r, colour); }

void Ring(Pack::Image& image, float cx, float cy, float outer, float inner, uint32_t colour) {
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(cx - outer)));
    const int32_t x1 = std::min(image.width - 1, static_cast<int32_t>(std::ceil(cx + outer)));
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(cy - outer)));
    const int32_t y1 = std::min(image.height - 1, static_cast<int32_t>(std::ceil(cy + outer)));
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const float u = x + 0.5f - cx, v = y + 0.5f - cy;
            const float d2 = u * u + v * v;
            // The outer radius is included and the inner one is not, so two rings that share a
            // radius never paint the same pixel. Comparing squares avoids a square root.
            if (d2 <= outer * outer && d2 > inner * inner) image.Set(x, y, colour);
        }
}

void Polygon(Pack::Image& image, const std::vector<Point>& points, uint32_t colour) {
    const size_t n = points.size();
    if (n < 3) return;
    std::vector<float> crossings;
    for (int32_t y = 0; y < image.height; ++y) {
        const float yc = y + 0.5f;
        crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            const Point& a = points[i];
            const Point& b = points[(i + 1) % n];
            // Half-open in y, so a vertex on the row counts once.
            if ((a.y <= yc) == (b.y <= yc)) continue;
            // The test above skips edges whose ends have equal y, so the division is never by
            // zero. An edge from (2, 0) to (6, 4) crosses yc = 1.5 at x = 3.5.
            crossings.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        // Crossings arrive in the order of the points, not from left to right. Sorted, each pair
        // bounds one filled span, and the gap between pairs stays empty, which gives the even-odd
        // rule.
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixels whose centres lie in [left, right).
            const int32_t from = static_cast<int32_t>(std::ceil(crossings[i] - 0.5f));
            // Crossings at 2.5 and 5.5 give from = 2 and to = 5, so pixels 2, 3 and 4 are filled.
            // Both ends round the same way, so spans that meet at a crossing neither overlap nor
            // leave a gap.
            const int32_t to = static_cast<int32_t>(std::ceil(crossings[i + 1] - 0.5f));
            for (int32_t x = std::max(0, from); x < std::min(image.width, to); ++x) image.Set(x, y, colour);
        }
    }
}

std::vector<Point> RegularPolygon(float cx, float cy, float r, int32_t count, float start) {
    std::vector<Point> points;
    for (int32_t i = 0; i < count; ++i) {
        const float a = (start + 360.0f * i / count) * kPi / 180.0f;
        // The sine is subtracted because y grows downwards. With count 4 and start 90 the points
        // come out as top, left, bottom, right.
        points.push_back({cx + r * std::cos(a), cy - r * std::sin(a)});
    }
    return points;
}

// ---------------------------------------------------------------------------
// Passes over a drawn image

void Outline(Pack::Image& image, uint32_t colour, bool diagonals, int32_t thickness) {
    for (int32_t pass = 0; pass < thickness; ++pass) {
        // Each pass tests a copy taken at its start. Reading the live image would let a pixel just
        // coloured count as a neighbour of the next, and the outline would flood along the row.
        const Pack::Image before = image;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) {
                if (Opaque(before, x, y)) continue;
                bool touches = Opaque(before, x - 1, y) || Opaque(before, x + 1, y) || Opaque(before, x, y - 1) ||
                               Opaque(before, x, y + 1);
                if (!touches && diagonals)
                    touches = Opaque(before, x - 1, y - 1) || Opaque(before, x + 1, y - 1) ||
                              Opaque(before, x - 1, y + 1) || Opaque(before, x + 1, y + 1);
                if (touches) image.Set(x, y, colour);
            }
    }
}

void OutlineInside(Pack::Image& image, uint32_t colour) {
    // The copy matters when `colour` is clear: the pass then peels one layer off the shape, where
    // live reads would eat on into it.
    const Pack::Image before = image;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (Opaque(before, x, y) && (!Opaque(before, x - 1, y) || !Opaque(before, x + 1, y) ||
                                         !Opaque(before, x, y - 1) || !Opaque(before, x, y + 1)))
                image.Set(x, y, colour);
}

void Tones(Pack::Image& image, uint32_t base, uint32_t light, uint32_t shade) {
    // Painted pixels stop being `base`, so neighbours are compared in a copy. In a 3 x 3 square
    // the bottom row and right column become shade, the other three pixels of the top row and left
    // column become light, and the centre keeps its colour.
    const Pack::Image before = image;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            if (Get(before, x, y) != base) continue;
            const bool lit = Get(before, x, y - 1) != base || Get(before, x - 1, y) != base;
            const bool dark = Get(before, x, y + 1) != base || Get(before, x + 1, y) != base;
            if (dark && shade != 0)
                image.Set(x, y, shade);
            else if (lit && light != 0)
                image.Set(x, y, light);
        }
}

void Replace(Pack::Image& image, uint32_t from, uint32_t to) {
    // The match covers all four channels, so the same colour at another alpha is left alone.
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (Get(image, x, y) == from) image.Set(x, y, to);
}

void Silhouette(Pack::Image& image, uint32_t colour) {
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (Opaque(image, x, y)) image.Set(x, y, colour);
}

uint8_t Lightness(uint32_t colour) {
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    // The weights add up to 1000, so white gives exactly 255; pure red gives 76.
    return static_cast<uint8_t>((299 * r + 587 * g + 114 * b) / 1000);
}

void Greys(Pack::Image& image, uint8_t floor) {
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t c = Get(image, x, y);
            if (Alpha(c) == 0) continue;
            // Maps 0-255 onto floor-255, multiplying before dividing to keep precision. With floor
            // 96, black becomes 96, pure red (76) becomes 143 and white stays 255. The alpha is
            // carried over unchanged.
            const uint32_t v = floor + Lightness(c) * (255u - floor) / 255u;
            image.Set(x, y, (c & 0xFF000000u) | (v << 16) | (v << 8) | v);
        }
}

// ---------------------------------------------------------------------------
// Copies

void Blit(Pack::Image& dst, const Pack::Image& src, int32_t x, int32_t y, bool mirrorX, bool mirrorY) {
    for (int32_t j = 0; j < src.height; ++j)
        for (int32_t i = 0; i < src.width; ++i) {
            const uint32_t c = Get(src, mirrorX ? src.width - 1 - i : i, mirrorY ? src.height - 1 - j : j);
            // Clear source pixels leave dst as it was; others replace it without blending. Plot
            // clips, so x and y may be negative.
            if (Alpha(c) != 0) Plot(dst, x + i, y + j, c);
        }
}

Pack::Image FlippedX(const Pack::Image& src) {
    Pack::Image out(src.width, src.height);
    // Blit skips clear pixels, so the result relies on a new image starting out clear.
    Blit(out, src, 0, 0, true, false);
    return out;
}

Pack::Image FlippedY(const Pack::Image& src) {
    Pack::Image out(src.width, src.height);
    Blit(out, src, 0, 0, false, true);
    return out;
}

void MirrorLeftToRight(Pack::Image& image) {
    // Clear pixels are copied too, so whatever was on the right is wiped. With an odd width the
    // middle column stays: at width 5, columns 0 and 1 go to 4 and 3.
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width / 2; ++x) image.Set(image.width - 1 - x, y, Get(image, x, y));
}

Pack::Image Rotated90(const Pack::Image& src, int32_t quarterTurns) {
    // Brings negative turns into 0-3 as well, as % keeps the sign: -1 becomes 3.
    const int32_t turns = ((quarterTurns % 4) + 4) % 4;
    const bool swap = turns % 2 == 1;
    Pack::Image out(swap ? src.height : src.width, swap ? src.width : src.height);
    for (int32_t y = 0; y < src.height; ++y)
        for (int32_t x = 0; x < src.width; ++x) {
            int32_t nx = x, ny = y;
            // A 3 x 2 source becomes 2 x 3, and its top left pixel lands at (1, 0), the top right.
            if (turns == 1) nx = src.height - 1 - y, ny = x;
            if (turns == 2) nx = src.width - 1 - x, ny = src.height - 1 - y;
            if (turns == 3) nx = y, ny = src.width - 1 - x;
            out.Set(nx, ny, Get(src, x, y));
        }
    return out;
}

Pack::Image Rotated(const Pack::Image& src, float degrees, float cx, float cy) {
    Pack::Image out(src.width, src.height);
    const float a = degrees * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    // Walking the output rather than the source gives each output pixel one sample, so the turn
    // leaves no holes. Parts turned past the edge are lost.
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x) {
            // The source pixel turned onto this one: the inverse turn of
            // this pixel's centre.
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            // At 90 degrees a pixel one step right of the centre reads from one step above it, so
            // the picture turns clockwise.
            const float sx = cx + c * dx + s * dy, sy = cy - s * dx + c * dy;
            // A plain cast would round -0.4 to 0 and smear the edge pixels outwards; floor gives
            // -1, which Get reads as clear.
            const uint32_t colour = Get(src, static_cast<int32_t>(std::floor(sx)), static_cast<int32_t>(std::floor(sy)));
            if (Alpha(colour) != 0) out.Set(x, y, colour);
        }
    return out;
}

Pack::Image ScaledUp(const Pack::Image& src, int32_t n) {
    Pack::Image out(src.width * n, src.height * n);
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x) out.Set(x, y, Get(src, x / n, y / n));
    return out;
}

Pack::Image Smoothed2x(const Pack::Image& src) {
    Pack::Image out(src.width * 2, src.height * 2);
    for (int32_t y = 0; y < src.height; ++y)
        for (int32_t x = 0; x < src.width; ++x) {
            const uint32_t p = Get(src, x, y);
            const uint32_t a = Get(src, x, y - 1), b = Get(src, x + 1, y), c = Get(src, x - 1, y),
                           d = Get(src, x, y + 1);
            // When opposite neighbours match, the pixel lies on or beside a straight run, and all
            // four quarters keep its colour so thin lines are not eaten away.
            const bool edge = a != d && c != b;
            // If the pixels above and to the left are both ink while the other two are clear, only
            // this top left quarter of a clear pixel turns to ink, filling the step of a diagonal.
            out.Set(2 * x, 2 * y, edge && c == a ? a : p);
            out.Set(2 * x + 1, 2 * y, edge && a == b ? b : p);
            out.Set(2 * x, 2 * y + 1, edge && d == c ? c : p);
            out.Set(2 * x + 1, 2 * y + 1, edge && b == d ? d : p);
        }
    return out;
}

}  // namespace art
