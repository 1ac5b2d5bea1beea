// Stands in until buffers exist: the table is empty.
#include "Buffer/Buffer_Manager.h"

int32_t Buffer_TableSize = 0;

// Stands in until buffers exist: there is none to delete.
void Buffer_Delete(int32_t) {}
Mutex* g_pBufferMutex = nullptr;
