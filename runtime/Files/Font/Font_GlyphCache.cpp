// The glyph cache of fonts rendered at run time, and the glyph look-up every
// font uses (with its U+25AF fallback).
#include "Base/Debug_Console.h"
#include "Debug/Debug_Overlay.h"
#include "Font/Font_Class.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"

#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Finds the glyph for a character and, for fonts rendered at run time, draws it into a cache
// texture on first use. CFont::GetGlyph searches the sorted table and, when the record's x and y
// are both -1, has CacheGlyph render the image, take the cell at the tail of the list and upload
// its pixels. Those -1 values are the shared signal: Layout and the reuse of a cell write them
// back, so the next look-up renders the glyph again. Init must come first; cells are laid out only
// once a glyph's size is known.
constexpr uint32_t kEmptyPixel = 0x00FFFFFFu;  // white, fully transparent
constexpr uint32_t kFallbackCharacter = 0x25AF;
constexpr int32_t kSurfaceRGBA8 = 6;

// Nothing is clipped, so callers must pass a rectangle inside the texture. The colour written is
// white like that of glyph pixels, so filtering at a glyph's edge changes only the alpha.
void FillRect(GPUTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (t == nullptr || t->pixels == nullptr) return;
    for (int32_t row = y; row < y + h; ++row) {
        auto* p = reinterpret_cast<uint32_t*>(t->pixels + (static_cast<size_t>(row) * t->width + x) * 4);
        std::fill(p, p + w, kEmptyPixel);
    }
}

// x counts pixels, and packed formats hold the leftmost pixel in the highest bits: in a mono row
// pixel 10 is byte 1, mask 0x20. The factors 85 and 17 stretch 2-bit and 4-bit values to 0..255,
// as 3 * 85 = 15 * 17 = 255.
uint8_t PixelAlpha(const FT_Bitmap& b, const uint8_t* row, uint32_t x) {
    switch (b.pixel_mode) {
    case FT_PIXEL_MODE_MONO: return (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
    case FT_PIXEL_MODE_GRAY2: return static_cast<uint8_t>(((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
    case FT_PIXEL_MODE_GRAY4: return static_cast<uint8_t>(((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17);
    default: return row[x];
    }
}

// Whether the loaded glyph's image can fit one cell of the texture: at least
// its metrics' whole pixels, the distance field's spread on each side in SDF
// mode and its drop below the ascender, with the cell's border around it.
bool ImageCanFit(const GlyphCache& cache, const FT_GlyphSlotRec_& slot) {
    // FreeType metrics count 1/64 pixels, so >> 6 gives whole pixels. With a width of 1000, a
    // spread of 8 and a border of 2 in SDF mode, the cell needs 15 + 16 + 4 = 35 pixels.
    const FT_Glyph_Metrics& m = slot.metrics;
    const int64_t spread = cache.sdf ? 2 * int64_t{std::max(cache.spread, 0)} : 0;
    const int64_t top = std::max<int64_t>(0, (cache.face->size->metrics.ascender - m.horiBearingY + 63) >> 6);
    const int64_t width = (m.width >> 6) + spread + 2 * int64_t{cache.borderX};
    const int64_t height = top + (m.height >> 6) + spread + 2 * int64_t{cache.borderY};
    return width <= cache.textureWidth && height <= cache.textureHeight;
}

}  // namespace

void GlyphCache::Init(int32_t width, int32_t height, FT_FaceRec_* fontFace, int32_t, int32_t sdfSpread) {
    face = fontFace;
    spread = sdfSpread;
    textureId = Texture_CreateRenderTarget(width, height, false, false, kSurfaceRGBA8);
    texture = textureId >= 0 ? Texture_GetGPUTexture(textureId) : nullptr;
    textureWidth = texture != nullptr ? texture->width : 0;
    textureHeight = texture != nullptr ? texture->height : 0;
    contentWidth = -1;
    contentHeight = 0;
    FillRect(texture, 0, 0, textureWidth, textureHeight);
}

void GlyphCache::Free() {
    for (GlyphCell* cell = head; cell != nullptr;) {
        GlyphCell* next = cell->next;
        delete cell;
        cell = next;
    }
    head = tail = nullptr;
    cellCount = 0;
    texture = nullptr;
    textureId = -1;
}

void GlyphCache::Layout() {
    // Batched vertices still use the old cell positions, so they are drawn before other images
    // land there.
    VertexBatch_Flush();
    for (GlyphCell* cell = head; cell != nullptr;) {
        GlyphCell* next = cell->next;
        if (cell->glyph != nullptr) cell->glyph->x = cell->glyph->y = -1;
        delete cell;
        cell = next;
    }
    head = tail = nullptr;
    cellCount = 0;
    if (contentWidth <= 0 || contentHeight <= 0) return;
    const int32_t pitchX = contentWidth + 2 * borderX;
    const int32_t pitchY = contentHeight + 2 * borderY;
    // A 1024 x 1024 texture with 20 x 30 content has a pitch of 24 x 34, which gives 42 * 30 =
    // 1260 cells. At least one cell is made even if it overhangs the texture; CacheGlyph checks
    // for that before writing.
    cellCount = std::max((textureWidth / pitchX) * (textureHeight / pitchY), 1);
    int32_t x = borderX, y = borderY;
    for (int32_t i = 0; i < cellCount; ++i) {
        auto* cell = new GlyphCell{nullptr, tail, nullptr, x, y, -1};
        if (tail != nullptr) tail->next = cell;
        tail = cell;
        if (head == nullptr) head = cell;
        x += pitchX;
        if (x > textureWidth - contentWidth - borderX) {
            x = borderX;
            y += pitchY;
        }
    }
}

GlyphCell* GlyphCache::CacheGlyph(FontGlyph* glyph, int32_t frame, bool antiAliased) {
    FT_GlyphSlot slot = face != nullptr ? face->glyph : nullptr;
    const bool loaded =
        slot != nullptr && FT_Load_Glyph(face, FT_Get_Char_Index(face, glyph->ch), FT_LOAD_DEFAULT) == 0;
    // An image that can never fit a cell of the texture is not rendered (a
    // distance field takes time that grows with the image's area): the glyph
    // stays uncached and the cells keep their glyphs.
    if (loaded && !ImageCanFit(*this, *slot)) {
        LogConsole.Output("Font glyph %u is too large for its glyph cache of %dx%d\n",
                          static_cast<unsigned>(glyph->ch), textureWidth, textureHeight);
        return nullptr;
    }
    bool rendered = loaded && FT_Render_Glyph(slot, antiAliased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0;
    // The distance field is made from the bitmap the first pass left in the slot, so the two
    // renders cannot be swapped.
    if (rendered && sdf) rendered = FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) == 0;
    // A damaged bitmap font can give an image with a size but no pixels: the
    // glyph keeps its advance and draws as empty, never cached.
    if (rendered && slot->bitmap.buffer == nullptr && slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
        LogConsole.Output("Font glyph %u has no image: it draws as empty\n", static_cast<unsigned>(glyph->ch));
        // With a zero size GetGlyph no longer asks for the glyph to be cached, so the failure is
        // not repeated on each look-up.
        glyph->w = glyph->h = 0;
        return nullptr;
    }
    int32_t top = 0;
    if (rendered) {
        // The empty rows from the ascender down to the image, rounded up and never negative. They
        // count as part of the glyph's height, so images of different heights line up without a
        // vertical offset in the record.
        top = std::max(0, static_cast<int32_t>((face->size->metrics.ascender - slot->metrics.horiBearingY + 63) >> 6));
        const int32_t width = static_cast<int32_t>(slot->bitmap.width);
        const int32_t needed = top + static_cast<int32_t>(slot->bitmap.rows);
        if (width > contentWidth || needed > contentHeight) {
            contentWidth = std::max(contentWidth, width);
            contentHeight = std::max(contentHeight, needed);
            Layout();
        }
    }
    // A glyph that failed to load or render takes a cell too: it gets a position and a cleared
    // image, so look-ups do not retry it until it loses the cell.
    GlyphCell* cell = tail;
    if (cell == nullptr) return nullptr;  // nothing laid out yet: no glyph has a size
    // The least recently assigned cell moves to the head.
    if (cell != head) {
        tail = cell->prev;
        tail->next = nullptr;
        cell->prev = nullptr;
        cell->next = head;
        head->prev = cell;
        head = cell;
    }
    if (cell->glyph != nullptr && cell->glyph != glyph) {
        // Vertices recorded this frame may still sample the old image.
        if (cell->lastUsed == frame) VertexBatch_Flush();
        cell->glyph->x = cell->glyph->y = -1;
    }
    cell->glyph = glyph;
    glyph->x = static_cast<int16_t>(cell->x);
    glyph->y = static_cast<int16_t>(cell->y);

    const int32_t left = cell->x - borderX, topEdge = cell->y - borderY;
    const int32_t width = contentWidth + 2 * borderX, height = contentHeight + 2 * borderY;
    // ImageCanFit ignores fractions of a pixel, so an image slightly too large can still get here.
    // The writes below are unclipped; with x and y back at -1 the next look-up tries again.
    if (left < 0 || topEdge < 0 || left + width > textureWidth || topEdge + height > textureHeight) {
        LogConsole.Output(
            "ERROR: Font cache too small for font glyph - cache size is %dx%d, glyph bounds are %d,%d to %d,%d\n",
            textureWidth, textureHeight, left, topEdge, left + width, topEdge + height);
        glyph->x = glyph->y = -1;
        return cell;
    }
    // Clearing the border as well keeps remains of a larger earlier glyph, and neighbours under
    // filtering, out of the image.
    FillRect(texture, left, topEdge, width, height);
    if (rendered && texture != nullptr && texture->pixels != nullptr) {
        const FT_Bitmap& b = slot->bitmap;
        glyph->w = static_cast<int16_t>(b.width);
        glyph->shift = static_cast<int16_t>((slot->metrics.horiAdvance + 63) >> 6);
        glyph->offset = static_cast<int16_t>((slot->metrics.horiBearingX + 63) >> 6);
        glyph->h = static_cast<int16_t>(top + static_cast<int32_t>(b.rows));
        const int32_t rows = std::min(static_cast<int32_t>(b.rows), contentHeight - top);
        const uint32_t columns = std::min(b.width, static_cast<uint32_t>(contentWidth));
        for (int32_t r = 0; r < rows; ++r) {
            const uint8_t* source = b.buffer + static_cast<ptrdiff_t>(r) * b.pitch;
            uint8_t* p = texture->pixels + (static_cast<size_t>(cell->y + top + r) * texture->width + cell->x) * 4;
            for (uint32_t x = 0; x < columns; ++x, p += 4) {
                p[0] = p[1] = p[2] = 255;
                p[3] = PixelAlpha(b, source, x);
            }
        }
        ++renderCount;
    }
    if (texture != nullptr) Graphics::UpdateTextureRegion(texture, left, topEdge, width, height);
    return cell;
}

// ---------------------------------------------------------------------------
// Look-up

namespace {

// Returns an index, not a record, because m_cells is indexed in parallel with m_glyphs. Needs the
// table in ascending order of ch; codes from 0x10000 up cannot match a 16-bit ch.
int32_t FindGlyph(FontGlyph* const* glyphs, int32_t count, uint32_t ch) {
    if (ch >= 0x10000 || glyphs == nullptr) return -1;
    int32_t lo = 0, hi = count - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const uint32_t c = glyphs[mid]->ch;
        if (c == ch) return mid;
        if (c > ch)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

}  // namespace

FontGlyph* CFont::GetGlyph(uint32_t ch) {
    int32_t index = FindGlyph(m_glyphs, m_glyphCount, ch);
    if (index < 0) {
        if (ch == kFallbackCharacter) return nullptr;
        index = FindGlyph(m_glyphs, m_glyphCount, kFallbackCharacter);
        if (index < 0) return nullptr;
    }
    FontGlyph* glyph = m_glyphs[index];
    if (m_cells == nullptr) return glyph;
    if (glyph->w >= 1 && glyph->h >= 1) {
        const int32_t frame = frameCount;
        if (glyph->x == -1 && glyph->y == -1) m_cells[index] = m_cache.CacheGlyph(glyph, frame, m_antiAlias != 0);
        // m_cells may still point at a cell that Layout deleted, but then the glyph's x and y are
        // -1 and the line above has replaced the pointer.
        if (m_cells[index] != nullptr) m_cells[index]->lastUsed = frame;
    }
    return glyph;
}

// Goes through GetGlyph, so measuring can render glyphs and reuse cells too, and a character
// without a glyph has the fallback's width.
int32_t CFont::CharWidth(uint32_t ch) {
    const FontGlyph* glyph = GetGlyph(ch);
    return glyph != nullptr ? glyph->shift : 0;
}
