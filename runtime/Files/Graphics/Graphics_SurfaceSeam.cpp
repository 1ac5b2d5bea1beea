// Stands in until surfaces exist: none has been created.
#include "Graphics/Graphics_Surface.h"

int32_t Surface_NextId = 0;

#include "Run/Run_Services.h"

// Stands in until the application surface exists: nothing to reset.
void AppSurface_SetDefaults() {}

// Stands in until surfaces exist: there are none to free.
void Surface_FreeAll() {}
