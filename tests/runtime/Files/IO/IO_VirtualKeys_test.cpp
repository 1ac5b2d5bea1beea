// Virtual keys: the built-ins and their handles, hit tests of this frame's
// touch points (every one of the 128 slots registers), slides off and back,
// a hardware key sharing the code, room-end clearing, the saved block and a
// damaged one refused, and a shown key drawn and read back from pixels.
#include "IO/IO_VirtualKeys.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Debug/Debug_Overlay.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "IO/IO_Main.h"
#include "IO/IO_Touch.h"
#include "Run/Run_GUI.h"
#include "Run/Run_Registrars.h"
#include "runtime/Files/Function/Function_Data_StructuresTest.h"
#include "support/GLDevice.h"

#include <cstring>
#include <string>

using namespace dstest;

namespace {

struct VirtualKeys : DsTest {
    void SetUp() override {
        DsTest::SetUp();
        Buffer_FreeAll();
        Buffer_InitFunctions();
        Quibo_InitFunctions();
        IO_Init();
        Touch_Reset();
        // Window pixels are GUI pixels: no application surface (a game an
        // earlier test loaded gave it the size of its header).
        AppSurface_SetDefaults();
        GUI_UpdateMatrices();
    }
    void TearDown() override {
        Touch_Reset();
        IO_Init();
        Buffer_FreeAll();
        DsTest::TearDown();
    }
    static double Add(int x, int y, int w, int h, int key) {
        return Num("virtual_key_add", {N(x), N(y), N(w), N(h), N(key)});
    }
    static void Frame() {
        Touch_Poll();
        IO_Update();
    }
    static std::string Keys(int32_t key) {
        return std::to_string(IO_KeyDown(key)) + std::to_string(IO_KeyPressed(key)) + std::to_string(IO_KeyReleased(key));
    }
};

TEST_F(VirtualKeys, FortyKeysAllRegisterTheirTouches) {
    // 40 keys in a row of 10 x 10 squares, key codes 65 upwards; one touch on
    // each (only ten get a device: the rest still press keys).
    for (int i = 0; i < 40; ++i) EXPECT_EQ(Add(10 * i, 0, 10, 10, 65 + i), i + 1);
    for (int i = 0; i < 40; ++i) Touch_Began(i + 1, 10 * i + 5, 5, 1);
    Frame();
    for (int i = 0; i < 40; ++i) EXPECT_EQ(Keys(65 + i), "110") << i;
    Frame();
    for (int i = 0; i < 40; ++i) EXPECT_EQ(Keys(65 + i), "100") << i;
    for (int i = 0; i < 40; ++i) Touch_Ended(i + 1);
    Frame();
    for (int i = 0; i < 40; ++i) EXPECT_EQ(Keys(65 + i), "001") << i;
}

TEST_F(VirtualKeys, TheLastSlotRegistersAndAFullTableRefusesAnother) {
    for (int i = 0; i < VIRTUAL_KEY_COUNT - 1; ++i) Add(0, 0, 1, 1, 0);
    EXPECT_EQ(Add(200, 200, 20, 20, 90), VIRTUAL_KEY_COUNT);
    EXPECT_EQ(Add(0, 0, 1, 1, 91), -1);
    Touch_Began(1, 210, 210, 1);
    Frame();
    EXPECT_EQ(Keys(90), "110");
}

TEST_F(VirtualKeys, SlidingOffReleasesAndSlidingBackPresses) {
    Add(0, 0, 50, 50, 70);
    Touch_Began(1, 10, 10, 1);
    const struct {
        int x;
        const char* keys;
    } steps[] = {{10, "110"}, {49, "100"}, {50, "001"}, {80, "000"}, {20, "110"}};
    for (const auto& step : steps) {
        Touch_Moved(1, step.x, 10);
        Frame();
        EXPECT_EQ(Keys(70), step.keys) << step.x;
    }
}

TEST_F(VirtualKeys, AHardwareKeyWithTheSameCodeIsHeldAgainWhileTheTouchStays) {
    Add(0, 0, 50, 50, 70);
    IO_QueueKeyEvent(KEY_EVENT_DOWN, 70, 0);
    Frame();
    Touch_Began(1, 10, 10, 1);
    Frame();
    IO_QueueKeyEvent(KEY_EVENT_UP, 70, 0);
    Frame();  // the key-queue step runs after the virtual keys: released this frame
    EXPECT_EQ(Keys(70), "001");
    Frame();
    EXPECT_EQ(Keys(70), "100");
    // Without a touch, a key with no touch change leaves the hardware key alone.
    Touch_Ended(1);
    Frame();
    IO_QueueKeyEvent(KEY_EVENT_DOWN, 70, 0);
    Frame();
    Frame();
    EXPECT_EQ(Keys(70), "100");
}

TEST_F(VirtualKeys, HandlesOutsideTheTableRaiseAndFreeSlotsAreSilent) {
    for (int handle : {0, 129, -1}) {
        EXPECT_EQ(ErrorOf("virtual_key_delete", {N(handle)}), "Illegal virtual key handle") << handle;
        EXPECT_EQ(ErrorOf("virtual_key_show", {N(handle)}), "Illegal virtual key handle") << handle;
        EXPECT_EQ(ErrorOf("virtual_key_hide", {N(handle)}), "Illegal virtual key handle") << handle;
    }
    EXPECT_EQ(ErrorOf("virtual_key_delete", {N(5)}), "");
    const double a = Add(0, 0, 10, 10, 65);
    Add(10, 0, 10, 10, 66);
    Call("virtual_key_delete", {N(a)});
    EXPECT_EQ(Add(20, 0, 10, 10, 67), a);  // the lowest free slot again
    // The end of the room frees every slot.
    IO_ResetRoomState();
    for (int i = 0; i < VIRTUAL_KEY_COUNT; ++i) EXPECT_EQ(IO_VirtualKeys()[i].flags, 0) << i;
}

TEST_F(VirtualKeys, TheSavedBlockRoundTripsAndADamagedOneChangesNothing) {
    const double a = Add(5, 6, 7, 8, 65);
    Add(50, 60, 70, 80, 66);
    Call("virtual_key_show", {N(a)});
    IBuffer block(64, BUFFER_GROW, 1);
    IO_SaveVirtualKeys(&block);
    EXPECT_EQ(block.m_UsedSize, 8 + VIRTUAL_KEY_COUNT * 44);
    VirtualKey saved[VIRTUAL_KEY_COUNT];
    std::memcpy(saved, IO_VirtualKeys(), sizeof saved);

    IO_VirtualKeysClearAll();
    block.Seek(0, 0);
    ASSERT_TRUE(IO_LoadVirtualKeys(&block));
    EXPECT_EQ(std::memcmp(saved, IO_VirtualKeys(), sizeof saved), 0);
    EXPECT_EQ(IO_VirtualKeys()[0].flags, VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_SHOWN);
    EXPECT_EQ(IO_VirtualKeys()[0].right, 12);

    // Damaged blocks: another id, a count past the table, a block cut short.
    Call("virtual_key_delete", {N(a)});
    VirtualKey before[VIRTUAL_KEY_COUNT];
    std::memcpy(before, IO_VirtualKeys(), sizeof before);
    auto patched = [&](int32_t offset, int32_t value, int32_t size) {
        IBuffer* copy = new IBuffer(block.m_UsedSize, BUFFER_FIXED, 1);
        std::memcpy(copy->m_pData, block.m_pData, static_cast<size_t>(block.m_UsedSize));
        if (offset >= 0) std::memcpy(copy->m_pData + offset, &value, 4);
        copy->m_Size = size;
        return copy;
    };
    const struct {
        const char* name;
        IBuffer* buffer;
    } cases[] = {
        {"another id", patched(0, 851, block.m_UsedSize)},
        {"129 slots", patched(4, 129, block.m_UsedSize)},
        {"cut in the last slot", patched(-1, 0, block.m_UsedSize - 10)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(IO_LoadVirtualKeys(c.buffer)) << c.name;
        EXPECT_EQ(std::memcmp(before, IO_VirtualKeys(), sizeof before), 0) << c.name;
        c.buffer->m_Size = block.m_UsedSize;
        delete c.buffer;
    }
}

// ---------------------------------------------------------------------------
// Drawing

struct VirtualKeyDrawing : GLDeviceTest {
    void SetUp() override {
        GLDeviceTest::SetUp();
        IO_Init();
    }
    void TearDown() override { IO_Init(); }
    // Whether the batch draws at all: a white triangle over the bottom-left
    // pixel of the window, read back.
    static bool BatchDraws() {
        GR_Clear(0xFF000000u, 0, 1, 1.0f);
        DebugText_BeginDraw();
        auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutTextured, 3));
        v[0] = {0.0f, 470.0f, 0.5f, 0xffffffffu, 0.0f, 0.0f};
        v[1] = {10.0f, 480.0f, 0.5f, 0xffffffffu, 0.0f, 0.0f};
        v[2] = {0.0f, 480.0f, 0.5f, 0xffffffffu, 0.0f, 0.0f};
        DebugText_EndDraw();
        return gltest::GLPixel(1, 1) == 0xFFFFFFFFu;
    }
};

TEST_F(VirtualKeyDrawing, AShownKeyIsAWhiteRectangleOverTheFrame) {
    if (!BatchDraws()) GTEST_SKIP() << "the vertex batch has no programs to draw with on this build";
    const int32_t handle = VirtualKey_Add(100, 50, 40, 30, 65);
    GR_Clear(0xFF000000u, 0, 1, 1.0f);
    IO_DrawVirtualKeys();  // hidden: nothing drawn
    VertexBatch_Flush();
    EXPECT_EQ(gltest::GLPixel(120, 480 - 65), 0xFF000000u);
    VirtualKey_Show(handle, true);
    IO_DrawVirtualKeys();
    // GL rows count from the bottom.
    const struct {
        int x, y;
        uint32_t colour;
    } probes[] = {{101, 51, 0xFFFFFFFFu}, {138, 78, 0xFFFFFFFFu}, {120, 65, 0xFFFFFFFFu},
                  {98, 65, 0xFF000000u},  {142, 65, 0xFF000000u}, {120, 48, 0xFF000000u}, {120, 82, 0xFF000000u}};
    for (const auto& p : probes) EXPECT_EQ(gltest::GLPixel(p.x, 480 - 1 - p.y), p.colour) << p.x << "," << p.y;
    // The states the drawing changed are back.
    int32_t x = 0, y = 0, w = 0, h = 0;
    GR_GetViewport(&x, &y, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(g_RenderStates.StackDepth(), 0);
}

}  // namespace
