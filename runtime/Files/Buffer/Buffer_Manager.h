// Buffer bookkeeping read outside the buffer subsystem.
#pragma once
#include <cstdint>

// Slots in the buffer handle table (the bound every buffer lookup checks).
extern int32_t Buffer_TableSize;

// Deletes the buffer of that id; nothing for an id that names none.
void Buffer_Delete(int32_t id);
class Mutex;
// The frame lock, made when the buffer built-ins are registered; the frame
// body runs inside it.
extern Mutex* g_pBufferMutex;
