#include "Buffer/IBuffer.h"

#include "Code/Code_Main.h"
#include "Base/Debug_Console.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_Lines;

struct BufferTransforms : ::testing::Test {
    ConsoleOutputHookFn saved = nullptr;
    void SetUp() override {
        Thread_MarkMainThread();
        g_Lines.clear();
        saved = ConsoleOutputHook;
        ConsoleOutputHook = [](const char* text) { g_Lines.emplace_back(text); };
        Console_SetSystemLog([](const char*) {});
    }
    void TearDown() override {
        ConsoleOutputHook = saved;
        Console_SetSystemLog(nullptr);
    }
};

struct Value {
    RValue v;
    Value() { RValue_SetUndefined(&v); }
    ~Value() { RValue_Free(&v); }
    std::string Text() const { return KindOf(v) == KIND_STRING ? testvalues::TextOf(v) : "(not a string)"; }
};

// A fixed buffer holding the bytes, every one of them used.
CBuffer* Holding(const std::string& bytes, int32_t type = BUFFER_FIXED) {
    auto* b = new CBuffer(static_cast<int32_t>(bytes.size()), type, 1);
    std::memcpy(b->m_pData, bytes.data(), bytes.size());
    b->m_UsedSize = b->m_Size;
    return b;
}

std::string Contents(const IBuffer& b) { return std::string(reinterpret_cast<const char*>(b.m_pData), b.m_Size); }

}  // namespace

TEST_F(BufferTransforms, Base64OfTheUsedRange) {
    struct Case { const char* bytes; int32_t offset; int32_t size; const char* text; };
    const Case cases[] = {
        {"abc", 0, -1, "YWJj"}, {"abc", 1, -1, "YmM="}, {"abc", 2, 5, "Yw=="},
        {"abc", 0, 0, ""},      {"abc", -4, 1, "YQ=="}, {"abc", 9, -1, "Yw=="},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CBuffer> b(Holding(c.bytes));
        Value out;
        b->Base64Encode(&out.v, c.offset, c.size);
        EXPECT_EQ(out.Text(), c.text) << c.bytes << " " << c.offset << " " << c.size;
    }
    CBuffer unused(8, BUFFER_FIXED, 1);
    Value out;
    unused.Base64Encode(&out.v, 0, -1);
    EXPECT_EQ(out.Text(), "");
}

TEST_F(BufferTransforms, Base64DecodingGrowsAnEmptyBufferOrPlacesAtTheOffset) {
    CBuffer grow;
    ASSERT_TRUE(grow.Base64Decode("AQI=", 0, -1));
    EXPECT_EQ(grow.m_Size, 2);
    EXPECT_EQ(Contents(grow), "\x01\x02");
    // Decoding stops at the space; the decoded length still counts the group.
    CBuffer spaced;
    ASSERT_TRUE(spaced.Base64Decode("AQ Id", 0, -1));
    EXPECT_EQ(Contents(spaced), std::string("\x01\0\0", 3));
    CBuffer fixed(4, BUFFER_FIXED, 1);
    ASSERT_TRUE(fixed.Base64Decode("YWJj", 2, -1));
    EXPECT_EQ(Contents(fixed), std::string("\0\0ab", 4));
    EXPECT_FALSE(fixed.Base64Decode("", 0, -1));
    EXPECT_FALSE(fixed.Base64Decode(nullptr, 0, -1));
}

TEST_F(BufferTransforms, DigestsMatchKnownVectors) {
    std::unique_ptr<CBuffer> abc(Holding("abc"));
    Value md5, sha1, crc;
    abc->MD5(&md5.v, 0, -1);
    abc->SHA1(&sha1.v, 0, -1);
    abc->CRC32(&crc.v, 0, -1);
    EXPECT_EQ(md5.Text(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(sha1.Text(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The CRC without its final inversion: ~0x352441C2.
    EXPECT_EQ(crc.v.val, static_cast<double>(~0x352441C2u));
    abc->MD5(&md5.v, 0, 0);
    EXPECT_EQ(md5.Text(), "d41d8cd98f00b204e9800998ecf8427e");
    abc->CRC32(&crc.v, 1, 0);
    EXPECT_EQ(crc.v.val, 4294967295.0);
    CBuffer empty(0, BUFFER_GROW, 1);
    Value untouched;
    empty.MD5(&untouched.v, 0, -1);
    EXPECT_EQ(KindOf(untouched.v), static_cast<uint32_t>(KIND_UNDEFINED));
}

TEST_F(BufferTransforms, DigestsOfAWrapBufferGoRoundItsEnd) {
    std::unique_ptr<CBuffer> wrap(Holding("abcd", BUFFER_WRAP));
    std::unique_ptr<CBuffer> plain(Holding("cdab"));
    std::unique_ptr<CBuffer> longer(Holding("dabcdabcda"));
    struct Case { int32_t offset; int32_t size; CBuffer* same; int32_t sameOffset; int32_t sameSize; };
    const Case cases[] = {
        {2, 4, plain.get(), 0, -1},
        {-1, 10, longer.get(), 0, -1},
    };
    for (const Case& c : cases) {
        Value a, b, x, y;
        wrap->MD5(&a.v, c.offset, c.size);
        c.same->MD5(&b.v, c.sameOffset, c.sameSize);
        EXPECT_EQ(a.Text(), b.Text()) << c.offset;
        wrap->CRC32(&x.v, c.offset, c.size);
        c.same->CRC32(&y.v, c.sameOffset, c.sameSize);
        EXPECT_EQ(x.v.val, y.v.val) << c.offset;
    }
}

TEST_F(BufferTransforms, CompressionMakesAZlibStreamThatZlibInflates) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i % 37) + "\n";
    std::unique_ptr<CBuffer> b(Holding(text));
    int32_t length = 0;
    uint8_t* z = b->Compress(0, -1, &length);
    ASSERT_NE(z, nullptr);
    std::vector<uint8_t> back(text.size());
    uLongf size = back.size();
    ASSERT_EQ(uncompress(back.data(), &size, z, static_cast<uLong>(length)), Z_OK);
    EXPECT_EQ(std::string(back.begin(), back.end()), text);
    // And the reverse: zlib's own stream, followed by other bytes, inflates.
    uLongf zsize = compressBound(text.size());
    std::vector<uint8_t> theirs(zsize);
    ASSERT_EQ(compress(theirs.data(), &zsize, reinterpret_cast<const Bytef*>(text.data()), text.size()), Z_OK);
    std::unique_ptr<CBuffer> packed(Holding(std::string(theirs.begin(), theirs.begin() + zsize) + "trailing"));
    int32_t inflated = 0;
    uint8_t* out = packed->Decompress(&inflated);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), inflated), text);
    MemoryManager::Free(out);
    MemoryManager::Free(z);
    CBuffer unused(4, BUFFER_FIXED, 1);
    EXPECT_EQ(unused.Compress(0, -1, &length), nullptr);
}

TEST_F(BufferTransforms, InflationGrowsByItsFirstCapacity) {
    const std::string zeros(20000, '\0');
    uLongf zsize = compressBound(zeros.size());
    std::vector<uint8_t> z(zsize);
    ASSERT_EQ(compress2(z.data(), &zsize, reinterpret_cast<const Bytef*>(zeros.data()), zeros.size(), 9), Z_OK);
    std::unique_ptr<CBuffer> b(Holding(std::string(z.begin(), z.begin() + zsize)));
    int32_t length = 0;
    uint8_t* out = b->Decompress(&length);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(length, 20000);
    MemoryManager::Free(out);
}

TEST_F(BufferTransforms, InflationFailuresAreLoggedAndGiveNull) {
    struct Case { std::string bytes; const char* line; };
    const std::string good = [] {
        uLongf size = 64;
        std::vector<uint8_t> z(size);
        compress(z.data(), &size, reinterpret_cast<const Bytef*>("hello hello hello"), 17);
        return std::string(z.begin(), z.begin() + size);
    }();
    const Case cases[] = {
        {"not a zlib stream", "inflate failed with error:-3"},
        {good.substr(0, good.size() - 3), "inflate failed with error:-5"},  // truncated
    };
    for (const Case& c : cases) {
        g_Lines.clear();
        std::unique_ptr<CBuffer> b(Holding(c.bytes));
        int32_t length = 7;
        EXPECT_EQ(b->Decompress(&length), nullptr);
        EXPECT_EQ(length, 0);
        ASSERT_FALSE(g_Lines.empty());
        EXPECT_EQ(g_Lines[0].rfind(c.line, 0), 0u) << g_Lines[0];
    }
}

TEST_F(BufferTransforms, FillsWriteValuesAndZeroTheGaps) {
    struct Case { int32_t size; int32_t type; int32_t alignment; int32_t offset; int32_t fillSize; double value;
                  int32_t stride; const char* expected; int32_t used; };
    const Case cases[] = {
        // u8 over 8 bytes of an alignment-4 buffer: at 0 and 4, zeros between.
        {8, BUFFER_FIXED, 4, 0, -1, 0x41, -1, "A\0\0\0A\0\0\0", 8},
        // A 2-byte value with a stride of 3 over 7 bytes: at 0 and 3.
        {8, BUFFER_FIXED, 1, 0, 7, 0x4241, 3, "AB\0AB\0\0.", 7},
        // An offset off the alignment starts with a gap.
        {8, BUFFER_FIXED, 4, 1, -1, 0x41, -1, ".\0\0\0A\0\0\0", 8},
        // A tail shorter than one value on a boundary ends the fill.
        {6, BUFFER_FIXED, 2, 0, -1, 0x44434241, -1, "ABCD..", 4},
        // A wrap buffer's fill goes round from the offset.
        {4, BUFFER_WRAP, 1, 3, 4, 0x41, -1, "AAAA", 4},
        {8, BUFFER_FIXED, 1, 8, 2, 0x41, -1, "........", 0},
    };
    for (const Case& c : cases) {
        CBuffer b(c.size, c.type, c.alignment);
        std::memset(b.m_pData, '.', static_cast<size_t>(c.size));
        RValue v = testvalues::rv::Real(c.value);
        const int32_t type = c.value > 0xFFFF ? BUFFER_S32 : c.value > 0xFF ? BUFFER_U16 : BUFFER_U8;
        b.Fill(c.offset, c.fillSize, type, &v, c.stride, true);
        EXPECT_EQ(Contents(b), std::string(c.expected, static_cast<size_t>(c.size))) << c.offset << " " << c.stride;
        EXPECT_EQ(b.m_UsedSize, c.used) << c.offset << " " << c.stride;
        EXPECT_EQ(b.m_Position, 0);
    }
}

TEST_F(BufferTransforms, CopyToTakesFromTheSourceSizeUpToItsUsedSize) {
    std::unique_ptr<CBuffer> source(Holding("abcdef"));
    source->m_UsedSize = 4;
    CBuffer grow(0, BUFFER_GROW, 1);
    source->CopyTo(4, 3, &grow, 0);  // at the used size: nothing
    EXPECT_EQ(grow.m_Size, 0);
    source->CopyTo(2, -1, &grow, 1);  // the whole size from the offset
    EXPECT_EQ(Contents(grow), std::string("\0cdef", 5));
    CBuffer wrap(3, BUFFER_WRAP, 1);
    source->CopyTo(0, 4, &wrap, 2);
    EXPECT_EQ(Contents(wrap), "bcd");
}
