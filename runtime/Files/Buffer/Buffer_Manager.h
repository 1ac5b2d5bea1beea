// Buffer bookkeeping read outside the buffer subsystem.
#pragma once
#include <cstdint>

// Slots in the buffer handle table (the bound every buffer lookup checks).
extern int32_t Buffer_TableSize;

class Mutex;
// The frame lock, made when the buffer built-ins are registered; the frame
// body runs inside it.
extern Mutex* g_pBufferMutex;
