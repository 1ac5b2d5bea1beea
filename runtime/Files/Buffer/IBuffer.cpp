// The buffer object: construction, typed and raw access, growth and wrap,
// the copy helpers and the fast buffer's single-byte forms.
//
// Sections: widths, half precision and alignment; values to bytes and back;
// construction; typed access; raw access; copy helpers; fast buffers;
// value serialisation.
#include "Buffer/IBuffer.h"

#include "Buffer/IBufferInternal.h"

#include "Code/Code_FunctionArgs.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainConvert.h"
#include "MemoryManager.h"
#include "Base/Function_Result.h"

#include <cstring>

// ---- widths, half precision and alignment

int32_t Buffer_SizeOf(int32_t dataType) {
    // Indexed by the data type itself, so the order must follow BufferDataType. Index 11 (string)
    // holds 0, and type 13 (text) lies outside the table and also gives 0; callers treat 0 as
    // having no fixed width.
    static const int32_t kWidths[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8};
    return dataType >= 1 && dataType <= 12 ? kWidths[dataType] : 0;
}

// Rebiases the exponent from 127 to 15 (a difference of 112) and cuts the fraction from 23 bits to
// 10. For 1.0f, e is 127 and m is 0, so the result is 15 << 10 = 0x3C00.
uint16_t Buffer_FloatToHalf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int32_t e = static_cast<int32_t>((bits >> 23) & 0xFF);
    const uint32_t m = bits & 0x7FFFFFu;
    // Rounds half away from zero at the first dropped bit.
    const uint32_t mr = (m & 0x1000u) != 0 ? m + 0x2000u : m;
    if (e == 0xFF && (m & 0x400000u) != 0) return static_cast<uint16_t>(sign | 0x7E00u);
    // An exponent field of 143 means a magnitude of at least 2^16 = 65536, beyond the largest
    // finite half, so the result is infinity with the sign kept.
    if (e >= 143) return static_cast<uint16_t>(sign | 0x7C00u);
    // Below 2^-14 a half has no implicit leading one, so the one is put into the fraction and
    // shifted down with it. For 2^-15, e is 112 and shift is 14: 0x800000 >> 14 = 0x200, which is
    // 512 units of 2^-24.
    if (e < 113) {
        const int shift = 113 - e + 13;
        // Added, not or-ed: a rounding carry into bit 23 doubles the value.
        const uint32_t full = mr + 0x800000u;
        // Very small inputs give shifts of up to 126, and shifting a 32-bit value by 32 or more is
        // undefined in C++, so those become a signed zero explicitly.
        return static_cast<uint16_t>(sign | (shift >= 32 ? 0u : full >> shift));
    }
    // Rounding carried out of the fraction, so the exponent goes up by one and the fraction
    // becomes 0. For 65520, e is 142 and m is 0x7FF000; mr becomes 0x801000 and the exponent 142 -
    // 111 = 31, which is infinity.
    if ((mr & 0x800000u) != 0) return static_cast<uint16_t>(sign | static_cast<uint32_t>(e - 111) << 10);
    return static_cast<uint16_t>(sign | static_cast<uint32_t>(e - 112) << 10 | mr >> 13);
}

double Buffer_HalfToDouble(uint16_t half) {
    const uint32_t sign = (half & 0x8000u) << 16;
    const uint32_t e = (half >> 10) & 31;
    const uint32_t f = half & 0x3FFu;
    if (e == 0) {
        if (f == 0) return sign != 0 ? -0.0 : 0.0;
        // With a zero exponent field the fraction counts units of 2^-24, and 16777216 is 2^24. The
        // smallest non-zero half, f = 1, is 1/16777216.
        const double sub = static_cast<double>(f) / 16777216.0;
        return sign != 0 ? -sub : sub;
    }
    uint32_t bits;
    // Infinity and NaN need the all-ones float exponent; adding 112 as for ordinary numbers would
    // give 143 and turn infinity into 65536.
    if (e == 31) bits = sign | 0x7F800000u | f << 13;
    else bits = sign | (e + 112) << 23 | f << 13;
    float out;
    std::memcpy(&out, &bits, 4);
    return static_cast<double>(out);
}

// The power of two matters: the constructor and Resize align addresses with a mask of alignment -
// 1. Examples: 0 gives 1, 3 gives 4, 256 stays 256 and 257 gives 512.
int32_t Buffer_RoundAlignment(int32_t alignment) {
    if (alignment <= 1) return 1;
    if (alignment > 256) return 512;
    int32_t a = 1;
    while (a < alignment) a <<= 1;
    return a;
}

namespace {

int64_t Mod(int64_t value, int64_t size) { return Buffer_Mod(value, size); }

// ---- values to bytes and back

void PutLE(uint8_t* out, uint64_t value, int n) {
    // Shifting instead of copying memory makes the byte order independent of the host: 0x1234 with
    // n = 2 is stored as 34 12. Bytes of the value above n are dropped.
    for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t GetLE(const uint8_t* in, int n) {
    uint64_t value = 0;
    for (int i = n - 1; i >= 0; --i) value = value << 8 | in[i];
    return value;
}

}  // namespace

// Fixed-width values are built in out->small, while strings and texts are not copied: out->bytes
// then points at the value's own characters. The result must therefore be used while the value is
// still alive and unchanged, and the struct must not be copied, as bytes may point into it.
bool Buffer_EncodeValue(int32_t dataType, RValue* value, BufferEncoded* out, bool signedIntegers) {
    out->bytes = out->small;
    switch (dataType) {
        case BUFFER_U8:
        case BUFFER_S8:
            // Both byte types keep the low eight bits, so 300 is stored as 44 and -1 as 255. The
            // sign of an S8 comes back only in DecodeValue.
            out->small[0] = static_cast<uint8_t>(QBGetInt32(1, value, 0));
            out->n = 1;
            return true;
        case BUFFER_U16:
        case BUFFER_S16: {
            // With signedIntegers set, the unsigned types go through the signed conversion too;
            // Write and Poke pass false. PutLE then keeps the low 16 bits, so 65537 is stored as
            // 1.
            const uint32_t v = dataType == BUFFER_U16 && !signedIntegers ? QBGetUint32(1, value, 0)
                                                                          : static_cast<uint32_t>(QBGetInt32(1, value, 0));
            PutLE(out->small, v, 2);
            out->n = 2;
            return true;
        }
        case BUFFER_U32:
        case BUFFER_S32: {
            const uint32_t v = dataType == BUFFER_U32 && !signedIntegers ? QBGetUint32(1, value, 0)
                                                                          : static_cast<uint32_t>(QBGetInt32(1, value, 0));
            PutLE(out->small, v, 4);
            out->n = 4;
            return true;
        }
        case BUFFER_F16:
            PutLE(out->small, Buffer_FloatToHalf(static_cast<float>(QBGetReal(1, value, 0))), 2);
            out->n = 2;
            return true;
        case BUFFER_F32: {
            const float f = QBGetFloat(1, value, 0);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            PutLE(out->small, bits, 4);
            out->n = 4;
            return true;
        }
        case BUFFER_F64: {
            const double d = QBGetReal(1, value, 0);
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            PutLE(out->small, bits, 8);
            out->n = 8;
            return true;
        }
        case BUFFER_BOOL:
            out->small[0] = QBGetBool(1, value, 0) ? 1 : 0;
            out->n = 1;
            return true;
        case BUFFER_U64:
            PutLE(out->small, static_cast<uint64_t>(RValue_ToInt64(value)), 8);
            out->n = 8;
            return true;
        case BUFFER_STRING:
        case BUFFER_TEXT: {
            const char* text = QBGetString(1, value, 0);
            if (text == nullptr) return false;
            out->bytes = reinterpret_cast<const uint8_t*>(text);
            // A string takes its terminating zero along and a text does not: "abc" is 4 bytes as a
            // string and 3 as a text. An empty text is 0 bytes long, a length that the callers
            // have to cope with.
            out->n = static_cast<int64_t>(std::strlen(text)) + (dataType == BUFFER_STRING ? 1 : 0);
            return true;
        }
        default:
            return false;
    }
}

namespace {

// Frees what the result held before overwriting it, so a reused result does not lose a string it
// owned. The 64-bit field is cleared before the 32-bit one is set.
void SetInt32(RValue* result, int32_t v) {
    RValue_Free(result);
    result->v64 = 0;
    result->v32 = v;
    result->flags = 0;
    result->kind = KIND_INT32;
}

void SetInt64(RValue* result, int64_t v) {
    RValue_Free(result);
    result->v64 = v;
    result->flags = 0;
    result->kind = KIND_INT64;
}

// Converts the width bytes of a known fixed-width type.
void DecodeValue(int32_t dataType, const uint8_t* b, RValue* result) {
    // The kind chosen here is a contract with BufferValueReader, which picks v32, v64 or val by
    // data type without looking at the kind. Changing the kind of a case means changing its reader
    // as well.
    switch (dataType) {
        case BUFFER_U8: SetInt32(result, b[0]); break;
        // The cast to a signed type restores the sign: byte 0xFE becomes -2, while the U8 case
        // above gives 254.
        case BUFFER_S8: SetInt32(result, static_cast<int8_t>(b[0])); break;
        case BUFFER_U16: SetInt32(result, static_cast<int32_t>(GetLE(b, 2))); break;
        case BUFFER_S16: SetInt32(result, static_cast<int16_t>(GetLE(b, 2))); break;
        // A 64-bit result is needed because the upper half of the range does not fit an int32: FF
        // FF FF FF reads as 4294967295.
        case BUFFER_U32: SetInt64(result, static_cast<int64_t>(GetLE(b, 4))); break;
        case BUFFER_S32: SetInt32(result, static_cast<int32_t>(GetLE(b, 4))); break;
        case BUFFER_F16: Result_SetReal(*result, Buffer_HalfToDouble(static_cast<uint16_t>(GetLE(b, 2)))); break;
        case BUFFER_F32: {
            const uint32_t bits = static_cast<uint32_t>(GetLE(b, 4));
            float f;
            std::memcpy(&f, &bits, 4);
            Result_SetReal(*result, f);
            break;
        }
        case BUFFER_F64: {
            const uint64_t bits = GetLE(b, 8);
            double d;
            std::memcpy(&d, &bits, 8);
            Result_SetReal(*result, d);
            break;
        }
        case BUFFER_BOOL: SetInt32(result, b[0]); break;
        case BUFFER_U64: SetInt64(result, static_cast<int64_t>(GetLE(b, 8))); break;
        default: Result_SetReal(*result, 0.0); break;
    }
}

// The string at the offset: up to the first zero or the end, never wrapping.
// Answers its length.
int64_t StringAt(const uint8_t* data, int64_t size, int64_t offset, RValue* result) {
    // Peek lets a text offset equal to the size through, so nothing may be left here; the result
    // is then an empty string of length 0, and start stays at the beginning of the data.
    const int64_t left = offset < size ? size - offset : 0;
    const uint8_t* start = data + (left > 0 ? offset : 0);
    const void* zero = left > 0 ? std::memchr(start, 0, static_cast<size_t>(left)) : nullptr;
    if (zero != nullptr) {
        RValue_SetString(result, reinterpret_cast<const char*>(start));
        return static_cast<const uint8_t*>(zero) - start;
    }
    // No terminator before the end: a terminated copy.
    auto* text = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(left) + 1, __FILE__, __LINE__, false));
    if (left > 0) std::memcpy(text, start, static_cast<size_t>(left));
    text[left] = '\0';
    RValue_SetString(result, text);
    MemoryManager::Free(text);
    return left;
}

}  // namespace

// ---- construction

IBuffer::IBuffer(int32_t size, int32_t type, int32_t alignment) {
    m_Scratch.val = 0;
    m_Scratch.flags = 0;
    m_Scratch.kind = KIND_NUMBER;
    if (size < 0) size = 0;
    m_Alignment = Buffer_RoundAlignment(alignment);
    m_Type = type;
    m_Size = size;
    // The extra m_Alignment bytes leave room to move the data start up to an aligned address. The
    // sum is unsigned because a size near 2^31 - 1 plus the alignment would overflow an int32.
    m_AllocSize = static_cast<uint32_t>(size) + static_cast<uint32_t>(m_Alignment);
    m_pBlock = static_cast<uint8_t*>(MemoryManager::Alloc(m_AllocSize, __FILE__, __LINE__, true));
    const uintptr_t address = reinterpret_cast<uintptr_t>(m_pBlock);
    // Rounds the address up to a multiple of the alignment. With a block at 0x1003 and alignment
    // 16 this gives 0x1010, so the data starts 13 bytes into the block.
    const uintptr_t aligned = (address + static_cast<uintptr_t>(m_Alignment) - 1) & ~(static_cast<uintptr_t>(m_Alignment) - 1);
    m_pData = m_pBlock + (aligned - address);
    m_Owns = true;
}

IBuffer::IBuffer() {
    m_Scratch.val = 0;
    m_Scratch.flags = 0;
    m_Scratch.kind = KIND_NUMBER;
}

IBuffer::~IBuffer() {
    // The block pointer is what gets freed, not m_pData, which can lie some bytes inside the
    // block. Memory lent through InitFromMemory without ownership is left to its owner.
    if (m_Owns && m_pBlock != nullptr) MemoryManager::Free(m_pBlock);
    m_pBlock = nullptr;
    m_pData = nullptr;
    m_Size = 0;
    m_AllocSize = 0;
    m_UsedSize = 0;
    RValue_Free(&m_Scratch);
}

void IBuffer::InitFromMemory(void* memory, int32_t size, int32_t type, int32_t alignment, bool owns) {
    // An owned old block is released before the new memory is taken, so the caller must not pass
    // in the block this buffer already owns.
    if (m_Owns && m_pBlock != nullptr) MemoryManager::Free(m_pBlock);
    m_Alignment = Buffer_RoundAlignment(alignment);
    m_pBlock = static_cast<uint8_t*>(memory);
    m_pData = m_pBlock;
    m_Size = memory != nullptr && size > 0 ? size : 0;
    // Computed as if there were spare alignment bytes; it does not measure the memory that was
    // passed in.
    m_AllocSize = static_cast<uint32_t>(m_Size) + static_cast<uint32_t>(m_Alignment);
    m_Type = type;
    m_Owns = owns;
    m_Position = 0;
    // The bytes already in the memory do not count as used until a write or NoteUsed covers them.
    m_UsedSize = 0;
    m_AlignmentBase = 0;
}

// The cap matters after a shrink: with 100 bytes used and a new size of 40, the call at the end of
// Resize brings the used size down to 40.
void IBuffer::NoteUsed(int64_t end) {
    int64_t used = m_UsedSize > end ? m_UsedSize : end;
    if (used > m_Size) used = m_Size;
    m_UsedSize = static_cast<int32_t>(used);
}

// Replaces the block, so a pointer taken from m_pData earlier is no longer valid after a
// successful call. Write, WriteArray and WriteBytes therefore read m_pData again after growing.
bool IBuffer::Resize(int32_t newSize) {
    if (newSize < 0) return false;
    const uint32_t allocSize = static_cast<uint32_t>(newSize) + static_cast<uint32_t>(m_Alignment);
    // The new block is obtained before the old one is touched, so a failed allocation returns
    // false with the contents, size and position unchanged.
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(allocSize, __FILE__, __LINE__, false));
    if (block == nullptr) return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    const uintptr_t aligned = (address + static_cast<uintptr_t>(m_Alignment) - 1) & ~(static_cast<uintptr_t>(m_Alignment) - 1);
    uint8_t* data = block + (aligned - address);
    const int32_t keep = m_Size < newSize ? m_Size : newSize;
    if (keep > 0 && m_pData != nullptr) std::memcpy(data, m_pData, static_cast<size_t>(keep));
    // Clears the part beyond the kept bytes, so growth exposes zeros. When shrinking, keep equals
    // newSize and nothing is cleared.
    std::memset(data + keep, 0, static_cast<size_t>(newSize - keep));
    if (m_Owns && m_pBlock != nullptr) MemoryManager::Free(m_pBlock);
    m_pBlock = block;
    m_pData = data;
    m_Owns = true;  // the new block is the buffer's own
    m_AllocSize = allocSize;
    m_Size = newSize;
    // A position equal to the new size is reset too: position 8 in a buffer resized to 8 goes to
    // 0. Callers that grow in order to write must keep their own copy of the position.
    if (m_Position >= newSize) {
        m_Position = 0;
        m_AlignmentBase = 0;
    }
    NoteUsed(m_Position);
    return true;
}

// ---- typed access

void IBuffer::AlignPosition() {
    const int64_t a = m_Alignment;
    int64_t base = m_AlignmentBase;
    int64_t p = m_Position;
    // Alignment is counted from m_AlignmentBase, the phase of offset 0, not from the memory
    // address. With alignment 4 and base 0, position 5 moves to 8; with base 2, position 3 moves
    // to 6, since 6 + 2 is a multiple of 4.
    p = (p + base + a - 1) / a * a - base;
    if (Wraps() && p >= m_Size) {
        // Each pass round the buffer shifts the phase of offset 0 by the size.
        const int64_t rounds = p / m_Size;
        // Size 10, alignment 4, position 9: aligning gives 12, one round takes it to offset 2, and
        // the base becomes 10 mod 4 = 2. Offset 2 is then aligned, as 2 + 2 = 4.
        base = Mod(base + Mod(rounds, a) * Mod(m_Size, a), a);
        p -= rounds * m_Size;
    }
    m_AlignmentBase = static_cast<int32_t>(base);
    m_Position = static_cast<int32_t>(p > BUFFER_MAX_SIZE ? BUFFER_MAX_SIZE : p);
}

void IBuffer::StoreWrapped(int64_t offset, const uint8_t* bytes, int64_t n) {
    // Without wrapping there is no range check here: the caller must have made sure that offset +
    // n fits, as Poke does.
    if (!Wraps()) {
        std::memcpy(m_pData + offset, bytes, static_cast<size_t>(n));
        return;
    }
    // Each turn copies up to the end and goes on from offset 0. Four bytes at offset 6 of 8 become
    // two at 6 and two at 0; data longer than the buffer overwrites its own earlier bytes.
    while (n > 0) {
        offset = Mod(offset, m_Size);
        int64_t piece = m_Size - offset;
        if (piece > n) piece = n;
        std::memcpy(m_pData + offset, bytes, static_cast<size_t>(piece));
        bytes += piece;
        n -= piece;
        offset += piece;
    }
}

int32_t IBuffer::Write(int32_t dataType, RValue* value) {
    // Aligning stores the moved position at once, so it stays moved even when the write then
    // fails. Bytes skipped by the alignment keep their old contents.
    AlignPosition();
    int64_t p = m_Position;
    // In a wrap buffer with room, aligning has already brought the position below the size, so
    // this refuses fixed buffers at their end and wrap buffers of size 0.
    if (p >= m_Size && m_Type != BUFFER_GROW) return BUFFER_WRITE_NO_ROOM;
    BufferEncoded e;
    if (dataType < 1 || dataType > 13 || !Buffer_EncodeValue(dataType, value, &e, false)) return BUFFER_WRITE_BAD_TYPE;
    // A wrap buffer returns to offset 0 as soon as the bytes reach its end,
    // also when they end exactly there.
    if (p + e.n >= m_Size && Wraps()) {
        // The bytes run round to offset 0, each pass shifting the phase.
        const int64_t a = m_Alignment;
        int64_t left = e.n;
        const uint8_t* bytes = e.bytes;
        while (left > 0) {
            int64_t piece = m_Size - p;
            if (piece > left) piece = left;
            std::memcpy(m_pData + p, bytes, static_cast<size_t>(piece));
            bytes += piece;
            left -= piece;
            p += piece;
            if (p == m_Size) {
                // With size 10, alignment 4 and a four-byte value at 8, two bytes go to 8 and 9,
                // the base becomes 2 and the other two go to 0 and 1, leaving the position at 2.
                m_AlignmentBase = static_cast<int32_t>(Mod(m_AlignmentBase + m_Size, a));
                p = 0;
            }
        }
        // The used size follows the final position, the small one after a wrap.
        m_Position = static_cast<int32_t>(p);
        NoteUsed(p);
        return BUFFER_WRITE_OK;
    }
    if (p + e.n > m_Size) {
        if (m_Type != BUFFER_GROW) return BUFFER_WRITE_NO_ROOM;
        const int64_t needed = p + e.n;
        if (needed > BUFFER_MAX_SIZE) return BUFFER_WRITE_NO_ROOM;
        // Doubling keeps the number of reallocations low, and an empty buffer starts from 4
        // because doubling 0 would never end. Size 4, position 4 and an 8-byte value need 12, so
        // the size goes 4, 8, 16. The 64-bit type lets the doubling pass 2^31 - 1 before the cap
        // below.
        int64_t grown = m_Size > 0 ? m_Size : 4;
        while (grown < needed) grown *= 2;
        if (grown > BUFFER_MAX_SIZE) grown = BUFFER_MAX_SIZE;
        if (!Resize(static_cast<int32_t>(grown))) return BUFFER_WRITE_NO_ROOM;
        // Resize may have reset the position. An empty text at position 8 of a size-4 buffer grows
        // it to exactly 8, which puts m_Position at 0 until this line restores it.
        m_Position = static_cast<int32_t>(p);
    }
    std::memcpy(m_pData + p, e.bytes, static_cast<size_t>(e.n));
    p += e.n;
    m_Position = static_cast<int32_t>(p);
    NoteUsed(p);
    return BUFFER_WRITE_OK;
}

int32_t IBuffer::Read(int32_t dataType, RValue* result) {
    // Gives the result a defined number first, so an unknown data type inside the buffer leaves 0,
    // while a position outside leaves -3. Both return -1.
    Result_SetReal(*result, 0.0);
    AlignPosition();
    int64_t p = m_Position;
    if (p >= m_Size) {
        Result_SetReal(*result, BUFFER_READ_OUTSIDE);
        return -1;
    }
    if (dataType == BUFFER_STRING || dataType == BUFFER_TEXT) {
        const int64_t length = StringAt(m_pData, m_Size, p, result);
        // Both types step one byte beyond the characters found, also when the text ran to the end
        // without a zero. Three such bytes at the end leave the position one past the size, and
        // the next read of a fixed buffer fails.
        const int64_t next = p + length + 1;
        m_Position = static_cast<int32_t>(next > BUFFER_MAX_SIZE ? BUFFER_MAX_SIZE : next);
        return 0;
    }
    if (dataType < 1 || dataType > 13) return -1;
    const int32_t n = Buffer_SizeOf(dataType);
    uint8_t bytes[8];
    // Only a value that crosses the end takes the wrap path. One that ends exactly there leaves
    // the position equal to the size, and the next AlignPosition takes a wrap buffer to offset 0
    // and shifts the phase.
    if (p + n > m_Size) {
        if (!Wraps()) {
            Result_SetReal(*result, BUFFER_READ_OUTSIDE);
            return -1;
        }
        // Going byte by byte also covers a buffer smaller than the value: the position may pass
        // the end several times, and the phase shifts at each pass.
        for (int32_t i = 0; i < n; ++i) {
            bytes[i] = m_pData[p++];
            if (p == m_Size) {
                m_AlignmentBase = static_cast<int32_t>(Mod(m_AlignmentBase + m_Size, m_Alignment));
                p = 0;
            }
        }
    } else {
        std::memcpy(bytes, m_pData + p, static_cast<size_t>(n));
        p += n;
    }
    m_Position = static_cast<int32_t>(p);
    DecodeValue(dataType, bytes, result);
    return 0;
}

// Uses the offset exactly as given, without alignment, and leaves the position alone. A negative
// offset, or one too close to the end of a buffer that does not wrap, returns with the result
// untouched.
void IBuffer::Peek(int32_t offset, int32_t dataType, RValue* result) {
    if (offset < 0) return;
    const bool isText = dataType == BUFFER_STRING || dataType == BUFFER_TEXT;
    const bool known = dataType >= 1 && dataType <= 13;
    // Texts count as width 0, so an offset equal to the size is accepted below and gives an empty
    // string. StringAt does its own bounding.
    const int32_t width = known && !isText ? Buffer_SizeOf(dataType) : 0;
    int64_t at = offset;
    if (Wraps()) at = Mod(at, m_Size);
    else if (at > static_cast<int64_t>(m_Size) - width) return;
    if (isText) {
        StringAt(m_pData, m_Size, at, result);
    } else if (!known) {
        Result_SetReal(*result, 0.0);
    } else {
        uint8_t bytes[8];
        for (int32_t i = 0; i < width; ++i) bytes[i] = m_pData[Wraps() ? Mod(at + i, m_Size) : at + i];
        DecodeValue(dataType, bytes, result);
    }
}

// Like Peek, neither aligns nor moves the position. It does not grow a grow buffer either: a value
// that does not fit completely is dropped.
void IBuffer::Poke(int32_t offset, int32_t dataType, RValue* value) {
    if (offset < 0 || dataType < 1 || dataType > 13) return;
    BufferEncoded e;
    if (!Buffer_EncodeValue(dataType, value, &e, false)) return;
    int64_t at = offset;
    if (Wraps()) at = Mod(at, m_Size);
    else if (at > static_cast<int64_t>(m_Size) - e.n) return;
    // In a wrap buffer the end may lie past the size, and NoteUsed caps it: four bytes at offset 6
    // of 8 give 10, which marks all 8 bytes as used.
    NoteUsed(at + e.n);
    StoreWrapped(at, e.bytes, e.n);
}

int32_t IBuffer::Seek(int32_t base, int32_t offset) {
    switch (base) {
        case 0:
            // No upper limit is applied: a grow buffer may be placed beyond its end and grows at
            // the next write, while a wrap buffer is brought back into range by AlignPosition.
            m_Position = offset > 0 ? offset : 0;
            m_AlignmentBase = 0;
            break;
        case 1: {
            // The sum is made in 64 bits, since the position plus a large offset can pass the
            // range of an int32.
            int64_t p = static_cast<int64_t>(m_Position) + offset;
            if (Wraps()) {
                const int64_t a = m_Alignment;
                int64_t rounds = 0;
                if (p < 0) {
                    // Each round back shifts the phase by the size the other way.
                    rounds = (-p + m_Size - 1) / m_Size;
                    p += rounds * m_Size;
                    m_AlignmentBase = static_cast<int32_t>(
                        Mod(m_AlignmentBase + Mod(rounds, a) * (a - Mod(m_Size, a)), a));
                }
                if (p >= m_Size) {
                    rounds = p / m_Size;
                    p -= rounds * m_Size;
                    m_AlignmentBase = static_cast<int32_t>(Mod(m_AlignmentBase + Mod(rounds, a) * Mod(m_Size, a), a));
                }
            } else if (p < 0) {
                p = 0;
            }
            m_Position = static_cast<int32_t>(p > BUFFER_MAX_SIZE ? BUFFER_MAX_SIZE : p);
            break;
        }
        case 2: {
            int32_t back = offset > 0 ? offset : 0;
            // Counting back further than the size stops at the start. A negative offset was
            // already turned into 0, which means the end itself.
            if (back > m_Size) back = m_Size;
            m_Position = m_Size - back;
            m_AlignmentBase = 0;
            break;
        }
        default:
            break;
    }
    return m_Position;
}

// ---- raw access

int32_t IBuffer::WriteArray(int32_t dataType, const uint8_t* data, int32_t count) {
    // CFastBuffer inherits this method, so arrays go into fast buffers through it as well. The
    // bytes are copied at the position without alignment and never wrap, even in a wrap buffer.
    if (dataType != BUFFER_U8) return BUFFER_WRITE_U8_ONLY;
    if (data == nullptr || count <= 0) return BUFFER_WRITE_OK;
    const int64_t p = m_Position;
    const int64_t needed = p + count;
    if (needed > m_Size) {
        if (m_Type != BUFFER_GROW || needed > BUFFER_MAX_SIZE) return BUFFER_WRITE_NO_ROOM;
        // Doubles the size but takes the exact need when that is larger, which also covers an
        // empty buffer. Size 16, position 10 and 10 bytes need 20 and grow to 32.
        int64_t grown = static_cast<int64_t>(m_Size) * 2;
        if (grown < needed) grown = needed;
        if (grown > BUFFER_MAX_SIZE) grown = BUFFER_MAX_SIZE;
        if (!Resize(static_cast<int32_t>(grown))) return BUFFER_WRITE_NO_ROOM;
    }
    std::memcpy(m_pData + p, data, static_cast<size_t>(count));
    m_Position = static_cast<int32_t>(needed);
    NoteUsed(needed);
    return BUFFER_WRITE_OK;
}

// Returns the number of bytes stored, not of elements. Grow buffers take all or nothing, wrap
// buffers take everything, and other types store what fits.
int32_t IBuffer::WriteBytes(const void* data, int32_t elementSize, int32_t count) {
    if (data == nullptr) return 0;
    if (m_Position < 0) m_Position = 0;
    const int64_t n = static_cast<int64_t>(elementSize) * count;
    int64_t p = m_Position;
    if (n <= 0) {
        NoteUsed(p);
        return 0;
    }
    if (n > BUFFER_MAX_SIZE) return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (m_Type == BUFFER_GROW) {
        // Grows to exactly the bytes needed, without the doubling of Write, so many small calls at
        // the end reallocate each time.
        if (p + n > m_Size && (p + n > BUFFER_MAX_SIZE || !Resize(static_cast<int32_t>(p + n)))) return 0;
        std::memcpy(m_pData + p, bytes, static_cast<size_t>(n));
        m_Position = static_cast<int32_t>(p + n);
        NoteUsed(p + n);
        return static_cast<int32_t>(n);
    }
    if (m_Size == 0) return 0;
    if (Wraps()) {
        p = Mod(p, m_Size);
        int64_t left = n;
        while (left > 0) {
            int64_t piece = m_Size - p;
            if (piece > left) piece = left;
            std::memcpy(m_pData + p, bytes, static_cast<size_t>(piece));
            bytes += piece;
            left -= piece;
            // Noting each piece means that a write passing the end marks the whole buffer as used.
            // Write differs: after a wrap it notes only the final position.
            NoteUsed(p + piece);
            p = Mod(p + piece, m_Size);
        }
        m_Position = static_cast<int32_t>(p);
        return static_cast<int32_t>(n);
    }
    if (p >= m_Size) return 0;
    // Stores a part when the rest does not fit: 4 bytes at position 8 of 10 store 2 and return 2,
    // so callers must compare the result with what they asked for.
    const int64_t take = n < m_Size - p ? n : m_Size - p;
    std::memcpy(m_pData + p, bytes, static_cast<size_t>(take));
    m_Position = static_cast<int32_t>(p + take);
    NoteUsed(p + take);
    return static_cast<int32_t>(take);
}

int32_t IBuffer::ReadBytes(void* data, int32_t elementSize, int32_t count) {
    const int64_t n = static_cast<int64_t>(elementSize) * count;
    if (data == nullptr || n <= 0 || n > BUFFER_MAX_SIZE) return 0;
    auto* out = static_cast<uint8_t*>(data);
    // A wrap buffer delivers the full count, repeating its contents when n exceeds the size. The
    // other types stop at the size, not at the used size, and return the smaller count.
    if (Wraps()) {
        int64_t p = Mod(m_Position, m_Size);
        int64_t left = n;
        while (left > 0) {
            int64_t piece = m_Size - p;
            if (piece > left) piece = left;
            std::memcpy(out, m_pData + p, static_cast<size_t>(piece));
            out += piece;
            left -= piece;
            p = Mod(p + piece, m_Size);
        }
        m_Position = static_cast<int32_t>(p);
        return static_cast<int32_t>(n);
    }
    const int64_t p = m_Position > 0 ? m_Position : 0;
    if (p >= m_Size) return 0;
    const int64_t take = n < m_Size - p ? n : m_Size - p;
    std::memcpy(out, m_pData + p, static_cast<size_t>(take));
    m_Position = static_cast<int32_t>(p + take);
    return static_cast<int32_t>(take);
}

int32_t IBuffer::WriteString(const char* text) {
    RValue_SetString(&m_Scratch, text != nullptr ? text : "\x04");
    // Goes through the virtual Write, so the position is aligned first, and a fast buffer refuses
    // with -4.
    const int32_t status = Write(BUFFER_STRING, &m_Scratch);
    RValue_Free(&m_Scratch);
    // Leaves the scratch value holding nothing, so the free in the destructor does not meet the
    // string released here.
    RValue_SetUndefined(&m_Scratch);
    return status;
}

char* IBuffer::ReadString() {
    Read(BUFFER_STRING, &m_Scratch);
    char* copy = nullptr;
    // The status of Read is not needed: a failed read leaves a number in the scratch value, so
    // only a string kind yields a copy.
    if (KindOf(m_Scratch) == KIND_STRING && m_Scratch.pRefString != nullptr)
        copy = VM_StrDup(m_Scratch.pRefString->m_text);
    RValue_Free(&m_Scratch);
    RValue_SetUndefined(&m_Scratch);
    return copy;
}

// ---- copy helpers

namespace {

// The source range and destination offset of a copy, worked out in 64 bits.
struct CopyPlan {
    int64_t sourceOffset;
    int64_t size;
    int64_t destinationOffset;
    // Set when either side crosses its end, in which case RunCopy must split the copy.
    bool pieces;
};

// Source side of a copy; false when there is nothing to copy from.
void PlanSource(int64_t sourceSize, int64_t sourceOffset, int64_t size, bool wrapSource, CopyPlan* plan) {
    // Callers guarantee a source size of at least 1; the modulo and the clamp to the last byte
    // depend on it.
    if (size < 0) size = sourceSize;
    if (wrapSource) {
        sourceOffset = Mod(sourceOffset, sourceSize);
        plan->pieces = sourceOffset + size > sourceSize;
    } else {
        if (sourceOffset < 0) sourceOffset = 0;
        // An offset past the end is pulled back to the last byte rather than refused: offset 20
        // and size 5 on a source of 10 copy the single byte at 9.
        if (sourceOffset > sourceSize - 1) sourceOffset = sourceSize - 1;
        if (size > sourceSize - sourceOffset) size = sourceSize - sourceOffset;
        plan->pieces = false;
    }
    plan->sourceOffset = sourceOffset;
    plan->size = size;
}

// Destination side for a block that does not grow; false when the copy
// places nothing.
bool PlanDestination(int64_t destinationSize, int64_t destinationOffset, bool wrapDestination, CopyPlan* plan) {
    if (destinationSize <= 0) return false;
    if (wrapDestination) {
        destinationOffset = Mod(destinationOffset, destinationSize);
        // Only ever sets the flag, so a split already required by the source side survives.
        if (destinationOffset + plan->size > destinationSize) plan->pieces = true;
    } else {
        if (destinationOffset < 0) destinationOffset = 0;
        if (destinationOffset >= destinationSize) return false;
        if (plan->size > destinationSize - destinationOffset) plan->size = destinationSize - destinationOffset;
    }
    plan->destinationOffset = destinationOffset;
    return true;
}

// Copies by the plan; note (if given) receives the end of each piece.
template <typename Note>
int64_t RunCopy(uint8_t* destination, int64_t destinationSize, const uint8_t* source, int64_t sourceSize,
                CopyPlan plan, Note note) {
    int64_t d = plan.destinationOffset, s = plan.sourceOffset, left = plan.size;
    if (!plan.pieces) {
        // memmove rather than memcpy, because source and destination may be overlapping parts of
        // the same memory.
        if (left > 0) std::memmove(destination + d, source + s, static_cast<size_t>(left));
        note(d + (left > 0 ? left : 0));
        return d + (left > 0 ? left : 0);
    }
    while (left > 0) {
        int64_t piece = left;
        // A piece ends at whichever end comes first. With d = 6 of 8, s = 9 of 10 and 5 bytes, the
        // pieces are 1, 1 and 3 bytes long and the returned offset is 3.
        if (piece > destinationSize - d) piece = destinationSize - d;
        if (piece > sourceSize - s) piece = sourceSize - s;
        std::memmove(destination + d, source + s, static_cast<size_t>(piece));
        note(d + piece);
        left -= piece;
        // The offset returned from this path is wrapped, so a copy ending exactly at the end
        // answers 0. The unsplit path above answers the size instead.
        d = Mod(d + piece, destinationSize);
        s = Mod(s + piece, sourceSize);
    }
    return d;
}

}  // namespace

int32_t IBuffer::CopyMemoryToBuffer(IBuffer* buffer, const uint8_t* source, int32_t sourceSize, int32_t sourceOffset,
                                    int32_t size, int32_t destinationOffset, bool grow, bool wrapDestination,
                                    bool wrapSource) {
    if (buffer == nullptr || source == nullptr || sourceSize < 1) return -1;
    CopyPlan plan{};
    PlanSource(sourceSize, sourceOffset, size, wrapSource, &plan);
    if (grow && buffer->m_Type == BUFFER_GROW) {
        // On this path wrapDestination has no effect: the buffer grows to hold the whole range.
        // Because Resize frees an owned block, the source must not lie in that block when growth
        // is needed.
        plan.destinationOffset = destinationOffset > 0 ? destinationOffset : 0;
        const int64_t needed = plan.size + plan.destinationOffset;
        if (needed > buffer->m_Size) {
            // A buffer never exceeds 2^31 - 1 bytes: such a copy places nothing.
            if (needed > BUFFER_MAX_SIZE || !buffer->Resize(static_cast<int32_t>(needed))) return -1;
        }
    } else if (!PlanDestination(buffer->m_Size, destinationOffset, wrapDestination && buffer->m_Size > 0, &plan)) {
        return -1;
    }
    // The data pointer and size are read here, after a possible Resize has replaced them. The copy
    // itself does not advance the buffer's position.
    const int64_t end = RunCopy(buffer->m_pData, buffer->m_Size, source, sourceSize, plan,
                                [buffer](int64_t pieceEnd) { buffer->NoteUsed(pieceEnd); });
    return static_cast<int32_t>(end);
}

int32_t IBuffer::CopyMemoryToMemory(uint8_t* destination, int32_t destinationSize, const uint8_t* source,
                                    int32_t sourceSize, int32_t sourceOffset, int32_t size, int32_t destinationOffset,
                                    bool wrapDestination, bool wrapSource) {
    if (destination == nullptr || destinationSize < 1 || source == nullptr || sourceSize < 1) return -1;
    CopyPlan plan{};
    PlanSource(sourceSize, sourceOffset, size, wrapSource, &plan);
    if (!PlanDestination(destinationSize, destinationOffset, wrapDestination, &plan)) return -1;
    return static_cast<int32_t>(
        RunCopy(destination, destinationSize, source, sourceSize, plan, [](int64_t) {}));
}

// ---- fast buffers

int32_t CFastBuffer::Write(int32_t dataType, RValue* value) {
    if (dataType != BUFFER_U8) return BUFFER_WRITE_U8_ONLY;
    // This bound makes the single store below fit, and it is why used size can be raised to
    // position + 1 without the cap in NoteUsed.
    if (m_Position < 0 || m_Position >= m_Size) return BUFFER_WRITE_NO_ROOM;
    if (m_Position >= m_UsedSize) m_UsedSize = m_Position + 1;
    m_pData[m_Position++] = static_cast<uint8_t>(QBGetInt32(1, value, 0));
    return BUFFER_WRITE_OK;
}

int32_t CFastBuffer::Read(int32_t dataType, RValue* result) {
    // Failed reads leave 0 here, not the -3 of the base class, so only the non-zero return value
    // tells a failure from a stored 0.
    Result_SetReal(*result, 0.0);
    if (dataType != BUFFER_U8) return BUFFER_WRITE_U8_ONLY;
    if (m_Position < 0 || m_Position >= m_Size) return BUFFER_WRITE_NO_ROOM;
    Result_SetReal(*result, m_pData[m_Position++]);
    return 0;
}

void CFastBuffer::Peek(int32_t offset, int32_t dataType, RValue* result) {
    Result_SetReal(*result, offset >= 0 && dataType == BUFFER_U8 && offset < m_Size ? m_pData[offset] : 0.0);
}

void CFastBuffer::Poke(int32_t offset, int32_t dataType, RValue* value) {
    if (offset < 0 || dataType != BUFFER_U8 || offset >= m_Size) return;
    if (offset >= m_UsedSize) m_UsedSize = offset + 1;
    m_pData[offset] = static_cast<uint8_t>(QBGetInt32(1, value, 0));
}

// ---- value serialisation

void BufferValueWriter::Put(int32_t dataType, RValue* value) {
    // The failure flag is never cleared, and later values are still attempted. It is enough to ask
    // Failed once after the last value.
    if (m_buffer->Write(dataType, value) != BUFFER_WRITE_OK) m_failed = true;
}

void BufferValueWriter::WriteU32(uint32_t value) {
    RValue v;
    // Carried as a 64-bit integer so that values above 2^31 - 1 keep their size on the way to the
    // unsigned conversion in Buffer_EncodeValue.
    v.v64 = value;
    v.flags = 0;
    v.kind = KIND_INT64;
    Put(BUFFER_U32, &v);
}

void BufferValueWriter::WriteS32(int32_t value) {
    RValue v;
    v.v64 = 0;
    v.v32 = value;
    v.flags = 0;
    v.kind = KIND_INT32;
    Put(BUFFER_S32, &v);
}

void BufferValueWriter::WriteF64(double value) {
    RValue v;
    v.val = value;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    Put(BUFFER_F64, &v);
}

void BufferValueWriter::WriteU64(uint64_t value) {
    RValue v;
    // The cast keeps the bit pattern, and ReadU64 casts back, so values of 2^63 and above survive
    // although the carrier is signed.
    v.v64 = static_cast<int64_t>(value);
    v.flags = 0;
    v.kind = KIND_INT64;
    Put(BUFFER_U64, &v);
}

void BufferValueWriter::WriteString(const char* text) {
    // Null becomes an empty string before IBuffer::WriteString sees it, so its "\x04" substitute
    // is not written; the buffer receives just a zero byte.
    if (m_buffer->WriteString(text != nullptr ? text : "") != BUFFER_WRITE_OK) m_failed = true;
}

uint64_t BufferValueReader::Remaining() const {
    // Counts up to the size, not the used size, and starts from the position before any alignment.
    // A position past the end gives 0.
    const int64_t left = static_cast<int64_t>(m_buffer->m_Size) - m_buffer->m_Position;
    return left > 0 ? static_cast<uint64_t>(left) : 0;
}

bool BufferValueReader::Get(int32_t dataType, RValue* out) {
    // The readers pass a local value that they have not filled in, so it is made undefined before
    // Read replaces its contents.
    RValue_SetUndefined(out);
    const bool ok = m_buffer->Read(dataType, out) == 0;
    return ok;
}

bool BufferValueReader::ReadU32(uint32_t* value) {
    RValue v;
    // On failure the caller's variable keeps its old value; the other numeric readers behave the
    // same way.
    if (!Get(BUFFER_U32, &v)) return false;
    *value = static_cast<uint32_t>(v.v64);
    return true;
}

bool BufferValueReader::ReadS32(int32_t* value) {
    RValue v;
    if (!Get(BUFFER_S32, &v)) return false;
    *value = v.v32;
    return true;
}

bool BufferValueReader::ReadF64(double* value) {
    RValue v;
    if (!Get(BUFFER_F64, &v)) return false;
    *value = v.val;
    return true;
}

bool BufferValueReader::ReadU64(uint64_t* value) {
    RValue v;
    if (!Get(BUFFER_U64, &v)) return false;
    *value = static_cast<uint64_t>(v.v64);
    return true;
}

char* BufferValueReader::ReadString() {
    // Only a terminated text counts: one that runs to the end is refused.
    const int64_t start = m_buffer->m_Position;
    if (start < 0 || start >= m_buffer->m_Size) return nullptr;
    // Checked before reading, so a refused text leaves the position where it was.
    if (std::memchr(m_buffer->m_pData + start, 0, static_cast<size_t>(m_buffer->m_Size - start)) == nullptr) return nullptr;
    return m_buffer->ReadString();
}
