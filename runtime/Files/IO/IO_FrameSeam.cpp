#include "Run/Run_FrameServices.h"

// Input is recorded and played back inside IO_Update, so nothing is left for
// the step after the frame body: it stays empty and no frame is written twice.
void IO_RecordPlaybackStep() {}
