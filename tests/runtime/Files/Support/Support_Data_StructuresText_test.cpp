// The data-structure text format through the write and read built-ins: the
// byte-exact texts, round trips of every container and value kind, the older
// layouts and the legacy switch, the compact map text, and damaged texts,
// which are refused without touching the container.
#include "Support/Support_Data_StructuresText.h"

#include "Base/Debug_Console.h"
#include "Code/Code_MainArray.h"
#include "Support/Support_Stream.h"
#include "runtime/Files/Function/Function_Data_StructuresTest.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace dstest;

namespace {

// Writes containers to hexadecimal text and reads them back through the ds_ built-ins, comparing
// exact texts, described values and console lines. Words builds expected or damaged texts from
// 32-bit words, Describe and Values turn what was read into comparable strings, and DsText
// supplies Write and Read. The console hook set up by the fixture appends every line to this log,
// which is global because the hook's lambda captures nothing. Tests clear it just before the step
// whose messages they count.
std::vector<std::string> g_Log;

// An array value holding the values (released here).
RValue Arr(std::initializer_list<RValue> values) {
    RValueArray* array = Array_New(static_cast<int32_t>(values.size()));
    RValue result{};
    Array_SetResult(result, array);
    int32_t i = 0;
    for (RValue value : values) {
        // Each cell is released before it is overwritten, and the source value is released after
        // the copy. The array then holds the only share, so nested Arr calls can be passed in
        // directly without leaking.
        RValue* cell = &array->m_pArray[i++];
        RValue_Free(cell);
        RValue_Copy(cell, &value);
        RValue_Free(&value);
    }
    return result;
}

RValue Null() {
    RValue v;
    // The payload is zeroed too, so that no stray bytes depend on what was in memory before.
    v.v64 = 0;
    v.flags = 0;
    v.kind = KIND_NULL;
    return v;
}

// A value as text, arrays with their elements.
std::string Describe(const RValue& v) {
    // Values that are not arrays go to Show. Arrays recurse, so an array that holds itself must
    // not be passed here.
    if (KindOf(v) != KIND_ARRAY) return Show(v);
    std::string text = "[";
    for (int32_t i = 0; v.pArray && i < v.pArray->m_length; ++i)
        text += (i ? ", " : "") + Describe(v.pArray->m_pArray[i]);
    return text + "]";
}

// The hexadecimal text of little-endian 32-bit words.
std::string Words(std::initializer_list<int64_t> words) {
    std::string text;
    char pair[3];
    for (int64_t word : words)
        for (int byte = 0; byte < 4; ++byte) {
            // Lowest byte first: 303 is 0x12F and gives "2F010000", and -1 gives "FFFFFFFF". The
            // 64-bit parameter lets negative numbers and large bit patterns be listed side by
            // side.
            std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>((word >> (8 * byte)) & 0xFF));
            text += pair;
        }
    return text;
}

struct DsText : DsTest {
    void SetUp() override {
        DsTest::SetUp();
        g_Log.clear();
        Console_SetSystemLog([](const char* line) { g_Log.push_back(line); });
    }
    void TearDown() override {
        // The hook is removed before the base teardown, so messages from releasing containers are
        // not added to the log.
        Console_SetSystemLog(nullptr);
        DsTest::TearDown();
    }

    static std::string Write(const std::string& kind, const Result& handle) {
        Result text = Call(("ds_" + kind + "_write").c_str(), {handle});
        // A result that is not text is spelled out in the returned string, so a comparison fails
        // showing what came back instead of crashing.
        return text.Kind() == KIND_STRING ? text.Text() : "(not a string: " + Show(text.v) + ")";
    }
    static void Read(const std::string& kind, const Result& handle, const std::string& text,
                     std::initializer_list<RValue> more = {}) {
        // The handle is copied because the caller keeps using its own. The extra values are
        // appended after the text; tests use this to pass the legacy switch.
        std::vector<RValue> args{Copy(handle.v), S(text.c_str())};
        for (const RValue& v : more) args.push_back(v);
        Run(("ds_" + kind + "_read").c_str(), args, nullptr);
    }
    static Result List(std::initializer_list<RValue> values) {
        Result list = Call("ds_list_create");
        for (const RValue& value : values) Call("ds_list_add", {list, value});
        return list;
    }
    // The list's values, described.
    static std::string Values(const Result& list) {
        // Joins the elements with "; ", so a list holding 5 and an empty text becomes "real
        // 5.000000; string \"\"".
        std::string text;
        const int32_t size = static_cast<int32_t>(Num("ds_list_size", {list}));
        for (int32_t i = 0; i < size; ++i) {
            Result value = Call("ds_list_find_value", {list, N(i)});
            text += (i ? "; " : "") + Describe(value.v);
        }
        return text;
    }
};

}  // namespace

TEST_F(DsText, ContainersWriteTheirByteExactTexts) {
    struct Case {
        std::string text;
        const char* expected;
    };
    Result grid = Call("ds_grid_create", {N(0), N(0)});
    Result map = Call("ds_map_create");
    Call("ds_map_add", {map, S("a"), N(1)});
    // Each text starts with a marker word and its counts, then the values, each led by its kind
    // word. The list holding 1 reads 2F010000 (303), 01000000 (one value), 00000000 (kind 0, a
    // number) and 000000000000F03F, the double 1.0 with its lowest byte first. A text adds a
    // length: kind 1, length 2, then 6162 for "ab".
    const Case cases[] = {
        {Write("list", List({})), "2F01000000000000"},
        {Write("stack", Call("ds_stack_create")), "6700000000000000"},
        {Write("queue", Call("ds_queue_create")), "CB000000000000000000000000000000"},
        {Write("grid", grid), "5B0200000000000000000000"},
        {Write("list", List({N(1)})), "2F0100000100000000000000000000000000F03F"},
        {Write("list", List({S("ab")})), "2F0100000100000001000000020000006162"},
        {Write("list", List({I32(5)})), "2F010000010000000700000005000000"},
        {Write("list", List({U()})), "2F0100000100000005000000"},
        {Write("map", map), "930100000100000001000000010000006100000000000000000000F03F"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
    // An array is kind 2 and a length, followed by its elements as full values, so each number
    // inside carries its own kind word.
    EXPECT_EQ(Write("list", List({Arr({N(1), N(2)})})),
              Words({303, 1, 2, 2, 0}) + "000000000000F03F" + Words({0}) + "0000000000000040");
}

TEST_F(DsText, EveryContainerReadsBackWhatItWrote) {
    // Makes fresh values on every call, because passing a value to a built-in here gives it away;
    // a single shared vector would be used after its release.
    auto values = [] {
        return std::vector<RValue>{N(-2.5), S("text"), I32(-7), I64(int64_t{1} << 40), B(true), U(),
                                   Handle(REFTYPE_DS_MAP, 3), Arr({N(1), Arr({S("x"), Arr({})})})};
    };
    const std::string expected =
        "real -2.500000; string \"text\"; int32 -7; int64 1099511627776; bool 1.000000; kind 5; ref " +
        std::to_string(RefType_Encode(REFTYPE_DS_MAP, 3)) + "; [real 1.000000, [string \"x\", []]]";

    // A list, then its text through each other container and back into a list.
    Result list = Call("ds_list_create");
    for (RValue v : values()) Call("ds_list_add", {list, v});
    const std::string text = Write("list", list);
    Result again = Call("ds_list_create");
    Read("list", again, text);
    EXPECT_EQ(Values(again), expected);
    // Writing the read list again must give identical text, which also catches differences that
    // Describe would not show.
    EXPECT_EQ(Write("list", again), text);

    Result stack = Call("ds_stack_create");
    for (RValue v : values()) Call("ds_stack_push", {stack, v});
    Result stack2 = Call("ds_stack_create");
    Read("stack", stack2, Write("stack", stack));
    EXPECT_EQ(Write("stack", stack2), Write("stack", stack));
    // The array was pushed last, so finding it on top shows that the order survived as well as the
    // values.
    EXPECT_EQ(Describe(Call("ds_stack_top", {stack2}).v), "[real 1.000000, [string \"x\", []]]");

    Result priority = Call("ds_priority_create");
    int p = 0;
    // Priorities run from 0 to 7 in the order of the values, so the minimum is the first value,
    // -2.5.
    for (RValue v : values()) Call("ds_priority_add", {priority, v, N(p++)});
    Result priority2 = Call("ds_priority_create");
    Read("priority", priority2, Write("priority", priority));
    EXPECT_EQ(Write("priority", priority2), Write("priority", priority));
    EXPECT_EQ(Show(Call("ds_priority_find_min", {priority2}).v), "real -2.500000");

    Result grid = Call("ds_grid_create", {N(3), N(2)});
    int cell = 0;
    for (RValue v : values()) {
        // The 3 by 2 grid takes the first six values row by row: value 3 goes to column 0, row 1.
        // The remaining two are released here since no call takes them.
        if (cell < 6) Call("ds_grid_set", {grid, N(cell % 3), N(cell / 3), v});
        else RValue_Free(&v);
        ++cell;
    }
    // Starts at 1 by 1, so the read has to resize the grid as well as fill it.
    Result grid2 = Call("ds_grid_create", {N(1), N(1)});
    Read("grid", grid2, Write("grid", grid));
    EXPECT_EQ(Num("ds_grid_width", {grid2}), 3);
    EXPECT_EQ(Num("ds_grid_height", {grid2}), 2);
    EXPECT_EQ(Show(Call("ds_grid_get", {grid2, N(1), N(0)}).v), "string \"text\"");
    EXPECT_EQ(Show(Call("ds_grid_get", {grid2, N(0), N(1)}).v), "int64 1099511627776");
    EXPECT_EQ(Write("grid", grid2), Write("grid", grid));
    // A grid with an empty side holds no cells, however long the other side.
    for (const std::string& empty : {Words({603, 0x60010000, 0}), Words({603, 0, 0x60010000}),
                                     Words({603, 0x20000000, 0}), Words({603, 0x7FFFFFFF, 0})}) {
        Read("grid", grid2, empty);
        EXPECT_EQ(Num("ds_grid_width", {grid2}) * Num("ds_grid_height", {grid2}), 0);
        // Both sides are kept as written even though one of them is 0.
        EXPECT_EQ(Write("grid", grid2), empty);
    }

    Result map = Call("ds_map_create");
    int key = 0;
    for (RValue v : values()) {
        // Even keys are numbers and odd keys are texts, so both kinds are covered: key "1" leads
        // to the text and key 2 to the int32.
        Call("ds_map_add", {map, key % 2 ? S(std::to_string(key).c_str()) : N(key), v});
        ++key;
    }
    Result map2 = Call("ds_map_create");
    Read("map", map2, Write("map", map));
    EXPECT_EQ(Write("map", map2), Write("map", map));
    EXPECT_EQ(Show(Call("ds_map_find_value", {map2, S("1")}).v), "string \"text\"");
    EXPECT_EQ(Show(Call("ds_map_find_value", {map2, N(2)}).v), "int32 -7");
}

TEST_F(DsText, AMapWritesTheSameTextWhereverItsArrayKeysLie) {
    // Array keys hash by address: their pairs follow the others, in the
    // order of their bytes (2 before 1: 00 before F0 in the double's 7th byte).
    Result map = Call("ds_map_create");
    // This pair goes in first but is expected last: the text key is written ahead of both array
    // keys.
    Call("ds_map_add", {map, Arr({N(1)}), S("a")});
    Call("ds_map_add", {map, S("a"), N(1)});
    Call("ds_map_add", {map, Arr({N(2)}), S("b")});
    const std::string one = "000000000000F03F", two = "0000000000000040";
    EXPECT_EQ(Write("map", map), Words({403, 3, 1, 1}) + "61" + Words({0}) + one +  //
                                     Words({2, 1, 0}) + two + Words({1, 1}) + "62" +  //
                                     Words({2, 1, 0}) + one + Words({1, 1}) + "61");

    // Read back, the keys are new arrays elsewhere: the text stays.
    Result many = Call("ds_map_create");
    // Twelve separate arrays, six numbers each paired with "x" and "y", so some keys differ only
    // in their second element. With the number key added below, the map has 13 pairs.
    for (int i = 0; i < 12; ++i) Call("ds_map_add", {many, Arr({N(i % 6), S(i < 6 ? "x" : "y")}), N(i)});
    Call("ds_map_add", {many, N(3), N(4)});
    const std::string text = Write("map", many);
    // Every round builds its key arrays anew, so an order that depended on addresses would be
    // likely to show up as a changed text.
    for (int round = 0; round < 3; ++round) {
        Result again = Call("ds_map_create");
        Read("map", again, text);
        EXPECT_EQ(Num("ds_map_size", {again}), 13);
        EXPECT_EQ(Write("map", again), text) << "round " << round;
    }
}

TEST_F(DsText, AQueueTextKeepsItsSlotsHeadAndEnd) {
    Result queue = Call("ds_queue_create");
    Call("ds_queue_enqueue", {queue, S("first")});
    Call("ds_queue_enqueue", {queue, S("second")});
    // Leaves slot 0 behind the head. The text is expected to show end 2, head 1 and 16 slots, with
    // the vacated slot written as the number 0.
    Call("ds_queue_dequeue", {queue});
    const std::string text = Write("queue", queue);
    std::string zeros;
    // Two of the 16 slots are used up, which leaves 14. Each is kind 0 and a double of 0: 12 zero
    // bytes, or 24 digits.
    for (int i = 0; i < 14; ++i) zeros += "000000000000000000000000";
    EXPECT_EQ(text, Words({203, 2, 1, 16}) + "000000000000000000000000" + Words({1, 6}) + "7365636F6E64" + zeros);

    Result back = Call("ds_queue_create");
    Read("queue", back, text);
    EXPECT_EQ(Write("queue", back), text);
    EXPECT_STREQ(Call("ds_queue_dequeue", {back}).Text(), "second");
    EXPECT_EQ(Num("ds_queue_size", {back}), 0);
    Call("ds_queue_enqueue", {back, N(4)});
    // An enqueue after the read must land where the head now stands, which shows that head and end
    // were restored and not just the slots.
    EXPECT_EQ(Num("ds_queue_head", {back}), 4);

    // A cleared queue filled again: the slots past the end are undefined,
    // and read back they write the same text.
    Result refilled = Call("ds_queue_create");
    Call("ds_queue_enqueue", {refilled, N(1)});
    Call("ds_queue_clear", {refilled});
    Call("ds_queue_enqueue", {refilled, N(1)});
    const std::string cleared = Write("queue", refilled);
    std::string undefined;
    // Slot 0 holds the number 1, and the other 15 are a lone kind word 5 each. In a queue that was
    // not cleared, unused slots are written as the number 0 instead.
    for (int i = 0; i < 15; ++i) undefined += Words({5});
    EXPECT_EQ(cleared, Words({203, 1, 0, 16, 0}) + "000000000000F03F" + undefined);
    Read("queue", back, cleared);
    EXPECT_EQ(Write("queue", back), cleared);

    // Outside head to end, texts and arrays read as the number 0 (an enqueue
    // stores over such a slot without releasing it); other values as written.
    Read("queue", back, Words({203, 2, 1, 4, 1, 1}) + "78" + Words({1, 1}) + "79" + Words({7, 9, 2, 0}));
    // With head 1 and end 2 only slot 1, "y", is live. Slot 0 held "x" and slot 3 an empty array,
    // so both come back as 0, while the int32 9 in slot 2 is kept.
    EXPECT_EQ(Write("queue", back),
              Words({203, 2, 1, 4, 0}) + "0000000000000000" + Words({1, 1}) + "79" + Words({7, 9, 0}) +
                  "0000000000000000");
    // Under the legacy switch every slot is a text.
    Read("queue", back,
         Words({203, 1, 0, 2, 0}) + "0000000000000000" + Words({1}) + "61" + Words({0}) + "0000000000000000" +
             Words({1}) + "62",
         {N(1)});
    // Slot 0 is live and keeps its text "a". Slot 1 lies past the end, so its text "b" becomes the
    // number 0 by the same rule as above.
    EXPECT_EQ(Write("queue", back), Words({203, 1, 0, 2, 1, 1}) + "61" + Words({0}) + "0000000000000000");
}

TEST_F(DsText, OlderLayoutsAndTheLegacySwitchStillRead) {
    // The same array bytes: one array of two numbers in the current layout,
    // a dimension mark under marker 302 (1: one row with its count; else rows).
    const std::string one = Words({0}) + "000000000000F03F", two = Words({0}) + "0000000000000040";
    Result list = Call("ds_list_create");
    Read("list", list, Words({303, 1, 2, 2}) + one + two);
    EXPECT_EQ(Values(list), "[real 1.000000, real 2.000000]");
    // The word after kind 2 is 2, so this is two rows, each with its own count: one number in the
    // first and the int32 5 in the second.
    Read("list", list, Words({302, 1, 2, 2, 1}) + one + Words({1, 7, 5}));
    EXPECT_EQ(Values(list), "[[real 1.000000], [int32 5]]");
    // A dimension of 1 is followed by the count 2 and the elements directly, giving a flat array.
    Read("list", list, Words({302, 1, 2, 1, 2}) + one + two);
    EXPECT_EQ(Values(list), "[real 1.000000, real 2.000000]");
    // Marker 301: arrays are always rows; other kinds read no payload.
    Read("list", list, Words({301, 3, 2, 1, 1, 0}) + "0000000000000840" + Words({7, 1, 3}) + "616263");
    EXPECT_EQ(Values(list), "[[real 3.000000]]; int32 0; string \"abc\"");
    Read("list", list, Words({301, 2, 12, 6}));
    EXPECT_EQ(Values(list), "kind 12; kind 5") << "null stays null, a struct has nothing to point at";

    // The legacy switch: a kind word, a double and a text for every value,
    // read as the text, whatever the marker.
    const std::string legacy = Words({303, 2, 0}) + "0000000000001440" + Words({1}) + "35" + Words({0}) +
                               "0000000000001440" + Words({0});
    Read("list", list, legacy, {N(1)});
    EXPECT_EQ(Values(list), "string \"5\"; string \"\"");
    g_Log.clear();
    // Read as current values, the first is kind 0 and the double 5. The next word, 1, makes a text
    // whose length word takes in the byte 35 and comes out as 53. Only 13 bytes are left and the
    // first of them is 0, so the text appears empty.
    Read("list", list, legacy, {N(0)});
    EXPECT_EQ(Values(list), "real 5.000000; string \"\"") << "read in the current layout: a number, a cut text";
    EXPECT_TRUE(g_Log.empty());
    Result priority = Call("ds_priority_create");
    // The priority comes before its value in each pair, so "5" is the priority and "v" the value.
    // Both are read as texts although a double stands beside each.
    Read("priority", priority, Words({503, 1, 0}) + "0000000000001440" + Words({1}) + "35" + Words({1}) +
                                   "0000000000000000" + Words({1}) + "76",
         {B(true)});
    EXPECT_STREQ(Call("ds_priority_find_max", {priority}).Text(), "v");
    EXPECT_STREQ(Call("ds_priority_find_priority", {priority, S("v")}).Text(), "5");
}

TEST_F(DsText, MarkersOfAnotherKindAndUnsupportedKinds) {
    Result list = List({N(7)});
    Read("list", list, Write("stack", Call("ds_stack_create")));
    EXPECT_EQ(Values(list), "real 7.000000") << "a stack text leaves the list alone";
    Read("list", list, "2f01000000000000");
    EXPECT_EQ(Num("ds_list_size", {list}), 0) << "lower case digits read";
    Result map = Call("ds_map_create");
    Call("ds_map_add", {map, S("k"), N(1)});
    Read("map", map, "2f01000000000000");
    EXPECT_EQ(Num("ds_map_size", {map}), 0) << "a map is emptied whatever the text";
    EXPECT_TRUE(g_Log.empty()) << "another kind's text is refused quietly";

    // A kind without a record writes its kind word alone and reads as undefined.
    Result odd = List({Null(), N(3)});
    const std::string text = Write("list", odd);
    // The null leaves only its kind word 12, with no payload, so the number after it still starts
    // at the right word.
    EXPECT_EQ(text, Words({303, 2, 12, 0}) + "0000000000000840");
    ASSERT_EQ(g_Log.size(), 1u);
    EXPECT_NE(g_Log[0].find("Attempting to WriteValue for unsupported type 12"), std::string::npos) << g_Log[0];
    Read("list", list, text);
    // Under the current marker kind 12 turns into undefined and logs a line, whereas under marker
    // 301 above it stays null.
    EXPECT_EQ(Values(list), "kind 5; real 3.000000");
    EXPECT_NE(g_Log.back().find("Attempting to ReadValue for unsupported type 12"), std::string::npos);
}

TEST_F(DsText, CompactMapTexts) {
    Result map = Call("ds_map_create");
    // The pair is a leading digit, the key and the value, split by colons. A number is the
    // hexadecimal digits of its double with the highest byte first, the reverse of the word
    // layout: 3FF0000000000000 is 1.
    Read("map", map, "1:6B6579:3FF0000000000000");
    EXPECT_EQ(Num("ds_map_size", {map}), 1);
    EXPECT_EQ(Num("ds_map_find_value", {map, S("key")}), 1);
    // Trailing zeros of a number may be left out: 4000 is 2 and 4040 is 32. The leading digit
    // tells what is text: 0 for neither, 1 for the key, 3 for key and value.
    Read("map", map, "1:6B6579:3FF0,0:4000:4040,3:6B6579:78");
    EXPECT_EQ(Num("ds_map_size", {map}), 3) << "a key given twice is stored twice";
    EXPECT_EQ(Num("ds_map_find_value", {map, S("key")}), 1) << "lookups find the first";
    EXPECT_EQ(Num("ds_map_find_value", {map, N(2)}), 32);

    // Texts outside the form are refused and leave the map empty.
    for (const char* damaged : {"1:6B6:3FF0", "0:40000000000000001:0", "1:6b6579:3FF0", "1:6B6579", "1:6B:3FF0,2",
                                "0:4000:40G0"}) {
        // Refilled for each text, so an empty map afterwards shows that this read emptied it.
        Call("ds_map_add", {map, S("k"), N(1)});
        g_Log.clear();
        Read("map", map, damaged);
        EXPECT_EQ(Num("ds_map_size", {map}), 0) << damaged;
        ASSERT_EQ(g_Log.size(), 1u) << damaged;
        EXPECT_NE(g_Log[0].find("ds_map_read: the text is damaged"), std::string::npos) << g_Log[0];
    }
}

TEST_F(DsText, DamagedTextsAreRefusedAndChangeNothing) {
    struct Case {
        const char* kind;
        std::string text;
    };
    std::string deep = Words({303, 1});
    // One array level more than the limit, each holding just the next, around a single undefined
    // value.
    for (int i = 0; i < DS_TEXT_MAX_DEPTH + 1; ++i) deep += Words({2, 1});
    deep += Words({5});
    // The cases cover counts that are negative or exceed the data, nesting that is too deep, a
    // queue whose head lies past its end or below 0 or whose end lies past its slots, and a pair
    // without its value. The grid of 65536 by 65536 has 2 to the 32nd cells, a product that wraps
    // to 0 in 32 bits. Kind 5 serves as filler since it is a value of a single word.
    const Case cases[] = {
        {"list", Words({303, 0x7FFFFFFF})},
        {"list", Words({303, -1})},
        {"list", Words({303, 1, 1, -2})},
        {"list", Words({303, 1, 2, 0x10000000, 5, 5, 5})},
        {"list", Words({302, 1, 2, 0x7FFFFFFF})},
        {"list", Words({301, 1, 2, -1})},
        {"list", deep},
        {"stack", Words({103, 3, 5, 5})},
        {"queue", Words({203, 1, 2, 2, 5, 5})},
        {"queue", Words({203, 3, 0, 2, 5, 5})},
        {"queue", Words({203, 0, -1, 2, 5, 5})},
        {"queue", Words({203, 0, 0, 0x40000000})},
        {"priority", Words({503, 1, 5})},
        {"grid", Words({603, 65536, 65536})},
        {"grid", Words({603, -1, 2})},
        {"grid", Words({603, 2, 2, 5, 5, 5})},
        // the height's one byte reads as 0x60: too many cells
        {"grid", Words({603, 0x60010000}) + "60"},
        {"map", Words({403, 0x7FFFFFFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.text.substr(0, 64));
        const std::string kind = c.kind;
        // The grid needs its sides on creation; the other kinds start empty and then get the
        // "kept" value below.
        Result handle = kind == "grid" ? Call("ds_grid_create", {N(1), N(1)}) : Call(("ds_" + kind + "_create").c_str());
        if (kind == "list") Call("ds_list_add", {handle, S("kept")});
        if (kind == "stack") Call("ds_stack_push", {handle, S("kept")});
        if (kind == "queue") Call("ds_queue_enqueue", {handle, S("kept")});
        if (kind == "priority") Call("ds_priority_add", {handle, S("kept"), N(1)});
        if (kind == "grid") Call("ds_grid_set", {handle, N(0), N(0), S("kept")});
        if (kind == "map") Call("ds_map_add", {handle, S("k"), S("kept")});
        // The comparison is made on the container's full text, so a changed count, order or slot
        // would show as well as a lost value.
        const std::string before = Write(kind, handle);
        g_Log.clear();
        Read(kind, handle, c.text);
        // The map is the exception: it is emptied before its text is looked at, so a refused text
        // leaves it without pairs.
        if (kind == "map") EXPECT_EQ(Num("ds_map_size", {handle}), 0);
        else EXPECT_EQ(Write(kind, handle), before);
        ASSERT_EQ(g_Log.size(), 1u);
        // rfind with position 0 matches only at the very start of the line, so the message has to
        // open with the name of the built-in that was called.
        EXPECT_EQ(g_Log[0].rfind("ds_" + kind + "_read: the text is damaged (", 0), 0u) << g_Log[0];
    }

    // 256 levels of arrays still read.
    std::string deepest = Words({303, 1});
    // Exactly at the limit, one level fewer than the refused text above, to pin the boundary from
    // both sides.
    for (int i = 0; i < DS_TEXT_MAX_DEPTH; ++i) deepest += Words({2, 1});
    deepest += Words({5});
    Result list = Call("ds_list_create");
    g_Log.clear();
    Read("list", list, deepest);
    EXPECT_EQ(Num("ds_list_size", {list}), 1);
    EXPECT_TRUE(g_Log.empty());
}

TEST_F(DsText, TextsThatEndEarlyReadWhatTheyHold) {
    struct Case {
        const char* kind;
        std::string text;
        const char* expected;
    };
    // In the third list the second text claims 4 bytes with only the 1 byte of "d" left. The last
    // grid's width 0x60010000 is 1610678272; with the height missing and read as 0 it needs no
    // cells, so it is accepted.
    const Case cases[] = {
        // a text longer than the bytes left keeps the bytes there are
        {"list", Words({303, 1, 1, 5}) + "6162", "string \"ab\""},
        {"list", Words({303, 1, 1, 0x7FFFFFFF}) + "41", "string \"A\""},
        {"list", Words({303, 2, 1, 3}) + "616263" + Words({1, 4}) + "64", "string \"abc\"; string \"d\""},
        // missing sides of a grid read as 0
        {"grid", Words({603}), "0 x 0"},
        {"grid", Words({603, 5}), "5 x 0"},
        {"grid", Words({603, 0x60010000}), "1610678272 x 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.text);
        const bool grid = std::string(c.kind) == "grid";
        // Starts with contents that differ from every expected result, so a read that did nothing
        // would fail the comparison.
        Result handle = grid ? Call("ds_grid_create", {N(2), N(2)}) : List({S("kept")});
        g_Log.clear();
        Read(c.kind, handle, c.text);
        // The sides are cast to integers because to_string on a double would give "5.000000" where
        // the expected text has "5".
        const std::string got =
            grid ? std::to_string(static_cast<int64_t>(Num("ds_grid_width", {handle}))) + " x " +
                       std::to_string(static_cast<int64_t>(Num("ds_grid_height", {handle})))
                 : Values(handle);
        EXPECT_EQ(got, c.expected);
        // The message is built only when the check fails, so g_Log[0] is not read from an empty
        // log.
        EXPECT_TRUE(g_Log.empty()) << g_Log[0];
    }
}

TEST_F(DsText, ArraysNestedTooDeepOrInsideThemselvesAreWrittenAsUndefined) {
    // An array holding itself.
    RValue self = Arr({N(1), N(2)});
    RValue* cell = RValue_PrepareArrayWrite(&self, 1);
    RValue copy;
    // The copy is taken before the cell is released and is then moved into the cell as raw bits,
    // so the array holds one counted reference to itself.
    RValue_Copy(&copy, &self);
    RValue_Free(cell);
    *cell = copy;
    CStream stream;
    WriteValue(&stream, &self);
    char* text = nullptr;
    stream.ToHexString(&text);
    // Kind 2 with length 2, the number 1, then kind 5 where the array meets itself. The outer
    // length stays 2, so the elements still line up on reading.
    EXPECT_STREQ(text, (Words({2, 2, 0}) + "000000000000F03F" + Words({5})).c_str());
    // ToHexString hands the text over to the caller, which has to free it through MemoryManager.
    MemoryManager::Free(text);
    // Breaks the cycle by hand: while the cell refers to its own array, releasing self would not
    // bring the reference count to zero.
    cell = RValue_PrepareArrayWrite(&self, 1);
    RValue_Free(cell);
    RValue_SetUndefined(cell);
    RValue_Free(&self);

    // 300 levels: the array at level 256 becomes undefined, and the text reads.
    RValue deep = Arr({});
    // Arr takes over the previous value each time, so nothing is left to free but the outermost
    // array.
    for (int i = 0; i < 300; ++i) deep = Arr({deep});
    CStream out;
    WriteValue(&out, &deep);
    RValue_Free(&deep);
    // Writing leaves the position at the end of the stream; without going back to the start,
    // ReadValue would find nothing.
    out.Seek(0, 0);
    RValue back;
    RValue_SetUndefined(&back);
    ASSERT_TRUE(ReadValue(&back, &out, DS_VALUES_CURRENT));
    int depth = 0;
    // Follows element 0 downwards until a value is no longer an array. Indexing is valid because
    // the undefined value is met at the limit, before the empty innermost array could be reached.
    for (const RValue* v = &back; KindOf(*v) == KIND_ARRAY; v = &v->pArray->m_pArray[0]) ++depth;
    EXPECT_EQ(depth, DS_TEXT_MAX_DEPTH);
    RValue_Free(&back);
}
