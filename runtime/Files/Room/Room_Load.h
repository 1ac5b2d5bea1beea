// Rooms, cameras and the run state as the game data loader sets them up.
#pragma once
#include <cstdint>

// Deletes every room and empties the room table (start of every chunk pass).
void Room_ResetAll();
// Reads the room order from the header body; an empty list clears it.
// The loader has checked that the list lies inside the body.
bool Room_LoadOrder(const uint8_t* headerBody, int32_t version);
// The counters new instances and tiles take their ids from.
void Room_SetLastInstanceId(int32_t id);
void Room_SetLastTileId(int32_t id);
// Readies the rooms before the first one starts; always succeeds.
bool Room_Prepare();
// Deletes every camera; makes the default camera and returns its id.
void Camera_ResetAll();
int32_t Camera_CreateDefault();
// Game-wide preparation before the first room: the options' draw colour
// becomes the current one and the run state is reset (Run_ResetRunState).
void Game_Prepare();
