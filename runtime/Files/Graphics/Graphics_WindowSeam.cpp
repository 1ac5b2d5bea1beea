// Stands in until the renderer exists: there is no context to create.
#include "Graphics/Graphics_Window.h"

void* g_pGameWindow = nullptr;

bool GR_D3D_Init(void*, int32_t, int32_t, uint32_t, int32_t, int32_t) { return true; }

#include "Run/Run_Services.h"

// Stands in until the renderer exists: a frame has nothing to begin.
void Start_Frame() {}
