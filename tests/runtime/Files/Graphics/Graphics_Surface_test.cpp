// Surfaces on llvmpipe: ids that are never reused, the 17-entry stack with
// repeat sets, extra slots and an unbalanced reset, a reset after the saved
// camera was destroyed, resizing, and reading back inside and outside the
// surface (with the sizes scripts may pass), a blank surface covering the
// window taken as a clear until something writes it, and a surface known
// opaque (wholly uploaded, or cleared at full alpha and drawn into only in
// ways that keep it so) drawn without blending for the same pixels, such a
// surface covering the whole target or drawn texel for pixel into part of
// a surface copied for the same bytes, a surface
// whose texels land on pixels sampled nearest under linear filtering,
// tiles of an entry whose texels are all opaque drawn the same way, such
// an entry stretched or tiled over a whole surface leaving it opaque (a white
// one stretched in one colour by a clear), a clear of the window waiting for
// what follows it, draws held to the drawn part of their texture, draws
// leaving out what an opaque surface drawn next overwrites, a draw made later
// under the state it had, and a surface opaque outside a box copied around
// it.
#include "support/BuiltinCall.h"
#include "support/GLDevice.h"

#include "Camera/Camera_Manager.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "MemoryManager.h"
#include "Run/Run_Draw.h"

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class SurfaceTest : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        gltest::ResetSurfacesAndCamera();
    }
    void TearDown() override {
        while (Surface_StackDepth() > 0) Surface_ResetTarget();
        Surface_FreeAll();
        CCameraManager::Clear();
    }
    // Every pixel of the 640 x 480 window, in GL order.
    static std::vector<uint32_t> WindowPixels() {
        std::vector<uint32_t> pixels(640 * 480);
        GR_ResolvePendingClear();
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // A surface filled with one colour (0xAABBGGRR).
    int32_t Filled(int32_t w, int32_t h, uint32_t colour, int32_t format = SURFACE_RGBA8UNORM) {
        const int32_t id = Surface_Create(w, h, -1, format);
        EXPECT_GE(id, 0);
        EXPECT_TRUE(Surface_SetTarget(0, id));
        GR_Clear(colour, 0, 3, 1.0f);
        EXPECT_TRUE(Surface_ResetTarget());
        return id;
    }
};

TEST_F(SurfaceTest, IdsGrowAndAreNeverHandedOutAgain) {
    const int32_t a = Surface_Create(8, 8, -1, SURFACE_RGBA8UNORM);
    const int32_t b = Surface_Create(8, 8, -1, SURFACE_RGBA8UNORM);
    const int32_t c = Surface_Create(8, 8, -1, SURFACE_RGBA8UNORM);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    Surface_Free(b, false);
    EXPECT_FALSE(Surface_Exists(b));
    EXPECT_EQ(Surface_Create(8, 8, -1, SURFACE_RGBA8UNORM), a + 3);
    EXPECT_EQ(Surface_GetWidth(b), -1);
    // A failed creation leaves no entry behind.
    const int32_t count = Surface_Count();
    EXPECT_EQ(Surface_Create(0, 8, -1, SURFACE_RGBA8UNORM), -1);
    EXPECT_EQ(Surface_Count(), count);
}

TEST_F(SurfaceTest, TheStackHoldsSeventeenSetsAndRefusesTheEighteenth) {
    const int32_t a = Surface_Create(16, 16, -1, SURFACE_RGBA8UNORM);
    const int32_t b = Surface_Create(16, 16, -1, SURFACE_RGBA8UNORM);
    for (int32_t i = 0; i < kSurfaceStackSize; ++i) ASSERT_TRUE(Surface_SetTarget(0, i % 2 ? a : b)) << i;
    EXPECT_EQ(Surface_StackDepth(), 17);
    EXPECT_EQ(testbuiltins::ErrorOf([&] { Surface_SetTarget(0, a); }),
              "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    // Extra slots push nothing but are refused on a full stack too.
    EXPECT_EQ(testbuiltins::ErrorOf([&] { Surface_SetTarget(1, a); }),
              "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    EXPECT_EQ(Surface_StackDepth(), 17);
    EXPECT_EQ(Surface_GetTarget(), b);
    for (int32_t i = 0; i < kSurfaceStackSize; ++i) ASSERT_TRUE(Surface_ResetTarget()) << i;
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(Graphics::RenderTargetIndex(), 0);
    EXPECT_EQ(testbuiltins::ErrorOf([] { Surface_ResetTarget(); }),
              "Unbalanced surface stack. you are trying to pop a surface that has not been set.");
}

TEST_F(SurfaceTest, ARepeatSetPushesWithoutTouchingTheGPUAndItsResetKeepsTheViewport) {
    const int32_t a = Surface_Create(32, 24, -1, SURFACE_RGBA8UNORM);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    const int32_t targets = Graphics::RenderTargetIndex();
    GR_SetViewport(1, 2, 3, 4);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    EXPECT_EQ(Surface_StackDepth(), 2);
    EXPECT_EQ(Graphics::RenderTargetIndex(), targets);
    ASSERT_TRUE(Surface_ResetTarget());
    int32_t vp[4];
    GR_GetViewport(&vp[0], &vp[1], &vp[2], &vp[3]);
    EXPECT_EQ(vp[2], 3);
    ASSERT_TRUE(Surface_ResetTarget());
    GR_GetViewport(&vp[0], &vp[1], &vp[2], &vp[3]);
    EXPECT_EQ(vp[2], 640);
    EXPECT_EQ(vp[3], 480);
    // Slots 1..3 never push; they still count as in use.
    const int32_t b = Surface_Create(32, 24, -1, SURFACE_RGBA8UNORM);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    Surface_SetTarget(1, b);  // the device may offer one colour attachment only
    EXPECT_EQ(Surface_StackDepth(), 1);
    EXPECT_EQ(Surface_GetTargetExt(1), b);
    EXPECT_EQ(Surface_GetTargetExt(4), -1);
    EXPECT_TRUE(Surface_IsInUse(b));
    EXPECT_EQ(testbuiltins::ErrorOf([&] { Surface_Resize(b, 8, 8); }),
              "Surface in use via surface_set_target(). It can not be resized until it has been removed from the "
              "surface stack.");
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTargetExt(1), -1);
    EXPECT_FALSE(Surface_IsInUse(b));
}

TEST_F(SurfaceTest, AResetAfterTheSavedCameraWasDestroyedUsesTheActiveCamera) {
    CCamera* mine = CCameraManager::CreateCamera();
    Camera_SetToRectangle(mine, 100, 50, 320, 240, 0);
    CCameraManager::SetActiveCamera(mine->m_id);
    const int32_t a = Surface_Create(16, 16, -1, SURFACE_RGBA8UNORM);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    // The default camera shows the surface while it is the target.
    CCamera* active = CCameraManager::GetActiveCamera();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->m_id, g_DefaultCameraId);
    EXPECT_FLOAT_EQ(active->m_viewWidth, 16);
    CCameraManager::DestroyCamera(mine->m_id);
    ASSERT_TRUE(Surface_ResetTarget());
    active = CCameraManager::GetActiveCamera();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->m_id, g_DefaultCameraId);
    EXPECT_FLOAT_EQ(active->m_viewX, 100);
    EXPECT_FLOAT_EQ(active->m_viewWidth, 320);
}

// With no camera active at the set, the reset shows the saved view again:
// its projection, not the surface's, is applied.
TEST_F(SurfaceTest, AResetWithNoCameraAtTheSetAppliesTheSavedView) {
    CCameraManager::SetActiveCamera(-1);
    GR_SetView2D(0, 0, 640, 480, 0);
    Matrix view, projection;
    GR_BuildView2D(0, 0, 640, 480, 0, &view, &projection);
    const int32_t a = Surface_Create(16, 16, -1, SURFACE_RGBA8UNORM);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    EXPECT_FLOAT_EQ(g_Matrices[MATRIX_PROJECTION].m[0], 2.0f / 16);
    ASSERT_TRUE(Surface_ResetTarget());
    // The x and y terms of the window's 2-D projection (its depth range is the camera's).
    for (int i : {0, 5, 12, 13}) EXPECT_FLOAT_EQ(g_Matrices[MATRIX_PROJECTION].m[i], projection.m[i]) << i;
    EXPECT_FLOAT_EQ(g_Matrices[MATRIX_PROJECTION].m[0], 2.0f / 640);
}

TEST_F(SurfaceTest, ReadingBackOutsideTheSurfaceFillsTheRestWithZero) {
    const int32_t id = Filled(16, 16, 0xFF3366CCu);
    std::unique_ptr<CBitmap32> inside(GR_Surface_Screenshot_Part(id, 2, 3, 4, 4));
    ASSERT_TRUE(inside);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(inside->m_pixels)[0], 0xFF3366CCu);

    std::unique_ptr<CBitmap32> part(GR_Surface_Screenshot_Part(id, 10, 10, 20, 20));
    ASSERT_TRUE(part);
    ASSERT_EQ(part->GetWidth(), 20);
    const auto* p = reinterpret_cast<const uint32_t*>(part->m_pixels);
    EXPECT_EQ(p[0], 0xFF3366CCu);
    EXPECT_EQ(p[5 * 20 + 5], 0xFF3366CCu);
    EXPECT_EQ(p[5 * 20 + 6], 0u);
    EXPECT_EQ(p[6 * 20 + 0], 0u);
    EXPECT_EQ(p[19 * 20 + 19], 0u);

    // Sizes come from scripts: none below 1 makes a bitmap.
    for (auto [w, h] : {std::pair{0, 4}, std::pair{4, -1}, std::pair{-5, -5}})
        EXPECT_EQ(GR_Surface_Screenshot_Part(id, 0, 0, w, h), nullptr) << w << " x " << h;
}

TEST_F(SurfaceTest, OnlyRGBA8SurfacesAreReadBackAndAResizeMakesOne) {
    if (!Texture_IsFormatSupported(SURFACE_R16FLOAT)) GTEST_SKIP() << "no r16float surfaces";
    const int32_t id = Surface_Create(8, 8, -1, SURFACE_R16FLOAT);
    ASSERT_GE(id, 0);
    EXPECT_EQ(Surface_GetFormat(id), SURFACE_R16FLOAT);
    EXPECT_EQ(GR_Surface_Screenshot_Part(id, 0, 0, 2, 2), nullptr);
    ASSERT_TRUE(Surface_Resize(id, 20, 10));
    EXPECT_EQ(Surface_GetFormat(id), SURFACE_RGBA8UNORM);
    EXPECT_EQ(Surface_GetWidth(id), 20);
    EXPECT_STREQ(Surface_GetFormatName(SURFACE_R16FLOAT), "surface_r16float");
    EXPECT_STREQ(Surface_GetFormatName(7), "surface_unknown");
}

TEST_F(SurfaceTest, SurfacesDrawnIntoSurfacesAndTheWindowStayTheRightWayUp) {
    // b: a red surface drawn over the top half of a blue one.
    const int32_t red = Filled(16, 16, 0xFF0000FFu);
    const int32_t b = Filled(16, 16, 0xFFFF0000u);
    ASSERT_TRUE(Surface_SetTarget(0, b));
    ASSERT_TRUE(Surface_DrawStretched(red, 0xFFFFFF, 0, 0, 16, 8, 1.0f));
    ASSERT_TRUE(Surface_ResetTarget());
    std::unique_ptr<CBitmap32> pixels(GR_Surface_Screenshot_Part(b, 0, 0, 16, 16));
    ASSERT_TRUE(pixels);
    const auto* p = reinterpret_cast<const uint32_t*>(pixels->m_pixels);
    EXPECT_EQ(p[0], 0xFF0000FFu);
    EXPECT_EQ(p[7 * 16 + 15], 0xFF0000FFu);
    EXPECT_EQ(p[8 * 16], 0xFFFF0000u);

    GR_Clear(0xFF000000u, 0, 3, 1.0f);
    ASSERT_TRUE(Surface_DrawStretched(b, 0xFFFFFF, 100, 100, 64, 64, 1.0f));
    VertexBatch_Flush();
    // Window row y is GL row 479 - y.
    EXPECT_EQ(gltest::GLPixel(130, 479 - 110) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(gltest::GLPixel(130, 479 - 150) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(gltest::GLPixel(90, 479 - 110) & 0xFFFFFF, 0u);
}

TEST_F(SurfaceTest, ABlankSurfaceCoveringTheWindowIsAClearUntilSomethingWritesIt) {
    struct Case {
        const char* what;
        std::function<void(int32_t)> write;
        float left;  // the quad's left edge; the rest covers the window
        bool cleared;
    };
    const int32_t red = Filled(16, 16, 0xFF0000FFu);
    const std::vector<Case> cases = {
        {"nothing written", [](int32_t) {}, 0.0f, true},
        {"set and reset with nothing drawn", [](int32_t s) { Surface_SetTarget(0, s); Surface_ResetTarget(); }, 0.0f, true},
        {"a quad short of the window", [](int32_t) {}, 1.0f, false},
        {"a draw",
         [&](int32_t s) {
             Surface_SetTarget(0, s);
             Surface_DrawStretched(red, 0xFFFFFF, 0, 0, 4, 4, 1.0f);
             Surface_ResetTarget();
         },
         0.0f, false},
        {"a clear",
         [](int32_t s) {
             Surface_SetTarget(0, s);
             GR_Clear(0, 0, 1, 1.0f);
             Surface_ResetTarget();
         },
         0.0f, false},
        {"a copy",
         [&](int32_t s) { GR_Surface_Copy(Surface_GetGPUTexture(s), 0, 0, Surface_GetGPUTexture(red), 0, 0, 4, 4); },
         0.0f, false},
    };
    for (const Case& c : cases) {
        const int32_t s = Surface_Create(640, 480, -1, SURFACE_RGBA8UNORM);
        c.write(s);
        GR_Clear(0xFF00FF00u, 0, 3, 1.0f);
        GR_SetViewport(0, 0, 640, 480);
        GR_SetView2D(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
        EXPECT_EQ(GR_ClearForBlankCover(Surface_GetGPUTexture(s), c.left, 0, 640, 480, 0.0f), c.cleared) << c.what;
        // What a blend-free draw of transparent black writes, corner to corner.
        const uint32_t expected = c.cleared ? 0u : 0xFF00FF00u;
        EXPECT_EQ(gltest::GLPixel(0, 0), expected) << c.what;
        EXPECT_EQ(gltest::GLPixel(639, 479), expected) << c.what;
        Surface_Free(s, true);
    }
}

TEST_F(SurfaceTest, ASurfaceWhollyUploadedOpaqueDrawsWithoutBlendingForTheSamePixels) {
    // Four texels of different colours (RGBA bytes), one of them made
    // translucent by the cases that need it.
    const std::vector<uint8_t> opaque = {200, 10, 30, 255, 0, 128, 255, 255, 17, 34, 51, 255, 255, 255, 0, 255};
    std::vector<uint8_t> translucent = opaque;
    translucent[7] = 254;
    struct Case {
        const char* what;
        std::function<void(int32_t)> make;
        float alpha;
        bool blendFree;
    };
    const int32_t red = Filled(2, 2, 0xFF0000FFu);
    const auto upload = [](int32_t s, const std::vector<uint8_t>& pixels) {
        GR_Texture_UpdateRegion(pixels.data(), Surface_GetGPUTexture(s), 0, 0, 2, 2);
    };
    // The surface cleared whole in `colour`, then (alpha above 0) the red
    // surface drawn into its corner at that alpha, one render state changed
    // for the draw.
    const auto clearThen = [&](int32_t s, uint32_t colour, std::optional<int32_t> state, uint32_t value, float alpha) {
        Surface_SetTarget(0, s);
        GR_Clear(colour, 0, 1, 1.0f);
        if (alpha > 0.0f) {
            const uint32_t was = state ? g_RenderStates.GetRenderState(*state) : 0;
            if (state) g_RenderStates.SetRenderState(*state, value);
            Surface_DrawStretched(red, 0xFFFFFF, 0, 0, 1, 1, alpha);
            VertexBatch_Flush();
            if (state) g_RenderStates.SetRenderState(*state, was);
        }
        Surface_ResetTarget();
    };
    const std::vector<Case> cases = {
        {"a whole opaque upload", [&](int32_t s) { upload(s, opaque); }, 1.0f, true},
        {"drawn at less than full alpha", [&](int32_t s) { upload(s, opaque); }, 0.5f, false},
        {"one texel short of full alpha", [&](int32_t s) { upload(s, translucent); }, 1.0f, false},
        {"part uploaded",
         [&](int32_t s) { GR_Texture_UpdateRegion(opaque.data(), Surface_GetGPUTexture(s), 0, 0, 1, 1); }, 1.0f,
         false},
        {"only cleared", [](int32_t) {}, 1.0f, false},
        {"drawn into after the upload",
         [&](int32_t s) {
             upload(s, opaque);
             Surface_SetTarget(0, s);
             Surface_DrawStretched(red, 0xFFFFFF, 0, 0, 1, 1, 0.5f);
             Surface_ResetTarget();
         },
         1.0f, false},
        {"cleared whole at full alpha", [&](int32_t s) { clearThen(s, 0xFF102030u, {}, 0, 0.0f); }, 1.0f, true},
        {"cleared whole at less than full alpha", [&](int32_t s) { clearThen(s, 0xFE102030u, {}, 0, 0.0f); }, 1.0f,
         false},
        {"cleared at full alpha, then drawn into at half alpha",
         [&](int32_t s) { clearThen(s, 0xFF102030u, {}, 0, 0.5f); }, 1.0f, false},
        {"cleared at full alpha, then drawn into at half alpha adding the target's alpha",
         [&](int32_t s) { clearThen(s, 0xFF102030u, RS_DESTBLENDALPHA, BLEND_SRCALPHASAT, 0.5f); }, 1.0f, true},
        {"cleared at full alpha, then an opaque surface drawn over it unblended",
         [&](int32_t s) { clearThen(s, 0xFF102030u, {}, 0, 1.0f); }, 1.0f, true},
        {"cleared at full alpha, then drawn into at half alpha with blending off",
         [&](int32_t s) { clearThen(s, 0xFF102030u, RS_BLENDENABLE, 0, 0.5f); }, 1.0f, false},
        {"copied into after the upload",
         [&](int32_t s) {
             upload(s, opaque);
             GR_Surface_Copy(Surface_GetGPUTexture(s), 0, 0, Surface_GetGPUTexture(red), 0, 0, 1, 1);
         },
         1.0f, false},
    };
    for (const Case& c : cases) {
        const int32_t s = Surface_Create(2, 2, -1, SURFACE_RGBA8UNORM);
        c.make(s);
        EXPECT_EQ(GR_OpaqueDrawNeedsNoBlend(Surface_GetGPUTexture(s), c.alpha), c.blendFree) << c.what;
        Surface_Free(s, true);
    }

    // Blend modes and shaders that do not keep the source as it stands at
    // full alpha keep blending.
    const int32_t s = Surface_Create(2, 2, -1, SURFACE_RGBA8UNORM);
    upload(s, opaque);
    const GPUTexture* texture = Surface_GetGPUTexture(s);
    struct State {
        int32_t id;
        uint32_t value;
    };
    for (const State state : {State{RS_DESTBLEND, BLEND_ONE}, State{RS_SRCBLENDALPHA, BLEND_DESTALPHA},
                              State{RS_BLENDEQUATION, 2}, State{RS_ALPHATESTENABLE, 1}, State{RS_BLENDENABLE, 0}}) {
        const uint32_t was = g_RenderStates.GetRenderState(state.id);
        g_RenderStates.SetRenderState(state.id, state.value);
        EXPECT_FALSE(GR_OpaqueDrawNeedsNoBlend(texture, 1.0f)) << state.id;
        g_RenderStates.SetRenderState(state.id, was);
    }
    EXPECT_TRUE(GR_OpaqueDrawNeedsNoBlend(texture, 1.0f));

    // The same pixels as the blended draw, over a half-transparent target,
    // and blending is on again after it.
    GR_Clear(0x8000FF00u, 0, 3, 1.0f);
    GR_SetViewport(0, 0, 640, 480);
    GR_SetView2D(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    ASSERT_TRUE(Surface_DrawStretched(s, 0xFFFFFF, 0, 0, 32, 32, 1.0f));
    EXPECT_EQ(g_RenderStates.GetRenderState(RS_BLENDENABLE), 1u);
    ASSERT_TRUE(GR_Texture_Draw(Surface_GetTexture(s), 0xFFFFFF, 0, 0, 100, 0, 16, 16, 0, 1.0f));
    VertexBatch_Flush();
    for (const int32_t x : {4, 20})
        for (const int32_t y : {4, 20}) {
            const uint32_t direct = gltest::GLPixel(x, 479 - y), blended = gltest::GLPixel(100 + x, 479 - y);
            EXPECT_EQ(direct, blended) << x << "," << y;
            EXPECT_EQ(direct >> 24, 0xFFu) << x << "," << y;
        }
}

TEST_F(SurfaceTest, WithLinearFilteringASurfaceWhoseTexelsLandOnPixelsIsSampledNearestForTheSamePixels) {
    // Four texels in a row, each its own colour, drawn with linear filtering.
    const std::vector<uint32_t> texels = {0xFF2040C0u, 0xFFC04020u, 0xFF10F010u, 0xFF804080u};
    const int32_t s = Surface_Create(4, 1, -1, SURFACE_RGBA8UNORM);
    GR_Texture_UpdateRegion(reinterpret_cast<const uint8_t*>(texels.data()), Surface_GetGPUTexture(s), 0, 0, 4, 1);
    struct Case {
        const char* what;
        std::function<bool()> draw;  // at (100, 100)
        bool nearest;
    };
    const std::vector<Case> cases = {
        {"drawn as it is", [&] { return Surface_Draw(s, 100, 100); }, true},
        {"stretched to its own size", [&] { return Surface_DrawStretched(s, 0xFFFFFF, 100, 100, 4, 1, 1.0f); }, true},
        {"at scale 1, unturned", [&] { return Surface_DrawExt(s, 0xFFFFFF, 100, 100, 1, 1, 0, 1.0f); }, true},
        {"stretched twice as wide", [&] { return Surface_DrawStretched(s, 0xFFFFFF, 100, 100, 8, 1, 1.0f); }, false},
        {"half a pixel off", [&] { return Surface_Draw(s, 100.5f, 100); }, false},
        {"turned", [&] { return Surface_DrawExt(s, 0xFFFFFF, 100, 100, 1, 1, 180, 1.0f); }, false},
    };
    for (const Case& c : cases) {
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        GR_SetViewport(0, 0, 640, 480);
        GR_SetView2D(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
        g_RenderStates.SetSamplerState(0, SS_MAGFILTER, 1);
        g_RenderStates.SetSamplerState(0, SS_MINFILTER, 1);
        ASSERT_TRUE(c.draw()) << c.what;
        // The filter the surface's texture was drawn with (a nearest draw is
        // flushed at once, a filtered one with the batch); the game's
        // setting stays.
        if (!c.nearest) VertexBatch_Flush();
        GLint filter = 0;
        glBindTexture(GL_TEXTURE_2D, Surface_GetGPUTexture(s)->glTexture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
        Graphics::RebindCurrentStage();
        EXPECT_EQ(filter, c.nearest ? GL_NEAREST : GL_LINEAR) << c.what;
        EXPECT_EQ(g_RenderStates.GetSamplerState(0, SS_MAGFILTER), 1u) << c.what;
        VertexBatch_Flush();
        if (c.nearest) {
            for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(gltest::GLPixel(100 + x, 479 - 100), texels[x]) << c.what << " " << x;
        }
    }
    g_RenderStates.SetSamplerState(0, SS_MAGFILTER, 0);
    g_RenderStates.SetSamplerState(0, SS_MINFILTER, 0);
}

TEST_F(SurfaceTest, AnOpaqueSurfaceCoveringTheWholeTargetIsCopiedForTheSameBytes) {
    // An opaque 640 x 480 surface of varied texels (made opaque by its
    // upload) and a target surface of that size; the window is 640 x 480 too.
    std::vector<uint32_t> texels(640 * 480);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u & 0xFFFFFFu);
    const int32_t s = Surface_Create(640, 480, -1, SURFACE_RGBA8UNORM);
    GR_Texture_UpdateRegion(reinterpret_cast<const uint8_t*>(texels.data()), Surface_GetGPUTexture(s), 0, 0, 640, 480);
    const int32_t target = Surface_Create(640, 480, -1, SURFACE_RGBA8UNORM);
    const auto readAll = [] { return WindowPixels(); };
    struct Case {
        const char* what;
        bool intoSurface;               // else the window, drawn the other way up
        std::function<bool()> draw;
        bool copied;
    };
    const std::vector<Case> cases = {
        {"drawn as it is on the window", false, [&] { return Surface_Draw(s, 0, 0); }, true},
        {"stretched to its own size on the window", false,
         [&] { return Surface_DrawStretched(s, 0xFFFFFF, 0, 0, 640, 480, 1.0f); }, true},
        {"drawn as it is on a surface", true, [&] { return Surface_Draw(s, 0, 0); }, true},
        {"tinted", false, [&] { return Surface_DrawExt(s, 0xFF8080, 0, 0, 1, 1, 0, 1.0f); }, false},
        {"a pixel off", false, [&] { return Surface_Draw(s, 1, 0); }, false},
        {"mirrored", false, [&] { return Surface_DrawExt(s, 0xFFFFFF, 640, 0, -1, 1, 0, 1.0f); }, false},
    };
    std::vector<uint32_t> drawn;  // the reference draw's pixels
    for (const Case& c : cases) {
        for (const bool reference : {true, false}) {
            if (c.intoSurface) { ASSERT_TRUE(Surface_SetTarget(0, target)); }
            GR_Clear(0xFF00FF00u, 0, 3, 1.0f);
            GR_SetViewport(0, 0, 640, 480);
            GR_SetView2D(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
            const int32_t batches = g_VertexBatchCount;
            if (reference) {
                // The surface's texture drawn as any texture: never copied.
                ASSERT_TRUE(GR_Texture_Draw(Surface_GetTexture(s), 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1.0f));
                VertexBatch_Flush();
            } else {
                ASSERT_TRUE(c.draw()) << c.what;
                VertexBatch_Flush();
                EXPECT_EQ(g_VertexBatchCount == batches, c.copied) << c.what;
            }
            const std::vector<uint32_t> pixels = readAll();
            if (reference) drawn = pixels;
            else if (c.copied) { EXPECT_TRUE(pixels == drawn) << c.what; }
            if (c.intoSurface) { ASSERT_TRUE(Surface_ResetTarget()); }
        }
    }
    // A target that the copy covers whole is opaque after it.
    ASSERT_TRUE(Surface_SetTarget(0, target));
    GR_Clear(0x00000000u, 0, 3, 1.0f);
    ASSERT_TRUE(Surface_Draw(s, 0, 0));
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_TRUE(GR_OpaqueDrawNeedsNoBlend(Surface_GetGPUTexture(target), 1.0f));
}

TEST_F(SurfaceTest, TheApplicationSurfaceOfAnyAlphaOverTheWholeWindowIsCopiedForTheSameBytes) {
    // A 640 x 480 surface of varied texels and alphas (not opaque), drawn as
    // the application surface is onto the 640 x 480 window.
    std::vector<uint32_t> texels(640 * 480);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint32_t>(i * 2654435761u);
    const int32_t s = Surface_Create(640, 480, -1, SURFACE_RGBA8UNORM);
    GR_Texture_UpdateRegion(reinterpret_cast<const uint8_t*>(texels.data()), Surface_GetGPUTexture(s), 0, 0, 640, 480);
    ASSERT_FALSE(GR_OpaqueDrawNeedsNoBlend(Surface_GetGPUTexture(s), 1.0f));
    const auto frame = [](const std::function<void()>& draw) {
        GR_Clear(0x8000FF00u, 0, 3, 1.0f);
        GR_SetViewport(0, 0, 640, 480);
        GR_SetView2D(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
        draw();
        VertexBatch_Flush();
        return WindowPixels();
    };
    // The reference: the surface's texture drawn as any texture with
    // blending off, never copied.
    const std::vector<uint32_t> drawn = frame([&] {
        g_RenderStates.SetRenderState(RS_BLENDENABLE, 0);
        ASSERT_TRUE(GR_Texture_Draw(Surface_GetTexture(s), 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1.0f));
        VertexBatch_Flush();
        g_RenderStates.SetRenderState(RS_BLENDENABLE, 1);
    });
    struct Case {
        const char* what;
        float width, height;
        bool resetState;  // blending off for the draw
        bool copied;
    };
    const Case cases[] = {
        {"over the whole window with blending off", 640, 480, true, true},
        {"with the game's blending", 640, 480, false, false},
        {"over half the window", 320, 240, true, false},
    };
    for (const Case& c : cases) {
        int32_t batches = 0;
        const std::vector<uint32_t> pixels = frame([&] {
            batches = g_VertexBatchCount;
            Room_DrawApplicationSurface(s, 0, 0, c.width, c.height, false, c.resetState);
            batches = g_VertexBatchCount - batches;
        });
        EXPECT_EQ(batches == 0, c.copied) << c.what;
        if (c.copied) { EXPECT_TRUE(pixels == drawn) << c.what; }
    }
    EXPECT_EQ(g_RenderStates.GetRenderState(RS_BLENDENABLE), 1u);
}

TEST_F(SurfaceTest, OpaqueTilesOnWholePixelsDrawWithoutBlendingForTheSamePixels) {
    // A 4 x 4 page of opaque texels in four colours; its entry is the whole page.
    std::vector<uint32_t> pixels(16);
    for (int32_t i = 0; i < 16; ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(40 * (i % 4) + 20) | static_cast<uint32_t>(50 * (i / 4)) << 8 |
                    0x00300000u;
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
    const int32_t id = Texture_CreateFromPixels(4, 4, bytes, 64, SURFACE_RGBA8UNORM, 0);
    ASSERT_GE(id, 0);
    GPUTexture* texture = Texture_GetIfUsed(id)->texture;
    TPE entry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(id)};
    GR_SetViewport(0, 0, 640, 480);
    GR_SetView2D(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    // Whether a row of tiles at (x, y) went alone (the batch flushed by the
    // draw itself), and blending is on again after it.
    const auto tiles = [&](float x, float y, float xscale, float alpha) {
        VertexBatch_Flush();
        const int32_t start = g_VertexBatchCount;
        EXPECT_TRUE(GR_TPE_DrawTiled(&entry, true, false, 0xFFFFFF, 0, 0, x, y, xscale, 1, alpha));
        const bool alone = g_VertexBatchCount != start;
        VertexBatch_Flush();
        EXPECT_EQ(g_RenderStates.GetRenderState(RS_BLENDENABLE), 1u);
        return alone;
    };
    struct Case {
        const char* what;
        float x, xscale, alpha;
        bool recorded, alone;
    };
    const Case cases[] = {
        {"opaque, on whole pixels", 8, 1, 1, true, true},
        {"scaled to whole pixels", 8, 2, 1, true, true},
        {"off the pixel grid", 8.5f, 1, 1, true, false},
        {"scaled off the grid", 8, 1.1f, 1, true, false},
        {"at less than full alpha", 8, 1, 0.5f, true, false},
        {"texel alpha not known", 8, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        if (c.recorded) Graphics::RecordTexelAlpha(texture, bytes, 4, 4);
        else Graphics::ForgetTexelAlpha(texture);
        EXPECT_EQ(tiles(c.x, 8, c.xscale, c.alpha), c.alone) << c.what;
    }
    Graphics::RecordTexelAlpha(texture, bytes, 4, 4);
    pixels[5] &= 0xFEFFFFFFu;  // one texel short of full alpha
    Graphics::RecordTexelAlpha(texture, bytes, 4, 4);
    EXPECT_FALSE(tiles(8, 8, 1, 1)) << "one translucent texel";
    pixels[5] |= 0xFF000000u;
    Graphics::RecordTexelAlpha(texture, bytes, 4, 4);

    // Over a half-transparent target, the row drawn alone matches the same
    // row drawn blended (texel alpha forgotten), pixel for pixel.
    GR_Clear(0x8000FF00u, 0, 3, 1.0f);
    ASSERT_TRUE(tiles(0, 8, 1, 1));
    Graphics::ForgetTexelAlpha(texture);
    ASSERT_FALSE(tiles(0, 40, 1, 1));
    for (int32_t x = 0; x < 640; x += 3)
        for (int32_t row = 0; row < 4; ++row)
            EXPECT_EQ(gltest::GLPixel(x, 479 - 8 - row), gltest::GLPixel(x, 479 - 40 - row)) << x << "," << row;

    // Any factor for the destination's alpha keeps the source's full alpha on
    // a fixed-point target; a float target keeps the sum, so it blends.
    Graphics::RecordTexelAlpha(texture, bytes, 4, 4);
    const uint32_t was = g_RenderStates.GetRenderState(RS_DESTBLENDALPHA);
    g_RenderStates.SetRenderState(RS_DESTBLENDALPHA, BLEND_ONE);
    EXPECT_TRUE(GR_OpaqueSourceNeedsNoBlend(1.0f));
    const int32_t floats = Surface_Create(8, 8, -1, SURFACE_RGBA16FLOAT);
    ASSERT_TRUE(Surface_SetTarget(0, floats));
    EXPECT_FALSE(GR_OpaqueSourceNeedsNoBlend(1.0f));
    g_RenderStates.SetRenderState(RS_DESTBLENDALPHA, was);
    EXPECT_TRUE(GR_OpaqueSourceNeedsNoBlend(1.0f));
    ASSERT_TRUE(Surface_ResetTarget());
    Texture_Free(id);
}

TEST_F(SurfaceTest, AnOpaqueEntryDrawnOverAWholeSurfaceLeavesItOpaqueWithTheBlendedPixels) {
    // A 4 x 4 page of opaque texels in four colours; its entry is the whole page.
    std::vector<uint32_t> pixels(16);
    for (int32_t i = 0; i < 16; ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(60 * (i % 4) + 10) | static_cast<uint32_t>(40 * (i / 4)) << 8;
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
    const int32_t id = Texture_CreateFromPixels(4, 4, bytes, 64, SURFACE_RGBA8UNORM, 0);
    ASSERT_GE(id, 0);
    GPUTexture* texture = Texture_GetIfUsed(id)->texture;
    TPE entry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(id)};
    const auto stretched = [&](float x, float w, float angle, float alpha) {
        return [&entry, x, w, angle, alpha] {
            return GR_TPE_Draw(&entry, 0xFFFFFF, 0, 0, x, 0, w / 4.0f, 12.0f, angle, alpha);
        };
    };
    struct Case {
        const char* what;
        std::function<bool()> draw;
        std::optional<int32_t> state;  // a render state set to 1 for the draw
        bool opaque;
    };
    const std::vector<Case> cases = {
        {"stretched over the whole surface", stretched(0, 64, 0, 1.0f), {}, true},
        {"tiled over the whole surface",
         [&] { return GR_TPE_DrawTiled(&entry, true, true, 0xFFFFFF, 0, 0, 0, 0, 2, 3, 1.0f); }, {}, true},
        {"a pixel short of the right edge", stretched(0, 63, 0, 1.0f), {}, false},
        {"off the pixel grid", stretched(-0.5f, 65, 0, 1.0f), {}, false},
        {"at less than full alpha", stretched(0, 64, 0, 0.99f), {}, false},
        {"under a depth test", stretched(0, 64, 0, 1.0f), RS_ZTESTENABLE, false},
        {"texel alpha not known", stretched(0, 64, 0, 1.0f), {}, false},
    };
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;  // the window's viewport, given back at the end
    GR_GetViewport(&vx, &vy, &vw, &vh);
    GR_SetViewport(0, 0, 64, 48);
    GR_SetView2D(0.0f, 0.0f, 64.0f, 48.0f, 0.0f);
    const auto drawInto = [&](int32_t s, const Case& c) {
        ASSERT_TRUE(Surface_SetTarget(0, s));
        GR_Clear(0x00000000u, 0, 3, 1.0f);
        if (c.state) g_RenderStates.SetRenderState(*c.state, 1);
        ASSERT_TRUE(c.draw()) << c.what;
        VertexBatch_Flush();
        if (c.state) g_RenderStates.SetRenderState(*c.state, 0);
        EXPECT_EQ(g_RenderStates.GetRenderState(RS_BLENDENABLE), 1u) << c.what;
        ASSERT_TRUE(Surface_ResetTarget());
    };
    const auto read = [](int32_t s) {
        uint8_t* p = GR_Surface_ReadPixels(Surface_GetGPUTexture(s), 0, 0, 64, 48);
        std::vector<uint8_t> bytes(p, p + 64 * 48 * 4);
        MemoryManager::Free(p);
        return bytes;
    };
    for (const Case& c : cases) {
        const bool known = std::string(c.what) != "texel alpha not known";
        const int32_t s = Surface_Create(64, 48, -1, SURFACE_RGBA8UNORM), blended = Surface_Create(64, 48, -1, SURFACE_RGBA8UNORM);
        if (known) Graphics::RecordTexelAlpha(texture, bytes, 4, 4);
        else Graphics::ForgetTexelAlpha(texture);
        drawInto(s, c);
        EXPECT_EQ(GR_OpaqueDrawNeedsNoBlend(Surface_GetGPUTexture(s), 1.0f), c.opaque) << c.what;
        // The same draw blended (texel alpha forgotten) gives the same bytes.
        Graphics::ForgetTexelAlpha(texture);
        drawInto(blended, c);
        EXPECT_FALSE(GR_OpaqueDrawNeedsNoBlend(Surface_GetGPUTexture(blended), 1.0f)) << c.what;
        EXPECT_TRUE(read(s) == read(blended)) << c.what;
        Surface_Free(s, true);
        Surface_Free(blended, true);
    }
    // A white texel stretched over the whole surface in one colour is a
    // clear (no draw made) of the same bytes; an opaque texel not white is
    // drawn.
    const std::vector<uint32_t> two = {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const auto* twoBytes = reinterpret_cast<const uint8_t*>(two.data());
    const int32_t page = Texture_CreateFromPixels(2, 2, twoBytes, 16, SURFACE_RGBA8UNORM, 0);
    ASSERT_GE(page, 0);
    GPUTexture* pageTexture = Texture_GetIfUsed(page)->texture;
    for (const int16_t texel : {0, 1}) {
        TPE pixel{texel, 0, 1, 1, 0, 0, 1, 1, 1, 1, static_cast<int16_t>(page)};
        const Case fill{"a texel stretched over the whole surface",
                        [&pixel] { return GR_TPE_Draw(&pixel, 0x3366CC, 0, 0, 0, 0, 64, 48, 0, 1.0f); }, {}, true};
        const int32_t s = Surface_Create(64, 48, -1, SURFACE_RGBA8UNORM), blended = Surface_Create(64, 48, -1, SURFACE_RGBA8UNORM);
        Graphics::RecordTexelAlpha(pageTexture, twoBytes, 2, 2);
        const int32_t batches = g_VertexBatchCount;
        drawInto(s, fill);
        EXPECT_EQ(g_VertexBatchCount == batches, texel == 0) << texel;
        EXPECT_TRUE(GR_OpaqueDrawNeedsNoBlend(Surface_GetGPUTexture(s), 1.0f)) << texel;
        Graphics::ForgetTexelAlpha(pageTexture);
        drawInto(blended, fill);
        EXPECT_TRUE(read(s) == read(blended)) << texel;
        Surface_Free(s, true);
        Surface_Free(blended, true);
    }
    Texture_Free(page);

    // A translucent draw after the cover under the plain blend ends it.
    Graphics::RecordTexelAlpha(texture, bytes, 4, 4);
    const int32_t s = Surface_Create(64, 48, -1, SURFACE_RGBA8UNORM);
    ASSERT_TRUE(Surface_SetTarget(0, s));
    GR_Clear(0x00000000u, 0, 3, 1.0f);
    ASSERT_TRUE(stretched(0, 64, 0, 1.0f)());
    ASSERT_TRUE(GR_TPE_Draw(&entry, 0xFFFFFF, 0, 0, 8, 8, 1, 1, 0, 0.5f));
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_FALSE(GR_OpaqueDrawNeedsNoBlend(Surface_GetGPUTexture(s), 1.0f));
    Surface_Free(s, true);
    Texture_Free(id);
    GR_SetViewport(vx, vy, vw, vh);
    GR_SetView2D(0.0f, 0.0f, static_cast<float>(vw), static_cast<float>(vh), 0.0f);
}

TEST_F(SurfaceTest, AWindowClearWaitsForWhatComesNextAndGivesTheSamePixels) {
    // The window cleared green at full alpha, then each case's next step;
    // the pixel at the window's corner and centre read afterwards.
    const int32_t red = Filled(640, 480, 0xFF0000FFu);
    const int32_t small = Filled(16, 16, 0xFFFF0000u), scratch = Filled(16, 16, 0xFFFF0000u);
    struct Case {
        const char* what;
        std::function<void()> next;
        uint32_t corner, centre;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, 0xFF00FF00u, 0xFF00FF00u},
        {"a draw over the centre", [&] { Surface_Draw(small, 312, 232); }, 0xFF00FF00u, 0xFFFF0000u},
        {"a second clear", [] { GR_Clear(0x80402010u, 0, 1, 1.0f); }, 0x80402010u, 0x80402010u},
        {"a clear of the depth alone", [] { GR_Clear(0xFFFFFFFFu, 0, 2, 1.0f); }, 0xFF00FF00u, 0xFF00FF00u},
        {"a surface drawn into and left",
         [&] {
             Surface_SetTarget(0, scratch);
             GR_Clear(0xFF0000FFu, 0, 1, 1.0f);
             Surface_ResetTarget();
         },
         0xFF00FF00u, 0xFF00FF00u},
        {"an opaque surface copied over all of it",
         [&] {
             g_RenderStates.SetRenderState(RS_BLENDENABLE, 0);
             Surface_Draw(red, 0, 0);
             g_RenderStates.SetRenderState(RS_BLENDENABLE, 1);
         },
         0xFF0000FFu, 0xFF0000FFu},
        {"a copy over all of it, then a draw",
         [&] {
             g_RenderStates.SetRenderState(RS_BLENDENABLE, 0);
             Surface_Draw(red, 0, 0);
             g_RenderStates.SetRenderState(RS_BLENDENABLE, 1);
             Surface_Draw(small, 312, 232);
         },
         0xFF0000FFu, 0xFFFF0000u},
    };
    for (const Case& c : cases) {
        GR_Clear(0xFF00FF00u, 0, 3, 1.0f);
        GR_SetViewport(0, 0, 640, 480);
        GR_SetView2D(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
        c.next();
        VertexBatch_Flush();
        // Read through the engine's read-back, which sees what waits.
        int32_t format = 0;
        uint8_t* back = GR_ReadBackBuffer(0, 0, 640, 480, &format);
        ASSERT_NE(back, nullptr) << c.what;
        uint32_t corner = 0, centre = 0;
        std::memcpy(&corner, back, 4);
        std::memcpy(&centre, back + (240 * 640 + 320) * 4, 4);
        MemoryManager::Free(back);
        EXPECT_EQ(corner, c.corner) << c.what;
        EXPECT_EQ(centre, c.centre) << c.what;
    }
}

TEST_F(SurfaceTest, DrawsClippedToTheirTexturesDrawnPartGiveTheSamePixels) {
    // A 64 x 48 surface clear but for a square of varied alphas at 20..36,
    // drawn scaled and turned a little over a window of varied colours.
    std::vector<uint32_t> texels(64 * 48, 0u);
    for (int32_t y = 20; y < 36; ++y)
        for (int32_t x = 20; x < 36; ++x) texels[y * 64 + x] = static_cast<uint32_t>((y * 64 + x) * 2654435761u) | 0x10000000u;
    const int32_t s = Surface_Create(64, 48, -1, SURFACE_RGBA8UNORM);
    GR_Texture_UpdateRegion(reinterpret_cast<const uint8_t*>(texels.data()), Surface_GetGPUTexture(s), 0, 0, 64, 48);
    std::vector<uint32_t> backdrop(640 * 480);
    for (size_t i = 0; i < backdrop.size(); ++i) backdrop[i] = static_cast<uint32_t>(i * 40503u) | 0xFF000000u;
    const int32_t under = Surface_Create(640, 480, -1, SURFACE_RGBA8UNORM);
    GR_Texture_UpdateRegion(reinterpret_cast<const uint8_t*>(backdrop.data()), Surface_GetGPUTexture(under), 0, 0, 640, 480);
    // The square's place on the window, drawn at x, y at scale 3 (and 1.9 down).
    const float x = 100.4f, y = 50.7f, sx = 3.0f, sy = 1.9f;
    const auto frame = [&](bool clip, bool* on) {
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        GR_SetViewport(0, 0, 640, 480);
        GR_SetView2D(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
        Surface_Draw(under, 0, 0);
        GR_DrawClip c;
        if (clip) c = GR_Draw_ClipTo(x + 19 * sx, y + 19 * sy, x + 37 * sx, y + 37 * sy);
        for (int i = 0; i < 3; ++i) Surface_DrawExt(s, 0xFFFFFF, x + static_cast<float>(i), y, sx, sy, 0.0f, 1.0f);
        GR_Draw_EndClip(c);
        VertexBatch_Flush();
        *on = c.on;
        return WindowPixels();
    };
    struct Case {
        const char* what;
        uint32_t source, destination;  // the blend's factors for colour and alpha alike
        bool clipped;
    };
    const Case cases[] = {
        {"the plain blend", BLEND_SRCALPHA, BLEND_INVSRCALPHA, true},
        {"adding under source alpha", BLEND_SRCALPHA, BLEND_ONE, true},
        {"adding", BLEND_ONE, BLEND_ONE, false},
        {"multiplying", BLEND_DESTCOLOR, BLEND_ZERO, false},
    };
    for (const Case& c : cases) {
        for (const int32_t id : {RS_SRCBLEND, RS_SRCBLENDALPHA}) g_RenderStates.SetRenderState(id, c.source);
        for (const int32_t id : {RS_DESTBLEND, RS_DESTBLENDALPHA}) g_RenderStates.SetRenderState(id, c.destination);
        bool on = false;
        const std::vector<uint32_t> drawn = frame(false, &on);
        const std::vector<uint32_t> clipped = frame(true, &on);
        EXPECT_EQ(on, c.clipped) << c.what;
        EXPECT_TRUE(clipped == drawn) << c.what;
        // The scissor box is the viewport again.
        GLint box[4];
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(box[2] * 10000 + box[3], 640 * 10000 + 480) << c.what;
    }
    for (const int32_t id : {RS_SRCBLEND, RS_SRCBLENDALPHA}) g_RenderStates.SetRenderState(id, BLEND_SRCALPHA);
    for (const int32_t id : {RS_DESTBLEND, RS_DESTBLENDALPHA}) g_RenderStates.SetRenderState(id, BLEND_INVSRCALPHA);
    // A rectangle short of the drawn part leaves some of it out: the clip is real.
    bool on = false;
    GR_Clear(0xFF000000u, 0, 3, 1.0f);
    GR_SetViewport(0, 0, 640, 480);
    GR_SetView2D(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    const GR_DrawClip c = GR_Draw_ClipTo(0, 0, 1, 1);
    on = c.on;
    Surface_DrawExt(s, 0xFFFFFF, x, y, sx, sy, 0.0f, 1.0f);
    GR_Draw_EndClip(c);
    VertexBatch_Flush();
    EXPECT_TRUE(on);
    EXPECT_EQ(gltest::GLPixel(static_cast<int32_t>(x + 28 * sx), 480 - static_cast<int32_t>(y + 28 * sy)), 0xFF000000u);
    Surface_Free(s, true);
    Surface_Free(under, true);
}

TEST_F(SurfaceTest, DrawsLeavingOutWhatAnOpaqueSurfaceDrawnNextOverwritesGiveTheSamePixels) {
    // Over a backdrop of varied colours: a translucent surface of varied
    // alphas drawn larger than, and partly beside, an opaque surface of
    // varied colours drawn after it at a place and scale between pixels.
    const auto varied = [](int32_t w, int32_t h, uint32_t salt, uint32_t alphaMask) {
        std::vector<uint32_t> texels(static_cast<size_t>(w * h));
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = (static_cast<uint32_t>(i * 2654435761u + salt) & alphaMask) | (~alphaMask & 0xFF000000u);
        return texels;
    };
    const auto make = [](int32_t w, int32_t h, const std::vector<uint32_t>& texels) {
        const int32_t id = Surface_Create(w, h, -1, SURFACE_RGBA8UNORM);
        GR_Texture_UpdateRegion(reinterpret_cast<const uint8_t*>(texels.data()), Surface_GetGPUTexture(id), 0, 0, w, h);
        return id;
    };
    const int32_t backdrop = make(640, 480, varied(640, 480, 7, 0x00FFFFFFu));
    const int32_t shadow = make(40, 30, varied(40, 30, 11, 0xFFFFFFFFu));
    const int32_t opaque = make(100, 80, varied(100, 80, 13, 0x00FFFFFFu));
    const int32_t translucent = make(100, 80, varied(100, 80, 13, 0xFFFFFFFFu));
    const float x = 100.4f, y = 50.7f, scale = 1.5f;
    struct Case {
        const char* what;
        int32_t over;
        int32_t state;  // a render state set for the frame, 0 none
        uint32_t value;
        bool scissor;   // a smaller scissor box for the frame, holding a corner of the hole
        bool overwrites;
        int32_t parts;  // of the box outside the hole
    };
    const Case cases[] = {
        {"the plain blend", opaque, 0, 0, false, true, 4},
        {"inside a smaller scissor box", opaque, 0, 0, true, true, 2},
        {"adding", opaque, RS_DESTBLEND, BLEND_ONE, false, false, 0},
        {"alpha test", opaque, RS_ALPHATESTENABLE, 1, false, false, 0},
        {"culling", opaque, RS_CULLMODE, 2, false, false, 0},
        {"colour mask short of alpha", opaque, RS_COLORWRITEENABLE, 7, false, false, 0},
        {"a surface not known opaque", translucent, 0, 0, false, false, 0},
    };
    const auto frame = [&](const Case& c, bool leaveOut, bool* overwrites, int32_t* parts) {
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        GR_SetViewport(0, 0, 640, 480);
        GR_SetView2D(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
        Surface_Draw(backdrop, 0, 0);
        VertexBatch_Flush();
        const uint32_t was = c.state != 0 ? g_RenderStates.GetRenderState(c.state) : 0;
        if (c.state != 0) g_RenderStates.SetRenderState(c.state, c.value);
        if (c.scissor) GR_SetScissor(120, 60, 300, 200);
        const auto under = [&] { Surface_DrawExt(shadow, 0xFFFFFF, x - 20.0f, y + 9.0f, 4.3f, 3.7f, 0.0f, 1.0f); };
        int32_t hole[4];
        *overwrites = Surface_DrawOverwrites(c.over, x, y, scale, scale, hole);
        if (leaveOut && *overwrites) {
            GR_OutsideParts p;
            GR_PartsOutside(hole, &p);
            *parts = p.count;
            GR_DrawOutside(hole, under);
        } else {
            under();
        }
        Surface_DrawExt(c.over, 0xFFFFFF, x, y, scale, scale, 0.0f, 1.0f);
        VertexBatch_Flush();
        if (c.state != 0) g_RenderStates.SetRenderState(c.state, was);
        GLint box[4];
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(box[2] * 10000 + box[3], c.scissor ? 300 * 10000 + 200 : 640 * 10000 + 480) << c.what;
        GR_SetViewport(0, 0, 640, 480);
        return WindowPixels();
    };
    for (const Case& c : cases) {
        bool overwrites = false;
        int32_t parts = 0;
        const std::vector<uint32_t> drawn = frame(c, false, &overwrites, &parts);
        const std::vector<uint32_t> leftOut = frame(c, true, &overwrites, &parts);
        EXPECT_EQ(overwrites, c.overwrites) << c.what;
        EXPECT_EQ(parts, c.parts) << c.what;
        EXPECT_TRUE(leftOut == drawn) << c.what;
    }
    // The hole is real: without the surface over it, its middle keeps the backdrop.
    int32_t hole[4];
    GR_Clear(0xFF000000u, 0, 3, 1.0f);
    Surface_Draw(backdrop, 0, 0);
    VertexBatch_Flush();
    const int32_t mx = static_cast<int32_t>(x + 50 * scale), my = 480 - static_cast<int32_t>(y + 40 * scale);
    const uint32_t before = gltest::GLPixel(mx, my);
    ASSERT_TRUE(Surface_DrawOverwrites(opaque, x, y, scale, scale, hole));
    GR_DrawOutside(hole, [&] { Surface_DrawExt(shadow, 0xFFFFFF, x - 20.0f, y + 9.0f, 4.3f, 3.7f, 0.0f, 1.0f); });
    VertexBatch_Flush();
    EXPECT_EQ(gltest::GLPixel(mx, my), before);
    for (const int32_t id : {backdrop, shadow, opaque, translucent}) Surface_Free(id, true);
}

TEST_F(SurfaceTest, ADrawMadeLaterUnderTheStateItHadGivesTheSamePixels) {
    const int32_t s = Filled(8, 8, 0x80336699u);
    GR_SetViewport(0, 0, 640, 480);
    GR_SetView2D(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    const auto draw = [&] { Surface_DrawExt(s, 0xFFFFFF, 10.5f, 20.25f, 9.0f, 7.0f, 0.0f, 0.75f); };
    const auto reference = [&] {
        GR_Clear(0xFF204060u, 0, 3, 1.0f);
        draw();
        VertexBatch_Flush();
        return WindowPixels();
    };
    // Held under an additive blend and a moved view; drawn under the plain
    // blend and the whole view, swapped in for it and back.
    for (const int32_t id : {RS_DESTBLEND, RS_DESTBLENDALPHA}) g_RenderStates.SetRenderState(id, BLEND_ONE);
    GR_SetView2D(-30.0f, 12.0f, 640.0f, 480.0f, 0.0f);
    const std::vector<uint32_t> expected = reference();
    GR_HeldDrawState held;
    GR_HoldDrawState(&held);
    EXPECT_TRUE(GR_HeldDrawStateIsCurrent(held));
    for (const int32_t id : {RS_DESTBLEND, RS_DESTBLENDALPHA}) g_RenderStates.SetRenderState(id, BLEND_INVSRCALPHA);
    GR_SetView2D(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    GR_HeldDrawState now;
    GR_HoldDrawState(&now);
    EXPECT_TRUE(GR_HeldDrawTargetIsCurrent(held));
    EXPECT_FALSE(GR_HeldDrawStateIsCurrent(held));
    GR_Clear(0xFF204060u, 0, 3, 1.0f);
    GR_SwapHeldDrawState(&held);
    draw();
    GR_SwapHeldDrawState(&held);
    VertexBatch_Flush();
    EXPECT_TRUE(WindowPixels() == expected);
    EXPECT_TRUE(GR_HeldDrawStateIsCurrent(now));
    Surface_Free(s, true);
}

TEST_F(SurfaceTest, AnOpaqueSurfaceDrawnTexelForPixelIntoPartOfASurfaceIsCopiedForTheSameBytes) {
    const auto make = [](uint32_t alphaMask) {
        std::vector<uint32_t> texels(100 * 80);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = (static_cast<uint32_t>(i * 2654435761u) & alphaMask) | (~alphaMask & 0xFF000000u);
        const int32_t id = Surface_Create(100, 80, -1, SURFACE_RGBA8UNORM);
        GR_Texture_UpdateRegion(reinterpret_cast<const uint8_t*>(texels.data()), Surface_GetGPUTexture(id), 0, 0, 100, 80);
        return id;
    };
    const int32_t opaque = make(0x00FFFFFFu), translucent = make(0xFFFFFFFFu);
    const int32_t target = Surface_Create(640, 480, -1, SURFACE_RGBA8UNORM);
    struct Case {
        const char* what;
        int32_t source;
        float x, y;
        bool scissor;  // a scissor box the draw reaches past
        int32_t viewportX;
        bool copied;
    };
    const Case cases[] = {
        {"drawn as it is", opaque, 30, 40, false, 0, true},
        {"against the target's far corner", opaque, 540, 400, false, 0, true},
        {"a pixel past the target's edge", opaque, 541, 400, false, 0, false},
        {"between pixels", opaque, 30.5f, 40, false, 0, false},
        {"reaching past the scissor box", opaque, 30, 40, true, 0, false},
        {"in a viewport moved off the corner", opaque, 30, 40, false, 20, false},
        {"not known opaque", translucent, 30, 40, false, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> drawn;
        for (const bool reference : {true, false}) {
            ASSERT_TRUE(Surface_SetTarget(0, target));
            GR_Clear(0xFF00FF00u, 0, 3, 1.0f);
            GR_SetViewport(c.viewportX, 0, 640 - c.viewportX, 480);
            GR_SetView2D(0.0f, 0.0f, 640.0f - static_cast<float>(c.viewportX), 480.0f, 0.0f);
            if (c.scissor) GR_SetScissor(50, 0, 590, 480);
            const int32_t batches = g_VertexBatchCount;
            if (reference)
                ASSERT_TRUE(GR_Texture_Draw(Surface_GetTexture(c.source), 0xFFFFFF, 0, 0, c.x, c.y, 1, 1, 0, 1.0f));
            else
                ASSERT_TRUE(Surface_Draw(c.source, c.x, c.y)) << c.what;
            VertexBatch_Flush();
            if (!reference) {
                EXPECT_EQ(g_VertexBatchCount == batches, c.copied) << c.what;
                // Opaque texels over the opaque target leave it opaque.
                if (c.copied) { EXPECT_TRUE(GR_OpaqueDrawNeedsNoBlend(Surface_GetGPUTexture(target), 1.0f)) << c.what; }
                EXPECT_TRUE(WindowPixels() == drawn) << c.what;
            } else {
                drawn = WindowPixels();
            }
            ASSERT_TRUE(Surface_ResetTarget());
        }
    }
    for (const int32_t id : {opaque, translucent, target}) Surface_Free(id, true);
}

}  // namespace

TEST_F(SurfaceTest, ASurfaceOpaqueOutsideWhatLoweredItsAlphaIsCopiedAroundThatForTheSameBytes) {
    // A surface cleared opaque, then drawn into: texels of alpha 0 or full
    // sampled nearest keep it opaque; a draw at part alpha, or of texels of
    // part alpha, leaves it opaque outside that draw's box.
    // A 4 x 4 page: its left half opaque in two colours, a clear column,
    // and a last column whose top texel has part alpha, the rest clear.
    std::vector<uint32_t> texels(16);
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t x = i % 4, y = i / 4;
        texels[i] = x < 2 ? (y % 2 == 0 ? 0xFF2040E0u : 0xFFE04020u) : (x == 3 && y == 0 ? 0x80FFC060u : 0u);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(texels.data());
    const int32_t page = Texture_CreateFromPixels(4, 4, bytes, 64, SURFACE_RGBA8UNORM, 0);
    ASSERT_GE(page, 0);
    Graphics::RecordTexelAlpha(Texture_GetIfUsed(page)->texture, bytes, 4, 4);
    TPE left{0, 0, 2, 4, 0, 0, 2, 4, 2, 4, static_cast<int16_t>(page)};
    TPE right{3, 0, 1, 4, 0, 0, 1, 4, 1, 4, static_cast<int16_t>(page)};
    const auto draw = [](TPE* e, float x, float y, float angle, float alpha) {
        return [=] { ASSERT_TRUE(GR_TPE_Draw(e, 0xFFFFFF, 0, 0, x, y, 10, 10, angle, alpha)); };
    };
    struct Case {
        const char* what;
        std::vector<std::function<void()>> draws;
        bool opaque, outside;  // after the draws
        int32_t box[4];        // the pixels drawn at part alpha, when outside
    };
    const std::vector<Case> cases = {
        {"texels of alpha 0 or full", {draw(&left, 100, 100, 0, 1), draw(&right, 400, 300, 0, 1)}, false, true,
         {400, 300, 410, 340}},
        {"only opaque texels, turned", {draw(&left, 100, 100, 30, 1)}, true, false, {}},
        {"at part alpha", {draw(&left, 200, 50, 0, 0.5f)}, false, true, {200, 50, 220, 90}},
        {"two far apart", {draw(&left, 10, 10, 0, 0.5f), draw(&right, 600, 400, 0, 1)}, false, true, {10, 10, 610, 440}},
    };
    const int32_t s = Surface_Create(640, 480, -1, SURFACE_RGBA8UNORM);
    const int32_t target = Surface_Create(640, 480, -1, SURFACE_RGBA8UNORM);
    for (const Case& c : cases) {
        ASSERT_TRUE(Surface_SetTarget(0, s));
        GR_Clear(0xFF336699u, 0, 3, 1.0f);
        GR_SetViewport(0, 0, 640, 480);
        GR_SetView2D(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
        for (const auto& d : c.draws) d();
        VertexBatch_Flush();
        ASSERT_TRUE(Surface_ResetTarget());
        const GPUTexture* t = Surface_GetGPUTexture(s);
        EXPECT_EQ(t->opaque, c.opaque) << c.what;
        ASSERT_EQ(t->opaqueOutside, c.outside) << c.what;
        // The box holds the pixels drawn, a pixel or two more on every side.
        if (c.outside)
            for (int i = 0; i < 4; ++i) {
                const int32_t out = i < 2 ? c.box[i] - t->translucent[i] : t->translucent[i] - c.box[i];
                EXPECT_TRUE(out >= 1 && out <= 2) << c.what << " " << i << ": " << t->translucent[i];
            }
        // Drawn over a cleared target as it is, and as any texture (never
        // copied): the same bytes on the window (the other way up) and on
        // a surface.
        for (const bool intoSurface : {false, true}) {
            std::vector<uint32_t> pixels[2];
            for (const bool reference : {true, false}) {
                if (intoSurface) { ASSERT_TRUE(Surface_SetTarget(0, target)); }
                GR_Clear(0xFF00FF00u, 0, 3, 1.0f);
                GR_SetViewport(0, 0, 640, 480);
                GR_SetView2D(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
                const int32_t batches = g_VertexBatchCount;
                if (reference) ASSERT_TRUE(GR_Texture_Draw(Surface_GetTexture(s), 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1.0f));
                else ASSERT_TRUE(Surface_Draw(s, 0, 0));
                VertexBatch_Flush();
                if (!reference) { EXPECT_EQ(g_VertexBatchCount == batches, c.opaque) << c.what; }
                // Copied around the box, the target surface's alpha is left
                // unknown; drawn blended all over, it would be known outside
                // the draw's box.
                if (!reference && intoSurface && c.outside) {
                    EXPECT_FALSE(Surface_GetGPUTexture(target)->opaqueOutside) << c.what;
                }
                pixels[reference ? 0 : 1] = WindowPixels();
                if (intoSurface) {
                    uint8_t* p = GR_Surface_ReadPixels(Surface_GetGPUTexture(target), 0, 0, 640, 480);
                    pixels[reference ? 0 : 1].assign(reinterpret_cast<uint32_t*>(p), reinterpret_cast<uint32_t*>(p) + 640 * 480);
                    MemoryManager::Free(p);
                    ASSERT_TRUE(Surface_ResetTarget());
                }
            }
            EXPECT_TRUE(pixels[0] == pixels[1]) << c.what << (intoSurface ? " on a surface" : " on the window");
        }
    }
    // Any other write into it leaves its alpha unknown.
    ASSERT_TRUE(Surface_SetTarget(0, s));
    GR_Clear(0x80336699u, 0, 3, 1.0f);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_FALSE(Surface_GetGPUTexture(s)->opaque || Surface_GetGPUTexture(s)->opaqueOutside);
    Texture_Free(page);
}
