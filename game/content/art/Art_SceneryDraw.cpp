// Drawing helpers of the scenery art (see Art_SceneryDraw.h).
#include "art/Art_SceneryDraw.h"

#include <algorithm>
#include <cmath>

namespace art::scenery {

// Deterministic: the same position and seed give the same number on every run. Negative
// coordinates are cast to unsigned and the products wrap, which is well defined. All-zero input
// stays 0 through every step, so Hash(0, 0, 0) is 0.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// An n of 0 or less gives 0 and so avoids a modulo by zero; n = 6 gives 0 to 5.
int32_t Pick(int32_t x, int32_t y, uint32_t seed, int32_t n) {
    return n <= 0 ? 0 : static_cast<int32_t>(Hash(x, y, seed) % static_cast<uint32_t>(n));
}

// Starts empty, one byte per pixel, row by row. Neither size may be negative, since the product is
// formed in size_t.
Mask::Mask(int32_t width, int32_t height)
    : width_(width), height_(height), bits_(static_cast<size_t>(width) * height, 0) {}

// Outside the mask the answer is false, so callers such as Paint and Cut may probe past the edges
// without checking.
bool Mask::Has(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && bits_[static_cast<size_t>(y) * width_ + x] != 0;
}

void Mask::Add(int32_t x, int32_t y) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) bits_[static_cast<size_t>(y) * width_ + x] = 1;
}

void Mask::Remove(int32_t x, int32_t y) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) bits_[static_cast<size_t>(y) * width_ + x] = 0;
}

void Mask::Rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    for (int32_t j = y; j < y + h; ++j)
        for (int32_t i = x; i < x + w; ++i) Add(i, j);
}

void Mask::Disc(float cx, float cy, float r) { Ellipse(cx, cy, r, r); }

// The floor and ceil bounds only limit the search; the centre test decides. Centre (10, 10) with
// radius 1.2 scans 8 to 12 but fills just the 2 x 2 block at 9 and 10. A zero radius returns
// before it could divide.
void Mask::Ellipse(float cx, float cy, float rx, float ry) {
    if (rx <= 0 || ry <= 0) return;
    const int32_t y0 = static_cast<int32_t>(std::floor(cy - ry)), y1 = static_cast<int32_t>(std::ceil(cy + ry));
    const int32_t x0 = static_cast<int32_t>(std::floor(cx - rx)), x1 = static_cast<int32_t>(std::ceil(cx + rx));
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            // Pixel centres inside the ellipse.
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) Add(x, y);
        }
}

void Mask::Poly(const std::vector<Point>& points) {
    if (points.size() < 3) return;
    float top = points[0].y, bottom = points[0].y;
    for (const Point& p : points) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    std::vector<float> cross;
    for (int32_t y = static_cast<int32_t>(std::floor(top)); y <= static_cast<int32_t>(std::ceil(bottom)); ++y) {
        // Each row is sampled through its pixel centres, the same convention Ellipse uses.
        const float sy = y + 0.5f;
        cross.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const Point& a = points[i];
            const Point& b = points[(i + 1) % points.size()];
            // An edge counts only when its ends lie on different sides of sy, with a point exactly
            // on sy taken as above. A vertex shared by two edges is thus not counted twice by a
            // line passing through it, and horizontal edges drop out before the division below.
            if ((a.y <= sy) == (b.y <= sy)) continue;
            cross.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(cross.begin(), cross.end());
        // Sorted crossings pair up as entry and exit. Crossings 2.3 and 5.5 fill x = 2 to 5, whose
        // centres run from 2.5 to 5.5.
        for (size_t i = 0; i + 1 < cross.size(); i += 2)
            for (int32_t x = static_cast<int32_t>(std::ceil(cross[i] - 0.5f));
                 x <= static_cast<int32_t>(std::floor(cross[i + 1] - 0.5f)); ++x)
                Add(x, y);
    }
}

void Mask::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness) {
    // Odd thicknesses are centred on the line (3 gives 1 pixel back); even ones lean right and
    // down (2 gives 0 back).
    const int32_t back = (thickness - 1) / 2;
    LinePixels(x0, y0, x1, y1, [&](int32_t x, int32_t y) { Rect(x - back, y - back, thickness, thickness); });
}

void Mask::Ground(const std::vector<float>& top) {
    // Tops above the image are clamped to row 0. Columns beyond the end of the table stay as they
    // were.
    for (int32_t x = 0; x < width_ && x < static_cast<int32_t>(top.size()); ++x)
        for (int32_t y = std::max(0, static_cast<int32_t>(std::lround(top[x]))); y < height_; ++y) Add(x, y);
}

void Mask::Cut(const Mask& other) {
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x)
            if (other.Has(x, y)) Remove(x, y);
}

void Mask::Paint(Pack::Image& image, const Tones& tones, int32_t lit, int32_t shaded) const {
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) {
            if (!Has(x, y)) continue;
            uint32_t colour = tones.base;
            bool top = false, right = false;
            // Looks up to `lit` pixels upwards for a gap. Rows above the image don't count as
            // gaps, so a shape cut off by the image's top gets no false highlight there; the next
            // line treats the right border the same way.
            for (int32_t k = 1; k <= lit && !top; ++k) top = !Has(x, y - k) && y - k >= 0;
            for (int32_t k = 1; k <= shaded && !right; ++k) right = !Has(x + k, y) && x + k < width_;
            // A zero light falls through to the shade test, so a top pixel near the right edge can
            // still be shaded.
            if (top && tones.light != 0) colour = tones.light;
            else if (right && tones.shade != 0) colour = tones.shade;
            Plot(image, x, y, colour);
        }
}

std::vector<float> Hills(int32_t width, float base, std::initializer_list<float> waves) {
    std::vector<float> top(static_cast<size_t>(width), base);
    const float* w = waves.begin();
    // Values left over after the last full triple are ignored. Periods must not be zero.
    for (size_t i = 0; i + 2 < waves.size(); i += 3)
        for (int32_t x = 0; x < width; ++x)
            top[x] -= w[i] * std::sin(6.2831853f * x / w[i + 1] + w[i + 2]);
    return top;
}

std::vector<float> Ridge(int32_t width, const std::vector<Point>& points) {
    // Starting from the last point's height covers the columns to the right of all points.
    std::vector<float> top(static_cast<size_t>(width), points.empty() ? 0.0f : points.back().y);
    for (int32_t x = 0; x < width; ++x) {
        const float fx = x + 0.5f;
        if (points.empty() || fx <= points.front().x) {
            if (!points.empty()) top[x] = points.front().y;
            continue;
        }
        for (size_t i = 0; i + 1 < points.size(); ++i)
            if (fx >= points[i].x && fx <= points[i + 1].x) {
                // The lower bound avoids dividing by zero when two points share an x. Between (0,
                // 10) and (10, 20), column 4 has fx = 4.5, t = 0.45 and top 14.5.
                const float t = (fx - points[i].x) / std::max(1e-3f, points[i + 1].x - points[i].x);
                top[x] = points[i].y + t * (points[i + 1].y - points[i].y);
                break;
            }
    }
    return top;
}

}  // namespace art::scenery
