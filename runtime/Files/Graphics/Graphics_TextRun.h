// Runs of text draws kept as pixels: a caller that draws the same text many
// times over itself (an outline's passes) wraps the draws in a TextRun; the
// second time the same run is drawn in the same state, its passes are drawn
// once into textures of their own and from then on composited in their
// place, until the run is unused for some frames or the graphics go.
// A text that moves (a place given) is kept as pixels once for each
// sub-pixel cell its place falls in and composited where it now is when its
// place's cell is kept at the same angle (shifted texel for pixel, the
// passes' own pixels); anywhere else its passes are drawn. Its cells are
// kept within a budget of pixels a frame.
#pragma once
#include <cstdint>
#include <string>

struct GPUTexture;

// Where a moving text is drawn: the point its passes are placed and turned
// about, in the draw's coordinates, and its angle in degrees as the text
// drawers take it.
struct TextPlace {
    double x, y, angle;
};

class TextRun {
public:
    // key: the caller's own arguments, the drawing state is added; with a
    // place, the key leaves the place out. A run in a state it cannot be
    // kept in (a shader, a blend other than the alpha-over colour blend, a
    // test or mask on) is simply drawn.
    explicit TextRun(const std::string& key, const TextPlace* place = nullptr);
    ~TextRun();
    TextRun(const TextRun&) = delete;
    TextRun& operator=(const TextRun&) = delete;
    // True when the kept pixels were drawn: the caller skips its draws.
    bool Drawn() const { return m_drawn; }

private:
    bool m_drawn = false;
    bool m_recording = false;
};

// The frame's end: runs unused for a while are dropped with their textures.
void GR_TextRun_EndFrame();
// Drops every run (the graphics objects are going).
void GR_TextRun_FreeAll();
// A texture being freed: runs whose recorded passes draw from it are drawn
// as passes from now on.
void GR_TextRun_ForgetTexture(const GPUTexture* texture);
// Runs held, and of those the ones kept as textures.
int32_t GR_TextRun_Count();
int32_t GR_TextRun_KeptCount();
