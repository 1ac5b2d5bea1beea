// Stands in until the renderer exists: there is no state to save.
#include "Graphics/Graphics_RenderState.h"

RenderStateManager g_RenderStates;

void RenderStateManager::SaveState() {}

#include "Run/Run_Services.h"

// Stands in until primitives are drawn: no circle table is needed.
void GR_InitUnitCircle(int32_t) {}

#include "Run/Run_RoomServices.h"

// Stands in until the renderer exists: there are no render states to reset.
void RenderState_SetDefaults() {}
