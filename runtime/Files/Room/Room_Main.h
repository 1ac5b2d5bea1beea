// What the runtime core reads of the current room.
#pragma once

class CObjectBase;

// The current room's layer-system and camera-system root objects, which the
// collector treats as roots; null when no room is current or it has none.
CObjectBase* Room_GetLayerRoot();
CObjectBase* Room_GetCameraRoot();
