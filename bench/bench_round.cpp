// The busiest stretch of a classic round, frame by frame and phase by phase:
// the real game headless through the game harness (fixed clock, no pacing,
// drawn on llvmpipe), the player kept alive (god mode), in sudden death (the
// last stage: the most saws, the time-up text, trails, clouds, music bars,
// border and post-processing) after 60 s of it. The frame body runs through
// the runner's frame callback, so its parts are timed where they run:
// - step: the frame body's start, input and the update (every object's
//   events, the play state, the physics and the collisions);
// - collision: the engine's collision phase, taken from the profiler in a
//   second pass (its scopes cost a little, so the first pass runs without
//   it), and the game's own hit tests (its physics: player, saws and walls,
//   part of the step), timed in that pass by running them once more on
//   their own before each frame;
// - draw: the room drawn (every draw event and the GUI);
// - present: the rest of the engine frame (the collector's step, the frame's
//   end, the finished frame presented and the wait for the rasteriser).
// Counters are milliseconds a frame (wall time, the rasteriser's threads
// included in the frame); "frame_share" is the frame against 16.7 ms;
// "frame_median_ms" and "frame_worst_ms" the median and the longest frame.
#include "BenchMain.h"
#include "Code/VM_ExecException.h"
#include "Debug/Profiler.h"
#include "Run/Run_Draw.h"
#include "Base/Run_RollbackState.h"
#include "Run/Run_SaveLoad.h"
#include "Run/Run_Step.h"
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mSawSpawner)
ZK_VARIABLE(mGameTimer)
ZK_VARIABLE(SetTime)
ZK_FUNCTION(ds_list_find_value)
ZK_DECLARE_SCRIPT(update_physics);

// bench_round_time_up(): the round timer ends; sudden death follows.
ZK_SCRIPT(bench_round_time_up) {
    const zk::Value play =
        fn.call(fun::ds_list_find_value, zk::On(zk::global[var::gameStateManager].Get())[var::mStates].Get(), 0.0);
    const zk::Value spawner = zk::On(play)[var::mSawSpawner];
    fn.callOn(zk::On(spawner)[var::mGameTimer].Get(), var::SetTime, 0.01);
}

namespace {

using testsupport::GameHarness;
using Clock = std::chrono::steady_clock;

double s_step = 0, s_draw = 0;  // seconds, summed over the frames

// The frame body as the runner runs it, each part timed.
void TimedBody(int32_t* context) {
    const auto t0 = Clock::now();
    Run_BeginFrameBody(context);
    Run_ProcessPendingLoad();
    Run_InputStep(context);
    Run_Update();
    const auto t1 = Clock::now();
    Run_Draw();
    const auto t2 = Clock::now();
    Run_CollectStep(context);
    s_step += std::chrono::duration<double>(t1 - t0).count();
    s_draw += std::chrono::duration<double>(t2 - t1).count();
}

// The profiler's milliseconds a frame of one engine section, from its dump
// (-1: the section never ran).
double SectionMs(const std::string& dump, const char* section) {
    std::istringstream in(dump);
    const std::string key = std::string("[") + section + "]";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) {
            std::istringstream row(line.substr(key.size()));
            double ms = 0;
            row >> ms;
            return ms;
        }
    return -1;
}

void BM_ClassicBusiestFrame(benchmark::State& state) {
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 0"}}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    game.Frames(5);
    game.SetGlobal("debugGodMode", zk::Value::Bool(true));
    zk::Value result = zk::Value::Undefined();
    try {
        zkc_Script_bench_round_time_up(nullptr, nullptr, result, 0, nullptr);
    } catch (const QBZKCException& e) {
        return state.SkipWithError(e.Message());
    }
    int32_t peak = 0;
    for (int32_t i = 0; i < 3600; ++i) {
        if (!game.Frames(1)) return state.SkipWithError("the game ended");
        peak = std::max(peak, game.Count(obj::o_Saw.index));
    }
    Run_SetFrameCallback(&TimedBody);
    s_step = s_draw = 0;
    double frames = 0, sawSum = 0;
    int64_t n = 0;
    std::vector<double> walls;  // each frame's wall time, for the median and the worst
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!game.Frames(1)) {
            Run_SetFrameCallback(nullptr);
            return state.SkipWithError("the game ended");
        }
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(wall);
        frames += wall;
        walls.push_back(wall);
        sawSum += game.Count(obj::o_Saw.index);
        ++n;
    }
    const double step = s_step, draw = s_draw;
    // The second pass: as many frames with the profiler on, for the
    // collision events' share.
    testsupport::TempDir dir("zentrik_bench_round");
    const std::string dumpFile = dir.String() + "/profile.txt";
    Profiler::Init(dumpFile.c_str(), 0);
    Profiler::SetEnabled(true);
    double physics = 0;
    for (int64_t i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        try {
            zkc_Script_update_physics(nullptr, nullptr, result, 0, nullptr);
        } catch (const QBZKCException& e) {
            Run_SetFrameCallback(nullptr);
            return state.SkipWithError(e.Message());
        }
        physics += std::chrono::duration<double>(Clock::now() - t0).count();
        game.Frames(1);
    }
    Profiler::DumpToFile();
    Profiler::SetEnabled(false);
    Profiler::Free();
    Run_SetFrameCallback(nullptr);
    std::ifstream in(dumpFile);
    const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (game.Member(game.Find(obj::o_Player.index), "mHealth").Real() <= 0)
        return state.SkipWithError("the player died");
    const double ms = 1000.0 / static_cast<double>(n);
    state.counters["step_ms"] = step * ms;
    state.counters["collision_ms"] = SectionMs(dump, "HandleCollision");
    state.counters["physics_ms"] = physics * ms;
    state.counters["draw_ms"] = draw * ms;
    state.counters["present_ms"] = (frames - step - draw) * ms;
    state.counters["frame_ms"] = frames * ms;
    state.counters["frame_share"] = frames * ms / (1000.0 / 60.0);
    std::sort(walls.begin(), walls.end());
    state.counters["frame_median_ms"] = walls[walls.size() / 2] * 1000.0;
    state.counters["frame_worst_ms"] = walls.back() * 1000.0;
    state.counters["saws"] = sawSum / static_cast<double>(n);
    state.counters["peak_60s"] = peak;
}
BENCHMARK(BM_ClassicBusiestFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
