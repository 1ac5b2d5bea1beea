// Value conversions: a value read as a double, an integer, a bool, a pointer,
// a hash key or (as a built-in's argument) a text. A conversion never changes
// the value. A kind it cannot convert raises a runtime error; while errors are
// silent the conversion answers its default (0, false, null, "").
#pragma once
#include <cstdint>

struct RValue;
class CInstance;

// Truncation toward zero that saturates at the integer limits; NaN (the one
// value unequal to itself) gives 0.
inline int64_t Real_TruncateToInt64(double d) {
    if (d != d) return 0;
    if (d >= 9223372036854775808.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

inline int32_t Real_TruncateToInt32(double d) {
    if (d != d) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}

double RValue_ToReal(const RValue* value);
int32_t RValue_ToInt32(const RValue* value);
int64_t RValue_ToInt64(const RValue* value);
bool RValue_ToBool(const RValue* value);
void* RValue_ToPtr(const RValue* value);
// The key under which values compare by hash (strings by the CRC of their
// text, other kinds by their payload; undefined is 1).
int64_t RValue_Hash(const RValue* value);

// Text of argument `index` (from 0) of a built-in given `argc` arguments; an
// index at or past argc reads as undefined. A string gives its own text; the
// other printable kinds give their text form in a scratch block that stays
// valid until the scratch arena is reset at the start of the next frame.
const char* QBGetString(int argc, const RValue* args, int index);

// The callable argument `index` (from 0): a method value itself, or a function
// number or script reference wrapped into an unbound method value; anything
// else raises "%s :: argument %d is neither a method or a function" and gives null.
RValue* QBGetMethod(int argc, RValue* args, int index, CInstance* self, CInstance* other);
