// Stands in until surfaces exist: none has been created.
#include "Graphics/Graphics_Surface.h"

int32_t Surface_NextId = 0;

#include "Run/Run_Services.h"

// Stands in until the application surface exists: nothing to reset.
void AppSurface_SetDefaults() {}

// Stands in until surfaces exist: there are none to free.
void Surface_FreeAll() {}

// Stands in until surfaces exist: no surface is ever the render target.
bool Surface_GetBoundTargetSize(int32_t*, int32_t*, int32_t*, int32_t*) { return false; }

#include "Graphics/Graphics_Window.h"

// Stands in until the application surface exists: it fills the whole window.
void GR_GetApplicationSurfaceRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    *x1 = 0;
    *y1 = 0;
    *x2 = Window_GetWidth();
    *y2 = Window_GetHeight();
}
