// The script-object runtime: the conversions of values and objects that the
// object protocol and the interpreter's operators use. Functions answer 0 for
// success, 1 for failure and 2 while a script exception propagates.
#pragma once
#include <cstdint>

struct RValue;

// The number a value stands for, as a real (or an int64 for a hexadecimal text
// that does not fit 32 bits, or any hexadecimal text when int64Allowed).
// Kinds without a number leave the result as the caller set it.
int32_t JS_ToNumber(RValue* result, const RValue* value, bool int64Allowed);
// True for an infinity or a NaN (all exponent bits set).
bool Real_IsNonFinite(double real);
