// The option list's drawing in the real game run headless through the game
// harness on llvmpipe: a nine-entry list drawn in German (each entry's
// shadow and text drawn with the international group's wide outline) and in
// English (the thin one), per list; and one whole frame of the test-only
// layout screen (a title, a four-entry list with a meter and the rank
// staircase) in each, per frame.
#include "BenchMain.h"
#include "Code/VM_ExecException.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(benchList)
ZK_VARIABLE(textManager)
ZK_VARIABLE(mLocale)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(hAnchor)

namespace {
const char* const kKeys[] = {"start_game", "settings", "stats", "credits", "characters",
                             "leaderboard", "achievements", "language", "back"};
}  // namespace

// The list of nine, laid out once, kept in a global.
ZK_SCRIPT(bench_layout_setup) {
    const zk::Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, 160.0, 220.0);
    zk::On(list)[var::hAnchor] = zk::Int64(1);
    for (const char* key : kKeys) fn.callOn(list, var::AddOption, fn.call(zkc_Script_get_text, zk::Value::String(key)));
    fn.callOn(list, var::Update);
    zk::global[var::benchList] = list;
}
ZK_SCRIPT(bench_layout_draw) { fn.callOn(zk::global[var::benchList].Get(), var::Draw); }

namespace {

using testsupport::GameHarness;

void SetLocale(double locale) { zk::On(zk::global[var::textManager].Get())[var::mLocale] = locale; }

// Argument: the locale (0 English, 2 German).
void BM_OptionListDraw(benchmark::State& state) {
    GameHarness game({}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    game.Frames(3);
    SetLocale(static_cast<double>(state.range(0)));
    zk::Value result = zk::Value::Undefined();
    try {
        zkc_Script_bench_layout_setup(nullptr, nullptr, result, 0, nullptr);
        for (auto _ : state) zkc_Script_bench_layout_draw(nullptr, nullptr, result, 0, nullptr);
    } catch (const QBZKCException& e) {
        return state.SkipWithError(e.Message());
    }
    game.Frames(1);
}
BENCHMARK(BM_OptionListDraw)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_LayoutFixtureFrame(benchmark::State& state) {
    GameHarness game({{"ZENTRIK_START_STATE", "LayoutFixtureState"}}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    game.Frames(3);
    SetLocale(static_cast<double>(state.range(0)));
    for (auto _ : state) game.Frames(1);
}
BENCHMARK(BM_LayoutFixtureFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
