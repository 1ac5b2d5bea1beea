// CFont: the four ways a font is made (a FONT record of the data file, a font
// file rendered by FreeType, a sprite's frames, the built-in default font),
// its signed-distance-field settings and its effect parameters.
#include "Font/Font_Class.h"

#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/Debug_Console.h"
#include "Font/Font_Builtin.h"
#include "Font/Font_FreeType.h"
#include "Base/Utf8.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Instance/Instance_Object.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Base/Runner_FormView.h"
#include "Sequence/Sequence_Struct.h"
#include "Shader/EffectsManager.h"
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

using FormView::I32;
using FormView::U32;

// Spread given to each new CFont by its constructor; Font_SetFreeTypeSpread does not change it.
int32_t g_FontDefaultSpread = 8;
// The spread FreeType last accepted through Font_SetFreeTypeSpread.
int32_t g_FontGlobalSpread = 8;
// Read when a font file is loaded: level 3 when set, 0 otherwise.
bool g_FontAddAntiAlias = true;

namespace {

// Copies the bytes because a record field need not be aligned for a float, and reading it through
// a cast pointer would break the aliasing rules.
float F32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// 26.6 fixed point rounded up to whole pixels.
int32_t Ceil64(FT_Pos v) { return static_cast<int32_t>((v + 63) >> 6); }

// Orders by character code. It is used with stable sorts, so glyphs with equal codes keep the
// order in which they were made.
bool GlyphLess(const FontGlyph* a, const FontGlyph* b) { return a->ch < b->ch; }

// Skips null entries and answers 0 for an empty table.
int32_t TallestGlyph(FontGlyph* const* glyphs, int32_t count) {
    int32_t h = 0;
    for (int32_t i = 0; i < count; ++i)
        if (glyphs[i] != nullptr && glyphs[i]->h > h) h = glyphs[i]->h;
    return h;
}

}  // namespace

bool Font_SetFreeTypeSpread(int32_t spread) {
    FT_Library library = Font_FreeTypeLibrary();
    if (library == nullptr) return false;
    FT_Int value = spread;
    // FreeType refuses the property when the module is absent or the value is unacceptable. The
    // global is updated only after success, so it keeps naming the spread in force.
    if (FT_Property_Set(library, "bsdf", "spread", &value) != 0) return false;
    g_FontGlobalSpread = spread;
    return true;
}

CFont::CFont() {
    // Set here because Clear leaves the spread alone, as it does the effects, charset, anti-alias
    // level and SDF switch; these outlive a reload unless the loader sets them. Clear frees what
    // the pointers hold, so it relies on them starting out null.
    m_sdfSpread = g_FontDefaultSpread;
    Clear();
}

CFont::~CFont() {
    Clear();
}

// A non-null m_cells marks glyph records that were allocated one by one. In other fonts m_glyphs
// points into the data file or into m_glyphBlock, and freeing those pointers singly would corrupt
// the heap. The freed pointers remain in m_glyphs, so the array must go next, as in Clear.
void CFont::FreeFace() {
    if (m_cache.face != nullptr) FT_Done_Face(m_cache.face);
    m_cache.face = nullptr;
    // Run-time glyph records are released with the face.
    if (m_cells != nullptr && m_glyphs != nullptr)
        for (int32_t i = 0; i < m_glyphCount; ++i) MemoryManager::Free(m_glyphs[i]);
}

// Returns the font to an empty, valid state. Each way of making a font starts with it, so a CFont
// can be filled again without leaking what it held.
void CFont::Clear() {
    MemoryManager::Free(m_name);
    m_name = nullptr;
    // Has to come before m_glyphs and m_cells are freed, since it reads both, and before
    // m_fileData goes, since FreeType reads a memory face from that buffer for as long as the face
    // lives.
    FreeFace();
    m_cache.Free();
    MemoryManager::Free(m_fileData);
    m_fileData = nullptr;
    m_fileSize = 0;
    MemoryManager::Free(m_glyphs);
    m_glyphs = nullptr;
    MemoryManager::Free(m_cells);
    m_cells = nullptr;
    MemoryManager::Free(m_glyphBlock);
    m_glyphBlock = nullptr;
    if (m_ownedEntry != nullptr) {
        // Taken off the run-time list before its memory is freed, so the list holds no dead
        // pointer.
        TextureEntry_RemoveRuntime(m_ownedEntry);
        MemoryManager::Free(m_ownedEntry);
        m_ownedEntry = nullptr;
    }
    if (m_textureId >= 0) Texture_Free(m_textureId);
    m_textureId = -1;
    // Only cleared, not freed: it points into the data file or at m_ownedEntry, which has just
    // been released.
    m_entry = nullptr;
    m_glyphCount = 0;
    m_size = 12.0f;
    m_ascenderOffset = m_ascender = 0;
    m_xScale = m_yScale = 1.0f;
    m_bold = m_italic = false;
    m_first = 32;
    m_last = 128;
    m_spriteIndex = -1;
    m_lineHeight = 0;
    m_pageWidth = m_pageHeight = 0;
    m_valid = true;
}

// Drops the texture but keeps the glyphs. The id of -1 stops Clear from freeing the same texture
// again.
void CFont::FreeTexture() {
    if (m_textureId >= 0) Texture_Free(m_textureId);
    m_textureId = -1;
}

// Only the name and the array of glyph pointers are allocated. The glyphs and the texture entry
// are used in place at offsets from fileBase, so the loaded file must outlive the font. An offset
// of 0 stands for no entry or no name.
bool CFont::LoadFromChunk(uint8_t* record, const uint8_t* fileBase, int32_t version) {
    Clear();
    const uint32_t entry = U32(record + 28);
    m_entry = entry != 0 ? reinterpret_cast<TPE*>(const_cast<uint8_t*>(fileBase) + entry) : nullptr;
    m_bold = I32(record + 12) != 0;
    m_italic = I32(record + 16) != 0;
    // One word packs three values. 0x02010020 gives first character 0x20 (32), charset 1 and
    // anti-alias level 2 - 1 = 1. A zero charset or anti-alias byte leaves the field as it was.
    const uint32_t range = U32(record + 20);
    m_first = static_cast<int32_t>(range & 0xFFFF);
    if (((range >> 16) & 0xFF) != 0) m_charset = static_cast<int32_t>((range >> 16) & 0xFF);
    if ((range >> 24) != 0) m_antiAlias = static_cast<int32_t>(range >> 24) - 1;
    m_last = I32(record + 24);
    m_pageWidth = m_entry != nullptr ? m_entry->width : 0;
    m_pageHeight = m_entry != nullptr ? m_entry->height : 0;
    m_xScale = F32(record + 32);
    m_yScale = F32(record + 36);
    uint32_t glyphs;
    // The version decides the layout: up to 16 the size is an integer and the glyph count sits at
    // byte 40; later records store a float size and further fields, which moves the count to byte
    // 56.
    if (version <= 16) {
        m_size = static_cast<float>(I32(record + 8));
        m_lineHeight = 0;
        glyphs = 40;
    } else {
        // The sign is dropped: a stored -12 gives size 12.
        m_size = std::fabs(F32(record + 8));
        m_ascenderOffset = I32(record + 40);
        m_ascender = I32(record + 44);
        m_sdfSpread = I32(record + 48);
        // A spread of 0 or less means the glyphs are ordinary ones, not distance fields.
        m_sdfEnabled = m_sdfSpread > 0;
        m_lineHeight = I32(record + 52);
        glyphs = 56;
    }
    // The count is followed by one 4-byte offset per glyph; in the longer layout glyph 2 has its
    // offset at 56 + 4 + 8 = 68.
    m_glyphCount = static_cast<int32_t>(U32(record + glyphs));
    m_glyphs = static_cast<FontGlyph**>(
        MemoryManager::Alloc(sizeof(FontGlyph*) * static_cast<size_t>(m_glyphCount + 1), __FILE__, __LINE__, true));
    for (int32_t i = 0; i < m_glyphCount; ++i)
        m_glyphs[i] = reinterpret_cast<FontGlyph*>(const_cast<uint8_t*>(fileBase) +
                                                   U32(record + glyphs + 4 + 4 * static_cast<uint32_t>(i)));
    const uint32_t face = U32(record + 4);
    m_name = MemoryManager::StrDup(face != 0 ? reinterpret_cast<const char*>(fileBase + face) : "");
    // Older records carry no line height and newer ones may store 0; both take the tallest glyph.
    if (m_lineHeight == 0) m_lineHeight = TallestGlyph(m_glyphs, m_glyphCount);
    return true;
}

// Reads the file, opens a face and makes a glyph for each mapped character, then sizes the
// texture. Each failure logs, clears m_valid and returns; what was acquired by then sits in
// members, where Clear finds it.
void CFont::InitFromFile(const char* fileName, bool bold, bool italic, int32_t first, int32_t last, float size) {
    Clear();
    m_name = MemoryManager::StrDup(fileName);
    m_size = size;
    m_bold = bold;
    m_italic = italic;
    // In this function the limits, held to 0 to 255, restrict only the kerning pairs. Glyph
    // records are made for characters outside them too.
    m_first = std::max(first, 0);
    m_last = std::min(last, 255);
    m_charset = 0;
    m_antiAlias = g_FontAddAntiAlias ? 3 : 0;

    uint32_t length = 0;
    void* bytes = nullptr;
    // A file in the save area wins over one of the same name in the bundle.
    if (LoadSave_SaveFileExists(fileName))
        bytes = LoadSave_ReadSaveFile(fileName, &length);
    else if (LoadSave_BundleFileExists(fileName))
        bytes = LoadSave_ReadBundleFile(fileName, &length);
    if (bytes == nullptr) {
        LogConsole.Output("FreeType :: unable to find font file %s\n", fileName);
        m_valid = false;
        return;
    }
    // Kept in the font because the memory face does not copy it.
    m_fileData = static_cast<uint8_t*>(bytes);
    m_fileSize = length;

    FT_Library library = Font_FreeTypeLibrary();
    FT_Face face = nullptr;
    // Without a library the error is set by hand, so both cases leave through the same branch.
    FT_Error error = library != nullptr ? FT_New_Memory_Face(library, m_fileData, static_cast<FT_Long>(m_fileSize), 0, &face)
                                        : FT_Err_Invalid_Library_Handle;
    if (error != 0) {
        LogConsole.Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", error, error, fileName);
        m_valid = false;
        return;
    }
    // Stored before the next steps can fail, so that FreeFace releases it on every path.
    m_cache.face = face;
    // The size is in points as 26.6 fixed point at 96 dpi: 12 becomes 768 units, which is 12 * 96
    // / 72 = 16 pixels. A width of 0 means the same as the height.
    error = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64.0f), 96, 96);
    if (error != 0) {
        LogConsole.Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", error, error);
        m_valid = false;
        return;
    }
    error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (error != 0) {
        LogConsole.Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", error,
                          error);
        m_valid = false;
        return;
    }

    std::vector<uint32_t> codes;
    FT_UInt index = 0;
    // FreeType signals the end of the map with glyph index 0. Codes from 0x10000 on are left out
    // because the record stores its character in 16 bits.
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index))
        if (code < 0x10000) codes.push_back(static_cast<uint32_t>(code));
    const auto count = static_cast<int32_t>(codes.size());
    // One slot more than there are codes, for the space that is put in ahead of them.
    m_glyphs = static_cast<FontGlyph**>(
        MemoryManager::Alloc(sizeof(FontGlyph*) * static_cast<size_t>(count + 1), __FILE__, __LINE__, true));
    // The cell array marks the font as rendered at run time; the glyph
    // records below are freed with the face.
    m_cells = static_cast<GlyphCell**>(
        MemoryManager::Alloc(sizeof(GlyphCell*) * static_cast<size_t>(count + 1), __FILE__, __LINE__, true));

    // Made for each face, whether or not it maps character 32. If it does, the loop adds a second
    // record, and the stable sort keeps this one in front.
    auto* space = static_cast<FontGlyph*>(MemoryManager::Alloc(sizeof(FontGlyph), __FILE__, __LINE__, true));
    space->ch = 32;
    FT_Load_Glyph(face, FT_Get_Char_Index(face, 32), FT_LOAD_DEFAULT);
    // Fractions round up: an advance of 600 units (9.375 pixels) becomes (600 + 63) >> 6 = 10.
    space->shift = static_cast<int16_t>(Ceil64(face->glyph->advance.x));
    m_glyphs[0] = space;
    m_glyphCount = 1;

    const bool kerning = FT_HAS_KERNING(face);
    std::vector<FontKerning> pairs;
    pairs.reserve(128);
    for (uint32_t ch : codes) {
        FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), FT_LOAD_DEFAULT);
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        pairs.clear();
        if (kerning && static_cast<int32_t>(ch) >= m_first && static_cast<int32_t>(ch) <= m_last) {
            // The current character is the right half of the pair and p the left one, so a glyph's
            // list is keyed by the character before it.
            const FT_UInt right = FT_Get_Char_Index(face, ch);
            for (uint32_t p : codes) {
                if (static_cast<int32_t>(p) < m_first || static_cast<int32_t>(p) > m_last) continue;
                FT_Vector k;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, p), right, FT_KERNING_DEFAULT, &k) != 0) continue;
                // Rounding up pulls negative kerning towards zero: -100 units give -1, and -30
                // give 0, which is not stored.
                const int32_t amount = Ceil64(k.x);
                if (amount != 0) pairs.push_back({static_cast<uint16_t>(p), static_cast<int16_t>(amount)});
            }
        }
        // The pairs lie directly behind the record in the same allocation, so FreeFace releases
        // both with one Free.
        const size_t bytes = sizeof(FontGlyph) + sizeof(FontKerning) * pairs.size();
        auto* g = static_cast<FontGlyph*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
        g->ch = static_cast<uint16_t>(ch);
        g->x = g->y = -1;
        g->w = static_cast<int16_t>(Ceil64(m.width));
        // Measured from the top of the line to the glyph's lower edge, not the height of its
        // outline. Ascender 1024, height 704 and bearing 640 give 1088 units, or 17 pixels.
        g->h = static_cast<int16_t>((face->size->metrics.ascender + 63 + m.height - m.horiBearingY) >> 6);
        g->shift = static_cast<int16_t>(Ceil64(m.horiAdvance));
        g->offset = static_cast<int16_t>(Ceil64(m.horiBearingX));
        g->kerningCount = static_cast<int16_t>(pairs.size());
        if (!pairs.empty()) std::memcpy(g + 1, pairs.data(), sizeof(FontKerning) * pairs.size());
        m_glyphs[m_glyphCount++] = g;
    }
    // Moves the space from index 0 to its place among the character codes.
    std::stable_sort(m_glyphs, m_glyphs + m_glyphCount, GlyphLess);
    m_lineHeight = Ceil64(face->size->metrics.height);

    // A damaged face's negative advance or height makes cells of one pixel.
    const int32_t cellWidth = std::max(Ceil64(face->size->metrics.max_advance) + 4, 1);
    const int32_t cellHeight = std::max(m_lineHeight + 4, 1);
    // The cell area decides how far the page shrinks: the side halves while more than 4 * (count +
    // 1) cells would fit. With cells of 20 by 25 and 99 characters the limit is 400, so 2048 (8388
    // cells) falls through 1024 (2097) and 512 (524) to 256 (131).
    const int64_t cellArea = static_cast<int64_t>(cellWidth) * cellHeight;
    int64_t side = g_FontTexturePageSize;
    if (side < 16) side = 16;
    while (side < 16384 && side * side / cellArea < (side / cellWidth) * (side / cellHeight)) side *= 2;
    while (side > 16 && side * side / cellArea > 4 * (static_cast<int64_t>(count) + 1)) side /= 2;
    m_cache.Init(static_cast<int32_t>(side), static_cast<int32_t>(side), face, m_glyphCount, m_sdfSpread);
    // The font has no texture entry after Clear, so this id is what GetTexture answers.
    m_textureId = m_cache.textureId;
}

// Maps the i-th character of the text to frame i and copies no image. Characters beyond the last
// frame are dropped, and a space is added when the text has none.
void CFont::InitFromSprite(int32_t spriteIndex, const char* characters, bool proportional, int32_t separation) {
    Clear();
    CSprite* sprite = Sprite_Data(spriteIndex);
    if (sprite == nullptr || (sprite->EntryCount() == 0 && sprite->m_textureCount == 0)) {
        m_valid = false;
        return;
    }
    m_name = MemoryManager::StrDup(sprite->m_pName != nullptr ? sprite->m_pName : "");
    m_spriteIndex = spriteIndex;

    std::vector<uint32_t> codes;
    if (characters != nullptr) {
        const char* cursor = characters;
        while (*cursor != '\0') codes.push_back(UTF8_Decode(&cursor));
    }
    // A space anywhere in the text (even past the last frame) means no space
    // glyph is added.
    const bool hasSpace = std::find(codes.begin(), codes.end(), 32u) != codes.end();
    const int32_t frames = std::max(sprite->m_numb, 0);
    const int32_t n = std::min(static_cast<int32_t>(codes.size()), frames);
    codes.resize(static_cast<size_t>(n));
    // Five characters without a space on a sprite of three frames give n = 3 and four glyphs.
    const int32_t total = hasSpace ? n : n + 1;

    // All records share one block, which Clear frees as a whole. m_cells stays null, so FreeFace
    // does not try to free them singly.
    m_glyphBlock = static_cast<uint8_t*>(
        MemoryManager::Alloc(sizeof(FontGlyph) * static_cast<size_t>(total), __FILE__, __LINE__, true));
    m_glyphs = static_cast<FontGlyph**>(
        MemoryManager::Alloc(sizeof(FontGlyph*) * static_cast<size_t>(total + 1), __FILE__, __LINE__, true));
    int32_t widest = 0;
    for (int32_t i = 0; i < total; ++i) {
        auto* g = reinterpret_cast<FontGlyph*>(m_glyphBlock) + i;
        const bool appended = i >= n;
        g->ch = static_cast<uint16_t>(appended ? 32 : codes[static_cast<size_t>(i)]);
        // Holds the frame number, not a width. The sort below reorders the records, so the frame
        // could not be told from the position.
        g->w = static_cast<int16_t>(i);
        g->h = static_cast<int16_t>(sprite->m_height);
        float left = 0.0f, right = static_cast<float>(sprite->m_width);
        if (proportional && !appended) {
            if (TPE* e = sprite->GetFrameEntry(i)) {
                // The visible part of the frame sets the spacing: offset 3, width 10 and
                // separation 2 give left 3, right 13, an advance of 12 and a glyph offset of -3.
                left = e->xOffset;
                right = static_cast<float>(e->xOffset + e->targetWidth);  // the cropped width
            } else {
                // A frame without a texture entry falls back to the sprite's own bounding box,
                // which does not differ from frame to frame.
                sprite->ComputeBoundingBox();
                left = sprite->m_bboxLeft;
                right = sprite->m_bboxRight;
            }
        }
        if (proportional) {
            g->shift = static_cast<int16_t>(static_cast<int32_t>(right - left + static_cast<float>(separation)));
            g->offset = static_cast<int16_t>(static_cast<int32_t>(-left));
        } else {
            g->shift = static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(separation + sprite->m_width)));
        }
        // Spaces are left out, so the added space below is as wide as the widest real glyph.
        if (!appended && g->ch != 32) widest = std::max(widest, static_cast<int32_t>(g->shift));
        m_glyphs[i] = g;
    }
    m_glyphCount = total;
    m_lineHeight = TallestGlyph(m_glyphs, m_glyphCount);
    // Must happen before the sort, while the added space is still the last element.
    if (!hasSpace) m_glyphs[total - 1]->shift = static_cast<int16_t>(widest);
    std::stable_sort(m_glyphs, m_glyphs + m_glyphCount, GlyphLess);
    m_first = m_glyphs[0]->ch;
    m_last = m_first + m_glyphCount;
}

void CFont::InitBuiltin() {
    Clear();
    // The texture keeps pointing at its encoded bytes: a copy lives as long
    // as the font's texture.
    m_fileData = static_cast<uint8_t*>(MemoryManager::Alloc(g_FontBuiltinPNGSize, __FILE__, __LINE__, true));
    std::memcpy(m_fileData, g_FontBuiltinPNG, g_FontBuiltinPNGSize);
    m_fileSize = g_FontBuiltinPNGSize;
    m_textureId = Texture_CreateFromFileData(m_fileData, static_cast<int32_t>(m_fileSize));
    TexturePage* page = m_textureId >= 0 ? Texture_GetIfUsed(m_textureId) : nullptr;
    const int16_t w = page != nullptr ? page->width : 0;
    const int16_t h = page != nullptr ? page->height : 0;
    // Covers the whole page at offset 0. Without a usable texture its sizes are 0. The font owns
    // this entry, and Clear unregisters and frees it.
    m_ownedEntry = static_cast<TPE*>(MemoryManager::Alloc(sizeof(TPE), __FILE__, __LINE__, true));
    *m_ownedEntry = TPE{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(m_textureId)};
    TextureEntry_AddRuntime(m_ownedEntry);
    m_entry = m_ownedEntry;
    m_size = kFontBuiltinSize;
    m_bold = true;
    m_italic = false;
    m_first = 32;
    m_charset = 1;
    m_antiAlias = 2;
    m_last = 127;
    m_xScale = m_yScale = 1.0f;
    m_pageWidth = w;
    m_pageHeight = h;
    m_glyphBlock = static_cast<uint8_t*>(MemoryManager::Alloc(g_FontBuiltinGlyphBytes, __FILE__, __LINE__, true));
    std::memcpy(m_glyphBlock, g_FontBuiltinGlyphs, g_FontBuiltinGlyphBytes);
    m_glyphs = static_cast<FontGlyph**>(
        MemoryManager::Alloc(sizeof(FontGlyph*) * (kFontBuiltinGlyphCount + 1), __FILE__, __LINE__, true));
    size_t at = 0;
    // Records vary in length, so each start is found from the one before. The loop ends at 96
    // glyphs or when the data has no room for another record.
    for (int32_t i = 0; i < kFontBuiltinGlyphCount && at + sizeof(FontGlyph) <= g_FontBuiltinGlyphBytes; ++i) {
        auto* g = reinterpret_cast<FontGlyph*>(m_glyphBlock + at);
        m_glyphs[m_glyphCount++] = g;
        // Steps over the record and its pairs; a negative pair count is taken as 0, so the
        // position moves forward every time.
        at += sizeof(FontGlyph) + sizeof(FontKerning) * static_cast<size_t>(std::max<int16_t>(g->kerningCount, 0));
    }
    m_name = MemoryManager::StrDup("Roboto Mono");
    m_lineHeight = TallestGlyph(m_glyphs, m_glyphCount);
}

// Ignored for fonts without a FreeType face. The cache is laid out again only when the setting
// changes, since that redoes its cells.
void CFont::SetSDF(bool on) {
    if (!IsFreeType()) return;
    m_sdfEnabled = on;
    if (m_cache.sdf != on) {
        m_cache.sdf = on;
        m_cache.Layout();
    }
}

void CFont::SetSDFSpread(int32_t spread) {
    if (!IsFreeType()) return;
    m_sdfSpread = spread;
    if (m_cache.spread != spread) {
        m_cache.spread = spread;
        // With SDF off the new spread is only remembered; switching it on through SetSDF lays the
        // cache out with it.
        if (m_sdfEnabled) m_cache.Layout();
    }
}

// The answer has two meanings: the address of a texture entry when the font has one, else a
// texture id, which is -1 when there is no texture.
intptr_t CFont::GetTexture() const {
    return m_entry != nullptr ? reinterpret_cast<intptr_t>(m_entry) : m_textureId;
}

// ---------------------------------------------------------------------------
// Effect parameters

namespace {

// A NaN fails both comparisons and comes back unchanged.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// Leaves out untouched when the struct has no such member, and ReadClamped relies on this to keep
// the field's old value.
bool ReadNumber(CObjectBase* s, const char* name, float* out) {
    bool found = false;
    RValue* v = EffectsManager::GetStructMember(s, name, &found);
    if (!found || v == nullptr) return false;
    *out = static_cast<float>(RValue_ToReal(v));
    return true;
}

void ReadClamped(CObjectBase* s, const char* name, float* field, float lo, float hi) {
    float v;
    // A thickness of 50 with the limits -32 and 32 is stored as 32; a missing member changes
    // nothing.
    if (ReadNumber(s, name, &v)) *field = Clamp(v, lo, hi);
}

void ReadBool(CObjectBase* s, const char* name, bool* field) {
    bool found = false;
    RValue* v = EffectsManager::GetStructMember(s, name, &found);
    if (found && v) *field = RValue_ToBool(v);
}

// A colour under either spelling, the one ending in Colour first.
void ReadColour(CObjectBase* s, const char* colourName, const char* colorName, uint32_t* field) {
    // The first spelling found ends the search, so coreColour wins when a struct carries both.
    for (const char* name : {colourName, colorName}) {
        bool found = false;
        if (RValue* v = EffectsManager::GetStructMember(s, name, &found); found && v) {
            *field = static_cast<uint32_t>(RValue_ToInt64(v));
            return;
        }
    }
}

}  // namespace

// A partial struct changes just the members it has, since the readers write straight into
// m_effects; a null struct changes nothing.
void CFont::SetEffectsFromStruct(CObjectBase* s) {
    if (s == nullptr) return;
    FontEffectParams& p = m_effects;
    ReadClamped(s, "thickness", &p.thickness, -32.0f, 32.0f);
    ReadColour(s, "coreColour", "coreColor", &p.coreColour);
    ReadClamped(s, "coreAlpha", &p.coreAlpha, 0.0f, 1.0f);
    ReadBool(s, "glowEnable", &p.glowEnable);
    // The glow limits are clamped one by one and not compared with each other, so a start beyond
    // the end is kept.
    ReadClamped(s, "glowStart", &p.glowStart, 0.0f, 64.0f);
    ReadClamped(s, "glowEnd", &p.glowEnd, 0.0f, 64.0f);
    ReadColour(s, "glowColour", "glowColor", &p.glowColour);
    ReadClamped(s, "glowAlpha", &p.glowAlpha, 0.0f, 1.0f);
    ReadBool(s, "outlineEnable", &p.outlineEnable);
    ReadClamped(s, "outlineDistance", &p.outlineDistance, 0.0f, 64.0f);
    ReadColour(s, "outlineColour", "outlineColor", &p.outlineColour);
    ReadClamped(s, "outlineAlpha", &p.outlineAlpha, 0.0f, 1.0f);
    ReadBool(s, "dropShadowEnable", &p.dropShadowEnable);
    ReadClamped(s, "dropShadowSoftness", &p.dropShadowSoftness, 0.0f, 64.0f);
    // The shadow offsets are the only numbers taken without limits; they may be negative.
    ReadNumber(s, "dropShadowOffsetX", &p.dropShadowOffsetX);
    ReadNumber(s, "dropShadowOffsetY", &p.dropShadowOffsetY);
    ReadColour(s, "dropShadowColour", "dropShadowColor", &p.dropShadowColour);
    ReadClamped(s, "dropShadowAlpha", &p.dropShadowAlpha, 0.0f, 1.0f);
}

// Builds a new struct with the member names SetEffectsFromStruct reads, in the Colour spelling, so
// the result can be passed back to it. Changing the struct does not change the font.
void CFont::GetEffectsStruct(RValue* result) const {
    RValue_NewStruct(result);
    InitPlainStruct(result);
    // Valid only after RValue_NewStruct has put the object into the result.
    CObjectBase* s = result->pObj;
    const FontEffectParams& p = m_effects;
    const uint32_t f = 7;
    s->SetVarReal("thickness", p.thickness, f);
    s->SetVarReal("coreColour", p.coreColour, f);
    s->SetVarReal("coreAlpha", p.coreAlpha, f);
    s->SetVarBool("glowEnable", p.glowEnable, f);
    s->SetVarReal("glowStart", p.glowStart, f);
    s->SetVarReal("glowEnd", p.glowEnd, f);
    s->SetVarReal("glowColour", p.glowColour, f);
    s->SetVarReal("glowAlpha", p.glowAlpha, f);
    s->SetVarBool("outlineEnable", p.outlineEnable, f);
    s->SetVarReal("outlineDistance", p.outlineDistance, f);
    s->SetVarReal("outlineColour", p.outlineColour, f);
    s->SetVarReal("outlineAlpha", p.outlineAlpha, f);
    s->SetVarBool("dropShadowEnable", p.dropShadowEnable, f);
    s->SetVarReal("dropShadowSoftness", p.dropShadowSoftness, f);
    s->SetVarReal("dropShadowOffsetX", p.dropShadowOffsetX, f);
    s->SetVarReal("dropShadowOffsetY", p.dropShadowOffsetY, f);
    s->SetVarReal("dropShadowColour", p.dropShadowColour, f);
    s->SetVarReal("dropShadowAlpha", p.dropShadowAlpha, f);
}
