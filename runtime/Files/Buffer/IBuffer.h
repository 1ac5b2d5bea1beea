// The binary buffer: a block of bytes with a read/write position, a size, a
// used size (the highest offset written, never above the size), an alignment
// for typed access and one of five behaviours at its end (fixed, grow, wrap,
// fast, vertex). Multi-byte values are little-endian. A wrap buffer of size
// 0 has no room and answers as a fixed buffer of size 0 everywhere. No
// buffer ever holds more than 2^31 - 1 bytes: an access that would need more
// fails as one that does not fit.
//
// Write status codes: 0 done, -1 unknown data type (or no text), -2 does not
// fit, -4 only buffer_u8 is taken. A failed read leaves -3 in its result.
#pragma once
#include "Code/Code_MainSerialise.h"
#include "Base/Code_Value.h"

#include <cstdint>

enum BufferType : int32_t {
    BUFFER_FIXED = 0,
    BUFFER_GROW = 1,
    BUFFER_WRAP = 2,
    BUFFER_FAST = 3,
    BUFFER_VBUFFER = 4,
};

enum BufferDataType : int32_t {
    BUFFER_U8 = 1,
    BUFFER_S8 = 2,
    BUFFER_U16 = 3,
    BUFFER_S16 = 4,
    BUFFER_U32 = 5,
    BUFFER_S32 = 6,
    BUFFER_F16 = 7,
    BUFFER_F32 = 8,
    BUFFER_F64 = 9,
    BUFFER_BOOL = 10,
    BUFFER_STRING = 11,
    BUFFER_U64 = 12,
    BUFFER_TEXT = 13,
};

constexpr int32_t BUFFER_WRITE_OK = 0;
constexpr int32_t BUFFER_WRITE_BAD_TYPE = -1;
constexpr int32_t BUFFER_WRITE_NO_ROOM = -2;
constexpr int32_t BUFFER_READ_OUTSIDE = -3;
constexpr int32_t BUFFER_WRITE_U8_ONLY = -4;
constexpr int64_t BUFFER_MAX_SIZE = 0x7FFFFFFF;

// Width of a data type in bytes: 0 for strings, texts and unknown types.
int32_t Buffer_SizeOf(int32_t dataType);
// IEEE 754 binary16 of a float (round half away from zero at the first
// dropped bit) and back.
uint16_t Buffer_FloatToHalf(float value);
double Buffer_HalfToDouble(uint16_t half);
// Alignment rounded up to a power of two from 1 to 512.
int32_t Buffer_RoundAlignment(int32_t alignment);

class IBuffer {
public:
    // A zero-filled block of size bytes (a negative size counts as 0).
    IBuffer(int32_t size, int32_t type, int32_t alignment);
    // An empty grow buffer: no block, size 0, alignment 1.
    IBuffer();
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // Uses the caller's memory as it is (not realigned); with owns set the
    // buffer frees it (MemoryManager::Free).
    void InitFromMemory(void* memory, int32_t size, int32_t type, int32_t alignment, bool owns);

    // ---- typed access (Write and Read align the position first)
    virtual int32_t Write(int32_t dataType, RValue* value);
    virtual int32_t WriteArray(int32_t dataType, const uint8_t* data, int32_t count);
    virtual int32_t Read(int32_t dataType, RValue* result);
    // base 0 start, 1 relative, 2 end (a positive offset counts back); the
    // new position.
    virtual int32_t Seek(int32_t base, int32_t offset);
    virtual void Peek(int32_t offset, int32_t dataType, RValue* result);
    virtual void Poke(int32_t offset, int32_t dataType, RValue* value);

    // ---- files (IBufferFiles.cpp)
    // Writes the used-size range as the whole save-area file; true when written.
    virtual bool Save(const char* name, int32_t offset, int32_t size);
    // Places the file's bytes (save area first, then the bundle) at the
    // offset, growing a grow buffer; false for a missing file or a web name.
    virtual bool Load(const char* name, int32_t sourceOffset, int32_t size, int32_t destinationOffset);

    // ---- ranges of bytes (IBufferTransform.cpp)
    virtual void Base64Encode(RValue* result, int32_t offset, int32_t size);
    virtual bool Base64Decode(const char* text, int32_t offset, int32_t size);
    virtual void MD5(RValue* result, int32_t offset, int32_t size);
    virtual void SHA1(RValue* result, int32_t offset, int32_t size);
    virtual void CRC32(RValue* result, int32_t offset, int32_t size);
    // False, changing nothing, for a negative size.
    virtual bool Resize(int32_t newSize);
    virtual void CopyTo(int32_t sourceOffset, int32_t size, IBuffer* destination, int32_t destinationOffset);
    virtual void Fill(int32_t offset, int32_t size, int32_t dataType, RValue* value, int32_t stride, bool zeroGaps);
    virtual void GetSurface(int32_t surface);
    virtual void SetSurface(int32_t surface, int32_t offset);
    // A new block (MemoryManager) holding a zlib stream of the used-size
    // range; null for an empty range or a zlib failure.
    virtual uint8_t* Compress(int32_t offset, int32_t size, int32_t* outLength);
    // A new block with the inflated used bytes; null and 0 on failure.
    virtual uint8_t* Decompress(int32_t* outLength);

    // ---- raw access (no alignment, no data types)
    int32_t WriteBytes(const void* data, int32_t elementSize, int32_t count);
    int32_t ReadBytes(void* data, int32_t elementSize, int32_t count);
    // A type-11 value at the aligned position; null is written as "\x04".
    int32_t WriteString(const char* text);
    // A new managed copy of the type-11 value read, or null.
    char* ReadString();

    // Copies size bytes (negative: the source size) of the source from
    // sourceOffset to destinationOffset; the offset after the copy or -1.
    static int32_t CopyMemoryToBuffer(IBuffer* buffer, const uint8_t* source, int32_t sourceSize, int32_t sourceOffset,
                                      int32_t size, int32_t destinationOffset, bool grow, bool wrapDestination,
                                      bool wrapSource);
    static int32_t CopyMemoryToMemory(uint8_t* destination, int32_t destinationSize, const uint8_t* source,
                                      int32_t sourceSize, int32_t sourceOffset, int32_t size,
                                      int32_t destinationOffset, bool wrapDestination, bool wrapSource);

    // used size = min(max(used size, end), size)
    void NoteUsed(int64_t end);
    // A wrap buffer with room (a size-0 wrap buffer behaves as fixed).
    bool Wraps() const { return m_Type == BUFFER_WRAP && m_Size > 0; }

    uint8_t* m_pBlock = nullptr;
    uint32_t m_AllocSize = 0;
    uint8_t* m_pData = nullptr;
    int32_t m_Size = 0;
    int32_t m_Alignment = 1;
    int32_t m_Type = BUFFER_GROW;
    int32_t m_Position = 0;
    int32_t m_UsedSize = 0;
    int32_t m_AlignmentBase = 0;
    RValue m_Scratch;
    bool m_Owns = true;
    int32_t m_RefCount = 0;

protected:
    // Aligns the position (and wraps it in a wrap buffer).
    void AlignPosition();
    // Stores n bytes at the offset, wrapping to 0 in a wrap buffer.
    void StoreWrapped(int64_t offset, const uint8_t* bytes, int64_t n);
};

// Fixed, grow, wrap and vertex buffers.
class CBuffer : public IBuffer {
public:
    using IBuffer::IBuffer;
    ~CBuffer() override = default;
};

// Single bytes only: no alignment, wrap or growth.
class CFastBuffer : public IBuffer {
public:
    using IBuffer::IBuffer;
    ~CFastBuffer() override = default;
    int32_t Write(int32_t dataType, RValue* value) override;
    int32_t Read(int32_t dataType, RValue* result) override;
    void Peek(int32_t offset, int32_t dataType, RValue* result) override;
    void Poke(int32_t offset, int32_t dataType, RValue* value) override;
};

// Serialised values written into a buffer through its typed writes.
class BufferValueWriter final : public ValueWriter {
public:
    explicit BufferValueWriter(IBuffer* buffer) : m_buffer(buffer) {}
    void WriteU32(uint32_t value) override;
    void WriteS32(int32_t value) override;
    void WriteF64(double value) override;
    void WriteU64(uint64_t value) override;
    void WriteString(const char* text) override;
    // Any write so far failed (did not fit).
    bool Failed() const { return m_failed; }

private:
    void Put(int32_t dataType, RValue* value);
    IBuffer* m_buffer;
    bool m_failed = false;
};

// Serialised values read from a buffer's position through its typed reads.
class BufferValueReader final : public ValueReader {
public:
    explicit BufferValueReader(IBuffer* buffer) : m_buffer(buffer) {}
    uint64_t Remaining() const override;
    bool ReadU32(uint32_t* value) override;
    bool ReadS32(int32_t* value) override;
    bool ReadF64(double* value) override;
    bool ReadU64(uint64_t* value) override;
    char* ReadString() override;

private:
    bool Get(int32_t dataType, RValue* out);
    IBuffer* m_buffer;
};
