// Liquid particles in a container: a block of N particles 20 rows deep
// (radius 0.25 m, on the group lattice) poured into a static box of a floor
// and two walls twice as wide, so the liquid lies equally deep at every N,
// settling for two seconds before the timed steps. A step is the world's update at 60 Hz: the library's step (static
// bodies only) and the particle step. Time per step, and per particle.
#include "MainThread.h"
#include "Physics/PhysicsContactStack.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Physics/Physics_Box2D.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr float kRadius = 0.25f;
constexpr int32_t kRows = 20;
constexpr int kSettle = 120;
constexpr int kSteps = 300;

void Wall(CPhysicsWorld* world, float x, float y, float hw, float hh) {
    b2BodyDef def;
    def.position.Set(x, y);
    b2PolygonShape shape;
    shape.SetAsBox(hw, hh);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.friction = 0.2f;
    Physics_CreateFixture(world->m_pWorld->CreateBody(&def), fixture, PhysicsFixtureFilter());
}

void BM_LiquidStep(benchmark::State& state) {
    Thread_MarkMainThread();
    const auto count = static_cast<int32_t>(state.range(0));
    auto world = std::make_unique<CPhysicsWorld>(60, 0.1f);
    CPhysicsParticles& p = world->m_particles;
    p.m_radius = kRadius;
    const float spacing = CPhysicsParticles::kSpacing * 2.0f * kRadius;
    const int32_t columns = count / kRows;
    const float block = static_cast<float>(columns) * spacing, inner = 2.0f * block;
    const float depth = static_cast<float>(kRows) * spacing;
    Wall(world.get(), inner / 2, 1.0f, inner / 2 + 1.0f, 1.0f);
    Wall(world.get(), -1.0f, -depth, 1.0f, depth + 2.0f);
    Wall(world.get(), inner + 1.0f, -depth, 1.0f, depth + 2.0f);
    for (int32_t i = 0; i < count; ++i)
        p.Create(0, block / 2 + static_cast<float>(i % columns) * spacing, -static_cast<float>(i / columns) * spacing - 0.5f,
                 0.0f, 0.0f, 0xFFFFFFFFu, 0);
    for (int i = 0; i < kSettle; ++i) world->Update(60, false);
    for (auto _ : state) world->Update(60, false);
    state.counters["particles"] = p.Count();
    state.counters["pairs_each"] = static_cast<double>(p.PairCount()) / count;
    state.counters["per_particle"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LiquidStep)->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
