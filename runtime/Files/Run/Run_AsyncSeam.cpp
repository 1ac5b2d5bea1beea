// Stands in until asynchronous events are delivered: no map is current.
#include "Run/Run_Async.h"

int32_t g_AsyncLoadMapIndex = -1;
