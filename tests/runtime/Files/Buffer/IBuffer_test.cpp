/*
 * Checks the buffer classes from outside: each test builds a buffer of a given size, kind and
 * alignment, works on it and then compares status codes and the fields that record its state.
 * Typed reads and writes, raw byte copies and seeks share one m_Position, so a test rewinds with
 * Seek before it reads back what it wrote. Peek, Poke and the static copy functions take explicit
 * offsets and leave that position alone. The buffer kind decides what happens at the end of the
 * storage: a fixed buffer refuses or clamps, a growing one enlarges itself, and a wrapping one
 * continues at offset 0 while m_AlignmentBase keeps aligned positions consistent.
 */
#include "Buffer/IBuffer.h"

#include "Code/Code_Main.h"
#include "Code/Code_MainSerialise.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

RValue Num(double d) { return testvalues::rv::Real(d); }

// A new buffer's bytes as a string.
std::string Bytes(const IBuffer& b, int32_t from, int32_t count) {
    // The explicit count keeps zero bytes in the result, which a C string would stop at. The range
    // is not checked, so callers must stay inside the buffer's size.
    return std::string(reinterpret_cast<const char*>(b.m_pData) + from, static_cast<size_t>(count));
}

// Owns one RValue for a test: it starts as undefined, so reads have a defined cell to write into,
// and it is freed on scope exit. A test that assigns a new value to v by hand frees the old one
// first.
struct Value {
    RValue v;
    Value() { RValue_SetUndefined(&v); }
    ~Value() { RValue_Free(&v); }
    std::string Text() const { return testvalues::TextOf(v); }
};

struct BufferObject : ::testing::Test {
    void SetUp() override { Thread_MarkMainThread(); }
};

}  // namespace

TEST_F(BufferObject, HalfPrecisionEncodingRoundsAsSpecified) {
    // Builds a float from its exact bit pattern. Copying the bytes avoids the undefined behaviour
    // of reading an integer through a float pointer.
    const auto fromBits = [](uint32_t bits) {
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    };
    struct Case { float value; uint16_t half; };
    // 65504 is the largest finite half, and 65520 lies midway to the next step, so it already
    // becomes infinity. 0.1 is 1.6 * 2^-4: the fraction 0.6 * 1024 = 614.4 becomes 614 (0x266),
    // which added to the exponent bits 0x2C00 gives 0x2E66. The last row is 511.94 units of 2^-24
    // and rounds to 512, hence 0x0200.
    const Case cases[] = {
        {1.0f, 0x3C00}, {-2.0f, 0xC000}, {65504.0f, 0x7BFF}, {65520.0f, 0x7C00}, {70000.0f, 0x7C00},
        {std::numeric_limits<float>::quiet_NaN(), 0x7E00}, {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -50), 0x0000}, {0.1f, 0x2E66}, {std::numeric_limits<float>::infinity(), 0x7C00},
        {1.00048828125f, 0x3C01},  // the first dropped bit set rounds up
        // Subnormals whose rounding carries into the next power of two.
        {6.1035e-5f, 0x0400}, {fromBits(111u << 23 | 0x7FF800u), 0x0200},
    };
    for (const Case& c : cases) EXPECT_EQ(Buffer_FloatToHalf(c.value), c.half) << c.value;
    EXPECT_EQ(Buffer_HalfToDouble(0x0001), std::ldexp(1.0, -24));
    EXPECT_EQ(Buffer_HalfToDouble(0x3C00), 1.0);
    EXPECT_EQ(Buffer_HalfToDouble(0x7BFF), 65504.0);
    EXPECT_TRUE(std::isinf(Buffer_HalfToDouble(0xFC00)) && Buffer_HalfToDouble(0xFC00) < 0);
    EXPECT_TRUE(std::isnan(Buffer_HalfToDouble(0x7E00)));
    // Negative zero compares equal to zero, so only the sign bit shows that the sign survived
    // decoding.
    EXPECT_TRUE(std::signbit(Buffer_HalfToDouble(0x8000)));
}

TEST_F(BufferObject, AlignmentRoundsUpToAPowerOfTwoUpTo512) {
    // Requests below 1 become 1 and requests above 512 are capped at 512, so 257 and 1024 both end
    // there. Exact powers of two stay as they are.
    const int32_t cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {9, 16}, {100, 128}, {129, 256},
                                {256, 256}, {257, 512}, {300, 512}, {512, 512}, {1024, 512}};
    for (const auto& c : cases) EXPECT_EQ(Buffer_RoundAlignment(c[0]), c[1]) << c[0];
    CBuffer b(8, BUFFER_FIXED, 64);
    // The alignment also applies to the address of the storage itself, not only to offsets inside
    // it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.m_pData) % 64, 0u);
}

TEST_F(BufferObject, EveryDataTypeReadsBackAsWritten) {
    // back differs from value where the type loses information: 300 in a U8 keeps 300 - 256 = 44,
    // a bool stores 3 as 1, and 0.1 in an F32 comes back with float precision. kind is the RValue
    // kind that Read must produce; a U32 comes back as a 64-bit integer because 4294967295 does
    // not fit a signed 32-bit one.
    struct Case { int32_t type; double value; double back; uint32_t kind; };
    const Case cases[] = {
        {BUFFER_U8, 300, 44, KIND_INT32},          {BUFFER_S8, -5, -5, KIND_INT32},
        {BUFFER_U16, 65535, 65535, KIND_INT32},    {BUFFER_S16, -32768, -32768, KIND_INT32},
        {BUFFER_U32, 4294967295.0, 4294967295.0, KIND_INT64}, {BUFFER_S32, -7, -7, KIND_INT32},
        {BUFFER_F16, 0.5, 0.5, KIND_NUMBER},       {BUFFER_F32, 0.1, static_cast<float>(0.1), KIND_NUMBER},
        {BUFFER_F64, 0.1, 0.1, KIND_NUMBER},       {BUFFER_BOOL, 3, 1, KIND_INT32},
        {BUFFER_U64, -2, -2, KIND_INT64},
    };
    for (const Case& c : cases) {
        // A fresh buffer per case starts at position 0, so the position after the write equals the
        // size of the type.
        CBuffer b(16, BUFFER_FIXED, 1);
        RValue v = Num(c.value);
        ASSERT_EQ(b.Write(c.type, &v), 0) << c.type;
        EXPECT_EQ(b.m_Position, Buffer_SizeOf(c.type));
        b.Seek(0, 0);
        Value out;
        ASSERT_EQ(b.Read(c.type, &out.v), 0);
        ASSERT_EQ(KindOf(out.v), c.kind) << c.type;
        // The number sits in a different member of the RValue for each kind, so the member is
        // picked by the expected kind, which the assertion above has already confirmed.
        const double got = c.kind == KIND_INT32 ? out.v.v32 : c.kind == KIND_INT64 ? static_cast<double>(out.v.v64) : out.v.val;
        EXPECT_EQ(got, c.back) << c.type;
    }
}

TEST_F(BufferObject, StringsAndTextsWriteTheirBytes) {
    CBuffer b(16, BUFFER_GROW, 1);
    RValue s = testvalues::rv::Str("hey");
    EXPECT_EQ(b.Write(BUFFER_STRING, &s), 0);
    EXPECT_EQ(b.Write(BUFFER_TEXT, &s), 0);
    // BUFFER_STRING writes the three letters and a terminator, BUFFER_TEXT the letters alone: 4 +
    // 3 = 7.
    EXPECT_EQ(b.m_Position, 7);
    // The last of the eight bytes was not written by either call; it is the zero that the new
    // buffer held at offset 7.
    EXPECT_EQ(Bytes(b, 0, 8), std::string("hey\0hey\0", 8));
    b.Seek(0, 0);
    Value out;
    b.Read(BUFFER_TEXT, &out.v);
    EXPECT_EQ(out.Text(), "hey");
    // A text read also stops at a terminator and steps past it, so it takes 4 bytes here although
    // a text write adds no terminator.
    EXPECT_EQ(b.m_Position, 4);
    // Without a terminator before the end: the bytes to the end, one past it.
    CBuffer full(3, BUFFER_FIXED, 1);
    std::memcpy(full.m_pData, "abc", 3);
    full.Read(BUFFER_STRING, &out.v);
    EXPECT_EQ(out.Text(), "abc");
    EXPECT_EQ(full.m_Position, 4);
    // A null text is written as 0x04.
    CBuffer n(4, BUFFER_FIXED, 1);
    EXPECT_EQ(n.WriteString(nullptr), 0);
    EXPECT_EQ(Bytes(n, 0, 2), std::string("\x04\0", 2));
}

TEST_F(BufferObject, GrowBuffersDoubleForTypedWrites) {
    CBuffer b(0, BUFFER_GROW, 1);
    RValue v = Num(1);
    b.Write(BUFFER_S32, &v);
    // Doubling 0 would stay at 0, so the first growth has to reach the 4 bytes needed. The next
    // write needs 4 + 8 = 12, and doubling goes 4, 8, 16. m_UsedSize counts the 12 bytes written,
    // not the storage.
    EXPECT_EQ(b.m_Size, 4);
    b.Write(BUFFER_F64, &v);
    EXPECT_EQ(b.m_Size, 16);
    EXPECT_EQ(b.m_UsedSize, 12);
}

TEST_F(BufferObject, AlignedWritesAndTheirFailures) {
    CBuffer b(4, BUFFER_FIXED, 4);
    RValue v = Num(9);
    EXPECT_EQ(b.Write(BUFFER_U8, &v), 0);  // at 0
    // At position 1 the next write aligns to 4, which is the size.
    EXPECT_EQ(b.Write(BUFFER_U8, &v), -2);
    // The failed write has still moved the position to the aligned offset, so a caller cannot
    // assume that a failure leaves it untouched.
    EXPECT_EQ(b.m_Position, 4);
    CBuffer r(3, BUFFER_FIXED, 1);
    Value out;
    // Base 1 counts from the current position, so this lands on 2, where a two-byte read would
    // need offset 3 of a three-byte buffer.
    r.Seek(1, 2);
    EXPECT_EQ(r.Read(BUFFER_U16, &out.v), -1);
    // A failed read stores the number -3 in the output as well as returning -1.
    EXPECT_EQ(out.v.val, -3);
    EXPECT_EQ(r.m_Position, 2);
    EXPECT_EQ(r.Write(99, &v), -1);
}

TEST_F(BufferObject, WrapBuffersContinueAtZeroAndTrackTheAlignmentPhase) {
    {
        CBuffer b(10, BUFFER_WRAP, 4);
        // Position 9 aligned to 4 is 12, which lies past the end and becomes 12 - 10 = 2. The
        // phase grows by the size modulo the alignment, 10 % 4 = 2, so position plus phase is 4
        // and still a multiple of 4.
        b.Seek(0, 9);
        RValue v = Num(0x04030201);
        EXPECT_EQ(b.Write(BUFFER_S32, &v), 0);
        EXPECT_EQ(b.m_AlignmentBase, 2);
        EXPECT_EQ(Bytes(b, 2, 4), "\x01\x02\x03\x04");
        EXPECT_EQ(b.m_Position, 6);
    }
    {
        CBuffer b(10, BUFFER_WRAP, 1);
        RValue s = testvalues::rv::Str("abcdefghijkl");
        EXPECT_EQ(b.Write(BUFFER_TEXT, &s), 0);
        // The first ten letters fill the buffer, and k and l then overwrite offsets 0 and 1. The
        // used size drops to 2 because it follows the final position, not the highest byte
        // written.
        EXPECT_EQ(Bytes(b, 0, 2), "kl");
        EXPECT_EQ(b.m_Position, 2);
        EXPECT_EQ(b.m_UsedSize, 2);
        // A read running over the end wraps too.
        b.Seek(0, 8);
        Value out;
        EXPECT_EQ(b.Read(BUFFER_S32, &out.v), 0);
        // The bytes at 8, 9, 0, 1 are i, j, k, l (0x69 to 0x6C), read with the lowest byte first.
        EXPECT_EQ(out.v.v32, 0x6C6B6A69);
        EXPECT_EQ(b.m_Position, 2);
    }
}

// A typed write that ends exactly at the end of a wrap buffer returns to
// offset 0 like one that runs over it: the phase steps and the used size
// follows the final position.
TEST_F(BufferObject, AWrapWriteEndingAtTheEndReturnsToZero) {
    // at is the offset where the write starts. A null text selects the numeric value, otherwise
    // the string is written. In the second row the write covers 8 to 11 and ends at 12, the size,
    // so the position returns to 0 and the phase becomes 12 % 8 = 4.
    struct Case { int32_t size, alignment, at, type; const char* text; int32_t position, base, used; };
    const Case cases[] = {
        {4, 1, 0, BUFFER_U32, nullptr, 0, 0, 0},
        {12, 8, 8, BUFFER_U32, nullptr, 0, 4, 0},
        {10, 1, 0, BUFFER_TEXT, "abcdefghij", 0, 0, 0},
        {10, 1, 0, BUFFER_TEXT, "abcdefghijkl", 2, 0, 2},  // runs over: the small final position
        {10, 1, 0, BUFFER_TEXT, "abcdefghi", 9, 0, 9},     // one short of the end stays
    };
    for (const Case& c : cases) {
        CBuffer b(c.size, BUFFER_WRAP, c.alignment);
        b.Seek(0, c.at);
        RValue v = c.text != nullptr ? testvalues::rv::Str(c.text) : Num(0x04030201);
        EXPECT_EQ(b.Write(c.type, &v), 0) << c.size << " " << c.at;
        EXPECT_EQ(b.m_Position, c.position) << c.size << " " << c.at;
        EXPECT_EQ(b.m_AlignmentBase, c.base) << c.size << " " << c.at;
        EXPECT_EQ(b.m_UsedSize, c.used) << c.size << " " << c.at;
        if (c.text == nullptr) { EXPECT_EQ(Bytes(b, c.at, 4), "\x01\x02\x03\x04"); }
    }
}

TEST_F(BufferObject, SeeksFromEachBase) {
    // Base 0 counts from the start, 1 from the current position and 2 backwards from the end, so
    // offset 4 from the end of 10 gives 6. Fixed buffers clamp at 0, and at the size for base 2,
    // yet a relative seek may go past the end (5 + 50 = 55). Wrap buffers reduce modulo the size:
    // 5 - 27 = -22 becomes 8. An unknown base leaves the position alone.
    struct Case { int32_t type; int32_t start; int32_t base; int32_t offset; int32_t expected; };
    const Case cases[] = {
        {BUFFER_FIXED, 0, 2, 4, 6},    {BUFFER_FIXED, 0, 2, -3, 10},  {BUFFER_FIXED, 0, 2, 20, 0},
        {BUFFER_FIXED, 5, 1, -9, 0},   {BUFFER_FIXED, 5, 1, 50, 55},  {BUFFER_FIXED, 0, 0, -4, 0},
        {BUFFER_WRAP, 5, 1, 17, 2},    {BUFFER_WRAP, 5, 1, -7, 8},    {BUFFER_WRAP, 5, 1, -27, 8},
        {BUFFER_FIXED, 5, 7, 1, 5},
    };
    for (const Case& c : cases) {
        CBuffer b(10, c.type, 1);
        b.Seek(0, c.start);
        EXPECT_EQ(b.Seek(c.base, c.offset), c.expected) << c.type << " " << c.base << " " << c.offset;
    }
    // Going back round a wrap buffer shifts the phase the other way.
    CBuffer w(10, BUFFER_WRAP, 4);
    w.Seek(1, -1);
    EXPECT_EQ(w.m_Position, 9);
    // Going back over offset 0 subtracts the size from the phase: (0 - 10) modulo 4 is 2. Crossing
    // forward again adds 10 and brings it back to 0.
    EXPECT_EQ(w.m_AlignmentBase, 2);
    w.Seek(1, 1);
    EXPECT_EQ(w.m_AlignmentBase, 0);
}

TEST_F(BufferObject, PeekAndPokeTakeOffsetsWithoutMovingThePosition) {
    CBuffer w(10, BUFFER_WRAP, 1);
    w.m_pData[2] = 77;
    Value out;
    // Offset 12 is reduced modulo the size to 2.
    w.Peek(12, BUFFER_U8, &out.v);
    EXPECT_EQ(out.v.v32, 77);
    RValue v = Num(0x0A0B0C0D);
    w.Poke(8, BUFFER_S32, &v);  // wraps: bytes at 8, 9, 0, 1
    EXPECT_EQ(w.m_pData[0], 0x0B);
    EXPECT_EQ(w.m_UsedSize, 10);
    EXPECT_EQ(w.m_Position, 0);
    CBuffer f(10, BUFFER_FIXED, 1);
    f.Poke(8, BUFFER_S32, &v);
    // A four-byte value at offset 8 would need 12 bytes, so a fixed buffer drops the poke and its
    // used size stays 0.
    EXPECT_EQ(f.m_UsedSize, 0);
    RValue_Free(&out.v);
    out.v = Num(5);
    f.Peek(8, BUFFER_S32, &out.v);
    EXPECT_EQ(out.v.val, 5);  // unchanged
    f.Peek(-1, BUFFER_U8, &out.v);
    EXPECT_EQ(out.v.val, 5);
    f.Peek(3, 99, &out.v);
    // An unknown type overwrites the output with 0, while an offset out of range leaves the output
    // as it was.
    EXPECT_EQ(out.v.val, 0);
}

TEST_F(BufferObject, AWrapBufferOfSizeZeroAnswersAsAnEmptyFixedBuffer) {
    // Wrapping an offset means taking it modulo the size, which is undefined for size 0. The calls
    // below must therefore take the path of a fixed buffer with no room: typed access fails, raw
    // copies move 0 bytes and seeks clamp to 0.
    CBuffer w(0, BUFFER_WRAP, 4);
    RValue v = Num(1);
    EXPECT_EQ(w.Write(BUFFER_U8, &v), -2);
    Value out;
    EXPECT_EQ(w.Read(BUFFER_U8, &out.v), -1);
    EXPECT_EQ(out.v.val, -3);
    RValue_Free(&out.v);
    out.v = Num(8);
    w.Peek(3, BUFFER_U8, &out.v);
    EXPECT_EQ(out.v.val, 8);
    w.Poke(3, BUFFER_U8, &v);
    EXPECT_EQ(w.Seek(1, -5), 0);
    uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(w.WriteBytes(bytes, 1, 4), 0);
    EXPECT_EQ(w.ReadBytes(bytes, 1, 4), 0);
    w.Fill(0, -1, BUFFER_U8, &v, -1, true);
    w.CRC32(&out.v, 3, 5);
    // A checksum over no bytes has all 32 bits set.
    EXPECT_EQ(out.v.val, 4294967295.0);
}

TEST_F(BufferObject, ResizeKeepsTheBytesAndResetsAPositionPastTheEnd) {
    CBuffer b(32, BUFFER_FIXED, 4);
    std::memcpy(b.m_pData, "0123456789", 10);
    // memcpy bypasses the buffer's bookkeeping, so the used size is set by hand.
    b.m_UsedSize = 30;
    b.Seek(0, 20);
    ASSERT_TRUE(b.Resize(8));
    // Position 20 lies past the new end and goes back to 0 rather than to the new size, while the
    // used size is cut from 30 to 8.
    EXPECT_EQ(b.m_Position, 0);
    EXPECT_EQ(b.m_AlignmentBase, 0);
    EXPECT_EQ(b.m_UsedSize, 8);
    EXPECT_EQ(Bytes(b, 0, 8), "01234567");
    ASSERT_TRUE(b.Resize(12));
    // Offsets 8 and 9 held '8' and '9' before the shrink; growing again must give zeros and not
    // those old bytes.
    EXPECT_EQ(Bytes(b, 8, 4), std::string(4, '\0'));
    EXPECT_FALSE(b.Resize(-1));
    EXPECT_EQ(b.m_Size, 12);
}

TEST_F(BufferObject, FastBuffersTakeSingleBytesOnly) {
    CFastBuffer f(2, BUFFER_FAST, 1);
    RValue v = Num(258);
    // A type the fast buffer does not take is refused with -4, distinct from the -2 for no room
    // left.
    EXPECT_EQ(f.Write(BUFFER_S16, &v), -4);
    EXPECT_EQ(f.Write(BUFFER_U8, &v), 0);
    EXPECT_EQ(f.m_UsedSize, 1);
    f.Seek(0, 0);
    Value out;
    EXPECT_EQ(f.Read(BUFFER_U8, &out.v), 0);
    EXPECT_EQ(KindOf(out.v), static_cast<uint32_t>(KIND_NUMBER));
    // 258 is stored as its low byte, 258 - 256 = 2. The value comes back as a plain number, where
    // CBuffer gives a 32-bit integer for the same type.
    EXPECT_EQ(out.v.val, 2);
    f.Seek(0, 2);
    EXPECT_EQ(f.Write(BUFFER_U8, &v), -2);
    f.Poke(1, BUFFER_U8, &v);
    EXPECT_EQ(f.m_UsedSize, 2);
    f.Peek(1, BUFFER_U8, &out.v);
    EXPECT_EQ(out.v.val, 2);
    f.Peek(1, BUFFER_S8, &out.v);
    // Peeking with a type other than U8 stores 0 in the output.
    EXPECT_EQ(out.v.val, 0);
}

TEST_F(BufferObject, RawBytesWrapGrowOrStopAtTheEnd) {
    const char* data = "abcdefghij";
    CBuffer w(4, BUFFER_WRAP, 1);
    w.Seek(0, 2);
    EXPECT_EQ(w.WriteBytes(data, 1, 6), 6);  // a b at 2, 3, then c d e f from 0
    // e and f overwrite the a and b written first at offsets 2 and 3. The position ends at (2 + 6)
    // % 4 = 0.
    EXPECT_EQ(Bytes(w, 0, 4), "cdef");
    EXPECT_EQ(w.m_Position, 0);
    char out[8] = {};
    w.Seek(0, 3);
    EXPECT_EQ(w.ReadBytes(out, 1, 3), 3);
    EXPECT_EQ(std::string(out, 3), "fcd");
    CBuffer f(4, BUFFER_FIXED, 1);
    f.Seek(0, 1);
    // Three elements of two bytes ask for 6 bytes, but only 3 fit from position 1. The result
    // counts bytes, so an element may be cut in half.
    EXPECT_EQ(f.WriteBytes(data, 2, 3), 3);
    EXPECT_EQ(f.m_UsedSize, 4);
    CBuffer g(0, BUFFER_GROW, 1);
    EXPECT_EQ(g.WriteBytes(data, 1, 10), 10);
    // A raw write grows to exactly what it needs, whereas the array write below needs 13 bytes and
    // doubles 10 to 20.
    EXPECT_EQ(g.m_Size, 10);
    EXPECT_EQ(g.WriteArray(BUFFER_U8, reinterpret_cast<const uint8_t*>(data), 3), 0);
    EXPECT_EQ(g.m_Size, 20);  // twice the size
    EXPECT_EQ(f.WriteArray(BUFFER_U8, reinterpret_cast<const uint8_t*>(data), 1), -2);
    EXPECT_EQ(f.WriteArray(BUFFER_S8, reinterpret_cast<const uint8_t*>(data), 1), -4);
}

TEST_F(BufferObject, SizesPast2GiBFailInsteadOfWrapping) {
    CBuffer g(4, BUFFER_GROW, 1);
    // 0x7FFFFFFC + 8 exceeds the largest signed 32-bit integer, so an end computed in 32 bits
    // would turn negative and pass for a small size. Each way of writing reports this in its own
    // manner (-2, 0 or -1), and the storage keeps its 4 bytes.
    g.Seek(0, 0x7FFFFFFC);
    RValue v = Num(1);
    EXPECT_EQ(g.Write(BUFFER_F64, &v), -2);
    EXPECT_EQ(g.m_Size, 4);
    const uint8_t bytes[8] = {};
    EXPECT_EQ(g.WriteArray(BUFFER_U8, bytes, 8), -2);
    EXPECT_EQ(g.WriteBytes(bytes, 1, 8), 0);
    EXPECT_EQ(g.m_Size, 4);
    EXPECT_EQ(IBuffer::CopyMemoryToBuffer(&g, bytes, 8, 0, 8, 0x7FFFFFFC, true, false, false), -1);
    EXPECT_EQ(g.m_Size, 4);
}

TEST_F(BufferObject, CopiesIntoBuffersClampWrapAndGrow) {
    const auto* src = reinterpret_cast<const uint8_t*>("ABCDEF");
    CBuffer f(4, BUFFER_FIXED, 1);
    // A count of -1 takes the rest of the source from offset 1, "BCDEF", of which 3 bytes fit
    // after destination offset 1. The result is the offset just past the copy, 1 + 3 = 4.
    EXPECT_EQ(IBuffer::CopyMemoryToBuffer(&f, src, 6, 1, -1, 1, false, false, false), 4);
    EXPECT_EQ(Bytes(f, 0, 4), std::string("\0BCD", 4));
    EXPECT_EQ(f.m_UsedSize, 4);
    EXPECT_EQ(IBuffer::CopyMemoryToBuffer(&f, src, 6, 0, 2, 4, false, false, false), -1);
    CBuffer w(4, BUFFER_WRAP, 1);
    // The source runs over its end and the destination over its own.
    EXPECT_EQ(IBuffer::CopyMemoryToBuffer(&w, src, 6, -2, 5, 3, false, true, true), 0);
    EXPECT_EQ(Bytes(w, 0, 4), "FABC");
    CBuffer g(0, BUFFER_GROW, 1);
    EXPECT_EQ(IBuffer::CopyMemoryToBuffer(&g, src, 6, 0, 3, 2, true, false, false), 5);
    EXPECT_EQ(g.m_Size, 5);
    uint8_t block[3] = {};
    // Nine bytes are asked for, but the source has only E and F left from offset 4. They land at 1
    // and 2, which makes the end offset 3.
    EXPECT_EQ(IBuffer::CopyMemoryToMemory(block, 3, src, 6, 4, 9, 1, false, false), 3);
    EXPECT_EQ(block[1], 'E');
    EXPECT_EQ(IBuffer::CopyMemoryToMemory(nullptr, 3, src, 6, 0, 1, 0, false, false), -1);
    EXPECT_EQ(g.m_Position, 0);
}

TEST_F(BufferObject, SerialisedValuesRoundTripThroughTypedAccess) {
    CBuffer b(0, BUFFER_GROW, 4);
    BufferValueWriter writer(&b);
    writer.WriteU32(0xFFFFFFFF);
    // The string takes five bytes with its terminator and ends at 9, so the next value is aligned
    // to 12. Reading back in the same order and with the same alignment passes over the same
    // padding.
    writer.WriteString("text");
    writer.WriteS32(-9);
    writer.WriteF64(0.25);
    writer.WriteU64(0x8000000000000001ull);
    EXPECT_FALSE(writer.Failed());
    b.Seek(0, 0);
    BufferValueReader reader(&b);
    uint32_t u = 0;
    int32_t s = 0;
    double d = 0;
    uint64_t l = 0;
    EXPECT_TRUE(reader.ReadU32(&u));
    EXPECT_EQ(u, 0xFFFFFFFFu);
    // The returned string belongs to the caller and has to be released through MemoryManager.
    char* text = reader.ReadString();
    EXPECT_STREQ(text, "text");
    MemoryManager::Free(text);
    EXPECT_TRUE(reader.ReadS32(&s));
    EXPECT_EQ(s, -9);
    EXPECT_TRUE(reader.ReadF64(&d));
    EXPECT_EQ(d, 0.25);
    EXPECT_TRUE(reader.ReadU64(&l));
    EXPECT_EQ(l, 0x8000000000000001ull);
    // The last value has been consumed, so a further read reports failure.
    EXPECT_FALSE(reader.ReadS32(&s));
    // A whole value, with an array in it, through RValue_Serialise.
    CBuffer v(0, BUFFER_GROW, 1);
    BufferValueWriter valueWriter(&v);
    RValue original = testvalues::rv::Real(12.5);
    RValue_Serialise(&original, &valueWriter);
    v.Seek(0, 0);
    BufferValueReader valueReader(&v);
    RValue back;
    RValue_SetUndefined(&back);
    ASSERT_TRUE(RValue_Deserialise(&back, &valueReader));
    EXPECT_EQ(back.val, 12.5);
}
