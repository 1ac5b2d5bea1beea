// The random built-ins with their direct entries, drawing from the engine's
// generator (Base/Random.h).
#pragma once
#include <cstdint>

struct RValue;
class CInstance;

// Direct entries of compiled code: the built-ins' results on plain arguments.
double random_Direct(double x);
double random_range_Direct(double a, double b);
double irandom_Direct(int64_t n);
double irandom_range_Direct(int64_t a, int64_t b);

// Built-ins.
void F_Random(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_RandomRange(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IRandom(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IRandomRange(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_RandomSetSeed(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_RandomGetSeed(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// randomize and randomise: re-seeds from the uptime clock.
void F_Randomize(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
