// Stands in for the game clock and the frame timing until the frame driver
// is built: there is no rate to set and no timing to reset.
#include "Run/Run_Services.h"
#include "Run/Run_StartUp.h"

void FrameClock_SetFPS(double) {}
void Run_ResetFrameTiming() {}
