// Stands in until the renderer exists: there is no state to save.
#include "Graphics/Graphics_RenderState.h"

RenderStateManager g_RenderStates;

void RenderStateManager::SaveState() {}
