/*
 * Checks the UTF-8 routines on raw byte strings first, then the type-test built-ins on values of
 * many kinds. The UTF-8 tests pass a cursor by address and judge both the result and how far the
 * cursor moved. The type tests call the built-in functions directly through the TypeTests fixture,
 * while the last test uses the MathBuiltins fixture, whose table the registrar fills, because it
 * is about row positions. The built-in table and the error switches are global, so tests that
 * depend on them set them before the calls they judge.
 */
#include "Base/Utf8.h"
#include "Function/Function_MathUtf8.h"

#include "Code/Code_Function.h"
#include "Instance/ScriptObject.h"
#include "runtime/Files/Function/Function_MathTestCall.h"
#include "runtime/Files/Function/Function_TestCall.h"
#include "Instance/Instance_Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using fntest::A;
using fntest::Show;
using TypeTestRegistrar = mathtest::MathBuiltins;

namespace {

// The bytes are read as unsigned char because a negative char would widen to FFFFFFC3 and be cut
// to fit the four-byte buffer. A space goes before each byte except the first, so the bytes of
// U+00E9 give "C3 A9" and an empty string gives "".
std::string Hex(const std::string& bytes) {
    std::string s;
    char part[4];
    for (unsigned char c : bytes) {
        std::snprintf(part, sizeof part, "%02X", c);
        s += s.empty() ? "" : " ";
        s += part;
    }
    return s;
}

}  // namespace

// The malformed rows follow from masking alone. For 80 41, the lead gives 0x80 & 0x1F = 0 and the
// next byte 0x41 & 0x3F = 1, so the result is 1. For F0 9F, the second byte gives 0x1F << 12 =
// 0x1F000, and the terminator then ends the character after two bytes.
TEST(Utf8, DecodeTrustsTheLeadByteAndStopsAtTheTerminator) {
    struct Case {
        const char* text;
        uint32_t codePoint;
        int advance;
    } cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC0\x80", 0, 2},               // over-long forms pass
        {"\xED\xA0\x80", 0xD800, 3},      // so do surrogates
        {"\x80\x41", 0x01, 2},            // a stray continuation byte as a two-byte lead
        {"\xA0\x41\x42", 0x42, 3},        // 0xA0 to 0xBF: three bytes
        {"\xFF\x80\x80", 0xF000, 3},      // 0xF8 to 0xFF: three bytes
        {"\xF0\x9F", 0x1F000, 2},         // cut short: the terminator ends it
        {"", 0, 0},                       // the terminator itself is not passed
    };
    for (const Case& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(UTF8_Decode(&cursor), c.codePoint) << Hex(c.text);
        // The distance matters as much as the value, since a caller that walks a text starts the
        // next character where this one left the cursor.
        EXPECT_EQ(cursor - c.text, c.advance) << Hex(c.text);
    }
}

// The rows sit on both sides of the length limits: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and
// 0x1F600. In 0x200041 bit 21 is lost, and the remaining 0x41 is still written in the four-byte
// form, as F0 80 81 81.
TEST(Utf8, EncodeWritesOneToFourBytesAndDropsBitsAboveTwenty) {
    struct Case {
        uint32_t codePoint;
        const char* bytes;
    } cases[] = {
        {0x41, "41"},          {0x7F, "7F"},          {0x80, "C2 80"},       {0x7FF, "DF BF"},
        {0x800, "E0 A0 80"},   {0x20AC, "E2 82 AC"},  {0xFFFF, "EF BF BF"},  {0x1F600, "F0 9F 98 80"},
        {0x10FFFF, "F4 8F BF BF"}, {0x200041, "F0 80 81 81"},
    };
    for (const Case& c : cases) {
        // At most four bytes are written here, so the zeros behind them end the text when it is
        // decoded again below.
        char buffer[8] = {};
        char* cursor = buffer;
        UTF8_Encode(&cursor, c.codePoint);
        EXPECT_EQ(Hex(std::string(buffer, static_cast<size_t>(cursor - buffer))), c.bytes) << c.codePoint;
        // The round trip holds only for values that fit in 21 bits; 0x200041 would come back as
        // 0x41.
        if (c.codePoint < 0x200000) {
            const char* back = buffer;
            EXPECT_EQ(UTF8_Decode(&back), c.codePoint);
        }
    }
}

TEST(Utf8, LengthCountsCharactersAtEveryAlignment) {
    EXPECT_EQ(UTF8_Length(""), 0);
    // The literal is split before the b because a hex escape takes in every hex digit that
    // follows, so \xA9b would be read as one escape.
    EXPECT_EQ(UTF8_Length("a\xC3\xA9" "b"), 3);
    // The word-at-a-time count against a byte count, for texts of many lengths
    // starting at every offset within a word, so the terminator falls in every
    // position of a word and multi-byte characters straddle word boundaries.
    const std::string pieces[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", " "};
    // The longest text is 39 pieces of at most four bytes, 156 bytes; with the terminator and an
    // offset of 7 it needs at most 164.
    std::vector<char> buffer(256);
    for (int length = 0; length < 40; ++length) {
        std::string text;
        int expected = 0;
        // Since 7 and 5 share no factor, five steps in a row use every piece once, and the length
        // shifts the starting piece. Length 5 picks pieces 0, 2, 4, 1, 3. Each piece is one
        // character whatever its byte count, so expected grows by one per piece.
        for (int i = 0; i < length; ++i, ++expected) text += pieces[(i * 7 + length) % 5];
        for (size_t offset = 0; offset < 8; ++offset) {
            // The extra byte copies the terminator too; without it the count would run on into
            // whatever an earlier round left in the buffer.
            std::memcpy(buffer.data() + offset, text.c_str(), text.size() + 1);
            EXPECT_EQ(UTF8_Length(buffer.data() + offset), expected) << "length " << length << " offset " << offset;
        }
    }
}

// The result is a pointer into the text itself, at the first byte of the character found, or null
// when neither code point occurs. The two code points rank equally: in the path the backslash at 7
// wins over the slash at 3 because it stands later.
TEST(Utf8, FindLastOf2FindsTheLastOfEitherCodePoint) {
    const char* path = "dir/sub\\file.txt";
    EXPECT_EQ(UTF8_FindLastOf2(path, '/', '\\'), path + 7);
    EXPECT_EQ(UTF8_FindLastOf2(path, '.', 0x20AC), path + 12);
    EXPECT_EQ(UTF8_FindLastOf2("name", '/', '\\'), nullptr);
    EXPECT_EQ(UTF8_FindLastOf2("", '/', '\\'), nullptr);
    const char* euro = "a\xE2\x82\xAC" "b\xE2\x82\xAC" "c";
    // The second euro sign starts at byte 5, after a, three bytes of the first sign and b.
    EXPECT_EQ(UTF8_FindLastOf2(euro, 0x20AC, 0x20AC), euro + 5);
    // The bytes of a multi-byte character are never read as a character of
    // their own: A0 40 6F would decode as "/".
    const char* tricky = "x/\xC3\xA0@o";
    // The masked bits are 0, 0 and 0x6F & 0x3F = 0x2F, which is the slash. A search that began a
    // character at the A0 byte would answer tricky + 3 instead of the real slash at 1.
    EXPECT_EQ(UTF8_FindLastOf2(tricky, '/', '\\'), tricky + 1);
}

// The second list is mostly the direct neighbours of listed code points, such as 8 and 14 around 9
// to 13, or 8191 and 8206 around the run that starts at 8192. Its 0 leaves the buffer all zeros,
// so an empty text must not count as whitespace.
TEST(Utf8, WhitespaceIsExactlyTheListedCodePoints) {
    const uint32_t yes[] = {9, 10, 11, 12, 13, 32, 133, 160, 5760, 6158, 8192, 8200, 8205, 8232, 8233, 8239,
                            8287, 8288, 12288, 65279};
    const uint32_t no[] = {0, 8, 14, 31, 33, 'a', 134, 159, 161, 8191, 8206, 8234, 8240, 8289, 12289, 65278};
    for (uint32_t cp : yes) {
        char buffer[8] = {};
        char* cursor = buffer;
        UTF8_Encode(&cursor, cp);
        EXPECT_TRUE(UTF8_IsWhitespace(buffer)) << cp;
    }
    for (uint32_t cp : no) {
        char buffer[8] = {};
        char* cursor = buffer;
        UTF8_Encode(&cursor, cp);
        EXPECT_FALSE(UTF8_IsWhitespace(buffer)) << cp;
    }
}

// ---------------------------------------------------------------------------
// Type tests

namespace {

// Runs one value through all the type tests and folds the answers into a string, so a table row
// can state the whole expectation at once. Each answer must also be of the bool kind, not merely a
// number.
struct TypeTests : fntest::BuiltinTest {
    // "1" for every test that answers true, in the order of the names below.
    std::string Answers(const A& value) {
        static const BuiltinFunction tests[] = {F_IsReal,   F_IsNumeric,   F_IsBool,  F_IsArray, F_IsString,
                                                F_IsPtr,    F_IsUndefined, F_IsInt32, F_IsInt64, F_IsStruct,
                                                F_IsMethod, F_IsCallable,  F_IsHandle};
        std::string answers;
        for (BuiltinFunction test : tests) {
            RValue& result = Call(test, {value});
            EXPECT_EQ(result.kind, static_cast<uint32_t>(KIND_BOOL));
            answers += result.val != 0 ? "1" : ".";
        }
        return answers;
    }
};

}  // namespace

// Some answers differ from what the kind suggests. An instance is not a struct, a method is also a
// struct and callable, and a number whose kind word has an upper bit set stays numeric but is no
// longer real.
TEST_F(TypeTests, EachKindAnswersItsOwnTests) {
    auto* instance = new CObjectBase(0, KIND_UNSET);
    instance->m_objectKind = OBJECT_KIND_INSTANCE;
    A instanceValue = Object(instance);
    struct Row {
        const char* name;
        A value;
        const char* answers;
    } rows[] = {
        //                                   real num bool arr str ptr und i32 i64 str mth cal hnd
        {"real", A(1e10), /*               */ "11..........."},
        {"real naming a built-in", A(0), /* */ "11.........1."},
        {"NaN, built-in 0 as an int32", A(std::numeric_limits<double>::quiet_NaN()), "11.........1."},
        {"int32", A::Kind(KIND_INT32, 1 << 30), ".1.....1....."},
        {"int64", A::Kind(KIND_INT64, (int64_t{1} << 40) | (1 << 30)), ".1......1...."},
        {"bool naming a built-in", A::Bool(true), ".11........1."},
        {"script reference", A::Kind(KIND_REF, RefType_Encode(REFTYPE_SCRIPT, 1)), ".1.........11"},
        {"string of a digit", A("5"), /*   */ "....1........"},
        {"array", A::Arr({1}), /*          */ "...1........."},
        {"pointer", A::Kind(KIND_PTR), /*  */ ".....1......."},
        {"undefined", fntest::Undef(), /*  */ "......1......"},
        {"reference", A::Kind(KIND_REF, RefType_Encode(REFTYPE_DS_LIST, 3)), ".1..........1"},
        {"struct", Object(CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false)), ".........1..."},
        {"instance", instanceValue, /*     */ "............."},
        {"method", Object(new CMethodObject(0, KIND_UNSET)), ".........111."},
        {"weak reference", Object(new WeakRef()), ".........1..."},
        {"object without pointer", A::Kind(KIND_OBJECT), "............."},
        {"unset", A::Kind(KIND_UNSET), /*  */ "............."},
        {"kind word with upper bits", A::Kind(KIND_NUMBER | 0x1000000), ".1.........1."},
    };
    // A number names a built-in only while the table has that row.
    RegisterBuiltinFunction("a_built_in", F_IsReal, 1);
    // With two rows, ids 0 and 1 name built-ins, so the real 0 and the bool true are callable,
    // while 1e10 and 1 << 30 are not. The low 32 bits of the int64 are again 1 << 30, so cutting
    // it short would not make it callable either.
    RegisterBuiltinFunction("another_built_in", F_IsReal, 1);
    for (const Row& row : rows) EXPECT_EQ(Answers(row.value), row.answers) << row.name;
    instance->m_objectKind = OBJECT_KIND_STRUCT;  // freed as the plain object it is
}

// A value that can't be turned into a number counts as NaN and raises nothing. Text is converted
// first: "12" is neither NaN nor infinite, while "1e999" is too large for a double and becomes
// infinity.
TEST_F(TypeTests, NanAndInfinityConvertQuietly) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        A value;
        bool nan;
        bool infinity;
    } rows[] = {
        {"undefined", fntest::Undef(), true, false},
        {"array", A::Arr({}), true, false},
        {"struct", Object(CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false)), true, false},
        {"text abc", A("abc"), true, false},
        {"empty text", A(""), true, false},
        {"string without text", A::Kind(KIND_STRING), true, false},
        {"text 12", A("12"), false, false},
        {"text 1e999", A("1e999"), false, true},
        {"real NaN", A(kNaN), true, false},
        {"real 3", A(3.0), false, false},
        {"real +inf", A(kInf), false, true},
        {"real -inf", A(-kInf), false, true},
        {"pointer", A::Kind(KIND_PTR, 1), false, false},
        {"int64", A::Kind(KIND_INT64, 5), false, false},
    };
    g_EvaluationFailed = 0;
    for (const Row& row : rows) {
        EXPECT_EQ(Show(Call(F_IsNaN, {row.value})), row.nan ? "true" : "false") << row.name;
        EXPECT_EQ(Show(Call(F_IsInfinity, {row.value})), row.infinity ? "true" : "false") << row.name;
        // A failed conversion leaves no trace.
        EXPECT_EQ(g_SilentErrors, 0) << row.name;
        EXPECT_EQ(g_EvaluationFailed, 0) << row.name;
    }
    // While errors are already silent the switch stays on.
    g_SilentErrors = 1;
    // The switch starts at 1 here, so a built-in that cleared it after converting, instead of
    // putting back the earlier value, would be caught.
    EXPECT_EQ(Show(Call(F_IsInfinity, {A::Kind(KIND_PTR, 1)})), "false");
    EXPECT_EQ(g_SilentErrors, 1);
    g_SilentErrors = 0;
}

// The fixture empties the table before the registrar runs, so the first registered built-in is row
// 0 and the loop index is the row number.
TEST_F(TypeTestRegistrar, RowsStandAtTheirPlacesInTheRegistrar) {
    // The first twelve rows of the table, then (after the method built-ins) the rest.
    const char* first[] = {"is_bool",  "is_real",  "is_numeric", "is_string", "is_array",    "is_undefined",
                           "is_int32", "is_int64", "is_ptr",     "is_struct", "is_callable", "is_handle"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_STREQ(g_BuiltinFunctions[i].m_name, first[i]);
        EXPECT_EQ(g_BuiltinFunctions[i].m_argCount, 1);
    }
    const char* late[] = {"is_method", "is_nan", "is_infinity"};
    int row = RowOf("is_method");
    // The later three are found by name and then must follow one another; their exact start is
    // left open, as long as it lies after the first twelve and before random.
    EXPECT_GE(row, 12);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(g_BuiltinFunctions[row + i].m_name, late[i]);
    EXPECT_LT(row, RowOf("random"));
}
