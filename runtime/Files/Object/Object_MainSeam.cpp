// Stands in until objects exist: there are none to reset or ready.
#include "Object/Object_Main.h"

void Object_ResetAll() {}
bool Object_Prepare() { return true; }
