// The headless frame loop, unpaced: whole frames (the game step with every
// phase, the draw pass; not the collector's step) of a room of 1,000, 10,000 and
// 100,000 instances, each with a compiled Step event (x += hspeed), and the
// same room with no events at all for the loop's fixed cost per instance.
#include "Code/VM_ExecGC.h"
#include "Code/ZK_Kit.h"
#include "Instance/Instance_Class.h"
#include "Instance/Instance_Main.h"
#include "MainThread.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Pack_Game.h"
#include "Room/Room_Class.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Main.h"
#include "Run/Run_Services.h"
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

// The compiled game bound as the loader binds it, its objects read from a
// file the packing tool wrote, a current room and a frame driver that does
// not wait.
struct World {
    CompiledGameDescriptor descriptor{};
    std::vector<uint8_t> image;
    CRoom room;

    World() {
        Thread_MarkMainThread();
        Variable_BuiltIn_Init();
        CompiledGame_Describe(&descriptor);
        g_pCompiledGame = &descriptor;
        for (int32_t i = 0; CompiledVariable* v = descriptor.m_variables[i]; ++i) v->m_slot = Variable_BuiltIn_Find(v->m_name);

        bench::LoadMoverObjects(&image);
        ObjectLists();
        Run_Room = &room;
        NewRoom = -1;
        FrameClock_SetFPS(60);
        Run_ResetFrameTiming();
        g_FrameTiming.waitEnabled = false;
        GameRunning = true;
        // The collector's step is left out: instances made directly like
        // these are not known to it as roots.
        g_GCCollect.m_automatic = false;
    }
};

World& Setup() {
    static World world;
    return world;
}

void Populate(int32_t object, int32_t count) {
    CRoom& room = Setup().room;
    for (int32_t i = 0; i < count; ++i) {
        auto* instance = new CInstance(Instance_NextId++, object, true, static_cast<float>(i % 640), 0.0f);
        instance->i_hspeed = 1.5f;
        room.AddExistingInstance(instance);
    }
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
