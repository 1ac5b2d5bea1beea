// What a script's texture value names. Built-ins take a texture either as a
// texture id (a number) or as a pointer to a texture page entry; a pointer is
// trusted only when it is a known entry: one of the data file's entries
// (TPAG), or a run-time entry registered while it lives. Every reader of
// script texture values goes through TextureValue_Resolve.
#pragma once
#include <cstdint>

struct RValue;

enum TextureValueKind : int32_t {
    TEXTURE_VALUE_NONE,   // names no texture
    TEXTURE_VALUE_ID,     // a texture id in the table's range
    TEXTURE_VALUE_ENTRY,  // a known page entry; textureId is its page field
};

struct TextureValue {
    TextureValueKind kind;
    int32_t textureId;     // -1 for none
    const uint8_t* entry;  // the page entry, or null
};

TextureValue TextureValue_Resolve(const RValue* value);

// The data file's entries: the TPAG body (its list of entry offsets), or
// null when the image is forgotten.
void TextureEntry_SetFileEntries(const uint8_t* list, uint32_t size);
// Run-time entries (made for sprites, backgrounds and fonts) join while they
// live and leave before they are freed.
void TextureEntry_AddRuntime(const void* entry);
void TextureEntry_RemoveRuntime(const void* entry);
bool TextureEntry_IsKnown(const void* entry);
// The page field (texture id) of a known entry.
int32_t TextureEntry_Page(const uint8_t* entry);
