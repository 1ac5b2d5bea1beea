// One frame of the game with the gachapon machine drawn once, against the
// same frame without it, in the real game run headless on llvmpipe through
// the game harness: the machine's cost is the difference, read against the
// 16.7 ms of a frame at 60 a second.
#include "BenchMain.h"
#include "customisation/Customisation.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"

ZK_VARIABLE(mItem)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_DECLARE_SCRIPT(draw_fullscreen_quad);
ZK_DECLARE_SCRIPT(get_screen_center_x);
ZK_DECLARE_SCRIPT(get_screen_center_y);

// A screen that draws one machine at the middle of the view when asked.
ZK_METHOD(BenchMachineScreen, OnDraw) {
    fn.call(zkc_Script_draw_fullscreen_quad, c_black, 1.0);
    const zk::Value machine = fn.self[var::mItem];
    if (machine.Kind() != KIND_OBJECT) return;
    zk::On(machine)[var::x] = fn.call(zkc_Script_get_screen_center_x);
    zk::On(machine)[var::y] = fn.call(zkc_Script_get_screen_center_y) + 40.0;
    fn.callOn(machine, var::Draw);
}
ZK_METHOD(BenchMachineScreen, OnEvent) {}
ZK_CONSTRUCTOR(BenchMachineScreen) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnDraw, zkc_Method_BenchMachineScreen_OnDraw}, {var::OnEvent, zkc_Method_BenchMachineScreen_OnEvent}});
    fn.self[var::mItem] = zk::Value::Undefined();
}
ZK_SCRIPT(bench_machine_new) { fn.ret(zk::New(fn, zkc_Script_GachaponMachine_code)); }

namespace {

void BM_Frame(benchmark::State& state) {
    testsupport::GameHarness game({{"ZENTRIK_START_STATE", "BenchMachineScreen"}}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    game.Frames(5);
    if (state.range(0)) {
        const zk::Value states = game.Member(game.Global("gameStateManager"), "mStates");
        const zk::Value screen = game.Call("ds_list_find_value", {states, game.Call("ds_list_size", {states}) - 1.0});
        zk::Value machine = zk::Value::Undefined();
        zkc_Script_bench_machine_new(nullptr, nullptr, machine, 0, nullptr);
        game.Call("variable_struct_set", {screen, zk::Value::String("mItem"), machine});
        game.Frames(5);
    }
    for (auto _ : state) game.Frames(1);
}
// Argument 0: the frame alone; 1: the frame with the machine drawn.
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
