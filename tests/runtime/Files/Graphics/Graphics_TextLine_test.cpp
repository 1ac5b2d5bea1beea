// Glyph quads of one line as they reach the vertex batch: the one-texel
// margin, the distance-field spread, kerning, corner ids, and the passes of
// distance-field fonts with a drop shadow, with the game's distance-field
// programs.
#include "support/GLDevice.h"
#include "../Runner/Runner_FormTestSupport.h"

#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Game_Content.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "MemoryManager.h"
#include "Shader/Shader_Main.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct G {
    uint16_t ch;
    int16_t x, y, w, h, shift, offset;
    std::vector<std::pair<uint16_t, int16_t>> kerning;
};

// A font of the given glyphs (sorted by character) drawn from a 64 x 64 white texture.
void MakeFont(CFont* font, const std::vector<G>& glyphs) {
    size_t bytes = 0;
    for (const G& g : glyphs) bytes += sizeof(FontGlyph) + 4 * g.kerning.size();
    font->m_glyphBlock = static_cast<uint8_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
    font->m_glyphs = static_cast<FontGlyph**>(
        MemoryManager::Alloc(sizeof(FontGlyph*) * (glyphs.size() + 1), __FILE__, __LINE__, true));
    uint8_t* at = font->m_glyphBlock;
    for (const G& g : glyphs) {
        auto* r = reinterpret_cast<FontGlyph*>(at);
        *r = FontGlyph{g.ch, g.x, g.y, g.w, g.h, g.shift, g.offset, static_cast<int16_t>(g.kerning.size())};
        for (size_t k = 0; k < g.kerning.size(); ++k)
            const_cast<FontKerning*>(Glyph_Pairs(r))[k] = FontKerning{g.kerning[k].first, g.kerning[k].second};
        font->m_glyphs[font->m_glyphCount++] = r;
        at += sizeof(FontGlyph) + 4 * g.kerning.size();
    }
    std::vector<uint8_t> white(64 * 64 * 4, 255);
    font->m_textureId = Texture_CreateFromPixels(64, 64, white.data(), static_cast<int32_t>(white.size()), 6, 0);
    font->m_lineHeight = 12;
}

struct Quad {
    float left, top, right, bottom, u0, v0, u1, v1;
    uint32_t colours[6];
};

class TextLine : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        MakeFont(&m_font, {{' ', 0, 0, 0, 0, 6, 0, {}}, {'A', 20, 30, 10, 12, 12, 1, {}}, {'V', 40, 30, 10, 12, 12, 1, {{'A', -2}}}});
        // Room for every quad of a test, so that reading them back draws nothing.
        GPUTexture* texture = Texture_GetGPUTexture(m_font.m_textureId);
        VertexBatch_Alloc(PRIM_TRIANGLELIST, texture, kLayoutTextured, 600);
        VertexBatch_Unalloc(600);
    }
    void TearDown() override {
        VertexBatch_Flush();
        g_CornerIdEnabled = false;
    }
    // The quads recorded since the last flush (n of them, each six vertices).
    std::vector<Quad> Recorded(int32_t n) {
        GPUTexture* texture = Texture_GetGPUTexture(m_font.m_textureId);
        auto* end = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, texture, kLayoutTextured, 0));
        std::vector<Quad> quads;
        for (int32_t q = 0; q < n; ++q) {
            const Vertex24* v = end - 6 * (n - q);
            Quad quad{v[0].x, v[0].y, v[2].x, v[2].y, v[0].u, v[0].v, v[2].u, v[2].v, {}};
            for (int i = 0; i < 6; ++i) quad.colours[i] = v[i].colour;
            quads.push_back(quad);
        }
        return quads;
    }
    static std::vector<uint32_t> Text(const char32_t* s) {
        std::vector<uint32_t> t;
        for (; *s; ++s) t.push_back(*s);
        t.push_back(0);
        return t;
    }
    CFont m_font;
};

TEST_F(TextLine, AGlyphQuadHasAOneTexelMarginAndTheSpreadAroundIt) {
    m_font.DrawLine(Text(U"A").data(), 0xFFFFFF, 100, 50, 1.0f);
    Quad q = Recorded(1)[0];
    EXPECT_FLOAT_EQ(q.left, 100);
    EXPECT_FLOAT_EQ(q.top, 49);
    EXPECT_FLOAT_EQ(q.right, 112);
    EXPECT_FLOAT_EQ(q.bottom, 63);
    EXPECT_FLOAT_EQ(q.u0, 19.0f / 64);
    EXPECT_FLOAT_EQ(q.v0, 29.0f / 64);
    EXPECT_FLOAT_EQ(q.u1, 31.0f / 64);
    EXPECT_FLOAT_EQ(q.v1, 43.0f / 64);
    VertexBatch_Flush();

    m_font.m_sdfEnabled = true;
    m_font.m_sdfSpread = 8;
    m_font.DrawLine(Text(U"A").data(), 0xFFFFFF, 100, 50, 1.0f);
    q = Recorded(1)[0];
    EXPECT_FLOAT_EQ(q.left, 92);
    EXPECT_FLOAT_EQ(q.top, 41);
}

TEST_F(TextLine, KerningSpacesAndScales) {
    // V after A moves two pixels (times the x scale) closer; a space only advances.
    m_font.m_xScale = 2.0f;
    m_font.DrawLine(Text(U"AV A").data(), 0x0000FF, 0, 50, 0.5f);
    std::vector<Quad> q = Recorded(3);
    EXPECT_FLOAT_EQ(q[0].left, 1);
    EXPECT_FLOAT_EQ(q[1].left, 1 + 2 * 12 - 2 * 2);
    EXPECT_FLOAT_EQ(q[2].left, 1 + 2 * 12 - 4 + 2 * 12 + 2 * 6);
    EXPECT_FLOAT_EQ(q[0].right - q[0].left, 24);
    EXPECT_EQ(q[0].colours[0], 0x7F0000FFu);  // (int)(0.5 x 255) in the top byte
}

TEST_F(TextLine, TheColourFormKernsThePenButBlendsByTheAdvancesAlone) {
    // Red on the left, blue on the right over the line's 24 pixels of advance.
    m_font.DrawLineColour(Text(U"AV").data(), 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 0, 50, 1.0f);
    const std::vector<Quad> q = Recorded(2);
    EXPECT_FLOAT_EQ(q[0].left, 0);
    EXPECT_FLOAT_EQ(q[1].left, 12 - 2);  // V two pixels closer after A
    EXPECT_EQ(q[1].colours[0], 0xFF800080u);  // its left edge halfway along the advances: 12 / 24
    EXPECT_EQ(q[1].colours[1], 0xFFFF0000u);
}

TEST_F(TextLine, CornerIdsMarkTheFourCorners) {
    m_font.DrawLine(Text(U"A").data(), 0x808080, 0, 0, 1.0f);
    Quad plain = Recorded(1)[0];
    for (uint32_t c : plain.colours) EXPECT_EQ(c, 0xFF808080u);
    VertexBatch_Flush();
    g_CornerIdEnabled = true;
    m_font.DrawLine(Text(U"A").data(), 0x808081, 0, 0, 1.0f);
    Quad ids = Recorded(1)[0];
    // Vertices: top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
    EXPECT_EQ(ids.colours[0], 0xFF808080u);
    EXPECT_EQ(ids.colours[1], 0xFF808081u);
    EXPECT_EQ(ids.colours[2], 0xFF818080u);
    EXPECT_EQ(ids.colours[4], 0xFF818081u);
    EXPECT_EQ(ids.colours[5], ids.colours[0]);
}

TEST_F(TextLine, TheTransformedFormRotatesTheGlyphsAboutThePen) {
    m_font.DrawLineTransformed(Text(U"A").data(), 0xFFFFFF, 100, 50, 1, 1, 0.0005f, 1.0f);
    Quad flat = Recorded(1)[0];
    EXPECT_FLOAT_EQ(flat.left, 100);
    EXPECT_FLOAT_EQ(flat.top, 49);
    VertexBatch_Flush();
    m_font.DrawLineTransformed(Text(U"A").data(), 0xFFFFFF, 100, 50, 2, 2, 90.0f, 1.0f);
    Quad turned = Recorded(1)[0];
    // Rotated a quarter turn (y down): the local x axis points up the screen.
    EXPECT_NEAR(turned.left, 100 - 2, 1e-3);
    EXPECT_NEAR(turned.top, 50, 1e-3);
}

// The passes of a distance-field font: parameters given to a draw carry
// their own effects switch; without them the font's flag decides.
class SDFPasses : public formtest::LoaderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(gltest::EnsureDevice()) << "no GLES 3 context";
        LoaderTest::SetUp();
        Pack::Game game;
        Game_AddSDFShaders(&game);
        ASSERT_TRUE(Load(formtest::Write(game))) << Error();
    }
    void TearDown() override {
        // The flush puts the engine's programs back before the next test.
        Font_EndSDF();
        VertexBatch_Flush();
        Shader_Free();
        g_FontSDFShaders = FontSDFShaders{};
        LoaderTest::TearDown();
    }
};

TEST_F(SDFPasses, GivenParametersCarryTheirOwnEffectsSwitch) {
    ASSERT_GE(g_FontSDFShaders.effect, 0);
    CFont font;
    font.m_sdfEnabled = true;
    font.m_sdfSpread = 8;
    FontEffectParams on, off;
    on.effectsEnabled = true;
    on.dropShadowEnable = true;
    off.dropShadowEnable = true;
    font.m_effects.dropShadowEnable = true;
    struct Case {
        bool fontEffects;
        const FontEffectParams* params;
        bool shadow;      // a shadow pass first
        int32_t pass;     // the text's own pass: 0 plain, 1 effects
    };
    const Case cases[] = {
        {false, &on, true, 1},
        {true, &off, false, 0},
        {false, nullptr, false, 0},
        {true, nullptr, true, 1},
    };
    for (const Case& c : cases) {
        const int row = static_cast<int>(&c - cases);
        font.m_effectsEnabled = c.fontEffects;
        EXPECT_EQ(Font_NeedsDropShadowPass(&font, c.params), c.shadow) << row;
        Font_BeginSDF(&font, false, c.params);
        EXPECT_EQ(Font_ActiveSDFPass(), c.pass) << row;
        Font_EndSDF();
        Font_BeginSDF(&font, true, c.params);
        EXPECT_EQ(Font_ActiveSDFPass(), c.shadow ? 2 : c.pass) << row;
        Font_EndSDF();
    }
}

}  // namespace
