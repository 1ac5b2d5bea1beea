/*
 * Checks the CRC-32, MD5 and SHA-1 routines against published results and against themselves. The
 * CRC tests compare the table-driven code with a slow bit-by-bit version. The digest tests go
 * through small helpers that start a context, feed a message whole or in chunks, finish it and
 * return the digest as lowercase hex. Feeding the same message in different chunks must not change
 * the digest.
 */
#include "Support/Support_Digest.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <random>
#include <vector>

namespace {
// The CRC computed bit by bit, straight from its definition.
uint32_t BitwiseCrc(const uint8_t* bytes, size_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        // Works from the lowest bit up, which is why the shift goes right and the polynomial is in
        // its bit-reversed form.
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    // Returned without the closing inversion of the usual CRC-32. For "abc" the usual value is
    // 0x352441C2, and its complement 0xCADBBE3D is what the tests expect.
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
    // A negative count is treated as no bytes at all.
    EXPECT_EQ(CRC32_Bytes("abc", -3), 0xFFFFFFFFu);
}

TEST(Crc32, BytesCoverZeroBytesWhileTextStopsAtTheTerminator) {
    // No terminator follows the 'b', so the text version depends on the zero at index 1 to stop.
    const char bytes[] = {'a', '\0', 'b'};
    EXPECT_EQ(CRC32_String(bytes), CRC32_Bytes("a", 1));
    EXPECT_NE(CRC32_Bytes(bytes, 3), CRC32_Bytes("a", 1));
}

TEST(Crc32, TableMatchesTheBitwiseDefinition) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<uint8_t> data(4096);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    for (size_t n : {size_t{1}, size_t{2}, size_t{63}, size_t{64}, size_t{65}, size_t{255}, size_t{4096}})
        EXPECT_EQ(CRC32_Bytes(data.data(), static_cast<int32_t>(n)), BitwiseCrc(data.data(), n)) << n;
    // Short and long runs take different ways: texts on either side of the
    // change, and a range fed in pieces that cross it.
    for (size_t n : {size_t{63}, size_t{64}, size_t{65}, size_t{300}}) {
        std::string text(n, 'k');
        // Maps each byte to a lowercase letter, because a zero byte would end the text early and
        // the lengths would no longer agree.
        for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + (data[i] % 26));
        EXPECT_EQ(CRC32_String(text.c_str()), BitwiseCrc(reinterpret_cast<const uint8_t*>(text.data()), n)) << n;
    }
    // As no final inversion is applied, a result can be passed on as the start of the next piece.
    // The pieces of 10, 100 and 3 bytes add up to 113.
    uint32_t pieces = CRC32_Bytes(data.data(), 10);
    pieces = CRC32_Continue(pieces, data.data() + 10, 100);
    pieces = CRC32_Continue(pieces, data.data() + 110, 3);
    EXPECT_EQ(pieces, BitwiseCrc(data.data(), 113));
}

namespace {

std::string Md5Text(const std::string& message, size_t chunk = 0) {
    Md5Hasher context;
    Md5Hasher::Init(&context);
    // A chunk of 0 means the whole message in one call. Empty text gets a step of 1, but the loop
    // then makes no call.
    if (chunk == 0) chunk = message.size() ? message.size() : 1;
    // The last piece may be shorter: 55 bytes in chunks of 7 make seven full calls and one of 6.
    for (size_t at = 0; at < message.size(); at += chunk)
        Md5Hasher::Update(&context, message.data() + at, static_cast<uint32_t>(std::min(chunk, message.size() - at)));
    Md5Hasher::Final(&context);
    char text[33];
    // Each call writes two digits and a terminator, which the next call overwrites; the last one
    // lands in text[32].
    for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", context.m_digest[i]);
    return text;
}

std::string Sha1Text(Sha1Hasher* context) {
    char text[41];
    // Padding to eight digits keeps the leading zeros of a word, so the text is always 40 digits
    // long.
    for (int i = 0; i < 5; ++i) std::snprintf(text + 8 * i, 9, "%08x", context->m_hash[i]);
    return text;
}

std::string Sha1Of(const std::string& message, size_t chunk = 0) {
    Sha1Hasher context;
    Sha1Hasher::Reset(&context);
    if (chunk == 0) chunk = message.size() ? message.size() : 1;
    for (size_t at = 0; at < message.size(); at += chunk)
        Sha1Hasher::Input(&context, message.data() + at, static_cast<int32_t>(std::min(chunk, message.size() - at)));
    // Has to come before the hash is read, since this call adds the padding.
    EXPECT_EQ(Sha1Hasher::Result(&context), 1);
    return Sha1Text(&context);
}

}  // namespace

TEST(Digests, KnownMessages) {
    const std::string million(1000000, 'a');
    // These 56 bytes leave no room in the block for the padding mark and the 8-byte length, so a
    // second block is needed.
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(Md5Text(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Text("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Text("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(Md5Text(million), "7707d6ae4e027c70eea2a935c2296f21");
    EXPECT_EQ(Sha1Of(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1Of("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Of(two), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Sha1Of(million), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// A message of 55 bytes plus the mark and the length fills exactly 64; one of 56 spills over. 119
// and 120 repeat this one block later.
TEST(Digests, ChunksAndPaddingBoundariesGiveTheSameDigest) {
    // Lengths around the 56-byte padding limit and the 64-byte block.
    for (size_t length : {size_t{55}, size_t{56}, size_t{63}, size_t{64}, size_t{65}, size_t{119}, size_t{120}}) {
        std::string message;
        for (size_t i = 0; i < length; ++i) message.push_back(static_cast<char>('a' + i % 26));
        SCOPED_TRACE(length);
        EXPECT_EQ(Md5Text(message, 1), Md5Text(message));
        EXPECT_EQ(Md5Text(message, 7), Md5Text(message));
        EXPECT_EQ(Sha1Of(message, 1), Sha1Of(message));
        EXPECT_EQ(Sha1Of(message, 13), Sha1Of(message));
    }
}

TEST(Digests, Sha1InputAfterTheResultCorruptsTheContext) {
    Sha1Hasher context;
    Sha1Hasher::Reset(&context);
    Sha1Hasher::Input(&context, "abc", 3);
    Sha1Hasher::Input(&context, "abc", 0);  // nothing
    ASSERT_EQ(Sha1Hasher::Result(&context), 1);
    EXPECT_EQ(Sha1Hasher::Result(&context), 1);  // pads only once
    EXPECT_EQ(Sha1Text(&context), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The context is already finished, so new input marks it as corrupted and Result reports 0
    // from then on.
    Sha1Hasher::Input(&context, "d", 1);
    EXPECT_EQ(context.m_corrupted, 1);
    EXPECT_EQ(Sha1Hasher::Result(&context), 0);
    Sha1Hasher::Reset(&context);
    EXPECT_EQ(Sha1Of("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
}
