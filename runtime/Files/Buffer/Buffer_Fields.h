// Packed little-endian fields written at a buffer's position, which moves past
// them (the host is little-endian; no alignment, unlike the typed writes of
// IBuffer::Write). The debugger link's replies and the rollback state blocks
// are written through these.
#pragma once
#include <cstdint>

class IBuffer;

// A grow buffer grows to the exact end of each write; records of many small
// fields double its block ahead of them instead. Other buffers are left as
// they are.
void Buffer_Reserve(IBuffer* buffer, int64_t bytes);

void Buffer_PutU8(IBuffer* buffer, uint8_t value);
void Buffer_PutU16(IBuffer* buffer, uint16_t value);
void Buffer_PutS16(IBuffer* buffer, int16_t value);
void Buffer_PutU32(IBuffer* buffer, uint32_t value);
void Buffer_PutS32(IBuffer* buffer, int32_t value);
void Buffer_PutU64(IBuffer* buffer, uint64_t value);
void Buffer_PutF32(IBuffer* buffer, float value);
void Buffer_PutF64(IBuffer* buffer, double value);
