/*
 * Checks the scalar math built-ins for exact results, for the errors they raise outside their
 * domain, and for the way min, max and choose hand back one of their own arguments. Tables of
 * cases go through the registered function rows by name, and the direct C++ entries are tested
 * separately and partly against the same rows. Results depend on shared globals: the silent error
 * switch, the math epsilon and the state of the random generator, so tests that rely on one of
 * these set it first.
 */
#include "Function/Function_MathBuiltins.h"
#include "Code/Code_MainArith.h"
#include "runtime/Files/Function/Function_MathTestCall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace mathtest;
using testvalues::Describe;
using testvalues::I32;
using testvalues::I64;
using testvalues::Real;
using testvalues::Str;
using testvalues::Undef;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Results are compared bit for bit, so this has to be the double nearest to pi and not a shorter
// approximation.
constexpr double kPi = 3.141592653589793;

struct NumericCase {
    const char* name;
    std::vector<ValueDesc> args;
    double expected;
};

// Builds the call as text for failure messages, with the name first and the described arguments in
// brackets, separated by commas.
std::string Show(const NumericCase& c) {
    std::string s = c.name;
    s += "(";
    for (size_t i = 0; i < c.args.size(); ++i) s += (i ? ", " : "") + Describe(c.args[i]);
    return s + ")";
}

using MathTest = MathBuiltins;

// Exact results, with NaN equal to NaN and the sign of zero compared.
TEST_F(MathTest, NumericResults) {
    // Some rows fix an order or a tie. clamp(5, 10, 0) is 0 because the upper limit has the last
    // word when the limits are crossed. The median of an even count is the upper of the two middle
    // values, 3 for 4, 1, 3, 2. logn takes the base first, and arctan2 takes y before x.
    // round(1e300) stops at the largest 64-bit integer, which as a double is 9223372036854775808,
    // while NaN and infinity come back unchanged. Numeric text counts as a number, so mean("4", 2)
    // is 3.
    const NumericCase cases[] = {
        {"abs", {Real(-3.5)}, 3.5},
        {"abs", {Real(-0.0)}, 0.0},
        {"abs", {I32(-4)}, 4},
        // round: to nearest, ties to even, through a saturating 64-bit integer.
        {"round", {Real(0.5)}, 0},
        {"round", {Real(1.5)}, 2},
        {"round", {Real(2.5)}, 2},
        {"round", {Real(3.5)}, 4},
        {"round", {Real(-2.5)}, -2},
        {"round", {Real(-0.5)}, 0},
        {"round", {Real(2.6)}, 3},
        {"round", {Real(1e300)}, 9223372036854775808.0},
        {"round", {Real(-1e300)}, -9223372036854775808.0},
        {"round", {Real(kNaN)}, kNaN},
        {"round", {Real(-kInf)}, -kInf},
        {"floor", {Real(-1.5)}, -2},
        {"ceil", {Real(-1.5)}, -1},
        {"sign", {Real(-0.0)}, 0},
        {"sign", {Real(kNaN)}, -1},
        {"sign", {Real(0.001)}, 1},
        {"sign", {Real(-kInf)}, -1},
        {"frac", {Real(-1.25)}, -0.25},
        {"frac", {Real(3.75)}, 0.75},
        {"frac", {Real(kInf)}, 0},
        {"sqrt", {Real(16)}, 4},
        {"sqrt", {Real(-0.000001)}, 0},
        {"sqr", {Real(-3)}, 9},
        {"exp", {Real(0)}, 1},
        {"ln", {Real(0)}, -kInf},
        {"ln", {Real(-1)}, kNaN},
        {"log2", {Real(8)}, 3},
        {"log10", {Real(1000)}, 3},
        {"logn", {Real(2), Real(8)}, 3},
        {"logn", {Real(1), Real(5)}, kInf},
        {"power", {Real(2), Real(10)}, 1024},
        {"power", {Real(-8), Real(1.0 / 3)}, kNaN},
        {"power", {Real(0), Real(-1)}, kInf},
        {"power", {Real(0), Real(0)}, 1},
        {"sin", {Real(0)}, 0},
        {"cos", {Real(0)}, 1},
        {"tan", {Real(0)}, 0},
        {"arctan", {Real(1)}, kPi / 4},
        {"arctan2", {Real(0), Real(-1)}, kPi},
        // Degrees: no snapping of the tiny remainders.
        {"dsin", {Real(180)}, 1.2246467991473532e-16},
        {"dcos", {Real(90)}, 6.123233995736766e-17},
        {"dtan", {Real(45)}, 0.9999999999999999},
        {"darctan", {Real(1)}, 45},
        {"darctan2", {Real(1), Real(-1)}, 135},
        {"darcsin", {Real(1)}, 90},
        {"darccos", {Real(-1)}, 180},
        {"degtorad", {Real(180)}, kPi},
        {"radtodeg", {Real(kPi)}, 180},
        // arcsin reads its argument in single precision; the others in double.
        {"arcsin", {Real(0.1)}, 0.10016742265918284},
        {"arcsin", {Real(1.000001)}, kPi / 2},
        {"arccos", {Real(-1.000001)}, kPi},
        {"darcsin", {Real(-1.000001)}, -90},
        {"clamp", {Real(5), Real(10), Real(0)}, 0},
        {"clamp", {Real(5), Real(0), Real(10)}, 5},
        {"clamp", {Real(-1), Real(0), Real(10)}, 0},
        {"clamp", {Real(11), Real(0), Real(10)}, 10},
        {"clamp", {Real(kNaN), Real(0), Real(1)}, kNaN},
        {"lerp", {Real(10), Real(20), Real(0.25)}, 12.5},
        // One fused multiply-add: a separate multiply and add give 0.28000000000000003.
        {"lerp", {Real(0.1), Real(0.7), Real(0.3)}, 0.27999999999999997},
        {"mean", {}, 0},
        {"mean", {Real(1), Real(2), Real(3), Real(4)}, 2.5},
        {"mean", {Str("4"), I32(2)}, 3},
        {"median", {}, 0},
        {"median", {Real(5)}, 5},
        {"median", {Real(4), Real(1), Real(3), Real(2)}, 3},
        {"median", {Real(9), Real(-1), Real(3)}, 3},
        {"min", {}, 0},
        {"max", {}, 0},
        {"choose", {}, 0},
    };
    for (const NumericCase& c : cases) {
        Args args(c.args);
        Result r = CallWith(c.name, args);
        ASSERT_EQ(r.Kind(), static_cast<uint32_t>(KIND_NUMBER)) << Show(c);
        // A plain equality check would fail for NaN against NaN and would accept -0.0 where 0.0 is
        // expected; this helper is used to tell them apart.
        EXPECT_TRUE(SameDouble(r.v.val, c.expected)) << Show(c) << " = " << r.v.val << ", expected " << c.expected;
    }
}

struct ErrorCase {
    const char* name;
    std::vector<ValueDesc> args;
    const char* message;
};

// The degree forms report the name of the radian form, so darcsin fails with the text of arcsin. A
// missing argument is reported as undefined at its own place: clamp with two arguments complains
// about argument 3. The name at the end of a type error goes with the precision in which the
// argument is read, which is why arcsin differs there from the others.
TEST_F(MathTest, DomainAndArgumentErrors) {
    const ErrorCase cases[] = {
        {"sqrt", {Real(-0.1)}, "Cannot apply sqrt to negative number."},
        {"sqrt", {Real(kNaN)}, "Cannot apply sqrt to NaN"},
        {"sqrt", {Real(-kInf)}, "Cannot apply sqrt to negative number."},
        {"arcsin", {Real(1.1)}, "Error in function arcsin()."},
        {"arcsin", {Real(kNaN)}, "Error in function arcsin()."},
        {"darcsin", {Real(-1.1)}, "Error in function arcsin()."},
        {"arccos", {Real(1.1)}, "Error in function arccos()."},
        {"darccos", {Real(kNaN)}, "Error in function arccos()."},
        {"abs", {Str("abc")}, "abs argument 1 incorrect type (string) expecting a Number (QBGR)"},
        {"clamp", {Real(1), Real(2)}, "clamp argument 3 incorrect type (undefined) expecting a Number (QBGR)"},
        {"mean", {Real(1), Str("x")}, "mean argument 2 incorrect type (string) expecting a Number (QBGR)"},
        {"max", {Real(1), Undef()}, "max argument 2 incorrect type (undefined) expecting a Number (QBGR)"},
        {"arcsin", {Str("-x")}, "arcsin argument 1 incorrect type (string) expecting a Number (QBGF)"},
    };
    for (const ErrorCase& c : cases) {
        Args args(c.args);
        Result r;
        // An empty message means that nothing was thrown, which matches no row.
        std::string message;
        try {
            CallBuiltinRow(RowOf(c.name), r.v, nullptr, nullptr, args.Count(), args.Data());
        } catch (const QBZKCException& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.message) << c.name;
    }
}

// While errors are silent the arccos forms answer 0 and the others nothing.
TEST_F(MathTest, SilencedDomainErrorsLeaveTheirDefaults) {
    // With this switch on, a domain error does not leave the built-in as an exception, so the
    // calls below need no try block and their results can be read.
    g_SilentErrors = 1;
    EXPECT_EQ(Call("arccos", {Real(2)}).Kind(), static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(Call("darccos", {Real(2)}).v.val, 0.0);
    EXPECT_EQ(Call("arcsin", {Real(2)}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Call("sqrt", {Real(-2)}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    // The failure is still recorded in this flag although no exception came out of the calls.
    EXPECT_TRUE(g_EvaluationFailed);
}

// The domain tests of sqrt, arcsin and arccos follow the math epsilon.
TEST_F(MathTest, DomainChecksUseTheMathEpsilon) {
    // The checks in this test are EXPECTs, which carry on after a failure, so a failed one still
    // reaches the last line, where the old value is put back.
    const double saved = g_MathEpsilon;
    // With a tolerance of 0.2, -0.1 counts as 0 for sqrt, and 1.1 counts as 1 for the inverse
    // functions, which gives 0 for arccos and 90 degrees for darcsin.
    g_MathEpsilon = 0.2;
    EXPECT_EQ(RealOf("sqrt", {Real(-0.1)}), 0.0);
    EXPECT_EQ(RealOf("arccos", {Real(1.1)}), 0.0);
    EXPECT_EQ(RealOf("darcsin", {Real(1.1)}), 90.0);
    // Zero is written straight into the variable, because math_set_epsilon stores 1e-11 when it is
    // given 0. Without a tolerance even -1e-300 is refused.
    g_MathEpsilon = 0.0;
    EXPECT_EQ(ErrorOf("sqrt", {Real(-1e-300)}), "Cannot apply sqrt to negative number.");
    g_MathEpsilon = saved;
}

// min and max return one of their arguments as it is, the earliest of equals.
TEST_F(MathTest, MinAndMaxReturnAnArgument) {
    // The int32 1 and the real 1 are equal, so the kind of the result shows that the earlier one
    // won.
    Result first = Call("min", {Real(3), I32(1), Real(1)});
    EXPECT_EQ(first.Kind(), static_cast<uint32_t>(KIND_INT32));
    EXPECT_EQ(first.v.v32, 1);

    Args args{Real(2), Str("1")};
    // The text "1" is compared as the number 1, yet the result is the string itself and not a
    // number made from it.
    Result text = CallWith("min", args);
    ASSERT_EQ(text.Kind(), static_cast<uint32_t>(KIND_STRING));
    EXPECT_EQ(text.v.pRefString, args.values[1].pRefString);
    // One reference belongs to the argument and one to the result, so the result keeps the string
    // alive on its own.
    EXPECT_EQ(text.v.pRefString->m_refCount, 2);

    Result big = Call("max", {I32(2), I64(int64_t{1} << 40), Real(5)});
    EXPECT_EQ(big.Kind(), static_cast<uint32_t>(KIND_INT64));

    // NaN never replaces the candidate, and a NaN candidate is never replaced.
    EXPECT_TRUE(std::isnan(RealOf("max", {Real(kNaN), Real(5)})));
    // A comparison with NaN is false, so the candidate 1 stays when NaN is met, and 0 then
    // replaces it.
    EXPECT_EQ(RealOf("min", {Real(1), Real(kNaN), Real(0)}), 0.0);
    EXPECT_EQ(RealOf("max", {Real(1), Real(kNaN), Real(0)}), 1.0);
}

TEST_F(MathTest, ChooseCopiesTheDrawnArgument) {
    // The first output from seed 0, 3473694700, is 1 mod 3.
    Random_StaticInit();
    // Index 1 is the string, so the remainder named above decides both the kind and the text
    // expected below. A generator in any other state could draw a number here.
    Args args{Real(10), Str("picked"), Real(30)};
    Result r = CallWith("choose", args);
    ASSERT_EQ(r.Kind(), static_cast<uint32_t>(KIND_STRING));
    EXPECT_STREQ(r.Text(), "picked");
    // The same string object comes back, so choose shares the text with the argument and does not
    // duplicate it.
    EXPECT_EQ(r.v.pRefString, args.values[1].pRefString);

    // The same seed is used twice: first for thirty calls of choose, then for thirty plain draws.
    Random_SetSeed(11);
    std::vector<double> drawn;
    for (int i = 0; i < 30; ++i) drawn.push_back(RealOf("choose", {Real(1), Real(2), Real(3), Real(4)}));
    Random_SetSeed(11);
    // The arguments 1 to 4 are their own index plus one, so each choice has to equal a draw from 0
    // to 3 plus one. The match also shows that choose takes exactly one Random_Int(4) per call; a
    // further draw would shift the rest of the sequence.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(drawn[static_cast<size_t>(i)], Random_Int(4) + 1.0);
}

// The direct entries skip the function table. The one-value forms take and return plain doubles,
// while min, max and choose write to a result and read their arguments through an array of
// pointers.
TEST_F(MathTest, DirectEntries) {
    EXPECT_EQ(abs_Direct(-2.5), 2.5);
    EXPECT_EQ(sign_Direct(kNaN), -1.0);
    EXPECT_EQ(sign_Direct(-0.0), 0.0);
    EXPECT_EQ(cos_Direct(0), 1.0);
    EXPECT_EQ(degtorad_Direct(180), kPi);
    EXPECT_EQ(clamp_Direct(5, 10, 0), 0.0);

    Args args{Real(4), Str("2"), Real(2), Real(9)};
    // The pointers lead to the values inside the argument list, so that list must stay alive and
    // unchanged while they are used.
    std::vector<RValue*> pointers = args.Pointers();
    Result low, high, pick;
    min_Direct(low.v, args.Count(), pointers.data());
    max_Direct(high.v, args.Count(), pointers.data());
    ASSERT_EQ(low.Kind(), static_cast<uint32_t>(KIND_STRING));
    // The text "2" and the real 2 are equal and the text comes first, so this entry follows the
    // same rule as the table row.
    EXPECT_EQ(low.v.pRefString, args.values[1].pRefString);
    EXPECT_EQ(high.v.val, 9.0);

    // Each of the two calls takes a number from the generator, so the seed is set before both to
    // give them the same draw.
    Random_SetSeed(21);
    Result viaTable = CallWith("choose", args);
    Random_SetSeed(21);
    choose_Direct(pick.v, args.Count(), pointers.data());
    EXPECT_EQ(pick.Kind(), viaTable.Kind());
    // Comparing the raw 64 bits works whichever argument was drawn, a number or the shared string.
    EXPECT_EQ(pick.v.v64, viaTable.v.v64);

    Result none;
    // With a count of zero the pointer array is not needed, so null is passed, and the result is 0
    // as with the table row.
    min_Direct(none.v, 0, nullptr);
    EXPECT_EQ(none.v.val, 0.0);

    // More arguments than fit inline, and an error naming the argument's place.
    Args many{Real(5), Real(4), Real(3), Real(2), Real(1), Real(0), Real(-1), Real(-2), Real(-3), Real(-4)};
    std::vector<RValue*> manyPointers = many.Pointers();
    Result least;
    min_Direct(least.v, many.Count(), manyPointers.data());
    // The least value stands last of ten, so it is found only if the whole list is read.
    EXPECT_EQ(least.v.val, -4.0);

    Args bad{Real(1), Real(2), Str("x")};
    std::vector<RValue*> badPointers = bad.Pointers();
    std::string message;
    try {
        Result r;
        max_Direct(r.v, bad.Count(), badPointers.data());
    } catch (const QBZKCException& e) {
        message = e.Message();
    }
    // Only the part with the place and the type is looked for, so the function name in front of it
    // is left open.
    EXPECT_NE(message.find("argument 3 incorrect type (string)"), std::string::npos) << message;
}

}  // namespace
