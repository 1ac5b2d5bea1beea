// The device on llvmpipe: the probe fed version and extension texts, every
// row of the state translation read back with glGet after a flush, the front
// face of both cull modes under both vertical flips, the viewport's origin
// conversion, both clear paths, and read-back and region upload.
#include "support/GLDevice.h"

#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Window.h"
#include "MemoryManager.h"
#include "Timing.h"

#include <GLES2/gl2ext.h>

#include "Base/Code_Value.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The probe.

class Probe : public ::testing::Test {
protected:
    // The version string is owned by the capabilities and must be freed before the assignment,
    // which overwrites the only pointer to it.
    static void Fresh() {
        MemoryManager::Free(g_GraphicsCaps.glslVersion);
        g_GraphicsCaps = GraphicsCaps();
    }
    void SetUp() override { Fresh(); }
    // The capabilities are global and the probe tests fill them from invented texts. Device tests
    // that run later need the real ones, so they are probed again when a device exists.
    void TearDown() override {
        // The real device's answers again.
        Fresh();
        if (gltest::EnsureDevice()) GR_ProbeCapabilities();
    }
};

TEST_F(Probe, AVersionThreeTextWithAVendorSuffixGivesTheVersionThreeCapabilities) {
    // The digits of the build number must not disturb the version, which is the first number after
    // the ES prefix.
    GR_ProbeFromTexts("OpenGL ES 3.0 Vendor build 1234.5", "");
    const GraphicsCaps& c = g_GraphicsCaps;
    EXPECT_EQ(c.major, 3);
    EXPECT_EQ(c.minor, 0);
    EXPECT_TRUE(c.bufferObjects);
    EXPECT_TRUE(c.npot);
    EXPECT_TRUE(c.minMaxBlend);
    EXPECT_TRUE(c.stencil8);
    EXPECT_TRUE(c.int8_12);
    EXPECT_TRUE(c.sizedInt8 && c.sizedHalfFloat && c.sizedFloat);
    // With an empty extension text everything true above comes from the major version. The 24-bit
    // depth flag depends on its extension name and stays false.
    EXPECT_FALSE(c.depth24);
    EXPECT_TRUE(GR_IsSurfaceFormatSupported(SURFACE_R8UNORM));
    EXPECT_FALSE(GR_IsSurfaceFormatSupported(7));
    EXPECT_TRUE(GR_IsSurfaceFormatSupported(SURFACE_RGBA4UNORM));
}

TEST_F(Probe, AnExtensionCountsOnlyAsAWholeName) {
    struct Case {
        const char* extensions;
        bool depth24;
    };
    // The third row is the telling one: the first match is only the start of a longer name, so the
    // search has to go on behind it to find the whole name.
    const Case cases[] = {
        {"GL_OES_depth24_extra GL_OES_other", false},
        {"GL_OES_depth24x", false},
        {"GL_OES_depth24_extra GL_OES_depth24", true},
        {"GL_OES_depth24", true},
        {"GL_OES_depth24 GL_OES_rgb8", true},
    };
    for (const Case& c : cases) {
        // Starts from blank capabilities, so a true from one row cannot carry over into the next.
        Fresh();
        GR_ProbeFromTexts("OpenGL ES 2.0", c.extensions);
        EXPECT_EQ(g_GraphicsCaps.depth24, c.depth24) << c.extensions;
    }
}

TEST_F(Probe, VersionTwoFormatsComeFromExtensions) {
    GR_ProbeFromTexts("OpenGL ES 2.0",
                      "GL_EXT_texture_rg GL_EXT_color_buffer_half_float GL_OES_texture_half_float "
                      "GL_OES_texture_half_float_linear GL_EXT_blend_minmax GL_OES_packed_depth_stencil");
    const GraphicsCaps& c = g_GraphicsCaps;
    // Under version 2 the 8-bit formats are available through the extension, yet the sized flags
    // stay false. Without a float extension the 32-bit float format is refused while the
    // half-float one is accepted.
    EXPECT_TRUE(c.int8_12);
    EXPECT_FALSE(c.sizedInt8);
    EXPECT_TRUE(c.halfFloat4 && c.halfFloat12);
    EXPECT_FALSE(c.float4);
    EXPECT_TRUE(c.minMaxBlend);
    EXPECT_TRUE(c.packedDepthStencil);
    EXPECT_TRUE(GR_IsSurfaceFormatSupported(SURFACE_R16FLOAT));
    EXPECT_FALSE(GR_IsSurfaceFormatSupported(SURFACE_RGBA32FLOAT));
}

TEST_F(Probe, AVersionOneOneTextWithoutExtensionsGivesBufferObjectsOnly) {
    // Two things at once: a prefix with "-CM" before the number, and a null extension text, which
    // must read as having no extensions.
    GR_ProbeFromTexts("OpenGL ES-CM 1.1", nullptr);
    EXPECT_EQ(g_GraphicsCaps.major, 1);
    EXPECT_EQ(g_GraphicsCaps.minor, 1);
    EXPECT_TRUE(g_GraphicsCaps.bufferObjects);
    EXPECT_FALSE(g_GraphicsCaps.npot);
    EXPECT_FALSE(g_GraphicsCaps.stencil8);
    EXPECT_FALSE(g_GraphicsCaps.int8_12);
}

// What the version alone gives: a major number without a minor counts, and
// min/max blending and the 8-bit stencil need no extension text.
TEST_F(Probe, TheVersionAloneGivesItsCapabilities) {
    struct Case {
        const char* version;
        const char* extensions;
        int32_t major;
        bool minMaxBlend, stencil8, int8_12;
    };
    // Rows two and three give the same version with an empty and with a null text, which must not
    // differ. The version 2 row has the 8-bit stencil but neither min/max blending nor the one-
    // and two-channel 8-bit formats.
    const Case cases[] = {
        {"OpenGL ES 3.0", nullptr, 3, true, true, true},
        {"OpenGL ES 3", "", 3, true, true, true},
        {"OpenGL ES 3", nullptr, 3, true, true, true},
        {"OpenGL ES 2.0", nullptr, 2, false, true, false},
    };
    for (const Case& c : cases) {
        Fresh();
        GR_ProbeFromTexts(c.version, c.extensions);
        const GraphicsCaps& g = g_GraphicsCaps;
        const std::string label = std::string(c.version) + (c.extensions ? " with \"\"" : " without extensions");
        EXPECT_EQ(g.major, c.major) << label;
        EXPECT_EQ(g.minMaxBlend, c.minMaxBlend) << label;
        EXPECT_EQ(g.stencil8, c.stencil8) << label;
        EXPECT_EQ(g.int8_12, c.int8_12) << label;
        EXPECT_FALSE(g.depth24) << label;
    }
}

// ---------------------------------------------------------------------------
// State translation.

using DeviceStates = GLDeviceTest;

// One engine state and value, the GL query that shows its effect, and the GL value expected there.
struct Row {
    int32_t id;
    uint32_t value;
    GLenum query;
    GLint expected;
};

TEST_F(DeviceStates, EveryTranslatedStateReachesGLAtTheNextFlush) {
    // Colour factors turn into their alpha counterparts for the alpha channel, as DESTCOLOR gives
    // GL_DST_ALPHA. Comparison values outside the table, 0 and 12, give GL_ALWAYS. The saturating
    // stencil operations give GL_INCR and GL_DECR, which clamp in GL.
    const Row rows[] = {
        {RS_ZTESTENABLE, 1, GL_DEPTH_TEST, 1},
        {RS_ZWRITEENABLE, 0, GL_DEPTH_WRITEMASK, 0},
        {RS_SRCBLEND, BLEND_DESTCOLOR, GL_BLEND_SRC_RGB, GL_DST_COLOR},
        {RS_DESTBLEND, BLEND_INVSRCCOLOR, GL_BLEND_DST_RGB, GL_ONE_MINUS_SRC_COLOR},
        {RS_SRCBLENDALPHA, BLEND_DESTCOLOR, GL_BLEND_SRC_ALPHA, GL_DST_ALPHA},
        {RS_DESTBLENDALPHA, 0, GL_BLEND_DST_ALPHA, GL_ZERO},
        {RS_CULLMODE, 1, GL_CULL_FACE, 1},
        {RS_ZFUNC, 0, GL_DEPTH_FUNC, GL_ALWAYS},
        {RS_ZFUNC, 12, GL_DEPTH_FUNC, GL_ALWAYS},
        {RS_ZFUNC, CMP_GREATER, GL_DEPTH_FUNC, GL_GREATER},
        {RS_BLENDENABLE, 0, GL_BLEND, 0},
        {RS_COLORWRITEENABLE, 0x5, GL_COLOR_WRITEMASK, 1},
        {RS_STENCILENABLE, 1, GL_STENCIL_TEST, 1},
        {RS_STENCILFAIL, STENCILOP_REPLACE, GL_STENCIL_FAIL, GL_REPLACE},
        {RS_STENCILZFAIL, STENCILOP_INVERT, GL_STENCIL_PASS_DEPTH_FAIL, GL_INVERT},
        {RS_STENCILPASS, STENCILOP_INCRSAT, GL_STENCIL_PASS_DEPTH_PASS, GL_INCR},
        {RS_STENCILPASS, STENCILOP_DECRSAT, GL_STENCIL_PASS_DEPTH_PASS, GL_DECR},
        {RS_STENCILFUNC, CMP_NOTEQUAL, GL_STENCIL_FUNC, GL_NOTEQUAL},
        {RS_STENCILREF, 7, GL_STENCIL_REF, 7},
        {RS_STENCILREADMASK, 0x0F, GL_STENCIL_VALUE_MASK, 0x0F},
        {RS_STENCILWRITEMASK, 0x3C, GL_STENCIL_WRITEMASK, 0x3C},
        {RS_BLENDEQUATION, 1, GL_BLEND_EQUATION_RGB, GL_FUNC_REVERSE_SUBTRACT},
        {RS_BLENDEQUATION, 3, GL_BLEND_EQUATION_RGB, GL_MIN},
        {RS_BLENDEQUATIONALPHA, 4, GL_BLEND_EQUATION_ALPHA, GL_MAX},
        {RS_BLENDEQUATIONALPHA, 2, GL_BLEND_EQUATION_ALPHA, GL_FUNC_SUBTRACT},
    };
    // The rows build on each other, as nothing is reset between them. Each is flushed alone, so a
    // wrong translation is reported against its own row.
    for (const Row& row : rows) {
        g_RenderStates.SetRenderState(row.id, row.value);
        g_RenderStates.Flush();
        GLint got = -1;
        // Switches are read with glIsEnabled and write masks as booleans; only the remaining
        // queries fit the integer helper.
        if (row.query == GL_DEPTH_TEST || row.query == GL_BLEND || row.query == GL_CULL_FACE ||
            row.query == GL_STENCIL_TEST) {
            got = glIsEnabled(row.query);
        } else if (row.query == GL_COLOR_WRITEMASK) {
            GLboolean mask[4];
            glGetBooleanv(GL_COLOR_WRITEMASK, mask);
            // The mask 0x5 has bits 0 and 2 set: red and blue are written, green and alpha are
            // not.
            EXPECT_TRUE(mask[0] && !mask[1] && mask[2] && !mask[3]);
            got = mask[0];
        } else if (row.query == GL_DEPTH_WRITEMASK) {
            GLboolean mask;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
            got = mask;
        } else {
            got = gltest::GetInt(row.query);
        }
        EXPECT_EQ(got, row.expected) << "state " << row.id << " value " << row.value;
    }
    // The blend equations outlive the device's defaults: put back the sums.
    g_RenderStates.SetRenderState(RS_BLENDEQUATION, 0);
    g_RenderStates.SetRenderState(RS_BLENDEQUATIONALPHA, 0);
    g_RenderStates.Flush();
    // Values the generated programs read.
    float start = 3.5f, end = 9.0f;
    uint32_t bits;
    // Fog distances travel through the integer state as raw float bits, and the flush turns them
    // back into floats.
    std::memcpy(&bits, &start, 4);
    g_RenderStates.SetRenderState(RS_FOGSTART, bits);
    std::memcpy(&bits, &end, 4);
    g_RenderStates.SetRenderState(RS_FOGEND, bits);
    g_RenderStates.SetRenderState(RS_FOGCOLOR, 0x00FF8000);
    g_RenderStates.SetRenderState(RS_FOGENABLE, 1);
    g_RenderStates.SetRenderState(RS_ALPHATESTENABLE, 1);
    g_RenderStates.SetRenderState(RS_ALPHATESTREF, 128);
    g_RenderStates.SetRenderState(RS_LIGHTING, 1);
    g_RenderStates.Flush();
    // These states are checked in the values the flush fills in, not with a GL query. The fog
    // colour has red in its low byte: 0x00FF8000 gives green 128 / 255, about 0.502, and blue 1.
    const RenderStateValues& v = g_RenderValues;
    EXPECT_TRUE(v.fog && v.alphaTest && v.lighting);
    EXPECT_EQ(v.alphaRef, 128);
    EXPECT_EQ(v.fogStart, 3.5f);
    EXPECT_EQ(v.fogEnd, 9.0f);
    EXPECT_FLOAT_EQ(v.fogColour[1], 128 * 0.003921569f);
    EXPECT_FLOAT_EQ(v.fogColour[2], 1.0f);
}

TEST_F(DeviceStates, ACullModeSendsTheFrontFaceOfTheTargetsFlip) {
    struct Case {
        int32_t mode, flip;
        GLint face;
    };
    // Turning the target over mirrors the winding of each triangle, so the same cull mode needs
    // the opposite front face. The two modes are opposites of each other under either flip.
    const Case cases[] = {{1, 1, GL_CCW}, {1, -1, GL_CW}, {2, 1, GL_CW}, {2, -1, GL_CCW}};
    for (const Case& c : cases) {
        g_Graphics.verticalFlip = c.flip;
        // Two rows in a row share a mode. Going through 0 first makes the mode a real change each
        // time; otherwise nothing would be pending and the old front face would stay.
        g_RenderStates.SetRenderState(RS_CULLMODE, 0);
        g_RenderStates.Flush();
        g_RenderStates.SetRenderState(RS_CULLMODE, static_cast<uint32_t>(c.mode));
        g_RenderStates.Flush();
        EXPECT_EQ(gltest::GetInt(GL_FRONT_FACE), c.face) << c.mode << " " << c.flip;
        // A projection change re-sends it for the flip now in force.
        g_Graphics.verticalFlip = -c.flip;
        Matrix projection = g_Matrices[MATRIX_PROJECTION];
        // The matrix is the one already set, and no flush follows, so the call itself has to send
        // the front face. With only two possible values, a different one is the right one.
        GR_SetMatrix(MATRIX_PROJECTION, projection);
        EXPECT_NE(gltest::GetInt(GL_FRONT_FACE), c.face);
    }
    g_Graphics.verticalFlip = 1;
}

TEST_F(DeviceStates, SamplerSettingsAndHelpersGoThroughTheManager) {
    GR_SetTextureInterpolation(1);
    EXPECT_TRUE(GR_GetTextureInterpolation());
    // Sends the linear setting first, so that the switch to point filtering is a real change for
    // the second flush.
    g_RenderStates.Flush();
    GR_SetTextureInterpolation(2);  // bit 0 clear: point filtering
    EXPECT_FALSE(GR_GetTextureInterpolation());
    // Stage 7 is the last one, so its value shows that the setting reached beyond stage 0.
    EXPECT_EQ(g_RenderStates.GetSamplerState(7, SS_MINFILTER), 0u);
    const uint32_t generation = g_SamplerGeneration;
    g_RenderStates.Flush();
    // The applied settings are indexed by state first and stage second. The generation number
    // grows when a flush changes them, so a reader can tell that its copy is out of date.
    EXPECT_EQ(g_SamplerSettings[SS_MAGFILTER][7], 0u);
    EXPECT_GT(g_SamplerGeneration, generation);
    // Mode 3 sets the colour and alpha factors alike, to source 1 and destination 4. In GL's alpha
    // channel these arrive as GL_ZERO and GL_ONE_MINUS_SRC_ALPHA.
    GR_SetBlendMode(3);
    for (int32_t id : {RS_SRCBLEND, RS_SRCBLENDALPHA}) EXPECT_EQ(g_RenderStates.GetRenderState(id), 1u);
    for (int32_t id : {RS_DESTBLEND, RS_DESTBLENDALPHA}) EXPECT_EQ(g_RenderStates.GetRenderState(id), 4u);
    g_RenderStates.Flush();
    EXPECT_EQ(gltest::GetInt(GL_BLEND_SRC_ALPHA), GL_ZERO);
    EXPECT_EQ(gltest::GetInt(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);
}

TEST(Lights, CountsFollowTheEnabledLightsOfEachType) {
    // The lights are global, so the whole state is saved here and put back at the end.
    const LightState saved = g_Lights;
    g_Lights.enableMask = 0;
    GR_DefineDirectionalLight(0, 0x0000FF, 0, 0, 1);
    GR_DefineDirectionalLight(9, 0x00FF00, 1, 0, 0);  // index & 7: light 1
    GR_DefinePointLight(2, 0xFF0000, 5, 5, 5, -5);
    // A range of zero or less would leave nothing to divide by in an attenuation, so -5 is raised
    // to 0.001.
    EXPECT_FLOAT_EQ(g_Lights.lights[2].range, 0.001f);
    EXPECT_EQ(g_Lights.lights[1].colour[1], 1.0f);
    for (int32_t i : {0, 1, 2}) GR_EnableLight(i, true);
    EXPECT_EQ(g_Lights.directionalCount, 2);
    EXPECT_EQ(g_Lights.pointCount, 1);
    // The count is the larger of the two types, not their sum: two directional and one point light
    // give 2. With light 1 off both types have one, and the count is 1.
    EXPECT_EQ(g_Lights.count, 2);
    GR_EnableLight(1, false);
    EXPECT_EQ(g_Lights.count, 1);
    GR_SetAmbientLight(0x0000FF);
    EXPECT_EQ(g_Lights.ambient[0], 1.0f);
    // The ambient colour has no alpha byte of its own; the fourth component is set to 1.
    EXPECT_EQ(g_Lights.ambient[3], 1.0f);
    g_Lights = saved;
}

// ---------------------------------------------------------------------------
// Viewport, clears and read-back.

using Device = GLDeviceTest;

TEST_F(Device, TheViewportIsConvertedToGLsOriginOnTheBackBufferOnly) {
    GR_SetViewport(0, 0, 100, 50);
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    // GL counts y from the bottom: 480 - 0 - 50 = 430. The scissor rectangle has to move with the
    // viewport, or clears and draws would be cut in the wrong place.
    EXPECT_EQ(v[1], 430);
    glGetIntegerv(GL_SCISSOR_BOX, v);
    EXPECT_EQ(v[1], 430);
    EXPECT_EQ(v[3], 50);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // A flip of -1 stands for a render target, whose rows are not turned over, so y goes to GL as
    // given.
    g_Graphics.verticalFlip = -1;
    GR_SetViewport(0, 0, 100, 50);
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(v[1], 0);
    g_Graphics.verticalFlip = 1;
}

TEST_F(Device, AClearCoveringTheTargetInEitherOrientationIgnoresTheScissor) {
    // The target is 1024 x 768 here, so that its two orientations differ.
    gltest::ResetDevice(1024, 768);
    const uint32_t red = 0xFF0000FFu, green = 0xFF00FF00u;
    // Viewport 768 x 1024: full in the other orientation, cleared without the scissor.
    GR_SetViewport(0, 0, 768, 1024);
    GR_Clear(red, 0, 1, 1.0f);
    // Column 1000 lies outside a rectangle 768 wide, so red here proves that the scissor was off
    // during the clear.
    EXPECT_EQ(gltest::GLPixel(1000, 10), red);
    // Viewport 1000 x 768: a partial clear inside the scissor rectangle.
    GR_SetViewport(0, 0, 1000, 768);
    GR_Clear(green, 0, 1, 1.0f);
    // The width of 1000 falls between the two sampled columns: 990 turns green and 1010 keeps the
    // red of the full clear.
    EXPECT_EQ(gltest::GLPixel(990, 10), green);
    EXPECT_EQ(gltest::GLPixel(1010, 10), red);
    // The write masks and blending the clear changed are back afterwards.
    EXPECT_EQ(g_RenderStates.GetRenderState(RS_BLENDENABLE), 1u);
    EXPECT_EQ(g_RenderStates.GetRenderState(RS_STENCILENABLE), 0u);
}

TEST_F(Device, ClearsOfDepthAndStencilUseTheirOwnValues) {
    // Flags 3 ask for colour and for depth with stencil. The four bytes of the colour all differ,
    // so a swapped channel would show in the pixel.
    GR_Clear(0x80402010u, 0x5A, 3, 0.25f);
    EXPECT_EQ(gltest::GLPixel(5, 5), 0x80402010u);
    GLfloat depth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 1.0f);  // glClear always clears depth to 1
    EXPECT_EQ(gltest::GetInt(GL_STENCIL_CLEAR_VALUE), 0x5A);
    GR_Clear(0xFFFFFFFFu, 0, 0, 1.0f);  // no flags: nothing
    EXPECT_EQ(gltest::GLPixel(5, 5), 0x80402010u);
}

TEST_F(Device, TwoClearedRegionsReadBackTopRowFirst) {
    GR_Clear(0xFF000000u, 0, 1, 1.0f);
    GR_SetViewport(0, 0, 640, 10);  // the top ten rows
    // A viewport smaller than the target confines the clear to its rectangle, which is how the two
    // strips are painted without drawing.
    GR_Clear(0xFF0000FFu, 0, 1, 1.0f);
    GR_SetViewport(0, 470, 640, 10);  // the bottom ten rows
    GR_Clear(0xFFFF0000u, 0, 1, 1.0f);
    GR_SetViewport(0, 0, 640, 480);
    int32_t format = -1;
    // The rows come back top first although GL reads from the bottom up. The block belongs to the
    // caller and is released below with MemoryManager::Free.
    uint8_t* pixels = GR_ReadBackBuffer(0, 0, 640, 480, &format);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(format, SURFACE_RGBA8UNORM);
    // Four bytes a pixel and 640 pixels a row, with y counted from the top. The samples sit on
    // both sides of each strip's edge, rows 9 and 10 and rows 469 and 479, to catch a shift of the
    // rows.
    auto at = [pixels](int x, int y) {
        uint32_t p;
        std::memcpy(&p, pixels + (y * 640 + x) * 4, 4);
        return p;
    };
    EXPECT_EQ(at(3, 0), 0xFF0000FFu);
    EXPECT_EQ(at(600, 9), 0xFF0000FFu);
    EXPECT_EQ(at(3, 10), 0xFF000000u);
    EXPECT_EQ(at(3, 479), 0xFFFF0000u);
    EXPECT_EQ(at(3, 469), 0xFF000000u);
    MemoryManager::Free(pixels);

    RValue pixel{};
    EXPECT_TRUE(GR_GetPixel(10, 475, &pixel));
    // The colour has its top bit set, so it must be converted to double as an unsigned number; as
    // a signed one it would come out negative.
    EXPECT_EQ(pixel.val, static_cast<double>(0xFFFF0000u));
}

TEST_F(Device, TheQuadClearWritesColourOnlyWhenAskedForColour) {
    g_Graphics.quadClear = true;
    // A marker value: glClear's own path sets the clear depth to 1, so finding 0.5 afterwards
    // shows that the quad path was taken.
    glClearDepthf(0.5f);
    GR_ResolvePendingClear();
    glClear(GL_DEPTH_BUFFER_BIT);
    GR_Clear(0xFF00FF00u, 0, 1, 1.0f);
    // The batch draws the quad from the next issue on; depth stays untouched either way.
    GLfloat depth = -1;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 0.5f);
    // Drawing the quad changes render states for a moment. The full colour mask and an empty stack
    // show that its save and restore are matched.
    EXPECT_EQ(g_RenderStates.GetRenderState(RS_COLORWRITEENABLE), 15u);
    EXPECT_EQ(g_RenderStates.StackDepth(), 0);
    g_Graphics.quadClear = false;
}

TEST_F(Device, ARegionUploadIsClippedToTheTextureRowByRow) {
    // The texture is built by hand, with only the fields filled in that the upload and the
    // read-back are given to work with. Its framebuffer starts as kNoGLName because 0 is a valid
    // name in GL, the default framebuffer.
    GPUTexture texture{};
    texture.format = SURFACE_RGBA8UNORM;
    texture.width = texture.height = 8;
    texture.framebuffer = kNoGLName;
    glGenTextures(1, &texture.glTexture);
    glBindTexture(GL_TEXTURE_2D, texture.glTexture);
    // Zeroed texels make each pixel the upload did not touch recognisable.
    std::vector<uint32_t> zero(64, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, zero.data());
    uint32_t block[16];
    for (uint32_t i = 0; i < 16; ++i) block[i] = 0xFF000000u | i;  // pixel (c, r) holds r * 4 + c
    // At x = -2 two of the four columns are cut off, and at y = -1 one of the four rows. The first
    // pixel kept is number 1 * 4 + 2 = 6 of the block.
    GR_Texture_UpdateRegion(reinterpret_cast<const uint8_t*>(block), &texture, -2, -1, 4, 4);
    uint8_t* read = GR_Texture_ReadPixels(&texture, 0, 0, 8, 8);
    ASSERT_NE(read, nullptr);
    auto at = [read](int x, int y) {
        uint32_t p;
        std::memcpy(&p, read + (y * 8 + x) * 4, 4);
        return p;
    };
    // A 2 x 3 region at (0, 0) from pixel (2, 1) of the block.
    EXPECT_EQ(at(0, 0), 0xFF000006u);
    EXPECT_EQ(at(1, 0), 0xFF000007u);
    // Source row 3, column 2: 3 * 4 + 2 = 14 = 0x0E. The source must advance by its full four
    // pixels a row although only two are uploaded; a step of two would give a wrong number here.
    EXPECT_EQ(at(0, 2), 0xFF00000Eu);
    EXPECT_EQ(at(1, 2), 0xFF00000Fu);
    // The first column and, below, the first row past the clipped region must still be zero.
    EXPECT_EQ(at(2, 0), 0u);
    EXPECT_EQ(at(0, 3), 0u);
    MemoryManager::Free(read);
    glDeleteTextures(1, &texture.glTexture);
}

// A clock that moves only when the test moves it, so the measured present time is exact.
int64_t s_clock = 0;
int64_t TestClock() { return s_clock; }

TEST_F(Device, FramesMarkThePresentationOnlyWhenAsked) {
    EXPECT_TRUE(Start_Frame());
    // Starting a frame leaves the presentation unmarked, and so does ending one with false.
    EXPECT_FALSE(FrameFlipped);
    EXPECT_TRUE(End_Frame(false));
    EXPECT_FALSE(FrameFlipped);
    // Time spent ending the frame before the present step is not present time.
    Timing_SetClock(&TestClock);
    const GR_KeptPixelsHooks hooks = g_KeptPixelsHooks;
    // This hook runs while the frame is being ended. The 5000 it adds would show up in presentTime
    // if the measurement began before the hook and not at the present step.
    g_KeptPixelsHooks.endFrame = [] { s_clock += 5000; };
    Start_Frame();
    End_Frame(true);
    // Hooks and clock are global, so both are put back before the checks; a failed check then
    // cannot leave them in place for later tests.
    g_KeptPixelsHooks = hooks;
    Timing_SetClock(nullptr);
    EXPECT_EQ(g_Graphics.presentTime, 0);
    EXPECT_TRUE(FrameFlipped);
    EXPECT_EQ(g_Graphics.inFrame, 0);
    // Later code may bind textures without choosing a unit first, so the frame must end with unit
    // 0 active.
    EXPECT_EQ(gltest::GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
}

}  // namespace
