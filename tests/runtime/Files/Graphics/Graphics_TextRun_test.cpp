// Text runs kept as pixels on llvmpipe: an outline's nine passes, drawn
// again in the same state, are kept as the run's textures and composited
// from them, within a few 8-bit steps of the passes themselves, over the window and
// over a translucent surface, under each blend a run is kept in; a changed
// key (text, colour, scale) or view draws the passes anew, and a state a run
// cannot be kept in, or glyphs whose texture went, always draws them. A
// moving text's kept pixels, composited where it moved, match its passes
// there byte for byte for a whole-pixel move of pixel glyphs; moved by
// fractions of a pixel into another cell, or turned, its passes are drawn.
// A moving text too big
// for a frame's keeping is kept over frames, and one standing wholly
// outside the view draws nothing and shows its kept pixels as it comes in.
// A view that moves keeps a placed text's pixels as the text's own move does.
#include "support/GLDevice.h"

#include "Font/Font_Class.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TextRun.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "MemoryManager.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The largest difference of any channel between a kept run and its passes,
// as measured over these cases (glyph edges at every alpha step); the
// game's pixel fonts, whose texels are clear or opaque, differ by none.
constexpr int kBound = 2;

struct Case {
    const char* name;
    bool surface;           // a translucent surface, else the window
    int32_t alphaSource, alphaDest;
};

// The window's top-left 400 x 240 pixels.
std::vector<uint8_t> WindowPixels() {
    VertexBatch_Flush();
    GR_ResolvePendingClear();
    std::vector<uint8_t> out(400 * 240 * 4);
    glReadPixels(0, 480 - 240, 400, 240, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

class TextRunTest : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        gltest::ResetSurfacesAndCamera();
        GR_TextRun_FreeAll();
        MakeFont(m_font, false);
        MakeFont(m_pixelFont, true);
        GR_SetTextureInterpolation(1);
    }
    void TearDown() override {
        VertexBatch_Flush();
        while (Surface_StackDepth() > 0) Surface_ResetTarget();
        GR_TextRun_FreeAll();
        Surface_FreeAll();
        GR_SetBlendMode(0);
        GR_SetTextureInterpolation(0);
        g_RenderStates.SetRenderState(RS_ZTESTENABLE, 0);
    }
    // Two glyphs cut from a 64 x 64 white texture whose alpha runs through
    // every step, so the passes' edges blend at every fraction; or, for a
    // pixel font, is clear or opaque.
    static void MakeFont(CFont& font, bool pixel) {
        const uint16_t chars[2] = {'A', 'V'};
        font.m_glyphBlock =
            static_cast<uint8_t*>(MemoryManager::Alloc(2 * sizeof(FontGlyph), __FILE__, __LINE__, true));
        font.m_glyphs =
            static_cast<FontGlyph**>(MemoryManager::Alloc(3 * sizeof(FontGlyph*), __FILE__, __LINE__, true));
        for (int i = 0; i < 2; ++i) {
            auto* g = reinterpret_cast<FontGlyph*>(font.m_glyphBlock + i * sizeof(FontGlyph));
            *g = FontGlyph{chars[i], static_cast<int16_t>(4 + 20 * i), 20, 14, 16, 15, 1, 0};
            font.m_glyphs[font.m_glyphCount++] = g;
        }
        std::vector<uint8_t> pixels(64 * 64 * 4, 255);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const int a = (x * 53 + y * 29) & 255;
                pixels[(y * 64 + x) * 4 + 3] = static_cast<uint8_t>(pixel ? (a >= 96 ? 255 : 0) : a);
            }
        font.m_textureId = Texture_CreateFromPixels(64, 64, pixels.data(), static_cast<int32_t>(pixels.size()), 6, 0);
        font.m_lineHeight = 16;
    }
    // The outline's nine passes of "AV": eight in the outline colour two
    // pixels around, then the text.
    void Passes(float x, float y, float scale, uint32_t colour, float angle = 0.0f, CFont* font = nullptr) {
        CFont& f = font != nullptr ? *font : m_font;
        const uint32_t text[3] = {'A', 'V', 0};
        const float offsets[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
        for (const auto& o : offsets)
            f.DrawLineTransformedColour(text, 0x1A1A1A, 0x1A1A1A, 0x1A1A1A, 0x1A1A1A, x + 2 * o[0], y + 2 * o[1], scale,
                                        scale, angle, 1.0f);
        f.DrawLineTransformedColour(text, colour, colour, colour, colour, x, y, scale, scale, angle, 1.0f);
    }
    // The run drawn over a fresh background; true when it was composited.
    bool Run(const std::string& key, float x, float y, float scale, uint32_t colour) {
        const TextRun run(key);
        if (!run.Drawn()) Passes(x, y, scale, colour);
        VertexBatch_Flush();
        return run.Drawn();
    }
    // The background: a four-colour rectangle, translucent on the surface.
    void Background(const Case& c) {
        if (c.surface) {
            if (m_surface < 0) m_surface = Surface_Create(160, 120, -1, SURFACE_RGBA8UNORM);
            Surface_SetTarget(0, m_surface);
        }
        const uint32_t a = c.surface ? 0x90000000u : 0xFF000000u;
        GR_Draw_Clear(a | 0x204060u);
        GR_SetBlendMode(0);
        GR_Draw_Rectangle(0, 0, 160, 120, a | 0x3080F0u, a | 0xF08030u, a | 0x30F080u, a | 0x808080u, false);
        VertexBatch_Flush();
        g_RenderStates.SetRenderState(RS_SRCBLENDALPHA, static_cast<uint32_t>(c.alphaSource));
        g_RenderStates.SetRenderState(RS_DESTBLENDALPHA, static_cast<uint32_t>(c.alphaDest));
    }
    std::vector<uint8_t> Pixels(const Case& c) {
        VertexBatch_Flush();
        std::vector<uint8_t> out(160 * 120 * 4);
        if (c.surface) {
            Surface_ResetTarget();
            std::unique_ptr<CBitmap32> b(GR_Surface_Screenshot_Part(m_surface, 0, 0, 160, 120));
            std::copy(b->m_pixels, b->m_pixels + out.size(), out.begin());
        } else {
            GR_ResolvePendingClear();
            glReadPixels(0, 480 - 120, 160, 120, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        }
        return out;
    }
    static int Largest(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int d = 0;
        for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::abs(a[i] - b[i]));
        return d;
    }
    // The passes drawn, and the same run drawn five times: seen, recorded,
    // kept (and drawn as passes), then composited twice.
    void Compare(const Case& c, const std::string& key, float x, float y, float scale, uint32_t colour) {
        Background(c);
        Passes(x, y, scale, colour);
        const std::vector<uint8_t> passes = Pixels(c);
        for (int time = 0; time < 5; ++time) {
            Background(c);
            EXPECT_EQ(Run(key, x, y, scale, colour), time >= 3) << c.name << " time " << time;
            const std::vector<uint8_t> kept = Pixels(c);
            EXPECT_LE(Largest(passes, kept), kBound) << c.name << " time " << time;
            if (time < 3) {
                EXPECT_EQ(Largest(passes, kept), 0) << c.name;
            }
        }
    }
    // A frame of a placed run of pixel glyphs over the window: whether it was
    // composited, and the largest difference from its passes drawn there.
    std::pair<bool, int> PlacedFrame(const std::string& key, float x, float y, float scale) {
        const TextPlace place{x, y, 0};
        GR_Draw_Clear(0xFF204060u);
        bool drawn = false;
        {
            const TextRun run(key, &place);
            if (!run.Drawn()) Passes(x, y, scale, 0xF0C040, 0, &m_pixelFont);
            drawn = run.Drawn();
        }
        const std::vector<uint8_t> kept = WindowPixels();
        GR_Draw_Clear(0xFF204060u);
        Passes(x, y, scale, 0xF0C040, 0, &m_pixelFont);
        const std::vector<uint8_t> passes = WindowPixels();
        GR_TextRun_EndFrame();
        return std::make_pair(drawn, Largest(kept, passes));
    }
    CFont m_font, m_pixelFont;
    int32_t m_surface = -1;
};

// A moving text: drawn at (x, y) (seen), a pixel to the right (kept as it
// is drawn), then moved by (dx, dy) and turned. A move at the same angle is
// composited from its kept pixels (a fraction of a pixel: from its new
// place's cell, kept at once), the passes' own (pixel glyphs; soft ones
// within kBound); a turn draws the passes.
struct MoveCase {
    const char* name;
    bool pixelFont;  // clear-or-opaque glyphs sampled nearest, else soft glyphs sampled linearly
    float x, y, scale;
    float dx, dy, turn;
    bool composited;
};

const MoveCase kMoves[] = {
    {"pixel glyphs, whole pixels", true, 30, 40, 2, 7, -5, 0, true},
    {"pixel glyphs at a quarter pixel, scale 3, whole pixels", true, 30.25f, 40.75f, 3, -9, 12, 0, true},
    {"soft glyphs, whole pixels", false, 30.4f, 40.7f, 1.5f, 7, -5, 0, true},
    {"pixel glyphs, a fraction of a pixel", true, 30, 40, 2, 3.3f, 1.6f, 0, true},
    {"soft glyphs, a fraction of a pixel", false, 30.4f, 40.7f, 1.5f, 3.3f, 1.6f, 0, true},
    {"pixel glyphs, turned 5 degrees", true, 30, 40, 2, 2, 1, 5, false},
    {"soft glyphs, turned -4 degrees", false, 30.4f, 40.7f, 1.5f, -2.5f, 1, -4, false},
    // Kept while partly outside the view, then drawn inside it or still cut.
    {"pixel glyphs partly outside the view, whole pixels into it", true, -8, 108, 2, 20, -40, 0, true},
    {"pixel glyphs partly outside the view, whole pixels, still cut", true, -8, 108, 2, 3, -2, 0, true},
    {"soft glyphs partly outside the view, a fraction of a pixel", false, -8.4f, 108.7f, 1.5f, 3.3f, 1.6f, 0, true},
};

const Case kCases[] = {
    {"window, plain blend", false, BLEND_SRCALPHA, BLEND_INVSRCALPHA},
    {"surface, plain blend", true, BLEND_SRCALPHA, BLEND_INVSRCALPHA},
    {"surface, alpha by (one, one minus alpha)", true, BLEND_ONE, BLEND_INVSRCALPHA},
    {"surface, alpha saturated and added", true, BLEND_SRCALPHASAT, BLEND_ONE},
    {"surface, alpha added by the saturate factor", true, BLEND_SRCALPHA, BLEND_SRCALPHASAT},
    {"window, alpha added by the saturate factor", false, BLEND_SRCALPHA, BLEND_SRCALPHASAT},
};

TEST_F(TextRunTest, AKeptRunIsWithinAFewStepsOfItsPassesInEveryBlendItIsKeptIn) {
    for (const Case& c : kCases) {
        Compare(c, std::string("run ") + c.name, 30.4f, 40.7f, 1.5f, 0xF0C040);
        EXPECT_EQ(GR_TextRun_KeptCount(), 1) << c.name;
        GR_TextRun_FreeAll();
    }
}

TEST_F(TextRunTest, AChangedTextColourScaleOrViewDrawsThePassesAnew) {
    const Case& c = kCases[1];
    Compare(c, "AV 1.5 yellow", 30.4f, 40.7f, 1.5f, 0xF0C040);
    // Each change is a run of its own: drawn as passes twice, then kept.
    Compare(c, "AV 1.5 blue", 30.4f, 40.7f, 1.5f, 0xF04030);
    Compare(c, "AV 2 blue", 30.4f, 40.7f, 2.0f, 0xF04030);
    Compare(c, "VA 2 blue", 30.4f, 40.7f, 2.0f, 0xF04030);
    EXPECT_EQ(GR_TextRun_KeptCount(), 4);
    // The same key under another view is another run.
    Surface_SetTarget(0, m_surface);
    GR_SetView2D(5, 3, 160, 120, 0);
    EXPECT_FALSE(Run("AV 1.5 yellow", 30.4f, 40.7f, 1.5f, 0xF0C040));
    EXPECT_EQ(GR_TextRun_Count(), 5);
    Surface_ResetTarget();
    // Unused runs go after some frames.
    for (int frame = 0; frame < 40; ++frame) GR_TextRun_EndFrame();
    EXPECT_EQ(GR_TextRun_Count(), 0);
}

TEST_F(TextRunTest, AStateARunCannotBeKeptInDrawsThePasses) {
    const Case& c = kCases[0];
    for (int time = 0; time < 4; ++time) {
        Background(c);
        g_RenderStates.SetRenderState(RS_ZTESTENABLE, 1);
        EXPECT_FALSE(Run("depth", 30, 40, 1, 0xFFFFFF));
        g_RenderStates.SetRenderState(RS_ZTESTENABLE, 0);
        GR_SetBlendMode(1);
        EXPECT_FALSE(Run("additive", 30, 40, 1, 0xFFFFFF));
        GR_SetBlendMode(0);
    }
    EXPECT_EQ(GR_TextRun_Count(), 0);
}

TEST_F(TextRunTest, ARunWhoseGlyphsTextureIsFreedBeforeItIsKeptDrawsItsPasses) {
    const Case& c = kCases[0];
    for (int time = 0; time < 2; ++time) {
        Background(c);
        EXPECT_FALSE(Run("freed", 30, 40, 1, 0xFFFFFF));
    }
    Texture_Free(m_font.m_textureId);
    m_font.m_textureId = -1;
    Background(c);
    EXPECT_FALSE(Run("freed", 30, 40, 1, 0xFFFFFF));
    EXPECT_EQ(GR_TextRun_KeptCount(), 0);
}

TEST_F(TextRunTest, AMovingTextIsCompositedOnlyWhereItsKeptPixelsAreItsPasses) {
    for (const Case& c : {kCases[0], kCases[1]}) {
        for (const MoveCase& m : kMoves) {
            const std::string name = std::string(m.name) + ", " + c.name;
            GR_SetTextureInterpolation(m.pixelFont ? 0 : 1);
            CFont* font = m.pixelFont ? &m_pixelFont : &m_font;
            // A run of the text (or of another) at a place over the background drawn.
            const auto draw = [&](const char* key, float x, float y, float angle, float scale = 0) {
                const TextPlace place{x, y, angle};
                const TextRun run(key, &place);
                if (!run.Drawn()) Passes(x, y, scale > 0 ? scale : m.scale, 0xF0C040, angle, font);
                VertexBatch_Flush();
                return run.Drawn();
            };
            const auto frame = [&](float x, float y) {
                Background(c);
                const bool drawn = draw("moving", x, y, 0);
                draw("other", 110, 90, 0, 1);
                Pixels(c);
                GR_TextRun_EndFrame();
                return drawn;
            };
            // Seen, then kept as it is drawn where it moved a pixel on; then
            // moved and turned, in a frame whose keeping another text spent.
            EXPECT_FALSE(frame(m.x, m.y)) << name;
            EXPECT_FALSE(frame(m.x + 1, m.y)) << name;
            EXPECT_EQ(GR_TextRun_KeptCount(), 1) << name;
            Background(c);
            draw("other", 111.25f, 90, 0, 1);
            EXPECT_EQ(GR_TextRun_KeptCount(), 2) << name;
            Pixels(c);
            Background(c);
            const float x = m.x + 1 + m.dx, y = m.y + m.dy;
            EXPECT_EQ(draw("moving", x, y, m.turn), m.composited) << name;
            const std::vector<uint8_t> kept = Pixels(c);
            Background(c);
            Passes(x, y, m.scale, 0xF0C040, m.turn, font);
            EXPECT_LE(Largest(kept, Pixels(c)), m.composited && !m.pixelFont ? kBound : 0) << name;
            GR_TextRun_FreeAll();
        }
    }
}

// Pixel glyphs at scale 12 (two 168 x 192 glyphs, nine passes: more than a
// frame's keeping). Drawn, then moved a pixel (its passes held and kept whole:
// nothing else of it is kept), then moved 0.7 of a pixel into another cell:
// its passes drawn while the second cell is kept over two frames, then
// composited from it with its passes' own pixels.
TEST_F(TextRunTest, ABigMovingTextsCellIsKeptOverFramesWithItsPassesPixels) {
    GR_SetTextureInterpolation(0);
    const auto draw = [&](float x) { return PlacedFrame("big", x, 20, 12); };
    EXPECT_EQ(draw(10), std::make_pair(false, 0));
    EXPECT_EQ(draw(11), std::make_pair(false, 0));  // held, kept whole, composited
    EXPECT_EQ(GR_TextRun_KeptCount(), 1);
    EXPECT_EQ(draw(11.7f), std::make_pair(false, 0));  // the second cell being kept
    EXPECT_EQ(GR_TextRun_KeptCount(), 1);
    EXPECT_EQ(draw(11.7f), std::make_pair(true, 0));
    EXPECT_EQ(GR_TextRun_KeptCount(), 2);
    EXPECT_EQ(draw(11.7f), std::make_pair(true, 0));
}

// Pixel glyphs at scale 0.6, each wider than eight texels (a boundary every
// 0.6 of a pixel), moved by 0.3 of a pixel each frame: kept or not, every
// frame's pixels are its passes'.
TEST_F(TextRunTest, ASmallPixelTextMovedByFractionsHasItsPassesPixelsOnEveryFrame) {
    GR_SetTextureInterpolation(0);
    for (int frame = 0; frame < 10; ++frame) {
        const float step = 0.3f * static_cast<float>(frame);
        EXPECT_EQ(PlacedFrame("small", 10 + step, 20 + step, 0.6f).second, 0) << frame;
    }
}

// A placed text wholly above the view: drawn (seen), recorded, then kept as
// nothing (its passes change no pixel); it then slides in by whole pixels and
// is composited from its first frame in view, with its passes' pixels.
TEST_F(TextRunTest, ATextWhollyOutsideTheViewDrawsNothingAndComesInKept) {
    GR_SetTextureInterpolation(0);
    const Case& c = kCases[0];
    const auto frame = [&](float y) {
        const TextPlace place{30, y, 0};
        Background(c);
        const TextRun run("outside", &place);
        if (!run.Drawn()) Passes(30, y, 2, 0xF0C040, 0, &m_pixelFont);
        return run.Drawn();
    };
    Background(c);
    const std::vector<uint8_t> bare = Pixels(c);
    for (int time = 0; time < 6; ++time) {
        const bool drawn = frame(-60);
        EXPECT_EQ(drawn, time >= 2) << time;
        EXPECT_EQ(Largest(Pixels(c), bare), 0) << time;
        GR_TextRun_EndFrame();
    }
    for (const float y : {-20.0f, -5.0f, 30.0f}) {
        EXPECT_TRUE(frame(y)) << y;
        const std::vector<uint8_t> kept = Pixels(c);
        Background(c);
        Passes(30, y, 2, 0xF0C040, 0, &m_pixelFont);
        EXPECT_EQ(Largest(kept, Pixels(c)), 0) << y;
        GR_TextRun_EndFrame();
    }
}

// A placed text standing still under a view that moves by fractions of a
// pixel each frame (a camera's shake), then by whole pixels and back: kept
// where it stood, then composited under every view (its passes drawn no
// more) with its passes' own pixels there, as a moving text's cells are.
TEST_F(TextRunTest, APlacedTextUnderAMovingViewIsCompositedWithItsPassesPixels) {
    GR_SetTextureInterpolation(0);
    const auto frame = [&](float vx, float vy) {
        GR_SetView2D(vx, vy, 640, 480, 0);
        return PlacedFrame("shaken", 30, 40, 2);
    };
    for (int time = 0; time < 3; ++time) EXPECT_EQ(frame(0, 0).second, 0) << time;  // seen, recorded, kept
    EXPECT_EQ(frame(0, 0), std::make_pair(true, 0));
    EXPECT_EQ(frame(0.4f, -0.7f), std::make_pair(false, 0));  // its passes held, its cell kept and composited
    const float views[][2] = {{-1.3f, 0.2f}, {0.4f, -0.7f}, {2, 1}, {0, 0}, {-3.6f, 2.1f}, {0.4f, -0.7f}};
    for (const auto& v : views) EXPECT_EQ(frame(v[0], v[1]), std::make_pair(true, 0)) << v[0] << ", " << v[1];
}

// The glyphs' texture freed while a moving text's passes are held: they are
// drawn as the batch draws a draw whose texture went, and the text is drawn
// as passes from then on.
TEST_F(TextRunTest, AMovingTextWhoseGlyphsGoWhileItsPassesAreHeldDrawsThem) {
    const Case& c = kCases[0];
    for (const float x : {30.0f, 31.0f}) {
        Background(c);
        const TextPlace place{x, 40, 0};
        const TextRun run("going", &place);
        EXPECT_FALSE(run.Drawn());
        Passes(x, 40, 1, 0xF0C040);
        if (x == 31.0f) {
            Texture_Free(m_font.m_textureId);
            m_font.m_textureId = -1;
        }
    }
    VertexBatch_Flush();
    GR_TextRun_EndFrame();
    EXPECT_EQ(GR_TextRun_KeptCount(), 0);
    Background(c);
    EXPECT_FALSE(Run("going", 32, 40, 1, 0xF0C040));
}

}  // namespace
