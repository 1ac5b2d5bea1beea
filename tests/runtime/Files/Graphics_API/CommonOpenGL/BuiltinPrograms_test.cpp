// The generated programs on llvmpipe: which slot each draw goes through, the
// colour each family gives (vertex colour, texel, fog, alpha test, a point
// light's hard range), a state change between two quads, the quad clear,
// and vertex formats through the batch and from GL buffers.
#include "support/GLDevice.h"

#include "Graphics_API/CommonOpenGL/BuiltinPrograms.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/GLVertexBuffer.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/CommonOpenGL/VertexFormat.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Engine pixel (x, y) with the origin top-left, read from the 640 x 480 frame.
uint32_t At(int32_t x, int32_t y) { return gltest::GLPixel(x, 479 - y); }

bool Near(uint32_t a, uint32_t b, int32_t tolerance = 3) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t ca = static_cast<int32_t>(a >> shift & 0xFF), cb = static_cast<int32_t>(b >> shift & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

void Quad16(float x0, float y0, float x1, float y1, uint32_t colour) {
    auto* v = static_cast<Vertex16*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutColour, 6));
    const float z = GR_Depth;
    v[0] = {x0, y0, z, colour};
    v[1] = {x1, y0, z, colour};
    v[2] = {x1, y1, z, colour};
    v[3] = {x1, y1, z, colour};
    v[4] = {x0, y1, z, colour};
    v[5] = {x0, y0, z, colour};
}

void Quad24(GPUTexture* t, float x0, float y0, float x1, float y1, uint32_t colour) {
    auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, t, kLayoutTextured, 6));
    const float z = GR_Depth;
    v[0] = {x0, y0, z, colour, 0.0f, 0.0f};
    v[1] = {x1, y0, z, colour, 1.0f, 0.0f};
    v[2] = {x1, y1, z, colour, 1.0f, 1.0f};
    v[3] = {x1, y1, z, colour, 1.0f, 1.0f};
    v[4] = {x0, y1, z, colour, 0.0f, 1.0f};
    v[5] = {x0, y0, z, colour, 0.0f, 0.0f};
}

// A 36-byte quad facing +z (normal 0, 0, 1).
void Quad36(float x0, float y0, float x1, float y1, uint32_t colour) {
    struct V36 {
        float x, y, z, nx, ny, nz;
        uint32_t colour;
        float u, v;
    };
    auto* v = static_cast<V36*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutNormal, 6));
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], 0.0f, 0.0f, 0.0f, 1.0f, colour, 0.0f, 0.0f};
}

// The projection times 2: every clip coordinate doubled, the same picture,
// but a clip w of 2, so the view is no longer affine.
Matrix ProjectiveTwin(const Matrix& projection) {
    Matrix twin = projection;
    for (float& e : twin.m) e *= 2.0f;
    return twin;
}

class Programs : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        savedLights = g_Lights;
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
    }
    void TearDown() override {
        VertexBatch_Flush();
        g_Lights = savedLights;
        for (int32_t id : {RS_FOGENABLE, RS_ALPHATESTENABLE, RS_LIGHTING}) g_RenderStates.SetRenderState(id, 0);
        g_RenderStates.Flush();
    }
    // The slot a draw of the layout selects under the current states.
    static int32_t SlotFor(int32_t layout, bool white = false) {
        g_RenderStates.Flush();
        int32_t slot = -2;
        return GR_SelectProgram(layout, &slot, white) != nullptr ? slot : -2;
    }
    LightState savedLights;
};

TEST_F(Programs, EveryGeneratedProgramCompiles) {
    for (int32_t slot = 0; slot < kBuiltinProgramCount; ++slot)
        EXPECT_NE(GLProgram_Get(BuiltinProgramTable[slot]), nullptr) << "slot " << slot;
}

TEST_F(Programs, TheSlotFollowsLayoutFogAlphaTestAndLightCount) {
    EXPECT_EQ(SlotFor(kLayoutColour), 8);
    EXPECT_EQ(SlotFor(kLayoutTextured), 0);
    EXPECT_EQ(SlotFor(kLayoutNormal), 4);  // lighting off
    // All-white vertices: textured draws only go through the white group,
    // its affine form under the 2-D view.
    EXPECT_EQ(SlotFor(kLayoutTextured, true), 32);
    EXPECT_EQ(SlotFor(kLayoutColour, true), 8);
    EXPECT_EQ(SlotFor(kLayoutNormal, true), 4);
    const Matrix projection = g_Matrices[MATRIX_PROJECTION];
    GR_SetMatrix(MATRIX_PROJECTION, ProjectiveTwin(projection));
    EXPECT_EQ(SlotFor(kLayoutTextured, true), 28);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    // An empty white slot: the ordinary one serves, under either view.
    {
        const int32_t white = BuiltinProgramTable[28], affine = BuiltinProgramTable[32];
        BuiltinProgramTable[32] = -1;
        EXPECT_EQ(SlotFor(kLayoutTextured, true), 28);
        BuiltinProgramTable[28] = -1;
        EXPECT_EQ(SlotFor(kLayoutTextured, true), 0);
        GR_SetMatrix(MATRIX_PROJECTION, ProjectiveTwin(projection));
        EXPECT_EQ(SlotFor(kLayoutTextured, true), 0);
        GR_SetMatrix(MATRIX_PROJECTION, projection);
        BuiltinProgramTable[28] = white;
        BuiltinProgramTable[32] = affine;
    }
    g_RenderStates.SetRenderState(RS_FOGENABLE, 1);
    EXPECT_EQ(SlotFor(kLayoutTextured), 1);
    EXPECT_EQ(SlotFor(kLayoutTextured, true), 33);
    g_RenderStates.SetRenderState(RS_ALPHATESTENABLE, 1);
    EXPECT_EQ(SlotFor(kLayoutTextured), 3);
    EXPECT_EQ(SlotFor(kLayoutTextured, true), 35);
    EXPECT_EQ(SlotFor(kLayoutColour), 11);
    g_RenderStates.SetRenderState(RS_FOGENABLE, 0);
    g_RenderStates.SetRenderState(RS_ALPHATESTENABLE, 0);
    // Two directional lights and one point light: a count of 2, level 1.
    g_Lights.enableMask = 0;
    GR_DefineDirectionalLight(0, 0xFFFFFF, 0, 0, 1);
    GR_DefineDirectionalLight(1, 0xFFFFFF, 1, 0, 0);
    GR_DefinePointLight(2, 0xFFFFFF, 0, 0, 0, 10);
    for (int32_t i : {0, 1, 2}) GR_EnableLight(i, true);
    GR_SetLighting(true);
    EXPECT_EQ(SlotFor(kLayoutNormal), 12 + 4);
    for (int32_t count = 0; count <= 8; ++count) {
        static const int32_t kSlots[9] = {1, 1, 2, 4, 4, 8, 8, 8, 8};
        EXPECT_EQ(GR_LightSlots(count), kSlots[count]);
    }
    // A vertex format with position and texture coordinates but no colour.
    VertexFormat* f = VertexFormat_New();
    VertexFormat_AddElement(f, VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION, 1);
    VertexFormat_AddElement(f, VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD, 2);
    const uint32_t id = VertexFormat_Register(f);
    VertexFormat_BuildGLDescription(f);
    EXPECT_EQ(SlotFor(static_cast<int32_t>(id)), -2);
    VertexFormat_FreeGLDescription(f);
    VertexFormat_Delete(f);
}

TEST_F(Programs, EachFamilyGivesItsColour) {
    // Vertex colour, and vertex colour times texel.
    Quad16(10, 10, 30, 30, 0xFF0000FFu);
    uint32_t texels[4] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    GPUTexture* t = Graphics::CreateTextureFromPixels(reinterpret_cast<const uint8_t*>(texels), 16, 2, 2, nullptr,
                                                      nullptr, SURFACE_RGBA8UNORM, 0);
    Quad24(t, 40, 10, 60, 30, 0xFF808080u);
    VertexBatch_Flush();
    EXPECT_EQ(At(20, 20), 0xFF0000FFu);
    EXPECT_TRUE(Near(At(50, 20), 0xFF008000u)) << std::hex << At(50, 20);

    // Fog: a start far behind the drawing depth saturates to the fog colour.
    g_RenderStates.SetRenderState(RS_FOGENABLE, 1);
    g_RenderStates.SetRenderState(RS_FOGCOLOR, 0xFF0000u);  // blue
    g_RenderStates.SetRenderState(RS_FOGSTART, FloatBits(-100000.0f));
    g_RenderStates.SetRenderState(RS_FOGEND, FloatBits(-99999.0f));
    Quad16(10, 40, 30, 60, 0xFF0000FFu);
    Quad24(t, 40, 40, 60, 60, 0xFFFFFFFFu);
    VertexBatch_Flush();
    EXPECT_EQ(At(20, 50), 0xFFFF0000u);
    EXPECT_EQ(At(50, 50), 0xFFFF0000u);
    g_RenderStates.SetRenderState(RS_FOGENABLE, 0);

    // Alpha test: alpha at or below the reference is discarded.
    g_RenderStates.SetRenderState(RS_ALPHATESTENABLE, 1);
    g_RenderStates.SetRenderState(RS_ALPHATESTREF, 128);
    g_RenderStates.SetRenderState(RS_BLENDENABLE, 0);
    Quad16(10, 70, 30, 90, 0x800000FFu);  // alpha 128: discarded
    Quad16(40, 70, 60, 90, 0x810000FFu);  // alpha 129: drawn
    VertexBatch_Flush();
    EXPECT_EQ(At(20, 80), 0xFF000000u);
    EXPECT_EQ(At(50, 80), 0x810000FFu);
    g_RenderStates.SetRenderState(RS_ALPHATESTENABLE, 0);
    g_RenderStates.SetRenderState(RS_BLENDENABLE, 1);
    Graphics::FreeTexture(t);
}

// A batch whose every vertex is opaque white goes through the white group
// (its affine form under an affine view) and gives exactly the pixels the
// vertex-colour program gives the same quads: texels of every alpha blended
// over a background, at fractional corners and at half-pixel corners whose
// pixel centres fall on texel edges, under the 2-D view and a projective
// twin of it, blended and under the alpha test.
TEST_F(Programs, AWhiteBatchDrawsTheSamePixelsAsTheVertexColourProgram) {
    const uint32_t texels[16] = {0xFF0000FFu, 0x80FF8000u, 0x00FFFFFFu, 0x01102030u, 0xFE00FF00u, 0x7F7F7F7Fu,
                                 0xFFFFFFFFu, 0x40C08040u, 0xC0123456u, 0x00000000u, 0xFF808080u, 0x81FF00FFu,
                                 0x20FFFFFFu, 0xFFFF0000u, 0x10ABCDEFu, 0xF0F0F0F0u};
    GPUTexture* t = Graphics::CreateTextureFromPixels(reinterpret_cast<const uint8_t*>(texels), 64, 4, 4, nullptr,
                                                      nullptr, SURFACE_RGBA8UNORM, 0);
    auto programOf = [](int32_t slot) { return static_cast<GLint>(GLProgram_Get(BuiltinProgramTable[slot])->program); };
    auto quads = [t](uint32_t colour) {
        Quad24(t, 10.25f, 10.5f, 41.7f, 37.1f, colour);
        Quad24(t, 10.5f, 50.5f, 26.5f, 66.5f, colour);  // 4 pixels a texel
    };
    // The pixels of the quads' area drawn over the background, the program it
    // went through.
    auto draw = [&](bool white, std::vector<uint32_t>* pixels) {
        GR_Clear(0xFF336699u, 0, 3, 1.0f);
        quads(0xFFFFFFFFu);
        if (!white) Quad24(t, 300, 300, 310, 310, 0xFEFFFFFFu);  // a vertex a step off white
        VertexBatch_Flush();
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        pixels->clear();
        for (int32_t y = 5; y < 70; ++y)
            for (int32_t x = 5; x < 50; ++x) pixels->push_back(At(x, y));
        return program;
    };
    const Matrix projection = g_Matrices[MATRIX_PROJECTION];
    for (const bool affine : {true, false}) {
        GR_SetMatrix(MATRIX_PROJECTION, affine ? projection : ProjectiveTwin(projection));
        for (const bool alphaTest : {false, true}) {
            const int32_t variant = alphaTest ? 2 : 0;
            g_RenderStates.SetRenderState(RS_ALPHATESTENABLE, alphaTest ? 1 : 0);
            g_RenderStates.SetRenderState(RS_ALPHATESTREF, 0x80);
            std::vector<uint32_t> white, coloured;
            EXPECT_EQ(draw(true, &white),
                      programOf((affine ? BUILTIN_TEXTURED_WHITE_AFFINE : BUILTIN_TEXTURED_WHITE) + variant));
            EXPECT_NE(At(30, 20), 0xFF336699u);  // an opaque texel drawn
            EXPECT_EQ(draw(false, &coloured), programOf(BUILTIN_TEXTURED + variant));
            int32_t differing = 0;
            for (size_t i = 0; i < white.size(); ++i) differing += white[i] != coloured[i] ? 1 : 0;
            EXPECT_EQ(differing, 0) << (affine ? "affine, " : "projective, ") << (alphaTest ? "alpha test" : "blended");
        }
    }
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    Graphics::FreeTexture(t);
}

TEST_F(Programs, APointLightLightsUpToItsRangeAndNotBeyond) {
    g_Lights.enableMask = 0;
    GR_SetAmbientLight(0x000000);
    GR_SetLighting(true);
    g_RenderStates.SetRenderState(RS_BLENDENABLE, 0);
    struct Case {
        float range;
        bool farLit;
    };
    // The near quad lies about 100 from the light, the far one about 316.
    for (const Case& c : {Case{250.0f, false}, Case{400.0f, true}}) {
        GR_DefinePointLight(0, 0xFFFFFF, 100.0f, 100.0f, 100.0f, c.range);
        GR_EnableLight(0, true);
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        Quad36(95, 95, 105, 105, 0xFFFFFFFFu);
        Quad36(395, 95, 405, 105, 0xFFFFFFFFu);
        VertexBatch_Flush();
        EXPECT_TRUE(Near(At(100, 100), 0xFFFFFFFFu, 4)) << std::hex << At(100, 100);
        const uint32_t far = At(400, 100);
        if (c.farLit) {
            EXPECT_GT(far & 0xFF, 40u) << std::hex << far;  // about 100/316 of full
            EXPECT_LT(far & 0xFF, 130u) << std::hex << far;
        } else {
            EXPECT_EQ(far, 0xFF000000u);
        }
    }
    g_RenderStates.SetRenderState(RS_BLENDENABLE, 1);
}

TEST_F(Programs, AStateChangeBetweenTwoQuadsDrawsTheFirstWithTheOldState) {
    Quad16(10, 10, 30, 30, 0x800000FFu);  // blended: half red over black
    g_RenderStates.SetRenderState(RS_BLENDENABLE, 0);
    Quad16(40, 10, 60, 30, 0x800000FFu);  // written as it is
    VertexBatch_Flush();
    EXPECT_TRUE(Near(At(20, 20), 0xC0000080u, 2)) << std::hex << At(20, 20);
    EXPECT_EQ(At(50, 20), 0x800000FFu);
    g_RenderStates.SetRenderState(RS_BLENDENABLE, 1);
}

TEST_F(Programs, TheQuadClearOfIntelDrawsTheClearColour) {
    g_Graphics.quadClear = true;
    GR_SetViewport(0, 0, 320, 480);  // the left half only, by the scissor
    GR_Clear(0xFF00FF00u, 0, 1, 1.0f);
    GR_SetViewport(0, 0, 640, 480);
    g_Graphics.quadClear = false;
    EXPECT_EQ(At(10, 10), 0xFF00FF00u);
    EXPECT_EQ(At(630, 10), 0xFF000000u);
    EXPECT_EQ(g_RenderStates.GetRenderState(RS_BLENDENABLE), 1u);
}

// A format of 2-D position and colour, 12 bytes a vertex.
struct FormatGuard {
    VertexFormat* format = VertexFormat_New();
    uint32_t id;
    FormatGuard() {
        VertexFormat_AddElement(format, VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION, 1);
        VertexFormat_AddElement(format, VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR, 2);
        id = VertexFormat_Register(format);
        VertexFormat_BuildGLDescription(format);
    }
    ~FormatGuard() {
        VertexFormat_FreeGLDescription(format);
        VertexFormat_Delete(format);
    }
};
struct V12 {
    float x, y;
    uint32_t colour;
};

void FormatQuad(V12* v, float x0, float y0, float x1, float y1, uint32_t colour) {
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], colour};
}

TEST_F(Programs, AVertexFormatDrawsThroughTheBatchAndFromAGLBufferFromItsFirstVertex) {
    FormatGuard f;
    const int32_t layout = static_cast<int32_t>(f.id);
    const int32_t start = g_VertexBatchCount;
    FormatQuad(static_cast<V12*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, layout, 6)), 10, 10, 30, 30, 0xFF0000FFu);
    FormatQuad(static_cast<V12*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, layout, 6)), 40, 10, 60, 30, 0xFF00FF00u);
    VertexBatch_Flush();
    EXPECT_EQ(g_VertexBatchCount, start + 1);
    EXPECT_EQ(At(20, 20), 0xFF0000FFu);
    EXPECT_EQ(At(50, 20), 0xFF00FF00u);

    // 16 vertices: a red quad and four spare, then a blue quad from vertex 10.
    V12 vertices[16];
    FormatQuad(vertices, 10, 40, 30, 60, 0xFF0000FFu);
    for (int i = 6; i < 10; ++i) vertices[i] = {0, 0, 0};
    FormatQuad(vertices + 10, 40, 40, 60, 60, 0xFFFF0000u);
    GLVertexBuffer buffer{};
    ASSERT_TRUE(GLVertexBuffer_Create(&buffer, f.id, 16, 0));
    EXPECT_EQ(buffer.stride, 12);
    GLVertexBuffer_Upload(&buffer, vertices, sizeof(vertices));
    EXPECT_TRUE(GLVertexBuffer_HasBuffer(&buffer));
    GLVertexBuffer_Draw(PRIM_TRIANGLELIST, 6, 10 * 12, f.id, nullptr, &buffer);
    EXPECT_EQ(At(20, 50), 0xFF000000u);
    EXPECT_EQ(At(50, 50), 0xFFFF0000u);
    EXPECT_EQ(gltest::GetInt(GL_ARRAY_BUFFER_BINDING), 0);
    GLVertexBuffer_Destroy(&buffer);
    EXPECT_FALSE(GLVertexBuffer_HasBuffer(&buffer));
    GLVertexBuffer_Draw(PRIM_TRIANGLELIST, 6, 0, f.id, nullptr, &buffer);  // no buffer: nothing
}

}  // namespace
