// The drawing entries: the draw colour and alpha, the circle table, the
// untextured shapes and the user primitive, which the drawing built-ins and
// other areas call directly.
#pragma once
#include <cstdint>

struct TextureValue;

// ---- the draw colour and alpha

// Current colour = current alpha << 24 | (colour & 0xFFFFFF).
void GR_Draw_SetColour(int32_t colour);
// Alpha clamped to 0..1, times 255, truncated: the top byte of the colour.
void GR_Draw_SetAlpha(float alpha);
// The whole colour word, alpha in the top byte.
uint32_t GR_Draw_GetColour();
// The alpha byte / 255.
float GR_Draw_GetAlpha();
// A script colour (0xBBGGRR) with the current alpha byte on top.
uint32_t GR_Draw_WithAlpha(int32_t colour);
// Back to opaque black, precision 24, an empty primitive (tests).
void GR_Draw_ResetState();

// ---- the circle table (shared by circles, ellipses and round rectangles)

constexpr int32_t kCirclePrecisionMax = 64;
// Sets the precision (held to 4..64, a multiple of 4) and fills the table.
void GR_Draw_SetCirclePrecision(int32_t n);
int32_t GR_Draw_GetCirclePrecision();
// The unit-circle table used by the circle and ellipse drawing (the runner's
// early start-up fills it for 24).
void GR_InitUnitCircle(int32_t segments);

// ---- draws that change no pixel outside a rectangle

// Draws of a texture that is transparent black outside a rectangle, through
// a program whose alpha is the texel's times the draw's, change no pixel
// outside it under a blend that keeps a pixel under a fragment of alpha 0.
// Between these two calls the rasteriser fills only the pixels the world
// rectangle x0,y0 to x1,y1 reaches (GR_NarrowScissor), so large draws of a
// mostly empty texture cost only its drawn part. Nothing is narrowed when
// the blend or the tests could change a pixel under alpha 0, or when the
// projection is not affine.
struct GR_DrawClip {
    bool on = false;
    int32_t saved[5] = {};
};
GR_DrawClip GR_Draw_ClipTo(float x0, float y0, float x1, float y1);
void GR_Draw_EndClip(const GR_DrawClip& clip);

// ---- shapes: each writes its vertices into the vertex batch at the 2-D depth

// Clears colour, depth and stencil of the current target with a colour word.
void GR_Draw_Clear(uint32_t colour);
// Colours below are whole words (alpha included).
void GR_Draw_Point(float x, float y, uint32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2);
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2);
// Corner colours top-left, top-right, bottom-right, bottom-left.
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                       bool outline);
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float xsize, float ysize, uint32_t centre,
                       uint32_t edge, bool outline);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                      uint32_t c3, bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up);
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t backColour, int32_t minColour,
                       int32_t maxColour, int32_t direction, bool showBack, bool showBorder);

// ---- the user primitive, built vertex by vertex

// Starts an empty primitive of a kind (PRIM_*), untextured.
void GR_Draw_PrimitiveBegin(int32_t kind);
// Textures the primitive begun: a texture id the loader accepts, or a known
// page entry (whose coordinates then map into the entry). False when the value
// names neither; the primitive stays untextured.
bool GR_Draw_PrimitiveSetTexture(const TextureValue& texture);
// Adds a vertex; past the store's size it is dropped.
void GR_Draw_PrimitiveVertex(float x, float y, uint32_t colour, float u, float v, bool textured);
// Submits the vertices that make whole primitives of the kind.
void GR_Draw_PrimitiveEnd();
