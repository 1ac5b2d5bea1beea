/*
 * Checks the text form of values, the string builder, the nursery arena and the set of visited
 * pointers. The scalar cases go through TextOf, which hands RValue_AppendText a buffer of four
 * bytes so that longer texts have to grow it. The nursery, the visited set and the console log
 * hook are shared by the whole process, so the tests reset the nursery at both ends, take out of
 * the set what they added and set the hook back to null.
 */
#include "Code/Code_Main.h"
#include "Code/VM_ExecException.h"
#include "Base/Debug_Console.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Fills the payload through its 64-bit integer member, for kinds that hold an integer, a pointer
// or a reference; Real writes a double instead.
RValue Make(uint32_t kind, int64_t payload) {
    RValue v;
    v.v64 = payload;
    v.flags = 0;
    v.kind = kind;
    return v;
}
RValue Real(uint32_t kind, double d) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = kind;
    return v;
}

// The text form through a small growable buffer.
std::string TextOf(const RValue& value, int32_t capacity = 4) {
    auto* base = static_cast<char*>(MM_ALLOC(static_cast<size_t>(capacity)));
    char* cursor = base;
    *cursor = '\0';
    // Growing may move the block, so base, cursor and capacity go in by address and the text is
    // read through base afterwards.
    RValue_AppendText(&cursor, &base, &capacity, &value);
    std::string text(base);
    EXPECT_EQ(cursor, base + text.size());  // the cursor stays at the terminator
    MM_FREE(base);
    return text;
}

}  // namespace

TEST(ValueText, ScalarKinds) {
    int dummy = 0;
    // A whole number prints without decimals and other numbers with two, so 3.14159 gives 3.14.
    // 1e20 lies beyond the int64 range, does not equal its saturated conversion and takes the
    // two-decimal form. A reference keeps its type in the upper 32 bits and a signed index in the
    // lower 32, so 0xFFFFFFFF there prints as -1.
    struct Case {
        RValue value;
        const char* text;
    } cases[] = {
        {Real(KIND_NUMBER, 3), "3"},
        {Real(KIND_NUMBER, 3.14159), "3.14"},
        {Real(KIND_NUMBER, -0.5), "-0.50"},
        {Real(KIND_NUMBER, -0.0), "0"},
        {Real(KIND_NUMBER, -42), "-42"},
        {Real(KIND_NUMBER, 1e20), "100000000000000000000.00"},
        {Real(KIND_NUMBER, 9007199254740992.0), "9007199254740992"},
        // The integer conversion saturates: 2^63 is "equal" to INT64_MAX.
        {Real(KIND_NUMBER, 9223372036854775808.0), "9223372036854775807"},
        {Real(KIND_NUMBER, -9223372036854775808.0), "-9223372036854775808"},
        {Real(KIND_NUMBER, std::nan("")), "NaN"},
        {Real(KIND_NUMBER, INFINITY), "inf"},
        {Real(KIND_NUMBER, -INFINITY), "-inf"},
        {Make(KIND_INT32, 0xFFFFFFFF00000000LL | 0xFFFFFFF9u), "-7"},
        {Make(KIND_INT64, -9000000000LL), "-9000000000"},
        {Real(KIND_BOOL, 1.0), "1"},
        {Real(KIND_BOOL, 0.0), "0"},
        {Real(KIND_BOOL, 0.25), "1"},
        {Make(KIND_UNDEFINED, 0), "undefined"},
        {Make(KIND_PTR, 0), "null"},
        {Make(KIND_OBJECT, 0), "null"},
        {Make(KIND_STRING, 0), ""},
        {Make(KIND_VEC3, 0), ""},
        {Make(KIND_VEC4, 0), ""},
        {Make(KIND_VEC44, 0), ""},
        {Make(KIND_ACCESSOR, reinterpret_cast<int64_t>(&dummy)), ""},
        {Make(KIND_NULL, 0), ""},
        {Make(KIND_ITERATOR, 0), ""},
        {Make(KIND_REF, (0x02000002LL << 32) | 3), "ref ds_map 3"},
        {Make(KIND_REF, (0x01000001LL << 32) | 0xFFFFFFFFLL), "ref sprite -1"},
        {Make(KIND_REF, (0x02000003LL << 32) | 4), "ref unknown 4"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf(c.value), c.text) << "kind " << c.value.kind << " " << c.text;

    char expected[64];
    // The output of %p differs between platforms, so the expected text is made here with the same
    // format.
    std::snprintf(expected, sizeof expected, "%p", static_cast<void*>(&dummy));
    EXPECT_EQ(TextOf(Make(KIND_PTR, reinterpret_cast<int64_t>(&dummy))), expected);
}

TEST(ValueText, StringsAppendTheirTextAfterWhatIsThere) {
    RValue s;
    RValue_InitString(&s, "hello, world");
    // Three bytes hold "ab" and its terminator exactly, so the next append must grow the buffer.
    int32_t capacity = 3;
    auto* base = static_cast<char*>(MM_ALLOC(3));
    char* cursor = base;
    TextBuffer_Append(&cursor, &base, &capacity, "ab");
    RValue_AppendText(&cursor, &base, &capacity, &s);
    EXPECT_STREQ(base, "abhello, world");
    EXPECT_EQ(capacity, 15);  // max(2 x 3, 14 + 1)
    TextBuffer_Append(&cursor, &base, &capacity, "!");
    // 15 bytes were full with 14 characters and the terminator. One more character needs 16, and
    // doubling to 30 covers that.
    EXPECT_EQ(capacity, 30);
    EXPECT_STREQ(base, "abhello, world!");
    MM_FREE(base);
    RValue_Free(&s);
}

TEST(ValueText, AnUnsetValueRaisesAndAppendsNothing) {
    Thread_MarkMainThread();
    RValue unset = Make(KIND_UNSET, 0);
    // The counter must return to this value although the conversion is left by an exception;
    // otherwise the level would stay raised for later conversions.
    int32_t nesting = g_ConversionNesting;
    int32_t capacity = 8;
    auto* base = static_cast<char*>(MM_ALLOC(8));
    char* cursor = base;
    *cursor = '\0';
    try {
        RValue_AppendText(&cursor, &base, &capacity, &unset);
        // Records the failure without leaving the test, so the buffer is still freed below.
        ADD_FAILURE() << "no error raised";
    } catch (const QBZKCException& e) {
        EXPECT_STREQ(e.Message(), "STRING argument is unset");
    }
    EXPECT_EQ(cursor, base);
    EXPECT_EQ(g_ConversionNesting, nesting);
    MM_FREE(base);

    // The same error has to pass through the builder, which is then freed although its only append
    // failed.
    StringBuilder builder;
    EXPECT_THROW(StringBuilder_AppendValue(&builder, &unset), QBZKCException);
    StringBuilder_Free(&builder);
}

TEST(StringBuilderTest, AppendsValuesAndGrows) {
    StringBuilder builder;
    RValue s, n = Real(KIND_NUMBER, 2.5);
    RValue_InitString(&s, std::string(300, 'x').c_str());
    StringBuilder_AppendValue(&builder, &n);
    EXPECT_STREQ(builder.m_text, "2.50");
    // The length leaves out the terminator.
    EXPECT_EQ(builder.m_length, 4);
    StringBuilder_AppendValue(&builder, &s);  // longer than the 256-byte scratch text
    EXPECT_EQ(builder.m_length, 304);
    EXPECT_EQ(std::string(builder.m_text), "2.50" + std::string(300, 'x'));
    // Strictly greater, because the terminator needs a byte beyond the length.
    EXPECT_GT(builder.m_capacity, builder.m_length);
    StringBuilder_Free(&builder);
    EXPECT_EQ(builder.m_text, nullptr);
    EXPECT_EQ(builder.m_capacity, 0);
    RValue_Free(&s);
}

TEST(StringBuilderTest, ReserveGrowsByHalfAndKeepsTheText) {
    StringBuilder builder;
    char* end = StringBuilder_Reserve(&builder, 10);
    // The builder is empty, so the result is (10 + 0) x 3 / 2 = 15.
    EXPECT_EQ(builder.m_capacity, 15);
    // Reserve returns the place after the current text but does not change the length; the caller
    // writes there, terminator included, and then sets m_length itself.
    std::memcpy(end, "abc", 4);
    builder.m_length = 3;
    StringBuilder_Reserve(&builder, 11);  // 15 - 3 - 1 = 11 fits
    EXPECT_EQ(builder.m_capacity, 15);
    end = StringBuilder_Reserve(&builder, 12);
    // 12 is one more than fits, so the capacity becomes (12 + 3) x 3 / 2 = 22, rounded down.
    EXPECT_EQ(builder.m_capacity, 22);
    EXPECT_EQ(end, builder.m_text + 3);
    EXPECT_STREQ(builder.m_text, "abc");
    end = StringBuilder_Reserve(&builder, 100);
    EXPECT_EQ(builder.m_capacity, 154);  // (100 + 3) x 3 / 2
    EXPECT_STREQ(builder.m_text, "abc");
    StringBuilder_Free(&builder);
}

namespace {
// A multiple of 16 has its low four bits clear.
bool Aligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }
}  // namespace

TEST(Nursery, BlocksAreAlignedAndOnlyTheLastCanBeGivenBack) {
    Nursery_Reset();
    auto* first = static_cast<char*>(Nursery_Alloc(5));
    auto* second = static_cast<char*>(Nursery_Alloc(7));
    ASSERT_TRUE(Aligned(first));
    ASSERT_TRUE(Aligned(second));
    std::memset(first, 'a', 5);
    std::memset(second, 'b', 7);

    Nursery_Release(first);  // not the last: ignored
    auto* third = static_cast<char*>(Nursery_Alloc(3));
    // Had the first release taken effect, third could have come back at the address of first,
    // which fails both conditions.
    EXPECT_TRUE(third > second || third + 3 <= first);
    EXPECT_EQ(second[0], 'b');

    Nursery_Release(third);
    EXPECT_EQ(Nursery_Alloc(3), third);  // its bytes are available again
    Nursery_Release(nullptr);
    Nursery_Reset();
}

TEST(Nursery, ASteadyWorkloadSettlesInOneMainBlock) {
    Nursery_Reset();
    // One frame's workload: 100 blocks of 1000 bytes (1008 with alignment).
    auto frame = [] {
        std::vector<char*> blocks;
        for (int i = 0; i < 100; ++i) {
            blocks.push_back(static_cast<char*>(Nursery_Alloc(1000)));
            std::memset(blocks.back(), i, 1000);
        }
        bool contiguous = true;
        for (int i = 0; i < 100; ++i) {
            // Read after all 100 blocks are filled, so a later block that overlapped an earlier
            // one would show up here.
            EXPECT_EQ(blocks[static_cast<size_t>(i)][999], static_cast<char>(i));
            if (i > 0 && blocks[static_cast<size_t>(i)] != blocks[static_cast<size_t>(i) - 1] + 1008) contiguous = false;
        }
        // The start address is returned too, so that two frames can be compared for using the same
        // block.
        return std::make_pair(blocks[0], contiguous);
    };
    // Unless an earlier workload left a larger arena, the first frames need
    // overflow blocks; each one grows the main block until the workload fits.
    int frames = 0;
    std::pair<char*, bool> result = frame();
    // The limit of 20 makes an arena that never settles fail at the assertion below instead of
    // looping forever.
    while (!result.second && ++frames < 20) {
        Nursery_Reset();
        result = frame();
    }
    ASSERT_TRUE(result.second);
    // From then on the arena keeps the same block and allocates nothing.
    Nursery_Reset();
    EXPECT_EQ(frame(), result);
    Nursery_Reset();
}

TEST(Nursery, ThreadsGetSeparateBlocks) {
    Nursery_Reset();
    std::vector<std::thread> threads;
    // Sized before the threads start. Each thread then touches only its own inner vector, so no
    // lock is needed.
    std::vector<std::vector<char*>> got(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &got] {
            for (int i = 0; i < 500; ++i) {
                auto* block = static_cast<char*>(Nursery_Alloc(24));
                std::memset(block, 'A' + t, 24);
                got[static_cast<size_t>(t)].push_back(block);
            }
        });
    // The blocks are read, and the nursery reset, only once every thread has ended.
    for (auto& t : threads) t.join();
    for (int t = 0; t < 4; ++t)
        for (char* block : got[static_cast<size_t>(t)]) {
            EXPECT_TRUE(Aligned(block));
            // Each thread wrote its own letter, so a block handed to two threads would carry the
            // wrong one for one of them.
            EXPECT_EQ(block[0], 'A' + t);
            EXPECT_EQ(block[23], 'A' + t);
        }
    Nursery_Reset();
}

namespace {
std::vector<std::string> g_log;
void Capture(const char* line) { g_log.emplace_back(line); }
}  // namespace

TEST(VisitedSetTest, KeepsPointersInOrderAndReportsAMissingOne) {
    std::vector<int> things(40);
    // Added out of address order, one twice, past the first capacity.
    for (int i = 39; i >= 0; i -= 2) VisitedSet_Add(&things[static_cast<size_t>(i)]);
    // The odd indices went in from 39 down to 1; the even ones now fall between them. With the
    // second add of index 5 that makes 41 adds.
    for (int i = 0; i < 40; i += 2) VisitedSet_Add(&things[static_cast<size_t>(i)]);
    VisitedSet_Add(&things[5]);
    for (int& t : things) EXPECT_TRUE(VisitedSet_Contains(&t));
    int other = 0;
    EXPECT_FALSE(VisitedSet_Contains(&other));

    VisitedSet_Remove(&things[5]);
    EXPECT_TRUE(VisitedSet_Contains(&things[5]));  // added twice
    // Removes each pointer once, which for index 5 takes away its second entry.
    for (int& t : things) VisitedSet_Remove(&t);
    for (int& t : things) EXPECT_FALSE(VisitedSet_Contains(&t));

    g_log.clear();
    Console_SetSystemLog(&Capture);
    VisitedSet_Remove(&other);
    // The hook goes before the assertion, which could leave the test early with Capture still
    // installed.
    Console_SetSystemLog(nullptr);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], "This should not happen");
}
