// What the runtime core reads of the rooms and the current room.
#pragma once
#include <cstdint>

class CObjectBase;

// The current room's layer-system and camera-system root objects, which the
// collector treats as roots; null when no room is current or it has none.
CObjectBase* Room_GetLayerRoot();
CObjectBase* Room_GetCameraRoot();

// The current room's index, -1 before the first room starts.
int32_t Room_GetCurrentIndex();
// The room's name, "<undefined>" when no room has that index.
const char* Room_GetName(int32_t index);

// The room table and the room order.
bool Room_Exists(int32_t index);
int32_t Room_First();
int32_t Room_Last();
// The room after (before) the room in the order; -1 when the order has fewer
// than 2 rooms.
int32_t Room_Next(int32_t room);
int32_t Room_Previous(int32_t room);
