// One step of the title screen with its saw rain at full flow, in the real
// game run headless through the game harness: the screen runs 5 s first so
// that saws fall across the whole screen, then each timed step is the
// title state's update of a 60th of a second (batches, the saws' own
// updates, their physics against the side walls, the culls), framed as a
// frame frames it: first the reset of the step's vector and contact pools
// that the game manager's Begin Step makes, last the phase end's update of
// the active lists (without them the pools grow every step, and the pending
// activation list that every `with` reads grows to the whole pool).
#include "BenchMain.h"
#include "Code/VM_ExecException.h"
#include "Run/Run_Step.h"
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"

#include <string>

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mStates)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(Reset)
ZK_VARIABLE(CollisionEventPool)
ZK_VARIABLE(Vec2EventPool)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)

// The timed step: the pools' reset, then the top state's update of 1/60 s.
ZK_SCRIPT(bench_title_step) {
    fn.callOn(zk::global[var::CollisionEventPool].Get(), var::Reset);
    fn.callOn(zk::global[var::Vec2EventPool].Get(), var::Reset);
    const zk::Value states = zk::On(zk::global[var::gameStateManager].Get())[var::mStates];
    const zk::Value top = fn.call(fun::ds_list_find_value, states, fn.call(fun::ds_list_size, states) - 1.0);
    fn.callOn(top, var::OnUpdate, 1.0 / 60.0);
}

namespace {

void BM_TitleStep(benchmark::State& state) {
    testsupport::GameHarness game({{"ZENTRIK_START_STATE", "TitleState"}}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    game.Frames(300);
    for (auto _ : state) {
        zk::Value result = zk::Value::Undefined();
        try {
            zkc_Script_bench_title_step(nullptr, nullptr, result, 0, nullptr);
            UpdateActiveLists();
        } catch (const QBZKCException& e) {
            return state.SkipWithError(e.Message());
        }
    }
    state.counters["saws"] = game.Count(obj::o_TitleSaw.index);
}
BENCHMARK(BM_TitleStep)->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
