// The debugger protocol: a checked reader over request bytes, reply writers,
// and the opaque identities that stand for structs, arrays and code.
#pragma once
#include "Buffer/Buffer_Fields.h"

#include <cstdint>

class IBuffer;
class CObjectBase;
struct RValue;
struct RValueArray;

constexpr uint32_t DEBUG_MAGIC = 0xBE11C0DEu;
constexpr uint32_t DEBUG_MISSING = 0xFFFFFFFFu;

// Reads little-endian fields; every read is checked against the bytes that
// remain, and the first failed read makes the reader fail for good.
class DebugReader {
public:
    DebugReader(const uint8_t* bytes, int32_t size, int32_t at) : m_bytes(bytes), m_size(size), m_at(at) {}
    bool U32(uint32_t* out);
    bool S32(int32_t* out);
    bool U64(uint64_t* out);
    bool F64(double* out);
    // n bytes in place.
    bool Bytes(uint32_t n, const uint8_t** out);
    // A text: u32 n (length + 1), then n bytes; the text ends at its length
    // (the sender's NUL is not trusted). A new block the caller frees.
    bool Text(char** out);
    // A count whose entries take at least entrySize bytes each: false when
    // the bytes left cannot hold that many.
    bool Count(uint32_t* out, uint32_t entrySize);
    bool Ok() const { return m_ok; }
    int32_t Remaining() const { return m_size - m_at; }
    int32_t Position() const { return m_at; }

private:
    bool Take(uint32_t n, const uint8_t** out);
    const uint8_t* m_bytes;
    int32_t m_size;
    int32_t m_at;
    bool m_ok = true;
};

// Reply fields are written with the buffer field writers (Buffer/Buffer_Fields.h).
// Text: u32 length + 1, the bytes, NUL; null writes "<null>".
void Debug_WriteString(IBuffer* reply, const char* text);
// Writes a placeholder u32 and answers its offset; Patch writes it later.
int32_t Debug_Placeholder(IBuffer* reply);
void Debug_Patch(IBuffer* reply, int32_t offset, uint32_t value);
// One value: kind word then its payload; no memory address is written.
void Debug_WriteValue(IBuffer* reply, const RValue* value);

// Struct identities: the object table handle (low 32 bits) and the object's
// creation stamp (high 32 bits). Resolve answers null unless that handle holds
// a live object of that stamp whose type word is below 30.
uint64_t Debug_StructIdentity(const CObjectBase* object);
CObjectBase* Debug_ResolveStruct(uint64_t identity);
// Array identities: the entry number (1 on) in this connection's table, which
// holds each array alive until the debugger leaves.
uint64_t Debug_ArrayIdentity(RValueArray* array);
RValueArray* Debug_ResolveArray(uint64_t identity);
void Debug_ReleaseArrays();

// Code identities: a number per bytecode block (1 on, high 32 bits) with the
// byte offset in the low 32 bits. Resolve answers the address of an
// instruction start inside a live block, else null.
uint64_t Debug_CodeIdentity(const uint8_t* bytecode);
uint8_t* Debug_ResolveCode(uint64_t identity);
