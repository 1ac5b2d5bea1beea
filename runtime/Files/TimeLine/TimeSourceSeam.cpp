// Stands in until time sources exist: none is alive.
#include "TimeLine/TimeSource.h"

bool TimeSource_Exists(int32_t) { return false; }
