// Fonts: a sorted table of glyph records, the texture the glyphs come from
// (a page entry of the data file, a glyph cache for fonts rendered at run
// time, or a sprite's frames) and the settings text drawing needs.
#pragma once
#include <cstdint>

struct TPE;
struct GPUTexture;
class CObjectBase;
struct FT_FaceRec_;

// A glyph record: the same 16-byte layout in the data file and in memory,
// followed by its kerning pairs. Data-file records are used in place, at
// whatever address the file puts them.
struct __attribute__((packed)) FontGlyph {
    uint16_t ch;
    int16_t x, y;     // image on the page or in the cache; -1 when not cached
    int16_t w, h;     // image size; for sprite fonts w is the frame index
    int16_t shift;    // advance to the next glyph
    int16_t offset;   // image offset from the pen
    int16_t kerningCount;
};
static_assert(sizeof(FontGlyph) == 16, "glyph records are 16 bytes");

// A kerning pair: when the glyph follows `other` the pen moves by `amount`.
struct __attribute__((packed)) FontKerning {
    uint16_t other;
    int16_t amount;
};

inline const FontKerning* Glyph_Pairs(const FontGlyph* glyph) {
    return reinterpret_cast<const FontKerning*>(glyph + 1);
}

// The effect parameters of signed-distance-field fonts. effectsEnabled
// switches parameters given to a draw on or off; for a font's own
// parameters its effects flag decides.
struct FontEffectParams {
    bool effectsEnabled = false;
    float thickness = 0.0f;
    uint32_t coreColour = 0xFFFFFFFFu;
    float coreAlpha = 1.0f;
    bool glowEnable = false;
    float glowStart = 0.0f, glowEnd = 32.0f;
    uint32_t glowColour = 0xFFFFFFFFu;
    float glowAlpha = 1.0f;
    bool outlineEnable = false;
    float outlineDistance = 1.0f;
    uint32_t outlineColour = 0xFFFFFFFFu;
    float outlineAlpha = 1.0f;
    bool dropShadowEnable = false;
    float dropShadowSoftness = 0.0f;
    float dropShadowOffsetX = 0.0f, dropShadowOffsetY = 0.0f;
    uint32_t dropShadowColour = 0xFF000000u;
    float dropShadowAlpha = 1.0f;
};

// One cell of a glyph cache.
struct GlyphCell {
    GlyphCell* next;
    GlyphCell* prev;
    FontGlyph* glyph;  // the glyph held now, or null
    int32_t x, y;      // top-left of the content area in the texture
    int32_t lastUsed;  // frame of the last look-up
};

// The glyph cache of a font rendered at run time: one square RGBA texture cut
// into equal cells big enough for the largest glyph seen, reused in the order
// they were filled.
class GlyphCache {
public:
    void Init(int32_t width, int32_t height, FT_FaceRec_* face, int32_t glyphCount, int32_t spread);
    // Lays the cells out again; every cached glyph is dropped.
    void Layout();
    // Renders a glyph into a cell and returns the cell.
    GlyphCell* CacheGlyph(FontGlyph* glyph, int32_t frame, bool antiAliased);
    // Deletes the cells and forgets the texture (the font frees it).
    void Free();

    GlyphCell* head = nullptr;
    GlyphCell* tail = nullptr;
    GPUTexture* texture = nullptr;
    int32_t textureId = -1;
    FT_FaceRec_* face = nullptr;
    int32_t cellCount = 0;
    int32_t contentWidth = -1, contentHeight = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    int32_t borderX = 2, borderY = 2;
    bool sdf = false;
    int32_t spread = 8;
    // Glyphs rendered since the cache was made (tests read it).
    int32_t renderCount = 0;
};

class CFont {
public:
    CFont();
    virtual ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Frees what the font owns and restores the defaults.
    void Clear();
    // Loads a FONT chunk record (checked by the chunk reader) of a data file
    // of the given version.
    bool LoadFromChunk(uint8_t* record, const uint8_t* fileBase, int32_t version);
    void InitFromFile(const char* fileName, bool bold, bool italic, int32_t first, int32_t last, float size);
    void InitFromSprite(int32_t sprite, const char* characters, bool proportional, int32_t separation);
    void InitBuiltin();
    void FreeTexture();
    bool IsFreeType() const { return m_cells != nullptr; }

    void SetSDF(bool on);
    void SetSDFSpread(int32_t spread);
    int32_t GetSDFSpread() const { return m_sdfSpread; }
    bool GetSDFEnabled() const { return m_sdfEnabled; }
    void SetEffectsFromStruct(CObjectBase* object);
    // A new plain struct of the effect parameters in result.
    void GetEffectsStruct(struct RValue* result) const;

    // The page entry as a texture value, else the texture id.
    intptr_t GetTexture() const;

    // The glyph to draw for a character, or null; caches run-time glyphs.
    FontGlyph* GetGlyph(uint32_t ch);
    // The glyph's shift, 0 without one.
    int32_t CharWidth(uint32_t ch);

    // Measuring (code points are zero-terminated; kerning is not counted).
    int32_t LineWidth(const uint32_t* text, float spacing);
    float CharsWidth(const uint32_t* text, int32_t count, float spacing);
    int32_t TextHeight() const;

    // The line renderers: colours are 24-bit, alphas 0..1, angles degrees.
    void DrawLine(const uint32_t* text, uint32_t colour, float x, float y, float alpha);
    void DrawLineSpaced(const uint32_t* text, uint32_t colour, float x, float y, float alpha, float letterSpacing,
                        float wordSpacing);
    void DrawLineTransformed(const uint32_t* text, uint32_t colour, float x, float y, float xscale, float yscale,
                             float angle, float alpha);
    void DrawLineColour(const uint32_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x, float y,
                        float alpha);
    void DrawLineTransformedColour(const uint32_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x,
                                   float y, float xscale, float yscale, float angle, float alpha);

    char* m_name = nullptr;
    TPE* m_entry = nullptr;
    FontGlyph** m_glyphs = nullptr;
    uint8_t* m_fileData = nullptr;
    uint32_t m_fileSize = 0;
    GlyphCache m_cache;
    GlyphCell** m_cells = nullptr;
    uint8_t* m_glyphBlock = nullptr;  // owned glyph records (built-in and sprite fonts)
    float m_size = 12.0f;
    int32_t m_ascenderOffset = 0;
    int32_t m_ascender = 0;
    int32_t m_sdfSpread = 8;
    bool m_effectsEnabled = false;
    FontEffectParams m_effects;
    int32_t m_charset = 0;
    int32_t m_antiAlias = 0;
    int32_t m_first = 32, m_last = 128;
    int32_t m_spriteIndex = -1;
    int32_t m_pageWidth = 0, m_pageHeight = 0;
    int32_t m_lineHeight = 0;
    int32_t m_textureId = -1;
    int32_t m_glyphCount = 0;
    float m_xScale = 1.0f, m_yScale = 1.0f;
    bool m_bold = false, m_italic = false;
    bool m_valid = false;
    bool m_sdfEnabled = false;
    // The page entry made for the built-in font (owned).
    TPE* m_ownedEntry = nullptr;

private:
    void FreeFace();
};

// FreeType's default distance-field spread, read at start-up.
extern int32_t g_FontDefaultSpread;
// The spread last given to FreeType's distance-field module.
extern int32_t g_FontGlobalSpread;
// The built-in variable font_texture_page_size (default 1024).
extern int64_t g_FontTexturePageSize;
// The anti-aliasing switch for fonts added at run time.
extern bool g_FontAddAntiAlias;
// Sets FreeType's distance-field spread; false when it refuses.
bool Font_SetFreeTypeSpread(int32_t spread);
