// What the runner keeps for the rollback layer: the simulation frame number,
// whether a rollback session is running, and the confirmed frame below which
// the destroys of managed instances are finished by the room's sweep.
#pragma once
#include <cstdint>

// The simulation frame number (-1 before a session simulates one).
void Run_SetFrameNumber(int64_t frame);
int64_t Run_GetFrameNumber();
// Set while a rollback session runs: destroying a managed instance then only
// marks it, stamped with the frame number.
void Run_SetRollbackActive(bool active);
bool Run_IsRollbackActive();
// Managed instances destroyed in a frame below this one are removed (-1: none).
void Run_SetConfirmedFrame(int64_t frame);
int64_t Run_GetConfirmedFrame();

// The frame callback: when installed, the frame body hands the frame to it
// (with the address of the context word the runner keeps for it) instead of
// running input, step, draw and collection itself.
using RunFrameCallback = void (*)(int32_t* context);
void Run_SetFrameCallback(RunFrameCallback callback);
RunFrameCallback Run_GetFrameCallback();
int32_t* Run_GetFrameCallbackContext();

// The pieces of the frame body, for a frame callback to run in its own order.
// Delta time, an empty collector timing bar and all render states re-sent (a
// pending game load is left to the normal frame body).
void Run_BeginFrameBody(int32_t* context);
// The input update and the pause events.
void Run_InputStep(int32_t* context);
// One game step with all its phases.
void Run_StepCallback(int32_t* context);
// The draw pass.
void Run_DrawStep(int32_t* context);
// One collector step, unless a room change is pending.
void Run_CollectStep(int32_t* context);
// Acts on a pending room change now; true when the game has ended.
bool Run_SwitchStep(int32_t* context);
