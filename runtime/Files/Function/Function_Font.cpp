// The font built-ins of the general built-in file: existence and property
// queries, adding fonts from font files and sprites, replacing and deleting
// fonts, and the anti-aliasing switch for added fonts.
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Base/Function_Result.h"
#include "Sprite/Sprite_Class.h"

namespace {

// Packs type and index into one 64-bit value, so scripts get a typed font reference and not a bare
// number. The old result is released first, and the index is encoded without a check.
void SetFontRef(RValue& result, int32_t index) {
    RValue_Free(&result);
    result.v64 = RefType_Encode(REFTYPE_FONT, index);
    result.flags = 0;
    result.kind = KIND_REF;
}

// The font argument with type and range errors.
int32_t FontArg(int argc, RValue* args, int index) {
    return QBGetRef(argc, args, index, REFTYPE_FONT, Font_Count(), nullptr, 0, 0);
}

void F_FontExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Passes 1, 1 as the last two arguments where FontArg passes 0, 0, the pair that raises type
    // and range errors. Using FontArg here would change how a bad index is answered.
    const int32_t index = QBGetRef(argc, args, 0, REFTYPE_FONT, Font_Count(), nullptr, 1, 1);
    Result_SetReal(result, Font_Exists(index) ? 1.0 : 0.0);
}

void F_FontGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Its last arguments, 1 and 0, match neither FontArg nor font_exists, so this lookup cannot be
    // folded into either.
    const int32_t index = QBGetRef(argc, args, 0, REFTYPE_FONT, Font_Count(), nullptr, 1, 0);
    RValue_Free(&result);
    RValue_SetString(&result, Font_GetName(index));
}

// Reads the name held in the font's own data, while font_get_name asks Font_GetName by index. A
// null font and a font without a name both give an empty string.
void F_FontGetFontName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const CFont* font = Font_Get(FontArg(argc, args, 0));
    RValue_Free(&result);
    RValue_SetString(&result, font != nullptr && font->m_name != nullptr ? font->m_name : "");
}

// Like the queries below, it copes with a null font by returning a fixed value, here 0.
void F_FontGetSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const CFont* font = Font_Get(FontArg(argc, args, 0));
    Result_SetReal(result, font != nullptr ? font->m_size : 0.0);
}

void F_FontGetBold(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const CFont* font = Font_Get(FontArg(argc, args, 0));
    Result_SetReal(result, font != nullptr && font->m_bold ? 1.0 : 0.0);
}

void F_FontGetItalic(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const CFont* font = Font_Get(FontArg(argc, args, 0));
    Result_SetReal(result, font != nullptr && font->m_italic ? 1.0 : 0.0);
}

// Gives -1 for a null font, since 0 could be a real character code; font_get_last does the same.
void F_FontGetFirst(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const CFont* font = Font_Get(FontArg(argc, args, 0));
    Result_SetReal(result, font != nullptr ? font->m_first : -1.0);
}

void F_FontGetLast(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const CFont* font = Font_Get(FontArg(argc, args, 0));
    Result_SetReal(result, font != nullptr ? font->m_last : -1.0);
}

// Stores the switch in a global that font_add_get_enable_aa reads back. It leaves the result
// untouched.
void F_FontAddEnableAA(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_FontAddAntiAlias = QBGetBool(argc, args, 0);
}

void F_FontAddGetEnableAA(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, g_FontAddAntiAlias ? 1.0 : 0.0);
}

// Script order and loader order differ: the size is second in the script call but last for
// Font_AddFile. So font_add("a.ttf", 12, true, false, 32, 127) becomes Font_AddFile("a.ttf", true,
// false, 32, 127, 12).
void F_FontAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    const float size = QBGetFloat(argc, args, 1);
    const bool bold = QBGetBool(argc, args, 2);
    const bool italic = QBGetBool(argc, args, 3);
    const int32_t first = QBGetInt32(argc, args, 4);
    const int32_t last = QBGetInt32(argc, args, 5);
    SetFontRef(result, Font_AddFile(name != nullptr ? name : "", bold, italic, first, last, size));
}

// Reads a sprite index and raises the caller's message if there is no such sprite. The index is
// stored even then, so a caller must go by the return value and stop on false.
bool SpriteArg(int argc, RValue* args, int index, const char* message, int32_t* sprite) {
    *sprite = QBGetInt32(argc, args, index);
    if (Sprite_Exists(*sprite)) return true;
    // The message goes in as data, so a percent sign in it would not be read as a format.
    RuntimeError_Printf("%s", message);
    return false;
}

void F_FontAddSprite(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t sprite;
    if (!SpriteArg(argc, args, 0, "Trying to create font from non-existing sprite.", &sprite)) return;
    // In argument order, so a type error names the first bad argument.
    const int32_t first = QBGetInt32(argc, args, 1);
    const bool proportional = QBGetBool(argc, args, 2);
    const int32_t separation = QBGetInt32(argc, args, 3);
    SetFontRef(result, Font_AddSprite(sprite, first, proportional, separation));
}

// Takes its characters as a string where font_add_sprite takes a first value; the other arguments
// are the same.
void F_FontAddSpriteExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t sprite;
    if (!SpriteArg(argc, args, 0, "Trying to create font from non-existing sprite.", &sprite)) return;
    // Each argument is read into a local because C++ does not fix the order in which the arguments
    // of a call are evaluated.
    const char* characters = QBGetString(argc, args, 1);
    const bool proportional = QBGetBool(argc, args, 2);
    const int32_t separation = QBGetInt32(argc, args, 3);
    SetFontRef(result, Font_AddSpriteExt(sprite, characters != nullptr ? characters : "", proportional, separation));
}

// Shared start of both replace calls: font first, then sprite, so with both bad the font is the
// one reported. On false an error has been raised and the outputs must not be used.
bool ReplaceArgs(int argc, RValue* args, int32_t* font, int32_t* sprite) {
    *font = FontArg(argc, args, 0);
    // FontArg only holds the index against Font_Count(); this catches an index within range that
    // has no font.
    if (!Font_Exists(*font)) {
        RuntimeError_Printf("Trying to replace non-existing font.");
        return false;
    }
    return SpriteArg(argc, args, 1, "Trying to replace font from non-existing sprite.", sprite);
}

// The result is 1 or 0 and not a reference, as the script already has the font's index. Its own
// arguments start at 2, after the font and sprite read by ReplaceArgs.
void F_FontReplaceSprite(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t font, sprite;
    if (!ReplaceArgs(argc, args, &font, &sprite)) return;
    const int32_t first = QBGetInt32(argc, args, 2);
    const bool proportional = QBGetBool(argc, args, 3);
    const int32_t separation = QBGetInt32(argc, args, 4);
    Result_SetReal(result, Font_ReplaceSprite(font, sprite, first, proportional, separation) ? 1.0 : 0.0);
}

void F_FontReplaceSpriteExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t font, sprite;
    if (!ReplaceArgs(argc, args, &font, &sprite)) return;
    const char* characters = QBGetString(argc, args, 2);
    const bool proportional = QBGetBool(argc, args, 3);
    const int32_t separation = QBGetInt32(argc, args, 4);
    // A null string is passed on as an empty one, as in font_add_sprite_ext.
    Result_SetReal(result, Font_ReplaceSpriteExt(font, sprite, characters != nullptr ? characters : "", proportional,
                                                 separation)
                               ? 1.0
                               : 0.0);
}

void F_FontDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t font = FontArg(argc, args, 0);
    // The same two-step test as in ReplaceArgs: range first, then existence.
    if (!Font_Exists(font)) {
        RuntimeError_Printf("Trying to delete non-existing font.");
        return;
    }
    Result_SetReal(result, Font_Delete(font) ? 1.0 : 0.0);
}

}  // namespace

// Ties the script names to the handlers above, which have internal linkage and so can be reached
// from outside only through this table. The last number is the argument count, and the handlers do
// not check argc themselves. It must therefore cover the highest index read: F_FontAdd reads 0 to
// 5, hence 6.
void Font_RegisterFunctions() {
    RegisterBuiltinFunction("font_exists", &F_FontExists, 1);
    RegisterBuiltinFunction("font_get_name", &F_FontGetName, 1);
    RegisterBuiltinFunction("font_get_fontname", &F_FontGetFontName, 1);
    RegisterBuiltinFunction("font_get_size", &F_FontGetSize, 1);
    RegisterBuiltinFunction("font_get_bold", &F_FontGetBold, 1);
    RegisterBuiltinFunction("font_get_italic", &F_FontGetItalic, 1);
    RegisterBuiltinFunction("font_get_first", &F_FontGetFirst, 1);
    RegisterBuiltinFunction("font_get_last", &F_FontGetLast, 1);
    RegisterBuiltinFunction("font_add_enable_aa", &F_FontAddEnableAA, 1);
    RegisterBuiltinFunction("font_add_get_enable_aa", &F_FontAddGetEnableAA, 0);
    RegisterBuiltinFunction("font_add", &F_FontAdd, 6);
    RegisterBuiltinFunction("font_add_sprite", &F_FontAddSprite, 4);
    RegisterBuiltinFunction("font_add_sprite_ext", &F_FontAddSpriteExt, 4);
    RegisterBuiltinFunction("font_replace_sprite", &F_FontReplaceSprite, 5);
    RegisterBuiltinFunction("font_replace_sprite_ext", &F_FontReplaceSpriteExt, 5);
    RegisterBuiltinFunction("font_delete", &F_FontDelete, 1);
}
