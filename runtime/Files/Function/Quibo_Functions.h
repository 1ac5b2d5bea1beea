// The platform and device built-ins, and the window and device positions
// other areas read through them.
#pragma once
#include <cstdint>

// Window pixels to GUI coordinates through the current window-to-GUI
// matrix, without rounding.
void IO_WindowToGUI(float x, float y, float* gx, float* gy);
// The window position of pointer device 0..9; 0 for other numbers.
int32_t IO_GetDeviceWindowX(int32_t device);
int32_t IO_GetDeviceWindowY(int32_t device);
// The display's dots per inch on both axes.
float GetDisplayDPI();
