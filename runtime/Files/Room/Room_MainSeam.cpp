// Stands in until rooms exist: no room is current and no room has a name.
#include "Room/Room_Main.h"

CObjectBase* Room_GetLayerRoot() { return nullptr; }
CObjectBase* Room_GetCameraRoot() { return nullptr; }
int32_t Room_GetCurrentIndex() { return -1; }
const char* Room_GetName(int32_t) { return "<undefined>"; }
