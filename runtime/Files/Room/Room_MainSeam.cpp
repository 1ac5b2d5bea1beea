// Stands in until rooms exist: no room is current.
#include "Room/Room_Main.h"

CObjectBase* Room_GetLayerRoot() { return nullptr; }
CObjectBase* Room_GetCameraRoot() { return nullptr; }
