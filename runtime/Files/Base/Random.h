// The engine's random generator: one process-wide generator (16-word shift
// register, seeded by a linear congruential sequence) behind every random draw,
// and its saved state.
#pragma once
#include <cstdint>

// The whole generator state, as saved into rollback frames and recordings.
struct RandomState {
    uint32_t pool[16];
    uint32_t index;  // 0..15, the word the next step starts from
    uint32_t seed;   // the value last given to Random_SetSeed
};

// Puts the generator in the state seed 0 gives. The generator starts in this
// state at program load; start-up does not re-seed it.
void Random_StaticInit();
// Stores the seed, refills the pool from it and restarts at word 0.
void Random_SetSeed(uint32_t seed);
// One step; the new output word.
uint32_t Random_Next();
// One step scaled: output * 2^-32 * x, so [0, x) for positive x.
double Random_Real(double x);
// One step: output mod |n| (|n| on 32 bits), or the raw output when n is 0.
uint32_t Random_Int(int32_t n);
void Random_SaveState(RandomState* state);
void Random_RestoreState(const RandomState* state);
