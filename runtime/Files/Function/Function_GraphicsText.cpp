// The text and font built-ins of the drawing file: the current font and
// alignment, measuring and drawing text, and the font texture, information,
// glyph-cache, distance-field and effect built-ins.
#include "Function/Function_GraphicsText.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Base/Utf8.h"
#include "Base/Function_Result.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_Texture.h"
#include "Instance/Instance_Object.h"
#include "Sequence/Sequence_Struct.h"

#include <cmath>

namespace {

// Text arguments: any printable value, undefined as empty text.
const char* TextArg(int argc, RValue* args, int index) {
    // QBGetString can come back null, and the measuring and drawing calls below take a plain C
    // string, so the swap for "" is done here once for all of them.
    const char* text = QBGetString(argc, args, index);
    return text != nullptr ? text : "";
}

// sep and w of string_width_ext and string_height_ext: rounded, halves away
// from zero, within 32 bits.
int32_t RoundedArg(int argc, RValue* args, int index) {
    // NaN is tested first because it fails both comparisons of the clamp and would reach the
    // integer cast, where its conversion is undefined.
    double v = QBGetReal(argc, args, index);
    if (std::isnan(v)) return 0;
    // The clamp comes before the cast since a double outside the 32-bit range has no defined
    // conversion. Both limits are whole numbers that a double holds exactly, so the rounding
    // afterwards can't step outside them; infinities end at the limits too.
    v = v < -2147483648.0 ? -2147483648.0 : v > 2147483647.0 ? 2147483647.0 : v;
    // std::round takes 2.5 to 3 and -2.5 to -3. A script's -1 stays -1, the same value
    // string_width passes for both.
    return static_cast<int32_t>(std::round(v));
}

// Shorthand for the coordinates and transform values of the draw calls, which take single
// precision.
float F(int argc, RValue* args, int index) { return QBGetFloat(argc, args, index); }
// Colours are read as signed and cast, which keeps the 32 bits as they are: -1 becomes 0xFFFFFFFF
// rather than being clamped to 0.
uint32_t C(int argc, RValue* args, int index) { return static_cast<uint32_t>(QBGetInt32(argc, args, index)); }

// A font argument without range errors; null when no font is there.
CFont* FontOf(int argc, RValue* args, int index) {
    // Works in two steps, argument to font index and index to font. Callers must test for null
    // before they touch a member.
    return Font_Get(QBGetRef(argc, args, index, REFTYPE_FONT, Font_Count(), nullptr, 1, 0));
}

// Makes the object first and then sets it up, since InitPlainStruct works on what the value
// already holds. Callers that pass the built-in's result free its old content beforehand.
void NewStruct(RValue* value) {
    RValue_NewStruct(value);
    InitPlainStruct(value);
}

// Writes the cell at index rather than appending. There is no bounds test and the old cell is not
// freed, so it is meant for an array just made by NewArray, with index below its length.
void PushNumber(RValue* array, int32_t index, double number) {
    RValue& cell = array->pArray->m_pArray[index];
    cell.val = number;
    cell.flags = 0;
    cell.kind = KIND_NUMBER;
}

// Overwrites the value without freeing it. A value that may already own something, such as result,
// has to go through RValue_Free first.
void NewArray(RValue* value, int32_t length) {
    value->pArray = Array_New(length);
    value->flags = 0;
    value->kind = KIND_ARRAY;
}

}  // namespace

// ---------------------------------------------------------------------------
// Current font and alignment

void F_DrawGetFont(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // The fields are written directly below, so whatever result held must be released here or it
    // would be lost.
    RValue_Free(&result);
    // Scripts get a typed font reference rather than a bare number; draw_set_font reads it back
    // through QBGetRef with the same REFTYPE_FONT.
    result.v64 = RefType_Encode(REFTYPE_FONT, static_cast<uint32_t>(GR_Text_GetFont()));
    result.flags = 0;
    result.kind = KIND_REF;
}
void F_DrawSetFont(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Goes through the same entry that compiled code calls, so both routes set the font in one
    // place.
    draw_set_font_Direct(QBGetRef(argc, args, 0, REFTYPE_FONT, Font_Count(), nullptr, 1, 0));
}
void F_DrawGetHAlign(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, GR_Text_GetHAlign());
}
void F_DrawSetHAlign(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The number is passed on as given, with no range test here or in the direct entry.
    draw_set_halign_Direct(QBGetInt32(argc, args, 0));
}
void F_DrawGetVAlign(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, GR_Text_GetVAlign());
}
void F_DrawSetVAlign(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    draw_set_valign_Direct(QBGetInt32(argc, args, 0));
}

// ---------------------------------------------------------------------------
// Measuring

void F_StringWidth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The two -1 stand in the places where string_width_ext passes its sep and w.
    Result_SetReal(result, GR_Text_Width(TextArg(argc, args, 0), -1, -1));
}
void F_StringHeight(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, GR_Text_Height(TextArg(argc, args, 0), -1, -1));
}
void F_StringWidthExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // sep and w pass through RoundedArg, so a sep of 12.5 is measured as 13 and a NaN as 0.
    Result_SetReal(result, GR_Text_Width(TextArg(argc, args, 0), RoundedArg(argc, args, 1), RoundedArg(argc, args, 2)));
}
void F_StringHeightExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result,
                   GR_Text_Height(TextArg(argc, args, 0), RoundedArg(argc, args, 1), RoundedArg(argc, args, 2)));
}

// ---------------------------------------------------------------------------
// Drawing

void F_DrawText(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Scripts pass x, y and then the text, while GR_Text_Draw wants the text first; hence index 2
    // before 0 and 1. The other drawing built-ins cross over in the same way.
    GR_Text_Draw(TextArg(argc, args, 2), -1, -1, F(argc, args, 0), F(argc, args, 1));
}
void F_DrawTextExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_Text_Draw(TextArg(argc, args, 2), QBGetInt32(argc, args, 3), QBGetInt32(argc, args, 4), F(argc, args, 0),
                 F(argc, args, 1));
}
void F_DrawTextTransformed(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Arguments 3 to 5 are the transform values. The -1 pair fills the sep and w places that this
    // form does not offer.
    GR_Text_DrawTransformed(TextArg(argc, args, 2), -1, -1, F(argc, args, 0), F(argc, args, 1), F(argc, args, 3),
                            F(argc, args, 4), F(argc, args, 5));
}
void F_DrawTextExtTransformed(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // sep and w sit at 3 and 4, so the transform values move up by two, to 5 to 7.
    GR_Text_DrawTransformed(TextArg(argc, args, 2), QBGetInt32(argc, args, 3), QBGetInt32(argc, args, 4),
                            F(argc, args, 0), F(argc, args, 1), F(argc, args, 5), F(argc, args, 6), F(argc, args, 7));
}
void F_DrawTextColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Four colours at 3 to 6, then one closing float at 7.
    GR_Text_DrawColour(TextArg(argc, args, 2), -1, -1, C(argc, args, 3), C(argc, args, 4), C(argc, args, 5),
                       C(argc, args, 6), F(argc, args, 0), F(argc, args, 1), F(argc, args, 7));
}
void F_DrawTextExtColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The same order as the plain colour form, moved up by two for sep and w: colours at 5 to 8
    // and the closing float at 9.
    GR_Text_DrawColour(TextArg(argc, args, 2), QBGetInt32(argc, args, 3), QBGetInt32(argc, args, 4),
                       C(argc, args, 5), C(argc, args, 6), C(argc, args, 7), C(argc, args, 8), F(argc, args, 0),
                       F(argc, args, 1), F(argc, args, 9));
}
void F_DrawTextTransformedColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Scripts give the transform values (3 to 5) before the colours (6 to 9), but the callee takes
    // the colours first. Keep the indices with their meaning when editing, not in rising order.
    GR_Text_DrawTransformedColour(TextArg(argc, args, 2), -1, -1, C(argc, args, 6), C(argc, args, 7),
                                  C(argc, args, 8), C(argc, args, 9), F(argc, args, 0), F(argc, args, 1),
                                  F(argc, args, 3), F(argc, args, 4), F(argc, args, 5), F(argc, args, 10));
}
void F_DrawTextExtTransformedColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The longest form, reading up to index 12: sep and w at 3 and 4, transform values at 5 to 7,
    // colours at 8 to 11 and the closing float at 12.
    GR_Text_DrawTransformedColour(TextArg(argc, args, 2), QBGetInt32(argc, args, 3), QBGetInt32(argc, args, 4),
                                  C(argc, args, 8), C(argc, args, 9), C(argc, args, 10), C(argc, args, 11),
                                  F(argc, args, 0), F(argc, args, 1), F(argc, args, 5), F(argc, args, 6),
                                  F(argc, args, 7), F(argc, args, 12));
}

// ---------------------------------------------------------------------------
// Font queries and switches

namespace {
CFont* TextureFont(int argc, RValue* args) {
    // Shared by the texture, UV and glyph-cache built-ins, so a missing font gives the same error
    // text in all three. They return at once on null, before result is touched.
    CFont* font = FontOf(argc, args, 0);
    if (font == nullptr) RuntimeError_Printf("trying to get texture from non-existing font");
    return font;
}
}  // namespace

void F_FontGetTexture(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CFont* font = TextureFont(argc, args);
    if (font == nullptr) return;
    // The page entry as a pointer value, null for fonts without one.
    RValue_Free(&result);
    // Clearing all 64 bits first leaves the upper half zero where a pointer is only 32 bits wide.
    result.v64 = 0;
    // This is the font's own entry, not a copy, so the value is of use only while the font keeps
    // that entry.
    result.ptr = font->m_entry;
    result.flags = 0;
    result.kind = KIND_PTR;
}

void F_FontGetUVs(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CFont* font = TextureFont(argc, args);
    if (font == nullptr) return;
    // The whole page, kept when the font has no entry, when the page can't be fetched or when its
    // size is not positive.
    double uv[4] = {0, 0, 1, 1};
    const TPE* e = font->m_entry;
    TexturePage* page = e != nullptr ? Texture_Get(e->texture, false, false, false, true) : nullptr;
    // Guards the divisions below against a page without a size.
    if (page != nullptr && page->width > 0 && page->height > 0) {
        // Held as doubles so that the integer entry fields divide without being cut. With x 64,
        // width 128 and a page 256 wide, the left edge is 0.25 and the right edge 0.75.
        const double pw = page->width, ph = page->height;
        uv[0] = e->x / pw;
        uv[1] = e->y / ph;
        uv[2] = (e->x + e->width) / pw;
        uv[3] = (e->y + e->height) / ph;
    }
    RValue_Free(&result);
    NewArray(&result, 4);
    // Order in the array is left, top, right, bottom.
    for (int i = 0; i < 4; ++i) PushNumber(&result, i, uv[i]);
}

void F_FontGetInfo(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Uses FontOf, so a missing font raises no error here: the call returns and result stays as
    // the caller set it.
    CFont* font = FontOf(argc, args, 0);
    if (font == nullptr) return;
    RValue_Free(&result);
    NewStruct(&result);
    CObjectBase* info = result.pObj;
    // One flags value for every variable set in this function; F_FontCacheGlyph passes the same
    // number for its two.
    const uint32_t f = 7;
    info->SetVarReal("ascenderOffset", font->m_ascenderOffset, f);
    info->SetVarReal("ascender", font->m_ascender, f);
    info->SetVarReal("size", font->m_size, f);
    info->SetVarReal("spriteIndex", font->m_spriteIndex, f);
    // The entry's page comes first; m_textureId is the answer only for a font without an entry.
    info->SetVarReal("texture", font->m_entry != nullptr ? font->m_entry->texture : font->m_textureId, f);
    info->SetVarString("name", font->m_name != nullptr ? font->m_name : "", f);
    info->SetVarBool("bold", font->m_bold, f);
    info->SetVarBool("italic", font->m_italic, f);
    info->SetVarBool("freetype", font->IsFreeType(), f);
    info->SetVarReal("sdfSpread", font->m_sdfSpread, f);
    info->SetVarBool("sdfEnabled", font->m_sdfEnabled, f);
    info->SetVarBool("effectsEnabled", font->m_effectsEnabled, f);
    // A local value that is filled, handed to the struct and then freed. This relies on the struct
    // having its own hold on the content by then; the glyph, kerning and entry values below follow
    // the same pattern.
    RValue effects;
    font->GetEffectsStruct(&effects);
    info->SetVarValue("effectParams", &effects, f);
    RValue_Free(&effects);
    RValue glyphs;
    NewStruct(&glyphs);
    // Glyph positions are relative to the font's entry. Adding the entry's corner turns them into
    // page positions: an entry at x 100 and a glyph at x 12 report 112. Without an entry the
    // offset is 0.
    const int32_t ex = font->m_entry != nullptr ? font->m_entry->x : 0;
    const int32_t ey = font->m_entry != nullptr ? font->m_entry->y : 0;
    for (int32_t i = 0; i < font->m_glyphCount; ++i) {
        const FontGlyph* g = font->m_glyphs[i];
        // One code point takes at most four bytes in UTF-8, so eight leave room for the
        // terminator.
        char name[8];
        char* cursor = name;
        // The encoder moves cursor past the bytes it wrote, which is where the terminator then
        // goes. For U+00E9 that is two bytes in.
        UTF8_Encode(&cursor, g->ch);
        *cursor = '\0';
        RValue entry;
        NewStruct(&entry);
        CObjectBase* e = entry.pObj;
        // For a sprite font the entry holds char alone, and its number is read from w instead of
        // ch. The key in the glyphs struct is still made from ch.
        if (font->m_spriteIndex >= 0) {
            e->SetVarReal("char", g->w, f);
        } else {
            e->SetVarReal("char", g->ch, f);
            e->SetVarReal("x", ex + g->x, f);
            e->SetVarReal("y", ey + g->y, f);
            e->SetVarReal("w", g->w, f);
            e->SetVarReal("h", g->h, f);
            e->SetVarReal("shift", g->shift, f);
            e->SetVarReal("offset", g->offset, f);
            // The kerning member exists only for glyphs that have pairs, so scripts must check for
            // it before reading.
            if (g->kerningCount > 0) {
                RValue kerning;
                // A flat list, two cells to a pair: three pairs give length 6, and the last one (k
                // = 2) fills cells 4 and 5 with the other character and its amount.
                NewArray(&kerning, 2 * g->kerningCount);
                const FontKerning* pairs = Glyph_Pairs(g);
                for (int32_t k = 0; k < g->kerningCount; ++k) {
                    PushNumber(&kerning, 2 * k, pairs[k].other);
                    PushNumber(&kerning, 2 * k + 1, pairs[k].amount);
                }
                e->SetVarValue("kerning", &kerning, f);
                RValue_Free(&kerning);
            }
        }
        // Keyed by the character itself. Two glyphs with the same ch would write the same member,
        // the later one last.
        glyphs.pObj->SetVarValue(name, &entry, f);
        RValue_Free(&entry);
    }
    info->SetVarValue("glyphs", &glyphs, f);
    RValue_Free(&glyphs);
}

void F_FontCacheGlyph(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CFont* font = TextureFont(argc, args);
    if (font == nullptr) return;
    const FontGlyph* g = font->GetGlyph(static_cast<uint32_t>(QBGetInt32(argc, args, 1)));
    // In a FreeType font, a glyph that has a size but an x of -1 has no position to report, so
    // result is left alone. A glyph with no width or no height passes this test even at -1.
    if (g == nullptr || (font->IsFreeType() && g->w > 0 && g->h > 0 && g->x == -1)) return;
    RValue_Free(&result);
    NewStruct(&result);
    const int32_t ex = font->m_entry != nullptr ? font->m_entry->x : 0;
    const int32_t ey = font->m_entry != nullptr ? font->m_entry->y : 0;
    result.pObj->SetVarReal("x", ex + g->x, 7);
    result.pObj->SetVarReal("y", ey + g->y, 7);
}

void F_FontEnableSDF(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CFont* font = FontOf(argc, args, 0);
    if (font == nullptr) {
        RuntimeError_Printf("font_enable_sdf() - font not found");
        return;
    }
    // Comes after the null test because it calls into the font. The switch in argument 1 is read
    // only once both tests have passed.
    if (!font->IsFreeType()) {
        RuntimeError_Printf("font_enable_sdf() - SDF rendering mode can only be dynamically enabled\\disabled for "
                            "freetype fonts added using font_add()");
        return;
    }
    font->SetSDF(QBGetBool(argc, args, 1));
}

void F_FontGetSDFEnabled(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CFont* font = FontOf(argc, args, 0);
    if (font == nullptr) {
        RuntimeError_Printf("font_get_sdf_enabled() - font not found");
        return;
    }
    // Given as the number 1 or 0, whereas font_get_info stores its sdfEnabled as a boolean.
    Result_SetReal(result, font->GetSDFEnabled() ? 1.0 : 0.0);
}

void F_FontSDFSpread(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CFont* font = FontOf(argc, args, 0);
    if (font == nullptr) {
        RuntimeError_Printf("font_sdf_spread() - font not found");
        return;
    }
    if (!font->IsFreeType()) {
        RuntimeError_Printf(
            "font_sdf_spread() - SDF spread value can only be changed for freetype fonts added using font_add()");
        return;
    }
    const int32_t spread = QBGetInt32(argc, args, 1);
    // Both ends are allowed, so 2 and 32 pass while 1 and 33 do not. A refused value goes to the
    // console rather than raising a runtime error, and the font keeps its old spread. The message
    // repeats the limits as arguments, so change them together.
    if (spread < 2 || spread > 32) {
        LogConsole.Output("font_sdf_spread() - specified spread value %d out of range (must be between %d and %d)\n",
                          spread, 2, 32);
        return;
    }
    font->SetSDFSpread(spread);
}

void F_FontGetSDFSpread(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CFont* font = FontOf(argc, args, 0);
    if (font == nullptr) {
        RuntimeError_Printf("font_get_sdf_spread() - font not found");
        return;
    }
    Result_SetReal(result, font->GetSDFSpread());
}

void F_FontEnableEffects(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CFont* font = Font_Get(QBGetInt32(argc, args, 0));
    if (font == nullptr) {
        RuntimeError_Printf("font_enable_effects() - font not found");
        return;
    }
    // Set before the optional parameters are looked at, and for every kind of font: there is no
    // FreeType test here.
    font->m_effectsEnabled = QBGetBool(argc, args, 1);
    // The order matters: the count before args[2] is read, the kind before pObj is used, and null
    // before the object's own kind. A third argument that is not a struct is passed over silently,
    // with the switch above already applied.
    if (argc > 2 && KindOf(args[2]) == KIND_OBJECT && args[2].pObj != nullptr &&
        args[2].pObj->m_objectKind == OBJECT_KIND_STRUCT)
        font->SetEffectsFromStruct(args[2].pObj);
}

// These three take ready integers, so the argument reading stays in the F_ functions while
// compiled code skips it.
void draw_set_font_Direct(int32_t font) { GR_Text_SetFont(font); }
void draw_set_halign_Direct(int32_t value) { GR_Text_SetHAlign(value); }
void draw_set_valign_Direct(int32_t value) { GR_Text_SetVAlign(value); }
