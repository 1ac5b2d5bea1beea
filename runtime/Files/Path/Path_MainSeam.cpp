// Stands in until paths exist: the table is always empty.
#include "Path/Path_Main.h"

void Path_ResetAll() {}
void Path_FreeAll() {}
