// Stands in until the application surface exists: its switches are kept,
// there is no surface, and it would fill the window.
#include "Graphics/Graphics_AppSurface.h"

#include "Graphics/Graphics_Window.h"

namespace {
bool s_drawEnabled = true;
bool s_enabled = true;
}  // namespace

void AppSurface_SetDrawEnabled(bool on) { s_drawEnabled = on; }
void AppSurface_SetEnabled(bool on) { s_enabled = on; }
bool AppSurface_IsEnabled() { return s_enabled; }
bool AppSurface_GetSize(int32_t*, int32_t*) { return false; }
void GR_GetApplicationSurfaceRect(float rect[4]) {
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = static_cast<float>(Window_GetWidth());
    rect[3] = static_cast<float>(Window_GetHeight());
}
