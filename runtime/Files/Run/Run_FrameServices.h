// Services of other subsystems that the frame driver and the draw pass call
// (for the frame and draw files only).
#pragma once
#include <cstdint>

// Audio: the per-frame step.
void Audio_Update();
// Input: the per-frame step, the platform's pause events, recording and
// playback after the frame body.
void IO_Update();
void ProcessPauseEvent();
void IO_RecordPlaybackStep();
// The shown virtual keys, drawn over the frame after its body.
void IO_DrawVirtualKeys();
// Graphics: the end of a frame (presented only when asked), all render
// states sent again, a pending display reset applied.
bool End_Frame(bool present);
void GR_ForceAllRenderStates();
void GR_ResetDisplay();
// Profiler and debugger link.
void Profiler_BeginFrame();
void Profiler_EndFrame();
int64_t Profiler_LastOverhead();
void Debug_Poll();
// Saved games: a load requested by a script is done at the next frame body.
bool Run_ProcessPendingLoad();
// Deletes pooled objects (the free lists of the 30 object types, in order,
// each from its head) in slices of 8, stopping after the slice during which
// the budget (microseconds) ran out; returns how many were deleted.
int32_t Run_DeletePooledObjects(int64_t budget);
