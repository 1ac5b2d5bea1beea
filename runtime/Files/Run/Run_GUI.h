// What the GUI set-up keeps for input and for drawing over the frame: the
// window-to-GUI matrix, the GUI size scripts set, and where the application
// surface sits in the window.
#pragma once
#include <cstdint>

// 16 floats, column-major: elements 0, 1, 4 and 5 the linear part, 12 and 13
// the translation.
const float* GUI_WindowToGUIMatrix();
// The size display_set_gui_size set, -1 where it is not set.
int32_t GUI_GetWidth();
int32_t GUI_GetHeight();

// The GUI layer's size settings (display_set_gui_size, _maximise).
struct GuiSizeSettings {
    int32_t width = -1;  // -1: follow the application surface, or the window
    int32_t height = -1;
    bool maximise = false;
    float xOffset = 2147483648.0f;  // 2147483648: not given (centred)
    float yOffset = 2147483648.0f;
    float xScale = 1.0f;
    float yScale = 1.0f;
};
extern GuiSizeSettings g_GuiSize;
// Rebuilds the GUI matrices now (while the GUI layer is being drawn).
void GUI_UpdateMatrices();
// The application surface's placement offsets in the window, in pixels.
void AppSurface_GetOffsets(int32_t* ox, int32_t* oy);
