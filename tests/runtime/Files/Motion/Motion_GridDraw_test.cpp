// mp_grid_draw read back from the GLES device: one filled rectangle per cell,
// red where forbidden and green where free, in the current alpha.
#include "support/GLDevice.h"

#include "Base/Code_Value.h"
#include "Function/Function_GamePlanning.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Motion/Motion_Grid.h"

#include <cstdlib>

namespace {

constexpr uint32_t kRed = 0x0000FFu, kGreen = 0x008000u;

class GridDraw : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        GR_Draw_ResetState();
    }
    void TearDown() override {
        MotionGrid_FreeAll();
        GR_Draw_ResetState();
    }
    static void Draw(int32_t id) {
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        RValue result, arg;
        RValue_SetUndefined(&result);
        arg.val = id;
        arg.flags = 0;
        arg.kind = KIND_NUMBER;
        F_MpGridDraw(result, nullptr, nullptr, 1, &arg);
        VertexBatch_Flush();
    }
    // The room pixel (the view is the whole window, y down).
    static uint32_t At(int32_t x, int32_t y) { return gltest::GLPixel(x, 479 - y) & 0xFFFFFFu; }
    static bool Near(uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int32_t>(a >> shift & 0xFF) - static_cast<int32_t>(b >> shift & 0xFF)) > 3)
                return false;
        return true;
    }
};

TEST_F(GridDraw, ForbiddenCellsAreRedAndFreeCellsGreenInTheCurrentAlpha) {
    const int32_t id = MotionGrid_Create(100, 50, 4, 3, 20, 10);
    *MotionGrid_Get(id)->Cell(1, 0) = -1;
    *MotionGrid_Get(id)->Cell(3, 2) = -1;
    Draw(id);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            const uint32_t want = *MotionGrid_Get(id)->Cell(x, y) < 0 ? kRed : kGreen;
            EXPECT_EQ(At(100 + x * 20 + 10, 50 + y * 10 + 5), want) << x << ", " << y;
            EXPECT_EQ(At(100 + x * 20 + 2, 50 + y * 10 + 2), want) << x << ", " << y;
        }
    // Nothing outside the grid's cells (the last ones reach one pixel further).
    EXPECT_EQ(At(98, 60), 0u);
    EXPECT_EQ(At(120, 48), 0u);
    EXPECT_EQ(At(182, 60), 0u);
    EXPECT_EQ(At(150, 82), 0u);

    // Half alpha over black.
    GR_Draw_SetAlpha(0.5f);
    Draw(id);
    EXPECT_TRUE(Near(At(130, 55), 0x00007Fu)) << std::hex << At(130, 55);
    EXPECT_TRUE(Near(At(110, 55), 0x004000u)) << std::hex << At(110, 55);
    // A missing grid draws nothing.
    GR_Draw_SetAlpha(1.0f);
    Draw(id + 1);
    EXPECT_EQ(At(110, 55), 0u);
}

}  // namespace
