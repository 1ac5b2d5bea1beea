// Stands in for the frame driver until it is built: a frame runs no frame
// body; under the frame lock it only acts on a request to end the game (and
// on -exit, which ends every frame), so that the main loop runs and can end.
#include "Run/Run_Main.h"
#include "Run/Run_StartUp.h"

#include "Buffer/Buffer_Manager.h"
#include "JobManager.h"
#include "Room/Room_Class.h"

int32_t Run_MainLoopFrame() {
    if (g_pBufferMutex != nullptr) g_pBufferMutex->Lock();
    if (g_RunnerOptions.exitGameFile != nullptr) NewRoom = -400;
    const bool ended = NewRoom == -100 || NewRoom == -400;
    if (ended) GameRunning = false;
    else NewRoom = -1;  // no rooms to switch to yet
    if (g_pBufferMutex != nullptr) g_pBufferMutex->Unlock();
    return ended ? 60 : static_cast<int32_t>(FrameClock_GetFPS());
}
