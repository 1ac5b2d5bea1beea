// A small pixel canvas for the blade, pickup and effect art: shapes are
// filled where a pixel's centre lies inside them (no anti-aliasing), then
// outline and rim passes add the ink line and the light and shade tones.
// Colours are palette pixels (Art_Palette.h), 0 is clear.
#pragma once
#include "art/Art_Draw.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace art {

class Canvas {
public:
    Canvas(int32_t width, int32_t height);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // The pixel at (x, y); clear outside the canvas.
    uint32_t At(int32_t x, int32_t y) const;
    // Sets one pixel; outside the canvas nothing happens.
    void Put(int32_t x, int32_t y, uint32_t colour);

    // Sets every pixel whose centre (x + 0.5, y + 0.5) the test accepts.
    template <class Inside>
    void Fill(Inside inside, uint32_t colour) {
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x)
                if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) Put(x, y, colour);
    }

    void Disc(float cx, float cy, float r, uint32_t colour);
    void Ellipse(float cx, float cy, float rx, float ry, uint32_t colour);
    // The pixels between radius r0 (excluded) and r1 (included).
    void Ring(float cx, float cy, float r0, float r1, uint32_t colour);
    void Rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    // A polygon by the even-odd rule.
    void Polygon(std::initializer_list<Point> points, uint32_t colour);
    void Polygon(const std::vector<Point>& points, uint32_t colour);
    // A regular polygon of n corners on a circle of radius r, the first at
    // angle a0 (degrees, clockwise from +x as y grows downwards).
    void RegularPolygon(float cx, float cy, float r, int32_t n, float a0, uint32_t colour);
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
    // Clears the pixels of a disc (a hole).
    void Hole(float cx, float cy, float r);

    // A rim of n teeth between the radii rIn and rOut: hooked teeth rise
    // slowly and drop sharply (a saw's), others are symmetric spikes. phase
    // turns the rim by a fraction of a tooth.
    void Teeth(float cx, float cy, float rIn, float rOut, int32_t n, float phase, bool hooked, uint32_t colour);

    // Every clear pixel beside a drawn one (side neighbours; corners too when
    // asked) takes the colour: the ink outline, or a grown silhouette.
    void Outline(uint32_t colour, bool corners = false);
    // Every pixel of colour `from` whose neighbour at (dx, dy) is not `from`
    // takes `to`: a light rim (dx, dy = -1) or a shade rim (+1).
    void Rim(uint32_t from, uint32_t to, int32_t dx, int32_t dy);
    void Replace(uint32_t from, uint32_t to);
    // Every drawn pixel takes the colour (a silhouette).
    void Flatten(uint32_t colour);
    // Draws another canvas of the same size over this one: everywhere, or
    // only where this one is drawn (a pattern kept within a shape).
    void Over(const Canvas& top);
    void Inlay(const Canvas& top);
    // The jumped-over look: every colour but the ink becomes the green tone
    // nearest its lightness.
    void Greenify();

    void CopyTo(Pack::Image& image) const;

private:
    int32_t m_width, m_height;
    std::vector<uint32_t> m_pixels;
};

// Small pixel type: digits, a few capitals and '+' in 3 x 5 cells.
void Text3x5(Canvas& canvas, int32_t x, int32_t y, const char* text, uint32_t colour);
// Bold digits in 5 x 7 cells, one column apart.
void Digits5x7(Canvas& canvas, int32_t x, int32_t y, int32_t value, uint32_t colour);
int32_t Digits5x7Width(int32_t value);

// A value in [0, 1) from a pixel position and a seed: speckles that stay put
// from build to build.
float Hash(int32_t x, int32_t y, int32_t seed);

// ---- Blades: 20 x 20, centred on (10, 10).

inline constexpr float kBladeCentre = 10.0f;
// The angle (radians, atan2's) and distance of a point from the centre.
float AngleOf(float x, float y);
float DistanceOf(float x, float y);

// Paints blade frame `frame`: draw puts look `look` on a clear canvas (frame
// 0's look, or frame 2's and up for blades with several looks), then the ink
// outline goes round it; frame 1 is the green look of frame 0.
void PaintBlade(Pack::Image& image, int32_t frame, void (*draw)(Canvas& canvas, int32_t look));
// The steel rim most blades sit on: n teeth between radii rIn and rOut.
void SteelTeeth(Canvas& canvas, int32_t n, bool hooked, float rIn = 6.0f, float rOut = 9.0f, float phase = 0.0f);
// A ball: the base colour, a shade along its lower right and a light spot at
// its upper left.
void Ball(Canvas& canvas, float r, uint32_t base, uint32_t light, uint32_t shade);

}  // namespace art
