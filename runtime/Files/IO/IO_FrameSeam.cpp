#include "Run/Run_FrameServices.h"

// Stand in until the platform's pause events and input recording exist: no
// pause events, no recording or playback.
void ProcessPauseEvent() {}
void IO_RecordPlaybackStep() {}
