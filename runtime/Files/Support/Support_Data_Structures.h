// Data-structure support shared with the rest of the runtime: the three-way
// value comparison every search, sort and script comparison uses, and the
// precision the data structures pass to it.
#pragma once
#include <cmath>
#include <cstdint>

struct RValue;

// Results of RValue_Compare besides -1, 0 and 1: the pair cannot be ordered
// (undefined against a number, struct or reference).
constexpr int32_t RVALUE_COMPARE_UNORDERED = -2;

// Epsilon of every data-structure search, sort, minimum and maximum (1e-08 at
// start, set by ds_set_precision).
extern double DS_Precision;
// Stores the absolute value of the argument in DS_Precision.
void DS_SetPrecision(double precision);

// Three-way comparison of two values: -1 when a orders before b, 0 when equal
// (numbers within epsilon of each other), 1 when a orders after b or the two
// are unequal without an order, -2 when they cannot be compared. With strict
// set, a text that does not convert and an array met where a number is wanted
// are runtime errors; otherwise they quietly give 1. Comparing unset values is
// an error either way. Not symmetric: swapping a and b need not negate it.
int32_t RValue_Compare(const RValue* a, const RValue* b, bool strict, double epsilon);

// Two numbers ordered by the same rule: equal within epsilon, and a
// difference that is not a number (infinities) equal only between two
// infinities. Inline, as compiled code compares numbers without a call.
inline int32_t RValue_CompareReals(double a, double b, double epsilon) {
    double d = a - b;
    if (std::isnan(d)) d = (std::isinf(a) && std::isinf(b)) ? 0.0 : 2.0 * epsilon;
    if (std::fabs(d) <= epsilon) return 0;
    return d < 0.0 ? -1 : 1;
}
// RValue_CompareReals(a, b, epsilon) == -1 in one comparison where epsilon is
// above 0 (b - a is exactly a - b negated, and a difference that is not a
// number is never above it).
inline bool RValue_LessReals(double a, double b, double epsilon) {
    if (epsilon > 0.0) [[likely]]
        return b - a > epsilon;
    return RValue_CompareReals(a, b, epsilon) == -1;
}
