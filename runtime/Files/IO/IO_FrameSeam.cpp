#include "Run/Run_FrameServices.h"

// Stand in until input is read each frame: no input, no pause events, no
// recording or playback.
void IO_Update() {}
void ProcessPauseEvent() {}
void IO_RecordPlaybackStep() {}
