// The numeric built-ins: rounding, powers and logarithms, trigonometry in
// radians and degrees, the aggregates over any number of arguments, clamp and
// lerp, with their direct entries.
#include "Function/Function_MathBuiltins.h"

#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArith.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Random.h"
#include "Base/Function_Result.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Each built-in reads its arguments with the QBGet helpers, computes in double and stores the
// answer through Result_SetReal, or through RValue_Copy where one of the arguments is itself the
// answer. The private helpers hold the arithmetic that a built-in shares with its direct entry, so
// the two agree. Direct entries that take any number of arguments receive pointers, so
// ContiguousArgs first lays the values out as the array that Extreme and Choose expect. Nothing
// here keeps state between calls; the only outside inputs are the math epsilon and the random
// generator.
constexpr double kPi = 3.141592653589793;

inline double Arg0(int argc, RValue* args) { return QBGetReal(argc, args, 0); }

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Infinities and NaN return early
// because they have no integer form to convert to.
double RoundToInteger(double x) {
    if (!std::isfinite(x)) return x;
    // The current rounding mode (to nearest, ties to even), then through a
    // saturating 64-bit integer.
    double r = std::nearbyint(x);
    // Both limits are tested before the cast, since converting a double outside the int64 range is
    // undefined. The upper test includes 2^63, which is one past INT64_MAX; the lower one is
    // strict because -2^63 itself fits.
    if (r >= 9223372036854775808.0) return static_cast<double>(INT64_MAX);
    if (r < -9223372036854775808.0) return static_cast<double>(INT64_MIN);
    // The trip through an integer also drops a negative zero: -0.4 rounds to -0.0 and comes back
    // as plain 0.
    return static_cast<double>(static_cast<int64_t>(r));
}

double Sign(double x) {
    if (x > 0.0) return 1.0;
    // Negative zero compares equal to 0.0, so it too yields a positive 0.
    if (x == 0.0) return 0.0;
    return -1.0;  // negative, and NaN
}

// The lower bound is applied first, so the upper one wins when the bounds are crossed: Clamp(5,
// 10, 3) raises 5 to 10, then cuts it to 3. A NaN x fails both comparisons and is returned
// unchanged.
double Clamp(double x, double lo, double hi) {
    double m = x < lo ? lo : x;
    return m > hi ? hi : m;
}

// Whether x lies in [-1, 1] give or take the math epsilon; clamps it when so.
bool UnitArgument(double* x) {
    // Written as a negated "in range" test so that NaN, for which every comparison is false, is
    // rejected. With an epsilon of 0.00001, 1.000005 is accepted and becomes 1, which keeps asin
    // and acos from returning NaN over a small rounding error.
    if (!(*x >= -1.0 - g_MathEpsilon && *x <= 1.0 + g_MathEpsilon)) return false;
    *x = std::clamp(*x, -1.0, 1.0);
    return true;
}

// The arguments of a direct entry laid out as a built-in's: a shallow copy
// of the cells (no references are taken; the copy is only read).
class ContiguousArgs {
public:
    ContiguousArgs(int argc, RValue** pointers) {
        // Up to eight arguments stay in the inline array; a ninth moves all of them to the vector.
        // An argc of zero or less copies nothing.
        if (argc > kInline) m_heap.resize(static_cast<size_t>(argc));
        m_values = argc > kInline ? m_heap.data() : m_inline;
        for (int i = 0; i < argc; ++i) m_values[i] = *pointers[i];
    }
    // The pointer is good only while this object lives, so keep the object in a local variable for
    // the whole of the call that reads it.
    RValue* Values() { return m_values; }

private:
    static constexpr int kInline = 8;
    RValue m_inline[kInline];
    std::vector<RValue> m_heap;
    // Points into this same object when the inline array is used, so a member-wise copy of the
    // object would still point at the source's cells.
    RValue* m_values;
};

// min and max: a copy of the first argument whose number is strictly beyond
// every earlier candidate's. Every argument is read, in order.
template <bool kMinimum>
void Extreme(RValue& result, int argc, RValue* args) {
    if (argc <= 0) {
        Result_SetReal(result, 0.0);
        return;
    }
    // The index is kept beside the number because the result is a copy of the original argument,
    // not of the double it was read as.
    int best = 0;
    double bestValue = QBGetReal(argc, args, 0);
    for (int i = 1; i < argc; ++i) {
        double v = QBGetReal(argc, args, i);
        // The strict comparison lets the earliest of equal arguments win: for a minimum over 3, 1,
        // 1 the result is the argument at index 1. A NaN in first place is never replaced, and a
        // later NaN never wins.
        if (kMinimum ? v < bestValue : v > bestValue) {
            best = i;
            bestValue = v;
        }
    }
    RValue_Copy(&result, &args[best]);
}

void Choose(RValue& result, int argc, RValue* args) {
    if (argc <= 0) {
        Result_SetReal(result, 0.0);
        return;
    }
    uint32_t index = Random_Int(argc);
    // Caps the draw at the last argument, so the index stays inside the array whatever Random_Int
    // returns: with argc 3, a 3 would become 2. The early return for argc <= 0 keeps argc - 1 from
    // going negative before the unsigned cast.
    if (index > static_cast<uint32_t>(argc - 1)) index = static_cast<uint32_t>(argc - 1);
    RValue_Copy(&result, &args[index]);
}

}  // namespace

// Single-argument built-ins.

void F_Abs(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, std::fabs(Arg0(argc, args)));
}

void F_Round(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, RoundToInteger(Arg0(argc, args)));
}

void F_Floor(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, std::floor(Arg0(argc, args)));
}

void F_Ceil(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, std::ceil(Arg0(argc, args)));
}

void F_Sign(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Sign(Arg0(argc, args)));
}

void F_Frac(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double whole;
    // modf truncates toward zero, so the fraction keeps the sign of the argument: -2.75 gives
    // -0.75, where subtracting the floor would give 0.25.
    Result_SetReal(result, std::modf(Arg0(argc, args), &whole));
}

void F_Sqrt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double x = Arg0(argc, args);
    // Negatives within the epsilon count as rounding noise and give 0. NaN fails this comparison
    // as well, which is why the next branch can tell it apart from a true negative. Neither error
    // branch writes the result.
    if (x >= -g_MathEpsilon) {
        Result_SetReal(result, std::sqrt(x < 0.0 ? 0.0 : x));
    } else if (std::isnan(x)) {
        RuntimeError_Printf("Cannot apply sqrt to NaN");
    } else {
        RuntimeError_Printf("Cannot apply sqrt to negative number.");
    }
}

void F_Sqr(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double x = Arg0(argc, args);
    Result_SetReal(result, x * x);
}

void F_Exp(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, std::exp(Arg0(argc, args)));
}

void F_Ln(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // There is no domain check as in F_Sqrt: 0 gives minus infinity and a negative number gives
    // NaN, and either is stored as the result.
    Result_SetReal(result, std::log(Arg0(argc, args)));
}

void F_Log2(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Change of base by dividing by ln 2: for 8, about 2.0794 / 0.6931 = 3. The quotient is
    // rounded, so a power of two may miss its whole number by a tiny amount.
    Result_SetReal(result, std::log(Arg0(argc, args)) / 0.6931471805599453);
}

void F_Log10(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, std::log10(Arg0(argc, args)));
}

void F_Sin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, std::sin(Arg0(argc, args)));
}

void F_Cos(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, std::cos(Arg0(argc, args)));
}

void F_Tan(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, std::tan(Arg0(argc, args)));
}

void F_ArcSin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Read in single precision.
    double x = static_cast<double>(QBGetFloat(argc, args, 0));
    if (!UnitArgument(&x)) {
        RuntimeError_Printf("Error in function arcsin().");
        return;
    }
    // Written only on success; F_ArcCos differs by storing 0 before its check.
    Result_SetReal(result, std::asin(x));
}

void F_ArcCos(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double x = Arg0(argc, args);
    // Stored ahead of the range check so that the result already holds a real 0 when the error is
    // raised.
    Result_SetReal(result, 0.0);
    if (!UnitArgument(&x)) {
        RuntimeError_Printf("Error in function arccos().");
        return;
    }
    Result_SetReal(result, std::acos(x));
}

void F_ArcTan(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, std::atan(Arg0(argc, args)));
}

void F_DSin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The conversion to radians is rounded, so multiples of 180 give a value very near 0 rather
    // than exactly 0.
    Result_SetReal(result, std::sin(Arg0(argc, args) * kPi / 180.0));
}

void F_DCos(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, std::cos(Arg0(argc, args) * kPi / 180.0));
}

void F_DTan(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, std::tan(Arg0(argc, args) * kPi / 180.0));
}

void F_DArcSin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double x = Arg0(argc, args);
    if (!UnitArgument(&x)) {
        RuntimeError_Printf("Error in function arcsin().");
        return;
    }
    Result_SetReal(result, std::asin(x) * 180.0 / kPi);
}

void F_DArcCos(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double x = Arg0(argc, args);
    Result_SetReal(result, 0.0);
    if (!UnitArgument(&x)) {
        RuntimeError_Printf("Error in function arccos().");
        return;
    }
    Result_SetReal(result, std::acos(x) * 180.0 / kPi);
}

void F_DArcTan(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, std::atan(Arg0(argc, args)) * 180.0 / kPi);
}

void F_DegToRad(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Arg0(argc, args) * kPi / 180.0);
}

void F_RadToDeg(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Arg0(argc, args) * 180.0 / kPi);
}

// Two- and three-argument built-ins.

void F_ArcTan2(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double y = QBGetReal(argc, args, 0);
    double x = QBGetReal(argc, args, 1);
    // The first argument is y. The signs of both pick the quadrant, so (1, 0) gives pi / 2 and a
    // zero x needs no special case.
    Result_SetReal(result, std::atan2(y, x));
}

void F_DArcTan2(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double y = QBGetReal(argc, args, 0);
    double x = QBGetReal(argc, args, 1);
    Result_SetReal(result, std::atan2(y, x) * 180.0 / kPi);
}

void F_Power(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double x = QBGetReal(argc, args, 0);
    double n = QBGetReal(argc, args, 1);
    Result_SetReal(result, std::pow(x, n));
}

void F_LogN(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double n = QBGetReal(argc, args, 0);
    double x = QBGetReal(argc, args, 1);
    // The base comes first: (2, 8) gives ln 8 / ln 2, about 3. A base of 1 divides by zero.
    Result_SetReal(result, std::log(x) / std::log(n));
}

void F_Clamp(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double x = QBGetReal(argc, args, 0);
    double lo = QBGetReal(argc, args, 1);
    double hi = QBGetReal(argc, args, 2);
    Result_SetReal(result, Clamp(x, lo, hi));
}

void F_Lerp(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double a = QBGetReal(argc, args, 0);
    double b = QBGetReal(argc, args, 1);
    double t = QBGetReal(argc, args, 2);
    // Computes (b - a) * t + a with a single rounding at the end. t is not limited to 0..1, so
    // (10, 20, 1.5) extrapolates to 25.
    Result_SetReal(result, std::fma(b - a, t, a));
}

// Any number of arguments.

void F_Min(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Extreme<true>(result, argc, args);
}

void F_Max(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Extreme<false>(result, argc, args);
}

void F_Mean(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc <= 0) {
        Result_SetReal(result, 0.0);
        return;
    }
    double sum = 0.0;
    for (int i = 0; i < argc; ++i) sum += QBGetReal(argc, args, i);
    Result_SetReal(result, sum / argc);
}

void F_Median(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc <= 0) {
        Result_SetReal(result, 0.0);
        return;
    }
    std::vector<double> numbers(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) numbers[static_cast<size_t>(i)] = QBGetReal(argc, args, i);
    // Ascending; NaN has no place in the order and goes last.
    auto ordered = std::partition(numbers.begin(), numbers.end(), [](double d) { return !std::isnan(d); });
    // Only the part before the NaNs is sorted, because std::sort needs a consistent order and NaN
    // would break it.
    std::sort(numbers.begin(), ordered);
    // The middle element, or the upper of the two middle ones for an even count; they are not
    // averaged. 4, 1, 3, 2 sorts to 1, 2, 3, 4 and index 2 gives 3. NaNs still count toward argc:
    // 5, NaN, 1 becomes 1, 5, NaN and gives 5.
    Result_SetReal(result, numbers[static_cast<size_t>(argc / 2)]);
}

void F_Choose(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Choose(result, argc, args);
}

// Direct entries.

double abs_Direct(double x) { return std::fabs(x); }

double sign_Direct(double x) { return Sign(x); }

double cos_Direct(double x) { return std::cos(x); }

// Keeps the same order of operations as F_DegToRad, so both round alike.
double degtorad_Direct(double x) { return x * kPi / 180.0; }

double clamp_Direct(double x, double lo, double hi) { return Clamp(x, lo, hi); }

void min_Direct(RValue& result, int argc, RValue** args) {
    ContiguousArgs values(argc, args);
    // Extreme copies the winner into the result before the temporary cells go out of scope.
    Extreme<true>(result, argc, values.Values());
}

void max_Direct(RValue& result, int argc, RValue** args) {
    ContiguousArgs values(argc, args);
    Extreme<false>(result, argc, values.Values());
}

void choose_Direct(RValue& result, int argc, RValue** args) {
    ContiguousArgs values(argc, args);
    Choose(result, argc, values.Values());
}
