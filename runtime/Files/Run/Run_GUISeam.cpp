#include "Run/Run_GUI.h"

// Stands in until the GUI set-up exists: the GUI is the window, pixel for pixel.
const float* GUI_WindowToGUIMatrix() {
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return kIdentity;
}
// Stands in until display_set_gui_size exists: no GUI size is set.
int32_t GUI_GetWidth() { return -1; }
int32_t GUI_GetHeight() { return -1; }
// Stands in until the application surface is placed: it fills the window.
void AppSurface_GetOffsets(int32_t* ox, int32_t* oy) {
    *ox = 0;
    *oy = 0;
}
