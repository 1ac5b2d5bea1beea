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
