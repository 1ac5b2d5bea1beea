// The growable little-endian memory stream: the binary form behind the
// data-structure texts (as upper-case hexadecimal) and zlib inflation of
// length-prefixed blocks. One cursor serves reads and writes; writers treat
// it as the end of the content, readers the capacity. Every access stays
// inside the block: bytes a read would take past the end count as zero.
#pragma once
#include <cstdint>

class CStream {
public:
    explicit CStream(int32_t initialCapacity = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // A view of someone else's bytes; the stream never frees or grows them
    // (a write that does not fit writes nothing).
    void Borrow(uint8_t* data, int64_t capacity);

    int32_t GetCapacity() const { return static_cast<int32_t>(m_capacity); }
    int64_t GetPosition() const { return m_position; }
    uint8_t* GetData() const { return m_data; }

    // The count written (0 for null, a count below 1 or a failed growth).
    int32_t WriteBytes(const void* source, int32_t count);
    // The count read: min(count, capacity - position), 0 when that is below 1.
    int32_t ReadBytes(void* destination, int32_t count);
    // whence 0 from the start, 1 relative, 2 from the capacity; no clamping.
    int64_t Seek(int32_t offset, int whence);

    void WriteInteger(int32_t value);
    void WriteLong(int64_t value);
    void WriteReal(double value);
    // A 32-bit length, then the text's bytes (nothing more for null or "").
    void WriteString(const char* text);

    // At or past the capacity: 0 and the position stays.
    int32_t ReadInteger();
    int64_t ReadLong();
    double ReadReal();
    // A new zero-terminated block (MemoryManager::Free) or null for length 0.
    void ReadString(char** out);

    // 2 x position upper-case hexadecimal digits in a new block; null when
    // nothing was written.
    void ToHexString(char** out) const;
    // Replaces the content with the bytes of the leading pairs of hexadecimal
    // digits; an empty text changes nothing.
    void FromHexString(const char* text);

    // Grows so that count more bytes fit at the position; false when it cannot.
    bool Reserve(int64_t count);

private:
    // The bytes at the position (zero past the end); the position moves
    // only when the first byte lies inside.
    bool Gather(uint8_t* out, int32_t count);
    void Put(const uint8_t* bytes, int32_t count);

    bool m_borrowed = false;
    int64_t m_capacity = 0;
    int64_t m_position = 0;
    uint8_t* m_data = nullptr;
};

// Inflates the length-prefixed zlib block at the source's position (the
// whole block from byte 0 when the length is 0 or the position is at the
// end) into a new stream at position 0; null when the data do not inflate
// whole or the length runs past the block.
CStream* ZDecompressStream(CStream* source);
// Inflates from the source's position to its capacity, appending to the
// destination; zlib's status (0 on success, -3 for data that end early).
int CStream_Inflate(CStream* source, CStream* destination);
