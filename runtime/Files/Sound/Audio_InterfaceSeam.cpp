// Stands in until audio exists: there is nothing to start.
#include "Sound/Audio_Interface.h"

void Audio_InitInterface() {}

#include "Run/Run_Services.h"

// Stands in until audio exists: no status event to post.
void Audio_PostSystemStatus() {}

#include "Run/Run_RoomServices.h"

// Stands in until audio exists: nothing plays.
void Audio_StopAll(bool) {}
