// Fonts added from font files: glyph records made at load (kerning only in
// the asked range), glyph images rendered into the cache on first look-up,
// cells reused in fill order, re-laid out for a taller glyph or a switch to
// distance fields, and the U+25AF fallback.
#include "support/GLDevice.h"

#include "../IO/FileAreaTest.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class GlyphCacheTest : public GLDeviceTest, public filetest::FileAreaDirs {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        MakeArea();
        std::filesystem::copy_file(kSans, games / "sans.ttf");
        Font_Init();
        m_pageSize = g_FontTexturePageSize;
    }
    void TearDown() override {
        VertexBatch_Flush();
        Font_Init();
        g_FontTexturePageSize = m_pageSize;
        g_FontAddAntiAlias = true;
        RemoveArea();
    }
    CFont* Add(float size, int32_t first = 32, int32_t last = 127) {
        const int32_t index = Font_AddFile("sans.ttf", false, false, first, last, size);
        return Font_Get(index);
    }
    int64_t m_pageSize = 0;
};

TEST_F(GlyphCacheTest, AFontFileGivesEveryGlyphItsMetricsAndKerningInRange) {
    EXPECT_EQ(Font_AddFile("missing.ttf", false, false, 32, 127, 12), -1);
    EXPECT_EQ(Font_Count(), 0);
    CFont* font = Add(16, -5, 300);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsFreeType());
    EXPECT_EQ(font->m_first, 0);
    EXPECT_EQ(font->m_last, 255);
    EXPECT_EQ(font->m_antiAlias, 3);
    EXPECT_STREQ(Font_GetName(0), "__newfont0");
    EXPECT_STREQ(font->m_name, "sans.ttf");
    EXPECT_GT(font->m_glyphCount, 1000);  // every character below 0x10000
    EXPECT_GT(font->m_lineHeight, 16);
    const FontGlyph* v = font->GetGlyph('V');
    ASSERT_NE(v, nullptr);
    bool kernsAfterA = false;
    for (int32_t k = 0; k < v->kerningCount; ++k) kernsAfterA |= Glyph_Pairs(v)[k].other == 'A';
    EXPECT_TRUE(kernsAfterA);
    const FontGlyph* high = font->GetGlyph(0x0416);  // outside the range: no pairs
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->kerningCount, 0);
    // Side: halved from 1024 while it holds over four times the glyphs.
    EXPECT_LE(font->m_cache.textureWidth, 1024);
    EXPECT_EQ(font->m_cache.textureWidth, font->m_cache.textureHeight);
    g_FontAddAntiAlias = false;
    EXPECT_EQ(Add(16)->m_antiAlias, 0);
}

TEST_F(GlyphCacheTest, GlyphsAreRenderedOnceAndDroppedByARelayout) {
    CFont* font = Add(14);
    ASSERT_NE(font, nullptr);
    const uint32_t hello[] = {'h', 'e', 'l', 'l', 'o', ' ', 0};
    font->LineWidth(hello, 0);  // measuring caches too
    EXPECT_EQ(font->m_cache.renderCount, 4);
    font->LineWidth(hello, 0);
    EXPECT_EQ(font->m_cache.renderCount, 4);
    FontGlyph* e = font->GetGlyph('e');
    EXPECT_GE(e->x, 0);
    EXPECT_EQ(font->GetGlyph(' ')->x, -1);  // spaces are never cached
    // A taller glyph re-lays the cells out: the others are rendered again.
    font->GetGlyph(0x00C7);  // C cedilla reaches below the baseline
    EXPECT_EQ(e->x, -1);
    EXPECT_EQ(e->y, -1);
    font->GetGlyph('e');
    EXPECT_GE(e->x, 0);
    // Switching to distance fields drops every cached glyph.
    font->SetSDF(true);
    EXPECT_EQ(e->x, -1);
    EXPECT_TRUE(font->GetSDFEnabled());
    const int32_t before = font->m_cache.renderCount;
    font->GetGlyph('e');
    EXPECT_EQ(font->m_cache.renderCount, before + 1);
    EXPECT_GT(e->w, 10);  // the field spreads around the outline
}

TEST_F(GlyphCacheTest, CellsAreReusedInFillOrderWithAFlushForThisFramesCells) {
    g_FontTexturePageSize = 64;
    CFont* font = Add(12);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->m_cache.textureWidth, 64);
    // The tallest and widest letters first, so that no later one re-lays out.
    for (uint32_t ch : {'W', 'g', 'b', 'j', '|'}) font->GetGlyph(ch);
    font->m_cache.Layout();
    const int32_t cells = font->m_cache.cellCount;
    ASSERT_GE(cells, 2);
    ASSERT_LT(cells, 12);
    FontGlyph* a = font->GetGlyph('a');
    const int32_t draws = g_VertexBatchCount;
    auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, font->m_cache.texture, kLayoutTextured, 6));
    std::memset(v, 0, 6 * sizeof(Vertex24));
    const char* letters = "cemnorsuvwxz";
    for (int32_t i = 0; i < cells - 1; ++i) font->GetGlyph(static_cast<uint32_t>(letters[i]));
    EXPECT_GE(a->x, 0);
    EXPECT_EQ(g_VertexBatchCount, draws);
    // The next glyph takes a's cell, used this frame: the batch is drawn first.
    font->GetGlyph(static_cast<uint32_t>(letters[cells - 1]));
    EXPECT_EQ(a->x, -1);
    EXPECT_GT(g_VertexBatchCount, draws);
}

// Rendering into a cell clears and uploads the cell's own rectangle, its
// border above and below as tall as the vertical border: with borders wider
// beside a cell than above it, the image of the cell beneath stays whole.
TEST_F(GlyphCacheTest, RenderingIntoACellLeavesTheCellBeneathWhole) {
    g_FontTexturePageSize = 64;
    CFont* font = Add(12);
    ASSERT_NE(font, nullptr);
    GlyphCache& cache = font->m_cache;
    cache.borderX = 4;
    cache.borderY = 1;
    for (uint32_t ch : {'W', 'g', 'b', 'j', '|'}) font->GetGlyph(ch);
    cache.Layout();
    const int32_t pitchX = cache.contentWidth + 2 * cache.borderX;
    const int32_t columns = (cache.textureWidth - cache.contentWidth - 2 * cache.borderX) / pitchX + 1;
    ASSERT_GT(cache.cellCount, columns);  // a cell above the first one filled
    auto ink = [&](const FontGlyph* g) {
        int32_t lit = 0;
        for (int32_t y = g->y; y < g->y + cache.contentHeight; ++y)
            for (int32_t x = g->x; x < g->x + cache.contentWidth; ++x)
                lit += cache.texture->pixels[(static_cast<size_t>(y) * cache.texture->width + x) * 4 + 3] != 0;
        return lit;
    };
    const FontGlyph* bar = font->GetGlyph('|');  // ink from the top of its cell
    const int32_t before = ink(bar);
    ASSERT_GT(before, 0);
    const char* letters = "acemnorsuvwxz";
    for (int32_t i = 0; i < cache.cellCount - 1 && letters[i] != 0; ++i) font->GetGlyph(static_cast<uint32_t>(letters[i]));
    EXPECT_GE(bar->x, 0);
    EXPECT_EQ(ink(bar), before);
}

// A glyph whose image can never fit a cell is neither rendered nor cached,
// and the glyphs in the cells stay.
TEST_F(GlyphCacheTest, AGlyphTooLargeForTheCacheLeavesTheCachedGlyphs) {
    g_FontTexturePageSize = 32;
    CFont* font = Add(14);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->m_cache.textureWidth, 32);
    const FontGlyph* a = font->GetGlyph('a');
    ASSERT_GE(a->x, 0);
    const int32_t rendered = font->m_cache.renderCount;
    const FontGlyph* wide = font->GetGlyph(0x2031);  // per ten thousand: 31 pixels wide at this size
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->x, -1);
    EXPECT_GE(a->x, 0);
    EXPECT_EQ(font->m_cache.renderCount, rendered);
}

// A damaged bitmap font whose glyph has a size but no pixels (no BITMAP
// block): the glyph keeps its advance and draws as empty, never read nor
// cached; the font's other glyphs render as before.
TEST_F(GlyphCacheTest, ABitmapGlyphWithoutPixelsDrawsAsEmpty) {
    const char* bdf =
        "STARTFONT 2.1\nFONT -test-fixed-medium-r-normal--8-60-96-96-c-80-iso10646-1\nSIZE 6 96 96\n"
        "FONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 4\nFONT_ASCENT 7\nFONT_DESCENT 1\nCHARSET_REGISTRY \"ISO10646\"\n"
        "CHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 2\n"
        "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 2 1 0 0\nBITMAP\nC0\nENDCHAR\n"
        "STARTCHAR B\nENCODING 66\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -1\nENDCHAR\nENDFONT\n";
    std::ofstream(games / "damaged.bdf") << bdf;
    for (const bool antiAliased : {true, false}) {
        g_FontAddAntiAlias = antiAliased;
        CFont* font = Font_Get(Font_AddFile("damaged.bdf", false, false, 32, 127, 6));
        ASSERT_NE(font, nullptr);
        const uint32_t text[] = {'B', 'A', 'B', 0};
        EXPECT_GT(font->LineWidth(text, 0), 0.0f);
        const FontGlyph* empty = font->GetGlyph('B');
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->w * empty->h, 0);
        EXPECT_EQ(empty->x, -1);
        EXPECT_EQ(empty->shift, 8);
        EXPECT_GE(font->GetGlyph('A')->x, 0);
        EXPECT_EQ(font->m_cache.renderCount, 1);
    }
}

TEST_F(GlyphCacheTest, MissingCharactersUseTheRectangleGlyph) {
    CFont* font = Add(12);
    ASSERT_NE(font, nullptr);
    const FontGlyph* rectangle = font->GetGlyph(0x25AF);
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(font->GetGlyph(0xE123), rectangle);
    EXPECT_EQ(font->GetGlyph(0x1F600), rectangle);  // beyond 16 bits never matches
}

}  // namespace
