// The frame profiler: one Push/Pop pair while profiling, and whole headless
// frames of 10,000 instances with a compiled Step event with profiling off
// and on (the phases and the code bodies open their scopes when it is on).
#include "Code/VM_ExecGC.h"
#include "Code/ZK_Kit.h"
#include "Debug/Profiler.h"
#include "Instance/Instance_Class.h"
#include "Instance/Instance_Main.h"
#include "MainThread.h"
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
#include "support/TempDir.h"
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(hspeed)

// The Step event of o_Mover: x += hspeed
ZK_EVENT(o_Mover, Step, 0) { fn.self[var::x] += fn.self[var::hspeed]; }

namespace {

std::string DumpPath() {
    static testsupport::TempDir dir;
    return (dir / "profile.txt").string();
}

void BM_ProfilerPushPop(benchmark::State& state) {
    Profiler::Init(DumpPath().c_str(), 0);
    Profiler::BeginFrame();
    for (auto _ : state) {
        Profiler::Push(kProfileEngine, kProfHandleStep);
        Profiler::Pop();
    }
    Profiler::EndFrame();
    Profiler::Free();
}
BENCHMARK(BM_ProfilerPushPop);

// The compiled game bound as the loader binds it, a room of movers and a
// frame driver that does not wait (as in bench_frames).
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
        g_GCCollect.m_automatic = false;
        for (int32_t i = 0; i < 10000; ++i) {
            auto* instance = new CInstance(Instance_NextId++, bench::kMover, true, static_cast<float>(i % 640), 0.0f);
            instance->i_hspeed = 1.5f;
            room.AddExistingInstance(instance);
        }
    }
};

void BM_Frame10kProfiling(benchmark::State& state) {
    static World world;
    const bool on = state.range(0) != 0;
    Profiler::Init(on ? DumpPath().c_str() : nullptr, 0);
    for (auto _ : state) Runner_Frame();
    state.counters["nodes"] = Profiler::NodeCount();
    Profiler::Free();
}
BENCHMARK(BM_Frame10kProfiling)->ArgName("on")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
