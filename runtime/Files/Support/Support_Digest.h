// Digests and checksums. The CRC is the reflected CRC-32 (polynomial
// 0xEDB88320, start 0xFFFFFFFF) without the final inversion; it is the
// engine's general 32-bit hash. MD5 and SHA-1 follow their standards exactly.
#pragma once
#include <cstdint>

// Makes sure the CRC table is built (it is a compile-time table).
void CRC32_Init();
// CRC of count bytes; 0xFFFFFFFF for a count below 1.
uint32_t CRC32_Bytes(const void* bytes, int32_t count);
// The CRC so far carried on over more bytes (a range fed in pieces).
uint32_t CRC32_Continue(uint32_t crc, const void* bytes, int32_t count);
// CRC of a text's bytes up to its terminator; 0xFFFFFFFF for null or "".
uint32_t CRC32_String(const char* text);

// MD5 context. Shown as text the digest is 32 lower-case hexadecimal
// characters, the 16 bytes in order.
struct Md5Hasher {
    uint32_t m_bitCount[2];  // message bits so far, low word first
    uint32_t m_state[4];
    uint8_t m_block[64];
    uint8_t m_digest[16];  // valid after Final

    static void Init(Md5Hasher* context);
    static void Update(Md5Hasher* context, const void* bytes, uint32_t count);
    // Pads, appends the bit count and stores the digest.
    static void Final(Md5Hasher* context);
};

// SHA-1 context. Shown as text the digest is H0 to H4, each as 8 lower-case
// hexadecimal characters.
struct Sha1Hasher {
    uint32_t m_hash[5];  // H0 to H4: the digest after Result
    uint32_t m_lengthLow;   // message length in bits
    uint32_t m_lengthHigh;
    uint8_t m_block[64];
    int32_t m_blockIndex;
    int32_t m_computed;
    // The message grew too long, or input came after the result.
    int32_t m_corrupted;

    static void Reset(Sha1Hasher* context);
    // Adds bytes; after the result (or once corrupted) it adds nothing and
    // marks the context corrupted.
    static void Input(Sha1Hasher* context, const void* bytes, int32_t count);
    // 0 for a corrupted context; otherwise pads once and answers 1, the
    // digest then being in m_hash.
    static int32_t Result(Sha1Hasher* context);
};
