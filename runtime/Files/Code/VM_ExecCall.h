// Call services: every call of compiled and interpreted script code passes
// through these. Function ids: below the built-in count a built-in index,
// 100000 to 500000 a script (index = id - 100000), above 500000 an extension
// function (number = id - 500000).
#pragma once
#include <cstdint>

class CInstance;
struct RValue;

// Calls built-in `index` (trusted, not range-checked) with bitwise copies of
// the arguments; the result is released and made undefined first, and the
// current built-in points at the row while it runs.
RValue* CallBuiltinByIndex(CInstance* self, CInstance* other, RValue* result, int32_t argc, int32_t index,
                           RValue** args);
// Calls extension function `id` (500000 and up, trusted) with copies of the
// arguments that hold their own references, by the function's route. The
// result is not reset.
RValue* Extension_CallById(CInstance* self, CInstance* other, RValue* result, int32_t argc, int32_t id,
                           RValue** args);

// Calls a value as a function. A number or script reference is first taken
// as a function id: an id that names no built-in or script raises
// "attempting to call invalid function with script index %d", a valid one is
// wrapped into an unbound function object. A function object with a compiled
// entry is called directly (its bound self in place of self) with the
// argument pointers as given; any other one is called through the function
// object call with copies of the arguments. Anything else raises "argument is
// not a method, unable to call" and leaves the result untouched.
RValue* CallMethodValue(CInstance* self, CInstance* other, RValue* result, int32_t argc, const RValue* callee,
                        RValue** args);

// True for a method object, and for a number, int32, int64, bool or script
// reference whose int32 value is a built-in index or 100000 plus the index of
// an existing script. Never raises.
bool IsCallable(const RValue* value);
// True for an id that names a built-in or an existing script.
bool IsCallableId(int32_t id);
// True for the kinds that stand for a function id: real, int32, int64, bool
// and script references.
bool StandsForFunctionId(const RValue* value);
