// The runner's state that the runtime core reads.
#pragma once
#include <cstdint>

// The main loop is running: set when it starts, cleared when the game ends.
extern bool GameRunning;
// The runner was started with the -headless option.
extern bool g_RunnerHeadless;
// The game clock's rate in frames per second (the set rate, else measured,
// 30 before any frame was measured). Any thread may ask.
double FrameClock_GetFPS();

class CInstance;

// The step stamp: every event phase takes its value and increments it;
// instances made during a phase (a greater creation stamp) miss its events.
extern int64_t StepStamp;

// The run loop's pending lists (instances whose object changed this step,
// instances whose activation changed) are g_ChangedObjectInstances and
// g_ActivationChangeInstances (Instance/Instance_Lookup.h). Appending leaves
// an instance that is there already in its place.
void Run_AddChangedObjectInstance(CInstance* instance);
void Run_AddActivationChange(CInstance* instance);
// The two marks that the room's instance lists changed, read by the
// activation built-ins.
extern bool g_ActiveCandidatesChanged;
extern bool g_DeactivatedCandidatesChanged;
// Removes every occurrence of the instance from the pending lists, so that
// none keeps a deleted instance.
void Run_RemoveInstanceReferences(CInstance* instance);

// The whole frame rate the main loop reports and the measured rate.
int32_t Run_GetFrameRate();
float Run_GetFrameRateReal();
