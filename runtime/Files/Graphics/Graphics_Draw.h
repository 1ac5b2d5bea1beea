// The drawing file's entries: the draw colour and alpha, the circle table,
// the untextured shapes and user primitives that the drawing built-ins and
// other areas call directly, the colour component entries of compiled code,
// the pixel conversion shared with surface read-back and the value helpers of
// the drawing built-ins.
#pragma once
#include <cstdint>

struct RValue;

// ---- colours (compiled code calls these directly)

// red + green * 256 + blue * 65536, no masking.
int32_t make_colour_rgb_Direct(int32_t red, int32_t green, int32_t blue);
// Bits 0-7, 8-15 and 16-23 of a colour.
int32_t colour_get_red_Direct(int32_t colour);
int32_t colour_get_green_Direct(int32_t colour);
int32_t colour_get_blue_Direct(int32_t colour);

// ---- the draw colour and alpha

// Current colour = current alpha << 24 | (colour & 0xFFFFFF).
void GR_Draw_SetColour(int32_t colour);
// Alpha clamped to 0..1, times 255, truncated: the top byte of the colour.
void GR_Draw_SetAlpha(float alpha);
// The whole colour word, alpha in the top byte.
uint32_t GR_Draw_GetColour();
// The alpha byte / 255.
float GR_Draw_GetAlpha();
// Back to opaque black, precision 24, an empty primitive (tests).
void GR_Draw_ResetState();

// ---- the circle table (shared by circles, ellipses and round rectangles)

constexpr int32_t kCirclePrecisionMax = 64;
// Sets the precision (held to 4..64, a multiple of 4) and fills the table.
void GR_Draw_SetCirclePrecision(int32_t n);
int32_t GR_Draw_GetCirclePrecision();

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

// ---- read-back

// Converts one pixel of a surface format into a script value: 1 when
// converted, -1 for a format without a conversion (the result stays 0).
int32_t PixelToValue(RValue* result, const uint8_t* pixel, int32_t format);

// ---- value helpers

// The result becomes a new array of n reals.
void RValue_CreateRealArray(RValue* result, int32_t n, const double* values);
// Appends a copy of the value to an array value; anything else is left alone.
void RValue_ArrayPush(RValue* array, const RValue* value);

class CInstance;
struct RValue;

// ---- sprite drawing and sprite information (Function_GraphicsSprite.cpp)

void F_DrawSelf(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSprite(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSpriteExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSpritePos(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSpriteStretched(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSpriteStretchedExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSpritePart(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSpritePartExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSpriteGeneral(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSpriteTiled(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSpriteTiledExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetUVs(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetTexture(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetInfo(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Entries compiled code calls without an argument array.
void draw_sprite_Direct(CInstance* self, int32_t sprite, float subimage, float x, float y);
void draw_sprite_ext_Direct(CInstance* self, int32_t sprite, float subimage, float x, float y, float xscale,
                            float yscale, float angle, int32_t colour, float alpha);
void draw_sprite_part_Direct(CInstance* self, int32_t sprite, float subimage, float left, float top, float width,
                             float height, float x, float y);
void sprite_get_texture_Direct(RValue& result, int32_t sprite, float subimage);

// The unit-circle table used by the circle and ellipse drawing.
void GR_InitUnitCircle(int32_t segments);
