// The game-over screen's frame budget, in the real game run headless through
// the game harness (fixed clock, no pacing, llvmpipe): a round of the
// classic mode (`GamePlayState 0`) runs, the game-over state is pushed over
// it as the round's death pushes it, and every frame from then until 3 s
// after the option list has slid in (1.85 s) is timed, in English and in
// German (whose locale group draws each outlined option text 81 times).
// Per frame: the game-over state's own step (`OnUpdate`) and draw
// (`OnDraw`), timed around the state's methods, and the whole frame (step,
// draw and present of every state). Printed as a table of the slide-in's
// frames and the ones after it, beside the 16.7 ms of a 60 Hz frame.
#include "BenchMain.h"
#include "Code/VM_ExecException.h"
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
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(benchUpdate)
ZK_VARIABLE(benchDraw)
ZK_VARIABLE(mIsElementsTweenedIn)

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

// Argument: the locale (0 English, 2 German).
void BM_GameOverScreen(benchmark::State& state) {
    testsupport::GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 0"}}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    game.Frames(60);  // the round under way
    zk::On(zk::global[var::textManager].Get())[var::mLocale] = static_cast<double>(state.range(0));
    std::vector<Row> slideIn, after;
    for (auto _ : state) {
        zk::Value pushed = zk::Value::Undefined();
        try {
            zkc_Script_bench_gameover_push(nullptr, nullptr, pushed, 0, nullptr);
        } catch (const QBZKCException&) {
            return state.SkipWithError("the game-over state raised an error");
        }
        int32_t afterFrames = -1;
        while (afterFrames < 180) {
            g_updateMicros = g_drawMicros = 0;
            const Clock::time_point start = Clock::now();
            const double cpuStart = CpuMicros();
            if (!game.Frames(1)) return state.SkipWithError("the game ended");
            const Row row{g_updateMicros, g_drawMicros, Micros(start), CpuMicros() - cpuStart};
            if (afterFrames < 0) {
                slideIn.push_back(row);
                if (static_cast<bool>(zk::On(pushed)[var::mIsElementsTweenedIn].Get())) afterFrames = 0;
            } else {
                after.push_back(row);
                ++afterFrames;
            }
        }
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
}

// One timed run per locale: a run is the whole timeline, not a repeatable step.
BENCHMARK(BM_GameOverScreen)->Arg(0)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
