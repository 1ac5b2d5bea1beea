// Stands in until buffers exist: the table is empty.
#include "Buffer/Buffer_Manager.h"

int32_t Buffer_TableSize = 0;

Mutex* g_pBufferMutex = nullptr;
