// The virtual-key and gesture built-ins from compiled script: a shown key
// made by a script is pressed by a touch, and the script reads the press.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

#include "IO/IO_Gesture.h"
#include "IO/IO_Main.h"
#include "IO/IO_Touch.h"
#include "IO/IO_VirtualKeys.h"
#include "Graphics/Graphics_Surface.h"
#include "Run/Run_GUI.h"

ZK_DECLARE_SCRIPT(jump_key);
ZK_DECLARE_SCRIPT(jump_pressed);

namespace {

struct VirtualKeyScripts : kit::KitFixture {
    void SetUp() override {
        KitFixture::SetUp();
        IO_Init();
        Touch_Reset();
        // Window pixels are GUI pixels: no application surface (a game an
        // earlier test loaded gave it the size of its header).
        AppSurface_SetDefaults();
        GUI_UpdateMatrices();
    }
    void TearDown() override {
        g_GestureSettings = GestureSettings{};
        Touch_Reset();
        IO_Init();
        KitFixture::TearDown();
    }
};

TEST_F(VirtualKeyScripts, AScriptsKeyIsPressedByATouch) {
    EXPECT_EQ(Run(zkc_Script_jump_key, nullptr, {10, 20, 50, 40}).val, 1.0);
    EXPECT_EQ(IO_VirtualKeys()[0].flags, VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_SHOWN);
    EXPECT_EQ(g_GestureSettings.doubleTapTime, 200000);
    EXPECT_EQ(Run(zkc_Script_jump_pressed, nullptr, {}).val, 0.0);
    Touch_Began(1, 30, 30, 1);
    Touch_Poll();
    IO_Update();
    EXPECT_EQ(Run(zkc_Script_jump_pressed, nullptr, {}).val, 1.0);
}

}  // namespace
