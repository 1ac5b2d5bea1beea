// The pixel canvas of the blade, pickup and effect art.
//   ---- Pixels and shapes
//   ---- Passes over the whole canvas
//   ---- Pixel type
//   ---- Blades
#include "art/Art_SawsCanvas.h"

#include "Pack_Image.h"
#include "art/Art_Palette.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace {


// Red sits in the lowest byte, green and blue in the next two, and the top byte is ignored:
// 0x00332211 gives 0x11, 0x22 and 0x33.
uint32_t Red(uint32_t c) { return c & 0xFF; }
uint32_t Green(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t Blue(uint32_t c) { return (c >> 16) & 0xFF; }

}  // namespace

// ---- Pixels and shapes

Canvas::Canvas(int32_t width, int32_t height)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, kClear) {}

uint32_t Canvas::At(int32_t x, int32_t y) const {
    // Outline and Rim read neighbours past the edge and rely on this check, which makes the canvas
    // seem to lie in a clear surround.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return kClear;
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

void Canvas::Put(int32_t x, int32_t y, uint32_t colour) {
    // Clipping here lets shapes, lines and text hang over the edge without checks of their own.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[static_cast<size_t>(y) * m_width + x] = colour;
}

void Canvas::Disc(float cx, float cy, float r, uint32_t colour) {
    Fill([&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, colour);
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, uint32_t colour) {
    Fill([&](float x, float y) {
        const float u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0f;
    }, colour);
}

void Canvas::Ring(float cx, float cy, float r0, float r1, uint32_t colour) {
    Fill([&](float x, float y) {
        // Squared distances save the root. The inner bound is strict, so a Disc of radius r0 and
        // this ring, on one centre, share no pixel.
        const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d2 > r0 * r0 && d2 <= r1 * r1;
    }, colour);
}

void Canvas::Rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    for (int32_t j = y; j < y + h; ++j)
        for (int32_t i = x; i < x + w; ++i) Put(i, j, colour);
}

void Canvas::Polygon(std::initializer_list<Point> points, uint32_t colour) {
    Polygon(std::vector<Point>(points), colour);
}

void Canvas::Polygon(const std::vector<Point>& points, uint32_t colour) {
    const size_t n = points.size();
    Fill([&](float x, float y) {
        bool inside = false;
        // j trails i by one corner and starts at the last, which closes the shape. With no points
        // the loop never runs and nothing is filled.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const Point& a = points[i];
            const Point& b = points[j];
            // The first test takes an edge only if its ends lie on different sides of the row, so
            // a level edge never reaches the division. Each crossing to the right of the pixel
            // flips the answer.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        return inside;
    }, colour);
}

void Canvas::RegularPolygon(float cx, float cy, float r, int32_t n, float a0, uint32_t colour) {
    std::vector<Point> points;
    for (int32_t i = 0; i < n; ++i) {
        const float a = (a0 + 360.0f * static_cast<float>(i) / static_cast<float>(n)) * kPi / 180.0f;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    Polygon(points, colour);
}

void Canvas::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    LinePixels(x0, y0, x1, y1, [&](int32_t x, int32_t y) { Put(x, y, colour); });
}

// Writes clear pixels rather than skipping them, so a later Outline inks the inner edge of the
// hole as well.
void Canvas::Hole(float cx, float cy, float r) { Disc(cx, cy, r, kClear); }

void Canvas::Teeth(float cx, float cy, float rIn, float rOut, int32_t n, float phase, bool hooked, uint32_t colour) {
    Fill([&](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d > rOut) return false;
        // The whole disc inside rIn is filled too, so a body drawn on top leaves no gap between
        // itself and the teeth.
        if (d <= rIn) return true;
        // Turns the angle into a count of teeth, of which the next line keeps the fraction. With n
        // = 10 and phase 0, the +x direction gives 5.0, so t = 0, a gap; phase 0.5 puts a tip
        // there instead.
        float t = (std::atan2(dy, dx) / (2.0f * kPi) + 0.5f) * static_cast<float>(n) + phase;
        t -= std::floor(t);
        // A hooked tooth climbs with t and drops at the wrap; a spike peaks at t = 0.5. At t =
        // 0.25 with radii 6 and 9, the hooked edge is at 6.75 and the spike's at 7.5.
        const float rise = hooked ? t : 1.0f - std::fabs(2.0f * t - 1.0f);
        return d <= rIn + (rOut - rIn) * rise;
    }, colour);
}

// ---- Passes over the whole canvas

void Canvas::Outline(uint32_t colour, bool corners) {
    // Neighbours are read from a copy, since pixels coloured in this pass would otherwise count as
    // drawn and spread the outline right and down.
    const Canvas before = *this;
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            if (before.At(x, y) != kClear) continue;
            // The colours are used as truth values, which works because clear is 0.
            bool beside = before.At(x - 1, y) || before.At(x + 1, y) || before.At(x, y - 1) || before.At(x, y + 1);
            if (corners)
                beside = beside || before.At(x - 1, y - 1) || before.At(x + 1, y - 1) || before.At(x - 1, y + 1) ||
                         before.At(x + 1, y + 1);
            if (beside) Put(x, y, colour);
        }
    }
}

void Canvas::Rim(uint32_t from, uint32_t to, int32_t dx, int32_t dy) {
    // The copy keeps the rim one step deep. With dx and dy of -1, the neighbour has already been
    // visited, and its new colour would make the next pixel look like an edge too.
    const Canvas before = *this;
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x)
            if (before.At(x, y) == from && before.At(x + dx, y + dy) != from) Put(x, y, to);
}

void Canvas::Replace(uint32_t from, uint32_t to) { std::replace(m_pixels.begin(), m_pixels.end(), from, to); }

void Canvas::Flatten(uint32_t colour) {
    for (uint32_t& p : m_pixels)
        if (p != kClear) p = colour;
}

// Clear pixels of top leave this canvas as it is, so top can't cut holes. Pixels are matched by
// index, so differing widths would shear the picture; the double bound only keeps the reads in
// range.
void Canvas::Over(const Canvas& top) {
    for (size_t i = 0; i < m_pixels.size() && i < top.m_pixels.size(); ++i)
        if (top.m_pixels[i] != kClear) m_pixels[i] = top.m_pixels[i];
}

void Canvas::Inlay(const Canvas& top) {
    for (size_t i = 0; i < m_pixels.size() && i < top.m_pixels.size(); ++i)
        if (top.m_pixels[i] != kClear && m_pixels[i] != kClear) m_pixels[i] = top.m_pixels[i];
}

void Canvas::Greenify() {
    // The colours in order of lightness, spread over the four green tones so
    // that the look keeps its light and dark parts apart.
    auto lightness = [](uint32_t p) { return 0.299f * Red(p) + 0.587f * Green(p) + 0.114f * Blue(p); };
    // Gathers each colour once, leaving out clear and ink, so the last loop doesn't find those two
    // and leaves them alone.
    std::vector<uint32_t> colours;
    for (uint32_t p : m_pixels)
        if (p != kClear && p != kInk && std::find(colours.begin(), colours.end(), p) == colours.end())
            colours.push_back(p);
    std::sort(colours.begin(), colours.end(), [&](uint32_t a, uint32_t b) { return lightness(a) < lightness(b); });
    static const uint32_t kTones[4] = {kGreenShade, kGreen, kGreenLight, kGreenPale};
    const int32_t n = static_cast<int32_t>(colours.size());
    // With fewer than four colours, only part of the scale is used: one colour takes kGreen, two
    // take kGreen and kGreenLight, three the first three tones.
    const int32_t used = std::min(n, 4), offset = (4 - used) / 2;
    for (uint32_t& p : m_pixels) {
        const auto at = std::find(colours.begin(), colours.end(), p);
        if (at == colours.end()) continue;
        const int32_t rank = static_cast<int32_t>(at - colours.begin());
        // Spreads the ranks evenly with rounding, so the tone depends on the order of the colours
        // present, not on how light each is. Six colours get tones 0, 1, 1, 2, 2, 3. A lone colour
        // skips the division, which would be by zero.
        p = kTones[offset + (n > 1 ? (rank * (used - 1) + (n - 1) / 2) / (n - 1) : 0)];
    }
}

// Copies the overlap of the two sizes, clear pixels included, so what the image held there is
// replaced.
void Canvas::CopyTo(Pack::Image& image) const {
    for (int32_t y = 0; y < m_height && y < image.height; ++y)
        for (int32_t x = 0; x < m_width && x < image.width; ++x) image.Set(x, y, At(x, y));
}

// ---- Pixel type

namespace {

// Rows top first, bit 2 the left column.
struct Glyph3x5 {
    char ch;
    uint8_t rows[5];
};

// Each number is a row of three bits: 5 draws the left and right columns, 6 the left and middle, 7
// all three.
constexpr Glyph3x5 kGlyphs3x5[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'+', {0, 2, 7, 2, 0}},
};

// Rows top first, '#' drawn.
constexpr const char* kDigits5x7[10][7] = {
    {".###.", "##.##", "##.##", "##.##", "##.##", "##.##", ".###."},
    {"..##.", ".###.", "..##.", "..##.", "..##.", "..##.", ".####"},
    {".###.", "##.##", "...##", "..##.", ".##..", "##...", "#####"},
    {"####.", "...##", "...##", ".###.", "...##", "...##", "####."},
    {"##.##", "##.##", "##.##", "#####", "...##", "...##", "...##"},
    {"#####", "##...", "####.", "...##", "...##", "##.##", ".###."},
    {".###.", "##...", "####.", "##.##", "##.##", "##.##", ".###."},
    {"#####", "...##", "...##", "..##.", "..##.", ".##..", ".##.."},
    {".###.", "##.##", "##.##", ".###.", "##.##", "##.##", ".###."},
    {".###.", "##.##", "##.##", ".####", "...##", "...##", ".###."},
};

}  // namespace

void Text3x5(Canvas& canvas, int32_t x, int32_t y, const char* text, uint32_t colour) {
    // The step is three columns and a gap. A character without a glyph draws nothing but still
    // moves on, leaving a blank cell.
    for (; *text; ++text, x += 4) {
        for (const Glyph3x5& g : kGlyphs3x5) {
            if (g.ch != *text) continue;
            for (int32_t row = 0; row < 5; ++row)
                for (int32_t col = 0; col < 3; ++col)
                    if (g.rows[row] & (4 >> col)) canvas.Put(x + col, y + row, colour);
        }
    }
}

void Digits5x7(Canvas& canvas, int32_t x, int32_t y, int32_t value, uint32_t colour) {
    const std::string text = std::to_string(value);
    for (char ch : text) {
        // The character's distance from '0' picks the glyph, so value must be zero or more.
        const auto& rows = kDigits5x7[ch - '0'];
        for (int32_t row = 0; row < 7; ++row)
            for (int32_t col = 0; col < 5; ++col)
                if (rows[row][col] == '#') canvas.Put(x + col, y + row, colour);
        x += 6;
    }
}

// Every digit takes five columns and a gap, less the gap after the last: 120 is 3 * 6 - 1 = 17
// wide.
int32_t Digits5x7Width(int32_t value) { return static_cast<int32_t>(std::to_string(value).size()) * 6 - 1; }

float Hash(int32_t x, int32_t y, int32_t seed) {
    // The casts come first because unsigned arithmetic wraps, while signed overflow is undefined;
    // negative positions work too.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the result can't round up to 1. Sprinkle scales it to index
    // its colour list and depends on that.
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// ---- Blades

float AngleOf(float x, float y) { return std::atan2(y - kBladeCentre, x - kBladeCentre); }
float DistanceOf(float x, float y) {
    return std::sqrt((x - kBladeCentre) * (x - kBladeCentre) + (y - kBladeCentre) * (y - kBladeCentre));
}

void PaintBlade(Pack::Image& image, int32_t frame, void (*draw)(Canvas& canvas, int32_t look)) {
    Canvas canvas(image.width, image.height);
    // Frame 1 starts from look 0, so draw never gets look 1 from that frame; tables indexed by
    // look, as in DrawMochiDonut, still need an entry there to keep looks 2 and 3 in place.
    draw(canvas, frame == 1 ? 0 : frame);
    // The ink only goes on clear pixels, so art that touches the canvas edge gets no line on that
    // side. Greenify then passes over the ink.
    canvas.Outline(kInk);
    if (frame == 1) canvas.Greenify();
    canvas.CopyTo(image);
}

void SteelTeeth(Canvas& canvas, int32_t n, bool hooked, float rIn, float rOut, float phase) {
    const float c = kBladeCentre;
    canvas.Teeth(c, c, rIn, rOut, n, phase, hooked, kSilver);
    // Rim recolours silver anywhere on the canvas, so call this before drawing other silver parts.
    canvas.Rim(kSilver, kGrey, 1, 1);
}

void Ball(Canvas& canvas, float r, uint32_t base, uint32_t light, uint32_t shade) {
    const float c = kBladeCentre;
    canvas.Disc(c, c, r, base);
    canvas.Fill([&](float x, float y) {
        const float d2 = (x - c) * (x - c) + (y - c) * (y - c);
        // Measures from a centre moved 1.3 up and left. Pixels inside the ball but outside that
        // shifted disc form the crescent of shade at the lower right.
        const float e2 = (x - c + 1.3f) * (x - c + 1.3f) + (y - c + 1.3f) * (y - c + 1.3f);
        return d2 <= r * r && e2 > r * r;
    }, shade);
    // Drawn last so that it lies on top. For r = 5 the spot is centred on (7.75, 7.75), with radii
    // 1.4 and 1.
    canvas.Ellipse(c - r * 0.45f, c - r * 0.45f, r * 0.28f, r * 0.2f, light);
}

}  // namespace art
