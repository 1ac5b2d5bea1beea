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
// The first and the last room index of the room order (-1 when it is empty).
int32_t Room_GetFirstInOrder();
int32_t Room_GetLastInOrder();
// Requests a change to the room with the transition kind; an index that is
// no room raises "Unexisting room number: " and ends the game.
void Room_RequestChange(int32_t room, int32_t transition);
