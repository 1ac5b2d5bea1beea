// Digests and checksums. The CRC is the reflected CRC-32 (polynomial
// 0xEDB88320, start 0xFFFFFFFF) without the final inversion; it is the
// engine's general 32-bit hash. MD5 and SHA-1 follow their standards exactly.
// zlib computes the CRC and OpenSSL's digest interface the MD5 and SHA-1;
// the contexts here keep the engine's names over them.
#pragma once
#include <cstdint>

struct evp_md_ctx_st;

// Nothing to build: zlib's table is its own (kept for the start-up's call).
void CRC32_Init();
// CRC of count bytes; 0xFFFFFFFF for a count below 1.
uint32_t CRC32_Bytes(const void* bytes, int32_t count);
// The CRC so far carried on over more bytes (a range fed in pieces).
uint32_t CRC32_Continue(uint32_t crc, const void* bytes, int32_t count);
// CRC of a text's bytes up to its terminator; 0xFFFFFFFF for null or "".
uint32_t CRC32_String(const char* text);

// MD5 context. Shown as text the digest is 32 lower-case hexadecimal
// characters, the 16 bytes in order. The digest state is OpenSSL's, let go
// by Final or when the context goes.
struct Md5Hasher {
    evp_md_ctx_st* m_context = nullptr;
    uint8_t m_digest[16] = {};  // valid after Final

    Md5Hasher() = default;
    Md5Hasher(const Md5Hasher&) = delete;
    Md5Hasher& operator=(const Md5Hasher&) = delete;
    ~Md5Hasher();

    static void Init(Md5Hasher* context);
    static void Update(Md5Hasher* context, const void* bytes, uint32_t count);
    // Pads, appends the bit count and stores the digest.
    static void Final(Md5Hasher* context);
};

// SHA-1 context. Shown as text the digest is H0 to H4, each as 8 lower-case
// hexadecimal characters.
struct Sha1Hasher {
    evp_md_ctx_st* m_context = nullptr;
    uint32_t m_hash[5] = {};  // H0 to H4: the digest after Result
    int32_t m_computed = 0;
    // Input came after the result, or the digest could not be taken.
    int32_t m_corrupted = 0;

    Sha1Hasher() = default;
    Sha1Hasher(const Sha1Hasher&) = delete;
    Sha1Hasher& operator=(const Sha1Hasher&) = delete;
    ~Sha1Hasher();

    static void Reset(Sha1Hasher* context);
    // Adds bytes; after the result (or once corrupted) it adds nothing and
    // marks the context corrupted.
    static void Input(Sha1Hasher* context, const void* bytes, int32_t count);
    // 0 for a corrupted context; otherwise pads once and answers 1, the
    // digest then being in m_hash.
    static int32_t Result(Sha1Hasher* context);
};
