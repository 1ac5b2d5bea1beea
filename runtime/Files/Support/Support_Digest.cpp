// CRC-32 through zlib, MD5 and SHA-1 through OpenSSL's digest interface.
#include "Support/Support_Digest.h"

#include <openssl/evp.h>
#include <zlib.h>

// zlib's crc32 inverts the register on the way in and on the way out; the
// engine's register is the uninverted one, so it is inverted around the call.
// A short run (a map key) goes byte by byte through zlib's own table instead:
// the call's set-up costs more than such a run.
namespace {

constexpr int32_t kShortRun = 64;

// zlib's table, copied at start-up so the byte loop reads it at a fixed place.
struct CrcTable {
    uint32_t entries[256];
    CrcTable() {
        const z_crc_t* table = get_crc_table();
        for (int i = 0; i < 256; ++i) entries[i] = static_cast<uint32_t>(table[i]);
    }
};
const CrcTable s_crcTable;

}  // namespace

void CRC32_Init() {}

uint32_t CRC32_Continue(uint32_t crc, const void* bytes, int32_t count) {
    if (count <= 0) return crc;
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (count < kShortRun) {
        for (int32_t i = 0; i < count; ++i) crc = s_crcTable.entries[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
        return crc;
    }
    return ~static_cast<uint32_t>(crc32(~crc & 0xFFFFFFFFu, p, static_cast<uInt>(count)));
}

uint32_t CRC32_Bytes(const void* bytes, int32_t count) { return CRC32_Continue(0xFFFFFFFFu, bytes, count); }

uint32_t CRC32_String(const char* text) {
    uint32_t crc = 0xFFFFFFFFu;
    if (!text) return crc;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    for (int32_t i = 0; i < kShortRun; ++i, ++p) {
        if (*p == 0) return crc;
        crc = s_crcTable.entries[(crc ^ *p) & 0xFF] ^ (crc >> 8);
    }
    // A long text: the rest through zlib, in pieces its length type holds.
    size_t rest = 0;
    while (p[rest]) ++rest;
    while (rest > 0) {
        const uInt piece = rest > 0x40000000u ? 0x40000000u : static_cast<uInt>(rest);
        crc = CRC32_Continue(crc, p, static_cast<int32_t>(piece));
        p += piece;
        rest -= piece;
    }
    return crc;
}

// ---------------------------------------------------------------------------
// MD5

namespace {

// A digest context started for the algorithm, reusing the one the context
// holds; null when OpenSSL could not make one.
EVP_MD_CTX* StartDigest(EVP_MD_CTX*& held, const EVP_MD* algorithm) {
    if (!held) held = EVP_MD_CTX_new();
    if (held && EVP_DigestInit_ex(held, algorithm, nullptr) != 1) {
        EVP_MD_CTX_free(held);
        held = nullptr;
    }
    return held;
}

void FreeDigest(EVP_MD_CTX*& held) {
    EVP_MD_CTX_free(held);
    held = nullptr;
}

// The algorithms are fetched once: naming one at each start makes OpenSSL
// look it up again, which costs more than hashing a short key.
const EVP_MD* Md5Algorithm() {
    static EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return algorithm ? algorithm : EVP_md5();
}

const EVP_MD* Sha1Algorithm() {
    static EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    return algorithm ? algorithm : EVP_sha1();
}

}  // namespace

Md5Hasher::~Md5Hasher() { FreeDigest(m_context); }

void Md5Hasher::Init(Md5Hasher* context) { StartDigest(context->m_context, Md5Algorithm()); }

void Md5Hasher::Update(Md5Hasher* context, const void* bytes, uint32_t count) {
    if (context->m_context && count > 0) EVP_DigestUpdate(context->m_context, bytes, count);
}

void Md5Hasher::Final(Md5Hasher* context) {
    unsigned int length = 0;
    if (!context->m_context || EVP_DigestFinal_ex(context->m_context, context->m_digest, &length) != 1)
        for (uint8_t& byte : context->m_digest) byte = 0;
    FreeDigest(context->m_context);
}

// ---------------------------------------------------------------------------
// SHA-1

Sha1Hasher::~Sha1Hasher() { FreeDigest(m_context); }

void Sha1Hasher::Reset(Sha1Hasher* context) {
    context->m_hash[0] = 0x67452301u;
    context->m_hash[1] = 0xEFCDAB89u;
    context->m_hash[2] = 0x98BADCFEu;
    context->m_hash[3] = 0x10325476u;
    context->m_hash[4] = 0xC3D2E1F0u;
    context->m_computed = 0;
    context->m_corrupted = StartDigest(context->m_context, Sha1Algorithm()) ? 0 : 1;
}

void Sha1Hasher::Input(Sha1Hasher* context, const void* bytes, int32_t count) {
    if (count <= 0) return;
    if (context->m_computed || context->m_corrupted || !context->m_context) {
        context->m_corrupted = 1;
        return;
    }
    if (EVP_DigestUpdate(context->m_context, bytes, static_cast<size_t>(count)) != 1) context->m_corrupted = 1;
}

int32_t Sha1Hasher::Result(Sha1Hasher* context) {
    if (context->m_corrupted) return 0;
    if (!context->m_computed) {
        uint8_t digest[20];
        unsigned int length = 0;
        if (!context->m_context || EVP_DigestFinal_ex(context->m_context, digest, &length) != 1) {
            context->m_corrupted = 1;
            FreeDigest(context->m_context);
            return 0;
        }
        // H0 to H4 are the digest's words, big-endian.
        for (int i = 0; i < 5; ++i)
            context->m_hash[i] = static_cast<uint32_t>(digest[i * 4]) << 24 | static_cast<uint32_t>(digest[i * 4 + 1]) << 16 |
                                 static_cast<uint32_t>(digest[i * 4 + 2]) << 8 | digest[i * 4 + 3];
        context->m_computed = 1;
        FreeDigest(context->m_context);
    }
    return 1;
}
