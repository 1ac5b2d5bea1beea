// The time-source phase with 10,000 frame-based sources under the game time
// source, 1,000 of them firing a compiled callback each step (period 10,
// starts staggered), beside the alarm phase of 10,000 instances whose Alarm 0
// (a compiled event that sets it again to 10) fires at the same rate. The
// figure is ns per source or instance per step; the goal is at most 1.5 times
// the alarm phase's.
#include "Code/ZK_Kit.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Main.h"
#include "MainThread.h"
#include "Object/Object_Main.h"
#include "Pack_Game.h"
#include "Room/Room_Types.h"
#include "Run/Run_Step.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormCompiled.h"
#include "Base/Runner_FormLayout.h"
#include "TimeLine/TimeSource.h"
#include "Variable/Variable_BuiltIn.h"
#include "BenchMain.h"
#include "BenchObjects.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
int64_t g_fired = 0;
constexpr int32_t kCount = 10000;
constexpr int32_t kPeriod = 10;
}  // namespace

// alarm[0] = 10;
ZK_EVENT(o_Alarmed, Alarm, 0) {
    ++g_fired;
    static_cast<CInstance*>(fn.self.Object())->SetAlarm(0, kPeriod);
}

// The sources' callback.
ZK_SCRIPT(bench_ts_callback) { ++g_fired; }

namespace {

struct World {
    CompiledGameDescriptor descriptor{};
    std::vector<uint8_t> image;
    CRoom room;

    World() {
        Thread_MarkMainThread();
        Variable_BuiltIn_Init();
        zk::Describe(&descriptor);
        g_pCompiledGame = &descriptor;
        Pack::Game game;
        Pack::Object alarmed;
        alarmed.name = "o_Alarmed";
        alarmed.events = {Pack::ObjectEvent{EVENT_ALARM, 0, zkc_Object_o_Alarmed_Alarm_0_code.CodeIndex(), true}};
        game.objects = {alarmed};
        Bench_LoadObjects(game, &image);
        Run_Room = &room;
    }
};

World& Setup() {
    static World world;
    return world;
}

void BM_TimeSourcePhase(benchmark::State& state) {
    Setup();
    zk::Value callback = zk::MakeMethod(zkc_Script_bench_ts_callback);
    for (int32_t i = 0; i < kCount; ++i) {
        const int32_t index = TimeSource_Create(TIMESOURCE_GAME, TIMESOURCE_UNITS_FRAMES, &callback, nullptr, -1,
                                                TIMESOURCE_EXPIRY_AFTER, kPeriod);
        TimeSource_Start(index);
    }
    // Staggered: a tenth of them is due in every step.
    const std::vector<CTimeSource*>& sources = *TimeSource_GetChildren(TIMESOURCE_GAME);
    for (int32_t i = 0; i < kCount; ++i) sources[static_cast<size_t>(i)]->m_elapsed = i % kPeriod;
    g_fired = 0;
    for (auto _ : state) TimeSource_RunPhase(16666);
    state.counters["ns_per_source"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["fired_per_step"] = static_cast<double>(g_fired) / static_cast<double>(state.iterations());
    TimeSource_FreeAll();
}
BENCHMARK(BM_TimeSourcePhase);

void BM_AlarmPhase(benchmark::State& state) {
    World& w = Setup();
    std::vector<CInstance*> made;
    for (int32_t i = 0; i < kCount; ++i) {
        auto* instance = new CInstance(Instance_NextId++, 0, true, 0.0f, 0.0f);
        w.room.AddExistingInstance(instance);
        instance->SetAlarm(0, 1 + i % kPeriod);
        made.push_back(instance);
    }
    g_fired = 0;
    for (auto _ : state) HandleAlarm();
    state.counters["ns_per_instance"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["fired_per_step"] = static_cast<double>(g_fired) / static_cast<double>(state.iterations());
    for (CInstance* instance : made) instance->m_Instflags |= INSTANCE_DESTROYED;
    w.room.RemoveDeadInstances();
}
BENCHMARK(BM_AlarmPhase);

}  // namespace

ZENTRIK_BENCHMARK_MAIN();
