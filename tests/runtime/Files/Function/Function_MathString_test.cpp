/*
 * Checks the string built-ins, mostly through tables of calls that RunRows runs one after another,
 * comparing the shown result or error text with the expected one. Shown strings stand in single
 * quotes, so '5' and 5 are different results. Texts beyond ASCII are written as UTF-8 bytes, and a
 * literal is split after an escape when the next letter is a hex digit, which would otherwise join
 * the escape. Other tests cover the helpers that return allocated text, the callbacks of
 * string_foreach, the order of the rows in the built-in table, and bad input with errors silent.
 */
#include "Function/Function_MathString.h"

#include "Code/Code_Function.h"
#include "Instance/ScriptObject.h"
#include "MemoryManager.h"
#include "runtime/Files/Function/Function_MathTestCall.h"
#include "runtime/Files/Function/Function_TestCall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using fntest::A;
using fntest::Show;
using StringRegistrar = mathtest::MathBuiltins;

namespace {

// One call of a built-in's C++ function, made directly and not by its registered name, so the
// argument count of its table row plays no part.
struct Row {
    BuiltinFunction function;
    std::vector<A> args;
    const char* expected;  // Show() of the result, or "error: <message>"
};

struct StringTest : fntest::BuiltinTest {
    // Runs the rows in order and goes on after a mismatch, so one run reports all the rows that
    // differ. The message gives the index and the arguments, as the rows share one source
    // position.
    void RunRows(const std::vector<Row>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            std::string described;
            for (const A& a : row.args) {
                if (!described.empty()) described += ", ";
                described += Show(*Make(a));
            }
            EXPECT_EQ(Run(row.function, row.args), row.expected) << "row " << i << " (" << described << ")";
        }
    }
};

A Arr(std::initializer_list<A> items) { return A::Arr(items); }

}  // namespace

// Positions and lengths count characters from 1, and 0 means not found. The byte built-ins count
// bytes instead: "\xC3\xA9" has length 1 but byte length 2. In the third string_pos row with such
// text, "c" stands at 3 although it is the seventh byte.
TEST_F(StringTest, LengthAndSearch) {
    // In string_pos_ext a start of 0 works as 1, while -1 and starts past the end find nothing; an
    // empty substring is still found, at most one past the end. For string_last_pos_ext the start
    // is the last place a match may begin, so "c" in "abc" from 2 gives 0. string_count steps by
    // one character, so overlapping matches count: "aa" is in "aaaa" three times. The starts and
    // ends tests take the text first, the position searches the substring first.
    RunRows({
        {F_StringLength, {"\xC3\xA9"}, "1"},
        {F_StringByteLength, {"\xC3\xA9"}, "2"},
        {F_StringLength, {123}, "3"},
        {F_StringLength, {""}, "0"},
        {F_StringLength, {fntest::Undef()}, "9"},  // the text "undefined"
        // string_pos: substr first, then the text.
        {F_StringPos, {"b", "abcb"}, "2"},
        {F_StringPos, {"", "abc"}, "1"},
        {F_StringPos, {"", ""}, "1"},
        {F_StringPos, {"abcd", "abc"}, "0"},
        {F_StringPos, {"x", "abc"}, "0"},
        {F_StringPos, {"\xC3\xA9", "a\xC3\xA9\xC3\xA9"}, "2"},
        {F_StringPos, {"c", "\xE2\x82\xAC\xE2\x82\xAC" "c"}, "3"},
        {F_StringPosExt, {"b", "abcb", 3}, "4"},
        {F_StringPosExt, {"b", "abcb", 0}, "2"},
        {F_StringPosExt, {"b", "abcb", -1}, "0"},
        {F_StringPosExt, {"b", "abcb", 10}, "0"},
        {F_StringPosExt, {"", "abc", 2}, "2"},
        {F_StringPosExt, {"", "abc", 10}, "4"},
        {F_StringPosExt, {"\xC3\xA9", "a\xC3\xA9" "b\xC3\xA9", 3}, "4"},
        {F_StringLastPos, {"b", "abcb"}, "4"},
        {F_StringLastPos, {"ab", "abab"}, "3"},
        {F_StringLastPos, {"", "abc"}, "3"},
        {F_StringLastPos, {"", ""}, "0"},
        {F_StringLastPos, {"a", ""}, "0"},
        {F_StringLastPos, {"z", "abc"}, "0"},
        {F_StringLastPos, {"\xC3\xA9", "\xC3\xA9" "a\xC3\xA9"}, "3"},
        {F_StringLastPosExt, {"b", "abcb", 3}, "2"},
        {F_StringLastPosExt, {"a", "abc", 10}, "1"},
        {F_StringLastPosExt, {"", "abc", 10}, "4"},
        {F_StringLastPosExt, {"", "abc", 2}, "2"},
        {F_StringLastPosExt, {"b", "abcb", 0}, "0"},
        {F_StringLastPosExt, {"b", "abcb", -3}, "0"},
        {F_StringLastPosExt, {"c", "abc", 2}, "0"},
        {F_StringLastPosExt, {"bc", "abcbc", 5}, "4"},
        {F_StringLastPosExt, {"\xC3\xA9", "\xC3\xA9\xC3\xA9" "a", 3}, "2"},
        {F_StringCount, {"aa", "aaaa"}, "3"},
        {F_StringCount, {"", "abc"}, "3"},
        {F_StringCount, {"", "\xC3\xA9"}, "1"},
        {F_StringCount, {"x", "abc"}, "0"},
        {F_StringCount, {"\xC3\xA9", "\xC3\xA9" "a\xC3\xA9"}, "2"},
        {F_StringStartsWith, {"abc", "ab"}, "true"},
        {F_StringStartsWith, {"abc", ""}, "true"},
        {F_StringStartsWith, {"ab", "abc"}, "false"},
        {F_StringStartsWith, {"abc", "b"}, "false"},
        {F_StringEndsWith, {"abc", "bc"}, "true"},
        {F_StringEndsWith, {"abc", ""}, "true"},
        {F_StringEndsWith, {"bc", "abc"}, "false"},
        {F_StringEndsWith, {"abc", "ab"}, "false"},
    });
}

// The built-ins differ in what they do past the end. string_char_at gives an empty text,
// string_ord_at gives 0 at one past the end and -1 beyond it, string_byte_at falls back to the
// last byte, and string_set_byte_at raises an error.
TEST_F(StringTest, AccessClampsPositions) {
    // The 99 expected from string_byte_at at 99 is the code of 'c', not the position. The
    // cut-short character holds only F0 9F, whose bits give 0x1F << 12 = 126976.
    // string_set_byte_at keeps the low 8 bits, so 0x158 writes 0x58, 'X', and writing 0 ends the
    // text there.
    RunRows({
        {F_StringCopy, {"hello", 0, 2}, "'he'"},
        {F_StringCopy, {"hello", 4, 10}, "'lo'"},
        {F_StringCopy, {"hello", 6, 1}, "''"},
        {F_StringCopy, {"hello", 2, 0}, "''"},
        {F_StringCopy, {"hello", 2, -1}, "''"},
        {F_StringCopy, {"h\xC3\xA9llo", 2, 2}, "'\xC3\xA9l'"},
        {F_StringCharAt, {"abc", 0}, "'a'"},
        {F_StringCharAt, {"abc", 4}, "''"},
        {F_StringCharAt, {"a\xC3\xA9" "c", 2}, "'\xC3\xA9'"},
        {F_StringCharAt, {"", 1}, "''"},
        {F_StringOrdAt, {"abc", 4}, "0"},
        {F_StringOrdAt, {"abc", 5}, "-1"},
        {F_StringOrdAt, {"abc", -5}, "97"},
        {F_StringOrdAt, {"a\xC3\xA9" "c", 2}, "233"},
        {F_StringOrdAt, {"\xE2\x82\xAC", 1}, "8364"},
        {F_StringOrdAt, {"", 1}, "0"},
        {F_StringOrdAt, {"", 2}, "-1"},
        {F_StringOrdAt, {"a\xF0\x9F", 2}, "126976"},  // a cut-short character ends at the terminator
        {F_StringByteAt, {"abc", 99}, "99"},
        {F_StringByteAt, {"abc", 0}, "97"},
        {F_StringByteAt, {"\xC3\xA9", 2}, "169"},
        {F_StringByteAt, {"", 1}, "0"},
        {F_StringSetByteAt, {"abc", 2, 88}, "'aXc'"},
        {F_StringSetByteAt, {"abc", 3, 0x158}, "'abX'"},
        {F_StringSetByteAt, {"abc", 2, 0}, "'a'"},
        {F_StringSetByteAt, {"abc", 4, 65}, "error: string_set_byte_at : index beyond end of string"},
        {F_StringSetByteAt, {"abc", 0, 65}, "error: string_set_byte_at : index beyond end of string"},
        {F_StringSetByteAt, {"", 1, 65}, "error: string_set_byte_at : index beyond end of string"},
    });
    // The direct entry takes the plain C text and follows the same clamping: 98 is 'b', and an
    // empty text gives its terminator.
    EXPECT_EQ(string_byte_at_Direct("abc", 2), 98);
    EXPECT_EQ(string_byte_at_Direct("abc", 99), 99);
    EXPECT_EQ(string_byte_at_Direct("", 1), 0);
}

// A negative delete position counts from the end, and a negative count deletes backwards from the
// position, that character included: at 3 with -2 the characters 3 and 2 go, leaving "adef".
TEST_F(StringTest, Editing) {
    // Position 10 with count -2 in six characters removes just the 'f', as if it stood at 7, one
    // past the end. Replacing goes left to right without overlap, so "aaa" with "aa" to "b" gives
    // "ba", and an empty search text changes nothing. For the hash built-in, a backslash before #
    // keeps the #, while a backslash elsewhere stays.
    RunRows({
        {F_StringDelete, {"abcdef", 3, 2}, "'abef'"},
        {F_StringDelete, {"abcdef", -1, 1}, "'abcde'"},
        {F_StringDelete, {"abcdef", 3, -2}, "'adef'"},
        {F_StringDelete, {"abcdef", 0, 1}, "'bcdef'"},
        {F_StringDelete, {"abcdef", 10, 1}, "'abcdef'"},
        {F_StringDelete, {"abcdef", 10, -2}, "'abcde'"},
        {F_StringDelete, {"abcdef", -10, 2}, "'cdef'"},
        {F_StringDelete, {"abcdef", 2, 100}, "'a'"},
        {F_StringDelete, {"abcdef", 2, -100}, "'cdef'"},
        {F_StringDelete, {"h\xC3\xA9llo", 2, 1}, "'hllo'"},
        {F_StringInsert, {"X", "abc", 1}, "'Xabc'"},
        {F_StringInsert, {"X", "abc", 0}, "'Xabc'"},
        {F_StringInsert, {"X", "abc", 99}, "'abcX'"},
        {F_StringInsert, {"X", "a\xC3\xA9" "c", 3}, "'a\xC3\xA9Xc'"},
        {F_StringReplace, {"abc", "", "z"}, "'abc'"},
        {F_StringReplace, {"aaa", "aa", "b"}, "'ba'"},
        {F_StringReplace, {"a.b.c", ".", ""}, "'ab.c'"},
        {F_StringReplaceAll, {"aaa", "aa", "b"}, "'ba'"},
        {F_StringReplaceAll, {"a.b.c", ".", "::"}, "'a::b::c'"},
        {F_StringReplaceAll, {"\xC3\xA9" "a\xC3\xA9", "\xC3\xA9", "e"}, "'eae'"},
        {F_StringReplaceAll, {"abc", "x", "y"}, "'abc'"},
        {F_StringReplaceAll, {"", "a", "b"}, "''"},
        {F_StringReplaceAll, {"abab", "ab", "abab"}, "'abababab'"},  // the inserted text is not searched
        {F_StringReplaceAll, {12321, 2, "x"}, "'1x3x1'"},
        {F_StringRepeat, {"ab", 3}, "'ababab'"},
        {F_StringRepeat, {"ab", 0}, "''"},
        {F_StringRepeat, {"ab", -1}, "''"},
        {F_StringRepeat, {"", 5}, "''"},
        {F_StringHashToNewline, {"a#b"}, "'a\r\nb'"},
        {F_StringHashToNewline, {"a\\#b"}, "'a#b'"},
        {F_StringHashToNewline, {"##\\"}, "'\r\n\r\n\\'"},
    });
    // The last argument asks for all matches to be replaced. The result is a new block that the
    // caller frees with MM_FREE; a null text gives null, with nothing to free.
    char* replaced = String_Replace("one two two", "two", "2", true);
    EXPECT_STREQ(replaced, "one 2 2");
    MM_FREE(replaced);
    EXPECT_EQ(String_Replace(nullptr, "a", "b", true), nullptr);
}

TEST_F(StringTest, CaseFollowsTheEnvironmentsLocaleAndFiltersUseLeadBytes) {
    // The environment belongs to the whole process, so the old value is put back below. It is
    // copied at once because setenv may invalidate the pointer from getenv.
    const char* saved = std::getenv("LC_ALL");
    std::string savedValue = saved ? saved : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    RunRows({
        {F_StringLower, {"\xC3\x80" "BC d\xC3\xA9" "F"}, "'\xC3\xA0" "bc d\xC3\xA9" "f'"},
        {F_StringUpper, {"\xC3\xA0" "bc \xE2\x82\xAC"}, "'\xC3\x80" "BC \xE2\x82\xAC'"},
        {F_StringUpper, {""}, "''"},
    });
    // In the plain C locale only ASCII letters change case; the two bytes of the accented letter
    // must come through untouched.
    setenv("LC_ALL", "C", 1);
    RunRows({
        {F_StringLower, {"\xC3\x80" "BC"}, "'\xC3\x80" "bc'"},
        {F_StringUpper, {"\xC3\xA0" "bc"}, "'\xC3\xA0" "BC'"},
    });
    // A variable that was not set is removed again, since an empty LC_ALL is not the same as none.
    if (saved)
        setenv("LC_ALL", savedValue.c_str(), 1);
    else
        unsetenv("LC_ALL");
    // The filters drop a character of several bytes whole, even a letter or a full-width digit: of
    // "2\xEF\xBC\x93" just the 2 stays.
    RunRows({
        {F_StringLetters, {"a1\xC3\xA9_B"}, "'aB'"},
        {F_StringDigits, {"a1\xC3\xA9" "2\xEF\xBC\x93"}, "'12'"},
        {F_StringLettersDigits, {"a1\xC3\xA9_B2"}, "'a1B2'"},
        {F_StringDigits, {-12.5}, "'1250'"},  // the text -12.50
    });
}

// Without a second argument Unicode white space is trimmed, such as U+3000 and U+00A0. An array
// replaces that set, so an empty array trims nothing, not even spaces.
TEST_F(StringTest, Trimming) {
    // The array's strings are removed as whole texts and as often as they match, in any order:
    // "xxyxa" with "x" and "y" leaves "a". An element that is not a string is an error even when
    // another element matches, as with "a" and 1 on "ab".
    RunRows({
        {F_StringTrim, {"  a b  "}, "'a b'"},
        {F_StringTrimStart, {"  a "}, "'a '"},
        {F_StringTrimEnd, {"  a "}, "'  a'"},
        {F_StringTrim, {"   "}, "''"},
        {F_StringTrimEnd, {" \t\n"}, "''"},
        {F_StringTrim, {"\xE3\x80\x80" "a\xC2\xA0"}, "'a'"},
        {F_StringTrim, {"\xE2\x80\x8E" "a"}, "'\xE2\x80\x8E" "a'"},  // a mark, not white space
        {F_StringTrimStart, {"xxyxa", Arr({"x", "y"})}, "'a'"},
        {F_StringTrimEnd, {"axyx", Arr({"x", "y"})}, "'a'"},
        {F_StringTrim, {"xaxx", Arr({"x"})}, "'a'"},
        {F_StringTrim, {"abab", Arr({"ab"})}, "''"},
        {F_StringTrim, {"xa", Arr({"", "x"})}, "'a'"},  // empty strings are passed over
        {F_StringTrim, {" aa ", Arr({})}, "' aa '"},
        {F_StringTrimStart, {"ab", Arr({"a", 1})}, "error: string_trim_start :: argument1 should be an array of strings"},
        {F_StringTrimEnd, {"ab", Arr({2})}, "error: string_trim_end :: argument1 should be an array of strings"},
        {F_StringTrim, {"ab", Arr({"b", 2})}, "error: string_trim :: argument1 should be an array of strings"},
        {F_StringTrimStart, {}, "error: string_trim_start:: function expects either 1 or 2 arguments"},
        {F_StringTrimEnd, {"a", Arr({}), 1}, "error: string_trim_end :: function expects either 1 or 2 arguments"},
        {F_StringTrim, {"a", Arr({}), 1}, "error: string_trim :: function expects either 1 or 2 arguments"},
        {F_StringTrim, {"a", 5}, "error: fn :: argument 1 is not an array"},
    });
}

// Placeholders count from 0 and are plain decimal numbers: {00}, {-1}, an unclosed {0 and a number
// without an argument stay as written. Numbers with a fraction are put in with two decimals, so
// 1.5 becomes 1.50.
TEST_F(StringTest, BuildingTexts) {
    // The offsets of the ext forms also count from 0, unlike string positions. A negative offset
    // counts from the end and a negative length walks backwards: -1 with -2 on a, b, c starts at c
    // and takes c and b. An offset past the end gives an empty text, not an error.
    RunRows({
        {F_String, {"{1}-{0}", "a", "b"}, "'b-a'"},
        {F_String, {"{0}{0}", 7}, "'77'"},
        {F_String, {"{2}", "x"}, "'{2}'"},
        {F_String, {"{0}", "{1}", "z"}, "'{1}'"},  // inserted texts are not scanned
        {F_String, {"{ {0} }", "x"}, "'{ x }'"},
        {F_String, {"{00}{-1}{0", "x"}, "'{00}{-1}{0'"},
        {F_String, {"\xC3\xA9{0}\xC3\xA9", 1.5}, "'\xC3\xA9" "1.50\xC3\xA9'"},
        {F_String, {1.5}, "'1.50'"},
        {F_String, {3}, "'3'"},
        {F_String, {"{0}"}, "'{0}'"},
        {F_String, {fntest::Undef()}, "'undefined'"},
        {F_String, {A::Bool(true)}, "'1'"},
        {F_String, {}, "''"},
        {F_String, {5, "x"}, "'5'"},  // a number first: only argument 0 is used
        {F_StringExt, {"{0} and {1}", Arr({"x", 2})}, "'x and 2'"},
        {F_StringExt, {"{0}", Arr({})}, "'{0}'"},
        {F_StringExt, {5, Arr({})}, "error: string_ext :: argument 0 is not a string"},
        {F_StringExt, {"a", 5}, "error: string_ext :: argument 1 is not an array"},
        {F_StringConcat, {"a", 1, "b"}, "'a1b'"},
        {F_StringConcat, {}, "error: string_concat :: needs at least 1 argument to operate on"},
        {F_StringConcatExt, {Arr({"a", "b", "c"})}, "'abc'"},
        {F_StringConcatExt, {Arr({"a", "b", "c"}), 1}, "'bc'"},
        {F_StringConcatExt, {Arr({"a", "b", "c"}), -1, -2}, "'cb'"},
        {F_StringConcatExt, {Arr({"a", "b", "c"}), 5}, "''"},
        {F_StringConcatExt, {5}, "error: string_build_ext :: argument 0 is not an array"},
        {F_StringJoin, {", ", 1, 2, 3}, "'1, 2, 3'"},
        {F_StringJoin, {","}, "''"},
        {F_StringJoin, {",", "a"}, "'a'"},
        {F_StringJoinExt, {",", Arr({"a", "b", "c"})}, "'a,b,c'"},
        {F_StringJoinExt, {",", Arr({"a", "b", "c"}), 1, 1}, "'b'"},
        {F_StringJoinExt, {",", Arr({"a", "b", "c"}), 2, -3}, "'c,b,a'"},
        {F_StringJoinExt, {",", Arr({})}, "''"},
        {F_StringJoinExt, {","}, "''"},
        {F_StringJoinExt, {",", 5}, "error: string_build_ext :: argument 1 is not an array"},
    });
}

// From 1000 on, the match ends after the fourth digit and the closing brace stays in the text. So
// {1000} becomes "v1000}", and {10000} is read as value 1000 followed by "0}".
TEST_F(StringTest, PlaceholdersFromAThousandOnKeepFourDigits) {
    std::vector<std::string> texts;
    for (int i = 0; i < 1001; ++i) texts.push_back("v" + std::to_string(i));
    std::vector<const char*> values;
    // The pointers point into the strings of texts, so that vector has to be complete first:
    // growing it later would move the strings.
    for (const std::string& t : texts) values.push_back(t.c_str());
    char* text = String_FormatPlaceholders("{999}|{1000}|{10000}|{1001}", 1001, values.data());
    // With 1001 values the highest index is 1000, so {1001} is left as it stands.
    EXPECT_STREQ(text, "v999|v1000}|v10000}|{1001}");
    MM_FREE(text);
    // No values may come with a null table; the result is still a new text that has to be freed.
    text = String_FormatPlaceholders("{0}", 0, nullptr);
    EXPECT_STREQ(text, "{0}");
    MM_FREE(text);
}

// The optional arguments are whether to leave out empty pieces and the largest number of splits.
// One split gives two pieces, the second holding the unsplit rest, and zero splits give the whole
// text.
TEST_F(StringTest, Splitting) {
    // With an empty delimiter the value goes into the array as it is, so 5 stays a number. In
    // string_split_ext the delimiters are tried in array order at each place: "-" before "--" cuts
    // "a--b" twice and leaves an empty piece, while "--" first cuts it once.
    RunRows({
        {F_StringSplit, {"a,,b", ","}, "['a','','b']"},
        {F_StringSplit, {"a,,b", ",", A::Bool(true)}, "['a','b']"},
        {F_StringSplit, {"a,b,c", ",", A::Bool(false), 1}, "['a','b,c']"},
        {F_StringSplit, {"a,", ","}, "['a','']"},
        {F_StringSplit, {",a", ",", A::Bool(true)}, "['a']"},
        {F_StringSplit, {5, ""}, "[5]"},
        {F_StringSplit, {"a,b", ",", A::Bool(false), 0}, "['a,b']"},
        {F_StringSplit, {"abc", ","}, "['abc']"},
        {F_StringSplit, {"", ","}, "['']"},
        {F_StringSplit, {"", ",", A::Bool(true)}, "[]"},
        {F_StringSplit, {"a::b", "::"}, "['a','b']"},
        {F_StringSplit, {"\xC3\xA9,\xC3\xA9", ","}, "['\xC3\xA9','\xC3\xA9']"},
        {F_StringSplitExt, {"a,b;c", Arr({",", ";"})}, "['a','b','c']"},
        {F_StringSplitExt, {"a--b", Arr({"-", "--"})}, "['a','','b']"},
        {F_StringSplitExt, {"a--b", Arr({"--", "-"})}, "['a','b']"},
        {F_StringSplitExt, {"a,b", Arr({})}, "['a,b']"},
        {F_StringSplitExt, {"a,b", Arr({""})}, "['a,b']"},
        {F_StringSplitExt, {"", Arr({}), A::Bool(true)}, "[]"},
        {F_StringSplitExt, {"", Arr({})}, "['']"},
        {F_StringSplitExt, {"a,b,c", Arr({","}), A::Bool(false), 1}, "['a','b,c']"},
        {F_StringSplitExt, {"a,b", 5}, "error: string_split_ext :: argument 1 is not an array"},
    });
    // With errors silent the result is the empty array.
    g_SilentErrors = 1;
    EXPECT_EQ(Run(F_StringSplitExt, {"a,b", 5}), "[]");
    g_SilentErrors = 0;
    RValue& pieces = Call(F_StringSplit, {"a,b", ","});
    // Stops the test here on another kind, because the next line reads the value as an array
    // pointer.
    ASSERT_EQ(KindOf(pieces), static_cast<uint32_t>(KIND_ARRAY));
    // A new array has to carry the current array owner.
    EXPECT_EQ(pieces.pArray->m_owner, g_CurrentArrayOwner);
}

namespace {

// The callback is a plain function without captured state, so its calls are collected here; the
// test clears the list before each case.
std::vector<std::string> g_Calls;

// Notes the character and its position as the callback got them, leaving the position blank if
// just one argument came.
void Record(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_Calls.push_back(Show(args[0]) + " " + (argc > 1 ? Show(args[1]) : ""));
}

void Throw(RValue&, CInstance*, CInstance*, int, RValue*) { RuntimeError_Printf("stop"); }

}  // namespace

// The callback gets each character with its position counted from 1. The optional start and length
// work by sign: a negative start counts from the end, and a negative length walks backwards. In
// "ab", -1 with -2 starts at 'b' and ends at 'a'.
TEST_F(StringTest, ForeachVisitsTheRangeInItsDirection) {
    A record = Object(JS_CreateNativeFunction(Record, 2, false));
    struct Case {
        std::vector<A> args;
        // Each call is closed with "|", so an empty text means no call at all. A start of 10 in
        // "abc" makes none going forwards, but going backwards it begins at the last character.
        const char* calls;
    } cases[] = {
        {{"ab", record, -1, -2}, "'b' 2|'a' 1|"},
        {{"a\xC3\xA9\xE2\x82\xAC", record}, "'a' 1|'\xC3\xA9' 2|'\xE2\x82\xAC' 3|"},
        {{"abc", record, 2}, "'b' 2|'c' 3|"},
        {{"abc", record, 0}, "'a' 1|'b' 2|'c' 3|"},
        {{"abc", record, 2, 1}, "'b' 2|"},
        {{"abc", record, 2, -5}, "'b' 2|'a' 1|"},
        {{"abc", record, 10, -1}, "'c' 3|"},
        {{"abc", record, 10}, ""},
        {{"", record}, ""},
    };
    for (const Case& c : cases) {
        g_Calls.clear();
        EXPECT_EQ(Run(F_StringForeach, c.args), "undefined");
        std::string calls;
        for (const std::string& call : g_Calls) calls += call + "|";
        EXPECT_EQ(calls, c.calls) << Show(*Make(c.args[0]));
    }
    EXPECT_EQ(Run(F_StringForeach, {"ab", "x"}), "error: fn :: argument 1 is neither a method or a function");
    // A callback's error ends the walk; the character texts are still released.
    A stop = Object(JS_CreateNativeFunction(Throw, 2, false));
    // The callback's error must reach the caller with its own message.
    EXPECT_EQ(Run(F_StringForeach, {"ab", stop}), "error: stop");
}

// Built-ins are referred to by row number, so a row added or moved among these changes the numbers
// of those after it. The test therefore fixes the neighbours and the order as well as the names.
TEST_F(StringRegistrar, RowsStandAtTheirPlacesInTheRegistrar) {
    // string between bool and int64; the rest right after ord.
    EXPECT_EQ(RowOf("string"), RowOf("bool") + 1);
    EXPECT_EQ(RowOf("int64"), RowOf("string") + 1);
    // -1 stands for a varying count; string itself takes none, one or more arguments.
    EXPECT_EQ(g_BuiltinFunctions[RowOf("string")].m_argCount, -1);
    const char* names[] = {"string_length",  "string_pos",         "string_pos_ext",     "string_last_pos",
                           "string_last_pos_ext", "string_copy",   "string_char_at",     "string_ord_at",
                           "string_byte_length", "string_byte_at", "string_set_byte_at", "string_delete",
                           "string_insert",  "string_lower",       "string_upper",       "string_repeat",
                           "string_letters", "string_digits",      "string_lettersdigits", "string_replace",
                           "string_replace_all", "string_count",   "string_hash_to_newline", "string_ext",
                           "string_trim_start", "string_trim_end", "string_trim",        "string_starts_with",
                           "string_ends_with", "string_split",     "string_split_ext",   "string_join",
                           "string_join_ext", "string_concat",     "string_concat_ext",  "string_foreach"};
    // Runs parallel to names, so a new row needs an entry at the same index in both. The trim rows
    // state 1 although their functions also accept an array as second argument.
    const int counts[] = {1, 2, 3, 2, 3, 3, 2, 2, 1, 2, 3, 3, 3, 1, 1, 2, 1, 1,
                          1, 3, 3, 2, 1, 2, 1, 1, 1, 2, 2, -1, -1, -1, -1, -1, -1, -1};
    int first = RowOf("ord") + 1;
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_STREQ(g_BuiltinFunctions[first + i].m_name, names[i]);
        EXPECT_EQ(g_BuiltinFunctions[first + i].m_argCount, counts[i]) << names[i];
    }
}

// With errors silent, a failed check does not throw, so a built-in may run on past it with the bad
// value still in hand. The results are not compared: the test is that each call comes back.
TEST_F(StringTest, SilentErrorsNeverLeaveTheBuiltinsOnBadInput) {
    const BuiltinFunction functions[] = {
        F_String,          F_StringLength,    F_StringByteLength,     F_StringPos,         F_StringPosExt,
        F_StringLastPos,   F_StringLastPosExt, F_StringCount,         F_StringStartsWith,  F_StringEndsWith,
        F_StringCopy,      F_StringCharAt,    F_StringOrdAt,          F_StringByteAt,      F_StringSetByteAt,
        F_StringDelete,    F_StringInsert,    F_StringReplace,        F_StringReplaceAll,  F_StringRepeat,
        F_StringHashToNewline, F_StringLower, F_StringUpper,          F_StringLetters,     F_StringDigits,
        F_StringLettersDigits, F_StringTrimStart, F_StringTrimEnd,    F_StringTrim,        F_StringExt,
        F_StringConcat,    F_StringConcatExt, F_StringJoin,           F_StringJoinExt,     F_StringSplit,
        F_StringSplitExt,  F_StringForeach,
    };
    // No arguments at all, kinds without a text form, a null inside an array, negative numbers
    // where other values belong, and array values made without naming an array.
    const std::vector<std::vector<A>> inputs = {
        {}, {A::Kind(KIND_VEC3)}, {"x", A::Kind(KIND_UNSET)}, {5, Arr({1, A::Kind(KIND_NULL)}), "z"},
        {"a", Arr({"b"}), -1, -1}, {A::Kind(KIND_ARRAY), A::Kind(KIND_ARRAY), A::Kind(KIND_ARRAY)}};
    g_SilentErrors = 1;
    for (BuiltinFunction function : functions)
        for (const auto& input : inputs) Run(function, input);
    // The flag is global and has to be off again before the next check, which expects a raised
    // error.
    g_SilentErrors = 0;
    // Two bytes times 2000000000 plus the terminator is 4000000001, more than a signed 32-bit size
    // can hold. The message must show the full size, not a wrapped one.
    EXPECT_EQ(Run(F_StringRepeat, {"ab", 2000000000}),
              "error: Memory allocation failed: Attempting to allocate 4000000001 bytes\n");
}
