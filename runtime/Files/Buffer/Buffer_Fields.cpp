/*
 * Writes fixed-size values as raw host bytes at a buffer's position; each typed writer passes
 * through one template that makes room first.
 */
#include "Buffer/Buffer_Fields.h"

#include "Buffer/IBuffer.h"

void Buffer_Reserve(IBuffer* buffer, int64_t bytes) {
    if (buffer->m_Type != BUFFER_GROW) return;
    const int64_t end = static_cast<int64_t>(buffer->m_Position > 0 ? buffer->m_Position : 0) + bytes;
    if (end <= buffer->m_Size) return;
    // Doubling starts from at least 64: size 100, position 90 and 20 more bytes give end 110, so
    // the block grows to 200.
    int64_t size = buffer->m_Size > 64 ? buffer->m_Size : 64;
    while (size < end) size *= 2;
    // When doubling overshoots the limit, the exact end is tried instead; if that is too large as
    // well, the block keeps its size.
    if (size > BUFFER_MAX_SIZE) size = end;
    if (size <= BUFFER_MAX_SIZE) buffer->Resize(static_cast<int32_t>(size));
}

namespace {
template <class T>
void Put(IBuffer* buffer, T value) {
    Buffer_Reserve(buffer, sizeof value);
    buffer->WriteBytes(&value, 1, static_cast<int32_t>(sizeof value));
}
}  // namespace

void Buffer_PutU8(IBuffer* buffer, uint8_t value) { Put(buffer, value); }
void Buffer_PutU16(IBuffer* buffer, uint16_t value) { Put(buffer, value); }
void Buffer_PutS16(IBuffer* buffer, int16_t value) { Put(buffer, value); }
void Buffer_PutU32(IBuffer* buffer, uint32_t value) { Put(buffer, value); }
void Buffer_PutS32(IBuffer* buffer, int32_t value) { Put(buffer, value); }
void Buffer_PutU64(IBuffer* buffer, uint64_t value) { Put(buffer, value); }
void Buffer_PutF32(IBuffer* buffer, float value) { Put(buffer, value); }
void Buffer_PutF64(IBuffer* buffer, double value) { Put(buffer, value); }
