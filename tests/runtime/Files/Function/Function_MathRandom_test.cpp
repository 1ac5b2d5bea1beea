/*
 * Checks the shared random number generator and the built-ins that draw from it. The draws come
 * from one global state, so the tests that compare draws first put it in a known place with
 * Random_StaticInit, Random_SetSeed or Random_RestoreState. They then compare the results with
 * fixed numbers, with bounds, or with a second run from the same state. An added or dropped draw
 * between seeding and checking shifts the results that follow.
 */
#include "Base/Random.h"
#include "Function/Function_MathRandom.h"
#include "runtime/Files/Function/Function_MathTestCall.h"
#include "Timing.h"
#include "multiplayer/Rollback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace {

using namespace mathtest;
using testvalues::I64;
using testvalues::Real;
using testvalues::Str;

using RandomTest = MathBuiltins;

std::vector<uint32_t> Outputs(int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(Random_Next());
    return out;
}

TEST_F(RandomTest, StartStateIsSeedZero) {
    // Another seed goes in first, so the start state has to be written anew and cannot be a
    // leftover.
    Random_SetSeed(777);
    Random_StaticInit();
    RandomState state;
    Random_SaveState(&state);
    // Each word is the one before it times 214013 plus 2531011, cut to 32 bits and shifted right
    // by 16, starting from 0. Example: 0x26 is 38, 38 * 214013 + 2531011 = 10663505, and >> 16
    // gives 162 = 0xA2.
    const uint32_t expected[16] = {0x26,   0xA2,   0x237,  0x762,  0x1842, 0x4F5D, 0x351, 0xAFB,
                                   0x2402, 0x75BC, 0x809F, 0xA42C, 0x1844, 0x4F64, 0x368, 0xB46};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(state.pool[i], expected[i]) << "word " << i;
    EXPECT_EQ(state.index, 0u);
    EXPECT_EQ(state.seed, 0u);

    // Seeding with 0 by hand must fill the pool exactly as the static start does.
    Random_SetSeed(0);
    RandomState seeded;
    Random_SaveState(&seeded);
    EXPECT_EQ(std::vector<uint32_t>(seeded.pool, seeded.pool + 16), std::vector<uint32_t>(state.pool, state.pool + 16));
}

// Twenty outputs run the index once round the whole pool and on.
TEST_F(RandomTest, SequencesFromSeeds) {
    Random_StaticInit();
    EXPECT_EQ(Outputs(20), (std::vector<uint32_t>{3473694700u, 3873705934u, 1301109006u, 3997463045u, 2359719656u,
                                                  1407885186u, 2011538702u, 2704849725u, 1640245685u, 3360220770u,
                                                  814777803u, 2895877062u, 4044807297u, 1699462607u, 697722184u,
                                                  969731241u, 4147293498u, 3040537076u, 1531557983u, 2129556696u}));

    Result r = Call("random_set_seed", {Real(12345)});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(r.v.val, 0.0);
    EXPECT_EQ(RealOf("random_get_seed", {}), 12345.0);
    EXPECT_EQ(Outputs(8), (std::vector<uint32_t>{2670599112u, 3933051648u, 907064960u, 1467223935u, 2237601355u,
                                                 2090021961u, 3069104401u, 3968898321u}));

    // The seed is read as unsigned 32 bits and reported as a non-negative number.
    Call("random_set_seed", {Real(-1)});
    // -1 wraps to 2^32 - 1; a signed reading would report -1 here.
    EXPECT_EQ(RealOf("random_get_seed", {}), 4294967295.0);
}

TEST_F(RandomTest, FirstDrawsOfTheBuiltins) {
    Random_StaticInit();
    // The fraction is one raw output over 2^32: 3473694700 / 4294967296. The next draw uses the
    // second output, 3873705934.
    EXPECT_EQ(RealOf("random", {Real(1)}), 0.8087825728580356);
    EXPECT_EQ(RealOf("random", {Real(1)}), 0.9019174459390342);

    Random_StaticInit();
    // An integer draw joins two outputs: 3473694700 is the low half, and 3873705934 without its
    // top bit, 1726222286, the high half. The modulus is 10 + 1 because the bound itself can be
    // drawn.
    EXPECT_EQ(RealOf("irandom", {Real(10)}), 2.0);  // 7414068267470053356 mod 11

    Random_StaticInit();
    EXPECT_EQ(RealOf("random", {Real(-2)}), -2 * 0.8087825728580356);

    // lo + fraction * span as one fused multiply-add.
    Random_StaticInit();
    // The bounds come high first and are put in order: 0.1 + 0.80878... * 3.2. Rounding the
    // product and the sum separately may change the last bit, which this exact comparison would
    // catch.
    EXPECT_EQ(RealOf("random_range", {Real(3.3), Real(0.1)}), 2.6881042331457135);
}

struct RangeCase {
    const char* name;
    std::vector<ValueDesc> args;
    double lo, hi;
    // An open end must not be drawn. The fraction can be 0 but not 1, so random(-5) may give 0 but
    // not -5.
    bool lowOpen, highOpen;
    bool integral;
    int distinct;  // values every draw of 400 must cover; 0: not checked
};

TEST_F(RandomTest, DrawsStayInTheirRanges) {
    const RangeCase cases[] = {
        {"random", {Real(0)}, 0, 0, false, false, false, 1},
        {"random", {Real(-5)}, -5, 0, true, false, false, 0},
        {"random", {Real(2.5)}, 0, 2.5, false, true, false, 0},
        {"random_range", {Real(3), Real(3)}, 3, 3, false, false, false, 1},
        {"random_range", {Real(5), Real(1)}, 1, 5, false, true, false, 0},
        {"irandom", {Real(0)}, 0, 0, false, false, true, 1},
        {"irandom", {Real(-3)}, -3, 0, false, false, true, 4},
        {"irandom", {Real(2.9)}, 0, 2, false, false, true, 3},
        {"irandom", {Str("6")}, 0, 6, false, false, true, 7},
        {"irandom_range", {Real(5), Real(1)}, 1, 5, false, false, true, 5},
        {"irandom_range", {Real(-2), Real(2)}, -2, 2, false, false, true, 5},
        {"irandom_range", {Real(4), Real(4)}, 4, 4, false, false, true, 1},
    };
    for (const RangeCase& c : cases) {
        // Seeding anew for each case keeps its 400 draws the same whatever cases stand before it,
        // so the distinct counts are repeatable.
        Random_SetSeed(99);
        std::set<double> seen;
        for (int i = 0; i < 400; ++i) {
            Args args(c.args);
            Result r = CallWith(c.name, args);
            ASSERT_EQ(r.Kind(), static_cast<uint32_t>(KIND_NUMBER)) << c.name;
            double v = r.v.val;
            EXPECT_TRUE(c.lowOpen ? v > c.lo : v >= c.lo) << c.name << " gave " << v;
            EXPECT_TRUE(c.highOpen ? v < c.hi : v <= c.hi) << c.name << " gave " << v;
            if (c.integral) {
                EXPECT_EQ(v, std::floor(v)) << c.name;
            }
            // The set takes -0.0 and 0.0 as one value, so a negative zero does not raise the
            // count.
            seen.insert(v);
        }
        if (c.distinct) {
            EXPECT_EQ(static_cast<int>(seen.size()), c.distinct) << c.name;
        }
    }
}

// Bounds at the 64-bit limits still give results between them.
TEST_F(RandomTest, IntegerDrawsAtTheLimits) {
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Bounds {
        int64_t a, b;
    };
    // The first two spans hold 2^64 values and {-1, kMax} holds 2^63 + 1, so a count kept in a
    // signed 64-bit integer would overflow.
    const Bounds ranges[] = {{kMin, kMax}, {kMax, kMin}, {kMin, int64_t{1} << 62}, {-1, kMax}, {kMin, kMin}};
    Random_SetSeed(5);
    for (const Bounds& r : ranges) {
        for (int i = 0; i < 50; ++i) {
            double v = RealOf("irandom_range", {I64(r.a), I64(r.b)});
            EXPECT_GE(v, static_cast<double>(std::min(r.a, r.b)));
            // As a double kMax rounds up to 2^63, so a result of 2^63 passes too.
            EXPECT_LE(v, static_cast<double>(std::max(r.a, r.b)));
        }
    }
    for (int i = 0; i < 50; ++i) {
        // kMax + 1 and -kMin do not fit in 64 signed bits, yet the sign of the result must still
        // follow the argument.
        EXPECT_GE(RealOf("irandom", {I64(kMax)}), 0.0);
        EXPECT_LE(RealOf("irandom", {I64(kMin)}), 0.0);
        EXPECT_GE(irandom_Direct(kMax), 0.0);
        EXPECT_LE(irandom_Direct(kMin), 0.0);
    }
}

TEST_F(RandomTest, RandomIntModulus) {
    Random_SetSeed(3);
    std::vector<uint32_t> raw = Outputs(6);
    Random_SetSeed(3);
    // A zero range gives the raw output instead of dividing by zero; a negative one counts by its
    // magnitude.
    EXPECT_EQ(Random_Int(0), raw[0]);
    EXPECT_EQ(Random_Int(-6), raw[1] % 6);
    EXPECT_EQ(Random_Int(7), raw[2] % 7);
    // The magnitude of the smallest int32_t, 2^31, fits only as unsigned.
    EXPECT_EQ(Random_Int(std::numeric_limits<int32_t>::min()), raw[3] % 0x80000000u);
    EXPECT_EQ(Random_Int(1), 0u);
    Random_SetSeed(3);
    std::vector<uint32_t> scaled = Outputs(2);
    Random_SetSeed(3);
    for (uint32_t out : scaled) EXPECT_EQ(Random_Real(2.0), static_cast<double>(out) * (1.0 / 4294967296.0) * 2.0);
}

TEST_F(RandomTest, SaveAndRestoreRepeatTheDraws) {
    Random_SetSeed(42);
    // Moves the index off its start, so that a restore which forgot it would show.
    Outputs(5);
    RandomState state;
    Random_SaveState(&state);
    // More outputs than the 16 pool words, so the whole restored pool takes part.
    std::vector<uint32_t> first = Outputs(25);
    Call("random_set_seed", {Real(7)});
    Random_RestoreState(&state);
    EXPECT_EQ(Outputs(25), first);
    EXPECT_EQ(RealOf("random_get_seed", {}), 42.0);
}

// The direct entries give what the built-ins give from the same state.
TEST_F(RandomTest, DirectEntriesMatchTheBuiltins) {
    struct Pair {
        double builtin, direct;
    };
    std::vector<Pair> pairs;
    // Seeds before each side, so both calls start from the same state and may be compared exactly.
    auto both = [&](auto builtin, auto direct) {
        Random_SetSeed(1234);
        double b = builtin();
        Random_SetSeed(1234);
        pairs.push_back({b, direct()});
    };
    both([] { return RealOf("random", {Real(-7.5)}); }, [] { return random_Direct(-7.5); });
    both([] { return RealOf("random_range", {Real(9), Real(-3)}); }, [] { return random_range_Direct(9, -3); });
    for (int64_t n : {int64_t{-7}, int64_t{0}, int64_t{10}, int64_t{1} << 40})
        both([n] { return RealOf("irandom", {I64(n)}); }, [n] { return irandom_Direct(n); });
    both([] { return RealOf("irandom_range", {Real(-50), Real(50)}); }, [] { return irandom_range_Direct(-50, 50); });
    for (const Pair& p : pairs) EXPECT_EQ(p.builtin, p.direct);
}

TEST_F(RandomTest, RandomizeSeedsFromTheUptimeClock) {
    // lo = 0x12345678, hi = 5: seed = (lo rotated by 16) ^ (hi + lo).
    Timing_SetClock([]() -> int64_t { return 0x0000000512345678LL; });
    // 0x56781234 ^ 0x1234567D = 0x444C4449, which is 1145848905.
    const double expected = static_cast<double>(0x56781234u ^ 0x1234567Du);
    for (const char* name : {"randomize", "randomise"}) {
        Result r = Call(name, {});
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(KIND_NUMBER));
        EXPECT_EQ(r.v.val, expected) << name;
        EXPECT_EQ(RealOf("random_get_seed", {}), expected);
    }
    Timing_SetClock(nullptr);
    // The clock seed must also refill the pool, not just be reported: the next output has to match
    // that of a plain seeding with the same value.
    Random_SetSeed(0x56781234u ^ 0x1234567Du);
    uint32_t fromSeed = Random_Next();
    Timing_SetClock([]() -> int64_t { return 0x0000000512345678LL; });
    Call("randomize", {});
    Timing_SetClock(nullptr);
    EXPECT_EQ(Random_Next(), fromSeed);
}

TEST_F(RandomTest, SeedLockedByRollback) {
    Random_SetSeed(8);
    Outputs(3);
    RandomState before;
    Random_SaveState(&before);
    // Notes the next four outputs and steps back, so the end of the test can tell whether a
    // refused call touched the state.
    std::vector<uint32_t> expected = Outputs(4);
    Random_RestoreState(&before);

    Rollback_SeedLocked = 1;
    for (const char* name : {"randomize", "randomise", "random_set_seed"})
        EXPECT_EQ(ErrorOf(name, {Real(3)}), "The random number seed is set to be read-only") << name;
    // With errors silent the refused call returns undefined instead of throwing, and still must
    // not seed.
    g_SilentErrors = 1;
    Result silent = Call("random_set_seed", {Real(3)});
    EXPECT_EQ(silent.Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    g_SilentErrors = 0;
    Rollback_SeedLocked = 0;

    EXPECT_EQ(RealOf("random_get_seed", {}), 8.0);
    EXPECT_EQ(Outputs(4), expected);
}

TEST_F(RandomTest, ArgumentErrorsNameTheBuiltin) {
    // Argument numbers in these messages count from 1, and a missing argument is reported as
    // undefined.
    EXPECT_EQ(ErrorOf("random", {Str("abc")}), "random argument 1 incorrect type (string) expecting a Number (QBGR)");
    EXPECT_EQ(ErrorOf("irandom_range", {Real(1)}),
              "irandom_range argument 2 incorrect type (undefined) expecting a Number");
}

}  // namespace
