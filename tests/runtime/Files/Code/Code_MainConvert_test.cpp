/*
 * Checks how a script value of each kind turns into a real, an integer, a bool, a pointer, a hash
 * key or argument text. The numeric, bool, pointer and hash tests are tables of cases that go
 * through one checker, which converts each value twice: once with errors raised, to compare the
 * message, and once with errors silenced, to compare the fallback result and the failure flag. The
 * argument-text tests call QBGetString directly. All of them depend on the global error switches
 * and the current-builtin pointer, which the fixture resets before and after each test.
 */
#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "MainThread.h"
#include "support/TestValues.h"
#include "support/BuiltinCall.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <string>

namespace {

using testvalues::rv::Bits;
using testvalues::rv::Real;
using testvalues::rv::Str;

// Stores the address as the raw payload. The kind can be overridden, so the same helper also makes
// a null object value.
RValue Ptr(const void* p, uint32_t kind = KIND_PTR) { return Bits(kind, reinterpret_cast<intptr_t>(p)); }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Only its address matters: it supplies a pointer that is certain not to be null.
int g_target = 0;

using testbuiltins::ErrorOf;

struct Convert : ::testing::Test {
    // The pointer found at the start is put back in TearDown. One test aims the global at a row on
    // its own stack, which must not stay reachable once that test has returned.
    BuiltinFunctionEntry* savedCurrent = nullptr;
    void SetUp() override {
        Thread_MarkMainThread();
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
        savedCurrent = g_pCurrentBuiltin;
        g_pCurrentBuiltin = nullptr;
    }
    void TearDown() override {
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
        g_pCurrentBuiltin = savedCurrent;
    }
};

// A case of a conversion: the value, the result expected when nothing is
// raised (or the default while errors are silent), and the message raised.
template <typename T>
struct Case {
    RValue value;
    T expected;
    // An empty text means that no error is expected. The checker uses it both as the expected
    // message and, through its first character, to decide whether the failure flag should be set.
    const char* error = "";
};

// Checks each case loudly (the message) and silently (the result).
template <typename T, typename F, size_t N>
void Check(const Case<T> (&cases)[N], F convert) {
    for (size_t i = 0; i < N; ++i) {
        const Case<T>& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        // In the loud pass only the message counts, and the converted value is thrown away.
        EXPECT_EQ(ErrorOf([&] { convert(&c.value); }), c.error);
        // The flag is cleared after the loud pass, so that what is checked below was set by the
        // silent conversion alone.
        g_SilentErrors = 1;
        g_EvaluationFailed = 0;
        T result = convert(&c.value);
        // NaN never equals itself, so an expected NaN needs its own test. The check is made at
        // compile time because std::isnan would not compile for the pointer cases.
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(c.expected))
                EXPECT_TRUE(std::isnan(result));
            else
                EXPECT_EQ(result, c.expected);
        } else {
            EXPECT_EQ(result, c.expected);
        }
        EXPECT_EQ(g_EvaluationFailed, *c.error ? 1 : 0);
        // Errors must be loud again before the next case, or its first conversion would raise no
        // message.
        g_SilentErrors = 0;
    }
}

}  // namespace

TEST_F(Convert, ToReal) {
    // Strings are read up to the first character that does not fit, so "12abc" gives 12, and
    // leading blanks are skipped. A string with no text at all gives 0 quietly, while an empty
    // text raises an error. Int32 values use only the low half of the payload: 0x100000003 gives
    // 3. References give their index without the type, so sprite reference 9 gives 9.
    const Case<double> cases[] = {
        {Real(2.5), 2.5},
        {Real(1.0, KIND_BOOL), 1.0},
        {Real(kNaN), kNaN},
        {Str("12abc"), 12.0},
        {Str("0b101"), 5.0},
        {Str("ref 7"), 7.0},
        {Str("  -4.5e1"), -45.0},
        {Str("0x1F"), 31.0},
        // "0b" without a binary digit right after it (no blank, no sign)
        // fails; "0x" is not a prefix of reals: the leading "0" is read.
        {Str("0b"), 0.0, "unable to convert string \"0b\" to number"},
        {Str("0b2"), 0.0, "unable to convert string \"0b2\" to number"},
        {Str("0b-1"), 0.0, "unable to convert string \"0b-1\" to number"},
        {Str("0b 1"), 0.0, "unable to convert string \"0b 1\" to number"},
        {Str("0x-1F"), 0.0},
        {Str("abc"), 0.0, "unable to convert string \"abc\" to number"},
        {Str(""), 0.0, "unable to convert string \"\" to number"},
        {Str(nullptr), 0.0},
        {Bits(KIND_STRING, 0), 0.0},
        {Bits(KIND_INT32, -5), -5.0},
        {Bits(KIND_INT32, 0x100000003), 3.0},
        {Bits(KIND_REF, RefType_Encode(REFTYPE_SPRITE, 9)), 9.0},
        {Bits(KIND_INT64, int64_t{1} << 40), 1099511627776.0},
        {Bits(KIND_ARRAY, 0), 0.0, "REAL argument incorrect type array"},
        {Ptr(&g_target), 0.0, "REAL argument incorrect type ptr"},
        {Bits(KIND_VEC3, 0), 0.0, "REAL argument incorrect type vec3"},
        {Bits(KIND_UNDEFINED, 0), 0.0, "REAL argument incorrect type undefined"},
        {Bits(KIND_VEC4, 0), 0.0, "REAL argument incorrect type vec4"},
        {Bits(KIND_VEC44, 0), 0.0, "REAL argument incorrect type vec44"},
        {Bits(KIND_ACCESSOR, 0), 0.0, "REAL argument incorrect type accessor"},
        {Bits(KIND_NULL, 0), 0.0, "REAL argument incorrect type null"},
        {Bits(KIND_ITERATOR, 0), 0.0, "REAL argument incorrect type iterator"},
        {Bits(KIND_UNSET, 0), 0.0, "REAL argument is unset"},
        {Bits(20, 0), 0.0, "REAL argument incorrect type unknown"},
    };
    Check(cases, RValue_ToReal);
}

TEST_F(Convert, ToInt32) {
    // Reals are cut towards zero (-3.9 gives -3), NaN gives 0, and values out of range stop at the
    // nearest limit, so 1e12 gives 2147483647. Int64 and pointer payloads are not limited that
    // way; they keep their low 32 bits, so 0x100000005 gives 5. The lowest int32 is spelled as a
    // subtraction because 2147483648 does not fit an int. Kinds without a message of their own are
    // reported by number.
    const Case<int32_t> cases[] = {
        {Real(3.9), 3},
        {Real(-3.9), -3},
        {Real(kNaN), 0},
        {Real(1e12), 2147483647},
        {Real(-1e12), -2147483647 - 1},
        {Real(-kInf), -2147483647 - 1},
        {Real(1.0, KIND_BOOL), 1},
        {Str("0x1F"), 31},
        {Str("0b110"), 6},
        {Str("0x"), 0, "unable to convert string \"0x\" to integer"},
        {Str("42abc"), 42},
        {Str("-17"), -17},
        {Str("abc"), 0, "unable to convert string \"abc\" to integer"},
        {Str(nullptr), 0},
        {Bits(KIND_INT32, -7), -7},
        {Bits(KIND_REF, RefType_Encode(REFTYPE_BUFFER, 9)), 9},
        {Bits(KIND_INT64, 0x100000005), 5},
        {Bits(KIND_PTR, 0x100000006), 6},
        {Bits(KIND_ARRAY, 0), 0, "I32 argument is array"},
        {Bits(KIND_UNDEFINED, 0), 0, "I32 argument is undefined"},
        {Bits(KIND_UNSET, 0), 0, "I32 argument is unset"},
        {Bits(KIND_VEC3, 0), 0, "I32 argument incorrect type 4"},
        {Bits(KIND_NULL, 0), 0, "I32 argument incorrect type 12"},
        {Bits(16, 0), 0, "I32 argument incorrect type 16"},
    };
    Check(cases, RValue_ToInt32);
}

TEST_F(Convert, ToInt64) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: the literal itself already rounds
    // to 9007199254740992 before the conversion sees it. The index of a reference is taken as
    // signed, so 0xFFFFFFFF gives -1. Messages are compared exactly, and the one for arrays begins
    // with INT64 where the others begin with I64.
    const Case<int64_t> cases[] = {
        {Real(kInf), INT64_MAX},
        {Real(-kInf), INT64_MIN},
        {Real(kNaN), 0},
        {Real(-2.7), -2},
        {Real(1e300), INT64_MAX},
        {Real(9007199254740993.0), 9007199254740992},
        {Str("0x7fffffffffffffff"), INT64_MAX},
        {Str("123456789012"), 123456789012},
        {Str("0b1000"), 8},
        // A prefix without a digit of its base right after it (no blank, no
        // sign) fails.
        {Str("0x"), 0, "unable to convert string \"0x\" to int64"},
        {Str("0x-1F"), 0, "unable to convert string \"0x-1F\" to int64"},
        {Str("0x 1F"), 0, "unable to convert string \"0x 1F\" to int64"},
        {Str("0b-1"), 0, "unable to convert string \"0b-1\" to int64"},
        {Str("0b+1"), 0, "unable to convert string \"0b+1\" to int64"},
        {Str("0b2"), 0, "unable to convert string \"0b2\" to int64"},
        {Str("x"), 0, "unable to convert string \"x\" to int64"},
        {Bits(KIND_INT32, -1), -1},
        {Bits(KIND_REF, RefType_Encode(REFTYPE_BUFFER, 0xFFFFFFFFu)), -1},
        {Bits(KIND_INT64, INT64_MIN), INT64_MIN},
        {Bits(KIND_PTR, 0x123456789), 0x123456789},
        {Bits(KIND_ARRAY, 0), 0, "INT64 argument is array"},
        {Bits(KIND_UNDEFINED, 0), 0, "I64 argument is undefined"},
        {Bits(KIND_UNSET, 0), 0, "I64 argument is unset"},
        {Bits(KIND_ACCESSOR, 0), 0, "I64 argument incorrect type 11"},
    };
    Check(cases, RValue_ToInt64);
}

TEST_F(Convert, ToBool) {
    // Numbers are true above one half and not merely when non-zero: 0.5 is false, 0.51 is true,
    // and negative numbers are false, integers included. Strings may be the words true or false in
    // the letter cases shown, or a number judged by the same limit, so "0.7" is true. Pointers are
    // true unless null. Undefined is false without an error, although the number conversions above
    // refuse it.
    const Case<bool> cases[] = {
        {Real(0.5), false},
        {Real(0.51), true},
        {Real(-1.0), false},
        {Real(1.0, KIND_BOOL), true},
        {Str("TRUE"), true},
        {Str("False"), false},
        {Str("0b1"), true},
        {Str("0b"), false, "unable to convert string \"0b\" to bool"},
        {Str("0.7"), true},
        {Str("ref 1"), true},
        {Str("maybe"), false, "unable to convert string \"maybe\" to bool"},
        {Str(nullptr), false},
        {Bits(KIND_INT32, 1), true},
        {Bits(KIND_INT32, -1), false},
        {Bits(KIND_REF, RefType_Encode(REFTYPE_LAYER, 3)), true},
        {Bits(KIND_INT64, 2), true},
        {Bits(KIND_INT64, -2), false},
        {Ptr(&g_target), true},
        {Ptr(nullptr), false},
        {Ptr(nullptr, KIND_OBJECT), false},
        {Bits(KIND_UNDEFINED, 0), false},
        {Bits(KIND_ARRAY, 0), false, "bool argument is array"},
        {Bits(KIND_UNSET, 0), false, "bool argument is unset"},
        {Bits(KIND_ITERATOR, 0), false, "bool argument incorrect type 14"},
    };
    Check(cases, RValue_ToBool);
}

TEST_F(Convert, ToPtr) {
    // Builds an expected pointer from a number. These addresses are only compared and never
    // followed.
    auto p = [](intptr_t n) { return reinterpret_cast<void*>(n); };
    // Strings are read as hexadecimal with or without a prefix: "ff" gives 255 and "0x10" gives
    // 16. An int32 is widened with its sign after the high half is dropped, so 0x1FFFFFFFF becomes
    // -1 and not 0xFFFFFFFF. Arrays, objects and int64 values hand over their payload unchanged.
    const Case<void*> cases[] = {
        {Real(255.9), p(255)},
        {Real(-1.0), p(-1)},
        {Real(kNaN), nullptr},
        {Str("ff"), p(255)},
        {Str("0x10"), p(16)},
        {Str(nullptr), nullptr},
        {Bits(KIND_ARRAY, 0x1230), p(0x1230)},
        {Ptr(&g_target), &g_target},
        {Bits(KIND_OBJECT, 0x4560), p(0x4560)},
        {Bits(KIND_INT64, 0x123456789), p(0x123456789)},
        {Bits(KIND_INT32, 0x1FFFFFFFF), p(-1)},
        {Bits(KIND_REF, RefType_Encode(REFTYPE_SURFACE, 4)), p(4)},
        {Bits(KIND_UNDEFINED, 0), nullptr, "PTR argument is undefined"},
        {Bits(KIND_UNSET, 0), nullptr, "PTR argument is unset"},
        {Bits(KIND_VEC4, 0), nullptr, "PTR argument incorrect type 8"},
    };
    Check(cases, RValue_ToPtr);
}

TEST_F(Convert, HashKeys) {
    // A string object that exists but has no text, unlike the string value whose object pointer is
    // null. The two hash differently below: 0xFFFFFFFF for this one and 0 for the other.
    RefString noText{nullptr, 1, REFSTRING_CONST_BIT};
    RValue stringWithoutText = Bits(KIND_STRING, 0);
    stringWithoutText.pRefString = &noText;
    int64_t bitsOf15;
    double d = 1.5;
    // A real is hashed by its bit pattern, so the expected key has to be copied byte by byte; a
    // cast would give 1.
    std::memcpy(&bitsOf15, &d, sizeof d);
    // Undefined hashes to 1 whatever its payload holds, here 0x55. An int32 uses the low half with
    // its sign, so 0x1FFFFFFFB gives -5. The unset kind raises an error and yet returns its
    // payload of 42 when silenced, where the other conversions fall back to zero, false or null.
    const Case<int64_t> cases[] = {
        {Str("abc"), 0xCADBBE3D},
        {Bits(KIND_STRING, 0), 0},
        {stringWithoutText, 0xFFFFFFFF},
        {Bits(KIND_UNDEFINED, 0x55), 1},
        {Bits(KIND_INT32, 0x1FFFFFFFB), -5},
        {Real(1.5), bitsOf15},
        {Bits(KIND_INT64, -9), -9},
        {Bits(KIND_UNSET, 42), 42, "HASH argument is unset"},
    };
    Check(cases, RValue_Hash);

    // Equal texts in separate strings hash alike.
    RValue a, b;
    RValue_InitString(&a, "same text");
    RValue_InitString(&b, "same text");
    // Makes sure the two values really hold separate string objects; otherwise equal hashes could
    // come from the shared address and prove nothing about the text.
    EXPECT_NE(a.pRefString, b.pRefString);
    EXPECT_EQ(RValue_Hash(&a), RValue_Hash(&b));
    RValue_Free(&a);
    RValue_Free(&b);
}

TEST_F(Convert, ArgumentTextForms) {
    // Runs parallel to the expected texts below, so an entry added to one needs its partner at the
    // same position in the other. A small whole real prints without decimals and 0.5 prints with
    // two, while 1e20 prints with ".00" although it is whole.
    RValue args[] = {
        Real(3),
        Real(0.5),
        Bits(KIND_UNDEFINED, 0),
        Bits(KIND_INT32, -7),
        Bits(KIND_INT64, 1234567890123),
        Real(1.0, KIND_BOOL),
        Bits(KIND_REF, RefType_Encode(REFTYPE_SPRITE, 9)),
        Ptr(nullptr),
        Real(1e20),  // longer than the first buffer
        Bits(KIND_STRING, 0),
    };
    const char* expected[] = {"3", "0.50", "undefined", "-7", "1234567890123", "1",
                              "ref sprite 9", "null", "100000000000000000000.00", ""};
    int argc = static_cast<int>(std::size(args));
    for (int i = 0; i < argc; ++i) EXPECT_STREQ(QBGetString(argc, args, i), expected[i]) << i;
    // Reset only after the loop, when none of the returned texts is needed any more.
    Nursery_Reset();

    // A string gives its own text.
    RValue text = Str("hello");
    // Compares addresses and not characters: a string argument returns its own buffer, so the
    // result is good only while that string lives.
    EXPECT_EQ(QBGetString(1, &text, 0), text.pRefString->m_text);
}

TEST_F(Convert, ArgumentTextBeyondTheArgumentsReadsAsUndefined) {
    // One cell on the heap: a read past it would be caught by the address checker.
    auto* args = new RValue[1]{Real(1)};
    // Index 1 is the first one past a single argument, 5 lies well beyond it, and -1 comes before
    // the start.
    EXPECT_STREQ(QBGetString(1, args, 1), "undefined");
    EXPECT_STREQ(QBGetString(1, args, 5), "undefined");
    EXPECT_STREQ(QBGetString(1, args, -1), "undefined");
    // With a count of zero the null argument array must not be touched, so the index has to be
    // checked before the array is read.
    EXPECT_STREQ(QBGetString(0, nullptr, 0), "undefined");
    delete[] args;
}

TEST_F(Convert, ArgumentTextRefusesKindsWithoutOne) {
    BuiltinFunctionEntry row{"string_length", nullptr, 1};
    RValue args[] = {Real(1), Bits(KIND_VEC3, 0), Bits(KIND_UNSET, 0)};
    // Indices count from 0 but the message counts from 1, so index 1 is reported as argument 2.
    // With no current builtin the function is named "Unknown Function".
    EXPECT_EQ(ErrorOf([&] { QBGetString(3, args, 1); }),
              "Unknown Function argument 2 incorrect type (vec3) expecting a String (QBGS)");
    // From here on the message takes its function name from this row.
    g_pCurrentBuiltin = &row;
    EXPECT_EQ(ErrorOf([&] { QBGetString(3, args, 2); }),
              "string_length argument 3 incorrect type (unknown) expecting a String (QBGS)");
    g_SilentErrors = 1;
    // When silenced, the refusal returns an empty text and not a null pointer, and leaves its
    // trace only in the failure flag.
    EXPECT_STREQ(QBGetString(3, args, 1), "");
    EXPECT_EQ(g_EvaluationFailed, 1);
}
