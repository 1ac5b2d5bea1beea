// The headless frame loop, unpaced: whole frames (the game step with every
// phase, the draw pass; not the collector's step) of a room of 1,000, 10,000 and
// 100,000 instances, each with a compiled Step event (x += hspeed), and the
// same room with no events at all for the loop's fixed cost per instance.
#include "Code/VM_ExecGC.h"
#include "Code/ZK_Kit.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Main.h"
#include "MainThread.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Pack_Game.h"
#include "Room/Room_Types.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormCompiled.h"
#include "Variable/Variable_BuiltIn.h"
#include "BenchMovers.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(hspeed)

// The Step event of o_Mover: x += hspeed
ZK_EVENT(o_Mover, Step, 0) { fn.self[var::x] += fn.self[var::hspeed]; }

namespace {

using bench::kMover;
using bench::kPlain;

bench::MoverWorld& Setup() {
    static bench::MoverWorld world;
    return world;
}

void Populate(int32_t object, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Setup().Add(object, static_cast<float>(i % 640));
}

void DestroyAll() {
    CRoom& room = Setup().room;
    for (CInstance* i = room.m_active.m_pFirst; i; i = i->m_pNext) i->m_Instflags |= INSTANCE_DESTROYED;
    room.RemoveDeadInstances();
}

void Frames(benchmark::State& state, int32_t object) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    Populate(object, count);
    for (auto _ : state) Runner_Frame();
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["ns_per_instance"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    DestroyAll();
}

void BM_FrameStepEvent(benchmark::State& state) { Frames(state, kMover); }
BENCHMARK(BM_FrameStepEvent)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FrameNoEvents(benchmark::State& state) { Frames(state, kPlain); }
BENCHMARK(BM_FrameNoEvents)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
