// The fourth tutorial step in the real game run headless through the game
// harness (fixed clock, no pacing, llvmpipe) with its saws in flight: the
// whole engine frame (update and drawing of the step, the panel, the
// instruction text), and the step's update called alone. In the default
// locale and in Japanese (locale 9: the CJK font and the thinner outline).
#include "BenchMain.h"
#include "Code/VM_ExecException.h"
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"
#include "widgets/Widgets.h"

#include <string>

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(textManager)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mLocale)
ZK_VARIABLE(mInstructionText)
ZK_VARIABLE(OnUpdate)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)

namespace {
zk::Value TopState(zk::Call& fn) {
    const zk::Value states = zk::On(zk::global[var::gameStateManager].Get())[var::mStates];
    return fn.call(fun::ds_list_find_value, states, fn.call(fun::ds_list_size, states) - 1.0);
}
}  // namespace

// bench_tutorial_locale(locale): the language switched and the step's
// instruction read again in it.
ZK_SCRIPT(bench_tutorial_locale) {
    zk::On(zk::global[var::textManager].Get())[var::mLocale] = fn.arg(0);
    zk::On(TopState(fn))[var::mInstructionText] = fn.call(zkc_Script_get_text, ZK_STR("tutorial_4"));
}
// The top state's update.
ZK_SCRIPT(bench_tutorial_update) { fn.callOn(TopState(fn), var::OnUpdate); }

namespace {

using testsupport::GameHarness;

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

// The fourth step running 6 s, so that three saws fly; the player kept
// unhurt (god mode).
bool Prepare(GameHarness& game, double locale, std::string* error) {
    if (!game.Started()) return *error = "game did not start: " + game.Error(), false;
    game.SetGlobal("debugGodMode", zk::Value::Bool(true));
    game.Frames(10);
    if (!Run(zkc_Script_bench_tutorial_locale, error, {locale})) return false;
    game.Frames(360);
    return true;
}

void BM_TutorialFrame(benchmark::State& state) {
    GameHarness game({{"ZENTRIK_START_STATE", "Tutorial4State"}}, "-noaudio");
    std::string error;
    if (!Prepare(game, static_cast<double>(state.range(0)), &error)) return state.SkipWithError(error.c_str());
    for (auto _ : state) game.Frames(1);
    state.counters["saws"] = game.Count(obj::o_Saw.index);
}
void BM_TutorialStepUpdate(benchmark::State& state) {
    GameHarness game({{"ZENTRIK_START_STATE", "Tutorial4State"}}, "-noaudio");
    std::string error;
    if (!Prepare(game, static_cast<double>(state.range(0)), &error)) return state.SkipWithError(error.c_str());
    for (auto _ : state)
        if (!Run(zkc_Script_bench_tutorial_update, &error)) return state.SkipWithError(error.c_str());
    state.counters["saws"] = game.Count(obj::o_Saw.index);
}
BENCHMARK(BM_TutorialFrame)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TutorialStepUpdate)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
