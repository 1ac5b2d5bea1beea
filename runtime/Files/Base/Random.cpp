// The engine's random generator (Base/Random.h).
#include "Base/Random.h"

namespace {

// The state seeding with `seed` gives: each pool word is the top half of the
// next step of the congruential sequence, and that half feeds the next step.
constexpr RandomState SeededState(uint32_t seed) {
    RandomState state{};
    uint32_t x = seed;
    for (uint32_t& word : state.pool) {
        x = (x * 214013u + 2531011u) >> 16;
        word = x;
    }
    state.index = 0;
    state.seed = seed;
    return state;
}

// Constant-initialised, so the generator is in its start state before any
// other static initialiser can draw from it.
constinit RandomState g_Random = SeededState(0);

constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;

}  // namespace

void Random_StaticInit() { g_Random = SeededState(0); }

void Random_SetSeed(uint32_t seed) { g_Random = SeededState(seed); }

uint32_t Random_Next() {
    uint32_t* pool = g_Random.pool;
    const uint32_t i = g_Random.index;
    const uint32_t p = pool[i];
    const uint32_t q = pool[(i + 13) & 15];
    uint32_t t = pool[(i + 9) & 15];
    t ^= t >> 11;
    const uint32_t z = p ^ q ^ (p << 16) ^ (q << 15) ^ t;
    pool[i] = z;
    const uint32_t j = (i + 15) & 15;
    g_Random.index = j;
    const uint32_t d = pool[j];
    const uint32_t out = d ^ (d << 2) ^ t ^ (t << 28) ^ ((p ^ q) << 18) ^ ((z << 5) & 0xDA442D20u);
    pool[j] = out;
    return out;
}

double Random_Real(double x) { return static_cast<double>(Random_Next()) * kTwoToMinus32 * x; }

uint32_t Random_Int(int32_t n) {
    uint32_t out = Random_Next();
    if (n == 0) return out;
    uint32_t modulus = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return out % modulus;
}

void Random_SaveState(RandomState* state) { *state = g_Random; }

void Random_RestoreState(const RandomState* state) {
    g_Random = *state;
    g_Random.index &= 15;  // a damaged record must not index outside the pool
}
