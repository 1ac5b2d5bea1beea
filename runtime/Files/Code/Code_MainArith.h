// Value arithmetic and comparison for compiled code: compound assignments in
// place, their value-returning forms, forms with a constant on either side,
// increments, and comparisons against constants. Numbers, int32, int64, bool
// and strings take part; other left-hand kinds raise the "invalid type" error.
// Every error is a runtime error; where the reporter returns (errors silenced)
// the routine finishes with its stated default.
#pragma once
#include "Base/Code_Value.h"
#include <cstdint>

// Tolerance of every value comparison of compiled code (math_set_epsilon).
extern double g_MathEpsilon;

// In place: target op= right; return the target.
RValue* RValue_AddAssign(RValue* target, const RValue* right);
RValue* RValue_SubAssign(RValue* target, const RValue* right);
RValue* RValue_MulAssign(RValue* target, const RValue* right);
RValue* RValue_DivAssign(RValue* target, const RValue* right);
RValue* RValue_ModAssign(RValue* target, const RValue* right);
// The target becomes the right value's text repeated ToInt32(target) times.
void RValue_RepeatString(RValue* target, const RValue* right);

// New values: a copy of the left value, then the compound assignment.
// Two numbers are handled inline (the result keeps the left value's flags);
// everything else goes to the out-of-line forms below.
RValue RValue_AddValues(const RValue* left, const RValue* right);
RValue RValue_SubValues(const RValue* left, const RValue* right);
RValue RValue_MulValues(const RValue* left, const RValue* right);
RValue RValue_DivValues(const RValue* left, const RValue* right);
RValue RValue_Mod(const RValue* left, const RValue* right);

inline bool RValue_BothNumbers(const RValue* left, const RValue* right) {
    return ((left->kind | right->kind) & KIND_MASK) == KIND_NUMBER;
}
inline RValue RValue_NumberLike(const RValue* left, double x) {
    RValue result;
    result.val = x;
    result.flags = left->flags;
    result.kind = left->kind;
    return result;
}
inline RValue RValue_Add(const RValue* left, const RValue* right) {
    if (RValue_BothNumbers(left, right)) return RValue_NumberLike(left, left->val + right->val);
    return RValue_AddValues(left, right);
}
inline RValue RValue_Sub(const RValue* left, const RValue* right) {
    if (RValue_BothNumbers(left, right)) return RValue_NumberLike(left, left->val - right->val);
    return RValue_SubValues(left, right);
}
inline RValue RValue_Mul(const RValue* left, const RValue* right) {
    if (RValue_BothNumbers(left, right)) return RValue_NumberLike(left, left->val * right->val);
    return RValue_MulValues(left, right);
}
inline RValue RValue_Div(const RValue* left, const RValue* right) {
    if (RValue_BothNumbers(left, right)) return RValue_NumberLike(left, left->val / right->val);
    return RValue_DivValues(left, right);
}

// Value op constant.
RValue RValue_AddInt(const RValue* value, int32_t k);
RValue RValue_AddReal(const RValue* value, double x);
RValue RValue_AddFloat(const RValue* value, float x);
RValue RValue_SubInt(const RValue* value, int32_t k);
RValue RValue_SubReal(const RValue* value, double x);
RValue RValue_SubInt64(const RValue* value, int64_t k);
RValue RValue_MulInt(const RValue* value, int32_t k);
RValue RValue_MulReal(const RValue* value, double x);
RValue RValue_DivReal(const RValue* value, double x);
RValue RValue_ModInt(const RValue* value, int32_t k);
// Constant op value: the constant is the left side, a number (or an int64).
RValue RValue_IntAdd(int32_t k, const RValue* value);
RValue RValue_RealAdd(double x, const RValue* value);
RValue RValue_Int64Add(int64_t k, const RValue* value);
RValue RValue_IntSub(int32_t k, const RValue* value);
RValue RValue_RealSub(double x, const RValue* value);
RValue RValue_IntMul(int32_t k, const RValue* value);
RValue RValue_RealMul(double x, const RValue* value);
RValue RValue_RealDiv(double x, const RValue* value);

// In place with a constant.
RValue* RValue_AddAssignInt(RValue* target, int32_t k);
RValue* RValue_AddAssignReal(RValue* target, double x);
RValue* RValue_AddAssignInt64(RValue* target, int64_t k);
RValue* RValue_OrAssignInt(RValue* target, int32_t k);

// ++ and -- in place; the post-increment returns a copy of the old value.
RValue* RValue_Increment(RValue* value);
RValue* RValue_Decrement(RValue* value);
RValue RValue_PostIncrement(RValue* variable);

// Comparisons with a constant, within the math epsilon. A pair that cannot
// be ordered (undefined against a number) makes every ordering false; the
// ordering forms raise "Illegal array use" for an array.
bool RValue_EqualsInt(const RValue* value, int32_t k);
bool RValue_EqualsInt64(const RValue* value, int64_t k);
bool RValue_LessInt(const RValue* value, int32_t k);
bool RValue_LessReal(const RValue* value, double x);
bool RValue_LessInt64(const RValue* value, int64_t k);
bool RValue_LessEqualInt(const RValue* value, int32_t k);
bool RValue_LessEqualReal(const RValue* value, double x);
bool RValue_GreaterInt(const RValue* value, int32_t k);
bool RValue_GreaterEqualInt(const RValue* value, int32_t k);
bool RValue_GreaterEqualReal(const RValue* value, double x);
bool RValue_GreaterEqualInt64(const RValue* value, int64_t k);

// Raises "invalid type for <symbol> lhs=<text> (type=<kind>), rhs=...".
void RValue_ReportInvalidTypes(const char* symbol, const RValue* left, const RValue* right);
