// The compiled-code kit: values. zk::Value is an RValue that releases what
// it holds when it goes out of scope; its operators are the value routines
// of the runtime, so arithmetic, comparisons and their errors are the
// runtime's own.
#pragma once
#include "Code/Code_MainArith.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Code/Code_Value.h"
#include "Support/Support_Data_Structures.h"

#include <cstdint>

namespace zk {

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
    Value(const RValue& other) { RValue_Copy(this, &other); }
    Value(const Value& other) { RValue_Copy(this, &other); }
    Value(Value&& other) noexcept {
        RValue_CopyBits(this, &other);
        other.SetRaw(0, KIND_UNSET);
    }
    ~Value() { RValue_Free(this); }

    Value& operator=(const RValue& other) {
        RValue_Assign(this, &other);
        return *this;
    }
    Value& operator=(const Value& other) { return *this = static_cast<const RValue&>(other); }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            RValue moved;
            RValue_CopyBits(&moved, &other);
            other.SetRaw(0, KIND_UNSET);
            RValue_Free(this);
            RValue_CopyBits(this, &moved);
        }
        return *this;
    }
    Value& operator=(double d) {
        RValue_Free(this);
        val = d;
        flags = 0;
        kind = KIND_NUMBER;
        return *this;
    }

    // Takes over a value a runtime routine returned with its references.
    static Value Adopt(const RValue& raw) {
        Value value;
        RValue_CopyBits(&value, &raw);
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
    double Real() const { return RValue_ToReal(this); }
    int32_t Int() const { return RValue_ToInt32(this); }
    explicit operator bool() const { return RValue_ToBool(this); }

private:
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

inline int32_t Compare(const RValue& a, const RValue& b, bool strict) {
    return RValue_Compare(&a, &b, strict, g_MathEpsilon);
}
inline bool Less(int32_t order) { return order == -1; }
inline bool LessEqual(int32_t order) { return order == -1 || order == 0; }

}  // namespace detail

// Arithmetic: new values.
inline Value operator+(const Value& a, const Value& b) { return Value::Adopt(RValue_Add(&a, &b)); }
inline Value operator+(const Value& a, double b) { return Value::Adopt(RValue_AddReal(&a, b)); }
inline Value operator+(double a, const Value& b) { return Value::Adopt(RValue_RealAdd(a, &b)); }
inline Value operator-(const Value& a, const Value& b) { return Value::Adopt(RValue_Sub(&a, &b)); }
inline Value operator-(const Value& a, double b) { return Value::Adopt(RValue_SubReal(&a, b)); }
inline Value operator-(double a, const Value& b) { return Value::Adopt(RValue_RealSub(a, &b)); }
inline Value operator*(const Value& a, const Value& b) { return Value::Adopt(RValue_Mul(&a, &b)); }
inline Value operator*(const Value& a, double b) { return Value::Adopt(RValue_MulReal(&a, b)); }
inline Value operator*(double a, const Value& b) { return Value::Adopt(RValue_RealMul(a, &b)); }
inline Value operator/(const Value& a, const Value& b) { return Value::Adopt(RValue_Div(&a, &b)); }
inline Value operator/(const Value& a, double b) { return Value::Adopt(RValue_DivReal(&a, b)); }
inline Value operator/(double a, const Value& b) { return Value::Adopt(RValue_RealDiv(a, &b)); }
inline Value operator%(const Value& a, const Value& b) { return Value::Adopt(RValue_Mod(&a, &b)); }
inline Value operator-(const Value& a) { return Value::Adopt(RValue_IntMul(-1, &a)); }

// Compound assignments in place.
inline Value& operator+=(Value& a, const Value& b) { return As(*RValue_AddAssign(&a, &b)); }
inline Value& operator+=(Value& a, double b) { return As(*RValue_AddAssignReal(&a, b)); }
inline Value& operator-=(Value& a, const Value& b) { return As(*RValue_SubAssign(&a, &b)); }
inline Value& operator*=(Value& a, const Value& b) { return As(*RValue_MulAssign(&a, &b)); }
inline Value& operator/=(Value& a, const Value& b) { return As(*RValue_DivAssign(&a, &b)); }
inline Value& operator%=(Value& a, const Value& b) { return As(*RValue_ModAssign(&a, &b)); }
inline Value& operator++(Value& a) { return As(*RValue_Increment(&a)); }
inline Value& operator--(Value& a) { return As(*RValue_Decrement(&a)); }
inline Value operator++(Value& a, int) { return Value::Adopt(RValue_PostIncrement(&a)); }
inline Value operator--(Value& a, int) {
    Value old = a;
    RValue_Decrement(&a);
    return old;
}

// Comparisons within the math epsilon; a pair that cannot be ordered makes
// every ordering false.
inline bool operator==(const Value& a, const Value& b) { return detail::Compare(a, b, false) == 0; }
inline bool operator==(const Value& a, double b) { return detail::Compare(a, Value(b), false) == 0; }
inline bool operator!=(const Value& a, const Value& b) { return !(a == b); }
inline bool operator!=(const Value& a, double b) { return !(a == b); }
inline bool operator<(const Value& a, const Value& b) { return detail::Less(detail::Compare(a, b, true)); }
inline bool operator<(const Value& a, double b) { return RValue_LessReal(&a, b); }
inline bool operator<=(const Value& a, const Value& b) { return detail::LessEqual(detail::Compare(a, b, true)); }
inline bool operator<=(const Value& a, double b) { return RValue_LessEqualReal(&a, b); }
inline bool operator>(const Value& a, const Value& b) { return detail::Compare(a, b, true) > 0; }
inline bool operator>(const Value& a, double b) { return detail::Compare(a, Value(b), true) > 0; }
inline bool operator>=(const Value& a, const Value& b) { return detail::Compare(a, b, true) >= 0; }
inline bool operator>=(const Value& a, double b) { return RValue_GreaterEqualReal(&a, b); }
inline bool operator<(double a, const Value& b) { return b > a; }
inline bool operator<=(double a, const Value& b) { return b >= a; }
inline bool operator>(double a, const Value& b) { return b < a; }
inline bool operator>=(double a, const Value& b) { return b <= a; }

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
