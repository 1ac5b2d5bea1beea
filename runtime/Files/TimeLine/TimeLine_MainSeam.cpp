// Stands in until time lines exist: there are none to reset or ready.
#include "TimeLine/TimeLine_Main.h"

void TimeLine_ResetAll() {}
bool TimeLine_Prepare() { return true; }
void TimeLine_FreeAll() {}
