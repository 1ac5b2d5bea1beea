// The room's own list operations, which the room and the runner's room
// change use; CRoom's layout is in Room_Types.h.
#pragma once
#include "Room/Room_Types.h"

// Links the instance at the end of the list.
void RoomInstanceList_Append(RoomInstanceList* list, CInstance* instance);
// Links the instance at the front of the list.
void RoomInstanceList_Prepend(RoomInstanceList* list, CInstance* instance);
// Takes the instance out of the list.
void RoomInstanceList_Unlink(RoomInstanceList* list, CInstance* instance);
