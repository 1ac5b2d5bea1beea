// The buffer table: every buffer scripts and the engine hold by index, the
// buffer references scripts see (kind 15, type 0x08000001), and the
// registrar of the buffer built-ins. Buffers are created, used and deleted on
// the main thread; the lock "Buffer_Alloc" guards slot reservation, table
// growth and deletion.
#pragma once
#include <cstdint>

class IBuffer;
class Mutex;
struct RValue;

// Slots in the buffer table (the bound every buffer lookup checks).
extern int32_t Buffer_TableSize;
// The frame lock, made when the buffer built-ins are registered; the frame
// body runs inside it. The buffer code does not take it.
extern Mutex* g_pBufferMutex;

// The buffer at the index; null outside the table or for a free slot.
IBuffer* Buffer_Get(int32_t index);
// A new buffer of that size, type (0 to 4) and alignment; answers its index.
// Another type raises "Unknown buffer type, ..." and frees the slot.
int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment);
// A buffer over the memory (owned when owns is set); a fast buffer copies it
// instead (its position ends at the size). The used size is the size.
int32_t Buffer_CreateFromMemory(void* memory, int32_t size, bool owns, int32_t type, int32_t alignment);
// Stores an engine-built buffer in a free slot; answers its index.
int32_t Buffer_Adopt(IBuffer* buffer);
// Destroys the buffer of that id (its pending-load count is not consulted);
// nothing for an id that names none.
void Buffer_Delete(int32_t index);
// buffer_u8 bytes or one typed value at the buffer's position; an index that
// names no buffer raises "Illegal Buffer Index %d" and gives -1.
int32_t Buffer_WriteBytes(int32_t index, const uint8_t* bytes, int32_t count);
int32_t Buffer_WriteValue(int32_t index, int32_t dataType, RValue* value);
// Live buffers; the highest live index (-1 for none) and the table length.
int32_t Buffer_CountActive(int32_t* highest, int32_t* length);
// A buffer reference value of the index.
void Buffer_MakeReference(RValue* out, int32_t index);
// Destroys every buffer and frees the table (shutdown).
void Buffer_FreeAll();
// Deferred saves and loads (Buffer_ManagerFiles.cpp): a request id, or -1
// (inside an open group the request is made at its end).
int32_t Buffer_SaveAsync(int32_t index, const char* name, int32_t offset, int32_t size, bool grouped);
int32_t Buffer_LoadAsync(int32_t index, const char* name, int32_t offset, int32_t size, bool grouped);
bool Buffer_InAsyncGroup();
// Performs the deferred saves still on the pending list (the end of the game).
void Buffer_PerformPendingSaves();
// Drops the group state and what it collected.
void Buffer_ResetAsyncGroup();
// Registers the 42 buffer built-ins and makes the two locks.
void Buffer_InitFunctions();
