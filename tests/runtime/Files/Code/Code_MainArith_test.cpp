/*
 * Checks the arithmetic and comparison functions on RValue against tables of operands, expected
 * results and expected error messages. The table tests go through ArithFixture::Twice: a row with
 * an error must raise it in a normal run, and each row must also finish in a run with
 * g_SilentErrors set, giving the listed result and a matching g_EvaluationFailed. Each run builds
 * its own Cell objects from the row, since an operation may overwrite them, and Matches compares
 * kind and payload. The last tests cover the epsilon, post-increment and string ownership step by
 * step.
 */
#include "Code/Code_MainArith.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Code/Code_Function.h"
#include "support/TestValues.h"
#include "MainThread.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>

using namespace testvalues;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Kind and payload match (NaN matches NaN).
::testing::AssertionResult Matches(const RValue& got, const ValueDesc& want) {
    // The description is turned into a real value first, so both sides are read through the same
    // accessors. Kinds that the switch does not list, such as undefined, match on kind alone.
    Cell expected(want);
    const RValue& w = expected.v;
    bool same = KindOf(got) == KindOf(w);
    if (same) {
        switch (KindOf(w)) {
        case KIND_NUMBER:
        case KIND_BOOL:
            // Doubles are compared exactly, without g_MathEpsilon, so a rounding difference fails
            // and infinities must agree in sign. NaN needs its own test because it is unequal to
            // itself.
            same = (std::isnan(got.val) && std::isnan(w.val)) || got.val == w.val;
            break;
        case KIND_INT32: same = got.v32 == w.v32; break;
        case KIND_INT64:
        case KIND_REF: same = got.v64 == w.v64; break;
        case KIND_STRING: {
            const char* a = TextOf(got);
            const char* b = TextOf(w);
            // A string without text is not the same as an empty one: two null texts match, null
            // against "" does not. The null checks also keep std::string from being built from a
            // null pointer.
            same = (!a && !b) || (a && b && std::string(a) == b);
            break;
        }
        case KIND_PTR: same = got.ptr == w.ptr; break;
        default: break;
        }
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Describe(got) << ", want " << Describe(w);
}

struct ArithFixture : ::testing::Test {
    void SetUp() override {
        Thread_MarkMainThread();
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
    }
    void TearDown() override {
        // An exception that escapes the silenced run skips the reset at the end of Twice, and one
        // test raises the epsilon to 0.5, so the globals are put back here for the tests that
        // follow.
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
        g_MathEpsilon = 0.00001;
    }

    // Runs `call` once normally and once with errors silenced. With an error
    // the normal run must raise it; the silenced run must finish with the
    // stated result and flag the failure.
    template <typename Call>
    void Twice(const char* error, Call call) {
        // The argument tells `call` whether the operation is expected to finish (true) or to raise
        // (false). As `call` runs two times, it must create its operands anew on each run; a row
        // without an error gets true both times.
        if (error) {
            try {
                call(false);
                // This failure is not fatal, so the silenced run still follows. An exception of
                // another type is not caught here and ends the test.
                ADD_FAILURE() << "no error raised";
            } catch (const QBZKCException& e) {
                EXPECT_STREQ(e.Message(), error);
            }
        } else {
            call(true);
        }
        g_SilentErrors = 1;
        g_EvaluationFailed = 0;
        call(true);
        EXPECT_EQ(g_EvaluationFailed != 0, error != nullptr) << "failure flag";
        g_SilentErrors = 0;
    }
};

// ---------------------------------------------------------------------------
// Compound assignments: one row per kind pair.

using AssignFn = RValue* (*)(RValue*, const RValue*);

struct AssignRow {
    // Table rows have no names, so the trace of a failing check prints this source line to
    // identify the row.
    int line;
    ValueDesc target, right, result;
    const char* error;  // raised; `result` is then what a silenced run leaves
};
// __LINE__ expands where the row is written, so an entry records its own position. The name ROW is
// defined again for each row type below, hence the #undef after each group of tables.
#define ROW(...) AssignRow{__LINE__, __VA_ARGS__}

// The left kind decides how += reads the right side. A number parses a string, so 5 += "3" gives
// 8, while a string accepts another string and rejects numbers. A bool keeps its kind and can hold
// 2. An int32 widens to int64 or number to match the right side, yet takes strings, bools and
// references as int32. Overflow wraps: INT32_MAX + 1 gives INT32_MIN. For int64, "0x10" is read as
// hexadecimal, so 3 + 16 = 19.
const AssignRow kAddRows[] = {
    ROW(Real(5), Real(3), Real(8), nullptr),
    ROW(Real(5), Str("3"), Real(8), nullptr),
    ROW(Real(5), I32(2), Real(7), nullptr),
    ROW(Real(5), I64(2), Real(7), nullptr),
    ROW(Bool(1), Real(1), Bool(2), nullptr),
    ROW(Bool(1), Bool(1), Bool(2), nullptr),
    ROW(Real(5), Str("abc"), Real(5), "unable to convert string \"abc\" to number"),
    ROW(Real(5), Undef(), Real(5), "REAL argument incorrect type undefined"),
    ROW(Str("ab"), Str("cd"), Str("abcd"), nullptr),
    ROW(Str("ab"), NoText(), Str("ab"), nullptr),
    ROW(NoText(), Str("cd"), Str("cd"), nullptr),
    ROW(NoText(), NoText(), NoText(), nullptr),
    ROW(NoText(), Str(""), Str(""), nullptr),
    ROW(Str("5"), Real(3), Str("5"), "unable to add a number to string"),
    ROW(Str("5"), I32(3), Str("5"), "unable to add a number to string"),
    ROW(I32(3), I64(4), I64(7), nullptr),
    ROW(I32(-1), I64(INT64_MAX), I64(INT64_MAX - 1), nullptr),
    ROW(I32(3), Real(0.5), Real(3.5), nullptr),
    ROW(I32(INT32_MAX), I32(1), I32(INT32_MIN), nullptr),
    ROW(I32(3), Str("4"), I32(7), nullptr),
    ROW(I32(3), Bool(1), I32(4), nullptr),
    ROW(I32(3), Ref(REFTYPE_DS_MAP, 2), I32(5), nullptr),
    ROW(I32(3), Undef(), I32(3), "I32 argument is undefined"),
    ROW(I64(3), Real(0.5), Real(3.5), nullptr),
    ROW(I64(INT64_MAX), I32(1), I64(INT64_MIN), nullptr),
    ROW(I64(3), Str("0x10"), I64(19), nullptr),
    ROW(I64(3), Bool(1), I64(4), nullptr),
    ROW(Undef(), Real(1), Undef(), "invalid type for += lhs=undefined (type=5), rhs=1 (type=0)"),
    ROW(Pointer(KIND_PTR, nullptr), I32(2), Pointer(KIND_PTR, nullptr),
        "invalid type for += lhs=null (type=3), rhs=2 (type=7)"),
    ROW(Other(KIND_NULL), Str("x"), Other(KIND_NULL), "invalid type for += lhs= (type=12), rhs=x (type=1)"),
};

// Unlike +=, a string on the left is converted and the target becomes a number: "5" -= 3 gives 2.
// A string without text counts as 0, so subtracting 1 gives -1. Text that cannot be parsed raises
// an error, and a silenced run carries on with 0, which is why "x" -= 1 ends as -1 instead of the
// old target. Integers wrap below their minimum.
const AssignRow kSubRows[] = {
    ROW(Real(5), Real(3), Real(2), nullptr),
    ROW(Bool(1), Real(1), Bool(0), nullptr),
    ROW(Real(5), Str("2"), Real(3), nullptr),
    ROW(Str("5"), Real(3), Real(2), nullptr),
    ROW(Str("5"), Str("2"), Real(3), nullptr),
    ROW(Str("5"), I32(1), Real(4), nullptr),
    ROW(NoText(), Real(1), Real(-1), nullptr),
    ROW(Str("x"), Real(1), Real(-1), "unable to convert string \"x\" to number"),
    ROW(I32(INT32_MIN), I32(1), I32(INT32_MAX), nullptr),
    ROW(I32(3), I64(4), I64(-1), nullptr),
    ROW(I32(3), Real(0.5), Real(2.5), nullptr),
    ROW(I32(3), Str("1"), I32(2), nullptr),
    ROW(I64(3), Real(0.5), Real(2.5), nullptr),
    ROW(I64(3), I32(4), I64(-1), nullptr),
    ROW(I64(INT64_MIN), I64(1), I64(INT64_MAX), nullptr),
    ROW(Other(KIND_NULL), Real(1), Other(KIND_NULL), "invalid type for -= lhs= (type=12), rhs=1 (type=0)"),
};

// A number times a string repeats the string. The count is truncated, so 2.9 gives two copies, and
// a zero or negative count gives an empty string. Order matters: a string on the left is rejected.
// Integers wrap: 65536 * 65536 is 2^32, whose low 32 bits are 0, and INT64_MAX * 2 gives -2. An
// int32 times a bool becomes a number, whereas += keeps the int32.
const AssignRow kMulRows[] = {
    ROW(Real(3), Str("ab"), Str("ababab"), nullptr),
    ROW(Real(2.9), Str("ab"), Str("abab"), nullptr),
    ROW(Real(0), Str("ab"), Str(""), nullptr),
    ROW(Real(-2), Str("ab"), Str(""), nullptr),
    ROW(Real(3), NoText(), Str(""), nullptr),
    ROW(Bool(1), Str("ab"), Str("ab"), nullptr),
    ROW(I32(2), Str("xy"), Str("xyxy"), nullptr),
    ROW(I64(2), Str("a"), Str("aa"), nullptr),
    ROW(Real(3), Real(2), Real(6), nullptr),
    ROW(Bool(1), Real(3), Bool(3), nullptr),
    ROW(Real(3), I32(2), Real(6), nullptr),
    ROW(I32(65536), I32(65536), I32(0), nullptr),
    ROW(I32(3), I32(-4), I32(-12), nullptr),
    ROW(I32(3), I64(4), I64(12), nullptr),
    ROW(I32(3), Real(0.5), Real(1.5), nullptr),
    ROW(I32(3), Bool(1), Real(3), nullptr),
    ROW(I64(3), I64(4), I64(12), nullptr),
    ROW(I64(3), I32(-4), I64(-12), nullptr),
    ROW(I64(3), Real(0.5), Real(1.5), nullptr),
    ROW(I64(INT64_MAX), I64(2), I64(-2), nullptr),
    ROW(Str("ab"), Real(3), Str("ab"), "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)"),
    ROW(Str("ab"), Str("c"), Str("ab"), "invalid type for *= lhs=ab (type=1), rhs=c (type=1)"),
    ROW(Undef(), Str("a"), Undef(), "invalid type for *= lhs=undefined (type=5), rhs=a (type=1)"),
    ROW(Undef(), Real(2), Undef(), "invalid type for *= lhs=undefined (type=5), rhs=2 (type=0)"),
};

// With a number on either side, zero is a legal divisor and gives infinity or NaN. Between
// integers the quotient is cut toward zero, so -7 / 2 is -3, and a zero divisor raises an error; a
// silenced run then leaves 0 in the wider kind, int64 for int32 7 over int64 0. INT32_MIN / -1 has
// no int32 result and is undefined as a plain C++ expression, so its row pins the wrapped value
// INT32_MIN.
const AssignRow kDivRows[] = {
    ROW(Real(1), Real(0), Real(kInf), nullptr),
    ROW(Real(-1), Real(0), Real(-kInf), nullptr),
    ROW(Real(0), Real(0), Real(kNaN), nullptr),
    ROW(Real(7), Real(2), Real(3.5), nullptr),
    ROW(Bool(1), Real(2), Bool(0.5), nullptr),
    ROW(Real(7), I32(2), Real(3.5), nullptr),
    ROW(Real(6), Str("3"), Real(2), nullptr),
    ROW(Real(1), Pointer(KIND_PTR, nullptr), Real(1), "invalid type for /= lhs=1 (type=0), rhs=null (type=3)"),
    ROW(Str("7"), Real(2), Real(3.5), nullptr),
    ROW(Str("7"), Str("2"), Real(3.5), nullptr),
    ROW(I32(7), I32(2), I32(3), nullptr),
    ROW(I32(-7), I32(2), I32(-3), nullptr),
    ROW(I32(INT32_MIN), I32(-1), I32(INT32_MIN), nullptr),
    ROW(I32(7), I32(0), I32(0), "divide by zero"),
    ROW(I32(7), I64(2), I64(3), nullptr),
    ROW(I32(7), I64(0), I64(0), "divide by zero"),
    ROW(I32(7), Real(2), Real(3.5), nullptr),
    ROW(I32(7), Bool(1), Real(7), nullptr),
    ROW(I32(1), Real(0), Real(kInf), nullptr),
    ROW(I64(7), I64(2), I64(3), nullptr),
    ROW(I64(INT64_MIN), I64(-1), I64(INT64_MIN), nullptr),
    ROW(I64(7), I32(-2), I64(-3), nullptr),
    ROW(I64(7), I32(0), I64(0), "divide by zero"),
    ROW(I64(7), Real(2), Real(3.5), nullptr),
    ROW(I64(7), Pointer(KIND_PTR, nullptr), I64(7), "invalid type for /= lhs=7 (type=10), rhs=null (type=3)"),
    ROW(Undef(), Real(1), Undef(), "invalid type for /= lhs=undefined (type=5), rhs=1 (type=0)"),
};

// The remainder takes the sign of the left side: -7 % 3 is -1. Zero works the other way round from
// division: an integer zero leaves the left value without an error (7 % 0 is 7, widened if the
// right side is int64), whereas a number zero raises an error and gives NaN when silenced. A bool
// on the right follows the number rule, so int64 7 % false is NaN. INT32_MIN % -1 must give 0,
// though plain C++ leaves it undefined.
const AssignRow kModRows[] = {
    ROW(Real(7), Real(3), Real(1), nullptr),
    ROW(Real(-7), Real(3), Real(-1), nullptr),
    ROW(Real(7.5), Real(2), Real(1.5), nullptr),
    ROW(Bool(1), Real(2), Bool(1), nullptr),
    ROW(Real(7), Str("4"), Real(3), nullptr),
    ROW(Real(5), Real(0), Real(kNaN), "unable to mod by 0"),
    ROW(Real(5), Pointer(KIND_PTR, nullptr), Real(5), "invalid type for %= lhs=5 (type=0), rhs=null (type=3)"),
    ROW(Str("7"), Real(4), Real(3), nullptr),
    ROW(Str("7"), Real(0), Real(kNaN), "unable to mod by 0"),
    ROW(I32(-7), I32(2), I32(-1), nullptr),
    ROW(I32(7), I32(0), I32(7), nullptr),
    ROW(I32(7), I32(-1), I32(0), nullptr),
    ROW(I32(INT32_MIN), I32(-1), I32(0), nullptr),
    ROW(I32(7), I64(4), I64(3), nullptr),
    ROW(I32(7), I64(0), I64(7), nullptr),
    ROW(I32(7), I64(-1), I64(0), nullptr),
    ROW(I32(7), Real(2.5), Real(2), nullptr),
    ROW(I32(7), Real(0), Real(kNaN), "unable to mod by 0"),
    ROW(I32(7), Pointer(KIND_PTR, nullptr), I32(7), "invalid type for %= lhs=7 (type=7), rhs=null (type=3)"),
    ROW(I64(-7), I64(2), I64(-1), nullptr),
    ROW(I64(7), I32(4), I64(3), nullptr),
    ROW(I64(7), I32(0), I64(7), nullptr),
    ROW(I64(INT64_MIN), I64(-1), I64(0), nullptr),
    ROW(I64(7), Real(2.5), Real(2), nullptr),
    ROW(I64(7), Bool(0), Real(kNaN), "unable to mod by 0"),
    ROW(I64(7), Pointer(KIND_PTR, nullptr), I64(7), "invalid type for %= lhs=7 (type=10), rhs=null (type=3)"),
    ROW(Undef(), Real(1), Undef(), "invalid type for %= lhs=undefined (type=5), rhs=1 (type=0)"),
};

#undef ROW

}  // namespace

TEST_F(ArithFixture, CompoundAssignmentsFollowTheirKindTables) {
    // The five functions share one signature, so a single loop can run them. The count is stored
    // beside the pointer because a bare row pointer no longer knows the length of its table.
    const struct {
        const char* name;
        AssignFn assign;
        const AssignRow* rows;
        size_t count;
    } tables[] = {
        {"+=", RValue_AddAssign, kAddRows, std::size(kAddRows)},
        {"-=", RValue_SubAssign, kSubRows, std::size(kSubRows)},
        {"*=", RValue_MulAssign, kMulRows, std::size(kMulRows)},
        {"/=", RValue_DivAssign, kDivRows, std::size(kDivRows)},
        {"%=", RValue_ModAssign, kModRows, std::size(kModRows)},
    };
    for (const auto& table : tables) {
        for (size_t i = 0; i < table.count; ++i) {
            const AssignRow& row = table.rows[i];
            SCOPED_TRACE(std::string(table.name) + " row at line " + std::to_string(row.line) + ": " +
                         Describe(row.target) + " with " + Describe(row.right));
            Twice(row.error, [&](bool finishes) {
                Cell target(row.target), right(row.right);
                if (finishes) {
                    EXPECT_EQ(table.assign(&target.v, &right.v), &target.v);
                    EXPECT_TRUE(Matches(target.v, row.result));
                } else {
                    // In the raising run the target has to hold its old value at the moment of the
                    // throw. The rethrow passes the exception on to Twice, which checks the
                    // message. For "x" -= 1 the target is still "x" here, though the silenced run
                    // ends with -1.
                    try {
                        table.assign(&target.v, &right.v);
                    } catch (...) {
                        EXPECT_TRUE(Matches(target.v, row.target)) << "target changed by a failing operation";
                        throw;
                    }
                }
                EXPECT_TRUE(Matches(right.v, row.right)) << "right value changed";
            });
        }
    }
}

TEST_F(ArithFixture, ValueFormsWorkOnACopyOfTheLeftValue) {
    const struct {
        RValue (*op)(const RValue*, const RValue*);
        ValueDesc left, right, result;
        const char* error;
    } rows[] = {
        {RValue_Add, Str("ab"), Str("cd"), Str("abcd"), nullptr},
        {RValue_Add, Str("ab"), NoText(), Str("ab"), nullptr},
        {RValue_Add, NoText(), Str("cd"), Str("cd"), nullptr},
        {RValue_Add, NoText(), NoText(), NoText(), nullptr},
        {RValue_Add, Str(""), Str(""), Str(""), nullptr},
        {RValue_Add, Str("ab"), Real(1), Str("ab"), "unable to add a number to string"},
        {RValue_Sub, Str("5"), Real(1), Real(4), nullptr},
        {RValue_Mul, Real(2), Str("ab"), Str("abab"), nullptr},
        {RValue_Div, I32(7), I32(2), I32(3), nullptr},
        {RValue_Div, I32(7), I32(0), I32(0), "divide by zero"},
        {RValue_Mod, I32(-7), I32(2), I32(-1), nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Describe(row.left) + " with " + Describe(row.right));
        // The flag can be ignored: when the operation raises, the exception leaves before the
        // checks, so they run on finished results.
        Twice(row.error, [&](bool) {
            Cell left(row.left), right(row.right);
            {
                // The inner block ends the life of the result before the reference count is read.
                // A result such as "ab" plus a string without text may share the left string,
                // which would keep the count above 1 while the result exists.
                Cell result(Undef());
                result.v = row.op(&left.v, &right.v);
                EXPECT_TRUE(Matches(result.v, row.result));
                EXPECT_TRUE(Matches(left.v, row.left)) << "left value changed";
            }
            // Once the result is gone the left string holds the only reference.
            if (KindOf(left.v) == KIND_STRING) {
                EXPECT_EQ(left.v.pRefString->m_refCount, 1);
            }
        });
    }
}

namespace {

// Forms with a constant, as calls producing a new value.
struct ConstantRow {
    int line;
    const char* name;
    RValue (*call)(const RValue*);
    ValueDesc value, result;
    const char* error;
};
// The expression in a row has to call its operand v, the parameter of the generated lambda. The
// lambda captures nothing, which is what lets it convert to the plain function pointer in the row,
// so constants are written into the call itself.
#define ROW(name, expr, ...) ConstantRow{__LINE__, name, [](const RValue* v) { return expr; }, __VA_ARGS__}

// The form decides the kind of the constant. AddInt keeps an int32, while SubInt, MulInt and
// ModInt treat the constant as a number, so int32 5 minus 1 is the number 4; SubInt64 turns the
// same 5 into int64 4. AddFloat widens 0.1f to double, hence the expected sum is built from the
// cast and not from 0.1. The side matters too: "5" plus 1 raises an error, but IntAdd(3, "5") has
// a number on the left and gives 8.
const ConstantRow kConstantRows[] = {
    ROW("AddInt", RValue_AddInt(v, 1), I32(INT32_MAX), I32(INT32_MIN), nullptr),
    ROW("AddInt", RValue_AddInt(v, 1), Real(1.5), Real(2.5), nullptr),
    ROW("AddInt", RValue_AddInt(v, -1), I64(1), I64(0), nullptr),
    ROW("AddInt", RValue_AddInt(v, 1), Bool(1), Bool(2), nullptr),
    ROW("AddInt", RValue_AddInt(v, 1), Str("5"), Str("5"), "unable to add a number to string"),
    ROW("AddInt", RValue_AddInt(v, 1), Undef(), Undef(), "invalid type for += lhs=undefined (type=5), rhs=1 (type=0)"),
    ROW("AddReal", RValue_AddReal(v, 0.5), I32(1), Real(1.5), nullptr),
    ROW("AddReal", RValue_AddReal(v, 0.5), I64(1), Real(1.5), nullptr),
    ROW("AddReal", RValue_AddReal(v, 0.5), Bool(1), Bool(1.5), nullptr),
    ROW("AddReal", RValue_AddReal(v, 0.5), Str("5"), Str("5"), "unable to add a number to string"),
    ROW("AddReal", RValue_AddReal(v, 0.5), Undef(), Undef(),
        "invalid type for += lhs=undefined (type=5), rhs=0.50 (type=0)"),
    ROW("AddFloat", RValue_AddFloat(v, 0.1f), Real(1), Real(1.0 + static_cast<double>(0.1f)), nullptr),
    ROW("AddFloat", RValue_AddFloat(v, 0.5f), I32(1), Real(1.5), nullptr),
    ROW("SubInt", RValue_SubInt(v, 1), I32(5), Real(4), nullptr),
    ROW("SubInt", RValue_SubInt(v, 1), Str("5"), Real(4), nullptr),
    ROW("SubReal", RValue_SubReal(v, 0.5), I64(5), Real(4.5), nullptr),
    ROW("SubInt64", RValue_SubInt64(v, 1), I32(5), I64(4), nullptr),
    ROW("SubInt64", RValue_SubInt64(v, 1), Real(5), Real(4), nullptr),
    ROW("MulInt", RValue_MulInt(v, 2), I32(5), Real(10), nullptr),
    ROW("MulReal", RValue_MulReal(v, 1.5), Real(2), Real(3), nullptr),
    ROW("DivReal", RValue_DivReal(v, 2.0), I32(7), Real(3.5), nullptr),
    ROW("DivReal", RValue_DivReal(v, 0.0), Real(1), Real(kInf), nullptr),
    ROW("ModInt", RValue_ModInt(v, 4), I32(7), Real(3), nullptr),
    ROW("ModInt", RValue_ModInt(v, 0), Real(5), Real(kNaN), "unable to mod by 0"),
    ROW("IntAdd", RValue_IntAdd(3, v), Str("5"), Real(8), nullptr),
    ROW("IntAdd", RValue_IntAdd(3, v), I32(4), Real(7), nullptr),
    ROW("IntAdd", RValue_IntAdd(3, v), Undef(), Real(3), "REAL argument incorrect type undefined"),
    ROW("RealAdd", RValue_RealAdd(0.5, v), I64(1), Real(1.5), nullptr),
    ROW("Int64Add", RValue_Int64Add(3, v), I32(4), I64(7), nullptr),
    ROW("Int64Add", RValue_Int64Add(3, v), Real(0.5), Real(3.5), nullptr),
    ROW("IntSub", RValue_IntSub(10, v), Str("4"), Real(6), nullptr),
    ROW("RealSub", RValue_RealSub(1.0, v), I32(3), Real(-2), nullptr),
    ROW("IntMul", RValue_IntMul(3, v), Str("ab"), Str("ababab"), nullptr),
    ROW("RealMul", RValue_RealMul(2.0, v), Real(4), Real(8), nullptr),
    ROW("RealDiv", RValue_RealDiv(1.0, v), I32(4), Real(0.25), nullptr),
    ROW("RealDiv", RValue_RealDiv(1.0, v), Real(0), Real(kInf), nullptr),
};

#undef ROW

// In-place forms with a constant, increments and decrements.
struct InPlaceRow {
    int line;
    const char* name;
    void (*call)(RValue*);
    ValueDesc value, result;
    const char* error;
};
#define ROW(name, stmt, ...) InPlaceRow{__LINE__, name, [](RValue* v) { stmt; }, __VA_ARGS__}

// Lies above the low 32 bits, so a path that cut an int64 to 32 bits would lose it and fail the
// row.
constexpr int64_t kHigh = int64_t{1} << 40;

// On an int32, AddAssignInt64 uses the low 32 bits of the constant: (1 << 32) | 2 adds 2 and gives
// 3. OrAssignInt truncates a number toward zero first, so 5.7 becomes 5 and 5 | 2 is 7; on an
// int64 the constant is sign-extended, so -1 sets all 64 bits. A bool becomes a number under
// Increment but stays a bool under Decrement. Both parse strings, and a silenced run counts an
// unparsable "x" as 0, so it increments to 1.
const InPlaceRow kInPlaceRows[] = {
    ROW("AddAssignInt", RValue_AddAssignInt(v, 2), Real(1), Real(3), nullptr),
    ROW("AddAssignInt", RValue_AddAssignInt(v, -1), I64(0), I64(-1), nullptr),
    ROW("AddAssignReal", RValue_AddAssignReal(v, 0.25), I32(1), Real(1.25), nullptr),
    ROW("AddAssignReal", RValue_AddAssignReal(v, 0.25), Bool(1), Bool(1.25), nullptr),
    ROW("AddAssignInt64", RValue_AddAssignInt64(v, (int64_t{1} << 32) | 2), I32(1), I32(3), nullptr),
    ROW("AddAssignInt64", RValue_AddAssignInt64(v, kHigh), I64(1), I64(kHigh + 1), nullptr),
    ROW("AddAssignInt64", RValue_AddAssignInt64(v, 2), Real(1), Real(3), nullptr),
    ROW("AddAssignInt64", RValue_AddAssignInt64(v, 2), Str("1"), Str("1"), "unable to add a number to string"),
    ROW("AddAssignInt64", RValue_AddAssignInt64(v, 5), Undef(), Undef(),
        "invalid type for += lhs=undefined (type=5), rhs=5 (type=10)"),
    ROW("OrAssignInt", RValue_OrAssignInt(v, 2), Real(5.7), Real(7), nullptr),
    ROW("OrAssignInt", RValue_OrAssignInt(v, 0), Real(-1.5), Real(-1), nullptr),
    ROW("OrAssignInt", RValue_OrAssignInt(v, 2), Bool(1), Bool(3), nullptr),
    ROW("OrAssignInt", RValue_OrAssignInt(v, 1), I32(4), I32(5), nullptr),
    ROW("OrAssignInt", RValue_OrAssignInt(v, -1), I64(kHigh), I64(-1), nullptr),
    ROW("OrAssignInt", RValue_OrAssignInt(v, 1), I64(kHigh), I64(kHigh | 1), nullptr),
    ROW("OrAssignInt", RValue_OrAssignInt(v, 1), Str("1"), Str("1"), "invalid type for |= lhs=1 (type=1), rhs=1 (type=0)"),
    ROW("Increment", RValue_Increment(v), Real(1), Real(2), nullptr),
    ROW("Increment", RValue_Increment(v), Bool(1), Real(2), nullptr),
    ROW("Increment", RValue_Increment(v), Str("4"), Real(5), nullptr),
    ROW("Increment", RValue_Increment(v), NoText(), Real(1), nullptr),
    ROW("Increment", RValue_Increment(v), Str("x"), Real(1), "unable to convert string \"x\" to number"),
    ROW("Increment", RValue_Increment(v), I32(INT32_MAX), I32(INT32_MIN), nullptr),
    ROW("Increment", RValue_Increment(v), I64(INT64_MAX), I64(INT64_MIN), nullptr),
    ROW("Increment", RValue_Increment(v), Undef(), Undef(),
        "invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)"),
    ROW("Increment", RValue_Increment(v), Unset(), Unset(), "STRING argument is unset"),
    ROW("Decrement", RValue_Decrement(v), Real(1), Real(0), nullptr),
    ROW("Decrement", RValue_Decrement(v), Bool(1), Bool(0), nullptr),
    ROW("Decrement", RValue_Decrement(v), Str("4"), Real(3), nullptr),
    ROW("Decrement", RValue_Decrement(v), I32(INT32_MIN), I32(INT32_MAX), nullptr),
    ROW("Decrement", RValue_Decrement(v), I64(0), I64(-1), nullptr),
    ROW("Decrement", RValue_Decrement(v), Other(KIND_NULL), Other(KIND_NULL),
        "invalid type for -- lhs= (type=12), rhs= (type=12)"),
};

#undef ROW

// Comparisons with a constant.
struct CompareRow {
    int line;
    const char* name;
    bool (*call)(const RValue*);
    ValueDesc value;
    bool result;
    const char* error;
};
#define ROW(name, expr, ...) CompareRow{__LINE__, name, [](const RValue* v) { return expr; }, __VA_ARGS__}

// The default epsilon of 0.00001 decides the close cases: 3.000001 equals 3 but 3.0001 does not,
// and 1.000001 is not greater than 1 while 1.00002 is. Undefined gives false in all its rows, even
// for less-or-equal against 0. In the equality rows an unparsable string or an array is simply
// unequal, but ordering them raises an error; silenced, "b" > 0 reports true and the array reports
// false.
const CompareRow kCompareRows[] = {
    ROW("EqualsInt", RValue_EqualsInt(v, 3), Real(3.000001), true, nullptr),
    ROW("EqualsInt", RValue_EqualsInt(v, 3), Real(3.0001), false, nullptr),
    ROW("EqualsInt", RValue_EqualsInt(v, 3), I32(3), true, nullptr),
    ROW("EqualsInt", RValue_EqualsInt(v, 3), Str("3"), true, nullptr),
    ROW("EqualsInt", RValue_EqualsInt(v, 3), Str("x"), false, nullptr),
    ROW("EqualsInt", RValue_EqualsInt(v, 0), Undef(), false, nullptr),
    ROW("EqualsInt", RValue_EqualsInt(v, 1), Arr(&g_ArrayA), false, nullptr),
    ROW("EqualsInt64", RValue_EqualsInt64(v, 5), Ref(REFTYPE_DS_MAP, 5), true, nullptr),
    ROW("EqualsInt64", RValue_EqualsInt64(v, kHigh), I64(kHigh), true, nullptr),
    ROW("EqualsInt64", RValue_EqualsInt64(v, kHigh), I64(kHigh + 1), false, nullptr),
    ROW("LessInt", RValue_LessInt(v, 0), Undef(), false, nullptr),
    ROW("LessInt", RValue_LessInt(v, 0), Real(-0.000001), false, nullptr),
    ROW("LessInt", RValue_LessInt(v, 0), Real(-0.1), true, nullptr),
    ROW("LessInt", RValue_LessInt(v, 1), Arr(&g_ArrayA), false, "Illegal array use"),
    ROW("LessReal", RValue_LessReal(v, 0.6), Real(0.5), true, nullptr),
    ROW("LessReal", RValue_LessReal(v, 0.6), Undef(), false, nullptr),
    ROW("LessInt64", RValue_LessInt64(v, 0), I64(-1), true, nullptr),
    ROW("LessInt64", RValue_LessInt64(v, 0), Undef(), false, nullptr),
    ROW("LessEqualInt", RValue_LessEqualInt(v, 1), Real(1.000001), true, nullptr),
    ROW("LessEqualInt", RValue_LessEqualInt(v, 0), Undef(), false, nullptr),
    ROW("LessEqualReal", RValue_LessEqualReal(v, 1.5), Real(2), false, nullptr),
    ROW("LessEqualReal", RValue_LessEqualReal(v, 1.5), Str("1.5"), true, nullptr),
    ROW("GreaterInt", RValue_GreaterInt(v, 1), Real(1.00002), true, nullptr),
    ROW("GreaterInt", RValue_GreaterInt(v, 1), Real(1.000001), false, nullptr),
    ROW("GreaterInt", RValue_GreaterInt(v, 0), Undef(), false, nullptr),
    ROW("GreaterInt", RValue_GreaterInt(v, 0), Str("b"), true, "unable to convert string \"b\" to float"),
    ROW("GreaterEqualInt", RValue_GreaterEqualInt(v, 1), Real(1), true, nullptr),
    ROW("GreaterEqualInt", RValue_GreaterEqualInt(v, 0), Undef(), false, nullptr),
    ROW("GreaterEqualReal", RValue_GreaterEqualReal(v, 1.0), Real(0.9999), false, nullptr),
    ROW("GreaterEqualReal", RValue_GreaterEqualReal(v, 1.0), Bool(1), true, nullptr),
    ROW("GreaterEqualInt64", RValue_GreaterEqualInt64(v, 5), I64(5), true, nullptr),
    ROW("GreaterEqualInt64", RValue_GreaterEqualInt64(v, 5), I32(4), false, nullptr),
};

#undef ROW

}  // namespace

TEST_F(ArithFixture, ConstantFormsTurnTheConstantIntoAValueFirst) {
    for (const ConstantRow& row : kConstantRows) {
        SCOPED_TRACE(std::string(row.name) + " row at line " + std::to_string(row.line) + ": " + Describe(row.value));
        Twice(row.error, [&](bool) {
            Cell value(row.value);
            Cell result(Undef());
            result.v = row.call(&value.v);
            EXPECT_TRUE(Matches(result.v, row.result));
            EXPECT_TRUE(Matches(value.v, row.value)) << "operand changed";
        });
    }
}

TEST_F(ArithFixture, InPlaceConstantFormsAndIncrements) {
    for (const InPlaceRow& row : kInPlaceRows) {
        SCOPED_TRACE(std::string(row.name) + " row at line " + std::to_string(row.line) + ": " + Describe(row.value));
        Twice(row.error, [&](bool finishes) {
            Cell value(row.value);
            if (finishes) {
                row.call(&value.v);
                EXPECT_TRUE(Matches(value.v, row.result));
            } else {
                // As with the compound assignments, a raised error has to leave the value as it
                // was: "x" is still text here, although the silenced increment goes on to 1.
                try {
                    row.call(&value.v);
                } catch (...) {
                    EXPECT_TRUE(Matches(value.v, row.value)) << "value changed by a failing operation";
                    throw;
                }
            }
        });
    }
}

TEST_F(ArithFixture, ComparisonsWithAConstant) {
    for (const CompareRow& row : kCompareRows) {
        SCOPED_TRACE(std::string(row.name) + " row at line " + std::to_string(row.line) + ": " + Describe(row.value));
        Twice(row.error, [&](bool) {
            Cell value(row.value);
            EXPECT_EQ(row.call(&value.v), row.result);
        });
    }
}

TEST_F(ArithFixture, ComparisonsUseTheProcessWideEpsilon) {
    EXPECT_EQ(g_MathEpsilon, 0.00001);
    Cell value(Real(1.4));
    EXPECT_FALSE(RValue_EqualsInt(&value.v, 1));
    // 1.4 lies 0.4 away from 1, so an epsilon of 0.5 makes the same pair equal and therefore not
    // greater either.
    g_MathEpsilon = 0.5;
    EXPECT_TRUE(RValue_EqualsInt(&value.v, 1));
    EXPECT_FALSE(RValue_GreaterInt(&value.v, 1));
}

TEST_F(ArithFixture, PostIncrementReturnsTheOldValue) {
    Cell number(Real(1));
    Cell old(Undef());
    old.v = RValue_PostIncrement(&number.v);
    EXPECT_TRUE(Matches(old.v, Real(1)));
    EXPECT_TRUE(Matches(number.v, Real(2)));

    Cell text(Str("4"));
    Cell oldText(Undef());
    // The old value comes back in its own kind while the variable changes kind: the text "4" is
    // returned and the variable then holds the number 5.
    oldText.v = RValue_PostIncrement(&text.v);
    EXPECT_TRUE(Matches(oldText.v, Str("4")));
    EXPECT_EQ(oldText.v.pRefString->m_refCount, 1);  // the variable let go of it
    EXPECT_TRUE(Matches(text.v, Real(5)));

    Cell undefined(Undef());
    EXPECT_THROW(RValue_PostIncrement(&undefined.v), QBZKCException);
    EXPECT_TRUE(Matches(undefined.v, Undef()));
}

TEST_F(ArithFixture, ConcatenationAndRepetitionMakeNewStrings) {
    Cell a(Str("ab")), b(Str("cd"));
    RefString* before = a.v.pRefString;
    // The extra reference keeps the old RefString alive after the addition lets go of it. Without
    // it, reading before->m_text below could touch freed memory, so the matching release waits
    // until the checks are done.
    RefString_AddRef(before);  // a second holder of the old text
    RValue_AddAssign(&a.v, &b.v);
    EXPECT_NE(a.v.pRefString, before);
    EXPECT_STREQ(before->m_text, "ab");  // shared text is never changed in place
    EXPECT_EQ(a.v.pRefString->m_size, 4u);
    EXPECT_EQ(a.v.pRefString->m_refCount, 1);
    RefString_Release(before);

    // A string added to itself.
    RValue_AddAssign(&a.v, &a.v);
    EXPECT_STREQ(a.v.pRefString->m_text, "abcdabcd");

    // Constant text on either side is read, never taken over.
    RValue constant;
    // This is a bare RValue and not a Cell, hence the explicit RValue_Free once the counts have
    // been checked.
    RValue_InitConstString(&constant, "const");
    {
        // Both results are destroyed at the end of this block, so the counts read after it show
        // whether either addition kept a reference to an operand.
        Cell joined(Undef());
        joined.v = RValue_Add(&constant, &b.v);
        EXPECT_STREQ(TextOf(joined.v), "constcd");
        EXPECT_EQ(joined.v.pRefString->m_size, 7u);
        Cell reversed(Undef());
        reversed.v = RValue_Add(&b.v, &constant);
        EXPECT_STREQ(TextOf(reversed.v), "cdconst");
    }
    EXPECT_EQ(constant.pRefString->m_refCount, 1);
    EXPECT_EQ(b.v.pRefString->m_refCount, 1);
    RValue_Free(&constant);

    Cell count(Real(1000)), unit(Str("xyz"));
    RValue_MulAssign(&count.v, &unit.v);
    // An ASSERT, because the lines after it read pRefString, which means nothing if the value is
    // still a number.
    ASSERT_EQ(KindOf(count.v), static_cast<uint32_t>(KIND_STRING));
    // 1000 copies of 3 characters make 3000. Checking strlen as well as m_size catches a missing
    // terminator or a stray null, and offset 2997 is where the last copy starts.
    EXPECT_EQ(count.v.pRefString->m_size, 3000u);
    EXPECT_EQ(std::strlen(count.v.pRefString->m_text), 3000u);
    EXPECT_EQ(std::string(count.v.pRefString->m_text + 2997), "xyz");
}
