// The memory stream.
//
// Sections: construction and growth; raw and typed access; hexadecimal
// text; inflation.
#include "Support/Support_Stream.h"

#include "Base/Debug_Console.h"
#include "MemoryManager.h"

#include <zlib.h>

#include <climits>
#include <cstring>

// ---- construction and growth

CStream::CStream(int32_t initialCapacity) {
    // With 0 or less no block is taken: m_data stays null and the first write that needs room gets
    // one through Reserve.
    if (initialCapacity > 0) {
        m_data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(initialCapacity), __FILE__, __LINE__, true));
        m_capacity = initialCapacity;
    }
}

CStream::~CStream() {
    // A borrowed block belongs to someone else, so only a block the stream took itself is freed.
    if (!m_borrowed && m_data != nullptr) MemoryManager::Free(m_data);
    m_data = nullptr;
    m_capacity = 0;
}

void CStream::Borrow(uint8_t* data, int64_t capacity) {
    // The stream's own block has to go before m_data is overwritten; a block borrowed earlier is
    // merely forgotten.
    if (!m_borrowed && m_data != nullptr) MemoryManager::Free(m_data);
    m_borrowed = true;
    m_data = data;
    // A null pointer forces the capacity to 0, so the bounds checks of the readers keep them from
    // touching it.
    m_capacity = data != nullptr && capacity > 0 ? capacity : 0;
    m_position = 0;
}

bool CStream::Reserve(int64_t count) {
    if (m_position < 0 || count < 0) return false;
    // Counted in 64 bits, so a position near INT32_MAX plus the count cannot wrap before the limit
    // is tested.
    const int64_t needed = m_position + count;
    if (needed <= m_capacity) return true;
    // A stream never holds more than a 32-bit count of bytes.
    if (m_borrowed || needed > INT32_MAX) return false;
    // Doubling keeps a run of small writes from reallocating each time. With capacity 16 and
    // position 16, 4 more bytes need 20 and get 32, while 40 more need 56 and get exactly 56. From
    // capacity 0 the need itself is taken.
    int64_t grown = m_capacity * 2 > needed ? m_capacity * 2 : needed;
    if (grown > INT32_MAX) grown = INT32_MAX;
    auto* data = static_cast<uint8_t*>(MemoryManager::Realloc(m_data, static_cast<size_t>(grown), __FILE__, __LINE__));
    // The members change only once the new block is there, so after a failure the stream keeps its
    // old block and capacity.
    if (data == nullptr) return false;
    m_data = data;
    m_capacity = grown;
    return true;
}

// ---- raw and typed access

void CStream::Put(const uint8_t* bytes, int32_t count) {
    // A typed value is written whole or not at all; when it does not fit, the cursor stays and the
    // caller is not told.
    if (!Reserve(count)) return;
    std::memcpy(m_data + m_position, bytes, static_cast<size_t>(count));
    m_position += count;
}

bool CStream::Gather(uint8_t* out, int32_t count) {
    std::memset(out, 0, static_cast<size_t>(count));
    if (m_position < 0 || m_position >= m_capacity) return false;
    const int64_t available = m_capacity - m_position;
    std::memcpy(out, m_data + m_position, static_cast<size_t>(available < count ? available : count));
    // The cursor moves by the full count even when fewer bytes remained. With capacity 6 and
    // position 4, a 4-byte read takes two bytes and two zeros and leaves the position at 8; the
    // next typed read then fails and stays there. ReadBytes instead moves only by what it copied.
    m_position += count;
    return true;
}

int32_t CStream::WriteBytes(const void* source, int32_t count) {
    if (source == nullptr || count < 1 || !Reserve(count)) return 0;
    std::memcpy(m_data + m_position, source, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int32_t CStream::ReadBytes(void* destination, int32_t count) {
    if (destination == nullptr || m_position < 0) return 0;
    // A position beyond the capacity makes this negative, which the test below 1 turns into an
    // answer of 0.
    int64_t n = m_capacity - m_position;
    if (n > count) n = count;
    if (n < 1) return 0;
    std::memcpy(destination, m_data + m_position, static_cast<size_t>(n));
    m_position += n;
    return static_cast<int32_t>(n);
}

// Positions outside the block are stored as they come, so each access checks the range itself.
// Another whence moves nothing and just answers the position. Whence 2 counts from the capacity,
// which after growth in Reserve can lie beyond the last byte written.
int64_t CStream::Seek(int32_t offset, int whence) {
    if (whence == 0) m_position = offset;
    else if (whence == 1) m_position += offset;
    else if (whence == 2) m_position = m_capacity + offset;
    return m_position;
}

void CStream::WriteInteger(int32_t value) {
    uint8_t bytes[4];
    // Shifting the unsigned value fixes the byte order whatever the host's is: 0x01020304 is
    // stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    Put(bytes, 4);
}

void CStream::WriteLong(int64_t value) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    Put(bytes, 8);
}

void CStream::WriteReal(double value) {
    uint64_t bits;
    // The bit pattern is copied, not converted, so every double, NaN payloads included, goes out
    // unchanged.
    std::memcpy(&bits, &value, 8);
    WriteLong(static_cast<int64_t>(bits));
}

void CStream::WriteString(const char* text) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    WriteInteger(static_cast<int32_t>(length));
    if (length > 0) WriteBytes(text, static_cast<int32_t>(length));
}

int32_t CStream::ReadInteger() {
    uint8_t bytes[4];
    if (!Gather(bytes, 4)) return 0;
    uint32_t value = 0;
    // The last byte goes in first and ends up highest, undoing the order of WriteInteger.
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
    return static_cast<int32_t>(value);
}

int64_t CStream::ReadLong() {
    uint8_t bytes[8];
    if (!Gather(bytes, 8)) return 0;
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return static_cast<int64_t>(value);
}

double CStream::ReadReal() {
    uint8_t bytes[8];
    if (!Gather(bytes, 8)) return 0.0;
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    double out;
    std::memcpy(&out, &value, 8);
    return out;
}

void CStream::ReadString(char** out) {
    *out = nullptr;
    // The length from the bytes that remain (missing bytes count as zero).
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (m_position >= 0 && m_position < m_capacity) {
        const int64_t available = m_capacity - m_position;
        const int32_t n = available < 4 ? static_cast<int32_t>(available) : 4;
        std::memcpy(bytes, m_data + m_position, static_cast<size_t>(n));
        // Unlike Gather, this moves only over the bytes present, so a cut-off length leaves the
        // cursor at the capacity.
        m_position += n;
    }
    const int32_t length = static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                                                uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    // A length with its top bit set is negative here and gives null, just as 0 does.
    if (length <= 0) return;
    // Only as many bytes as remain are taken, so a huge length costs nothing.
    int64_t available = m_position >= 0 && m_position < m_capacity ? m_capacity - m_position : 0;
    const int32_t take = available < length ? static_cast<int32_t>(available) : length;
    // No terminator is written, so the extra byte has to come zeroed from Alloc. With no bytes
    // left after a positive length the result is an empty text, not null.
    auto* text = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(take) + 1, __FILE__, __LINE__, true));
    if (take > 0) {
        std::memcpy(text, m_data + m_position, static_cast<size_t>(take));
        m_position += take;
    }
    *out = text;
}

// ---- hexadecimal text

void CStream::ToHexString(char** out) const {
    *out = nullptr;
    if (m_position < 1) return;
    static const char kDigits[] = "0123456789ABCDEF";
    // Seek and the typed reads can put the position past the capacity; the bytes from there on are
    // written as "00" instead of being read from outside the block.
    const int64_t count = m_position < m_capacity ? m_position : m_capacity;
    auto* text = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(m_position) * 2 + 1, __FILE__, __LINE__, true));
    for (int64_t i = 0; i < m_position; ++i) {
        const uint8_t byte = i < count ? m_data[i] : 0;
        text[2 * i] = kDigits[byte >> 4];
        text[2 * i + 1] = kDigits[byte & 15];
    }
    *out = text;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

void CStream::FromHexString(const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    size_t pairs = 0;
    // Stops at the first character that is no digit and drops an odd last one: "0AF" gives the
    // single byte 0A. The first character of a pair is tested before the second, so nothing beyond
    // the terminator is read.
    while (text[2 * pairs] != '\0' && text[2 * pairs + 1] != '\0' && HexDigit(text[2 * pairs]) >= 0 &&
           HexDigit(text[2 * pairs + 1]) >= 0)
        ++pairs;
    if (pairs > INT32_MAX) pairs = INT32_MAX;
    // The borrowed block must be forgotten before the Free or Realloc below, which would otherwise
    // act on someone else's memory.
    if (m_borrowed) {
        m_borrowed = false;
        m_data = nullptr;
    }
    // A text that starts with no valid pair empties the stream, whereas an empty text returned
    // earlier and left it alone.
    if (pairs == 0) {
        MemoryManager::Free(m_data);
        m_data = nullptr;
    } else {
        m_data = static_cast<uint8_t*>(MemoryManager::Realloc(m_data, pairs, __FILE__, __LINE__));
        for (size_t i = 0; i < pairs; ++i)
            m_data[i] = static_cast<uint8_t>(HexDigit(text[2 * i]) << 4 | HexDigit(text[2 * i + 1]));
    }
    // The capacity is exactly the decoded count, so reads end at the last decoded byte.
    m_capacity = static_cast<int64_t>(pairs);
    m_position = 0;
}

// ---- inflation

namespace {

voidpf ZAlloc(voidpf, uInt items, uInt size) {
    // Widened before multiplying, so the product is not cut to zlib's 32-bit uInt.
    return MemoryManager::Alloc(static_cast<size_t>(items) * size, __FILE__, __LINE__, true);
}
void ZFree(voidpf, voidpf block) { MemoryManager::Free(block); }

constexpr int kChunk = 16384;

}  // namespace

// The outer loop hands zlib up to kChunk bytes of input at a time, and the inner one empties its
// output into the destination. On an error, what was already appended stays in the destination.
int CStream_Inflate(CStream* source, CStream* destination) {
    z_stream stream{};
    stream.zalloc = ZAlloc;
    stream.zfree = ZFree;
    int status = inflateInit(&stream);
    if (status != Z_OK) return status;
    uint8_t out[kChunk];
    for (;;) {
        uint8_t* input = source->GetData();
        const int64_t position = source->GetPosition();
        const int64_t left = position >= 0 ? source->GetCapacity() - position : 0;
        // Reached when zlib still wants input and the source has none, so an empty source and a
        // truncated one both end here.
        if (input == nullptr || left <= 0) {
            inflateEnd(&stream);
            return Z_DATA_ERROR;
        }
        const int32_t take = left < kChunk ? static_cast<int32_t>(left) : kChunk;
        stream.next_in = input + position;
        stream.avail_in = static_cast<uInt>(take);
        // Moves past the whole piece at once; the part zlib leaves unused is given back at the
        // stream's end.
        source->Seek(take, 1);
        do {
            stream.next_out = out;
            stream.avail_out = kChunk;
            status = inflate(&stream, Z_NO_FLUSH);
            // No preset dictionary is ever supplied, so data asking for one cannot be inflated.
            if (status == Z_NEED_DICT) status = Z_DATA_ERROR;
            if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) {
                inflateEnd(&stream);
                return status;
            }
            const int32_t produced = kChunk - static_cast<int32_t>(stream.avail_out);
            if (produced > 0 && destination->WriteBytes(out, produced) != produced) {
                inflateEnd(&stream);
                return -1;
            }
        } while (stream.avail_out == 0);
        if (status == Z_STREAM_END) {
            // What the source held after the stream's end is left unread.
            source->Seek(-static_cast<int32_t>(stream.avail_in), 1);
            inflateEnd(&stream);
            return Z_OK;
        }
    }
}

CStream* ZDecompressStream(CStream* source) {
    auto* result = new CStream(0);
    const int64_t position = source->GetPosition();
    const int64_t capacity = source->GetCapacity();
    int32_t length = 0;
    if (position >= 0 && position < capacity) {
        uint8_t bytes[4] = {0, 0, 0, 0};
        const int64_t available = capacity - position;
        // Only peeks at the length; the source's cursor is set further down, once the length is
        // known.
        std::memcpy(bytes, source->GetData() + position, static_cast<size_t>(available < 4 ? available : 4));
        length = static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                      uint32_t(bytes[3]) << 24);
    }
    CStream compressed(0);
    bool fits = true;
    if (length != 0) {
        // The length must lie inside what follows it.
        const int64_t start = position + 4;
        // Subtracting on the right avoids adding an unchecked length. With capacity 100 and
        // position 10 the block starts at 14, so a length of 86 fits and 87 does not.
        fits = length > 0 && start <= capacity && length <= capacity - start;
        // The view shares the source's bytes without copying, so the source must stay unchanged
        // until inflation is done.
        if (fits) compressed.Borrow(source->GetData() + start, length);
        // The source ends up behind the block whether or not it inflates, or behind the prefix (at
        // most at the capacity) when the length does not fit.
        source->Seek(static_cast<int32_t>(start > capacity ? capacity : start), 0);
        if (fits) source->Seek(length, 1);
    } else {
        compressed.Borrow(source->GetData(), capacity);
        source->Seek(0, 2);
    }
    Console_Output("ZDecompressStream %d\n", length);
    if (!fits || CStream_Inflate(&compressed, result) != 0) {
        delete result;
        return nullptr;
    }
    Console_Output("Done ZDecompressStream\n");
    // Inflation left the cursor behind the last byte written; the caller reads from the start and
    // owns the stream.
    result->Seek(0, 0);
    return result;
}
