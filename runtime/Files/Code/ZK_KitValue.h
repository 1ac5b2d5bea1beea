// The compiled-code kit: values. zk::Value is an RValue that releases what
// it holds when it goes out of scope; its operators are the value routines
// of the runtime, so arithmetic, comparisons and their errors are the
// runtime's own.
#pragma once
#include "Code/Code_MainArith.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Support/Support_Data_Structures.h"

#include <cmath>
#include <cstdint>
#include <exception>

namespace zk {

namespace detail {

// A value's bits, field by field, the payload through its real member:
// numbers, which most locals hold, stay in floating-point registers (moves
// keep every bit of any payload). The runtime's routines get the address of
// such a copy, never a local's own: a local whose address escapes lives in
// memory, stored and reloaded around every operation, where one that does
// not is kept in registers.
[[gnu::always_inline]] inline void MoveBits(RValue& target, const RValue& source) {
    target.val = source.val;
    target.flags = source.flags;
    target.kind = source.kind;
}
// The same from a value the runtime holds, its two header words read apart
// (RValue_LoadHeader: they are usually written apart).
inline void LoadBits(RValue& target, const RValue& source) {
    uint32_t flags, kind;
    RValue_LoadHeader(&source, &flags, &kind);
    target.val = source.val;
    target.flags = flags;
    target.kind = kind;
}
[[gnu::always_inline]] inline RValue Bits(const RValue& value) {
    RValue copy;
    MoveBits(copy, value);
    return copy;
}

}  // namespace detail

class Value : public RValue {
public:
    // A local before its first assignment is unset.
    Value() { SetRaw(0, KIND_UNSET); }
    // Script numbers are reals.
    Value(double d) {
        val = d;
        flags = 0;
        kind = KIND_NUMBER;
    }
    Value(const RValue& other) { CopyFrom(other); }
    Value(const Value& other) { CopyFrom(other); }
    Value(Value&& other) noexcept {
        detail::MoveBits(*this, other);
        other.SetRaw(0, KIND_UNSET);
    }
    [[gnu::always_inline]] ~Value() { Release(); }

    Value& operator=(const RValue& other) {
        if (this == &other) return *this;
        RValue saved = detail::Bits(other);
        Release();
        CopyFrom(saved);
        return *this;
    }
    Value& operator=(const Value& other) { return *this = static_cast<const RValue&>(other); }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            RValue moved;
            detail::MoveBits(moved, other);
            other.SetRaw(0, KIND_UNSET);
            Release();
            detail::MoveBits(*this, moved);
        }
        return *this;
    }
    Value& operator=(double d) {
        Release();
        val = d;
        flags = 0;
        kind = KIND_NUMBER;
        return *this;
    }

    // Takes over a value a runtime routine returned with its references.
    static Value Adopt(const RValue& raw) {
        Value value;
        detail::MoveBits(value, raw);
        return value;
    }
    static Value Undefined() {
        Value value;
        value.kind = KIND_UNDEFINED;
        return value;
    }
    static Value Bool(bool b) {
        Value value(b ? 1.0 : 0.0);
        value.kind = KIND_BOOL;
        return value;
    }
    // A string holding a copy of the text.
    static Value String(const char* text) {
        Value value;
        RValue_InitString(&value, text);
        return value;
    }

    uint32_t Kind() const { return KindOf(*this); }
    double Real() const {
        if (KindOf(*this) == KIND_NUMBER) return val;
        RValue bits = Bits();
        return RValue_ToReal(&bits);
    }
    int32_t Int() const {
        RValue bits = Bits();
        return RValue_ToInt32(&bits);
    }
    explicit operator bool() const {
        if (KindOf(*this) == KIND_NUMBER) return val > 0.5;
        RValue bits = Bits();
        return RValue_ToBool(&bits);
    }

private:
    // What the value holds is released through a copy of its bits and a copy
    // is made from a copy: the runtime never gets the value's own address,
    // so a local can live in registers (its bits are overwritten or dead
    // afterwards in every use).
    [[gnu::always_inline]] RValue Bits() const { return detail::Bits(*this); }
    [[gnu::always_inline]] void Release() {
        // (a number first: the optimiser often knows that much)
        if ((kind & KIND_MASK) != KIND_NUMBER && KindIsOwning(kind)) [[unlikely]]
            ReleaseBits(Bits());
    }
    // (Nothing a release frees throws; declared so, a number live across it
    // may stay in a floating-point register.)
    [[gnu::cold, gnu::noinline]] static void ReleaseBits(RValue bits) noexcept { RValue_FreePayload(&bits); }
    void CopyFrom(const RValue& other) {
        RValue source, copy;
        detail::LoadBits(source, other);
        RValue_Copy(&copy, &source);
        detail::MoveBits(*this, copy);
    }
    void SetRaw(int64_t payload, uint32_t k) {
        v64 = payload;
        flags = 0;
        kind = k;
    }
};
static_assert(sizeof(Value) == sizeof(RValue), "a Value is an RValue");

// An RValue the runtime holds (an argument, a cell), seen as a Value.
inline const Value& As(const RValue& value) { return static_cast<const Value&>(value); }
inline Value& As(RValue& value) { return static_cast<Value&>(value); }

namespace detail {

// A constant string made once: its text is never copied or freed, and the
// value keeps its one reference for the whole run.
struct ConstantString {
    RValue value;
    explicit ConstantString(const char* text) { RValue_InitConstString(&value, text); }
};

inline RValue Real(double d) {
    RValue value;
    value.val = d;
    value.flags = 0;
    value.kind = KIND_NUMBER;
    return value;
}

// A runtime routine working on a value in place, run out of line on a copy
// of its bits; the bits it leaves (also when it throws) go back into the
// value inline, so the value's own address never leaves the function.
struct Worked {
    RValue bits;
    std::exception_ptr error;
};
template <class Op>
[[gnu::cold, gnu::noinline]] Worked Work(RValue bits, Op op) {
    Worked out{bits, nullptr};
    try {
        op(&out.bits);
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}
template <class Op>
inline Value& InPlace(Value& target, Op op) {
    Worked out = Work(Bits(target), op);
    MoveBits(target, out.bits);
    if (out.error) std::rethrow_exception(out.error);
    return target;
}
// target op= operand by a runtime routine; an operand that is the target
// itself is the same copy.
using AssignRoutine = RValue* (*)(RValue*, const RValue*);
inline Value& InPlace(Value& target, const RValue& operand, AssignRoutine routine) {
    if (&target == &operand) return InPlace(target, [routine](RValue* work) { routine(work, work); });
    RValue right = Bits(operand);
    return InPlace(target, [routine, right](RValue* work) { routine(work, &right); });
}
// A new value of two by a runtime routine.
[[gnu::cold, gnu::noinline]] inline Value Apply(const RValue& a, const RValue& b,
                                                RValue (*routine)(const RValue*, const RValue*)) {
    RValue left = Bits(a), right = Bits(b);
    return Value::Adopt(routine(&left, &right));
}

// The same with a constant on either side.
[[gnu::cold, gnu::noinline]] inline Value Apply(const RValue& a, double b, RValue (*routine)(const RValue*, double)) {
    RValue left = Bits(a);
    return Value::Adopt(routine(&left, b));
}
[[gnu::cold, gnu::noinline]] inline Value Apply(double a, const RValue& b, RValue (*routine)(double, const RValue*)) {
    RValue right = Bits(b);
    return Value::Adopt(routine(a, &right));
}

inline bool IsNumber(const RValue& a) { return KindOf(a) == KIND_NUMBER; }
// Tested one by one, so the optimiser knows each kind afterwards (a number's
// release is then no work).
inline bool BothNumbers(const RValue& a, const RValue& b) { return IsNumber(a) && IsNumber(b); }
// The comparisons' slow paths call the runtime out of line on copies of the
// values' bits and hand back its error instead of letting it pass through
// the call; the comparison raises it again. A call that may throw into a
// cleanup of the calling function keeps the optimiser from holding any
// value live across it in a floating-point register (none survives a call,
// and the unwinder restores none), even on the path that never calls: a
// number counted in a loop beside a comparison went through a general
// register and back around every add. The raise ends the path, so nothing
// is live across it.
struct Compared {
    int32_t order;
    std::exception_ptr error;
};
[[noreturn, gnu::cold, gnu::noinline]] inline void Raise(const std::exception_ptr& error) { std::rethrow_exception(error); }
// A runtime test of a value against a constant, on a copy of its bits.
[[gnu::cold, gnu::noinline]] inline Compared Test(bool (*routine)(const RValue*, double), const RValue& a,
                                                  double b) noexcept {
    RValue left = Bits(a);
    try {
        return {routine(&left, b) ? 1 : 0, nullptr};
    } catch (...) {
        return {0, std::current_exception()};
    }
}
inline bool Call(bool (*routine)(const RValue*, double), const RValue& a, double b) {
    Compared out = Test(routine, a, b);
    if (out.error) [[unlikely]]
        Raise(out.error);
    return out.order != 0;
}

// Two numbers are compared inline, every other pair by the runtime.
[[gnu::cold, gnu::noinline]] inline Compared CompareValues(const RValue& a, const RValue& b, bool strict) noexcept {
    RValue left = Bits(a), right = Bits(b);
    try {
        return {RValue_Compare(&left, &right, strict, g_MathEpsilon), nullptr};
    } catch (...) {
        return {0, std::current_exception()};
    }
}
// Every pair but two numbers, by the runtime.
inline int32_t CompareOther(const RValue& a, const RValue& b, bool strict) {
    Compared out = CompareValues(a, b, strict);
    if (out.error) [[unlikely]]
        Raise(out.error);
    return out.order;
}
inline int32_t Compare(const RValue& a, const RValue& b, bool strict) {
    if (detail::BothNumbers(a, b)) return RValue_CompareReals(a.val, b.val, g_MathEpsilon);
    return CompareOther(a, b, strict);
}
inline bool Less(int32_t order) { return order == -1; }
inline bool LessEqual(int32_t order) { return order == -1 || order == 0; }

}  // namespace detail

// Arithmetic: new values. Numbers are worked inline (a result keeps the left
// value's kind and flags), every other kind by the runtime.
#define ZK_KIT_ARITHMETIC_(op, Name)                                                                          \
    inline Value operator op(const Value& a, const Value& b) {                                                \
        if (detail::BothNumbers(a, b)) [[likely]]                                                           \
            return Value::Adopt(RValue_NumberLike(&a, a.val op b.val));                                     \
        return detail::Apply(a, b, RValue_##Name##Values);                                                    \
    }                                                                                                         \
    inline Value operator op(const Value& a, double b) {                                                      \
        if (detail::IsNumber(a)) return Value::Adopt(RValue_NumberLike(&a, a.val op b));                      \
        return detail::Apply(a, b, RValue_##Name##Real);                                                      \
    }                                                                                                         \
    inline Value operator op(double a, const Value& b) { return detail::Apply(a, b, RValue_Real##Name); }                                                                                                         \
    inline Value& operator op##=(Value& a, const Value& b) {                                                  \
        if (detail::BothNumbers(a, b)) {                                                                     \
            a.val op## = b.val;                                                                               \
            return a;                                                                                         \
        }                                                                                                     \
        return detail::InPlace(a, b, RValue_##Name##Assign);                                                  \
    }
ZK_KIT_ARITHMETIC_(+, Add)
ZK_KIT_ARITHMETIC_(-, Sub)
ZK_KIT_ARITHMETIC_(*, Mul)
ZK_KIT_ARITHMETIC_(/, Div)
#undef ZK_KIT_ARITHMETIC_
inline Value operator%(const Value& a, const Value& b) { return detail::Apply(a, b, RValue_Mod); }
// Negation reads its value as a real: a text is converted, never repeated.
inline Value operator-(const Value& a) {
    if (KindOf(a) == KIND_STRING) return Value(-a.Real());
    RValue value = detail::Bits(a);
    return Value::Adopt(RValue_IntMul(-1, &value));
}

// Compound assignments in place.
inline Value& operator+=(Value& a, double b) {
    if (detail::IsNumber(a)) {
        a.val += b;
        return a;
    }
    return detail::InPlace(a, [b](RValue* work) { RValue_AddAssignReal(work, b); });
}
inline Value& operator%=(Value& a, const Value& b) { return detail::InPlace(a, b, RValue_ModAssign); }
inline Value& operator++(Value& a) {
    if (detail::IsNumber(a)) {
        a.val += 1.0;
        return a;
    }
    return detail::InPlace(a, [](RValue* work) { RValue_Increment(work); });
}
inline Value& operator--(Value& a) {
    if (detail::IsNumber(a)) {
        a.val -= 1.0;
        return a;
    }
    return detail::InPlace(a, [](RValue* work) { RValue_Decrement(work); });
}
inline Value operator++(Value& a, int) {
    Value old = a;
    ++a;
    return old;
}
inline Value operator--(Value& a, int) {
    Value old = a;
    --a;
    return old;
}

// Comparisons within the math epsilon; a pair that cannot be ordered makes
// every ordering false.
inline bool operator==(const Value& a, const Value& b) { return detail::Compare(a, b, false) == 0; }
inline bool operator==(const Value& a, double b) { return detail::Compare(a, Value(b), false) == 0; }
inline bool operator!=(const Value& a, const Value& b) { return !(a == b); }
inline bool operator!=(const Value& a, double b) { return !(a == b); }
inline bool operator<(const Value& a, const Value& b) {
    if (detail::BothNumbers(a, b)) return RValue_LessReals(a.val, b.val, g_MathEpsilon);
    return detail::Less(detail::CompareOther(a, b, true));
}
inline bool operator<(const Value& a, double b) {
    return detail::IsNumber(a) ? RValue_LessReals(a.val, b, g_MathEpsilon) : detail::Call(RValue_LessReal, a, b);
}
inline bool operator<=(const Value& a, const Value& b) { return detail::LessEqual(detail::Compare(a, b, true)); }
inline bool operator<=(const Value& a, double b) {
    return detail::IsNumber(a) ? RValue_CompareReals(a.val, b, g_MathEpsilon) <= 0 : detail::Call(RValue_LessEqualReal, a, b);
}
inline bool operator>(const Value& a, const Value& b) { return detail::Compare(a, b, true) > 0; }
inline bool operator>(const Value& a, double b) { return detail::Compare(a, Value(b), true) > 0; }
inline bool operator>=(const Value& a, const Value& b) {
    if (detail::BothNumbers(a, b)) return !RValue_LessReals(a.val, b.val, g_MathEpsilon);
    return detail::CompareOther(a, b, true) >= 0;
}
inline bool operator>=(const Value& a, double b) {
    return detail::IsNumber(a) ? !RValue_LessReals(a.val, b, g_MathEpsilon) : detail::Call(RValue_GreaterEqualReal, a, b);
}
// A number on the left stays the left operand: the comparison is not
// symmetric (a difference that is not a number orders after either way), so
// the sides are never swapped.
inline bool operator<(double a, const Value& b) {
    if (detail::IsNumber(b)) return RValue_LessReals(a, b.val, g_MathEpsilon);
    return detail::Less(detail::CompareOther(Value(a), b, true));
}
inline bool operator<=(double a, const Value& b) {
    if (detail::IsNumber(b)) return RValue_CompareReals(a, b.val, g_MathEpsilon) <= 0;
    return detail::LessEqual(detail::CompareOther(Value(a), b, true));
}
inline bool operator>(double a, const Value& b) {
    if (detail::IsNumber(b)) return RValue_CompareReals(a, b.val, g_MathEpsilon) > 0;
    return detail::CompareOther(Value(a), b, true) > 0;
}
inline bool operator>=(double a, const Value& b) {
    if (detail::IsNumber(b)) return !RValue_LessReals(a, b.val, g_MathEpsilon);
    return detail::CompareOther(Value(a), b, true) >= 0;
}

// A new empty array ([]).
inline Value NewArray() {
    RValue raw;
    raw.pArray = RValueArray_Create();
    raw.flags = 0;
    raw.kind = KIND_ARRAY;
    return Value::Adopt(raw);
}

// Array elements of a value: value[index].
inline Value At(const Value& array, int32_t index) {
    RValue* element = RValue_GetArrayElement(const_cast<Value*>(&array), index);
    return element ? Value(*element) : Value::Undefined();
}
// value[index] = element; the value becomes an array when it is not one.
inline void Store(Value& array, int32_t index, const Value& element) {
    RValue_ArraySet(&array, &element, nullptr, index);
}

}  // namespace zk

// A string constant: made once, shared by every use.
#define ZK_STR(text)                                                   \
    (::zk::As([]() -> const RValue& {                                  \
        static const ::zk::detail::ConstantString zk_constant(text);   \
        return zk_constant.value;                                      \
    }()))
