// The hand-written table CRC-32, MD5 and SHA-1 the runtime computed its
// digests with before it called zlib and OpenSSL, kept here as the digest
// benchmark's reference.
#pragma once
#include <array>
#include <cstdint>

namespace ref {

// Running state of one MD5 computation. Call Init, then Update as often as needed, then Final
// once; Final leaves the counters and state changed, so Init must run again before the context is
// reused.
struct RefMd5 {
    // Message length in bits, low word first. It also gives the fill position in m_block, so no
    // separate index is kept.
    uint32_t m_bitCount[2];
    uint32_t m_state[4];
    uint8_t m_block[64];
    // Written only by Final; Init leaves it as it was.
    uint8_t m_digest[16];
    static void Init(RefMd5* context);
    static void Update(RefMd5* context, const void* bytes, uint32_t count);
    static void Final(RefMd5* context);
};

// Running state of one SHA-1 computation: Reset, then Input for each piece, then Result. There is
// no byte digest here; the result stays in m_hash as five 32-bit words.
struct RefSha1 {
    uint32_t m_hash[5];
    uint32_t m_lengthLow;
    uint32_t m_lengthHigh;
    uint8_t m_block[64];
    // Next free byte of m_block. It is 0 to 63 between calls, because a full block is processed at
    // once and the index goes back to 0.
    int32_t m_blockIndex;
    // Set once Result has padded the message; from then on further input is refused.
    int32_t m_computed;
    // Once set, it stays set until Reset, and Result then returns 0.
    int32_t m_corrupted;
    static void Reset(RefSha1* context);
    static void Input(RefSha1* context, const void* bytes, int32_t count);
    static int32_t Result(RefSha1* context);
};

namespace detail {

// Entry n is n shifted right eight times, each time XOR-ed with the polynomial
// when the bit shifted out was 1. The table is built by the compiler, so it
// exists before any thread takes a hash.
constexpr std::array<uint32_t, 256> BuildTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[n] = c;
    }
    return table;
}

// For example, entry 128 is shifted down to 1 by the first seven rounds, and the eighth shifts
// that bit out, so the entry is the polynomial itself, 0xEDB88320.
constexpr std::array<uint32_t, 256> kCrcTable = BuildTable();

}  // namespace detail


// Takes and returns the raw register with no final inversion, so a message can be fed in pieces by
// passing the last result back in. A count of 0 or less returns crc unchanged.
inline uint32_t RefCRC32_Continue(uint32_t crc, const void* bytes, int32_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (int32_t i = 0; i < count; ++i) crc = detail::kCrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// The final complement of the usual CRC-32 is not applied: the result is the bitwise inverse of
// what zlib's crc32 gives, and zero bytes give 0xFFFFFFFF.
inline uint32_t RefCRC32_Bytes(const void* bytes, int32_t count) { return RefCRC32_Continue(0xFFFFFFFFu, bytes, count); }

inline uint32_t RefCRC32_String(const char* text) {
    uint32_t crc = 0xFFFFFFFFu;
    // Null gives the same value as an empty string. The terminator is not hashed.
    if (!text) return crc;
    for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p; ++p)
        crc = detail::kCrcTable[(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
}

// ---------------------------------------------------------------------------
// MD5

namespace detail {

// n must be 1 to 31, since a shift by 32 is undefined; the callers here pass 1 to 30.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Per-step shift amounts and the sine-derived constants.
constexpr int kMd5Shift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                               5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                               4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                               6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr uint32_t kMd5Sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Mixes one 64-byte block into the state. The words are assembled byte by byte as little-endian,
// so the result depends neither on the host's byte order nor on the block's alignment.
inline void Md5Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each round visits all sixteen words in its own order. This one starts 1, 6, 11: i =
            // 16 gives 81 & 15 = 1, and i = 17 gives 86 & 15 = 6.
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        // Must be computed before the four variables shift along, as it needs the old a and b.
        uint32_t next = b + RotateLeft(a + f + kMd5Sine[i] + m[g], kMd5Shift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the previous state, not stored over it, which chains each
    // block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// Bytes already in the block.
inline uint32_t Md5Fill(const RefMd5* context) { return (context->m_bitCount[0] >> 3) & 63; }

}  // namespace detail

inline void RefMd5::Init(RefMd5* context) {
    context->m_bitCount[0] = context->m_bitCount[1] = 0;
    context->m_state[0] = 0x67452301u;
    context->m_state[1] = 0xEFCDAB89u;
    context->m_state[2] = 0x98BADCFEu;
    context->m_state[3] = 0x10325476u;
}

inline void RefMd5::Update(RefMd5* context, const void* bytes, uint32_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (uint32_t i = 0; i < count; ++i) {
        // Read before the bit count grows, because the count is what yields the position.
        uint32_t fill = detail::Md5Fill(context);
        context->m_block[fill] = p[i];
        context->m_bitCount[0] += 8;
        // The low word grows in steps of 8, so a value below 8 after the addition means it
        // wrapped, and the carry goes into the high word.
        if (context->m_bitCount[0] < 8) ++context->m_bitCount[1];
        if (fill == 63) detail::Md5Transform(context->m_state, context->m_block);
    }
}

inline void RefMd5::Final(RefMd5* context) {
    uint8_t length[8];
    // The length is saved before any padding, because Update counts the padding bytes as well.
    for (int i = 0; i < 4; ++i) {
        length[i] = static_cast<uint8_t>(context->m_bitCount[0] >> (8 * i));
        length[i + 4] = static_cast<uint8_t>(context->m_bitCount[1] >> (8 * i));
    }
    static const uint8_t kPad = 0x80;
    static const uint8_t kZero = 0;
    // Padding runs to byte 56 of a block, so the 8 length bytes end exactly at 64 and trigger the
    // last transform. A 3-byte message takes 0x80 and 52 zeros; a 56-byte one takes 0x80 and 63
    // zeros, spilling into a second block.
    Update(context, &kPad, 1);
    while (detail::Md5Fill(context) != 56) Update(context, &kZero, 1);
    Update(context, length, 8);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) context->m_digest[i * 4 + k] = static_cast<uint8_t>(context->m_state[i] >> (8 * k));
}

// ---------------------------------------------------------------------------
// SHA-1

namespace detail {

inline void Sha1ProcessBlock(RefSha1* context) {
    constexpr uint32_t kK[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};
    uint32_t w[80];
    for (int t = 0; t < 16; ++t)
        w[t] = static_cast<uint32_t>(context->m_block[t * 4]) << 24 |
               static_cast<uint32_t>(context->m_block[t * 4 + 1]) << 16 |
               static_cast<uint32_t>(context->m_block[t * 4 + 2]) << 8 | context->m_block[t * 4 + 3];
    // Expands the 16 big-endian message words to 80, each made from four earlier ones.
    for (int t = 16; t < 80; ++t) w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = context->m_hash[0], b = context->m_hash[1], c = context->m_hash[2], d = context->m_hash[3],
             e = context->m_hash[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        if (t < 20) f = (b & c) | (~b & d);
        else if (t < 40) f = b ^ c ^ d;
        else if (t < 60) f = (b & c) | (b & d) | (c & d);
        else f = b ^ c ^ d;
        uint32_t temp = RotateLeft(a, 5) + f + e + w[t] + kK[t / 20];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = temp;
    }
    context->m_hash[0] += a;
    context->m_hash[1] += b;
    context->m_hash[2] += c;
    context->m_hash[3] += d;
    context->m_hash[4] += e;
    // Input and Sha1Pad both rely on this reset to start filling the next block from byte 0.
    context->m_blockIndex = 0;
}

// Pads to 56 bytes modulo 64 (with a further block when fewer than 8 bytes
// remain) and appends the bit length, big-endian.
inline void Sha1Pad(RefSha1* context) {
    // With 55 bytes waiting, 0x80 lands at 55 and the length fits right behind it. With 56, the
    // marker and zeros complete this block, and a second one carries 56 zeros and the length.
    if (context->m_blockIndex > 55) {
        context->m_block[context->m_blockIndex++] = 0x80;
        while (context->m_blockIndex < 64) context->m_block[context->m_blockIndex++] = 0;
        Sha1ProcessBlock(context);
        while (context->m_blockIndex < 56) context->m_block[context->m_blockIndex++] = 0;
    } else {
        context->m_block[context->m_blockIndex++] = 0x80;
        while (context->m_blockIndex < 56) context->m_block[context->m_blockIndex++] = 0;
    }
    for (int i = 0; i < 4; ++i) {
        context->m_block[56 + i] = static_cast<uint8_t>(context->m_lengthHigh >> (24 - 8 * i));
        context->m_block[60 + i] = static_cast<uint8_t>(context->m_lengthLow >> (24 - 8 * i));
    }
    Sha1ProcessBlock(context);
}

}  // namespace detail

inline void RefSha1::Reset(RefSha1* context) {
    context->m_lengthLow = context->m_lengthHigh = 0;
    context->m_blockIndex = 0;
    context->m_hash[0] = 0x67452301u;
    context->m_hash[1] = 0xEFCDAB89u;
    context->m_hash[2] = 0x98BADCFEu;
    context->m_hash[3] = 0x10325476u;
    context->m_hash[4] = 0xC3D2E1F0u;
    context->m_computed = 0;
    context->m_corrupted = 0;
}

inline void RefSha1::Input(RefSha1* context, const void* bytes, int32_t count) {
    if (count <= 0) return;
    // Adding bytes after Result would continue from an already padded hash, so the context is
    // marked corrupted instead.
    if (context->m_computed || context->m_corrupted) {
        context->m_corrupted = 1;
        return;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (int32_t i = 0; i < count && !context->m_corrupted; ++i) {
        context->m_block[context->m_blockIndex++] = p[i];
        context->m_lengthLow += 8;
        // The low word reaches exactly 0 when it wraps, since 8 divides 2^32. If the high word
        // wraps too, the length no longer fits 64 bits and the context is corrupted.
        if (context->m_lengthLow == 0 && ++context->m_lengthHigh == 0) context->m_corrupted = 1;
        if (context->m_blockIndex == 64) detail::Sha1ProcessBlock(context);
    }
}

inline int32_t RefSha1::Result(RefSha1* context) {
    if (context->m_corrupted) return 0;
    // Padding changes m_hash, so it is done once; a repeated call returns 1 and leaves the same
    // words.
    if (!context->m_computed) {
        detail::Sha1Pad(context);
        context->m_computed = 1;
    }
    return 1;
}

}  // namespace ref
