// A barrage round in hype mode with every effect pool busy, played headless
// on llvmpipe through the game harness: every frame the round's effect
// manager takes a volley of play events (jumps, runs, double jumps,
// landings, pickups, bounces, goose particles, and now and then hype
// counters, scoring in hype mode with its remains and smoke, and the
// activation with its orbs), the player's hype ring is on, and the play
// state's effect pass draws it all. Against it, the same round with the
// manager off (its OnEvent doing nothing) and so no effect to draw. The
// figure is the time of a whole frame; the goal is at most 1.5 times the
// round without effects.
#include "BenchMain.h"
#include "Code/VM_ExecException.h"
#include "content/Game_Assets.h"
#include "effects/Effects.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"

#include <string>

ZK_VARIABLE(OnEvent)
ZK_VARIABLE(SetActive)
ZK_VARIABLE(SetVisible)
ZK_VARIABLE(SetPositions)
ZK_VARIABLE(mHyperEmitter)
ZK_VARIABLE(mFXManager)
ZK_VARIABLE(benchManager)
ZK_VARIABLE(benchFrame)
ZK_VARIABLE(benchRing)
ZK_VARIABLE(sawCount)
ZK_VARIABLE(facing)
ZK_VARIABLE(angle)
ZK_VARIABLE(amt)
ZK_VARIABLE(array)
ZK_VARIABLE(hypeMode)
ZK_VARIABLE(debugGodMode)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(is_struct)

namespace {
// Frames between the rarer events of the volley.
constexpr int kCounterEvery = 4, kTrailEvery = 10, kScoreEvery = 20, kHypeEvery = 60;
// Frames run before the timing starts, so the pools have grown to their load.
constexpr int kWarmUp = 120;
}  // namespace

// A manager that ignores every message.
ZK_METHOD(BenchQuietManager, OnEvent) {}

// One frame's volley of play events handed to the manager in benchManager.
ZK_SCRIPT(bench_vfx_volley) {
    const zk::Value manager = zk::global[var::benchManager];
    const int64_t frame = static_cast<int64_t>(zk::global[var::benchFrame].Get().Real());
    zk::global[var::benchFrame] = static_cast<double>(frame + 1);
    const zk::Value player = obj::o_Player.AsValue();
    if (!fn.call(fun::instance_exists, player)) return;
    const zk::Value ring = zk::global[var::benchRing];
    if (fn.call(fun::is_struct, ring)) {  // the hype ring kept on, whatever the meter does
        fn.callOn(ring, var::SetActive, zk::Value::Bool(true));
        fn.callOn(ring, var::SetVisible, zk::Value::Bool(true));
    }
    const zk::Value px = zk::On(player)[var::x], py = zk::On(player)[var::y];
    auto send = [&](GameEvent evt, const zk::Value& parameters) {
        fn.callOn(manager, var::OnEvent, zk::New(fn, zkc_Script_Message_code, zk::Event(evt), parameters));
    };
    const zk::Value at = zk::Struct{{var::x, px}, {var::y, py}};
    send(GameEvent::PLAYER_JUMPED, at);
    send(GameEvent::PLAYER_RAN, zk::Struct{{var::x, px}, {var::y, py}, {var::facing, 1.0}});
    send(GameEvent::PLAYER_DOUBLE_JUMPED, at);
    send(GameEvent::PLAYER_LANDED, zk::Struct{{var::sawCount, 2.0}});
    send(GameEvent::BARRAGE_PICKUP_COLLECTED, zk::Struct{{var::x, 30.0}, {var::y, 150.0}});
    send(GameEvent::SAW_BOUNCED, zk::Struct{{var::x, 138.0}, {var::y, 60.0}, {var::angle, 180.0}});
    send(GameEvent::CHARACTER_STEPPED, at);
    if (frame % kCounterEvery == 0)
        send(GameEvent::HYPE_ADDED, zk::Struct{{var::x, 100.0}, {var::y, 150.0}, {var::amt, static_cast<double>(frame % 20 + 1)}});
    if (frame % kTrailEvery == 0) {
        const zk::Value trail = effects::SpawnFromPool(fn, obj::o_TimeCollectibleTrail);
        if (KindOf(trail) != KIND_UNDEFINED) fn.callOn(trail, var::SetPositions, 40.0, 400.0, 20.0, 20.0);
    }
    if (frame % kScoreEvery == 0) {
        zk::Value rows = zk::NewArray();
        for (int32_t i = 0; i < 3; ++i) {
            zk::Value row = zk::NewArray();
            zk::Store(row, 0, 30.0 + 40.0 * i);
            zk::Store(row, 1, 100.0);
            zk::Store(row, 2, spr::s_SawSawblade.AsValue());
            zk::Store(row, 3, 0.0);
            zk::Store(rows, i, row);
        }
        send(GameEvent::SAWS_SCORED, zk::Struct{{var::array, rows}, {var::hypeMode, zk::Value::Bool(true)}});
    }
    if (frame % kHypeEvery == 0) send(GameEvent::HYPE_MODE_STARTED, zk::Value(-4.0));
}

namespace {

using testsupport::GameHarness;

bool Run(CompiledScriptFunction script, std::string* error) {
    zk::Value result = zk::Value::Undefined();
    try {
        script(nullptr, nullptr, result, 0, nullptr);
    } catch (const QBZKCException& e) {
        *error = e.Message();
        return false;
    }
    return true;
}

// state.range(0): 1 with the effects, 0 with the manager off.
void BM_BarrageRoundFrame(benchmark::State& state) {
    const bool effects = state.range(0) == 1;
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 2"}}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    for (int i = 0; i < 120 && game.Count(obj::o_Player.index) == 0; ++i) game.Frames(1);
    if (game.Count(obj::o_Player.index) == 0) return state.SkipWithError("no round");
    game.SetGlobal("debugGodMode", zk::Value::Bool(true));  // the round runs on whatever hits the player
    const zk::Value stack = game.Member(game.Global("gameStateManager"), "mStates");
    const zk::Value play = game.Call("ds_list_find_value", {stack, zk::Value(game.Call("ds_list_size", {stack}).Real() - 1)});
    zk::Value manager = game.Member(play, "mFXManager");
    if (!effects) game.Call("variable_struct_set", {manager, zk::Value::String("OnEvent"), zk::MakeMethod(zkc_Method_BenchQuietManager_OnEvent)});
    game.SetGlobal("benchManager", manager);
    game.SetGlobal("benchFrame", zk::Value(0.0));
    game.SetGlobal("benchRing", effects ? game.Member(game.Find(obj::o_Player.index), "mHyperEmitter") : zk::Value::Undefined());
    std::string error;
    auto frame = [&] {
        if (!Run(zkc_Script_bench_vfx_volley, &error)) return false;
        return game.Frames(1);
    };
    for (int i = 0; i < kWarmUp; ++i)
        if (!frame()) return state.SkipWithError(("the round ended: " + error).c_str());
    for (auto _ : state)
        if (!frame()) return state.SkipWithError(("the round ended: " + error).c_str());
    state.counters["effects"] = game.Count(obj::o_BaseFx.index) + game.Count(obj::o_BgFx.index);
}
BENCHMARK(BM_BarrageRoundFrame)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
