// Particle types, set-up, emission and the per-step simulation, checked
// against the random generator's state after each case so that a missing or
// an extra draw shows.
#include "Particle/Particle_Main.h"

#include "Code/VM_ExecException.h"
#include "Graphics/Graphics_Colour.h"
#include "Base/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Counts of draws are taken relative to a seeding with this value, so a test reseeds with it just
// before the calls whose draws it counts.
constexpr uint32_t kSeed = 1234;

// The number of draws made since Random_SetSeed(seed) (-1 past 100000).
int32_t DrawsSince(uint32_t seed) {
    // Works by replay: the state is put aside, the generator reseeded and stepped until pool and
    // index match the saved ones. On a match the generator stands where the caller left it, so
    // counting does not disturb later draws. After -1 it does not.
    RandomState now;
    Random_SaveState(&now);
    Random_SetSeed(seed);
    for (int32_t n = 0; n <= 100000; ++n) {
        RandomState s;
        Random_SaveState(&s);
        // Compared before the step, so a generator untouched since its seeding gives 0.
        if (std::memcmp(s.pool, now.pool, sizeof(s.pool)) == 0 && s.index == now.index) return n;
        Random_Next();
    }
    return -1;
}

// Text gathered by Capture through the console hook. SetUp empties it once the system exists, so a
// test finds just what was written after that.
std::string g_console;
void Capture(const char* text) { g_console += text; }

// Gives each test one new particle system, captured console output and a generator in a known
// state. The tables behind the Particle_ calls are global, so they are reset both before and after
// a test.
struct Particles : ::testing::Test {
    int32_t system = -1;
    void SetUp() override {
        Particle_ResetAll();
        system = ParticleSystem_New(-1, true, nullptr);
        g_console.clear();
        ConsoleOutputHook = &Capture;
        // Seeded last, so that draws made while the system is created cannot shift a test's count.
        Random_SetSeed(kSeed);
    }
    void TearDown() override {
        ConsoleOutputHook = nullptr;
        Particle_ResetAll();
        // Read after the reset: an emitter that survives it fails the test that made it.
        EXPECT_EQ(g_ParticleEmitterLive, 0);
    }
    // A type that lives long and moves nowhere.
    static int32_t Still(int32_t life = 1000) {
        // Equal life bounds cost no draw, so a particle of this type takes two draws to set up,
        // size and seed. Tests that count draws build on that number.
        const int32_t t = ParticleType_Create();
        ParticleType_SetLife(t, life, life);
        return t;
    }
    const ParticleEmitter* Emitter(int32_t index) { return ParticleEmitter_Get(system, index); }
};

// Checks slot reuse, then which properties outlast a clear, then how some setters affect fields
// other than the ones they are given.
TEST_F(Particles, TypeTableReusesSlotsAndClearKeepsAdditiveAndLastColours) {
    const int32_t a = ParticleType_Create(), b = ParticleType_Create(), c = ParticleType_Create();
    ParticleType_Destroy(b);
    EXPECT_EQ(ParticleType_Create(), b);
    // Still 3 after four creations, because the last one refilled the slot of b.
    EXPECT_EQ(ParticleType_GetCount(), 3);
    (void)c;

    // Properties are moved off their defaults first, so that what Clear resets and what it leaves
    // can be told apart. The six colour bounds fill colour[0] to colour[5]; after the clear the
    // first is white again while 4 and 6 are still in place.
    ParticleType_SetBlend(a, true);
    ParticleType_SetColourRGB(a, 1, 2, 3, 4, 5, 6);
    ParticleType_SetSprite(a, 7, false, true, true);
    ParticleType_SetLife(a, 5, 9);
    ParticleType_Clear(a);
    const ParticleType* t = ParticleType_Get(a);
    EXPECT_TRUE(t->additive);
    EXPECT_EQ(t->colour[0], 0xFFFFFF);
    EXPECT_EQ(t->colour[3], 4);
    EXPECT_EQ(t->colour[5], 6);
    EXPECT_EQ(t->colourMode, 0);
    EXPECT_EQ(t->sprite, -1);
    EXPECT_EQ(t->life_max, 100);

    // The two-value form stores the midpoint as well: 1 and 0 give (1 + 0) / 2 = 0.5 in alpha2, so
    // the three-point curve is a straight line.
    ParticleType_SetAlpha2(a, 1, 0);
    EXPECT_EQ(t->alpha1, 1.0f);
    EXPECT_EQ(t->alpha2, 0.5f);
    EXPECT_EQ(t->alpha3, 0.0f);
    // Sprite and shape exclude each other: choosing shape 4 puts the sprite back to -1.
    ParticleType_SetSprite(a, 3, true, false, false);
    ParticleType_SetShape(a, 4);
    EXPECT_EQ(t->sprite, -1);
    EXPECT_EQ(t->shape, 4);
}

// Set-up draws: the modes' own draws, the size draw and the seed draw.
TEST_F(Particles, SetUpDrawsExactlyWhereTheColourModeSays) {
    struct Case {
        const char* what;
        void (*set)(int32_t);
        // Two draws are the base cost. A range with equal bounds adds none and one with different
        // bounds adds one, so red 0 to 255 with green and blue fixed makes 3. Colour bounds are
        // cut to a byte: 300 becomes 300 - 256 = 44.
        int32_t draws;
        int32_t colour;  // -1: not checked
    } cases[] = {
        {"mode 0", [](int32_t t) { ParticleType_SetColour1(t, 0x123456); }, 2, 0x123456},
        {"rgb 300 equal bounds", [](int32_t t) { ParticleType_SetColourRGB(t, 300, 300, 0, 0, 0, 0); }, 2, 44},
        {"rgb one range", [](int32_t t) { ParticleType_SetColourRGB(t, 0, 255, 7, 7, 9, 9); }, 3, -1},
        {"hsv equal bounds", [](int32_t t) { ParticleType_SetColourHSV(t, 0, 0, 0, 0, 255, 255); }, 2, 0xFFFFFF},
        {"mix", [](int32_t t) { ParticleType_SetColourMix(t, 0, 0xFFFFFF); }, 3, -1},
        {"speed, direction, angle and life ranges",
         [](int32_t t) {
             // Four ranges with different bounds, one draw each, on top of the base two make the 6
             // expected below.
             ParticleType_SetSpeed(t, 1, 2, 0, 0);
             ParticleType_SetDirection(t, 0, 90, 0, 0);
             ParticleType_SetOrientation(t, 5, 6, 0, 0, false);
             ParticleType_SetLife(t, 10, 20);
         },
         6, -1},
        {"random image", [](int32_t t) { ParticleType_SetSprite(t, 0, true, false, true); }, 3, -1},
    };
    for (const Case& c : cases) {
        const int32_t t = Still();
        c.set(t);
        Particle p{};
        // Reseeded after the type is built, so the count covers Particle_Init alone.
        Random_SetSeed(kSeed);
        ASSERT_TRUE(Particle_Init(system, t, &p, 1, 2)) << c.what;
        EXPECT_EQ(DrawsSince(kSeed), c.draws) << c.what;
        if (c.colour >= 0) { EXPECT_EQ(p.colour, c.colour) << c.what; }
        EXPECT_TRUE(p.seed >= 0 && p.seed < 100000) << c.what;
    }
}

// The life is split in halves, each blending two of the colours. With a life of 10, age 1 is 1/5 =
// 0.2 of the way from the first to the second, and age 8 is (8 - 5) / 5 = 0.6 of the way from the
// second to the third.
TEST_F(Particles, ThreeColourModeFollowsTheLife) {
    const int32_t t = Still(10);
    const uint32_t c1 = 0x0000FF, c2 = 0x00FF00, c3 = 0xFF0000;
    ParticleType_SetColour3(t, c1, c2, c3);
    Particle p{};
    ASSERT_TRUE(Particle_Init(system, t, &p, 0, 0));
    EXPECT_EQ(static_cast<uint32_t>(p.colour), c1);
    const struct {
        int32_t age;
        uint32_t colour;
    } rows[] = {{1, Colour_Merge(c1, c2, 0.2f)}, {5, c2}, {8, Colour_Merge(c2, c3, 0.6f)}, {10, c3}};
    for (const auto& r : rows) {
        // Age is set by hand and the colour routine called directly, so no motion or death takes
        // part.
        p.age = r.age;
        Particle_UpdateColour(&p);
        EXPECT_EQ(static_cast<uint32_t>(p.colour), r.colour) << "age " << r.age;
    }
    // The two-colour blend rounds as the colour helpers do, halves to even.
    ParticleType_SetColour2(t, 0x7F3A01, 0x10FFC3);
    // A life of 8 gives exact eighths and so real ties. At age 6 the low byte is 1 + 194 * 0.75 =
    // 146.5, which rounds to the even 146. Lives of 10 and 7 add fractions that a float cannot
    // hold exactly.
    for (int32_t life : {8, 10, 7}) {
        p.lifetime = life;
        for (p.age = 1; p.age <= life; ++p.age) {
            Particle_UpdateColour(&p);
            EXPECT_EQ(static_cast<uint32_t>(p.colour),
                      Colour_Merge(0x7F3A01, 0x10FFC3, static_cast<float>(p.age) / static_cast<float>(life)))
                << p.age << "/" << life;
        }
    }
    // Modes 3..5 keep the colour chosen at set-up.
    ParticleType_SetColourMix(t, 0, 0xFFFFFF);
    // Here the colour is the one the loop above left behind. Updating must neither change it nor
    // touch the generator, since a draw at this point would shift every later one.
    const int32_t before = p.colour;
    Random_SetSeed(kSeed);
    Particle_UpdateColour(&p);
    EXPECT_EQ(p.colour, before);
    EXPECT_EQ(DrawsSince(kSeed), 0);
}

// Emission of a number: the fraction draw, then per particle the region's
// two draws and set-up's two.
TEST_F(Particles, EmittedCountsFollowTheDraws) {
    const int32_t t = Still();
    struct Case {
        float number;
        bool relative;
    } cases[] = {{2.5f, false}, {-4.0f, false}, {100.0f, true}};
    // Marks for each case whether the lower [0] and the higher [1] possible count came up over the
    // seeds.
    bool seen[3][2] = {};
    for (uint32_t seed = 1; seed <= 40; ++seed)
        for (int k = 0; k < 3; ++k) {
            // The cases are a fractional number (2 or 3 particles), a negative one (a chance of
            // one in 4 of a single particle) and one scaled by the region's area.
            const Case& c = cases[k];
            ParticleSystem_ClearParticles(system);
            ParticleSystem_Clear(system, false);
            const int32_t e = ParticleEmitter_Create(system);
            ParticleEmitter_SetRelative(system, e, c.relative);
            // The replay of the draws the emission is to make.
            Random_SetSeed(seed);
            // The expected count is worked out with the same draws in the same order as the
            // emission, from the same seed. A difference in either order or number then shows in
            // the count or in the final state.
            int32_t expected = 0, draws = 0;
            if (c.number < 0) {
                ++draws;
                expected = Random_Int(4) == 0 ? 1 : 0;
            } else {
                // 100 by 100 units times 0.00003 is about 0.3, so the relative number 100 asks for
                // about 30. In single precision the product stays just below 30, hence 29 whole
                // particles and a fraction close to 1.
                const float area = 100.0f * 100.0f * 0.00003f;
                const float n = c.relative ? c.number * area : c.number;
                if (c.relative) { EXPECT_LT(n, 30.0f); }
                expected = static_cast<int32_t>(n);
                ++draws;
                if (static_cast<float>(Random_Real(1.0)) <= n - static_cast<float>(expected)) ++expected;
            }
            // With 2.5, a draw that adds the extra particle gives 1 + 4 * 3 = 13 draws, otherwise
            // 1 + 4 * 2 = 9.
            draws += 4 * expected;
            seen[k][expected == (c.number < 0 ? 1 : c.relative ? 30 : 3)] = true;
            Random_SetSeed(seed);
            ParticleEmitter_Emit(system, e, 0, 0, t, 0, 0, 100, 100, c.number);
            EXPECT_EQ(Emitter(e)->count, expected) << c.number << " seed " << seed;
            EXPECT_EQ(DrawsSince(seed), draws) << c.number << " seed " << seed;
            if (c.relative) { EXPECT_TRUE(expected == 29 || expected == 30); }
        }
    // The relative case is left out: its fraction is so near 1 that 40 seeds need not produce a
    // 29.
    for (int k = 0; k < 2; ++k) EXPECT_TRUE(seen[k][0] && seen[k][1]) << "case " << k << " met both outcomes";

    // The fraction test is in single precision: a draw just above the
    // fraction that rounds to it adds the particle.
    bool found = false;
    // Looks for a seed whose first draw becomes smaller when narrowed to float. With that float as
    // the number asked for, a comparison in double would refuse the particle and one in float
    // accepts it.
    for (uint32_t seed = 1; seed <= 1000 && !found; ++seed) {
        Random_SetSeed(seed);
        const double r = Random_Real(1.0);
        const float fraction = static_cast<float>(r);
        if (!(static_cast<double>(fraction) < r) || fraction <= 0.0f || fraction >= 1.0f) continue;
        found = true;
        ParticleSystem_ClearParticles(system);
        ParticleSystem_Clear(system, false);
        const int32_t e = ParticleEmitter_Create(system);
        // The same seed again, so that the emission's fraction draw is the very value found above.
        Random_SetSeed(seed);
        ParticleEmitter_Emit(system, e, 0, 0, t, 0, 0, 100, 100, fraction);
        EXPECT_EQ(Emitter(e)->count, 1) << "seed " << seed;
    }
    // Without a suitable seed the loop would have tested nothing and still passed.
    EXPECT_TRUE(found);
}

TEST_F(Particles, RegionShapesKeepParticlesInside) {
    const int32_t t = Still();
    struct Case {
        int32_t shape, distribution;
        // Takes the position as fractions of the region's width and height, so one test serves any
        // region size. The small excess in the bounds (.2501 for .25) allows for rounding.
        bool (*inside)(float u, float v);
        bool redraws;
    } cases[] = {
        {1, 0, [](float u, float v) { return (u - .5f) * (u - .5f) + (v - .5f) * (v - .5f) <= .2501f; }, true},
        {2, 1, [](float u, float v) { return std::fabs(u - .5f) + std::fabs(v - .5f) <= .5001f; }, true},
        {3, 2, [](float u, float v) { return std::fabs(u - v) < 1e-4f; }, false},
        {0, 2, [](float u, float v) { return u >= 0 && u <= 1 && v >= 0 && v <= 1; }, false},
    };
    for (const Case& c : cases) {
        ParticleSystem_Clear(system, false);
        const int32_t e = ParticleEmitter_Create(system);
        // The width and height differ, so a mix-up of the two axes would put particles outside.
        ParticleEmitter_Emit(system, e, c.shape, c.distribution, t, 0, 0, 100, 50, 300);
        ASSERT_EQ(Emitter(e)->count, 300);
        int32_t nearEdge = 0;
        for (int32_t i = 0; i < 300; ++i) {
            const Particle* p = Emitter(e)->particles[i];
            const float u = p->x / 100.0f, v = p->y / 50.0f;
            EXPECT_TRUE(c.inside(u, v)) << "shape " << c.shape << " at " << p->x << "," << p->y;
            // The band is 15 percent wide on each side. An even spread would put 1 - 0.7 * 0.7 =
            // 51 percent there, about 153 of 300, so more than 200 shows real crowding.
            if (std::fmin(u, 1 - u) < 0.15f || std::fmin(v, 1 - v) < 0.15f) ++nearEdge;
        }
        // Inverse gaussian crowds a rectangle's particles at its edges.
        if (c.shape == 0) { EXPECT_GT(nearEdge, 200); }
    }
}

// Gravity is added to the velocity before the move, and speed and direction are then taken back
// from the sum. From rest, 0.5 towards 270 gives speed 0.5 and moves y from 10 to 10.5 in the
// first step, as y grows downwards.
TEST_F(Particles, GravityTurnsAStillParticle) {
    const int32_t t = Still();
    ParticleType_SetGravity(t, 0.5f, 270);
    ParticleSystem_CreateParticles(system, t, 1, 10, 10);
    const Particle* p = Emitter(0)->particles[0];
    ParticleSystem_Update(system);
    EXPECT_NEAR(p->direction, 270.0f, 1e-3f);
    EXPECT_NEAR(p->speed, 0.5f, 1e-6f);
    EXPECT_NEAR(p->y, 10.5f, 1e-4f);
    ParticleSystem_Update(system);
    EXPECT_NEAR(p->speed, 1.0f, 1e-6f);
    // Pushed along its own heading of 0: the direction from the velocity is
    // -0, brought into [0, 360) as +0.
    const int32_t along = Still();
    ParticleType_SetSpeed(along, 1, 1, 0, 0);
    ParticleType_SetGravity(along, 0.5f, 0);
    ParticleSystem_CreateParticles(system, along, 1, 0, 0);
    // Index 1, because both calls put their particles into the system's emitter 0 and the first
    // one is still alive.
    const Particle* q = Emitter(0)->particles[1];
    ParticleSystem_Update(system);
    EXPECT_EQ(q->direction, 0.0f);
    // The equality above holds for -0 as well, so the sign bit needs its own check.
    EXPECT_FALSE(std::signbit(q->direction));
    EXPECT_EQ(q->speed, 1.5f);
}

// Without a delay the first emission waits a full interval of 5 steps. With a delay of 3 it comes
// when the delay ends, and the interval runs from there: 3, 8, 13.
TEST_F(Particles, StreamSchedulesCountTheDelayFirst) {
    const int32_t t = Still();
    struct Case {
        double delay;
        int32_t steps[3];
    } cases[] = {{0, {5, 10, 15}}, {3, {3, 8, 13}}};
    for (const Case& c : cases) {
        ParticleSystem_Clear(system, false);
        const int32_t e = ParticleEmitter_Create(system);
        ParticleEmitter_SetInterval(system, e, 5, 5, 1);
        ParticleEmitter_SetDelay(system, e, c.delay, c.delay, 1);
        ParticleEmitter_Stream(system, e, t, 1);
        std::vector<int32_t> emitted;
        for (int32_t step = 1; step <= 15; ++step) {
            // The particles outlive the 15 steps, so the count cannot fall and a rise marks an
            // emission.
            const int32_t before = Emitter(e)->count;
            ParticleSystem_Update(system);
            if (Emitter(e)->count > before) emitted.push_back(step);
        }
        EXPECT_EQ(emitted, std::vector<int32_t>(c.steps, c.steps + 3)) << "delay " << c.delay;
    }
}

// A negative death number is a chance: -3 means one child in about one death out of three.
TEST_F(Particles, DeathSpawnsDrawOneRealPerDeath) {
    const int32_t child = Still();
    const int32_t t = Still(1);
    ParticleType_SetDeath(t, -3, child);
    ParticleSystem_CreateParticles(system, t, 20, 0, 0);
    Random_SetSeed(kSeed);
    int32_t spawned = 0;
    // Replays the step's draws one death at a time. The two draws that set up a child fall between
    // its parent's draw and the next parent's, so they must be made inside the loop to keep the
    // sequence in step.
    for (int32_t i = 0; i < 20; ++i)
        if (static_cast<int32_t>(Random_Real(1.0) * 3.0) == 0) {
            ++spawned;
            Random_Next();
            Random_Next();
        }
    Random_SetSeed(kSeed);
    ParticleSystem_Update(system);
    // All 20 parents have a life of 1 and are gone after this update, which leaves the children
    // alone to be counted.
    EXPECT_EQ(ParticleSystem_CountParticles(system), spawned);
    EXPECT_EQ(DrawsSince(kSeed), 20 + 2 * spawned);
    EXPECT_GT(spawned, 0);
}

// The error is thrown out of the update, and the particle that caused it stays in the system.
TEST_F(Particles, StepSpawningOfItsOwnTypeIsAnError) {
    const int32_t t = Still();
    ParticleType_SetStep(t, 1, t);
    ParticleSystem_CreateParticles(system, t, 1, 0, 0);
    try {
        ParticleSystem_Update(system);
        ADD_FAILURE() << "no error";
    } catch (const QBZKCException& e) {
        EXPECT_NE(std::string(e.Message()).find("Error: a particle cannot spawn another of the same type"),
                  std::string::npos);
    }
    EXPECT_EQ(ParticleSystem_CountParticles(system), 1);
}

// Destroying an emitter with living particles hides it from Exists but keeps its record and slot.
// Particles of life 2 survive the first update and go in the second, and after that the slot is
// handed out again.
TEST_F(Particles, DestroyedEmitterKeepsItsParticlesUntilTheyDie) {
    const int32_t t = Still(2);
    const int32_t e = ParticleEmitter_Create(system);
    ParticleEmitter_Burst(system, e, t, 3);
    ParticleEmitter_Destroy(system, e);
    EXPECT_FALSE(ParticleEmitter_Exists(system, e));
    EXPECT_EQ(ParticleEmitter_Create(system), 1);  // the old slot is still pending
    ParticleSystem_Update(system);
    EXPECT_EQ(Emitter(e)->count, 3);
    ParticleSystem_Update(system);
    EXPECT_EQ(Emitter(e)->count, 0);
    EXPECT_EQ(ParticleEmitter_Create(system), e);
    // The emitter made while the slot was pending and the one that took the slot over.
    EXPECT_EQ(g_ParticleEmitterLive, 2);
}

// Emitting one particle at a time grows the particle array at least twofold
// each time, so a step that spawns many copies it only a few times.
TEST_F(Particles, OneByOneEmissionGrowsTheArrayGeometrically) {
    const int32_t t = Still();
    const int32_t e = ParticleEmitter_Create(system);
    int32_t growths = 0, capacity = 0;
    for (int32_t i = 0; i < 20000; ++i) {
        ParticleEmitter_Burst(system, e, t, 1);
        // The first allocation counts as a growth too, since capacity starts at 0. Nine doublings
        // after it multiply the size by 512, so with plain doubling 20000 particles need a first
        // array of at least 40.
        if (Emitter(e)->capacity != capacity) ++growths, capacity = Emitter(e)->capacity;
    }
    EXPECT_EQ(Emitter(e)->count, 20000);
    EXPECT_LE(growths, 10);
}

// Requests past the cap, NaN and infinite numbers make nothing, and say so
// where the request was a number of particles.
TEST_F(Particles, OverflowingAndNaNRequestsCreateNothing) {
    const int32_t t = Still();
    const int32_t e = ParticleEmitter_Create(system);
    ParticleSystem_CreateParticles(system, t, 2147483647, 0, 0);
    EXPECT_NE(g_console.find("part_particles_create"), std::string::npos);
    ParticleEmitter_Burst(system, e, t, std::nanf(""));
    ParticleEmitter_Burst(system, e, t, 1e30f);
    ParticleEmitter_Burst(system, e, t, -1e30f);
    ParticleEmitter_SetRelative(system, e, true);
    // The area alone is 1e40, beyond the largest float of about 3.4e38.
    ParticleEmitter_Emit(system, e, 0, 0, t, 0, 0, 1e20f, 1e20f, 1e10f);
    // A type may name itself as its death type. The single particle below dies in the update and
    // asks for 2147483647 more, which must leave nothing behind.
    ParticleType_SetDeath(t, 2147483647, t);
    ParticleType_SetLife(t, 1, 1);
    ParticleSystem_CreateParticles(system, t, 1, 0, 0);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 0);
    // A refused request must not have enlarged the array either.
    EXPECT_LT(Emitter(e)->capacity, 1000);
    // Truncation turns NaN into 0 and holds values outside int32 at the nearest limit.
    EXPECT_EQ(Particle_Trunc(std::nan("")), 0);
    EXPECT_EQ(Particle_Trunc(1e300), 2147483647);
    EXPECT_EQ(Particle_Trunc(-1e300), -2147483647 - 1);
    // A step-unit range wider than int32 saturates instead of overflowing.
    Random_SetSeed(kSeed);
    EXPECT_GE(Particle_DrawRange(0, 1e20, 1), 0.0);
}

TEST_F(Particles, StrengthFactorFollowsGameSpeedAndMeasuredRate) {
    // The rows fit 30 divided by the lower of the two rates, held at 1: 30 / 40 = 0.75, while 30 /
    // 20 = 1.5 becomes 1.
    const struct {
        int32_t speed;
        double fps;
        float S;
    } rows[] = {{60, 60, 0.5f}, {60, 40, 30.0f / 40.0f}, {30, 60, 1.0f}, {30, 10, 1.0f}, {60, 20, 1.0f}};
    for (const auto& r : rows) EXPECT_FLOAT_EQ(ParticleEffect_Strength(r.speed, r.fps), r.S) << r.speed << "/" << r.fps;
}

}  // namespace

// A digest of every field of every live record of the system's emitters.
uint64_t RecordDigest(int32_t system, uint64_t h) {
    // Each byte is folded in before the multiplication, so the order of the values counts as well
    // as the values. The running hash comes in and goes out through h, which lets a caller chain
    // many steps.
    auto mix = [&h](const void* v, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(v)[i]) * 1099511628211ull;
    };
    const ParticleSystem* s = ParticleSystem_Get(system);
    for (int32_t e = 0; e < s->emitterCount; ++e) {
        const ParticleEmitter* em = s->emitters[e];
        // The count goes in too, so a particle that moves to another emitter changes the digest.
        mix(&em->count, sizeof em->count);
        for (int32_t i = 0; i < em->count; ++i) {
            const Particle* p = em->particles[i];
            // Fields are copied into plain arrays, so padding in the record never reaches the
            // hash. Floats are hashed by their bits, which makes even +0 and -0 differ.
            const int32_t ints[] = {p->alive, p->type, p->age, p->lifetime, p->colour, p->startImage, p->seed};
            const float floats[] = {p->x,     p->y,     p->xprevious, p->yprevious, p->speed, p->direction,
                                    p->angle, p->alpha, p->xsize,     p->ysize,     p->image};
            mix(ints, sizeof ints);
            mix(floats, sizeof floats);
        }
    }
    return h;
}

// Motion and appearance bit for bit: types with and without gravity, with
// wiggles, turning and slowing to a stop, headed straight along x (where
// the velocity's x is exactly 0), with angles past the inline sine's range,
// every colour mode that follows the life, deaths and step spawns mixing
// the types in one emitter, and a type destroyed midway. The digest of all
// records over the run was taken from the plain per-particle step.
// With `selfStepper` a seventh type, which no particle has, spawns its own
// type each step. Returns the digest; the count left goes to *count.
uint64_t MixedTypesDigest(int32_t system, bool selfStepper, int32_t* count) {
    const int32_t t0 = ParticleType_Create(), t1 = ParticleType_Create(), t2 = ParticleType_Create();
    const int32_t t3 = ParticleType_Create(), t4 = ParticleType_Create(), t5 = ParticleType_Create();
    // The size goes from 1/16 to 1/32 over 35 steps, the middle of the life range set below.
    ParticleType_SetSize(t0, 1.0f / 16, 1.0f / 16, (1.0f / 32 - 1.0f / 16) / 35, 0);
    ParticleType_SetOrientation(t0, 0, 0, 2, 0, false);
    ParticleType_SetSpeed(t0, 1, 2, 0, 0);
    ParticleType_SetDirection(t0, 0, 360, 0, 0);
    ParticleType_SetGravity(t0, 0.05f, 270);
    ParticleType_SetColour2(t0, 0x0000FF, 0xFF0000);
    ParticleType_SetAlpha2(t0, 1, 0);
    ParticleType_SetLife(t0, 30, 40);
    // A chance of one in 20 per step to spawn a t4 particle.
    ParticleType_SetStep(t0, -20, t4);

    ParticleType_SetSpeed(t1, 0.5f, 3, -0.01f, 1.5f);
    ParticleType_SetDirection(t1, 0, 360, 3, 10);
    ParticleType_SetGravity(t1, 0.2f, 200);
    ParticleType_SetColour3(t1, 0x102030, 0xFFFFFF, 0x00FF00);
    ParticleType_SetAlpha3(t1, 0.2f, 1, 0.5f);
    ParticleType_SetLife(t1, 20, 50);
    ParticleType_SetDeath(t1, 2, t2);

    ParticleType_SetSpeed(t2, 0, 3, 0, 0);
    ParticleType_SetDirection(t2, 10, 80, 5, 0);
    ParticleType_SetSize(t2, 0.1f, 0.5f, -0.02f, 0);
    ParticleType_SetColourMix(t2, 0x00FFFF, 0xFF00FF);
    ParticleType_SetLife(t2, 10, 25);

    ParticleType_SetSpeed(t3, 1, 1, 0, 0.5f);
    ParticleType_SetDirection(t3, 4.0e6f, 4.1e6f, 7, 0);
    ParticleType_SetGravity(t3, 0.5f, 0);
    ParticleType_SetColour2(t3, 0xFFFFFF, 0x000000);
    ParticleType_SetLife(t3, 15, 15);

    // Starts at 0.5 towards 180 with gravity 0.5 towards 0, so the first step cancels the velocity
    // and later steps push the particle the other way.
    ParticleType_SetSpeed(t4, 0.5f, 0.5f, 0, 0);
    ParticleType_SetDirection(t4, 180, 180, 0, 0);
    ParticleType_SetGravity(t4, 0.5f, 0);
    ParticleType_SetLife(t4, 5, 8);

    ParticleType_SetSpeed(t5, 1, 4, 0.1f, 0);
    ParticleType_SetDirection(t5, 0, 360, -4, 0);
    ParticleType_SetColour2(t5, 0xABCDEF, 0x123456);
    ParticleType_SetLife(t5, 60, 90);

    // Created last, so the other types keep their numbers. The type number is part of each record,
    // and a shift would change the digest.
    if (selfStepper) {
        const int32_t s = ParticleType_Create();
        ParticleType_SetStep(s, 1, s);
    }

    const int32_t e = ParticleEmitter_Create(system);
    ParticleEmitter_SetRegion(system, e, 100, 140, 200, 230, 1, 0);
    ParticleEmitter_Stream(system, e, t0, 7.5f);
    uint64_t h = 14695981039346656037ull;
    for (int32_t step = 0; step < 150; ++step) {
        // Feeding ends at step 100, so in the last 50 steps these particles age and die without
        // replacements.
        if (step < 100) {
            ParticleSystem_CreateParticles(system, step % 3 == 0 ? t1 : t5, 3, 50, 60);
            ParticleSystem_CreateParticles(system, step % 2 == 0 ? t3 : t4, 2, 300, 20);
        }
        // Living t5 particles lose their type here, and the calls above keep asking for it until
        // step 99. The digest covers both situations.
        if (step == 70) ParticleType_Destroy(t5);
        ParticleSystem_Update(system);
        // Chained through all steps, so a deviation in one step still shows at the end even if the
        // records agree again later.
        h = RecordDigest(system, h);
    }
    *count = ParticleSystem_CountParticles(system);
    return h;
}

// The digest depends on the seed set in SetUp and on every draw and rounding since. A change in
// the order of draws alters it even where the motion looks the same.
TEST_F(Particles, StepsReproduceTheRecordedTrajectories) {
    int32_t count = 0;
    const uint64_t h = MixedTypesDigest(system, false, &count);
    EXPECT_EQ(count, 339);
    EXPECT_EQ(h, 15096501916060829161ull);
}

// While some type steps itself the life step runs as a pass of its own (its
// error may stop it midway), then the dead are removed and the living moved:
// the same records as the one-pass step.
TEST_F(Particles, TheSeparateLifePassReproducesTheRecordedTrajectories) {
    // The expected values must stay equal to those of the test above; the two are changed together
    // or not at all.
    int32_t count = 0;
    const uint64_t h = MixedTypesDigest(system, true, &count);
    EXPECT_EQ(count, 339);
    EXPECT_EQ(h, 15096501916060829161ull);
}
