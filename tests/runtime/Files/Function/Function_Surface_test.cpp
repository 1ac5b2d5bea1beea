// The surface built-ins on llvmpipe: creation checks, the application
// surface's pending resize, freeing a target, pixels with and without alpha
// (0 outside the surface), the save format check, and copies that leave the
// state as they found it.
#include "runtime/Files/Function/Function_TestCall.h"
#include "support/GLDevice.h"

#include "Camera/Camera_Manager.h"
#include "Function/Function_GraphicsBuiltins.h"
#include "Function/Function_Surface.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "MemoryManager.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"

#include <string>

namespace {

using fntest::A;

// Each test gets a freshly reset 640 by 480 device with no surfaces left from before. Built-ins
// are called directly as functions here, not through table rows.
struct SurfaceBuiltins : fntest::BuiltinTest {
    void SetUp() override {
        BuiltinTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // device.
        ASSERT_TRUE(gltest::EnsureDevice());
        gltest::ResetDevice(640, 480);
        gltest::ResetSurfacesAndCamera();
        // The whole state is copied because a test overwrites its id and size and leaves a pending
        // resize in it.
        m_saved = g_ApplicationSurface;
    }
    // Targets are popped first, so no surface is freed while it is still on the stack. The saved
    // application surface comes back after that.
    void TearDown() override {
        while (Surface_StackDepth() > 0) Surface_ResetTarget();
        Surface_FreeAll();
        g_ApplicationSurface = m_saved;
        CCameraManager::Clear();
        BuiltinTest::TearDown();
    }
    // A surface reference argument.
    static A Ref(int32_t id) { return A::Kind(KIND_REF, RefType_Encode(REFTYPE_SURFACE, static_cast<uint32_t>(id))); }
    // The built-in returns a reference; the low 32 bits are the surface id, which Ref packs up
    // again for later calls.
    int32_t Create(int32_t w, int32_t h) {
        const RValue& r = Call(F_SurfaceCreate, {w, h});
        return static_cast<int32_t>(r.v64 & 0xFFFFFFFF);
    }
    ApplicationSurfaceState m_saved;
};

TEST_F(SurfaceBuiltins, CreationChecksSizesAndFormats) {
    EXPECT_EQ(Run(F_SurfaceCreate, {0, 8}),
              "error: Can't create a surface with either a width or height with a value less than or equal to zero");
    // Format 7 is refused, while a surface made without a format argument reports 6 below.
    EXPECT_EQ(Run(F_SurfaceCreate, {8, 8, 7}), "error: Surface can't be created with format 7\n");
    const RValue& made = Call(F_SurfaceCreate, {8, 4});
    ASSERT_EQ(KindOf(made), KIND_REF);
    const int32_t id = static_cast<int32_t>(made.v64 & 0xFFFFFFFF);
    EXPECT_EQ(Run(F_SurfaceGetWidth, {Ref(id)}), "8");
    EXPECT_EQ(Run(F_SurfaceExists, {Ref(id)}), "1");
    EXPECT_EQ(Run(F_SurfaceGetFormat, {Ref(id)}), "6");
    EXPECT_EQ(Run(F_SurfaceCreateExt, {1, 2, 3}), "error: surface_create_ext() not supported");
    // 8193 is one past 8192 and fails the size check. The surface survives the refusal, and the
    // next resize to 16 by 10 takes effect at once.
    EXPECT_EQ(Run(F_SurfaceResize, {Ref(id), 8193, 10}), "error: Invalid surface dimensions");
    EXPECT_EQ(Run(F_SurfaceResize, {Ref(id), 16, 10}), "1");
    EXPECT_EQ(Run(F_SurfaceGetHeight, {Ref(id)}), "10");
}

TEST_F(SurfaceBuiltins, TheApplicationSurfaceOnlyRecordsAResize) {
    g_ApplicationSurface.id = Create(32, 32);
    g_ApplicationSurface.width = g_ApplicationSurface.height = 32;  // as the room draw records it
    // The call reports success, but the new size goes into the pending fields and the surface
    // stays 32 wide.
    EXPECT_EQ(Run(F_SurfaceResize, {Ref(g_ApplicationSurface.id), 1024, 512}), "1");
    EXPECT_TRUE(g_ApplicationSurface.pendingResize);
    EXPECT_EQ(g_ApplicationSurface.pendingWidth, 1024);
    EXPECT_EQ(Run(F_SurfaceGetWidth, {Ref(g_ApplicationSurface.id)}), "32");
    // Scripts cannot free it.
    Call(F_SurfaceFree, {Ref(g_ApplicationSurface.id)});
    EXPECT_TRUE(Surface_Exists(g_ApplicationSurface.id));
}

TEST_F(SurfaceBuiltins, FreeingTheTargetIsRefusedAndPixelsComeWithOrWithoutAlpha) {
    const int32_t id = Create(16, 16);
    EXPECT_EQ(Run(F_SurfaceSetTarget, {Ref(id)}), "1");
    GR_Clear(0x80336699u, 0, 3, 1.0f);  // alpha 0x80, blue 0x33, green 0x66, red 0x99
    // The surface is still the current target here, so freeing it raises an error; after the reset
    // it must still exist.
    EXPECT_EQ(Run(F_SurfaceFree, {Ref(id)}),
              "error: Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
              "surface stack.");
    EXPECT_EQ(Run(F_SurfaceResetTarget, {}), "1");
    EXPECT_TRUE(Surface_Exists(id));
    // The plain read drops the alpha byte, so 0x80336699 becomes 0x336699.
    EXPECT_EQ(Call(F_SurfaceGetPixel, {Ref(id), 3, 3}).val, static_cast<double>(0x336699));
    // With alpha the value is above the signed 32-bit range, so it must come back as the unsigned
    // 2150852249 and not as a negative number.
    EXPECT_EQ(Call(F_SurfaceGetPixelExt, {Ref(id), 3, 3}).val, static_cast<double>(0x80336699u));
    // Outside the surface there is no pixel: 0, not what the last read left.
    EXPECT_EQ(Call(F_SurfaceGetPixelExt, {Ref(id), -1, 0}).val, 0.0);
    // A good read between the two outside ones leaves a non-zero pixel behind, so the next 0
    // cannot be a leftover. Column 16 is the first one past a width of 16.
    EXPECT_EQ(Call(F_SurfaceGetPixel, {Ref(id), 3, 3}).val, static_cast<double>(0x336699));
    EXPECT_EQ(Call(F_SurfaceGetPixel, {Ref(id), 16, 3}).val, 0.0);
    EXPECT_EQ(Run(F_SurfaceResetTarget, {}),
              "error: Unbalanced surface stack. you are trying to pop a surface that has not been set.");
    EXPECT_EQ(Run(F_DrawSurface, {Ref(id + 50), 0, 0}), "error: Trying to use non-existing surface.");
}

TEST_F(SurfaceBuiltins, SavingNeedsAnRGBA8Surface) {
    // Support for this format depends on the device, so the test is skipped where it is lacking.
    if (!Texture_IsFormatSupported(SURFACE_R8UNORM)) GTEST_SKIP() << "no r8unorm surfaces";
    const RValue& made = Call(F_SurfaceCreate, {8, 8, SURFACE_R8UNORM});
    const int32_t id = static_cast<int32_t>(made.v64 & 0xFFFFFFFF);
    EXPECT_EQ(Run(F_SurfaceSave, {Ref(id), "never.png"}),
              "error: F_SurfaceSave: surface format is surface_r8unorm but must be surface_rgba8unorm");
    // The format is tested first, for a rectangle of no size too.
    EXPECT_EQ(Run(F_SurfaceSavePart, {Ref(id), "never.png", 0, 0, 0, 4}),
              "error: F_SurfaceSavePart: surface format is surface_r8unorm but must be surface_rgba8unorm");
}

TEST_F(SurfaceBuiltins, ACopyLandsAtItsPlaceAndLeavesBlendingDepthAndTargetAlone) {
    // The source is filled with opaque green and the destination with opaque red, so any pixel
    // tells which surface it came from.
    const int32_t source = Create(8, 8);
    const int32_t destination = Create(32, 32);
    ASSERT_TRUE(Surface_SetTarget(0, source));
    GR_Clear(0xFF00FF00u, 0, 3, 1.0f);
    ASSERT_TRUE(Surface_ResetTarget());
    ASSERT_TRUE(Surface_SetTarget(0, destination));
    GR_Clear(0xFF0000FFu, 0, 3, 1.0f);
    ASSERT_TRUE(Surface_ResetTarget());
    // Both states are switched on beforehand, so a copy that turned them off for its own drawing
    // and did not restore them would be caught.
    g_RenderStates.SetRenderState(RS_BLENDENABLE, 1);
    g_RenderStates.SetRenderState(RS_ZTESTENABLE, 1);
    // The 8 by 8 source covers columns 10 to 17 and rows 20 to 27. The part copy below puts 3 by 3
    // pixels at 0 to 2 both ways.
    Call(F_SurfaceCopy, {Ref(destination), 10, 20, Ref(source)});
    Call(F_SurfaceCopyPart, {Ref(destination), 0, 0, Ref(source), 2, 2, 3, 3});
    EXPECT_EQ(g_RenderStates.GetRenderState(RS_BLENDENABLE), 1u);
    EXPECT_EQ(g_RenderStates.GetRenderState(RS_ZTESTENABLE), 1u);
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(Surface_GetTarget(), -1);
    // The reads sit on both sides of the edges: column 9 is red and 12 green, 17 green and 18 red,
    // and for the part copy (2, 2) green and (3, 3) red.
    EXPECT_EQ(Call(F_SurfaceGetPixel, {Ref(destination), 12, 22}).val, static_cast<double>(0x00FF00));
    EXPECT_EQ(Call(F_SurfaceGetPixel, {Ref(destination), 9, 22}).val, static_cast<double>(0x0000FF));
    EXPECT_EQ(Call(F_SurfaceGetPixel, {Ref(destination), 17, 27}).val, static_cast<double>(0x00FF00));
    EXPECT_EQ(Call(F_SurfaceGetPixel, {Ref(destination), 18, 27}).val, static_cast<double>(0x0000FF));
    EXPECT_EQ(Call(F_SurfaceGetPixel, {Ref(destination), 2, 2}).val, static_cast<double>(0x00FF00));
    EXPECT_EQ(Call(F_SurfaceGetPixel, {Ref(destination), 3, 3}).val, static_cast<double>(0x0000FF));
    // Depth testing is turned off again so that it does not carry over into later drawing.
    g_RenderStates.SetRenderState(RS_ZTESTENABLE, 0);
}

// Read-backs while a surface is the target read its rows as drawn, top row
// first: draw_getpixel and screen_save in a Draw event read the application
// surface.
TEST_F(SurfaceBuiltins, ReadBacksOfASurfaceTargetSeeItsRowsAsDrawn) {
    const int32_t id = Create(32, 16);
    EXPECT_EQ(Run(F_SurfaceSetTarget, {Ref(id)}), "1");
    GR_Clear(0xFF000000u, 0, 3, 1.0f);
    Call(F_DrawSetColour, {0x00FF00});
    // Fills the top rows, 0 to 3, with green. The rest stays black from the clear.
    Call(F_DrawRectangle, {0, 0, 31, 3, 0});
    // Reading the 16 rows upside down would swap the answers: row 1 would fetch row 14, which is
    // black, and row 12 would fetch row 3, which is green.
    EXPECT_EQ(Call(F_DrawGetpixel, {1, 1}).val, static_cast<double>(0x00FF00));
    EXPECT_EQ(Call(F_DrawGetpixel, {1, 12}).val, 0.0);
    int32_t format = 0;
    // The rows come back as a new block at four bytes a pixel. The caller owns it and releases it
    // through MemoryManager below.
    uint8_t* rows = GR_ReadBackBuffer(0, 0, 32, 16, &format);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[1], 0xFF);                   // green in the top row
    // 32 * 4 * 15 skips fifteen full rows, and the 1 picks the green byte of the first pixel in
    // row 15.
    EXPECT_EQ(rows[32 * 4 * 15 + 1], 0x00);     // black in the bottom row
    MemoryManager::Free(rows);
    EXPECT_EQ(Run(F_SurfaceResetTarget, {}), "1");
}

}  // namespace
