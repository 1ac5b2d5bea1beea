// Stands in until physics exists: there is no library to hook.
#include "Physics/PhysicsWorld_Class.h"

void Physics_SetAssertHandler(bool) {}
