// Values serialised into bytes and read back: the kind word, then the payload
// by kind (a number or bool as f64, a string as its text, an array as its
// length and each element in turn, a pointer, int64 or reference as u64, an
// int32 as s32). All little-endian.
#pragma once
#include <cstdint>

struct RValue;

// Where serialised values are written.
class ValueWriter {
public:
    virtual ~ValueWriter() = default;
    virtual void WriteU32(uint32_t value) = 0;
    virtual void WriteS32(int32_t value) = 0;
    virtual void WriteF64(double value) = 0;
    virtual void WriteU64(uint64_t value) = 0;
    // The text and its terminating zero.
    virtual void WriteString(const char* text) = 0;
};

// Where serialised values are read from; every read fails, reading nothing,
// when too few bytes remain.
class ValueReader {
public:
    virtual ~ValueReader() = default;
    virtual uint64_t Remaining() const = 0;
    virtual bool ReadU32(uint32_t* value) = 0;
    virtual bool ReadS32(int32_t* value) = 0;
    virtual bool ReadF64(double* value) = 0;
    virtual bool ReadU64(uint64_t* value) = 0;
    // A managed copy of the text up to its terminating zero (freed with
    // MemoryManager::Free); null when no terminated text remains.
    virtual char* ReadString() = 0;
};

// A growable block of bytes.
class ByteWriter final : public ValueWriter {
public:
    ByteWriter() = default;
    ~ByteWriter() override;
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    void WriteU32(uint32_t value) override;
    void WriteS32(int32_t value) override;
    void WriteF64(double value) override;
    void WriteU64(uint64_t value) override;
    void WriteString(const char* text) override;
    void WriteBytes(const void* bytes, uint32_t count);

    const uint8_t* Data() const { return m_data; }
    uint32_t Size() const { return m_size; }

private:
    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
};

// Reads from bytes the caller keeps alive.
class ByteReader final : public ValueReader {
public:
    ByteReader(const uint8_t* data, uint32_t size) : m_data(data), m_size(size) {}

    uint64_t Remaining() const override { return m_size - m_position; }
    bool ReadU32(uint32_t* value) override;
    bool ReadS32(int32_t* value) override;
    bool ReadF64(double* value) override;
    bool ReadU64(uint64_t* value) override;
    char* ReadString() override;
    uint32_t Position() const { return m_position; }

private:
    bool Take(void* out, uint32_t count);

    const uint8_t* m_data;
    uint32_t m_size;
    uint32_t m_position = 0;
};

// Arrays nested deeper than this are not written or read.
constexpr int32_t SERIALISE_MAX_DEPTH = 256;

// Writes the value. An array nested deeper than the limit is written as undefined.
void RValue_Serialise(const RValue* value, ValueWriter* writer);
// Reads a value into value (its payload is cleared, not released; its flags
// word is kept). False
// when the bytes are damaged (an unknown kind, a length or nesting that
// cannot fit what remains, a text without its terminator); the value is then
// undefined.
bool RValue_Deserialise(RValue* value, ValueReader* reader);
