#include "Support/Support_Digest.h"
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>

namespace {
// The CRC computed bit by bit, straight from its definition.
uint32_t BitwiseCrc(const uint8_t* bytes, size_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}
}  // namespace

TEST(Crc32, KnownTextsHaveNoFinalInversion) {
    CRC32_Init();
    EXPECT_EQ(CRC32_String("abc"), 0xCADBBE3Du);
    EXPECT_EQ(CRC32_String("123456789"), 0x340BC6D9u);
    EXPECT_EQ(CRC32_Bytes("abc", 3), 0xCADBBE3Du);
}

TEST(Crc32, EmptyAndNullInputsGiveTheStartValue) {
    EXPECT_EQ(CRC32_String(""), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Bytes("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Bytes("abc", -3), 0xFFFFFFFFu);
}

TEST(Crc32, BytesCoverZeroBytesWhileTextStopsAtTheTerminator) {
    const char bytes[] = {'a', '\0', 'b'};
    EXPECT_EQ(CRC32_String(bytes), CRC32_Bytes("a", 1));
    EXPECT_NE(CRC32_Bytes(bytes, 3), CRC32_Bytes("a", 1));
}

TEST(Crc32, TableMatchesTheBitwiseDefinition) {
    std::mt19937 rng(7);
    std::vector<uint8_t> data(4096);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    for (size_t n : {size_t{1}, size_t{2}, size_t{255}, size_t{4096}})
        EXPECT_EQ(CRC32_Bytes(data.data(), static_cast<int32_t>(n)), BitwiseCrc(data.data(), n)) << n;
}
