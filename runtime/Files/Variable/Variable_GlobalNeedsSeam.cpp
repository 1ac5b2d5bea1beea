// Services the global built-in variables read from subsystems that are not
// built yet.
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Main.h"

// Stands in until the room order is read: it is empty.
int32_t Room_GetFirstInOrder() { return -1; }
int32_t Room_GetLastInOrder() { return -1; }
// Stands in until room changes exist: the request is recorded as it stands.
void Room_RequestChange(int32_t room, int32_t) {
    if (NewRoom != -100 && NewRoom != -400) NewRoom = room;
}
// Stands in until the main loop measures its frame rate: the clock's rate.
int32_t Run_GetFrameRate() { return static_cast<int32_t>(FrameClock_GetFPS()); }
float Run_GetFrameRateReal() { return static_cast<float>(FrameClock_GetFPS()); }
