#include "Run/Run_GUI.h"

// Stands in until the GUI set-up exists: the GUI is the window, pixel for pixel.
const float* GUI_WindowToGUIMatrix() {
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return kIdentity;
}
// Stands in until the GUI pass computes its matrices: nothing to rebuild.
void GUI_UpdateMatrices() {}
// Stands in until the application surface is placed: it fills the window.
void AppSurface_GetOffsets(int32_t* ox, int32_t* oy) {
    *ox = 0;
    *oy = 0;
}
