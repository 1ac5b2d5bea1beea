#include "Run/Run_FrameServices.h"

// Stand in until the frame profiler and the debugger link exist: frames are
// not profiled (no overhead) and there is no link to poll.
void Profiler_BeginFrame() {}
void Profiler_EndFrame() {}
int64_t Profiler_LastOverhead() { return 0; }
void Debug_Poll() {}
