// The device's entries that the frame driver and the game's start and end call.
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

void GR_ForceAllRenderStates() { g_RenderStates.ForceAll(); }
void GR_ResetDisplay() { GR_RestoreAfterReset(); }
void RenderState_SetDefaults() { g_RenderStates.SetDefaults(); }
