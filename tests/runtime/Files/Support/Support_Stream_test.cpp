/*
 * Tests CStream, a growing block of memory with a read and write position, and ZDecompressStream,
 * which inflates zlib data held in one. Streams are filled by writes or from hex text, moved back
 * with Seek and read again. Many cases use short, truncated or badly sized data, where reads must
 * give zeros or what remains, and inflation must return null.
 */
#include "Support/Support_Stream.h"

#include "Base/Debug_Console.h"
#include "MemoryManager.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Hex(const CStream& stream) {
    char* text = nullptr;
    stream.ToHexString(&text);
    // The pointer stays null for a stream with no bytes, so that case gets a text of its own.
    std::string out = text ? text : "(null)";
    // The text belongs to the caller and comes from MemoryManager, so it has to go back there.
    MemoryManager::Free(text);
    return out;
}

std::vector<uint8_t> Deflate(const std::string& text) {
    // The worst-case size for this input. compress replaces it with the number of bytes really
    // written, and the buffer is then cut down to that.
    uLongf size = compressBound(text.size());
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size()), Z_OK);
    out.resize(size);
    return out;
}

// Silences console output for as long as it lives; the destructor puts the hook back even when an
// ASSERT leaves the test early.
struct QuietConsole {
    ConsoleOutputHookFn saved = ConsoleOutputHook;
    QuietConsole() { ConsoleOutputHook = [](const char*) {}; Console_SetSystemLog([](const char*) {}); }
    ~QuietConsole() { ConsoleOutputHook = saved; Console_SetSystemLog(nullptr); }
};

}  // namespace

TEST(MemoryStream, GrowsToItsFirstWriteThenDoubles) {
    CStream stream(0);
    stream.WriteInteger(1);
    EXPECT_EQ(stream.GetCapacity(), 4);
    stream.WriteInteger(2);
    EXPECT_EQ(stream.GetCapacity(), 8);
    stream.WriteInteger(3);
    // Three integers need 12 bytes, but the block doubles from 8 to 16.
    EXPECT_EQ(stream.GetCapacity(), 16);
    // Seeking from the end measures from the capacity, not the content.
    EXPECT_EQ(stream.Seek(0, 2), 16);
}

TEST(MemoryStream, HexTextOfTheWrittenBytes) {
    CStream stream(0);
    EXPECT_EQ(Hex(stream), "(null)");
    stream.WriteInteger(303);
    // 303 is 0x12F, stored with its lowest byte first.
    EXPECT_EQ(Hex(stream), "2F010000");
}

TEST(MemoryStream, FromHexTakesLeadingPairsOfDigits) {
    // Reading stops at the first pair that is not two hex digits: "2F01G0" gives two bytes, and
    // the lone C of "ABC" is dropped.
    struct Case { const char* text; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"2f01", {0x2F, 0x01}}, {"2F01G0", {0x2F, 0x01}}, {"ABC", {0xAB}}, {"zz", {}},
    };
    for (const Case& c : cases) {
        CStream stream(0);
        stream.FromHexString(c.text);
        // Must be an ASSERT, so that the memcmp below does not read past a block that came out too
        // small.
        ASSERT_EQ(stream.GetCapacity(), static_cast<int32_t>(c.bytes.size())) << c.text;
        if (!c.bytes.empty()) {
            EXPECT_EQ(std::memcmp(stream.GetData(), c.bytes.data(), c.bytes.size()), 0) << c.text;
        }
    }
    CStream kept(0);
    kept.WriteInteger(7);
    kept.FromHexString("");
    // Empty text leaves the stream as it was, with the 4 bytes written before.
    EXPECT_EQ(kept.GetCapacity(), 4);
}

TEST(MemoryStream, ReadsStayInsideTheBlock) {
    CStream stream(0);
    stream.FromHexString("0102");
    // A read running past the end takes what is there and zeros for the rest.
    EXPECT_EQ(stream.ReadInteger(), 0x0201);
    EXPECT_EQ(stream.ReadInteger(), 0);
    const int64_t end = stream.GetPosition();
    EXPECT_EQ(stream.ReadInteger(), 0);
    // Reading at the end does not move the position any further.
    EXPECT_EQ(stream.GetPosition(), end);
    EXPECT_EQ(stream.ReadLong(), 0);
    EXPECT_EQ(stream.ReadReal(), 0.0);
    stream.Seek(-100, 0);
    // A seek to before the start must not bring back 0x0201; the read gives 0.
    EXPECT_EQ(stream.ReadInteger(), 0);
}

TEST(MemoryStream, StringsReadUpToWhatRemains) {
    // The hex holds a 4-byte length, lowest byte first, and then the text. "050000006162" asks for
    // 5 bytes, but only 2 follow, so the result is "ab".
    struct Case { const char* hex; const char* text; };
    const Case cases[] = {
        {"00000000", nullptr}, {"03000000616263", "abc"}, {"050000006162", "ab"},
        {"FFFFFF7F61", "a"},  // a huge length takes only what follows
        {"FFFFFFFF61", nullptr},  // a negative length counts as 0
    };
    for (const Case& c : cases) {
        CStream stream(0);
        stream.FromHexString(c.hex);
        char* text = nullptr;
        stream.ReadString(&text);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr) << c.hex;
        } else {
            ASSERT_NE(text, nullptr) << c.hex;
            EXPECT_STREQ(text, c.text);
        }
        MemoryManager::Free(text);
    }
    CStream written(0);
    written.WriteString("hello");
    written.WriteReal(2.5);
    written.WriteLong(-3);
    // The values must be read in the order they were written, as the stream stores nothing about
    // their types.
    written.Seek(0, 0);
    char* text = nullptr;
    written.ReadString(&text);
    EXPECT_STREQ(text, "hello");
    MemoryManager::Free(text);
    EXPECT_EQ(written.ReadReal(), 2.5);
    EXPECT_EQ(written.ReadLong(), -3);
}

TEST(MemoryStream, InflatesALengthPrefixedBlockAndMovesPastIt) {
    QuietConsole quiet;
    const std::string text(40000, 'q');
    const std::vector<uint8_t> z = Deflate(text);
    CStream source(0);
    source.WriteInteger(static_cast<int32_t>(z.size()));
    source.WriteBytes(z.data(), static_cast<int32_t>(z.size()));
    // A marker behind the block: reading 99 later proves that the source stopped right after the
    // compressed bytes.
    source.WriteInteger(99);
    source.Seek(0, 0);
    CStream* result = ZDecompressStream(&source);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetPosition(), 0);
    // The block may be larger than the content, so only a lower limit is checked and the text is
    // compared over 40000 bytes.
    ASSERT_GE(result->GetCapacity(), 40000);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(result->GetData()), 40000), text);
    EXPECT_EQ(source.GetPosition(), static_cast<int64_t>(4 + z.size()));
    EXPECT_EQ(source.ReadInteger(), 99);
    // The returned stream belongs to the caller.
    delete result;
}

TEST(MemoryStream, InflationFailsForTruncatedDataAndALengthPastTheEnd) {
    QuietConsole quiet;
    const std::vector<uint8_t> z = Deflate(std::string(1000, 'x'));
    // The first case drops 4 bytes, the size of the checksum that ends a zlib stream, so the data
    // never reaches its proper end.
    struct Case { int32_t length; size_t bytes; };
    const Case cases[] = {
        {static_cast<int32_t>(z.size() - 4), z.size() - 4},  // truncated stream
        {static_cast<int32_t>(z.size() + 100), z.size()},    // length longer than what follows
        {-5, z.size()},
    };
    for (const Case& c : cases) {
        CStream source(0);
        source.WriteInteger(c.length);
        source.WriteBytes(z.data(), static_cast<int32_t>(c.bytes));
        source.Seek(0, 0);
        EXPECT_EQ(ZDecompressStream(&source), nullptr) << c.length;
    }
}

TEST(MemoryStream, AtTheEndTheWholeBlockIsInflated) {
    QuietConsole quiet;
    const std::vector<uint8_t> z = Deflate("whole block");
    CStream source(0);
    source.WriteBytes(z.data(), static_cast<int32_t>(z.size()));
    // No length prefix was written here. With the position at the end, the data is inflated from
    // the start of the block, and the position stays where it is.
    source.Seek(0, 2);
    CStream* result = ZDecompressStream(&source);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(result->GetData()), 11), "whole block");
    EXPECT_EQ(source.GetPosition(), source.GetCapacity());
    delete result;
}
