// Value arithmetic and comparison of compiled code.
#include "Code/Code_MainArith.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "MemoryManager.h"
#include "Support/Support_Data_Structures.h"
#include <cmath>
#include <cstring>
#include <type_traits>

// Carries out arithmetic and comparison on values whose kinds are known only at run time. Each
// compound assignment picks its rule by the target's kind and then the right value's, and may
// change the target's kind on the way. The value-returning forms run the same assignments on a
// copy of the left value, with constants wrapped as values first, so both share one set of rules.
// Comparisons with constants all go through RValue_Compare and g_MathEpsilon. A raised error may
// unwind through this code, which is why copies and message texts are released on that path.
double g_MathEpsilon = 0.00001;

namespace {

// ---------------------------------------------------------------------------
// Small helpers

inline RValue MakeReal(double x) {
    RValue v;
    v.val = x;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return v;
}

inline RValue MakeInt64(int64_t x) {
    RValue v;
    v.v64 = x;
    v.flags = 0;
    v.kind = KIND_INT64;
    return v;
}

// Kind changes in place keep the flags word.
inline void SetReal(RValue* v, double x) {
    // Nothing is released here, so a value holding a string has to go through StringBecomesReal
    // instead.
    v->val = x;
    v->kind = KIND_NUMBER;
}
inline void SetInt32(RValue* v, int32_t x) {
    // Clearing v64 first leaves no stale bits in the upper half. x was passed by value, so it may
    // have been computed from the same target.
    v->v64 = 0;
    v->v32 = x;
    v->kind = KIND_INT32;
}
inline void SetInt64(RValue* v, int64_t x) {
    v->v64 = x;
    v->kind = KIND_INT64;
}

// Wrapping integer arithmetic.
inline int32_t Add32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
// Signed overflow is undefined in C++, so these helpers work on unsigned values and convert back:
// -2147483648 - 1 gives 2147483647.
inline int32_t Sub32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
// The low 32 bits of the product remain: 65536 * 65536 gives 0.
inline int32_t Mul32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int64_t Add64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
inline int64_t Sub64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
inline int64_t Mul64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }

// Quotients truncate toward zero; the smallest integer divided by -1 is itself.
template <typename T>
inline T Quotient(T a, T b) {
    // The smallest integer has no positive counterpart, so dividing it by -1 would overflow; the
    // unsigned negation gives it back unchanged. b must not be 0, which the callers check. -7 / 2
    // gives -3.
    return b == -1 ? static_cast<T>(-static_cast<std::make_unsigned_t<T>>(a)) : a / b;
}
// Remainders keep the dividend's sign; divisor 0 leaves the dividend, -1 gives 0.
template <typename T>
inline T Remainder(T a, T b) {
    // Both special divisors have to be caught before %, which is undefined for 0 and for the
    // smallest integer with -1. Otherwise -7 and 3 give -1.
    if (b == 0) return a;
    if (b == -1) return 0;
    return a % b;
}

// A double truncated toward zero to 64 bits (NaN 0, beyond the range the limit).
inline int64_t TruncToInt64(double x) {
    if (std::isnan(x)) return 0;
    // The limit written here rounds to 2^63 as a double, so >= catches exactly the values that are
    // too large for the cast below.
    if (x >= 9223372036854775807.0) return INT64_MAX;
    if (x <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(x);
}

// The right value as a double: numbers as they are, others converted.
inline double RightReal(const RValue* right) {
    return KindOf(*right) == KIND_NUMBER ? right->val : RValue_ToReal(right);
}

// A missing record and a record without text both read as null, and callers treat them alike.
inline const char* TextOrNull(const RValue* v) { return v->pRefString ? v->pRefString->m_text : nullptr; }

// A new string of the two texts joined (null and null: a string without text).
RefString* JoinTexts(const char* a, const char* b) {
    if (!a && !b) return RefString_AllocNoText();
    size_t lengthA = a ? std::strlen(a) : 0;
    size_t lengthB = b ? std::strlen(b) : 0;
    // RefString_Alloc does not write a terminator, hence the explicit one at the end. The caller
    // receives the only reference.
    RefString* string = RefString_Alloc(lengthA + lengthB);
    char* text = RefString_Text(string);
    // The length tests also keep a null pointer away from memcpy, which does not allow one even
    // for 0 bytes.
    if (lengthA) std::memcpy(text, a, lengthA);
    if (lengthB) std::memcpy(text + lengthA, b, lengthB);
    text[lengthA + lengthB] = '\0';
    return string;
}

// Target text followed by right text, both strings.
void Concatenate(RValue* target, const RValue* right) {
    // The joined text is built before the target is released, because right may be the target
    // itself: s += s with "ab" has to read "ab" twice.
    RefString* string = JoinTexts(TextOrNull(target), TextOrNull(right));
    RValue_Free(target);
    target->pRefString = string;
    target->kind = KIND_STRING;
}

// The string target of -=, /=, %=, ++ and -- becomes a number.
inline void StringBecomesReal(RValue* target, double x) {
    // x arrives already computed, so the string has been read before it is released here.
    RValue_Free(target);
    SetReal(target, x);
}

void AddToStringError() { RuntimeError_Printf("unable to add a number to string"); }

}  // namespace

// ---------------------------------------------------------------------------
// Compound assignments

RValue* RValue_AddAssign(RValue* target, const RValue* right) {
    uint32_t kindR = KindOf(*right);
    // Adding never turns a string into a number or a number into a string: two strings are joined,
    // and a string target with any other kind on the right is an error that leaves the target as
    // it was.
    switch (KindOf(*target)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        target->val += RightReal(right);
        break;
    case KIND_STRING:
        if (kindR == KIND_STRING)
            Concatenate(target, right);
        else
            AddToStringError();
        break;
    case KIND_INT32:
        // The right kind decides the result's width. Starting from int32 2147483647, adding int32
        // 1 wraps to -2147483648, int64 1 gives int64 2147483648, and the real 1.0 gives the real
        // 2147483648.0. Other kinds are converted to int32.
        if (kindR == KIND_INT64)
            SetInt64(target, Add64(target->v32, right->v64));
        else if (kindR == KIND_NUMBER)
            SetReal(target, static_cast<double>(target->v32) + right->val);
        else
            SetInt32(target, Add32(target->v32, RValue_ToInt32(right)));
        break;
    case KIND_INT64:
        // A real on the right turns the int64 into a real, which may round integers above 2^53.
        if (kindR == KIND_NUMBER)
            SetReal(target, static_cast<double>(target->v64) + right->val);
        else
            target->v64 = Add64(target->v64, RValue_ToInt64(right));
        break;
    default:
        RValue_ReportInvalidTypes("+=", target, right);
        break;
    }
    return target;
}

RValue* RValue_SubAssign(RValue* target, const RValue* right) {
    uint32_t kindR = KindOf(*right);
    switch (KindOf(*target)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        target->val -= RightReal(right);
        break;
    case KIND_STRING: {
        // Unlike +=, a string target is converted: "10" -= 3 gives the real 7. Both sides are read
        // before the target is released, so s -= s works and a failing conversion leaves the
        // string in place.
        double left = RValue_ToReal(target);
        double difference = left - RightReal(right);
        StringBecomesReal(target, difference);
        break;
    }
    case KIND_INT32:
        // The kinds widen as in RValue_AddAssign: int64 wins over int32, and a real wins over
        // both.
        if (kindR == KIND_INT64)
            SetInt64(target, Sub64(target->v32, right->v64));
        else if (kindR == KIND_NUMBER)
            SetReal(target, static_cast<double>(target->v32) - right->val);
        else
            SetInt32(target, Sub32(target->v32, RValue_ToInt32(right)));
        break;
    case KIND_INT64:
        if (kindR == KIND_NUMBER)
            SetReal(target, static_cast<double>(target->v64) - right->val);
        else
            target->v64 = Sub64(target->v64, RValue_ToInt64(right));
        break;
    default:
        RValue_ReportInvalidTypes("-=", target, right);
        break;
    }
    return target;
}

RValue* RValue_MulAssign(RValue* target, const RValue* right) {
    uint32_t kindT = KindOf(*target), kindR = KindOf(*right);
    // A number times a string repeats the string, with the target as the count: 3 *= "ab" gives
    // "ababab". The string must be on the right; a string target ends in the default case as an
    // error.
    if (kindR == KIND_STRING && KindIsNumeric(kindT) && kindT < 16) {
        RValue_RepeatString(target, right);
        return target;
    }
    switch (kindT) {
    case KIND_NUMBER:
    case KIND_BOOL:
        target->val *= RightReal(right);
        break;
    case KIND_INT32:
        // Only two integers stay integers. Any other right kind makes the result real, so int32 3
        // times true is the real 3, whereas += would keep int32.
        if (kindR == KIND_INT32)
            target->v32 = Mul32(target->v32, right->v32);
        else if (kindR == KIND_INT64)
            SetInt64(target, Mul64(target->v32, right->v64));
        else
            SetReal(target, static_cast<double>(target->v32) * RightReal(right));
        break;
    case KIND_INT64:
        if (kindR == KIND_INT64)
            target->v64 = Mul64(target->v64, right->v64);
        else if (kindR == KIND_INT32)
            target->v64 = Mul64(target->v64, right->v32);
        else
            SetReal(target, static_cast<double>(target->v64) * RightReal(right));
        break;
    default:
        RValue_ReportInvalidTypes("*=", target, right);
        break;
    }
    return target;
}

RValue* RValue_DivAssign(RValue* target, const RValue* right) {
    uint32_t kindR = KindOf(*right);
    switch (KindOf(*target)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        // A pointer is refused before RightReal could try to convert it. A real divisor of 0
        // raises nothing here: 1 / 0 follows floating-point rules and gives infinity.
        if (kindR == KIND_PTR)
            RValue_ReportInvalidTypes("/=", target, right);
        else
            target->val /= RightReal(right);
        break;
    case KIND_STRING: {
        // As with -=, both operands are converted before the string is released: "7" /= 2 gives
        // the real 3.5.
        double left = RValue_ToReal(target);
        double quotient = left / RightReal(right);
        StringBecomesReal(target, quotient);
        break;
    }
    case KIND_INT32:
        // Two integers divide as integers, so int32 7 / int32 2 gives 3, while int32 7 / the real
        // 2 gives 3.5.
        if (kindR == KIND_INT32) {
            if (right->v32 == 0) {
                RuntimeError_Printf("divide by zero");
                // Reached when the error call returns instead of unwinding; the result is then 0,
                // and the division itself is skipped.
                target->v32 = 0;
            } else {
                target->v32 = Quotient(target->v32, right->v32);
            }
        } else if (kindR == KIND_INT64) {
            if (right->v64 == 0) {
                RuntimeError_Printf("divide by zero");
                // The target becomes int64 here too, so the result's kind does not depend on the
                // divisor's value.
                SetInt64(target, 0);
            } else {
                SetInt64(target, Quotient<int64_t>(target->v32, right->v64));
            }
        } else {
            SetReal(target, static_cast<double>(target->v32) / RightReal(right));
        }
        break;
    case KIND_INT64:
        if (kindR == KIND_PTR) {
            RValue_ReportInvalidTypes("/=", target, right);
        } else if (kindR == KIND_INT64 || kindR == KIND_INT32) {
            // An int32 divisor is widened first, so one zero test and one Quotient call serve both
            // integer kinds.
            int64_t divisor = kindR == KIND_INT64 ? right->v64 : right->v32;
            if (divisor == 0) {
                RuntimeError_Printf("divide by zero");
                target->v64 = 0;
            } else {
                target->v64 = Quotient(target->v64, divisor);
            }
        } else {
            SetReal(target, static_cast<double>(target->v64) / RightReal(right));
        }
        break;
    default:
        RValue_ReportInvalidTypes("/=", target, right);
        break;
    }
    return target;
}

namespace {

// The real divisor of %=, with its zero check.
double ModDivisor(const RValue* right) {
    double divisor = RightReal(right);
    // If the error call returns, the 0 goes on to fmod, which answers NaN. Integer divisors do not
    // come here: int32 5 %= int32 0 goes to Remainder and stays 5.
    if (divisor == 0.0) RuntimeError_Printf("unable to mod by 0");
    return divisor;
}

}  // namespace

RValue* RValue_ModAssign(RValue* target, const RValue* right) {
    uint32_t kindR = KindOf(*right);
    switch (KindOf(*target)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        if (kindR == KIND_PTR) {
            RValue_ReportInvalidTypes("%=", target, right);
        } else {
            double divisor = ModDivisor(right);
            // fmod keeps the sign of the dividend, as Remainder does for integers: -7.5 with
            // divisor 2 gives -1.5.
            target->val = std::fmod(target->val, divisor);
        }
        break;
    case KIND_STRING: {
        // The divisor is converted and checked before the left side, so its error comes first, and
        // the string is released only after both have been read.
        double divisor = ModDivisor(right);
        double left = RValue_ToReal(target);
        StringBecomesReal(target, std::fmod(left, divisor));
        break;
    }
    case KIND_INT32:
        if (kindR == KIND_PTR) {
            RValue_ReportInvalidTypes("%=", target, right);
        } else if (kindR == KIND_INT32) {
            target->v32 = Remainder(target->v32, right->v32);
        } else if (kindR == KIND_INT64) {
            // The int32 dividend is widened to the divisor's type, and the result stays int64 even
            // when it would fit in 32 bits.
            SetInt64(target, Remainder<int64_t>(target->v32, right->v64));
        } else {
            double divisor = ModDivisor(right);
            SetReal(target, std::fmod(static_cast<double>(target->v32), divisor));
        }
        break;
    case KIND_INT64:
        if (kindR == KIND_PTR) {
            RValue_ReportInvalidTypes("%=", target, right);
        } else if (kindR == KIND_INT64 || kindR == KIND_INT32) {
            // Both integer kinds share one 64-bit path, and the target keeps its int64 kind.
            int64_t divisor = kindR == KIND_INT64 ? right->v64 : right->v32;
            target->v64 = Remainder(target->v64, divisor);
        } else {
            double divisor = ModDivisor(right);
            SetReal(target, std::fmod(static_cast<double>(target->v64), divisor));
        }
        break;
    default:
        RValue_ReportInvalidTypes("%=", target, right);
        break;
    }
    return target;
}

void RValue_RepeatString(RValue* target, const RValue* right) {
    // The count has to be read now, because the target is replaced by the string at the end.
    int32_t count = RValue_ToInt32(target);
    const char* unit = TextOrNull(right);
    size_t length = unit ? std::strlen(unit) : 0;
    // A count of 0 or less gives a string of length 0, not an error. For 3 and "ab", 6 bytes are
    // reserved and the terminator goes after them.
    size_t total = count > 0 ? length * static_cast<size_t>(count) : 0;
    RefString* string = RefString_Alloc(total);
    char* cursor = RefString_Text(string);
    // An empty unit skips the loop, however large the count is. The cursor then still stands at
    // the start, where the terminator belongs.
    if (length)
        for (int32_t i = 0; i < count; ++i, cursor += length) std::memcpy(cursor, unit, length);
    *cursor = '\0';
    RValue_Free(target);
    target->pRefString = string;
    target->kind = KIND_STRING;
}

// ---------------------------------------------------------------------------
// Value-returning forms

namespace {

using AssignFn = RValue* (*)(RValue*, const RValue*);

// The operation runs on a copy of the left value; the copy is released when
// the operation raises. A template, so the operation is called directly.
template <AssignFn Assign>
[[gnu::noinline]] RValue Apply(const RValue* left, const RValue* right) {
    // The caller owns the returned value and whatever it references. left stays unchanged, since
    // the assignment works on its own copy.
    RValue result;
    RValue_Copy(&result, left);
    try {
        Assign(&result, right);
    } catch (...) {
        // The copy may hold a reference to a string or array, which would stay counted for good if
        // the error left without this release.
        RValue_Free(&result);
        throw;
    }
    return result;
}

// Two numbers take a short path that needs no copy and no unwinding.
inline bool BothNumbers(const RValue* left, const RValue* right) {
    // Bools and integers do not qualify, since their results follow other kind rules.
    return KindOf(*left) == KIND_NUMBER && KindOf(*right) == KIND_NUMBER;
}
inline RValue WithReal(const RValue* left, double x) {
    // Copying the words without counting is correct only because a number owns nothing, so call
    // this after BothNumbers has said yes. The flags of the left value carry over.
    RValue result = *left;
    result.val = x;
    return result;
}

}  // namespace

RValue RValue_AddValues(const RValue* left, const RValue* right) {
    if (BothNumbers(left, right)) return WithReal(left, left->val + right->val);
    if (KindOf(*left) == KIND_STRING && KindOf(*right) == KIND_STRING) {
        // The joined text goes straight into the result: copying the left
        // value first would only take and drop a reference to its text.
        RValue result;
        // JoinTexts returns a reference the result takes over, so no further count is needed. left
        // and right keep their own.
        result.pRefString = JoinTexts(TextOrNull(left), TextOrNull(right));
        result.flags = left->flags;
        result.kind = KIND_STRING;
        return result;
    }
    return Apply<RValue_AddAssign>(left, right);
}
RValue RValue_SubValues(const RValue* left, const RValue* right) {
    if (BothNumbers(left, right)) return WithReal(left, left->val - right->val);
    return Apply<RValue_SubAssign>(left, right);
}
RValue RValue_MulValues(const RValue* left, const RValue* right) {
    if (BothNumbers(left, right)) return WithReal(left, left->val * right->val);
    return Apply<RValue_MulAssign>(left, right);
}
RValue RValue_DivValues(const RValue* left, const RValue* right) {
    // Matches the real case of RValue_DivAssign, so a zero divisor gives infinity or NaN here
    // without an error.
    if (BothNumbers(left, right)) return WithReal(left, left->val / right->val);
    return Apply<RValue_DivAssign>(left, right);
}
// There is no short path for two numbers: every pair goes through RValue_ModAssign, so a real
// divisor of 0 is reported there.
RValue RValue_Mod(const RValue* left, const RValue* right) { return Apply<RValue_ModAssign>(left, right); }

// Uses the in-place integer form instead of a wrapped real, so integers stay integers: int32 5
// plus 2 gives int32 7.
RValue RValue_AddInt(const RValue* value, int32_t k) {
    RValue result;
    RValue_Copy(&result, value);
    try {
        RValue_AddAssignInt(&result, k);
    } catch (...) {
        RValue_Free(&result);
        throw;
    }
    return result;
}

// Integers become real here: int32 5 plus 0.5 gives 5.5.
RValue RValue_AddReal(const RValue* value, double x) {
    RValue result;
    RValue_Copy(&result, value);
    try {
        RValue_AddAssignReal(&result, x);
    } catch (...) {
        RValue_Free(&result);
        throw;
    }
    return result;
}

// Widening to double is exact but keeps the float's rounding, so 0.1f does not become the double
// 0.1.
RValue RValue_AddFloat(const RValue* value, float x) { return RValue_AddReal(value, static_cast<double>(x)); }

// The constant goes in as a real, so an int32 or int64 value gives a real: int32 5 minus 2 is the
// real 3. RValue_AddInt keeps the integer kind instead.
RValue RValue_SubInt(const RValue* value, int32_t k) {
    RValue constant = MakeReal(k);
    return Apply<RValue_SubAssign>(value, &constant);
}
RValue RValue_SubReal(const RValue* value, double x) {
    RValue constant = MakeReal(x);
    return Apply<RValue_SubAssign>(value, &constant);
}
// An int64 constant keeps integer arithmetic: int32 5 minus 2 gives int64 3, and large values are
// not rounded.
RValue RValue_SubInt64(const RValue* value, int64_t k) {
    RValue constant = MakeInt64(k);
    return Apply<RValue_SubAssign>(value, &constant);
}
// The real constant makes an integer value real, so a product beyond the 32-bit range does not
// wrap.
RValue RValue_MulInt(const RValue* value, int32_t k) {
    RValue constant = MakeReal(k);
    return Apply<RValue_MulAssign>(value, &constant);
}
RValue RValue_MulReal(const RValue* value, double x) {
    RValue constant = MakeReal(x);
    return Apply<RValue_MulAssign>(value, &constant);
}
// A real divisor means a fractional quotient even for integers: int32 7 by 2 gives 3.5.
RValue RValue_DivReal(const RValue* value, double x) {
    RValue constant = MakeReal(x);
    return Apply<RValue_DivAssign>(value, &constant);
}
// As the divisor is real, k = 0 is reported by ModDivisor, where an integer 0 would leave the
// value unchanged.
RValue RValue_ModInt(const RValue* value, int32_t k) {
    RValue constant = MakeReal(k);
    return Apply<RValue_ModAssign>(value, &constant);
}

// The constant is the left operand and the target of the operation, so its real kind decides the
// rules: a number is added, and a string on the right is converted instead of joined.
RValue RValue_IntAdd(int32_t k, const RValue* value) {
    RValue constant = MakeReal(k);
    return Apply<RValue_AddAssign>(&constant, value);
}
RValue RValue_RealAdd(double x, const RValue* value) {
    RValue constant = MakeReal(x);
    return Apply<RValue_AddAssign>(&constant, value);
}
// An int64 on the left stays an integer unless value is a real.
RValue RValue_Int64Add(int64_t k, const RValue* value) {
    RValue constant = MakeInt64(k);
    return Apply<RValue_AddAssign>(&constant, value);
}
// Operand order matters: k = 10 with a value of 3 gives 7.
RValue RValue_IntSub(int32_t k, const RValue* value) {
    RValue constant = MakeReal(k);
    return Apply<RValue_SubAssign>(&constant, value);
}
RValue RValue_RealSub(double x, const RValue* value) {
    RValue constant = MakeReal(x);
    return Apply<RValue_SubAssign>(&constant, value);
}
// With a string value, k is the repeat count: 3 and "ab" give "ababab". RValue_MulInt puts the
// string on the left and reports an error instead.
RValue RValue_IntMul(int32_t k, const RValue* value) {
    RValue constant = MakeReal(k);
    return Apply<RValue_MulAssign>(&constant, value);
}
RValue RValue_RealMul(double x, const RValue* value) {
    RValue constant = MakeReal(x);
    return Apply<RValue_MulAssign>(&constant, value);
}
// A value holding the real 0 gives infinity or NaN without an error.
RValue RValue_RealDiv(double x, const RValue* value) {
    RValue constant = MakeReal(x);
    return Apply<RValue_DivAssign>(&constant, value);
}

// ---------------------------------------------------------------------------
// In place with a constant

RValue* RValue_AddAssignInt(RValue* target, int32_t k) {
    // The target keeps its kind in every case that adds. int32 2147483647 plus 1 wraps to
    // -2147483648.
    switch (KindOf(*target)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        target->val += static_cast<double>(k);
        break;
    case KIND_INT32:
        target->v32 = Add32(target->v32, k);
        break;
    case KIND_INT64:
        target->v64 = Add64(target->v64, k);
        break;
    case KIND_STRING:
        AddToStringError();
        break;
    default: {
        // The constant is wrapped only so that the message can print it as the right-hand side.
        RValue constant = MakeReal(k);
        RValue_ReportInvalidTypes("+=", target, &constant);
        break;
    }
    }
    return target;
}

RValue* RValue_AddAssignReal(RValue* target, double x) {
    switch (KindOf(*target)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        target->val += x;
        break;
    case KIND_INT32:
        // An integer target changes kind here, because the sum may have a fraction: int32 2 plus
        // 0.5 is the real 2.5.
        SetReal(target, static_cast<double>(target->v32) + x);
        break;
    case KIND_INT64:
        SetReal(target, static_cast<double>(target->v64) + x);
        break;
    case KIND_STRING:
        AddToStringError();
        break;
    default: {
        RValue constant = MakeReal(x);
        RValue_ReportInvalidTypes("+=", target, &constant);
        break;
    }
    }
    return target;
}

RValue* RValue_AddAssignInt64(RValue* target, int64_t k) {
    switch (KindOf(*target)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        target->val += static_cast<double>(k);
        break;
    case KIND_INT32:
        target->v32 = Add32(target->v32, static_cast<int32_t>(static_cast<uint32_t>(k)));
        break;
    case KIND_INT64:
        target->v64 = Add64(target->v64, k);
        break;
    case KIND_STRING:
        AddToStringError();
        break;
    default: {
        RValue constant = MakeInt64(k);
        RValue_ReportInvalidTypes("+=", target, &constant);
        break;
    }
    }
    return target;
}

RValue* RValue_OrAssignInt(RValue* target, int32_t k) {
    switch (KindOf(*target)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        // A real is cut to an integer, combined and stored as a real again: 5.9 |= 2 takes 5 | 2
        // and leaves 7.0. NaN counts as 0.
        target->val = static_cast<double>(TruncToInt64(target->val) | static_cast<int64_t>(k));
        break;
    case KIND_INT32:
        target->v32 |= k;
        break;
    case KIND_INT64:
        // k is widened with its sign, so k = -1 sets all 64 bits.
        target->v64 |= static_cast<int64_t>(k);
        break;
    default: {
        RValue constant = MakeReal(k);
        RValue_ReportInvalidTypes("|=", target, &constant);
        break;
    }
    }
    return target;
}

// ---------------------------------------------------------------------------
// Increment and decrement

RValue* RValue_Increment(RValue* value) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
        value->val += 1.0;
        break;
    case KIND_BOOL:
        // Here the kind changes along with the value: true becomes the number 2, which a bool
        // should not hold.
        SetReal(value, value->val + 1.0);
        break;
    case KIND_STRING:
        // The argument is evaluated before the call, so the text is read before it is released:
        // "5" becomes the number 6.
        StringBecomesReal(value, RValue_ToReal(value) + 1.0);
        break;
    case KIND_INT32:
        // Stays int32 at the limit and wraps to -2147483648 instead of widening.
        value->v32 = Add32(value->v32, 1);
        break;
    case KIND_INT64:
        value->v64 = Add64(value->v64, 1);
        break;
    default:
        // There is no right operand, so the value is passed for both sides of the message.
        RValue_ReportInvalidTypes("++", value, value);
        break;
    }
    return value;
}

RValue* RValue_Decrement(RValue* value) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        value->val -= 1.0;
        break;
    case KIND_STRING:
        // As in RValue_Increment, the text is read first: "5" becomes the number 4.
        StringBecomesReal(value, RValue_ToReal(value) - 1.0);
        break;
    case KIND_INT32:
        value->v32 = Sub32(value->v32, 1);
        break;
    case KIND_INT64:
        value->v64 = Sub64(value->v64, 1);
        break;
    default:
        RValue_ReportInvalidTypes("--", value, value);
        break;
    }
    return value;
}

RValue RValue_PostIncrement(RValue* variable) {
    RValue old;
    // The copy needs its own reference, because incrementing a string releases the variable's:
    // with "5" the caller receives "5" while the variable holds 6.
    RValue_Copy(&old, variable);
    try {
        RValue_Increment(variable);
    } catch (...) {
        RValue_Free(&old);
        throw;
    }
    return old;
}

// ---------------------------------------------------------------------------
// Comparisons with a constant

namespace {

inline int32_t CompareWith(const RValue* value, RValue constant, bool strict) {
    // A negative, zero or positive result means the value is below, equal to or above the
    // constant, and RVALUE_COMPARE_UNORDERED means they have no order. The order tests pass strict
    // as true and the equality tests pass false.
    return RValue_Compare(value, &constant, strict, g_MathEpsilon);
}

// The marker for unordered pairs has to be excluded by hand, or it could pass for a plain negative
// result and make such a pair count as less.
inline bool Less(int32_t r) { return r < 0 && r != RVALUE_COMPARE_UNORDERED; }
inline bool LessEqual(int32_t r) { return r <= 0 && r != RVALUE_COMPARE_UNORDERED; }

}  // namespace

bool RValue_EqualsInt(const RValue* value, int32_t k) { return CompareWith(value, MakeReal(k), false) == 0; }
// Wrapping k as int64 and not as a real keeps it exact above 2^53.
bool RValue_EqualsInt64(const RValue* value, int64_t k) { return CompareWith(value, MakeInt64(k), false) == 0; }
bool RValue_LessInt(const RValue* value, int32_t k) { return Less(CompareWith(value, MakeReal(k), true)); }
bool RValue_LessReal(const RValue* value, double x) { return Less(CompareWith(value, MakeReal(x), true)); }
bool RValue_LessInt64(const RValue* value, int64_t k) { return Less(CompareWith(value, MakeInt64(k), true)); }
bool RValue_LessEqualInt(const RValue* value, int32_t k) { return LessEqual(CompareWith(value, MakeReal(k), true)); }
bool RValue_LessEqualReal(const RValue* value, double x) { return LessEqual(CompareWith(value, MakeReal(x), true)); }
// The tests for greater do not exclude unordered pairs. They rely on RVALUE_COMPARE_UNORDERED
// being below 0.
bool RValue_GreaterInt(const RValue* value, int32_t k) { return CompareWith(value, MakeReal(k), true) > 0; }
bool RValue_GreaterEqualInt(const RValue* value, int32_t k) { return CompareWith(value, MakeReal(k), true) >= 0; }
bool RValue_GreaterEqualReal(const RValue* value, double x) { return CompareWith(value, MakeReal(x), true) >= 0; }
bool RValue_GreaterEqualInt64(const RValue* value, int64_t k) { return CompareWith(value, MakeInt64(k), true) >= 0; }

// ---------------------------------------------------------------------------
// Errors

void RValue_ReportInvalidTypes(const char* symbol, const RValue* left, const RValue* right) {
    // The destructor frees both texts even when RuntimeError_Printf unwinds out of this function.
    struct Texts {
        StringBuilder left, right;
        ~Texts() {
            StringBuilder_Free(&left);
            StringBuilder_Free(&right);
        }
    } texts;
    // The operands are only read, so after the report the target still holds its old value.
    StringBuilder_AppendValue(&texts.left, left);
    StringBuilder_AppendValue(&texts.right, right);
    // A builder that received no text has a null pointer, which %s must not be given, so an empty
    // text takes its place.
    RuntimeError_Printf("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", symbol,
                        texts.left.m_text ? texts.left.m_text : "", static_cast<int>(KindOf(*left)),
                        texts.right.m_text ? texts.right.m_text : "", static_cast<int>(KindOf(*right)));
}
