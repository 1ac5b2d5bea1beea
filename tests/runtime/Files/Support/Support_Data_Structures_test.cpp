/*
 * Checks what RValue_Compare returns, which error it raises and which flag it sets when errors are
 * silenced, over a table of value pairs. The table holds only descriptions. The main test turns
 * each row into two live cells and compares them twice, first with errors thrown and then with
 * g_SilentErrors set. Two smaller tests cover the upper bits of the kind word and the stored
 * precision used as an epsilon. The tests share global state, namely the two error flags and
 * DS_Precision, so the fixture puts it back around each test.
 */
#include "Support/Support_Data_Structures.h"
#include "Code/Code_Function.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "support/TestValues.h"
#include "MainThread.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace testvalues;

namespace {

// Subtracting two equal infinities gives NaN, so a plain difference held against epsilon could not
// find them equal. The rows with kInf on both sides pin down that case.
constexpr double kInf = std::numeric_limits<double>::infinity();
// A NaN on either side counts as a difference of twice epsilon. With 1e-08 that is 2e-08, which is
// over the limit and gives 1; with epsilon 0 it is 0, so the pair counts as equal.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The wider of the two tolerances: 1 and 1.000001 differ by 0.000001, which is inside it, so that
// row expects 0.
constexpr double kMath = 0.00001;
// Equals the starting value of DS_Precision. Under it 1 and 1.00000002 already differ, since 2e-08
// is more than 1e-08.
constexpr double kDs = 1e-08;

// Two elements of one array, because the language fixes the order of addresses only within an
// array. With two separate variables kLow might be the higher one, and the rows that compare
// addresses would fail.
char g_Bytes[2];
const void* const kLow = &g_Bytes[0];
const void* const kHigh = &g_Bytes[1];

// One comparison and its outcome. ROW fills the members by position, so a new or moved member
// means changing the macro and the rows along with it.
struct CompareRow {
    int line;
    // Descriptions rather than live values, so the table can be constant and each row gets fresh
    // cells when it runs.
    ValueDesc a, b;
    // Decides whether a failed conversion or a misused array raises an error. "abc" against 10
    // yields 1 either way, but only the strict row expects a message. The unset rows raise theirs
    // even with false here.
    bool strict;
    // The largest difference that still counts as equal for reals: with 0.5, 1 against 1.4 gives 0
    // and 1 against 1.6 gives -1.
    double epsilon;
    // Below, equal and above are -1, 0 and 1, but 1 also stands for pairs that have no order, so
    // swapping the sides need not flip the sign: "a" against undefined is 1 both ways. Undefined
    // against a number, bool, reference or struct gives -2. In rows with an error this is the
    // result of the silent pass.
    int32_t expected;
    // When set, the first pass must throw exactly this text and the silent pass must set
    // g_EvaluationFailed. When null, neither may happen.
    const char* error;  // message raised, or null
};

// Stores the source line of the row itself, which the trace prints on a failure, so rows can be
// added or moved without keeping numbers by hand.
#define ROW(...) CompareRow{__LINE__, __VA_ARGS__}

// Many pairs appear in both orders because the result depends on which side comes first. Some
// values sit on a limit of the type used for comparing. A float has 24 significant bits, so
// 16777217 rounds to 16777216 and the int32 row expects 0. The text "4294967297" is 2^32 + 1:
// against an int32 its low 32 bits leave 1, equal to 1, while against an int64 the full value
// makes 1 the smaller. For two references the type outranks the index, so list 9 comes below map
// 1.
const CompareRow kRows[] = {
    // Unset: an error against most kinds; the others fall to the last rule.
    ROW(Unset(), Unset(), false, kMath, 0, "Cannot compare unset variables"),
    ROW(Unset(), Real(1), false, kMath, 0, "Cannot compare unset variables"),
    ROW(Real(1), Unset(), false, kMath, 0, "Cannot compare unset variables"),
    ROW(Unset(), Arr(&g_ArrayA), false, kMath, 0, "Cannot compare unset variables"),
    ROW(Pointer(KIND_OBJECT, kLow), Unset(), false, kMath, 0, "Cannot compare unset variables"),
    ROW(Unset(), I32(1), false, kMath, 0, "Cannot compare unset variables"),
    ROW(I64(1), Unset(), false, kMath, 0, "Cannot compare unset variables"),
    ROW(Unset(), Bool(1), false, kMath, 0, "Cannot compare unset variables"),
    ROW(Ref(REFTYPE_DS_MAP, 1), Unset(), false, kMath, 0, "Cannot compare unset variables"),
    ROW(Unset(), Str("a"), true, kMath, 1, nullptr),
    ROW(Str("a"), Unset(), true, kMath, 1, nullptr),
    ROW(Unset(), Undef(), true, kMath, 1, nullptr),
    ROW(Undef(), Unset(), true, kMath, 1, nullptr),
    ROW(Unset(), Pointer(KIND_PTR, kLow), true, kMath, 1, nullptr),

    // Real or bool against real or bool.
    ROW(Real(0.1 + 0.2), Real(0.3), false, kDs, 0, nullptr),
    ROW(Real(1), Real(1.00000002), false, kDs, -1, nullptr),
    ROW(Real(1.00000002), Real(1), false, kDs, 1, nullptr),
    ROW(Real(1), Real(1.4), false, 0.5, 0, nullptr),
    ROW(Real(1), Real(1.6), false, 0.5, -1, nullptr),
    ROW(Real(1), Real(1.000001), false, kMath, 0, nullptr),
    ROW(Real(kInf), Real(kInf), false, kDs, 0, nullptr),
    ROW(Real(-kInf), Real(-kInf), false, kDs, 0, nullptr),
    ROW(Real(-kInf), Real(kInf), false, kDs, -1, nullptr),
    ROW(Real(kInf), Real(-kInf), false, kDs, 1, nullptr),
    ROW(Real(kNaN), Real(1), false, kDs, 1, nullptr),
    ROW(Real(1), Real(kNaN), false, kDs, 1, nullptr),
    ROW(Real(kNaN), Real(kNaN), false, kDs, 1, nullptr),
    ROW(Real(kNaN), Real(kInf), false, kDs, 1, nullptr),
    ROW(Real(kNaN), Real(1), false, 0.0, 0, nullptr),  // NaN becomes 2 x epsilon
    ROW(Bool(1), Real(1), false, kMath, 0, nullptr),
    ROW(Real(0.5), Bool(1), false, kMath, -1, nullptr),
    ROW(Bool(1), Bool(0), false, kMath, 1, nullptr),

    // Real against int64, in double precision.
    ROW(Real(5), I64(5), false, kMath, 0, nullptr),
    ROW(I64(5), Real(5.5), false, kMath, -1, nullptr),
    ROW(Real(9007199254740993.0), I64(9007199254740993), false, 0.0, 0, nullptr),
    ROW(Real(kNaN), I64(0), false, kMath, 1, nullptr),
    ROW(I64(0), Real(kNaN), false, kMath, 1, nullptr),
    ROW(I64(0), Real(kInf), false, kMath, -1, nullptr),

    // Real against int32 or reference, in single precision.
    ROW(I32(16777217), Real(16777216.0), false, kMath, 0, nullptr),
    ROW(Real(16777216.0), I32(16777217), false, kMath, 0, nullptr),
    ROW(Real(0.5), I32(1), false, kMath, -1, nullptr),
    ROW(I32(1), Real(0.5), false, kMath, 1, nullptr),
    ROW(Real(1.00000001), I32(1), false, 0.0, 0, nullptr),  // equal as floats
    ROW(Real(5), Ref(REFTYPE_DS_MAP, 5), false, kMath, 0, nullptr),
    ROW(Ref(REFTYPE_DS_MAP, 5), Real(6), false, kMath, -1, nullptr),
    ROW(Ref(REFTYPE_DS_MAP, 0xFFFFFFFFu), Real(-1), false, kMath, 0, nullptr),
    ROW(Real(kNaN), I32(1), false, kMath, 1, nullptr),
    ROW(I32(1), Real(kNaN), false, kMath, 1, nullptr),
    ROW(Real(1e300), I32(1), false, kMath, 1, nullptr),

    // Real against string: the text read as a number.
    ROW(Str("10"), Real(10), false, kDs, 0, nullptr),
    ROW(Real(10), Str("10"), false, kDs, 0, nullptr),
    ROW(Str("9"), Real(10), false, kDs, -1, nullptr),
    ROW(Real(10), Str("9"), false, kDs, 1, nullptr),
    ROW(Str("12abc"), Real(12), true, kMath, 0, nullptr),
    ROW(Str("0b101"), Real(5), true, kMath, 0, nullptr),
    ROW(Str("ref 7"), Real(7), true, kMath, 0, nullptr),
    ROW(Str("inf"), Real(kInf), true, kMath, 0, nullptr),
    ROW(Real(kInf), Str("-inf"), true, kMath, 0, nullptr),  // both infinite: equal
    ROW(Str("nan"), Real(1), true, 0.0, 1, nullptr),
    ROW(Str("abc"), Real(10), false, kDs, 1, nullptr),
    ROW(Str("abc"), Real(10), true, kMath, 1, "unable to convert string \"abc\" to float"),
    ROW(Real(10), Str("abc"), true, kMath, 1, "unable to convert string \"abc\" to float"),
    ROW(NoText(), Real(0), false, kMath, 1, nullptr),
    ROW(Real(0), NoText(), true, kMath, 1, "unable to convert string \"\" to float"),

    // String against string: bytes, unsigned.
    ROW(Str("abc"), Str("abd"), true, kMath, -1, nullptr),
    ROW(Str("b"), Str("a"), true, kMath, 1, nullptr),
    ROW(Str("abc"), Str("abc"), true, kMath, 0, nullptr),
    ROW(Str("ab"), Str("abc"), true, kMath, -1, nullptr),
    ROW(Str("10"), Str("9"), true, kMath, -1, nullptr),
    ROW(Str("\xc3\xa9"), Str("z"), true, kMath, 1, nullptr),
    ROW(Str(""), Str(""), true, kMath, 0, nullptr),
    ROW(NoText(), NoText(), true, kMath, 0, nullptr),
    ROW(NoText(), Str(""), true, kMath, 0, nullptr),
    ROW(Str(""), NoText(), true, kMath, 0, nullptr),
    ROW(NoText(), Str("a"), true, kMath, 1, nullptr),
    ROW(Str("a"), NoText(), true, kMath, 1, nullptr),

    // Int32 or reference against string: 32-bit integers.
    ROW(I32(5), Str("5"), true, kMath, 0, nullptr),
    ROW(Str("0x10"), I32(16), true, kMath, 0, nullptr),
    ROW(I32(3), Str("4"), true, kMath, -1, nullptr),
    ROW(Str("4"), I32(3), true, kMath, 1, nullptr),
    ROW(Str("2.9"), I32(2), true, kMath, 0, nullptr),
    ROW(I32(1), Str("4294967297"), true, kMath, 0, nullptr),  // low 32 bits
    ROW(Ref(REFTYPE_DS_MAP, 5), Str("5"), true, kMath, 0, nullptr),
    ROW(Str("6"), Ref(REFTYPE_DS_MAP, 5), true, kMath, 1, nullptr),
    ROW(I32(1), Str("x"), false, kMath, 1, nullptr),
    ROW(I32(1), Str("x"), true, kMath, 1, "unable to convert string \"x\" to int64"),
    ROW(Str("x"), Ref(REFTYPE_DS_MAP, 5), true, kMath, 1, "unable to convert string \"x\" to int64"),

    // Int64 against string: 64-bit integers.
    ROW(I64(4294967297), Str("4294967297"), true, kMath, 0, nullptr),
    ROW(I64(1), Str("4294967297"), true, kMath, -1, nullptr),
    ROW(Str("0b11"), I64(3), true, kMath, 0, nullptr),
    ROW(Str("4"), I64(3), true, kMath, 1, nullptr),
    ROW(I64(3), Str("q"), false, kMath, 1, nullptr),
    ROW(I64(3), Str("q"), true, kMath, 1, "unable to convert string \"q\" to int64"),

    // Bool against string: the text read as a bool.
    ROW(Bool(1), Str("true"), true, kMath, 0, nullptr),
    ROW(Str("FALSE"), Bool(0), true, kMath, 0, nullptr),
    ROW(Bool(0), Str("0.6"), true, kMath, -1, nullptr),
    ROW(Str("1"), Bool(0), true, kMath, 1, nullptr),
    ROW(Bool(1), Str("maybe"), false, kMath, 1, nullptr),
    ROW(Bool(1), Str("maybe"), true, kMath, 1, "unable to convert string \"maybe\" to bool"),

    // Integer pairs.
    ROW(I32(-1), I32(1), false, kMath, -1, nullptr),
    ROW(I32(INT32_MAX), I32(INT32_MIN), false, kMath, 1, nullptr),
    ROW(I32(7), I32(7), false, kMath, 0, nullptr),
    ROW(I64(INT64_MIN), I64(INT64_MAX), false, kMath, -1, nullptr),
    ROW(I64(5), I64(5), false, kMath, 0, nullptr),
    ROW(Ref(REFTYPE_DS_MAP, 5), Ref(REFTYPE_DS_LIST, 5), false, kMath, 1, nullptr),
    ROW(Ref(REFTYPE_DS_LIST, 9), Ref(REFTYPE_DS_MAP, 1), false, kMath, -1, nullptr),
    ROW(Ref(REFTYPE_DS_MAP, 3), Ref(REFTYPE_DS_MAP, 3), false, kMath, 0, nullptr),
    ROW(I32(5), I64(5), false, kMath, 0, nullptr),
    ROW(I32(-1), I64(0), false, kMath, -1, nullptr),
    ROW(I64(4294967296), I32(0), false, kMath, 1, nullptr),
    ROW(I64(5), Ref(REFTYPE_DS_MAP, 5), false, kMath, 0, nullptr),
    ROW(Ref(REFTYPE_DS_MAP, 5), I64(5), false, kMath, 0, nullptr),
    ROW(I32(1), Bool(1), false, kMath, 0, nullptr),
    ROW(Bool(0), I32(1), false, kMath, -1, nullptr),
    ROW(Ref(REFTYPE_DS_MAP, 1), Bool(1), false, kMath, 0, nullptr),
    ROW(Bool(1.9), Ref(REFTYPE_DS_MAP, 1), false, kMath, 0, nullptr),  // truncated
    ROW(I64(1), Bool(1), false, kMath, 0, nullptr),
    ROW(Bool(1), I64(2), false, kMath, -1, nullptr),
    ROW(I32(5), Ref(REFTYPE_DS_MAP, 5), false, kMath, 1, nullptr),  // not an integer pair
    ROW(Ref(REFTYPE_DS_MAP, 5), I32(5), false, kMath, 1, nullptr),

    // Pointers and structs: by address, higher first.
    ROW(Pointer(KIND_PTR, kLow), Pointer(KIND_PTR, kLow), false, kMath, 0, nullptr),
    ROW(Pointer(KIND_PTR, kLow), Pointer(KIND_PTR, kHigh), false, kMath, 1, nullptr),
    ROW(Pointer(KIND_PTR, kHigh), Pointer(KIND_PTR, kLow), false, kMath, -1, nullptr),
    ROW(Pointer(KIND_OBJECT, kHigh), Pointer(KIND_OBJECT, kHigh), false, kMath, 0, nullptr),
    ROW(Pointer(KIND_OBJECT, kLow), Pointer(KIND_OBJECT, kHigh), false, kMath, 1, nullptr),
    ROW(Pointer(KIND_OBJECT, kHigh), Pointer(KIND_OBJECT, kLow), false, kMath, -1, nullptr),
    ROW(Pointer(KIND_PTR, kLow), Pointer(KIND_OBJECT, kLow), false, kMath, 1, nullptr),

    // Arrays.
    ROW(Arr(&g_ArrayA), Arr(&g_ArrayA), true, kMath, 0, nullptr),
    ROW(Arr(&g_ArrayA), Arr(&g_ArrayB), true, kMath, 1, nullptr),
    ROW(Arr(nullptr), Arr(nullptr), true, kMath, 1, nullptr),
    ROW(Arr(&g_ArrayA), Undef(), true, kMath, 1, nullptr),
    ROW(Undef(), Arr(&g_ArrayA), true, kMath, 1, nullptr),
    ROW(Arr(nullptr), Undef(), true, kMath, 0, nullptr),
    ROW(Undef(), Arr(nullptr), true, kMath, 0, nullptr),
    ROW(Arr(&g_ArrayA), Real(1), false, kMath, 1, nullptr),
    ROW(Arr(&g_ArrayA), Real(1), true, kMath, 1, "Illegal array use"),
    ROW(Real(1), Arr(&g_ArrayA), true, kMath, 1, "Illegal array use"),
    ROW(Pointer(KIND_OBJECT, kLow), Arr(&g_ArrayA), true, kMath, 1, "Illegal array use"),
    ROW(Arr(&g_ArrayA), I32(1), true, kMath, 1, "Illegal array use"),
    ROW(I64(1), Arr(&g_ArrayA), true, kMath, 1, "Illegal array use"),
    ROW(Arr(&g_ArrayA), Bool(1), true, kMath, 1, "Illegal array use"),
    ROW(Ref(REFTYPE_DS_MAP, 1), Arr(&g_ArrayA), true, kMath, 1, "Illegal array use"),
    ROW(Arr(&g_ArrayA), Str("a"), true, kMath, 1, nullptr),
    ROW(Arr(&g_ArrayA), Pointer(KIND_PTR, kLow), true, kMath, 1, nullptr),

    // Undefined.
    ROW(Undef(), Undef(), true, kMath, 0, nullptr),
    ROW(Undef(), Real(0), true, kMath, -2, nullptr),
    ROW(Real(0), Undef(), true, kMath, -2, nullptr),
    ROW(Undef(), I32(0), true, kMath, -2, nullptr),
    ROW(I64(0), Undef(), true, kMath, -2, nullptr),
    ROW(Undef(), Bool(0), true, kMath, -2, nullptr),
    ROW(Ref(REFTYPE_DS_MAP, 0), Undef(), true, kMath, -2, nullptr),
    ROW(Undef(), Pointer(KIND_OBJECT, kLow), true, kMath, -2, nullptr),
    ROW(Undef(), Str(""), true, kMath, 1, nullptr),
    ROW(Str(""), Undef(), true, kMath, 1, nullptr),
    ROW(Undef(), Pointer(KIND_PTR, nullptr), true, kMath, 1, nullptr),

    // Every other pair: -1 when the first is a real, else 1.
    ROW(Real(1), Pointer(KIND_OBJECT, kLow), true, kMath, -1, nullptr),
    ROW(Pointer(KIND_OBJECT, kLow), Real(1), true, kMath, 1, nullptr),
    ROW(Real(1), Pointer(KIND_PTR, kLow), true, kMath, -1, nullptr),
    ROW(Pointer(KIND_PTR, kLow), Real(1), true, kMath, 1, nullptr),
    ROW(Str("a"), Pointer(KIND_OBJECT, kLow), true, kMath, 1, nullptr),
    ROW(Pointer(KIND_OBJECT, kLow), Str("a"), true, kMath, 1, nullptr),
    ROW(Str("a"), Arr(&g_ArrayA), true, kMath, 1, nullptr),
    ROW(Real(1), Other(KIND_VEC3), true, kMath, -1, nullptr),
    ROW(Other(KIND_VEC4), Real(1), true, kMath, 1, nullptr),
    ROW(Other(KIND_NULL), Other(KIND_NULL), true, kMath, 1, nullptr),
    ROW(Real(1), Other(KIND_ITERATOR), true, kMath, -1, nullptr),
    ROW(Other(KIND_ACCESSOR), Other(KIND_ACCESSOR), true, kMath, 1, nullptr),
    ROW(Other(KIND_VEC44), I32(1), true, kMath, 1, nullptr),
    ROW(Real(1), Other(20), true, kMath, -1, nullptr),
    ROW(Other(20), Real(1), true, kMath, 1, nullptr),
};

#undef ROW

// Clears the error flags both before and after a test, so a test that ends halfway through a
// silent pass cannot change how the next one sees errors.
struct CompareFixture : ::testing::Test {
    void SetUp() override {
        Thread_MarkMainThread();
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
    }
    void TearDown() override {
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
        // The precision test leaves 0.5 behind. Without this reset its own first check, which
        // expects 1e-08, would fail when the tests are repeated in one process.
        DS_SetPrecision(1e-08);
    }
};

}  // namespace

TEST_F(CompareFixture, EveryKindPairFollowsItsRule) {
    for (const CompareRow& row : kRows) {
        // Lives until the end of the loop body, so a failure in either pass is reported with its
        // row and both values.
        SCOPED_TRACE("row at line " + std::to_string(row.line) + ": " + Describe(row.a) + " vs " + Describe(row.b));
        // Both passes use the same two cells, so the second also shows that the first comparison,
        // even one that threw, left its operands usable.
        Cell a(row.a), b(row.b);
        if (row.error) {
            try {
                RValue_Compare(&a.v, &b.v, row.strict, row.epsilon);
                // Reached only when the call returned instead of throwing. It records the failure
                // without ending the test, so the remaining rows still run.
                ADD_FAILURE() << "no error raised";
            } catch (const QBZKCException& e) {
                // The whole text is compared, including the quoted string that could not be
                // converted, such as "abc" or the empty text of a string without any.
                EXPECT_STREQ(e.Message(), row.error);
            }
        } else {
            EXPECT_EQ(RValue_Compare(&a.v, &b.v, row.strict, row.epsilon), row.expected);
        }
        // Where the error reporter returns, the routine gives its stated result.
        g_SilentErrors = 1;
        // Cleared after the first pass, so that the check below sees only what the silent
        // comparison did.
        g_EvaluationFailed = 0;
        // Rows with an error must now return too. Strict "abc" against 10 threw a moment ago; here
        // it gives 1, and an unset value against 1 gives 0.
        EXPECT_EQ(RValue_Compare(&a.v, &b.v, row.strict, row.epsilon), row.expected);
        // Checked in both directions: a row without a message must leave the flag at 0, even when
        // its text cannot be read as a number, as with "abc" against 10 when not strict.
        EXPECT_EQ(g_EvaluationFailed != 0, row.error != nullptr);
        // Must go back to 0 before the next row, whose first pass expects errors to be thrown.
        g_SilentErrors = 0;
    }
}

TEST_F(CompareFixture, OnlyTheLow24BitsOfTheKindWordCount) {
    Cell a(Real(2)), b(Str("2"));
    // Bit 31 here and bit 24 on the other side are the two ends of the part of the kind word that
    // has to be ignored.
    a.v.kind |= 0x80000000u;
    a.v.flags = 0xFFFFFFFFu;
    b.v.kind |= 0x01000000u;
    // The result 0 needs the pair to be taken as a real and a string, with the text "2" read as
    // the number 2.
    EXPECT_EQ(RValue_Compare(&a.v, &b.v, true, kMath), 0);
    b.v.kind = KIND_STRING;  // the string is released as a string
}

TEST_F(CompareFixture, PrecisionStartsTinyAndTakesTheMagnitude) {
    // An exact comparison is fine here, since the value is expected to come from the same literal
    // and not from a calculation.
    EXPECT_EQ(DS_Precision, 1e-08);
    DS_SetPrecision(-0.5);
    EXPECT_EQ(DS_Precision, 0.5);
    Cell one(Real(1)), near(Real(1.4)), far(Real(1.6));
    // The stored value serves as epsilon: 1.4 is 0.4 away from 1 and within 0.5, while 1.6 is 0.6
    // away and so counts as larger.
    EXPECT_EQ(RValue_Compare(&one.v, &near.v, false, DS_Precision), 0);
    EXPECT_EQ(RValue_Compare(&one.v, &far.v, false, DS_Precision), -1);
}
