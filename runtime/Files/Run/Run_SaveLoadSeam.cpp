#include "Run/Run_FrameServices.h"

// Stands in until saved games load: no load is ever pending.
void Run_ProcessPendingLoad() {}
