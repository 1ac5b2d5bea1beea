// The three-way value comparison and the data-structure precision.
#include "Support/Support_Data_Structures.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include <cmath>
#include <cstring>

// Orders two script values by looking up their two kinds as one pair number and handing the
// payloads to a small rule for that pair: real, integer, text, address or array. Unset values are
// dealt with before the lookup, and pairs the table lacks share one closing answer. The comparison
// never reads the precision kept here: callers pass their tolerance as an argument, so changing
// the stored value affects just those that hand it over. A 1 can mean "after" or merely "unequal",
// so code that sorts must not assume that swapping the operands flips the sign.
double DS_Precision = 1e-08;

// The sign is dropped because an absolute difference is never at or below a negative tolerance, so
// even identical numbers would compare as unequal.
void DS_SetPrecision(double precision) { DS_Precision = std::fabs(precision); }

namespace {

// Being constexpr lets the result serve as a case label. Numbers are unique only while both kinds
// are below 16, and order matters: kinds 2 and 5 give 37, 5 and 2 give 82.
constexpr uint32_t Pair(uint32_t a, uint32_t b) { return a * 16 + b; }

// Equal within epsilon, else by sign; a NaN difference orders after.
inline int32_t NumberRule(double difference, double epsilon) {
    // With epsilon 1e-08 a difference of 5e-09 gives 0 and -0.5 gives -1. NaN fails both tests and
    // so ends as 1.
    if (std::fabs(difference) <= epsilon) return 0;
    return difference < 0.0 ? -1 : 1;
}

template <typename T>
inline int32_t IntegerRule(T a, T b) {
    // Compares instead of subtracting, since INT32_MIN minus 1 would overflow.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Low 32 bits of an int32 or reference payload, signed.
inline int32_t Low32(const RValue* v) { return static_cast<int32_t>(static_cast<uint32_t>(v->v64)); }

// A bool's double truncated toward zero (NaN 0, out of range the nearest limit).
inline int32_t TruncToInt32(double x) {
    if (std::isnan(x)) return 0;
    // Both limits are tested before the cast because converting an out-of-range double to an
    // integer is undefined behaviour.
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}
inline int64_t TruncToInt64(double x) {
    if (std::isnan(x)) return 0;
    // This literal rounds to 2 to the power 63 as a double, the first value that no longer fits,
    // so the test must be >= and not >.
    if (x >= 9223372036854775807.0) return INT64_MAX;
    if (x <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(x);
}

// The text a conversion reads: the empty text for a string that has none.
inline const char* TextOf(const RValue* v) {
    const RefString* string = v->pRefString;
    return (string && string->m_text) ? string->m_text : "";
}
// Separates a string without text from an empty one, which TextOf makes look alike.
inline bool HasText(const RValue* v) { return v->pRefString && v->pRefString->m_text; }

// Real against int32 or reference: both sides in single precision.
inline int32_t CompareRealSingle(float a, float b, double epsilon) {
    // Single precision holds whole numbers exactly only up to 16777216, so an integer 16777217
    // equals the real 16777216 here.
    float d = a - b;
    if (static_cast<double>(std::fabs(d)) <= epsilon) return 0;
    return d < 0.0f ? -1 : 1;
}

// Real against a string's text, in either order (realFirst says which).
int32_t CompareRealText(double real, const RValue* string, bool realFirst, bool strict, double epsilon) {
    bool failed = false;
    double number = StringToReal(TextOf(string), strict, &failed);
    // A failed conversion answers 1 whichever side the text is on, so the operand order counts
    // only after this point.
    if (failed) return 1;
    double a = realFirst ? real : number;
    double b = realFirst ? number : real;
    // Two infinities of the same sign would subtract to NaN, which NumberRule orders as 1, so the
    // difference is set to 0 first.
    double d = (std::isinf(a) && std::isinf(b)) ? 0.0 : a - b;
    return NumberRule(d, epsilon);
}

// Integer against a string's text; 32 or 64 bits as the integer's width.
int32_t CompareInt32Text(int32_t value, const RValue* string, bool intFirst, bool strict) {
    bool failed = false;
    int64_t parsed = StringToInt64(TextOf(string), strict, &failed);
    if (failed) return 1;
    // Keeps the low 32 bits of the parsed number: 4294967297 becomes 1 and then equals the integer
    // 1.
    auto number = static_cast<int32_t>(static_cast<uint32_t>(parsed));
    return intFirst ? IntegerRule(value, number) : IntegerRule(number, value);
}
int32_t CompareInt64Text(int64_t value, const RValue* string, bool intFirst, bool strict) {
    bool failed = false;
    int64_t number = StringToInt64(TextOf(string), strict, &failed);
    if (failed) return 1;
    return intFirst ? IntegerRule(value, number) : IntegerRule(number, value);
}
int32_t CompareBoolText(double value, const RValue* string, bool boolFirst, bool strict) {
    bool failed = false;
    int32_t number = StringToBool(TextOf(string), strict, &failed) ? 1 : 0;
    if (failed) return 1;
    // The text side is reduced to 0 or 1, but the bool side is only truncated: 0.5 counts as 0,
    // while 2.0 stays 2 and orders after a true text.
    int32_t truth = TruncToInt32(value);
    return boolFirst ? IntegerRule(truth, number) : IntegerRule(number, truth);
}

int32_t CompareTexts(const RValue* a, const RValue* b) {
    bool textA = HasText(a), textB = HasText(b);
    if (textA && textB) {
        // strcmp promises only the sign of its answer, so it is reduced to -1, 0 or 1. The order
        // is by byte value, with no regard to language or case.
        int answer = std::strcmp(a->pRefString->m_text, b->pRefString->m_text);
        return answer < 0 ? -1 : (answer > 0 ? 1 : 0);
    }
    // A string without text equals one without text or with the empty text.
    const RValue* other = textA ? a : b;
    if (!HasText(other) || other->pRefString->m_text[0] == '\0') return 0;
    return 1;
}

// Pointers and structs: the same address is equal, else reverse address order.
inline int32_t CompareAddresses(const void* a, const void* b) {
    // Compared as integers because < between pointers to unrelated objects has no specified result
    // in C++.
    auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    if (x == y) return 0;
    return x > y ? -1 : 1;
}

inline int32_t IllegalArrayUse(bool strict) {
    if (strict) RuntimeError_Printf("Illegal array use");
    return 1;
}

// Kinds an unset value may be compared with before it is an error.
constexpr uint32_t UNSET_ERROR_KINDS = (1u << KIND_NUMBER) | (1u << KIND_ARRAY) | (1u << KIND_OBJECT) |
                                       (1u << KIND_INT32) | (1u << KIND_INT64) | (1u << KIND_BOOL) |
                                       (1u << KIND_REF);

// The test for below 16 keeps the shift within the mask's width. Strings, pointers and undefined
// are not in the mask, so comparing them with an unset value is no error and ends in the closing
// answer, 1.
inline bool UnsetIsError(uint32_t otherKind) {
    return otherKind == KIND_UNSET || (otherKind < 16 && ((1u << otherKind) & UNSET_ERROR_KINDS));
}

}  // namespace

// Exactly one path answers each pair. Where a rule takes its operands in fixed positions, the
// mirrored case swaps them and passes a flag, so the sign still describes a against b.
int32_t RValue_Compare(const RValue* a, const RValue* b, bool strict, double epsilon) {
    uint32_t kindA = KindOf(*a), kindB = KindOf(*b);

    if (kindA == KIND_UNSET || kindB == KIND_UNSET) {
        // Hands over the kind of the other operand; when both are unset that is again the unset
        // kind, which is an error too.
        if (UnsetIsError(kindA == KIND_UNSET ? kindB : kindA)) {
            RuntimeError_Printf("Cannot compare unset variables");
            return 0;
        }
    } else if (kindA < 16 && kindB < 16) {
        switch (Pair(kindA, kindB)) {
        case Pair(KIND_NUMBER, KIND_NUMBER):
        case Pair(KIND_NUMBER, KIND_BOOL):
        case Pair(KIND_BOOL, KIND_NUMBER):
        case Pair(KIND_BOOL, KIND_BOOL):
            return RValue_CompareReals(a->val, b->val, epsilon);

        case Pair(KIND_NUMBER, KIND_INT64):
            // Converting to double rounds integers beyond 2 to the power 53: 9007199254740993
            // equals the real 9007199254740992.
            return NumberRule(a->val - static_cast<double>(b->v64), epsilon);
        case Pair(KIND_INT64, KIND_NUMBER):
            return NumberRule(static_cast<double>(a->v64) - b->val, epsilon);

        case Pair(KIND_NUMBER, KIND_INT32):
        case Pair(KIND_NUMBER, KIND_REF):
            return CompareRealSingle(static_cast<float>(a->val), static_cast<float>(Low32(b)), epsilon);
        case Pair(KIND_INT32, KIND_NUMBER):
        case Pair(KIND_REF, KIND_NUMBER):
            return CompareRealSingle(static_cast<float>(Low32(a)), static_cast<float>(b->val), epsilon);

        case Pair(KIND_NUMBER, KIND_STRING):
            return CompareRealText(a->val, b, true, strict, epsilon);
        case Pair(KIND_STRING, KIND_NUMBER):
            return CompareRealText(b->val, a, false, strict, epsilon);

        case Pair(KIND_STRING, KIND_STRING):
            return CompareTexts(a, b);

        case Pair(KIND_INT32, KIND_STRING):
        case Pair(KIND_REF, KIND_STRING):
            return CompareInt32Text(Low32(a), b, true, strict);
        case Pair(KIND_STRING, KIND_INT32):
        case Pair(KIND_STRING, KIND_REF):
            return CompareInt32Text(Low32(b), a, false, strict);

        case Pair(KIND_INT64, KIND_STRING):
            return CompareInt64Text(a->v64, b, true, strict);
        case Pair(KIND_STRING, KIND_INT64):
            return CompareInt64Text(b->v64, a, false, strict);

        case Pair(KIND_BOOL, KIND_STRING):
            return CompareBoolText(a->val, b, true, strict);
        case Pair(KIND_STRING, KIND_BOOL):
            return CompareBoolText(b->val, a, false, strict);

        case Pair(KIND_INT32, KIND_INT32):
            return IntegerRule(Low32(a), Low32(b));
        case Pair(KIND_INT64, KIND_INT64):
        case Pair(KIND_REF, KIND_REF):
            // Two references are compared on all 64 bits, although against other kinds only their
            // low 32 bits count.
            return IntegerRule(a->v64, b->v64);
        case Pair(KIND_INT32, KIND_INT64):
        case Pair(KIND_REF, KIND_INT64):
            // The low 32 bits are widened with their sign, so -1 stays -1 against a 64-bit
            // integer.
            return IntegerRule(static_cast<int64_t>(Low32(a)), b->v64);
        case Pair(KIND_INT64, KIND_INT32):
        case Pair(KIND_INT64, KIND_REF):
            return IntegerRule(a->v64, static_cast<int64_t>(Low32(b)));
        case Pair(KIND_INT32, KIND_BOOL):
        case Pair(KIND_REF, KIND_BOOL):
            return IntegerRule(Low32(a), TruncToInt32(b->val));
        case Pair(KIND_BOOL, KIND_INT32):
        case Pair(KIND_BOOL, KIND_REF):
            return IntegerRule(TruncToInt32(a->val), Low32(b));
        case Pair(KIND_INT64, KIND_BOOL):
            return IntegerRule(a->v64, TruncToInt64(b->val));
        case Pair(KIND_BOOL, KIND_INT64):
            return IntegerRule(TruncToInt64(a->val), b->v64);

        case Pair(KIND_PTR, KIND_PTR):
        case Pair(KIND_OBJECT, KIND_OBJECT):
            return CompareAddresses(a->ptr, b->ptr);

        case Pair(KIND_ARRAY, KIND_ARRAY):
            // Arrays are equal only when they are the same non-null array; contents are not looked
            // at, and two null arrays give 1.
            return (a->pArray == b->pArray && a->pArray) ? 0 : 1;
        case Pair(KIND_ARRAY, KIND_UNDEFINED):
            // An array value holding no array equals undefined.
            return a->pArray ? 1 : 0;
        case Pair(KIND_UNDEFINED, KIND_ARRAY):
            return b->pArray ? 1 : 0;
        case Pair(KIND_ARRAY, KIND_NUMBER):
        case Pair(KIND_ARRAY, KIND_OBJECT):
        case Pair(KIND_ARRAY, KIND_INT32):
        case Pair(KIND_ARRAY, KIND_INT64):
        case Pair(KIND_ARRAY, KIND_BOOL):
        case Pair(KIND_ARRAY, KIND_REF):
        case Pair(KIND_NUMBER, KIND_ARRAY):
        case Pair(KIND_OBJECT, KIND_ARRAY):
        case Pair(KIND_INT32, KIND_ARRAY):
        case Pair(KIND_INT64, KIND_ARRAY):
        case Pair(KIND_BOOL, KIND_ARRAY):
        case Pair(KIND_REF, KIND_ARRAY):
            return IllegalArrayUse(strict);

        case Pair(KIND_UNDEFINED, KIND_UNDEFINED):
            return 0;
        case Pair(KIND_UNDEFINED, KIND_NUMBER):
        case Pair(KIND_UNDEFINED, KIND_OBJECT):
        case Pair(KIND_UNDEFINED, KIND_INT32):
        case Pair(KIND_UNDEFINED, KIND_INT64):
        case Pair(KIND_UNDEFINED, KIND_BOOL):
        case Pair(KIND_UNDEFINED, KIND_REF):
        case Pair(KIND_NUMBER, KIND_UNDEFINED):
        case Pair(KIND_OBJECT, KIND_UNDEFINED):
        case Pair(KIND_INT32, KIND_UNDEFINED):
        case Pair(KIND_INT64, KIND_UNDEFINED):
        case Pair(KIND_BOOL, KIND_UNDEFINED):
        case Pair(KIND_REF, KIND_UNDEFINED):
            // Callers must allow for this fourth answer: a test for below 0 would take it for
            // "orders before".
            return RVALUE_COMPARE_UNORDERED;

        // Reached for instance by a number against a pointer, which gives -1, and by a string
        // against an array, which gives 1.
        default:
            break;
        }
    }
    // Every pair without a rule of its own.
    return kindA == KIND_NUMBER ? -1 : 1;
}
