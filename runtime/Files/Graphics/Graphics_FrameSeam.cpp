#include "Run/Run_FrameServices.h"

// Stand in until the renderer exists: a frame has nothing to end or
// present, no render states to send and no display to reset.
void End_Frame(bool) {}
void GR_ForceAllRenderStates() {}
void GR_ResetDisplay() {}
