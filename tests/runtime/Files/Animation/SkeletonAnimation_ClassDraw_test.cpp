// Skeleton drawing read back from llvmpipe: the fixture's parts where its
// pose puts them, turned about the instance, the clipping slot's cut, the
// colour product in the vertices, slot blend modes only when enabled, and
// the bounds as lines.
#include "runtime/Files/Animation/SkeletonTestSupport.h"
#include "runtime/Files/Runner/Runner_FormTestSupport.h"
#include "support/GLDevice.h"

#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/CommonOpenGL/VertexBatchRecorder.h"
#include "Base/Run_Frame.h"
#include "Shader/Shader_Main.h"

#include <cstring>

namespace {

constexpr uint32_t kBody = 0xFF8040, kArm = 0x0080FF, kCape = 0x00C800, kGlow = 0x00FFFF;

bool Near(uint32_t a, uint32_t b, int32_t tolerance = 6) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int32_t>(a >> shift & 0xFF) - static_cast<int32_t>(b >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

class SkeletonDraw : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        skel::SetYDown(true);
        FrameClock_SetFPS(30);
        const Pack::SkeletonSource source = Pack::MakeSkeletonFixture();
        m_texture = Texture_CreateFromPixels(64, 64, source.page.rgba.data(), 64 * 64 * 4, 6, 0);
        ASSERT_GE(m_texture, 0);
        m_entry = TPE{0, 0, 64, 64, 0, 0, 64, 64, 64, 64, static_cast<int16_t>(m_texture)};
        m_list[0] = &m_entry;
        m_sprite.m_ppEntries = m_list;
        m_sprite.m_entryCount = 1;
        m_skeleton = skeltest::Load(source, &m_sprite);
        ASSERT_TRUE(m_skeleton->IsLoaded()) << m_skeleton->LastError();
        Clear(0xFF000000u);
    }
    void TearDown() override {
        VertexBatch_SetRecorder(nullptr);
        VertexBatch_Flush();
        g_SkeletonBlendModes = false;
        m_skeleton.reset();
        m_sprite.m_ppEntries = nullptr;
        m_sprite.m_entryCount = 0;
        Texture_Free(m_texture);
        FrameClock_SetFPS(60);
    }
    void Clear(uint32_t colour) {
        GR_Clear(colour, 0, 3, 1.0f);
        VertexBatch_Flush();
    }
    uint32_t At(int32_t x, int32_t y) {
        VertexBatch_Flush();
        return gltest::GLPixel(x, 479 - y) & 0xFFFFFF;
    }
    void Figure(float frame, float angle) {
        m_skeleton->DrawNamed(nullptr, nullptr, 0xFFFFFF, nullptr, &m_sprite, frame, 100, 100, 1, 1, angle, 1);
    }

    int32_t m_texture = -1;
    TPE m_entry{};
    TPE* m_list[1] = {};
    CSprite m_sprite;
    std::unique_ptr<CSkeletonSprite> m_skeleton;
};

}  // namespace

TEST_F(SkeletonDraw, PartsLieWhereThePoseAndTheAngleAndTheClipPutThem) {
    struct Probe {
        int32_t x, y;
        uint32_t colour;  // 0: nothing drawn
    };
    const struct {
        float frame, angle;
        std::vector<Probe> probes;
    } rows[] = {
        // Upright: body 92..108 x 76..100, arm out to the right at 77..83,
        // cape 84..92, glow 50..70 x 80..100 less its cut corner.
        {0, 0, {{100, 88, kBody}, {115, 80, kArm}, {88, 92, kCape}, {55, 95, kGlow}, {55, 85, kGlow},
                {65, 95, kGlow}, {65, 85, 0}, {125, 80, 0}}},
        // Frame 15 of swing: the arm points up above the body.
        {15, 0, {{100, 65, kArm}, {115, 80, 0}}},
        // image_angle 90 turns every triangle a quarter anticlockwise about
        // (100, 100): the body lies left of it, the arm points up at 77..83.
        {0, 90, {{88, 100, kBody}, {80, 90, kArm}, {100, 88, 0}, {115, 80, 0}}},
    };
    for (const auto& row : rows) {
        Clear(0xFF000000u);
        Figure(row.frame, row.angle);
        for (const Probe& p : row.probes)
            EXPECT_TRUE(Near(At(p.x, p.y), p.colour))
                << "frame " << row.frame << " angle " << row.angle << " at " << p.x << "," << p.y << ": " << std::hex
                << At(p.x, p.y);
    }
}

TEST_F(SkeletonDraw, TheVertexColourIsTheProductOfDrawSkeletonSlotAndAttachmentColours) {
    CSkeletonInstance state(m_skeleton.get());
    for (skel::Slot& slot : state.m_pSkeleton->slots)
        if (slot.data->name != "flag") slot.attachment = nullptr;
    state.SetSlotColour("flag", 0xFF00FF | 0x7F00);
    state.m_pSkeleton->FindSlot("flag")->color.g = 0.5f;
    state.SetSlotAlpha("flag", 0.5f);
    state.Update(nullptr, nullptr, 0, 100, 100, 1, 1, 0);
    std::vector<VertexBatchRecord> records;
    VertexBatch_SetRecorder(&records);
    m_skeleton->DrawSkeleton(state.m_pSkeleton, 0xFFFFFF, 1, 0, 100, 100);
    VertexBatch_Flush();
    VertexBatch_SetRecorder(nullptr);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].count, 6);
    const auto* v = reinterpret_cast<const Vertex24*>(records[0].bytes.data());
    EXPECT_EQ(v[0].colour, 0x7FFF7FFFu) << std::hex << v[0].colour;  // red 255, green 127, blue 255, alpha 127
}

TEST_F(SkeletonDraw, SlotBlendModesSwitchOnlyWhenEnabledAndTheFactorsComeBack) {
    const uint32_t grey = 0xFF404040u;
    const uint32_t source = g_RenderStates.GetRenderState(RS_SRCBLEND);
    const uint32_t destination = g_RenderStates.GetRenderState(RS_DESTBLEND);
    for (bool enabled : {false, true}) {
        g_SkeletonBlendModes = enabled;
        Clear(grey);
        Figure(0, 0);
        // The additive glow adds its yellow to the grey: blue shows through.
        const uint32_t glow = At(55, 95);
        EXPECT_EQ((glow >> 16 & 0xFF) > 0x20, enabled) << std::hex << glow;
        EXPECT_EQ(g_RenderStates.GetRenderState(RS_SRCBLEND), source);
        EXPECT_EQ(g_RenderStates.GetRenderState(RS_DESTBLEND), destination);
    }
}

TEST_F(SkeletonDraw, BoundsDrawAsTheBoxAndThePolygonsInTheDrawColour) {
    CSkeletonInstance state(m_skeleton.get());
    state.Update(nullptr, nullptr, 0, 100, 100, 1, 1, 0);
    GR_Draw_SetColour(0xFFFFFF);
    GR_Draw_SetAlpha(1);
    CSkeletonSprite::DrawBounds(state.m_pBounds);
    // Box 92..120 x 76..100; the arm's box 100..120 x 77..83 inside it.
    EXPECT_TRUE(Near(At(92, 90), 0xFFFFFF)) << std::hex << At(92, 90);
    EXPECT_TRUE(Near(At(110, 77), 0xFFFFFF)) << std::hex << At(110, 77);
    EXPECT_EQ(At(110, 90), 0u);
    GR_Draw_SetColour(0);
}

namespace {

// Two shaders of the game data: 0 declares the tint uniform, 1 does not.
bool LoadTintedAndPlainShaders(std::unique_ptr<formtest::ExactImage>* image) {
    constexpr char kVertex[] = R"(attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
uniform mat4 zk_Matrices[5];
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
    gl_Position = zk_Matrices[4] * vec4(in_Position, 1.0);
    v_uv = in_TextureCoord;
    v_colour = in_Colour;
}
)";
    constexpr char kTinted[] = R"(precision mediump float;
varying vec2 v_uv;
varying vec4 v_colour;
uniform sampler2D zk_BaseTexture;
uniform vec4 zk_SpineTintBlackColour;
void main() {
    vec4 c = texture2D(zk_BaseTexture, v_uv) * v_colour;
    gl_FragColor = vec4(c.rgb + zk_SpineTintBlackColour.rgb * (1.0 - c.rgb), c.a);
}
)";
    constexpr char kPlain[] = R"(precision mediump float;
varying vec2 v_uv;
varying vec4 v_colour;
uniform sampler2D zk_BaseTexture;
void main() { gl_FragColor = texture2D(zk_BaseTexture, v_uv) * v_colour; }
)";
    Pack::Game game;
    Pack::Shader tinted, plain;
    tinted.name = "sh_tinted";
    plain.name = "sh_plain";
    tinted.vertex = plain.vertex = kVertex;
    tinted.fragment = kTinted;
    plain.fragment = kPlain;
    tinted.attributes = plain.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    game.shaders = {tinted, plain};
    return formtest::LoadOneChunk(formtest::Write(game), FormLayout::Tag::SHDR,
                                  [](uint8_t* body, uint32_t size, uint8_t*) { return Shader_Load(body, size); }, image);
}

}  // namespace

// Under a shader that declares the tint uniform, slots of different dark
// colours end the batch between them; under one without it, nothing more is
// flushed.
TEST_F(SkeletonDraw, ADarkColourChangeFlushesOnlyUnderAShaderWithTheTintUniform) {
    std::unique_ptr<formtest::ExactImage> image;
    ASSERT_TRUE(LoadTintedAndPlainShaders(&image));
    ASSERT_GE(Shader_GetUniform(Shader_Get(0), "zk_SpineTintBlackColour"), 0);
    EXPECT_EQ(Shader_GetUniform(Shader_Get(1), "zk_SpineTintBlackColour"), -1);

    CSkeletonInstance state(m_skeleton.get());
    state.Update(nullptr, nullptr, 0, 100, 100, 1, 1, 0);
    skel::Slot* flag = state.m_pSkeleton->FindSlot("flag");
    flag->darkColor.Set(1, 0, 0, 1);  // red: unlike every other slot's none
    auto draws = [&](CShader* shader) {
        Shader_SetPending(shader);
        VertexBatch_Flush();
        const int32_t before = g_VertexBatchCount;
        m_skeleton->DrawSkeleton(state.m_pSkeleton, 0xFFFFFF, 1, 0, 100, 100);
        VertexBatch_Flush();
        return g_VertexBatchCount - before;
    };
    const int32_t plainDraws = draws(Shader_Get(1)), tintedDraws = draws(Shader_Get(0));
    // One page, one blend: one batch; with the uniform the flag (between the
    // arm and the bounding boxes) gets a batch of its own.
    EXPECT_EQ(plainDraws, 1);
    EXPECT_EQ(tintedDraws, 2);
    // The flag's pixels show the tint: white stays white, so the arm (orange,
    // no dark colour) is its own colour.
    EXPECT_TRUE(Near(At(115, 80), kArm)) << std::hex << At(115, 80);
    Shader_SetPending(nullptr);
    VertexBatch_Flush();
    Shader_Free();
}

// Under a shader the bounds are textured line vertices on the white texture
// (u, v 0) at the box's own corners; without one, the plain lines.
TEST_F(SkeletonDraw, BoundsUnderAShaderAreTexturedLinesOnTheWhiteTexture) {
    std::unique_ptr<formtest::ExactImage> image;
    ASSERT_TRUE(LoadTintedAndPlainShaders(&image));
    CSkeletonInstance state(m_skeleton.get());
    state.Update(nullptr, nullptr, 0, 100, 100, 1, 1, 0);
    GR_Draw_SetColour(0xFFFFFF);
    const skel::SkeletonBounds& b = *state.m_pBounds;
    for (CShader* shader : {Shader_Get(1), static_cast<CShader*>(nullptr)}) {
        SCOPED_TRACE(shader ? "under a shader" : "without a shader");
        Shader_SetPending(shader);
        VertexBatch_Flush();
        std::vector<VertexBatchRecord> records;
        VertexBatch_SetRecorder(&records);
        CSkeletonSprite::DrawBounds(state.m_pBounds);
        VertexBatch_Flush();
        VertexBatch_SetRecorder(nullptr);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records[0].kind, PRIM_LINELIST);
        EXPECT_EQ(records[0].texture, Graphics::WhiteTexture());
        if (shader) {
            ASSERT_EQ(records[0].layout, kLayoutTextured);
            Vertex24 first;
            std::memcpy(&first, records[0].bytes.data(), sizeof first);
            EXPECT_EQ(first.x, b.minX);
            EXPECT_EQ(first.y, b.minY);
            EXPECT_EQ(first.u, 0.0f);
            EXPECT_EQ(first.v, 0.0f);
        } else {
            EXPECT_NE(records[0].layout, kLayoutTextured);
        }
    }
    Shader_SetPending(nullptr);
    VertexBatch_Flush();
    Shader_Free();
    GR_Draw_SetColour(0);
}
