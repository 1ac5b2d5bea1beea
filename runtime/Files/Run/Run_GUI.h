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
// The application surface's placement offsets in the window, in pixels.
void AppSurface_GetOffsets(int32_t* ox, int32_t* oy);
