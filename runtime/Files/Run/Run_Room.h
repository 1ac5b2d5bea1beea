// Room switching: room end and room start, game start before the first room
// and game end, and the persistent instances carried between rooms.
#pragma once
#include <cstdint>

#include "Room/Room_Persistent.h"

class CInstance;

// Run_RoomSwitch (Run_Main.h) acts on NewRoom after a frame.
// Builds (or returns to) the room and runs its start: creation events and
// code, Game Start when starting the game, Room Start.
void Run_RoomStart(int32_t roomIndex, bool starting);
// Ends the current room: Room End (and Game End when ending), persistent
// instances set aside with their layer names, the room deleted or kept.
void Run_RoomEnd(bool ending);
// Switches at once (the rollback layer's switch).
void Run_GotoRoomNow(int32_t roomIndex);

