// Calls by value: whether a value can be called as a function.
#pragma once

struct RValue;

// True for a method object, and for a number, int32, int64, bool or script
// reference whose int32 value is a built-in index or 100000 plus the index of
// an existing script. Never raises.
bool IsCallable(const RValue* value);
