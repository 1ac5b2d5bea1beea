// The one graphics device of the test binary: a headless GLES 3 context on
// llvmpipe with the engine's framebuffer, opened on first use and kept until
// the process ends. GLDeviceTest gives each test the device at a known size
// with the default states, the default target and the 2-D view of the
// whole window.
#pragma once
#include "Camera/Camera_Manager.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_View.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "IO/IO_Platform.h"
#include "Platform_Display.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gltest {

// Opens the device once; false when no context can be made.
inline bool EnsureDevice() {
    static const bool s_open = Display_Open(true, 640, 480);
    return s_open;
}

// Sizes window and framebuffer, binds the default target and starts the
// graphics layer afresh at that size.
inline void ResetDevice(int32_t width, int32_t height) {
    Display_SetInitialSize(width, height);
    Display_BindFramebuffer();
    g_Graphics.verticalFlip = 1;
    g_Graphics.quadClear = false;
    GR_D3D_Init(nullptr, width, height, 0, 0, 0);
    // A start keeps the blend equations last sent (as a game restart does);
    // each test starts from adding, whatever an earlier test left.
    g_RenderStates.SetRenderState(RS_BLENDEQUATION, 0);
    g_RenderStates.SetRenderState(RS_BLENDEQUATIONALPHA, 0);
    g_RenderStates.Flush();
    // The window colour black, as at start, whatever game file a test loaded.
    GR_SetWindowColour(0);
}

// No surfaces, and the window shown through the default camera at 640 x 480,
// as the room draw leaves it.
inline void ResetSurfacesAndCamera() {
    Surface_FreeAll();
    CCameraManager::Clear();
    DefaultCamera_Create();
    Camera_SetDefaultToRectangle(0, 0, 640, 480, 0);
}

// Pixels of the engine's framebuffer at (x, y) in GL order (bottom-left origin).
inline uint32_t GLPixel(int32_t x, int32_t y) {
    uint8_t p[4] = {0, 0, 0, 0};
    GR_ResolvePendingClear();
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline GLint GetInt(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

}  // namespace gltest

class GLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gltest::EnsureDevice()) << "no GLES 3 context";
        gltest::ResetDevice(640, 480);
    }
};
