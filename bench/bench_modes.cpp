// A round's frame budget, in the real game run headless through the game
// harness (fixed clock, no pacing, drawn on llvmpipe): per frame the play
// state's step (its own parts, the spawner, the entities and the physics)
// and the whole frame (the step, the other objects' events, the panel,
// background, saws and texts drawn and presented), with the player kept
// alive (god mode), at the peak saw counts of the rounds and at ten times
// them:
// - barrage, last stage: the stage's limit of barrage saws (13) and a corner
//   saw, held there by the spawner (the limit raised to 130 and ten corner
//   saws for ten times);
// - classic in sudden death (its last stage): saws fall at the stage's rate
//   and leave at the floor; the live count is measured over 60 s before the
//   timed frames (ten times the rate for ten times the saws).
// Each timed iteration runs the step once on its own (timed as the step),
// its entity part once more (timed, to split the step), then one whole
// engine frame (timed as the frame), so the round advances more than a step
// an iteration.
#include "BenchMain.h"
#include "Code/VM_ExecException.h"
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(Update)
ZK_VARIABLE(SpawnCornerSawblade)
ZK_VARIABLE(SetTime)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mSawSpawner)
ZK_VARIABLE(mGameTimer)
ZK_VARIABLE(mSpawnStates)
ZK_VARIABLE(mSpawnStateIndex)
ZK_VARIABLE(spawnInterval)
ZK_VARIABLE(maxVudirivud)
ZK_FUNCTION(ds_list_find_value)
ZK_DECLARE_SCRIPT(update_physics);

namespace {
zk::Value PlayState(zk::Call& fn) {
    return fn.call(fun::ds_list_find_value, zk::On(zk::global[var::gameStateManager].Get())[var::mStates].Get(), 0.0);
}
zk::Value Spawner(zk::Call& fn) { return zk::On(PlayState(fn))[var::mSawSpawner]; }
}  // namespace

// bench_modes_barrage(scale, interval): the spawner at its last stage with a
// limit of 13 × scale saws, spawning every `interval` seconds.
ZK_SCRIPT(bench_modes_barrage) {
    const zk::Value spawner = Spawner(fn);
    zk::On(spawner)[var::mSpawnStateIndex] = 8.0;
    const zk::Value stage = zk::On(spawner)[var::mSpawnStates][8];
    zk::On(stage)[var::maxVudirivud] = 13.0 * fn.arg(0).Real();
    zk::On(stage)[var::spawnInterval] = fn.arg(1);
}
// bench_modes_corner(side): one corner saw.
ZK_SCRIPT(bench_modes_corner) { fn.callOn(Spawner(fn), var::SpawnCornerSawblade, fn.arg(0)); }
// bench_modes_time_up(): the round timer ends, sudden death follows.
ZK_SCRIPT(bench_modes_time_up) { fn.callOn(zk::On(Spawner(fn))[var::mGameTimer].Get(), var::SetTime, 0.01); }
// bench_modes_rate(scale): sudden death's stage spawning scale times as often.
ZK_SCRIPT(bench_modes_rate) {
    const zk::Value stage = zk::On(Spawner(fn))[var::mSpawnStates][4];
    zk::On(stage)[var::spawnInterval] = zk::On(stage)[var::spawnInterval].Get() / fn.arg(0).Real();
}
// The timed step: the play state's update, as the state manager calls it.
ZK_SCRIPT(bench_modes_step) { fn.callOn(PlayState(fn), var::OnUpdate); }
// The step's entity part on its own, to split the step: every physics
// entity's update and the physics.
ZK_SCRIPT(bench_modes_entities) {
    ZK_WITH(obj::o_PhysicsEntity.AsValue()) fn.callValue(fn.self[var::Update].Get());
    fn.call(zkc_Script_update_physics);
}

namespace {

using testsupport::GameHarness;
using Clock = std::chrono::steady_clock;

bool Run(CompiledScriptFunction script, std::string* error, std::initializer_list<double> args = {}) {
    std::vector<zk::Value> values(args.begin(), args.end());
    std::vector<RValue*> pointers;
    for (zk::Value& v : values) pointers.push_back(&v);
    zk::Value result = zk::Value::Undefined();
    try {
        script(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()), pointers.data());
    } catch (const QBZKCException& e) {
        *error = e.Message();
        return false;
    }
    return true;
}

constexpr double kFrameMs = 1000.0 / 60.0;

// CPU seconds of this thread or of the whole process (the rasteriser's
// threads included): under load the wall time also holds other programs'.
double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times the step, its entity part and the frame; the frame's wall time is
// the iteration's. `keep` runs untimed before each iteration.
void TimeFrames(benchmark::State& state, GameHarness& game, int32_t* peak, const std::function<bool()>& keep) {
    std::string error;
    double stepWall = 0, stepCpu = 0, entitiesCpu = 0, frameCpu = 0, sawSum = 0;
    int64_t n = 0;
    for (auto _ : state) {
        if (!keep()) return state.SkipWithError("cannot keep the saw count");
        const double c0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto t0 = Clock::now();
        if (!Run(zkc_Script_bench_modes_step, &error)) return state.SkipWithError(error.c_str());
        const auto t1 = Clock::now();
        const double c1 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        if (!Run(zkc_Script_bench_modes_entities, &error)) return state.SkipWithError(error.c_str());
        const double c2 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double p0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto t2 = Clock::now();
        if (!game.Frames(1)) return state.SkipWithError("the game ended");
        const auto t3 = Clock::now();
        const double p1 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        stepWall += std::chrono::duration<double>(t1 - t0).count();
        stepCpu += c1 - c0;
        entitiesCpu += c2 - c1;
        frameCpu += p1 - p0;
        state.SetIterationTime(std::chrono::duration<double>(t3 - t2).count());
        const int32_t saws = game.Count(obj::o_Saw.index);
        sawSum += saws;
        *peak = std::max(*peak, saws);
        ++n;
    }
    if (game.Member(game.Find(obj::o_Player.index), "mHealth").Real() <= 0)
        return state.SkipWithError("the player died");
    const double ms = 1000.0 / static_cast<double>(n);
    state.counters["step_ms"] = stepWall * ms;
    state.counters["step_cpu_ms"] = stepCpu * ms;
    state.counters["entities_cpu_ms"] = entitiesCpu * ms;
    state.counters["frame_cpu_ms"] = frameCpu * ms;
    state.counters["step_share"] = stepCpu * ms / kFrameMs;
    state.counters["saws"] = sawSum / static_cast<double>(n);
    state.counters["peak"] = *peak;
}

// Barrage, last stage: 13 × scale barrage saws (filled fast, then spawned at
// the stage's own 1.75 s) and scale corner saws.
void BM_BarrageFrame(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 2"}}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    game.Frames(5);
    game.SetGlobal("debugGodMode", zk::Value::Bool(true));
    std::string error;
    if (!Run(zkc_Script_bench_modes_barrage, &error, {scale, 0.02})) return state.SkipWithError(error.c_str());
    for (int32_t i = 0; i < 3000 && game.Count(obj::o_BarrageSaw.index) < 13 * scale; ++i) game.Frames(1);
    if (!Run(zkc_Script_bench_modes_barrage, &error, {scale, 1.75})) return state.SkipWithError(error.c_str());
    game.Frames(2);
    // A corner saw flies into a floor corner and goes: another takes its place.
    auto keep = [&] {
        for (int32_t i = game.Count(obj::o_CornerSaw.index); i < scale; ++i)
            if (!Run(zkc_Script_bench_modes_corner, &error, {i % 2 ? 1.0 : -1.0})) return false;
        return true;
    };
    int32_t peak = 0;
    TimeFrames(state, game, &peak, keep);
    state.counters["barrage"] = game.Count(obj::o_BarrageSaw.index);
    state.counters["corner"] = game.Count(obj::o_CornerSaw.index);
}
BENCHMARK(BM_BarrageFrame)->Arg(1)->Arg(10)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

// Classic, sudden death (stage 4, spawning scale times as often): 60 s of
// play before the timed frames, the peak live count kept.
void BM_ClassicSuddenDeathFrame(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 0"}}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    game.Frames(5);
    game.SetGlobal("debugGodMode", zk::Value::Bool(true));
    std::string error;
    if (!Run(zkc_Script_bench_modes_time_up, &error)) return state.SkipWithError(error.c_str());
    game.Frames(6);
    if (!Run(zkc_Script_bench_modes_rate, &error, {scale})) return state.SkipWithError(error.c_str());
    int32_t peak = 0;
    for (int32_t i = 0; i < 3600; ++i) {
        if (!game.Frames(1)) return state.SkipWithError("the game ended");
        peak = std::max(peak, game.Count(obj::o_Saw.index));
    }
    state.counters["peak_60s"] = peak;
    TimeFrames(state, game, &peak, [] { return true; });
}
BENCHMARK(BM_ClassicSuddenDeathFrame)->Arg(1)->Arg(10)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
