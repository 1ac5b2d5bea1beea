/*
 * Hashes byte ranges, cuts the directory part from a path and rounds integers up to a power of
 * two. The routines share no state and can be called in any order; the path routine hands back a
 * managed block that its caller must free.
 */
#include "Support/Support_Various.h"

#include "Base/Utf8.h"
#include "MemoryManager.h"

#include <cstring>

namespace {
// r must lie in 1 to 31, since a shift by 32 is undefined.
inline uint32_t Rotl32(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }
}  // namespace

uint32_t MurmurHash3_32(const void* bytes, size_t length, uint32_t seed) {
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    const size_t nblocks = length / 4;
    const uint32_t c1 = 0xcc9e2d51;
    const uint32_t c2 = 0x1b873593;
    uint32_t h = seed;

    for (size_t i = 0; i < nblocks; ++i) {
        uint32_t k;
        // Copied because the data need not be aligned for a 32-bit read.
        std::memcpy(&k, data + i * 4, 4);  // little-endian host
        k *= c1;
        k = Rotl32(k, 15);
        k *= c2;
        h ^= k;
        h = Rotl32(h, 13);
        h = h * 5 + 0xe6546b64;
    }

    const uint8_t* tail = data + nblocks * 4;
    uint32_t k = 0;
    // The 1 to 3 bytes left over fall through into one word: length 7 is one block and three tail
    // bytes.
    switch (length & 3) {
    case 3: k ^= static_cast<uint32_t>(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= static_cast<uint32_t>(tail[1]) << 8; [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = Rotl32(k, 15);
        k *= c2;
        h ^= k;
    }

    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

char* Support_ExtractFilePath(const char* path, int32_t extra) {
    if (path == nullptr) return MemoryManager::StrDup("");
    // The path is read as UTF-8 from its end.
    const char* last = UTF8_FindLastOf2(path, '\\', '/');
    if (last == nullptr) return MemoryManager::StrDup("");
    // For "a/b.txt" the separator is at 1, so extra 1 gives "a/" and extra 0 gives "a". A larger
    // extra must not reach past the text's end.
    const int64_t count = static_cast<int64_t>(last - path) + extra;
    if (count <= 0) return MemoryManager::StrDup("");
    auto* out = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(count) + 1, __FILE__, __LINE__, false));
    std::memcpy(out, path, static_cast<size_t>(count));
    out[count] = '\0';
    return out;
}

uint32_t Support_NextPow2(uint32_t v) {
    // Lets exact powers stay: 8 becomes 7, fills to 7 and returns 8, while 5 becomes 4, fills to 7
    // and gives 8. 0 wraps to all ones and back to 0.
    --v;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

int Support_AlwaysFalse() { return 0; }
