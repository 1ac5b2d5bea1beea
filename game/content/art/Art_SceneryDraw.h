// Drawing helpers of the scenery art: shapes gathered in a mask, then filled
// with a base colour and stepped light and shade edges (plain fills are
// Art_Draw's).
// Everything is clipped to the image, so a shape may reach past its edges.
#pragma once
#include "Pack_Image.h"
#include "art/Art_Draw.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace art::scenery {

// A repeatable pseudo-random number from a position and a seed.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed);
// Hash(x, y, seed) mapped onto [0, n).
int32_t Pick(int32_t x, int32_t y, uint32_t seed, int32_t n);

// The tones a shape is filled with; a zero light or shade leaves that edge
// in the base colour.
struct Tones {
    uint32_t base = 0, light = 0, shade = 0;
};

// A set of pixels, built from shapes, painted at once.
class Mask {
public:
    Mask(int32_t width, int32_t height);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Has(int32_t x, int32_t y) const;
    void Add(int32_t x, int32_t y);
    void Remove(int32_t x, int32_t y);

    void Rect(int32_t x, int32_t y, int32_t w, int32_t h);
    void Disc(float cx, float cy, float r);
    void Ellipse(float cx, float cy, float rx, float ry);
    // A convex or concave polygon, filled by the even-odd rule.
    void Poly(const std::vector<Point>& points);
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness = 1);
    // Every column x from its top y (a height table, one entry per column)
    // down to the bottom.
    void Ground(const std::vector<float>& top);
    // Pixels of another mask taken out of this one.
    void Cut(const Mask& other);

    // The base colour on every pixel; light on the `lit` pixels nearest the
    // top edge of the shape, shade on the `shaded` pixels nearest its right
    // edge (light wins where both fall).
    void Paint(Pack::Image& image, const Tones& tones, int32_t lit = 1, int32_t shaded = 1) const;

private:
    int32_t width_, height_;
    std::vector<uint8_t> bits_;
};

// Height tables for Mask::Ground: a base line plus sines given as triples
// (amplitude, period in pixels, phase in radians), or straight runs between
// points (x ascending).
std::vector<float> Hills(int32_t width, float base, std::initializer_list<float> waves);
std::vector<float> Ridge(int32_t width, const std::vector<Point>& points);

}  // namespace art::scenery
