// The text and font built-ins of the drawing file (registered by the drawing
// registrar), and the entries compiled code calls directly.
#pragma once
#include <cstdint>

// Forward declarations are enough, since the signatures use these types only through pointers and
// references.
class CInstance;
struct RValue;

// These take plain integers, already converted by the caller. The matching F_ built-ins read their
// script argument and then call the same three, so a change here reaches both routes.
void draw_set_font_Direct(int32_t font);
void draw_set_halign_Direct(int32_t value);
void draw_set_valign_Direct(int32_t value);

// All built-ins share this signature so that they can be registered alike. The text and font ones
// ignore self and other, and the setters and drawing calls leave result untouched.
void F_DrawGetFont(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSetFont(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawGetHAlign(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSetHAlign(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawGetVAlign(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSetVAlign(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringWidth(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringHeight(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Reads the text, then sep and w, each rounded to a whole number.
void F_StringWidthExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringHeightExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// In every drawing form the script order starts with x, y and text; the Ext forms put sep and w
// next, ahead of any transform values or colours.
void F_DrawText(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawTextExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawTextTransformed(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawTextExtTransformed(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawTextColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawTextExtColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawTextTransformedColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawTextExtTransformedColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// When the font doesn't exist, this and the other font queries return without writing result.
void F_FontGetTexture(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_FontGetUVs(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_FontGetInfo(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_FontCacheGlyph(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Like the spread setter, refuses a font that is not FreeType with a runtime error.
void F_FontEnableSDF(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_FontGetSDFEnabled(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_FontSDFSpread(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_FontGetSDFSpread(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Works on any font; an optional third argument, a struct, sets the effect parameters.
void F_FontEnableEffects(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
