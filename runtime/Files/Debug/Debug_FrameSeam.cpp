/*
 * Forwards the frame's begin, end and overhead calls to Profiler.
 */
#include "Debug/Profiler.h"
#include "Run/Run_FrameServices.h"

void Profiler_BeginFrame() { Profiler::BeginFrame(); }
void Profiler_EndFrame() { Profiler::EndFrame(); }
int64_t Profiler_LastOverhead() { return Profiler::LastOverhead(); }
