// The font table, the FONT chunk reader with its range checks, FreeType's
// start-up and the look-up of the distance-field shaders.
#include "Font/Font_Main.h"

#include "Base/Debug_Console.h"
#include "Font/Font_Class.h"
#include "Font/Font_FreeType.h"
#include "Base/Utf8.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"
#include "Shader/Shader_Main.h"
#include "Sprite/Sprite_Class.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

using FormView::CountFits;
using FormView::Fits;
using FormView::I16;
using FormView::U32;

// Keeps the process's fonts and their names in one growing table and hands them out by index.
// Font_Init starts FreeType and empties the table; Font_Load checks a whole FONT chunk before it
// replaces the table's contents. The add and replace functions build a CFont first and pass it to
// AddFont or ReplaceFont, which take ownership and delete it when m_valid is false. A deleted font
// leaves a null slot, so other indices keep their meaning and look-ups must expect null.
FontSDFShaders g_FontSDFShaders;

namespace {

// Both arrays have capacity entries and share the index. The table owns the fonts and the name
// strings. Entries without a font must be null, since look-ups test for null and AddFont frees the
// name already in its slot.
struct FontTable {
    CFont** fonts = nullptr;
    char** names = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

FontTable s_table;
FT_Library s_library = nullptr;

void EmptyTable() {
    for (int32_t i = 0; i < s_table.count; ++i) {
        delete s_table.fonts[i];
        MemoryManager::Free(s_table.names[i]);
    }
    MemoryManager::Free(s_table.fonts);
    MemoryManager::Free(s_table.names);
    s_table = FontTable{};
}

// Moves only the pointers, so a CFont stays at its address while the arrays that held it are
// freed. capacity must be at least count.
void Reserve(int32_t capacity) {
    auto* fonts = static_cast<CFont**>(
        MemoryManager::Alloc(sizeof(CFont*) * static_cast<size_t>(capacity), __FILE__, __LINE__, true));
    auto* names = static_cast<char**>(
        MemoryManager::Alloc(sizeof(char*) * static_cast<size_t>(capacity), __FILE__, __LINE__, true));
    if (s_table.count > 0) {
        std::memcpy(fonts, s_table.fonts, sizeof(CFont*) * static_cast<size_t>(s_table.count));
        std::memcpy(names, s_table.names, sizeof(char*) * static_cast<size_t>(s_table.count));
    }
    MemoryManager::Free(s_table.fonts);
    MemoryManager::Free(s_table.names);
    s_table.fonts = fonts;
    s_table.names = names;
    s_table.capacity = capacity;
}

// The TPAG body in the image, found by walking the container.
bool FindPageEntries(const uint8_t* fileBase, uint64_t fileSize, uint64_t* start, uint64_t* size) {
    // Skips the outer container's tag and length. Each chunk then has an 8-byte header before its
    // body: with a length of 100 at position 8, the next header is at 116. 64-bit positions cannot
    // wrap on a huge length.
    uint64_t pos = 8;
    while (pos + 8 <= fileSize) {
        const uint32_t tag = U32(fileBase + pos);
        const uint32_t length = U32(fileBase + pos + 4);
        if (!Fits(pos + 8, length, fileSize)) return false;
        if (tag == FormLayout::Tag::TPAG) {
            *start = pos + 8;
            *size = length;
            return true;
        }
        pos += 8 + static_cast<uint64_t>(length);
    }
    return false;
}

// Checks one FONT record: its head, texts, page entry, glyph list, and every
// glyph with its kerning pairs, inside the image.
bool CheckRecord(uint32_t index, uint32_t offset, const uint8_t* base, uint64_t fileSize, int32_t version,
                 uint64_t entriesStart, uint64_t entriesSize, bool entriesFound) {
    auto damage = [index](const char* what) {
        GameFile_Error("Damaged game file: font %u: %s", index, what);
        return false;
    };
    // Where the glyph count is depends on the version: a version 17 record needs 56 + 4 = 60
    // bytes. The range test comes first because the fixed fields below are read from that range.
    const uint32_t listAt = version <= 16 ? 40 : 56;
    if (!Fits(offset, listAt + 4, fileSize)) return damage("record lies outside the data image");
    const uint8_t* r = base + offset;
    bool ok = true;
    GameFile_Text(U32(r), "font name", &ok);
    if (ok) GameFile_Text(U32(r + 4), "font face name", &ok);
    if (!ok) return false;
    const uint32_t entry = U32(r + 28);
    // Zero means no page entry. entry < entriesStart is tested before the unsigned subtraction,
    // which would otherwise wrap.
    if (entry != 0 && (!entriesFound || entry < entriesStart || !Fits(entry - entriesStart, 22, entriesSize)))
        return damage("page entry lies outside the page entries");
    const uint32_t count = U32(r + listAt);
    if (!CountFits(count, 4, fileSize - (offset + uint64_t{listAt} + 4)))
        return damage("glyph list lies outside the data image");
    for (uint32_t g = 0; g < count; ++g) {
        const uint32_t glyph = U32(r + listAt + 4 + 4 * uint64_t{g});
        if (glyph == 0 || !Fits(glyph, 16, fileSize)) return damage("glyph record lies outside the data image");
        const int16_t pairs = I16(base + glyph + 14);
        // Must come before the cast below, which would turn a negative count into a huge one.
        // Three pairs need 12 bytes after the 16-byte glyph.
        if (pairs < 0) return damage("negative kerning count");
        if (!Fits(uint64_t{glyph} + 16, 4 * static_cast<uint64_t>(pairs), fileSize))
            return damage("kerning pairs lie outside the data image");
    }
    return true;
}

CFont* TakeSlot(int32_t index, CFont* font) {
    CFont* old = s_table.fonts[index];
    s_table.fonts[index] = font;
    return old;
}

// The characters first, first + 1, ... for each frame of the sprite, as UTF-8.
std::string FrameCharacters(int32_t sprite, int32_t first) {
    // With first = 48 and three frames the text is "012"; a missing sprite gives an empty text.
    CSprite* s = Sprite_Data(sprite);
    const int32_t frames = s != nullptr ? s->m_numb : 0;
    std::string text;
    char buffer[8];
    for (int32_t i = 0; i < frames; ++i) {
        char* cursor = buffer;
        UTF8_Encode(&cursor, static_cast<uint32_t>(first + i));
        text.append(buffer, cursor);
    }
    return text;
}

// Takes ownership, also on failure. New fonts go at the end even when earlier slots are empty:
// with count and capacity 10, the arrays grow to 15 and the font gets index 10 and the name
// __newfont10. Reserve must run before count goes up, as it copies count entries.
int32_t AddFont(CFont* font) {
    if (!font->m_valid) {
        delete font;
        return -1;
    }
    if (s_table.count == s_table.capacity) Reserve(s_table.capacity + 5);
    const int32_t index = s_table.count++;
    s_table.fonts[index] = font;
    char name[64];
    std::snprintf(name, sizeof name, "__newfont%d", index);
    MemoryManager::Free(s_table.names[index]);
    s_table.names[index] = MemoryManager::StrDup(name);
    return index;
}

// The old font is deleted only once the new one is known to be valid, so a failed replacement
// changes nothing. The slot keeps its name.
bool ReplaceFont(int32_t index, CFont* font) {
    if (!font->m_valid) {
        delete font;
        return false;
    }
    delete TakeSlot(index, font);
    return true;
}

}  // namespace

FT_LibraryRec_* Font_FreeTypeLibrary() { return s_library; }

// Can run more than once: the library is started only while s_library is null, so a failed start
// is tried again, but the table is emptied each time.
void Font_Init() {
    if (s_library == nullptr) {
        const FT_Error error = FT_Init_FreeType(&s_library);
        if (error != 0) {
            s_library = nullptr;
            LogConsole.Output("Error while initialising FreeType %d\n", error);
        } else {
            FT_Int spread = 0;
            const FT_Error got = FT_Property_Get(s_library, "bsdf", "spread", &spread);
            if (got != 0) {
                LogConsole.Output("Couldn't get SDF spread value from FreeType %d\n", got);
            } else {
                g_FontDefaultSpread = spread;
                g_FontGlobalSpread = spread;
            }
        }
    }
    EmptyTable();
}

void Font_Shutdown() {
    for (int32_t i = 0; i < s_table.count; ++i)
        if (s_table.fonts[i] != nullptr) s_table.fonts[i]->FreeTexture();
    // The textures go first; Font_Init then deletes the fonts and leaves FreeType running.
    Font_Init();
}

void Font_InitSDFShaders() {
    FontSDFShaders& s = g_FontSDFShaders;
    // Starting from defaults drops the handles of an earlier look-up when a shader is not found
    // now; uniforms are asked for only from a shader that exists.
    s = FontSDFShaders{};
    s.plain = Shader_Find("__qb_sdf_shader");
    s.effect = Shader_Find("__qb_sdf_effect_shader");
    s.blur = Shader_Find("__qb_sdf_blur_shader");
    if (CShader* effect = Shader_Get(s.effect)) {
        s.drawGlow = Shader_GetUniform(effect, "zk_SDF_DrawGlow");
        s.glowMinMax = Shader_GetUniform(effect, "zk_SDF_Glow_MinMax");
        s.glowColour = Shader_GetUniform(effect, "zk_SDF_Glow_Col");
        s.drawOutline = Shader_GetUniform(effect, "zk_SDF_DrawOutline");
        s.outlineThreshold = Shader_GetUniform(effect, "zk_SDF_Outline_Thresh");
        s.outlineColour = Shader_GetUniform(effect, "zk_SDF_Outline_Col");
        s.coreThreshold = Shader_GetUniform(effect, "zk_SDF_Core_Thresh");
        s.coreColour = Shader_GetUniform(effect, "zk_SDF_Core_Col");
    }
    if (CShader* blur = Shader_Get(s.blur)) {
        s.blurMinMax = Shader_GetUniform(blur, "zk_SDF_Blur_MinMax");
        s.blurColour = Shader_GetUniform(blur, "zk_SDF_Blur_Col");
    }
}

bool Font_Load(uint8_t* body, uint32_t size, uint8_t* fileBase) {
    if (size < 4 || !CountFits(U32(body), 4, size - 4)) {
        GameFile_Error("Damaged game file: font count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    const uint32_t count = U32(body);
    const uint64_t fileSize = g_GameFileSize;
    uint64_t entriesStart = 0, entriesSize = 0;
    const bool entriesFound = FindPageEntries(fileBase, fileSize, &entriesStart, &entriesSize);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(body + 4 + 4 * uint64_t{i});
        if (offset != 0 &&
            !CheckRecord(i, offset, fileBase, fileSize, g_GameFileVersion, entriesStart, entriesSize, entriesFound))
            return false;
    }
    // Reached only when every record passed, so a damaged chunk leaves the previous fonts in
    // place.
    EmptyTable();
    if (count > 0) Reserve(static_cast<int32_t>(count));
    s_table.count = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(body + 4 + 4 * uint64_t{i});
        // A zero offset keeps its slot empty, so later fonts still get the index of their place in
        // the chunk.
        if (offset == 0) continue;
        auto* font = new CFont();
        font->LoadFromChunk(fileBase + offset, fileBase, g_GameFileVersion);
        s_table.fonts[i] = font;
        const uint32_t name = U32(fileBase + offset);
        MemoryManager::Free(s_table.names[i]);
        s_table.names[i] = MemoryManager::StrDup(name != 0 ? reinterpret_cast<const char*>(fileBase + name) : "");
    }
    return true;
}

int32_t Font_Count() { return s_table.count; }
int32_t Font_Capacity() { return s_table.capacity; }

bool Font_Exists(int32_t index) { return Font_Get(index) != nullptr; }

// Null covers both an index out of range and an empty slot. The table keeps ownership, so the
// pointer dies when the font is deleted or replaced.
CFont* Font_Get(int32_t index) {
    return index >= 0 && index < s_table.count ? s_table.fonts[index] : nullptr;
}

const char* Font_GetName(int32_t index) {
    return Font_Exists(index) && s_table.names[index] != nullptr ? s_table.names[index] : "<undefined>";
}

// Equal names give the lowest index; case matters.
int32_t Font_Find(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_table.count; ++i)
        if (s_table.fonts[i] != nullptr && s_table.names[i] != nullptr && std::strcmp(s_table.names[i], name) == 0)
            return i;
    return -1;
}

void Font_GetIds(std::vector<int32_t>* ids) {
    for (int32_t i = 0; i < s_table.count; ++i)
        if (s_table.fonts[i] != nullptr) ids->push_back(i);
}

// Unlike Font_Count, leaves out empty slots: four fonts with one deleted give 3 here and 4 there.
int32_t Font_CountValid() {
    int32_t n = 0;
    for (int32_t i = 0; i < s_table.count; ++i) n += s_table.fonts[i] != nullptr ? 1 : 0;
    return n;
}

// The pointer goes stale when the table grows or is emptied; entries may be null.
const void* const* Font_Table() { return reinterpret_cast<const void* const*>(s_table.fonts); }

int32_t Font_AddFile(const char* fileName, bool bold, bool italic, int32_t first, int32_t last, float size) {
    auto* font = new CFont();
    font->InitFromFile(fileName, bold, italic, first, last, size);
    return AddFont(font);
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    return Font_AddSpriteExt(sprite, FrameCharacters(sprite, first).c_str(), proportional, separation);
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation) {
    auto* font = new CFont();
    font->InitFromSprite(sprite, characters, proportional, separation);
    return AddFont(font);
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    return Font_ReplaceSpriteExt(index, sprite, FrameCharacters(sprite, first).c_str(), proportional, separation);
}

bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* characters, bool proportional,
                           int32_t separation) {
    // Only the range is tested, so a slot emptied by Font_Delete can be filled again.
    if (index < 0 || index >= s_table.count) return false;
    auto* font = new CFont();
    font->InitFromSprite(sprite, characters, proportional, separation);
    return ReplaceFont(index, font);
}

bool Font_Delete(int32_t index) {
    if (!Font_Exists(index)) return false;
    delete TakeSlot(index, nullptr);
    MemoryManager::Free(s_table.names[index]);
    // Cleared so that EmptyTable does not free the name a second time.
    s_table.names[index] = nullptr;
    return true;
}
