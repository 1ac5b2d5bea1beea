#include "Support/Support_Digest.h"

#include <array>

namespace {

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

constexpr std::array<uint32_t, 256> kCrcTable = BuildTable();

}  // namespace

// The table is built at compile time: nothing is left to do here.
void CRC32_Init() {}

uint32_t CRC32_Bytes(const void* bytes, int32_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (int32_t i = 0; i < count; ++i) crc = kCrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t CRC32_String(const char* text) {
    uint32_t crc = 0xFFFFFFFFu;
    if (!text) return crc;
    for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p; ++p)
        crc = kCrcTable[(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
}
