/*
 * Pins down how the getters for built-in function arguments convert each kind of RValue, and what
 * they report when they refuse one. A getter takes the argument count, the argument array and an
 * index; it returns the converted value or raises a message that starts with the name of the
 * current built-in. Two globals steer this: with g_SilentErrors set a refusal returns a fallback
 * value, and g_EvaluationFailed then records that it happened. The table-driven tests run each
 * value through Check, which calls the getter once in each mode, while the reference and array
 * getters are called directly because they take extra parameters.
 */
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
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

// Packs the resource type and its index into one payload. The numeric getters return just the
// index, while the reference getters also compare the type.
RValue Ref(int32_t type, uint32_t index) { return Bits(KIND_REF, RefType_Encode(type, index)); }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Exists only for its address, which serves as a valid non-null pointer payload.
int g_target = 0;

using testbuiltins::ErrorOf;

// Every test runs as the built-in "fn" unless it clears the current built-in.
struct Getters : ::testing::Test {
    BuiltinFunctionEntry row{"fn", nullptr, -1};
    BuiltinFunctionEntry* savedCurrent = nullptr;
    void SetUp() override {
        Thread_MarkMainThread();
        // Both flags are global and several tests end with silent errors switched on, so they are
        // reset before and after each test.
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
        savedCurrent = g_pCurrentBuiltin;
        g_pCurrentBuiltin = &row;
    }
    void TearDown() override {
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
        // The current built-in points at a member of this fixture, so it has to be restored before
        // the fixture is destroyed or the global would dangle.
        g_pCurrentBuiltin = savedCurrent;
    }
};

// One argument read at index 0: the result (or the failure value while errors
// are silent) and the message, "" when accepted.
template <typename T>
struct Case {
    RValue value;
    T expected;
    // An empty message means that the value is accepted, so rows for accepted values leave it out.
    const char* error = "";
};

// Takes the table by reference so that its length is deduced and a new row is picked up without a
// count to maintain.
template <typename T, typename F, size_t N>
void Check(const Case<T> (&cases)[N], F getter) {
    for (size_t i = 0; i < N; ++i) {
        const Case<T>& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        // The first call runs with errors enabled and captures the message, which is empty when
        // the value is accepted.
        EXPECT_EQ(ErrorOf([&] { getter(1, &c.value, 0); }), c.error);
        // The second call runs silently, so a refusal returns its fallback value, which can then
        // be compared. The failure flag is cleared first because it would otherwise still show an
        // earlier case.
        g_SilentErrors = 1;
        g_EvaluationFailed = 0;
        EXPECT_EQ(getter(1, &c.value, 0), c.expected);
        // The first character of the message is zero only for an empty one, so the flag must be 1
        // exactly for the refused rows.
        EXPECT_EQ(g_EvaluationFailed, *c.error ? 1 : 0);
        // Left on, this would suppress the message that the next case expects from its first call.
        g_SilentErrors = 0;
    }
}

}  // namespace

TEST_F(Getters, Int32) {
    // A real is converted to 64 bits, saturating, and the low 32 bits are kept: 4294967301 is 2^32
    // + 5 and gives 5. A string has to start with a digit, so "-3" is refused with a message,
    // while "12abc" gets past that test and reads as 0 without one.
    const Case<int32_t> cases[] = {
        {Real(4294967301.0), 5},
        {Real(-1.5), -1},
        {Real(1e300), -1},  // low word of the saturated 64-bit value
        {Real(-1e300), 0},
        {Real(kNaN), 0},
        {Real(1.0, KIND_BOOL), 1},
        {Bits(KIND_INT32, -7), -7},
        {Bits(KIND_INT64, 0x100000005), 5},
        {Ref(REFTYPE_BUFFER, 9), 9},
        {Str("42"), 42},
        {Str("0x1F"), 31},
        {Str("7 "), 7},
        {Str("12abc"), 0},  // not a number as a whole: NaN, read as 0
        {Str("-3"), 0, "fn argument 1 incorrect type (string) expecting a Number (QBGI32)"},
        {Str(""), 0, "fn argument 1 incorrect type (string) expecting a Number (QBGI32)"},
        {Str(nullptr), 0, "fn argument 1 incorrect type (string) expecting a Number (QBGI32)"},
        {Bits(KIND_UNDEFINED, 0), 0, "fn argument 1 incorrect type (undefined) expecting a Number (QBGI32)"},
        {Bits(KIND_ARRAY, 0), 0, "fn argument 1 incorrect type (array) expecting a Number (QBGI32)"},
        {Bits(KIND_UNSET, 0), 0, "fn argument 1 incorrect type (unknown) expecting a Number (QBGI32)"},
    };
    Check(cases, QBGetInt32);
}

TEST_F(Getters, Uint32) {
    // Reals saturate here instead of keeping the low word: 5e9 gives the largest unsigned value
    // and -5e9 the bit pattern of the smallest signed one. A 64-bit integer does keep its low
    // word, so 0x1FFFFFFFE becomes 0xFFFFFFFE.
    const Case<uint32_t> cases[] = {
        {Real(-1.0), 0xFFFFFFFFu},
        {Real(5e9), 0xFFFFFFFFu},
        {Real(-5e9), 0x80000000u},
        {Real(-0.5), 0},
        {Real(3.7), 3},
        {Real(kNaN), 0},
        {Bits(KIND_INT64, 0x1FFFFFFFE), 0xFFFFFFFEu},
        {Str("4000000000"), 4000000000u},
        {Bits(KIND_PTR, 1), 0, "fn argument 1 incorrect type (ptr) expecting a Number (QBGU32)"},
    };
    Check(cases, QBGetUint32);
}

TEST_F(Getters, Int64) {
    // A reference index is read as a signed 32-bit number, so 0xFFFFFFFF becomes -1. A long
    // hexadecimal string keeps all its bits, but a decimal one passes through a double, and 2^53 +
    // 1 has no exact double, so it comes back as 2^53.
    const Case<int64_t> cases[] = {
        {Real(1e300), INT64_MAX},
        {Real(-1e300), INT64_MIN},
        {Real(-2.5), -2},
        {Bits(KIND_INT64, INT64_MIN), INT64_MIN},
        {Bits(KIND_INT32, -1), -1},
        {Ref(REFTYPE_BUFFER, 0xFFFFFFFFu), -1},
        {Str("0x7fffffffffffffff"), INT64_MAX},  // kept as a 64-bit integer
        {Str("0x10"), 16},
        {Str("9007199254740993"), 9007199254740992},  // read as a double
        {Bits(KIND_NULL, 0), 0, "fn argument 1 incorrect type (null) expecting a Number"},
    };
    Check(cases, QBGetInt64);
}

TEST_F(Getters, RealAndFloat) {
    // The string test looks at the first character: "1e3" passes, whereas "-2.5" and ".5" are
    // refused although they spell numbers.
    const Case<double> reals[] = {
        {Real(2.25), 2.25},
        {Bits(KIND_INT32, -3), -3.0},
        {Ref(REFTYPE_SPRITE, 4), 4.0},
        {Bits(KIND_INT64, int64_t{1} << 53), 9007199254740992.0},
        {Str("2.5"), 2.5},
        {Str("1e3"), 1000.0},
        {Str("-2.5"), 0.0, "fn argument 1 incorrect type (string) expecting a Number (QBGR)"},
        {Str(".5"), 0.0, "fn argument 1 incorrect type (string) expecting a Number (QBGR)"},
        {Bits(KIND_VEC3, 0), 0.0, "fn argument 1 incorrect type (vec3) expecting a Number (QBGR)"},
    };
    Check(reals, QBGetReal);

    // Unlike QBGetReal, this getter accepts a leading minus, provided that a digit follows it; "-"
    // and "-x" are still refused.
    const Case<float> floats[] = {
        {Real(0.1), 0.1f},
        {Str("-3"), -3.0f},
        {Str("3e2"), 300.0f},
        {Str("-"), 0.0f, "fn argument 1 incorrect type (string) expecting a Number (QBGF)"},
        {Str("-x"), 0.0f, "fn argument 1 incorrect type (string) expecting a Number (QBGF)"},
        {Bits(KIND_UNDEFINED, 0), 0.0f, "fn argument 1 incorrect type (undefined) expecting a Number (QBGF)"},
    };
    Check(floats, QBGetFloat);
}

TEST_F(Getters, Bool) {
    // A plain number is true only above 0.5, so 0.5 itself is false, but a value of bool kind is
    // true at 0.3 as well. Undefined reads as false without an error, whereas null and strings are
    // refused, even "1".
    const Case<bool> cases[] = {
        {Real(0.5), false},
        {Real(0.51), true},
        {Real(0.3, KIND_BOOL), true},
        {Real(0.0, KIND_BOOL), false},
        {Bits(KIND_INT32, 1), true},
        {Bits(KIND_INT32, 0), false},
        {Ref(REFTYPE_LAYER, 2), true},
        {Bits(KIND_INT64, -1), false},
        {Bits(KIND_PTR, reinterpret_cast<intptr_t>(&g_target)), true},
        {Bits(KIND_OBJECT, 0), false},
        {Bits(KIND_UNDEFINED, 0), false},
        {Str("1"), false, "fn argument 1 incorrect type (string) expecting a Boolean (QBGB)"},
        {Bits(KIND_NULL, 0), false, "fn argument 1 incorrect type (null) expecting a Boolean (QBGB)"},
    };
    Check(cases, QBGetBool);
}

TEST_F(Getters, PointerAndPointerOrInteger) {
    // Only the pointer kind is accepted; a 64-bit integer is refused although its payload has the
    // same width.
    const Case<void*> pointers[] = {
        {Bits(KIND_PTR, reinterpret_cast<intptr_t>(&g_target)), &g_target},
        {Real(5), nullptr, "fn argument 1 incorrect type (number) expecting a Pointer"},
        {Bits(KIND_INT64, 5), nullptr, "fn argument 1 incorrect type (int64) expecting a Pointer"},
    };
    Check(pointers, QBGetPtr);

    // A refusal returns -1 here and not 0, and -1 can also be a real result, so only the failure
    // flag tells them apart. Values of bool kind are refused, although QBGetInt32 takes them.
    const Case<int64_t> words[] = {
        {Real(12.9), 12},
        {Real(-12.9), -12},
        {Bits(KIND_PTR, 0x123456789), 0x123456789},
        {Bits(KIND_INT64, -5), -5},
        {Bits(KIND_INT32, 0x1FFFFFFFF), -1},
        {Ref(REFTYPE_BUFFER, 3), 3},
        {Real(1.0, KIND_BOOL), -1, "fn argument 1 incorrect type (bool) expecting a Number or Pointer"},
        {Str("1"), -1, "fn argument 1 incorrect type (string) expecting a Number or Pointer"},
    };
    Check(words, QBGetPtrOrInt);
}

TEST_F(Getters, ArrayPrintsTheIndexFromZero) {
    RValueArray record{};
    // The payload is the address of the record, and the getter hands back that same pointer
    // without a copy.
    RValue args[] = {Real(1), Bits(KIND_ARRAY, reinterpret_cast<intptr_t>(&record))};
    EXPECT_EQ(QBGetArray(2, args, 1, false), &record);
    EXPECT_EQ(QBGetArray(2, args, 1, true), &record);
    EXPECT_EQ(ErrorOf([&] { QBGetArray(2, args, 0, false); }), "fn :: argument 0 is not an array");
    // Index 2 is just past the two arguments and is reported like an argument of the wrong kind.
    EXPECT_EQ(ErrorOf([&] { QBGetArray(2, args, 2, true); }), "fn :: argument 2 is not an array");
    g_SilentErrors = 1;
    EXPECT_EQ(QBGetArray(2, args, 0, false), nullptr);
}

TEST_F(Getters, ImmutableArrayIsRefusedOnlyWhenAsked) {
    RValueArray record{};
    record.m_flags = ARRAY_FLAG_IMMUTABLE;
    RValue args[] = {Bits(KIND_ARRAY, reinterpret_cast<intptr_t>(&record))};
    // The last parameter says whether the caller needs an array it may change. Without it an
    // immutable array is returned like any other.
    EXPECT_EQ(QBGetArray(1, args, 0, false), &record);
    EXPECT_EQ(ErrorOf([&] { QBGetArray(1, args, 0, true); }), "fn :: argument 0 cannot be an immutable array");
}

TEST_F(Getters, StructRefusesOtherKinds) {
    // The first value has the struct kind but a null payload, and that is refused too, which is
    // why its message names a struct as the incorrect type.
    RValue args[] = {Bits(KIND_OBJECT, 0), Real(2)};
    EXPECT_EQ(ErrorOf([&] { QBGetStruct(2, args, 0); }),
              "fn argument 1 incorrect type (struct) needs to be a struct");
    EXPECT_EQ(ErrorOf([&] { QBGetStruct(2, args, 1); }),
              "fn argument 2 incorrect type (number) needs to be a struct");
    g_SilentErrors = 1;
    EXPECT_EQ(QBGetStruct(2, args, 1), nullptr);
}

TEST_F(Getters, RefValue) {
    // A reference must have the requested type, while plain numbers and numeric strings are taken
    // as an index with no type to compare. The string "x" fails in the integer conversion, so its
    // message is the one from QBGetInt32.
    RValue args[] = {Ref(REFTYPE_SURFACE, 4), Bits(KIND_UNDEFINED, 0), Ref(REFTYPE_BUFFER, 6),
                     Real(3), Str("5"), Str("x"), Bits(KIND_OBJECT, 0)};
    const int argc = static_cast<int>(std::size(args));
    EXPECT_EQ(ErrorOf([&] { QBGetRefValue(argc, args, 0, REFTYPE_BUFFER, 0); }),
              "fn argument 1 incorrect type (surface) expecting a buffer");
    EXPECT_EQ(ErrorOf([&] { QBGetRefValue(argc, args, 1, REFTYPE_BUFFER, 0); }),
              "fn argument 2 incorrect type (undefined) expecting a buffer");
    EXPECT_EQ(ErrorOf([&] { QBGetRefValue(argc, args, 6, REFTYPE_SPRITE, 0); }),
              "fn argument 7 incorrect type (struct) expecting a sprite");
    EXPECT_EQ(ErrorOf([&] { QBGetRefValue(argc, args, 5, REFTYPE_BUFFER, 0); }),
              "fn argument 6 incorrect type (string) expecting a Number (QBGI32)");
    // Quiet refusals give -1 without a message.
    EXPECT_EQ(QBGetRefValue(argc, args, 1, REFTYPE_BUFFER, 1), -1);
    EXPECT_EQ(QBGetRefValue(argc, args, 0, REFTYPE_BUFFER, 3), -1);
    EXPECT_EQ(QBGetRefValue(argc, args, 2, REFTYPE_BUFFER, 0), 6);
    EXPECT_EQ(QBGetRefValue(argc, args, 3, REFTYPE_BUFFER, 0), 3);
    EXPECT_EQ(QBGetRefValue(argc, args, 4, REFTYPE_BUFFER, 0), 5);
    // The global switch gives the same -1 as a quiet refusal, and here the failure flag is set as
    // well.
    g_SilentErrors = 1;
    EXPECT_EQ(QBGetRefValue(argc, args, 0, REFTYPE_BUFFER, 0), -1);
    EXPECT_EQ(g_EvaluationFailed, 1);
}

TEST_F(Getters, RefChecksRangeAndTable) {
    RValue args[] = {Ref(REFTYPE_BUFFER, 7), Ref(REFTYPE_BUFFER, 2), Bits(KIND_UNDEFINED, 0)};
    int a = 0, b = 0;
    // A null entry marks index 2 as unused, so a reference to it is refused even though it is
    // below the limit of 5.
    const void* table[] = {&a, &b, nullptr, &a, &b};
    EXPECT_EQ(ErrorOf([&] { QBGetRef(3, args, 0, REFTYPE_BUFFER, 5, nullptr, 0, 0); }),
              "fn argument 1 invalid reference to (buffer) - requested 7 max is 5");
    // The second to last parameter skips the range and table checks, so 7 passes in spite of the
    // limit.
    EXPECT_EQ(QBGetRef(3, args, 0, REFTYPE_BUFFER, 5, nullptr, 1, 0), 7);
    EXPECT_EQ(QBGetRef(3, args, 1, REFTYPE_BUFFER, 5, nullptr, 0, 0), 2);
    EXPECT_EQ(ErrorOf([&] { QBGetRef(3, args, 1, REFTYPE_BUFFER, 5, table, 0, 0); }),
              "fn argument 2 invalid reference to (buffer) - requested 2 max is 5");
    // A quiet refusal still fails the range check unless it is skipped.
    EXPECT_EQ(ErrorOf([&] { QBGetRef(3, args, 2, REFTYPE_BUFFER, 5, table, 0, 1); }),
              "fn argument 3 invalid reference to (buffer) - requested -1 max is 5");
    EXPECT_EQ(QBGetRef(3, args, 2, REFTYPE_BUFFER, 5, table, 1, 1), -1);
    g_SilentErrors = 1;
    // In silent mode the index comes back unchanged, not as -1. A caller has to look at the
    // failure flag before using it on a table.
    EXPECT_EQ(QBGetRef(3, args, 0, REFTYPE_BUFFER, 5, table, 0, 0), 7);
    EXPECT_EQ(g_EvaluationFailed, 1);
}

TEST_F(Getters, RefCheckedAsksTheValidityTest) {
    RValue args[] = {Ref(REFTYPE_SURFACE, 3), Ref(REFTYPE_SURFACE, 4)};
    // A lambda without captures converts to the plain function pointer that the getter expects.
    // Treating even indices as valid makes 3 fail and 4 pass.
    bool (*even)(int32_t) = [](int32_t i) { return i % 2 == 0; };
    EXPECT_EQ(ErrorOf([&] { QBGetRefChecked(2, args, 0, REFTYPE_SURFACE, even, 0, 0); }),
              "fn argument 1 invalid reference to (surface) - requested 3");
    EXPECT_EQ(QBGetRefChecked(2, args, 1, REFTYPE_SURFACE, even, 0, 0), 4);
    // A null test means that there is nothing to check, and the skip parameter in the next call
    // has the same effect even with a test given.
    EXPECT_EQ(QBGetRefChecked(2, args, 0, REFTYPE_SURFACE, nullptr, 0, 0), 3);
    EXPECT_EQ(QBGetRefChecked(2, args, 0, REFTYPE_SURFACE, even, 1, 0), 3);
}

TEST_F(Getters, InstanceContext) {
    EXPECT_EQ(ErrorOf([] { CheckInstanceContext(nullptr); }), "fn() must be called in an instance context");
    g_SilentErrors = 1;
    // With errors silent the check returns false, so a caller must test the result and not rely on
    // being interrupted.
    EXPECT_FALSE(CheckInstanceContext(nullptr));
}

TEST_F(Getters, MessagesNameUnknownFunctionWhenNoBuiltinRuns) {
    // With no current built-in there is no name to read, so the messages need a fixed text instead
    // of following a null pointer.
    g_pCurrentBuiltin = nullptr;
    RValue arg = Bits(KIND_UNDEFINED, 0);
    EXPECT_EQ(ErrorOf([&] { QBGetReal(1, &arg, 0); }),
              "Unknown Function argument 1 incorrect type (undefined) expecting a Number (QBGR)");
    EXPECT_EQ(ErrorOf([&] { QBGetArray(1, &arg, 0, false); }), "Unknown Function :: argument 0 is not an array");
}

TEST_F(Getters, ArgumentsBeyondTheCountReadAsUndefined) {
    // Exactly one cell on the heap: a read past it would be caught by the address checker.
    auto* args = new RValue[1]{Real(2)};
    EXPECT_EQ(ErrorOf([&] { QBGetInt32(1, args, 1); }),
              "fn argument 2 incorrect type (undefined) expecting a Number (QBGI32)");
    EXPECT_EQ(ErrorOf([&] { QBGetPtr(1, args, 3); }), "fn argument 4 incorrect type (undefined) expecting a Pointer");
    EXPECT_FALSE(QBGetBool(1, args, 1));  // undefined is false, no error
    // With a count of 0 the array pointer is not touched, so it may be null.
    EXPECT_FALSE(QBGetBool(0, nullptr, 0));
    EXPECT_EQ(QBGetRefValue(1, args, 1, REFTYPE_BUFFER, 1), -1);
    // The last valid index still reads its real value, which shows that the bound is not one too
    // low.
    EXPECT_EQ(QBGetInt32(1, args, 0), 2);
    delete[] args;
}
