// The frame profiler: one Push/Pop pair while profiling, and whole headless
// frames of 10,000 instances with a compiled Step event with profiling off
// and on (the phases and the code bodies open their scopes when it is on).
#include "Code/VM_ExecGC.h"
#include "Code/ZK_Kit.h"
#include "Debug/Profiler.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Main.h"
#include "MainThread.h"
#include "Room/Room_Types.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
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

// A room of 10,000 movers (as in bench_frames).
struct World : bench::MoverWorld {
    World() {
        for (int32_t i = 0; i < 10000; ++i) Add(bench::kMover, static_cast<float>(i % 640));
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
