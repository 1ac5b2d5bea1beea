// The buffer's bulk methods: Base64, digests, compression and inflation,
// copies into another buffer and fills.
//
// Sections: ranges; Base64; digests; compression; copy and fill.
#include "Buffer/IBuffer.h"
#include "Buffer/IBufferInternal.h"

#include "Base/Debug_Console.h"
#include "MemoryManager.h"
#include "Base/Run_Base64.h"
#include "Support/Support_Digest.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace {

// ---- ranges

// A used-size range (Base64 encoding, compression); false when empty.
bool UsedRange(const IBuffer* buffer, int32_t offset, int32_t size, int64_t* start, int64_t* length) {
    // Offsets past the end move to the last used byte, and a negative size means everything from
    // the offset on. With 10 bytes used, offset 7 and size -1 give start 7 and length 3; offset 20
    // gives start 9 and length 1.
    const int64_t used = buffer->m_UsedSize;
    if (used <= 0 || buffer->m_pData == nullptr) return false;
    int64_t o = offset < 0 ? 0 : offset;
    if (o > used - 1) o = used - 1;
    int64_t n = size < 0 ? used : size;
    if (n > used - o) n = used - o;
    *start = o;
    *length = n;
    // A size of 0 ends here as an empty range, with both outputs already set.
    return n > 0;
}

// Feeds the size range (the digests' range) in pieces without copying: a
// wrap buffer's range goes round from its end to offset 0 as often as the
// size asks. Answers whether the buffer has a range at all.
template <typename Feed>
void EachPiece(const IBuffer* buffer, int32_t offset, int32_t size, Feed feed) {
    // The range is measured against m_Size, not the used size, so bytes that were never written
    // are fed too.
    const int64_t bufferSize = buffer->m_Size;
    if (bufferSize <= 0) return;
    int64_t n = size < 0 ? bufferSize : size;
    int64_t o;
    if (buffer->Wraps()) {
        // A negative offset counts back from the end: -2 in a buffer of 8 starts at 6.
        o = Buffer_Mod(offset, bufferSize);
    } else {
        o = offset < 0 ? 0 : offset;
        if (o > bufferSize - 1) o = bufferSize - 1;
        // Cutting the size at the buffer's end means the loop below runs at most once for a buffer
        // that does not wrap.
        if (n > bufferSize - o) n = bufferSize - o;
    }
    while (n > 0) {
        // In a wrap buffer of 8, offset 6 and size 12 feed pieces of 2, 8 and 2 bytes. Only the
        // first piece can start away from 0.
        const int64_t piece = n < bufferSize - o ? n : bufferSize - o;
        feed(buffer->m_pData + o, static_cast<int32_t>(piece));
        n -= piece;
        o = 0;
    }
}

}  // namespace

// ---- Base64

void IBuffer::Base64Encode(RValue* result, int32_t offset, int32_t size) {
    if (result == nullptr) return;
    int64_t start = 0, length = 0;
    if (!UsedRange(this, offset, size, &start, &length)) {
        RValue_SetString(result, "");
        return;
    }
    // The text of 2^31 - 1 bytes would not fit a 32-bit count.
    const int64_t outputSize = length * 4 / 3 + 4;
    // The sum is done in 64 bits so that this test sees the true size before the casts to 32 bits
    // below.
    if (outputSize > BUFFER_MAX_SIZE) {
        Console_Output("buffer_base64_encode: %lld bytes are too many to encode\n", static_cast<long long>(length));
        RValue_SetString(result, "");
        return;
    }
    // Ten bytes encode to 16 characters, and 10 * 4 / 3 + 4 = 17 leaves room for the terminator as
    // well.
    auto* text = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(outputSize), __FILE__, __LINE__, false));
    Base64_EncodeBytes(m_pData + start, static_cast<int32_t>(length), text, static_cast<int32_t>(outputSize));
    RValue_SetString(result, text);
    MemoryManager::Free(text);
}

// Here offset and size describe the destination: the decoded block is always read from its own
// byte 0. Null text, or text that decodes to no bytes, answers false and leaves the buffer alone.
bool IBuffer::Base64Decode(const char* text, int32_t offset, int32_t size) {
    if (text == nullptr) return false;
    const int32_t n = Base64_DecodedLength(text);
    if (n <= 0) return false;
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(n), __FILE__, __LINE__, true));
    Base64_DecodeBytes(text, n, block, false);
    CopyMemoryToBuffer(this, block, n, 0, size, offset, m_Type == BUFFER_GROW || m_Size == 0, Wraps(), false);
    MemoryManager::Free(block);
    return true;
}

// ---- digests

void IBuffer::MD5(RValue* result, int32_t offset, int32_t size) {
    // A buffer of size 0 leaves result untouched, unlike SHA1 and CRC32, which still store the
    // value for no input.
    if (result == nullptr || m_Size == 0) return;
    Md5Hasher context;
    Md5Hasher::Init(&context);
    EachPiece(this, offset, size, [&](const uint8_t* bytes, int32_t count) {
        Md5Hasher::Update(&context, bytes, static_cast<uint32_t>(count));
    });
    Md5Hasher::Final(&context);
    char text[33];
    // Each call writes two digits and a terminator, which the next call overwrites. The last
    // terminator lands in text[32], hence 33 characters.
    for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", context.m_digest[i]);
    RValue_SetString(result, text);
}

void IBuffer::SHA1(RValue* result, int32_t offset, int32_t size) {
    if (result == nullptr) return;
    Sha1Hasher context;
    Sha1Hasher::Reset(&context);
    EachPiece(this, offset, size, [&](const uint8_t* bytes, int32_t count) { Sha1Hasher::Input(&context, bytes, count); });
    Sha1Hasher::Result(&context);
    char text[41];
    // The hash is printed as five 32-bit words of eight digits, so the text does not depend on the
    // machine's byte order. 5 * 8 digits and the terminator fill the 41 characters.
    for (int i = 0; i < 5; ++i) std::snprintf(text + 8 * i, 9, "%08x", context.m_hash[i]);
    RValue_SetString(result, text);
}


void IBuffer::CRC32(RValue* result, int32_t offset, int32_t size) {
    if (result == nullptr) return;
    uint32_t crc = 0xFFFFFFFFu;
    // The running value carries over from piece to piece and is stored with no final inversion, so
    // a buffer of size 0 gives 4294967295.
    EachPiece(this, offset, size, [&](const uint8_t* bytes, int32_t count) { crc = CRC32_Continue(crc, bytes, count); });
    // The old value is released before the fields are overwritten. A double holds every 32-bit
    // result exactly.
    RValue_Free(result);
    result->val = static_cast<double>(crc);
    result->flags = 0;
    result->kind = KIND_NUMBER;
}

// ---- compression

namespace {
voidpf ZAlloc(voidpf, uInt items, uInt size) {
    // Widening before the multiplication keeps items * size from overflowing 32 bits where size_t
    // is wider.
    return MemoryManager::Alloc(static_cast<size_t>(items) * size, __FILE__, __LINE__, true);
}
void ZFree(voidpf, voidpf block) { MemoryManager::Free(block); }
}  // namespace

// The caller owns the returned block, which comes from MemoryManager. An empty range or a zlib
// failure gives null, with *outLength left at 0.
uint8_t* IBuffer::Compress(int32_t offset, int32_t size, int32_t* outLength) {
    if (outLength != nullptr) *outLength = 0;
    int64_t start = 0, length = 0;
    if (!UsedRange(this, offset, size, &start, &length)) return nullptr;
    // n + n / 100 + 12 bytes always hold the stream; past 2^31 - 1 the
    // result could not become a buffer.
    const int64_t capacity = length + length / 100 + 12;
    uLongf written = static_cast<uLongf>(capacity);
    if (capacity > BUFFER_MAX_SIZE) {
        // Near the limit the simple estimate is too coarse, so zlib's own bound decides: if that
        // fits, the largest permitted block is used instead.
        if (static_cast<int64_t>(compressBound(static_cast<uLong>(length))) > BUFFER_MAX_SIZE) return nullptr;
        written = static_cast<uLongf>(BUFFER_MAX_SIZE);
    }
    auto* output = static_cast<uint8_t*>(MemoryManager::Alloc(written, __FILE__, __LINE__, false));
    // On entry written is the room in output; on success compress replaces it with the stream's
    // length, which the Realloc below trims the block to.
    if (compress(output, &written, m_pData + start, static_cast<uLong>(length)) != Z_OK) {
        MemoryManager::Free(output);
        return nullptr;
    }
    output = static_cast<uint8_t*>(MemoryManager::Realloc(output, written, __FILE__, __LINE__));
    if (outLength != nullptr) *outLength = static_cast<int32_t>(written);
    return output;
}

// Inflates one zlib stream that starts at byte 0 of the used bytes; anything after the stream's
// end is ignored. The caller owns the block, which is not trimmed to the result, so *outLength is
// the only measure of the valid bytes.
uint8_t* IBuffer::Decompress(int32_t* outLength) {
    if (outLength != nullptr) *outLength = 0;
    if (m_pData == nullptr || m_UsedSize < 1) return nullptr;
    // Clearing the struct also nulls opaque and msg. The allocators and the input must be set
    // before inflateInit, which reads them.
    z_stream stream{};
    stream.zalloc = ZAlloc;
    stream.zfree = ZFree;
    stream.next_in = m_pData;
    stream.avail_in = static_cast<uInt>(m_UsedSize);
    int status = inflateInit(&stream);
    if (status != Z_OK) {
        Console_Output("inflateInit failed with error:%d\n", status);
        return nullptr;
    }
    // The output grows by its first capacity, not by doubling.
    int64_t step = static_cast<int64_t>(m_UsedSize) * 2;
    // With 3000 bytes used, the doubled 6000 is raised to 8192, and the output then grows to
    // 16384, 24576 and so on.
    if (step < 8192) step = 8192;
    if (step > BUFFER_MAX_SIZE) step = BUFFER_MAX_SIZE;
    int64_t capacity = step;
    auto* output = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(capacity), __FILE__, __LINE__, false));
    stream.next_out = output;
    stream.avail_out = static_cast<uInt>(capacity);
    for (;;) {
        // A full output with the stream unfinished needs more room before inflate can go on. At
        // the size limit there is none to give, so the whole result is dropped.
        if (stream.avail_out == 0) {
            const int64_t total = capacity;
            if (capacity >= BUFFER_MAX_SIZE) {
                Console_Output("inflate failed with error:%d %s\n", Z_MEM_ERROR, "inflated data exceed 2147483647 bytes");
                inflateEnd(&stream);
                MemoryManager::Free(output);
                return nullptr;
            }
            capacity = capacity + step > BUFFER_MAX_SIZE ? BUFFER_MAX_SIZE : capacity + step;
            output = static_cast<uint8_t*>(MemoryManager::Realloc(output, static_cast<size_t>(capacity), __FILE__, __LINE__));
            // Realloc may move the block, so the write position is rebuilt from the new base and
            // the bytes already produced.
            stream.next_out = output + total;
            stream.avail_out = static_cast<uInt>(capacity - total);
        }
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) break;
        // A stream cut short ends here as well: with no input left inflate makes no progress and
        // reports Z_BUF_ERROR.
        if (status != Z_OK) {
            Console_Output("inflate failed with error:%d %s\n", status, stream.msg != nullptr ? stream.msg : "");
            inflateEnd(&stream);
            MemoryManager::Free(output);
            return nullptr;
        }
    }
    // The unused tail is subtracted: a capacity of 16384 with 384 bytes free means 16000 were
    // produced.
    const int64_t total = capacity - stream.avail_out;
    inflateEnd(&stream);
    if (outLength != nullptr) *outLength = static_cast<int32_t>(total);
    return output;
}

// ---- copy and fill

void IBuffer::CopyTo(int32_t sourceOffset, int32_t size, IBuffer* destination, int32_t destinationOffset) {
    if (destination == nullptr) return;
    const int64_t used = m_UsedSize;
    // A source offset at or past the used size leaves 0 bytes, and the subtraction cannot go
    // negative for it.
    const int64_t left = used - (used < sourceOffset ? used : sourceOffset);
    if ((left < size ? left : size) == 0) return;
    // The copy is given the source's whole m_Size and its wrap flag, not the used size tested
    // above.
    CopyMemoryToBuffer(destination, m_pData, m_Size, sourceOffset, size, destinationOffset,
                       destination->m_Type == BUFFER_GROW || destination->m_Size == 0, destination->Wraps(), Wraps());
}

// Lays the value down again and again, alternating between a value and the gap up to the next
// slot. Slots are stride bytes apart when stride is at least 1, otherwise they follow the buffer's
// alignment. Only whole values are written.
void IBuffer::Fill(int32_t offset, int32_t size, int32_t dataType, RValue* value, int32_t stride, bool zeroGaps) {
    const int64_t bufferSize = m_Size;
    if (bufferSize == 0 || dataType < 1 || dataType > 13) return;
    BufferEncoded e;
    if (!Buffer_EncodeValue(dataType, value, &e, true)) return;
    int64_t o = offset;
    int64_t n = size < 0 ? bufferSize : size;
    if (Wraps()) {
        o = Buffer_Mod(o, bufferSize);
    } else {
        // Without wrapping, an offset outside the buffer fills nothing; it is not clamped as in
        // the other range methods.
        if (o < 0 || o >= bufferSize) return;
        if (n > bufferSize - o) n = bufferSize - o;
    }
    // A stride shorter than the value cuts it: a 4-byte value with stride 2 stores only its first
    // 2 bytes each time.
    const int64_t length = stride >= 1 && stride < e.n ? stride : e.n;
    // A value of no bytes fills nothing.
    if (length <= 0 || n <= 0) return;
    const int64_t alignment = m_Alignment;
    const int64_t end = o + n;
    int64_t h = o, slotStart = o, total = 0;
    // Without a stride, an unaligned start begins with a gap, so the first value lands on a
    // boundary.
    bool writeValue = length <= n && (stride >= 1 || o % alignment == 0);
    // With alignment 4, a 1-byte value and n = 8 from offset 0, values go to 0 and 4 and the gaps
    // cover 1 to 3 and 5 to 7.
    while (total < n) {
        if (writeValue) {
            // h keeps counting past the end of a wrap buffer so that distances stay simple; it is
            // reduced only where memory is touched.
            const int64_t at = Wraps() ? Buffer_Mod(h, bufferSize) : h;
            StoreWrapped(at, e.bytes, length);
            NoteUsed(at + length > bufferSize ? bufferSize : at + length);
            h += length;
            total += length;
        } else {
            int64_t boundary;
            if (stride >= 1) boundary = slotStart + stride;
            else boundary = (h + alignment - 1) / alignment * alignment;
            if (boundary > end) boundary = end;
            // On an alignment boundary with no room for another value there
            // is no gap to skip: the fill ends here.
            if (boundary == h && total + length > n) break;
            if (zeroGaps) {
                int64_t at = h, left = boundary - h;
                while (left > 0) {
                    const int64_t start = Wraps() ? Buffer_Mod(at, bufferSize) : at;
                    // A gap that crosses the end of a wrap buffer is cleared in pieces, each
                    // stopping at the buffer's end.
                    const int64_t piece = left < bufferSize - start ? left : bufferSize - start;
                    std::memset(m_pData + start, 0, static_cast<size_t>(piece));
                    NoteUsed(start + piece);
                    at += piece;
                    left -= piece;
                }
            } else if (boundary > h) {
                // Taking the modulo of the last gap byte and adding 1 makes a gap ending exactly
                // at the end of an 8-byte buffer count as 8, not 0.
                const int64_t gapEnd = Wraps() ? Buffer_Mod(boundary - 1, bufferSize) + 1 : boundary;
                NoteUsed(gapEnd);
            }
            total += boundary - h;
            slotStart = h = boundary;
        }
        writeValue = !writeValue ? total + length <= n : false;
    }
}
