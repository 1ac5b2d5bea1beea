#include "Run/Run_FrameServices.h"

// Stands in until the mixer runs: a frame has no audio to update.
void Audio_Update() {}
