// Services the global built-in variables read from subsystems that are not
// built yet.
#include "Run/Run_Main.h"

// Stands in until the main loop measures its frame rate: the clock's rate.
int32_t Run_GetFrameRate() { return static_cast<int32_t>(FrameClock_GetFPS()); }
float Run_GetFrameRateReal() { return static_cast<float>(FrameClock_GetFPS()); }
