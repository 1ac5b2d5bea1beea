// Path following: 10,000 instances on a smooth closed path, advanced by the
// game step's movement phase (friction and gravity, the path step, the move
// by speed), beside the same instances moving by speed alone. The figure is
// ns per instance per step.
#include "Code/ZK_Kit.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Main.h"
#include "MainThread.h"
#include "Object/Object_Main.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Room/Room_Types.h"
#include "Run/Run_Step.h"
#include "Runner/Runner_FormCompiled.h"
#include "Variable/Variable_BuiltIn.h"
#include "BenchMovers.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(hspeed)

// The Step event of o_Mover, which the shared objects name: x += hspeed
ZK_EVENT(o_Mover, Step, 0) { fn.self[var::x] += fn.self[var::hspeed]; }

namespace {

constexpr int32_t kCount = 10000;

// The objects read from a file the packing tool wrote, a current room and a
// smooth closed path of 12 points round a circle, precision 4.
struct World {
    CompiledGameDescriptor descriptor{};
    std::vector<uint8_t> image;
    CRoom room;
    int32_t path = -1;

    World() {
        Thread_MarkMainThread();
        Variable_BuiltIn_Init();
        zk::Describe(&descriptor);
        g_pCompiledGame = &descriptor;
        bench::LoadMoverObjects(&image);
        ObjectLists();
        Run_Room = &room;
        path = Path_Add();
        CPath* p = Path_GetData(path);
        p->SetKind(PATH_KIND_SMOOTH);
        for (int i = 0; i < 12; ++i) {
            const float a = static_cast<float>(i) * 3.1415927f / 6.0f;
            p->AddPoint(320.0f + 200.0f * std::cos(a), 240.0f + 200.0f * std::sin(a), i % 2 ? 50.0f : 100.0f);
        }
    }
};

World& Setup() {
    static World world;
    return world;
}

void Populate(bool onPath) {
    World& w = Setup();
    for (int32_t i = 0; i < kCount; ++i) {
        auto* instance = new CInstance(Instance_NextId++, bench::kPlain, true, 0.0f, 0.0f);
        w.room.AddExistingInstance(instance);
        if (onPath) {
            // Spread along the path, restarting at its end.
            instance->StartPath(w.path, false, 1, 2.0f + static_cast<float>(i % 7), 1.0f, 0.0f);
            instance->SetPathPosition(static_cast<float>(i) / kCount);
        } else {
            instance->SetHspeed(1.5f);
            instance->SetVspeed(0.5f);
        }
    }
}

void DestroyAll() {
    CRoom& room = Setup().room;
    for (CInstance* i = room.m_active.m_pFirst; i; i = i->m_pNext) i->m_Instflags |= INSTANCE_DESTROYED;
    room.RemoveDeadInstances();
}

void Report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["ns_per_instance"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The movement phase with every instance following the smooth path.
void BM_FollowPath10k(benchmark::State& state) {
    Populate(true);
    for (auto _ : state) HandleInstanceMovement(true);
    Report(state);
    DestroyAll();
}
BENCHMARK(BM_FollowPath10k)->Unit(benchmark::kMicrosecond);

// The same phase with the instances moving by their speed alone.
void BM_MoveBySpeed10k(benchmark::State& state) {
    Populate(false);
    for (auto _ : state) HandleInstanceMovement(false);
    Report(state);
    DestroyAll();
}
BENCHMARK(BM_MoveBySpeed10k)->Unit(benchmark::kMicrosecond);

// The path's position lookup alone, at the positions the followers stand on.
void BM_PathLookup10k(benchmark::State& state) {
    const CPath* p = Path_GetData(Setup().path);
    float x, y, speed, sum = 0.0f;
    for (auto _ : state) {
        for (int32_t i = 0; i < kCount; ++i) {
            p->GetPosition(static_cast<float>(i) / kCount, &x, &y, &speed);
            sum += x;
        }
        benchmark::DoNotOptimize(sum);
    }
    Report(state);
}
BENCHMARK(BM_PathLookup10k)->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
