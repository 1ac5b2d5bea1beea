// The game-over screen's frame budget, in the real game run headless through
// the game harness (fixed clock, no pacing, llvmpipe): a round of the
// classic mode (`GamePlayState 0`) runs, the game-over state is pushed over
// it as the round's death pushes it, and every frame from then until 3 s
// after the option list has slid in (1.85 s) is timed, in English and in
// German (whose locale group draws each outlined option text 81 times).
// Per frame: the game-over state's own step (`OnUpdate`) and draw
// (`OnDraw`), timed around the state's methods, and the whole frame (step,
// draw and present of every state), in wall time and in the process's CPU.
// Printed as a table of the slide-in's frames and the ones after it, beside
// the 16.7 ms of a 60 Hz frame.
//
// The second argument 1 times a second game over after the first 30 frames
// of a first one, taken off again, and every kept text run dropped: the
// screen's texts are met anew, while the rasteriser's shader variants
// (compiled by llvmpipe the first time a drawing state is used, a few
// milliseconds each, in the screen's first frames) are compiled already, as
// a player's menus and rounds have compiled them. With 0 the first game over
// of a process started straight into a round is timed. With 2 the camera is
// shaken as a death shakes it 20 frames after the slide-in (every text of
// the screen moves by fractions of a pixel each frame for a quarter of a
// second).
//
// The round beneath goes on under the screen (its saws fly), its player kept
// alive (god mode): in the game the screen comes once the round's death has
// played out, and a death under it would shake and flash it.
#include "BenchMain.h"
#include "Code/VM_ExecException.h"
#include "Graphics/Graphics_TextRun.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"
#include "modes/Modes.h"
#include "widgets/Widgets.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <vector>

ZK_VARIABLE(textManager)
ZK_VARIABLE(mLocale)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(PushState)
ZK_VARIABLE(PopState)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(benchUpdate)
ZK_VARIABLE(benchDraw)
ZK_VARIABLE(mIsElementsTweenedIn)
ZK_DECLARE_SCRIPT(camera_shake);

namespace {
using Clock = std::chrono::steady_clock;
double g_updateMicros = 0, g_drawMicros = 0;
double Micros(Clock::time_point from) {
    return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
}
// The process's CPU time (every thread's: llvmpipe rasterises on its own).
double CpuMicros() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}
}  // namespace

// The state's own methods, timed: each wrapper calls the method it took over.
ZK_METHOD(BenchGameOver, TimedUpdate) {
    const Clock::time_point start = Clock::now();
    fn.callValue(fn.self[var::benchUpdate].Get(), fn.arg(0));
    g_updateMicros = Micros(start);
}
ZK_METHOD(BenchGameOver, TimedDraw) {
    const Clock::time_point start = Clock::now();
    fn.callValue(fn.self[var::benchDraw].Get());
    g_drawMicros = Micros(start);
}

// new GameOverState(12, 3, false, no buttons, 0), its two methods wrapped,
// pushed over the round (without the round's buttons nothing flickers; no
// touch reaches the screen here).
ZK_SCRIPT(bench_gameover_push) {
    const zk::Value none = zk::Value::Undefined();
    const zk::Value state =
        zk::New(fn, zkc_Script_GameOverState_code, 12.0, 3.0, zk::Value::Bool(false), none, none, none, 0.0);
    zk::On(state)[var::benchUpdate] = zk::On(state)[var::OnUpdate].Get();
    zk::On(state)[var::benchDraw] = zk::On(state)[var::OnDraw].Get();
    zk::On(state)[var::OnUpdate] = zk::MakeMethod(zkc_Method_BenchGameOver_TimedUpdate, state.pObj);
    zk::On(state)[var::OnDraw] = zk::MakeMethod(zkc_Method_BenchGameOver_TimedDraw, state.pObj);
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState, state);
    fn.ret(state);
}

// The camera shaken as the player's death shakes it.
ZK_SCRIPT(bench_gameover_shake) { fn.call(zkc_Script_camera_shake, 0.01, 0.25); }

// The game-over state taken off again.
ZK_SCRIPT(bench_gameover_pop) { fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState); }

namespace {

struct Row {
    double update, draw, frame, cpu;
};
struct Summary {
    double medianUpdate = 0, medianDraw = 0, medianFrame = 0, worstFrame = 0, medianCpu = 0, worstCpu = 0;
};
Summary Summarise(std::vector<Row> rows) {
    Summary s;
    if (rows.empty()) return s;
    auto median = [&](double Row::*field) {
        std::vector<double> v;
        for (const Row& r : rows) v.push_back(r.*field);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    s.medianUpdate = median(&Row::update);
    s.medianDraw = median(&Row::draw);
    s.medianFrame = median(&Row::frame);
    s.medianCpu = median(&Row::cpu);
    for (const Row& r : rows) {
        s.worstFrame = std::max(s.worstFrame, r.frame);
        s.worstCpu = std::max(s.worstCpu, r.cpu);
    }
    return s;
}

// The game-over state pushed and run until 3 s after its slide-in (or for
// `frames` frames), its frames timed into slideIn and after, the camera
// shaken 20 frames after the slide-in when `shake`; false when it raised an
// error or the game ended.
bool PlayGameOver(testsupport::GameHarness& game, std::vector<Row>& slideIn, std::vector<Row>& after,
                  int32_t frames = -1, bool shake = false) {
    zk::Value pushed = zk::Value::Undefined();
    try {
        zkc_Script_bench_gameover_push(nullptr, nullptr, pushed, 0, nullptr);
    } catch (const QBZKCException&) {
        return false;
    }
    int32_t afterFrames = -1;
    for (int32_t frame = 0; afterFrames < 180 && frame != frames; ++frame) {
        if (shake && afterFrames == 20) {
            zk::Value none = zk::Value::Undefined();
            try {
                zkc_Script_bench_gameover_shake(nullptr, nullptr, none, 0, nullptr);
            } catch (const QBZKCException&) {
                return false;
            }
        }
        g_updateMicros = g_drawMicros = 0;
        const Clock::time_point start = Clock::now();
        const double cpuStart = CpuMicros();
        if (!game.Frames(1)) return false;
        const Row row{g_updateMicros, g_drawMicros, Micros(start), CpuMicros() - cpuStart};
        if (afterFrames < 0) {
            slideIn.push_back(row);
            if (static_cast<bool>(zk::On(pushed)[var::mIsElementsTweenedIn].Get())) afterFrames = 0;
        } else {
            after.push_back(row);
            ++afterFrames;
        }
    }
    return true;
}

// Arguments: the locale (0 English, 2 German); 1 to time a second game over
// after a first one, 2 to shake the camera (see the top).
void BM_GameOverScreen(benchmark::State& state) {
    testsupport::GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 0"}}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    game.Frames(60);  // the round under way
    game.SetGlobal("debugGodMode", zk::Value::Bool(true));
    zk::On(zk::global[var::textManager].Get())[var::mLocale] = static_cast<double>(state.range(0));
    std::vector<Row> slideIn, after;
    if (state.range(1) == 1) {
        if (!PlayGameOver(game, slideIn, after, 30)) return state.SkipWithError("the first game over did not run");
        zk::Value none = zk::Value::Undefined();
        try {
            zkc_Script_bench_gameover_pop(nullptr, nullptr, none, 0, nullptr);
        } catch (const QBZKCException&) {
            return state.SkipWithError("the first game over could not be taken off");
        }
        game.Frames(30);  // the round alone again
        GR_TextRun_FreeAll();
        slideIn.clear();
        after.clear();
    }
    for (auto _ : state) {
        if (!PlayGameOver(game, slideIn, after, -1, state.range(1) == 2))
            return state.SkipWithError("the game-over state raised an error or the game ended");
    }
    const Summary a = Summarise(slideIn), b = Summarise(after);
    std::printf("locale %lld, slide-in (%zu frames): state step %.0f us, state draw %.0f us; whole frame CPU "
                "median %.2f ms, worst %.2f ms; wall median %.2f ms, worst %.2f ms\n",
                static_cast<long long>(state.range(0)), slideIn.size(), a.medianUpdate, a.medianDraw,
                a.medianCpu / 1000, a.worstCpu / 1000, a.medianFrame / 1000, a.worstFrame / 1000);
    std::printf("locale %lld, after it (%zu frames): state step %.0f us, state draw %.0f us; whole frame CPU "
                "median %.2f ms, worst %.2f ms; wall median %.2f ms, worst %.2f ms (a 60 Hz frame: 16.7 ms)\n",
                static_cast<long long>(state.range(0)), after.size(), b.medianUpdate, b.medianDraw,
                b.medianCpu / 1000, b.worstCpu / 1000, b.medianFrame / 1000, b.worstFrame / 1000);
    state.counters["frame_cpu_ms"] = b.medianCpu / 1000;
    state.counters["slide_in_worst_cpu_ms"] = a.worstCpu / 1000;
    state.counters["frame_ms"] = b.medianFrame / 1000;
    state.counters["slide_in_worst_ms"] = a.worstFrame / 1000;
    state.counters["after_worst_ms"] = b.worstFrame / 1000;
}

// One timed run per case: a run is the whole timeline, not a repeatable step.
BENCHMARK(BM_GameOverScreen)
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({2, 1})
    ->Args({0, 2})
    ->Args({2, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
