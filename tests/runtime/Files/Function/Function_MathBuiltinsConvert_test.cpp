/*
 * Drives the value conversion and text built-ins by name and checks what they return, throw or
 * encode. Most tests walk a table: each row becomes an argument list, the built-in runs through
 * the helpers of the math fixture, and the result's kind is checked before its payload, since the
 * kind says which payload field has meaning. Failed conversions are checked through the text of
 * the thrown exception. The handle tests also change two global table bounds, which decide whether
 * a parsed reference counts as existing, so those bounds have to be put back when the test ends.
 */
#include "Buffer/Buffer_Manager.h"
#include "Code/Code_MainConvert.h"
#include "Function/Function_MathBuiltins.h"
#include "Instance/Instance_Main.h"
#include "runtime/Files/Function/Function_MathTestCall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace mathtest;
using testvalues::Bool;
using testvalues::I32;
using testvalues::I64;
using testvalues::Real;
using testvalues::Ref;
using testvalues::Str;
using testvalues::Undef;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using ConvertTest = MathBuiltins;

// One call with a single argument. Which of the two expected values counts depends on the kind:
// numbers and bools are compared with the real, the other kinds with the bits, and the unused one
// is left 0.
struct ConversionCase {
    const char* name;
    ValueDesc arg;
    uint32_t kind;
    int64_t bits;  // the payload; reals compare by value
    double real;
};

// The rows pin the rounding and limits of each conversion. A bool is true only above one half, so
// 0.6 gives 1 and 0.5 gives 0. An int64 drops the fraction towards zero, so -3.9 gives -3, and
// 1e300 stops at the largest 64-bit value. A ptr reads text as hexadecimal even without a prefix,
// so "ff" gives 255, while real needs the "0x" to read "0x10" as 16.
TEST_F(ConvertTest, Conversions) {
    const ConversionCase cases[] = {
        {"real", Real(2.5), KIND_NUMBER, 0, 2.5},
        {"real", I32(-7), KIND_NUMBER, 0, -7},
        {"real", I64(int64_t{1} << 40), KIND_NUMBER, 0, 1099511627776.0},
        {"real", Str("12.5"), KIND_NUMBER, 0, 12.5},
        {"real", Str("0x10"), KIND_NUMBER, 0, 16},
        {"real", Bool(1), KIND_NUMBER, 0, 1},
        {"bool", Real(0.6), KIND_BOOL, 0, 1},
        {"bool", Real(0.5), KIND_BOOL, 0, 0},
        {"bool", Str("TRUE"), KIND_BOOL, 0, 1},
        {"bool", I32(0), KIND_BOOL, 0, 0},
        {"bool", Undef(), KIND_BOOL, 0, 0},
        {"int64", Real(3.9), KIND_INT64, 3, 0},
        {"int64", Real(-3.9), KIND_INT64, -3, 0},
        {"int64", Str("42"), KIND_INT64, 42, 0},
        {"int64", Real(1e300), KIND_INT64, std::numeric_limits<int64_t>::max(), 0},
        {"ptr", Real(255), KIND_PTR, 255, 0},
        {"ptr", Str("ff"), KIND_PTR, 255, 0},
        {"ptr", I64(-2), KIND_PTR, -2, 0},
    };
    for (const ConversionCase& c : cases) {
        Result r = Call(c.name, {c.arg});
        std::string what = std::string(c.name) + "(" + testvalues::Describe(c.arg) + ")";
        // An ASSERT ends the test here on a wrong kind, because the comparison below would
        // otherwise read a payload field that the result does not use.
        ASSERT_EQ(r.Kind(), c.kind) << what;
        EXPECT_EQ(r.v.flags, 0u) << what;
        // A bool result keeps its 0 or 1 in the same double field as a number, so both kinds share
        // this comparison.
        if (c.kind == KIND_NUMBER || c.kind == KIND_BOOL)
            EXPECT_EQ(r.v.val, c.real) << what;
        else
            EXPECT_EQ(r.v.v64, c.bits) << what;
    }
}

// Each row has to throw, and the whole message has to match. A missing argument is reported like
// an undefined one: real with no arguments and real with undefined give the same text.
TEST_F(ConvertTest, ConversionErrors) {
    struct Case {
        const char* name;
        std::vector<ValueDesc> args;
        const char* message;
    };
    const Case cases[] = {
        {"real", {Str("abc")}, "unable to convert string \"abc\" to number"},
        // A prefix with no digit of its base right after it fails.
        {"real", {Str("0b")}, "unable to convert string \"0b\" to number"},
        {"real", {Str("0b2")}, "unable to convert string \"0b2\" to number"},
        {"real", {Str("0b-1")}, "unable to convert string \"0b-1\" to number"},
        {"real", {Str("0b 1")}, "unable to convert string \"0b 1\" to number"},
        {"bool", {Str("0b")}, "unable to convert string \"0b\" to bool"},
        {"real", {Undef()}, "REAL argument incorrect type undefined"},
        {"real", {}, "REAL argument incorrect type undefined"},
        {"bool", {Str("maybe")}, "unable to convert string \"maybe\" to bool"},
        {"int64", {Str("x1")}, "unable to convert string \"x1\" to int64"},
        {"int64", {Str("0x")}, "unable to convert string \"0x\" to int64"},
        {"int64", {Str("0x-1F")}, "unable to convert string \"0x-1F\" to int64"},
        {"int64", {Str("0b-1")}, "unable to convert string \"0b-1\" to int64"},
        {"int64", {Undef()}, "I64 argument is undefined"},
        {"ptr", {Undef()}, "PTR argument is undefined"},
        {"chr", {Str("A")}, "chr argument 1 incorrect type (string) expecting a Number (QBGI32)"},
    };
    for (const Case& c : cases) {
        // The argument list owns the values that Data() points at, so it is declared outside the
        // try block and lives through the call.
        Args args(c.args);
        // Stays empty when nothing is thrown. No expected message is empty, so a conversion that
        // wrongly succeeds fails the comparison below.
        std::string message;
        try {
            Result r;
            CallBuiltinRow(RowOf(c.name), r.v, nullptr, nullptr, args.Count(), args.Data());
        } catch (const QBZKCException& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.message) << c.name;
    }
}

// The arguments are the value, the width before the point and the number of decimals, in that
// order.
struct FormatCase {
    std::vector<ValueDesc> args;
    const char* text;
};

// With decimals, the field is the given width plus the point plus the decimals: 3.14159 with 4 and
// 2 fills 4 + 1 + 2 = 7 characters, three of them spaces. Without decimals the width stands alone,
// so NaN with 5 and 0 is "  nan". Negative decimals count as none: 1234.5 with -3 is a tie that
// goes to the even 1234. A text value ignores both numbers.
TEST_F(ConvertTest, StringFormat) {
    const FormatCase cases[] = {
        {{Real(3.14159), Real(4), Real(2)}, "   3.14"},
        {{Real(-2), Real(0), Real(0)}, "-2"},
        {{Real(2.5), Real(1), Real(0)}, "2"},  // an exact tie goes to even
        {{Real(3.5), Real(1), Real(0)}, "4"},
        {{Real(1234.5), Real(2), Real(-3)}, "1234"},
        {{Real(7), Real(-5), Real(1)}, "7.0"},
        {{Real(kNaN), Real(5), Real(0)}, "  nan"},
        {{Real(-kInf), Real(6), Real(1)}, "    -inf"},
        {{Str("as is"), Real(9), Real(9)}, "as is"},
        {{I32(12), Real(3), Real(1)}, " 12.0"},  // width 3 + 1 + 1
    };
    for (const FormatCase& c : cases) {
        Args args(c.args);
        Result r = CallWith("string_format", args);
        ASSERT_EQ(r.Kind(), static_cast<uint32_t>(KIND_STRING));
        EXPECT_STREQ(r.Text(), c.text);
    }
    // A string comes back as a new string with the same text.
    Args text{Str("abc"), Real(1), Real(1)};
    // The argument list is kept in a variable so that its string pointer can be compared with that
    // of the result.
    Result copy = CallWith("string_format", text);
    EXPECT_NE(copy.v.pRefString, text.values[0].pRefString);

    // Widths and precisions past the buffer are cut at its size, not overrun.
    Result wide = Call("string_format", {Real(1), Real(2147483647), Real(2147483647)});
    ASSERT_EQ(wide.Kind(), static_cast<uint32_t>(KIND_STRING));
    // With its terminating null this text takes 1024 characters.
    EXPECT_EQ(std::string(wide.Text()).size(), 1023u);
    Result huge = Call("string_format", {Real(-1.7e308), Real(0), Real(4)});
    // The double nearest to -1.7e308 lies slightly closer to zero, so its full decimal form starts
    // with 1699 and not with 17.
    EXPECT_EQ(std::string(huge.Text()).substr(0, 5), "-1699");
    // One minus sign, 309 digits before the point, the point and 4 decimals make 1 + 309 + 1 + 4 =
    // 315 characters, well within the limit tested above.
    EXPECT_EQ(std::string(huge.Text()).size(), 315u);
}

// A code, the bytes chr has to produce for it, and whether ord turns those bytes back into the
// same code.
struct CharCase {
    int32_t code;
    std::string bytes;
    bool roundTrips;
};

// chr writes UTF-8: 8364 is 0x20AC and becomes E2 82 AC. The number of bytes follows from the code
// before it is cut to 21 bits, so 0x200041 keeps the four-byte form although 0x41 alone would be
// the single byte "A". Code 0 gives a text that ends at once, and ord of an empty text is 0, so
// that row goes both ways too.
TEST_F(ConvertTest, ChrAndOrd) {
    const CharCase cases[] = {
        {65, "A", true},
        {233, "\xC3\xA9", true},
        {0x7FF, "\xDF\xBF", true},
        {8364, "\xE2\x82\xAC", true},
        {0xD800, "\xED\xA0\x80", true},  // surrogates are encoded like any code
        {128512, "\xF0\x9F\x98\x80", true},
        {0, "", true},
        {0x200041, "\xF0\x80\x81\x81", false},  // only the low 21 bits are kept
        {-1, "\xF7\xBF\xBF\xBF", false},
    };
    for (const CharCase& c : cases) {
        Result r = Call("chr", {Real(c.code)});
        ASSERT_EQ(r.Kind(), static_cast<uint32_t>(KIND_STRING));
        EXPECT_EQ(std::string(r.Text()), c.bytes) << c.code;
        // The last two codes lose their high bits in chr, so ord cannot give them back: the bytes
        // made from -1 read as 0x1FFFFF.
        if (c.roundTrips) {
            EXPECT_EQ(RealOf("ord", {Str(c.bytes.c_str())}), c.code) << c.code;
        }
    }
    EXPECT_EQ(RealOf("ord", {Str("\xF7\xBF\xBF\xBF")}), 0x1FFFFF);
    // Only the first character counts, here "Z" with code 90.
    EXPECT_EQ(RealOf("ord", {Str("Zebra")}), 90);
    EXPECT_EQ(RealOf("ord", {Real(65)}), 54);  // the text "65"
    // A sequence cut short by the end of the text reads no further.
    EXPECT_EQ(RealOf("ord", {Str("\xE2\x82")}), 0x2080);
    // The lead byte F0 has no code bits set and nothing follows it, so the result is 0. In the
    // check above, E2 gives 2 << 12 and 82 gives 2 << 6, which make 0x2080 with the absent third
    // byte counted as zero.
    EXPECT_EQ(RealOf("ord", {Str("\xF0")}), 0);

    // ansi_char writes one byte, the low eight bits of the code. 321 is 256 + 65 and gives "A", as
    // does -191, which is 65 - 256. 256 leaves a zero byte and so an empty text. 233 stays the
    // single byte E9, where chr gives two.
    const std::pair<int32_t, std::string> ansi[] = {{321, "A"}, {256, ""}, {-191, "A"}, {233, "\xE9"}};
    for (const auto& [code, bytes] : ansi) {
        Result r = Call("ansi_char", {Real(code)});
        EXPECT_EQ(std::string(r.Text()), bytes) << code;
    }
}

// The type and index are compared only when the text is expected to parse.
struct HandleCase {
    const char* text;
    bool parses;
    int32_t type;
    uint32_t index;
};

// A text parses when it has the lower-case word "ref", a type name and a number, and the index
// passes the bound of that type's table. Whatever follows the number is ignored, as in "12abc". An
// unknown type name still parses, with type -1, while a missing number or an index out of bounds
// gives undefined.
TEST_F(ConvertTest, HandleParse) {
    // The bounds of two tables, put back however the test ends.
    struct Restore {
        // The old bounds are read when the object is made, so it has to be declared before the two
        // assignments that follow. Its destructor also runs when an ASSERT leaves the test early.
        int32_t nextId = Instance_NextId, buffers = Buffer_TableSize;
        ~Restore() {
            Instance_NextId = nextId;
            Buffer_TableSize = buffers;
        }
    } restore;
    // Both values are the first index that fails: instance 100005 parses and 100006 does not,
    // buffer 2 parses and 3 does not.
    Instance_NextId = 100006;
    Buffer_TableSize = 3;
    const HandleCase cases[] = {
        {"ref instance 100005 more words", true, REFTYPE_INSTANCE, 100005},
        {"ref instance 100006", false, 0, 0},
        {"ref instance -4", true, REFTYPE_INSTANCE, static_cast<uint32_t>(-4)},
        {"ref instance 12abc", true, REFTYPE_INSTANCE, 12},
        {"ref buffer 2", true, REFTYPE_BUFFER, 2},
        {"ref buffer 3", false, 0, 0},
        {"ref ds_list 3", false, 0, 0},   // no list exists
        {"ref sprite 0", false, 0, 0},    // no sprite exists
        {"ref surface 99999", false, 0, 0},  // past every surface made
        {"ref time_source 1", true, REFTYPE_TIME_SOURCE, 1},  // the game time source
        {"ref time_source 3", false, 0, 0},                   // no script source exists
        {"ref layer 9", true, REFTYPE_LAYER, 9},
        {"ref particle_emitter 4", true, REFTYPE_PARTICLE_EMITTER, 4},
        {"ref no_such_type 7", true, -1, 7},
        {"ref ds_list", false, 0, 0},
        {"Ref ds_list 3", false, 0, 0},
        {"reference", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const HandleCase& c : cases) {
        Result r = Call("handle_parse", {Str(c.text)});
        if (!c.parses) {
            EXPECT_EQ(r.Kind(), static_cast<uint32_t>(KIND_UNDEFINED)) << c.text;
            // An undefined result has no type or index to compare.
            continue;
        }
        ASSERT_EQ(r.Kind(), static_cast<uint32_t>(KIND_REF)) << c.text;
        // A reference holds its type in the high 32 bits and its index in the low 32. Both go
        // through uint32_t first, so a negative index such as -4 does not spill into the type
        // half. For "ref no_such_type 7" the value is 0xFFFFFFFF00000007.
        const uint64_t expected = (static_cast<uint64_t>(static_cast<uint32_t>(c.type)) << 32) | c.index;
        EXPECT_EQ(static_cast<uint64_t>(r.v.v64), expected) << c.text;
    }

    // The text form of a reference parses back to the same reference.
    Args ref{Ref(REFTYPE_INSTANCE, 100002)};
    // Index 100002 lies below the instance bound set above, which is still in force here; with a
    // lower bound the text would not parse back.
    std::string text = QBGetString(ref.Count(), ref.Data(), 0);
    Result back = Call("handle_parse", {Str(text.c_str())});
    ASSERT_EQ(back.Kind(), static_cast<uint32_t>(KIND_REF)) << text;
    EXPECT_EQ(back.v.v64, ref.values[0].v64);
    // A number argument is read as its text, which is no reference.
    EXPECT_EQ(Call("handle_parse", {Real(5)}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
}

// Calls the existence test directly, without any text to parse, so types and indexes can be tried
// that have no name in the handle texts above.
TEST_F(ConvertTest, HandleExistsByFamily) {
    // Ids outside the reference families always pass; so do the types no table bounds.
    EXPECT_TRUE(RefType_HandleExists(0x00FFFFFFu, 5));
    EXPECT_TRUE(RefType_HandleExists(0x09000000u, 5));
    EXPECT_TRUE(RefType_HandleExists(0x03000001u, 5));
    EXPECT_TRUE(RefType_HandleExists(0x08000007u, 5));
    // Bounded tables compare signed: a negative index passes an empty table.
    EXPECT_TRUE(RefType_HandleExists(static_cast<uint32_t>(REFTYPE_VERTEX_FORMAT), -1));
    // Index 0 is the lowest an entry could have, so its refusal shows that these types have no
    // entries in this test.
    EXPECT_FALSE(RefType_HandleExists(static_cast<uint32_t>(REFTYPE_VERTEX_FORMAT), 0));
    EXPECT_FALSE(RefType_HandleExists(static_cast<uint32_t>(REFTYPE_PARTICLE_TYPE), 0));
    EXPECT_FALSE(RefType_HandleExists(static_cast<uint32_t>(REFTYPE_DBGREF), 0));
    EXPECT_FALSE(RefType_HandleExists(static_cast<uint32_t>(REFTYPE_TILEMAP), 0));
}

}  // namespace
