// Stands in until rooms exist: no room is current.
#include "Room/Room_Instances.h"

bool Room_HasCurrent() { return false; }
CInstance* Room_FirstActiveInstance() { return nullptr; }
CInstance* Room_NextActiveInstance(const CInstance*) { return nullptr; }
