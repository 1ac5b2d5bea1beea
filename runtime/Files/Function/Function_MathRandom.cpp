// The random built-ins and their direct entries, over the generator of
// Base/Random.h.
#include "Base/Random.h"
#include "Function/Function_MathRandom.h"

#include "Code/Code_FunctionArgs.h"
#include "Base/Code_Value.h"
#include "Base/Function_Result.h"
#include "Base/VM_ExecError.h"
#include "Timing.h"
#include "multiplayer/Rollback.h"

#include <cmath>
#include <cstdint>

namespace {

// The draw of the integer built-ins: the first output gives bits 0..31, the
// low 31 bits of the second bits 32..62, so it is never negative.
uint64_t Draw63() {
    uint64_t low = Random_Next();
    uint64_t high = Random_Next() & 0x7FFFFFFFu;
    return low | (high << 32);
}

// The draw modulo |bound|, with the sign of bound; bound is n + 1 for n >= 0
// and n - 1 for n < 0, so 0 to n inclusive either way. The magnitude is taken
// on 64 unsigned bits so that the bounds nearest the 64-bit limits still give
// a result between 0 and n.
int64_t IRandomToBound(uint64_t magnitude, bool negative) {
    uint64_t offset = Draw63() % magnitude;  // magnitude is at least 1
    return negative ? -static_cast<int64_t>(offset) : static_cast<int64_t>(offset);
}

int64_t IRandom(int64_t n) {
    if (n >= 0) return IRandomToBound(static_cast<uint64_t>(n) + 1, false);
    return IRandomToBound(0 - static_cast<uint64_t>(n) + 1, true);
}

// lo + (draw mod (span + 1)), the span taken on 64 unsigned bits so that any
// pair of bounds gives a result between them; the full 64-bit span (modulus
// 0) leaves the draw as it is.
int64_t IRandomRange(int64_t a, int64_t b) {
    int64_t lo = a < b ? a : b;
    int64_t hi = a < b ? b : a;
    uint64_t modulus = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
    uint64_t draw = Draw63();
    uint64_t offset = modulus == 0 ? draw : draw % modulus;
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + offset);
}

double RandomRange(double a, double b) {
    double lo = a < b ? a : b;
    double span = a < b ? b - a : a - b;
    return std::fma(Random_Real(1.0), span, lo);
}

// Truncation of a double to 64 bits that saturates; NaN gives 0.
int64_t SaturateToInt64(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775808.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Scripts may not re-seed once the rollback layer owns the generator.
void CheckSeedWritable() {
    if (Rollback_SeedLocked) RuntimeError_Printf("The random number seed is set to be read-only");
}

}  // namespace


double random_Direct(double x) { return Random_Real(1.0) * x; }

double random_range_Direct(double a, double b) { return RandomRange(a, b); }

double irandom_Direct(int64_t n) {
    // n plus or minus one through a double, as compiled code computes it.
    int64_t bound = SaturateToInt64(n >= 0 ? static_cast<double>(n) + 1.0 : static_cast<double>(n) - 1.0);
    if (bound >= 0) return static_cast<double>(IRandomToBound(static_cast<uint64_t>(bound), false));
    return static_cast<double>(IRandomToBound(0 - static_cast<uint64_t>(bound), true));
}

double irandom_range_Direct(int64_t a, int64_t b) { return static_cast<double>(IRandomRange(a, b)); }

void F_Random(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double fraction = Random_Real(1.0);  // the draw comes before the argument is read
    Result_SetReal(result, fraction * QBGetReal(argc, args, 0));
}

void F_RandomRange(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double a = QBGetReal(argc, args, 0);
    double b = QBGetReal(argc, args, 1);
    Result_SetReal(result, RandomRange(a, b));
}

void F_IRandom(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int64_t n = QBGetInt64(argc, args, 0);
    Result_SetReal(result, static_cast<double>(IRandom(n)));
}

void F_IRandomRange(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int64_t a = QBGetInt64(argc, args, 0);
    int64_t b = QBGetInt64(argc, args, 1);
    Result_SetReal(result, static_cast<double>(IRandomRange(a, b)));
}

void F_RandomSetSeed(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CheckSeedWritable();
    if (Rollback_SeedLocked) return;  // errors are silenced: the seed stays
    Random_SetSeed(QBGetUint32(argc, args, 0));
    Result_SetReal(result, 0.0);
}

void F_RandomGetSeed(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RandomState state;
    Random_SaveState(&state);
    Result_SetReal(result, static_cast<double>(state.seed));
}

void F_Randomize(RValue& result, CInstance*, CInstance*, int, RValue*) {
    CheckSeedWritable();
    if (Rollback_SeedLocked) return;
    // The uptime clock in microseconds, folded to 32 bits.
    const uint64_t now = static_cast<uint64_t>(Timing_BaseMicros() + Timing_Time());
    const uint32_t lo = static_cast<uint32_t>(now);
    const uint32_t hi = static_cast<uint32_t>(now >> 32);
    const uint32_t seed = ((lo >> 16) | (lo << 16)) ^ (hi + lo);
    Random_SetSeed(seed);
    Result_SetReal(result, static_cast<double>(seed));
}
