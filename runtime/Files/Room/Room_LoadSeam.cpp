// Stands in until rooms and cameras exist: nothing to reset, order or ready.
#include "Room/Room_Load.h"

void Room_ResetAll() {}
bool Room_LoadOrder(const uint8_t*, int32_t) { return true; }
void Room_SetLastInstanceId(int32_t) {}
void Room_SetLastTileId(int32_t) {}
bool Room_Prepare() { return true; }
void Camera_ResetAll() {}
int32_t Camera_CreateDefault() { return 0; }
void Game_Prepare() {}
