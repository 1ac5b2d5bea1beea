// The drawing built-ins as the registrar enters them, and the entries of the
// drawing files that compiled code calls without an argument array.
#pragma once
#include <cstdint>

// Declares the drawing handlers in the one shape that RegisterBuiltinFunction is given, plus a few
// typed entries for direct calls. A registered call delivers its arguments as an array and its
// answer through result; a direct call passes plain integers and floats and skips the array. Both
// types are only declared, which is enough because they appear here solely as references and
// pointers. A source file that reads their members needs the full definitions.
struct RValue;
class CInstance;

// The handlers share this parameter list, and it has to stay identical for them to be registered
// through the same function. They return void, so a value for the script can only leave through
// result. args points to argc values, so the valid indices run from 0 to argc - 1.
void F_ScreenSave(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ScreenSavePart(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawGetpixel(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawGetpixelExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// One declaration serves two registered names, draw_set_color and draw_set_colour. The other
// handlers with Colour in their names that have two spellings work the same way, so a change to
// one reaches both.
void F_DrawSetColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSetAlpha(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Registered with a count of 0, so there is no args[0] to read; the colour comes from the drawing
// state and goes out through result.
void F_DrawGetColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawGetAlpha(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Takes its channels from args, while make_colour_rgb_Direct in Function_Graphics.h takes three
// integers. A change to the packing has to be made for both routes, or scripts and direct callers
// would get different colours.
void F_MakeColourRgb(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MakeColourHsv(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ColourGetRed(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ColourGetGreen(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ColourGetBlue(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ColourGetHue(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ColourGetSaturation(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ColourGetValue(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MergeColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawClear(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawClearAlpha(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawPoint(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawLine(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawLineWidth(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawRectangle(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawRoundrect(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawRoundrectExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawTriangle(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawCircle(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawEllipse(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawArrow(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawButton(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Registered with 11 arguments, so its indices run from args[0] to args[10].
void F_DrawHealthbar(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawPath(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawPointColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawLineColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawLineWidthColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawRectangleColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawRoundrectColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawRoundrectColourExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawTriangleColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawCircleColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawEllipseColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawGetCirclePrecision(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSetCirclePrecision(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Begin, vertex and end are separate calls with no handle passed between them, so the primitive
// being built has to be kept in state outside these parameters. The order of the calls therefore
// matters.
void F_DrawPrimitiveBegin(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawPrimitiveBeginTexture(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawPrimitiveEnd(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawVertex(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawVertexColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawVertexTexture(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawVertexTextureColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureGetWidth(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureGetHeight(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TexturePreload(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureSetPriority(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureGlobalScale(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TextureGetUvs(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ShaderEnableCornerId(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Graphics_RegisterFunctions does not enter this handler or the next one, although they share the
// signature of their neighbours. Adding them there as well could register their names twice.
void F_TilesetGetTexture(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TilesetGetUvs(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// ---- sprite drawing and sprite information (Function_GraphicsSprite.cpp)

void F_DrawSelf(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// The four registered arguments are sprite, subimage, x and y, in the same order as the parameters
// of draw_sprite_Direct after self.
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
// After self come nine parameters in the order and number of the registered draw_sprite_ext.
// Positions are floats, which hold whole numbers exactly only up to 16777216; the colour stays an
// integer so that its packed bytes are not rounded.
void draw_sprite_ext_Direct(CInstance* self, int32_t sprite, float subimage, float x, float y, float xscale,
                            float yscale, float angle, int32_t colour, float alpha);
// The source region comes before the position: left, top, width and height, then x and y. All six
// are floats, so the compiler will not notice if a caller swaps the two groups. With sprite and
// subimage they make the 8 arguments of draw_sprite_part.
void draw_sprite_part_Direct(CInstance* self, int32_t sprite, float subimage, float left, float top, float width,
                             float height, float x, float y);
// Unlike the direct drawing entries, this one has an answer to give, which it writes into the
// caller's RValue. It takes no self, so the sprite must be named outright.
void sprite_get_texture_Direct(RValue& result, int32_t sprite, float subimage);
