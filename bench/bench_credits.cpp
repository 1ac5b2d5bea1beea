// The credits screen's frame, in the real game run headless through the
// game harness (fixed clock, no pacing, llvmpipe): the credits are pushed
// over the menu as its entry pushes them and slide in; then each iteration
// runs one engine frame and times the credits' own draw (`OnDraw`: every
// row, outlined in nine draws, onto the three-times surface, and the
// surface drawn back at a third through the credits shader) in the main
// thread's CPU time. The goal is under 1/8 of a 60 Hz frame (2.08 ms).
#include "BenchMain.h"
#include "Code/VM_ExecException.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"

#include <ctime>

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(benchDraw)
ZK_VARIABLE(PushState)
ZK_DECLARE_SCRIPT(CreditsState);

namespace {
double g_drawCpuMicros = 0;
// The calling thread's CPU time.
double ThreadCpuMicros() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}
}  // namespace

// The credits' draw, timed: the wrapper calls the method it took over.
ZK_METHOD(BenchCredits, TimedDraw) {
    const double start = ThreadCpuMicros();
    fn.callValue(fn.self[var::benchDraw].Get());
    g_drawCpuMicros = ThreadCpuMicros() - start;
}

// new CreditsState() with its draw wrapped, pushed over the menu.
ZK_SCRIPT(bench_credits_push) {
    const zk::Value state = zk::New(fn, zkc_Script_CreditsState_code);
    zk::On(state)[var::benchDraw] = zk::On(state)[var::OnDraw].Get();
    zk::On(state)[var::OnDraw] = zk::MakeMethod(zkc_Method_BenchCredits_TimedDraw, state.pObj);
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState, state);
    fn.ret(state);
}

namespace {

void BM_CreditsFrame(benchmark::State& state) {
    testsupport::GameHarness game({{"ZENTRIK_START_STATE", "MenuState"}}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    game.Frames(10);
    zk::Value credits = zk::Value::Undefined();
    try {
        zkc_Script_bench_credits_push(nullptr, nullptr, credits, 0, nullptr);
    } catch (const QBZKCException& e) {
        return state.SkipWithError(e.Message());
    }
    game.Frames(30);  // the slide-in
    double total = 0;
    for (auto _ : state) {
        game.Frames(1);
        state.SetIterationTime(g_drawCpuMicros / 1e6);
        total += g_drawCpuMicros;
    }
    const double rows = game.Call("ds_list_size", {game.Member(credits, "mLines")}).Real();
    state.counters["rows"] = rows;
    state.counters["share_of_frame"] = total / static_cast<double>(state.iterations()) / (1e6 / 60);
}
BENCHMARK(BM_CreditsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
