// One step of the game framework's work at play load, in the real game run
// headless through the game harness: 200 messages posted with
// `trigger_event` and delivered by one bus `Update` (the manager passes each
// to its listeners, the game's own and six compiled ones, and to the 4
// screen states on the stack), 1000 `get_vec2` and the vector pool's
// `Reset`, and 100 `Spawn` from two object pools of 50. The spawned
// instances are deactivated again outside the timed part, so every step
// spawns from full pools, and the collector's frame step runs there too, as
// it does at the end of each game frame: without it every step's 200
// messages stay in the heap, and the step times the heap's growth.
//
// The messages are the ones a round posts most (jumps, landings, runs, saws
// passed and bounced, steps, beats, points): the game's own listeners (the
// leaderboard with its achievement rules, the cloud save and ad controllers,
// the screen border) look at each and act on none, so every step does the
// same work. Messages a listener acts on would push screens, submit scores or
// read parameters of their own shape.
#include "BenchMain.h"
#include "Code/VM_ExecException.h"
#include "Code/VM_ExecGC.h"
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"

#include <cstdio>
#include <vector>

ZK_VARIABLE(OnEvent)
ZK_VARIABLE(Start)
ZK_VARIABLE(Spawn)
ZK_VARIABLE(Update)
ZK_VARIABLE(Reset)
ZK_VARIABLE(mPool)
ZK_VARIABLE(mMessageBus)
ZK_VARIABLE(mBlocking)
ZK_VARIABLE(received)
ZK_VARIABLE(Vec2EventPool)
ZK_VARIABLE(benchListeners)
ZK_VARIABLE(benchPools)
ZK_FUNCTION(instance_activate_object)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(array_create)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_find_value)

namespace {
constexpr int kMessages = 200;
constexpr int kListeners = 6;  // beside the game's two
constexpr int kVectors = 1000;
constexpr int kPoolSize = 50;
constexpr GameEvent kPlayEvents[] = {GameEvent::PLAYER_JUMPED,     GameEvent::PLAYER_LANDED,   GameEvent::PLAYER_RAN,
                                     GameEvent::SAW_JUMPED_OVER,   GameEvent::SAW_BOUNCED,     GameEvent::CHARACTER_STEPPED,
                                     GameEvent::BEAT,              GameEvent::HALF_BEAT,       GameEvent::POINTS_AWARDED,
                                     GameEvent::PLAYER_DOUBLE_JUMPED};
constexpr int kPlayEventCount = sizeof(kPlayEvents) / sizeof(kPlayEvents[0]);
std::vector<zk::Value> s_spawned;
}  // namespace

// A listener struct that counts the messages it receives.
ZK_METHOD(BenchListener, OnEvent) { fn.self[var::received] += 1; }
ZK_CONSTRUCTOR(BenchListener) {
    fn.constructor({{var::OnEvent, zkc_Method_BenchListener_OnEvent}});
    fn.self[var::received] = 0;
}

// A screen state that counts the messages it receives; blocking when its
// argument is true, so delivery stops there.
ZK_METHOD(BenchState, OnEvent) { fn.self[var::received] += 1; }
ZK_CONSTRUCTOR(BenchState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEvent, zkc_Method_BenchState_OnEvent}});
    fn.self[var::mBlocking] = zk::Value::Bool(static_cast<bool>(fn.arg(0)));
    fn.self[var::received] = 0;
}

// The pooled objects' own Start comes with their events; a no-op stands in.
ZK_METHOD(BenchPooled, Start) {}

// The six listeners subscribed to the manager, and two pools of 50 whose
// parked instances get the stand-in Start.
ZK_SCRIPT(bench_framework_setup) {
    zk::Value listeners = fn.call(fun::ds_list_create);
    for (int k = 0; k < kListeners; ++k) {
        zk::Value listener = zk::New(fn, zkc_Script_BenchListener_code);
        fn.call(zkc_Script_message_bus_subscribe, listener);
        fn.call(fun::ds_list_add, listeners, listener);
    }
    zk::global[var::benchListeners] = listeners;
    zk::Value pools = fn.call(fun::ds_list_create);
    for (zk::ObjectId object : {obj::o_SawTrail, obj::o_SmokeFx}) {
        zk::Value pool = zk::New(fn, zkc_Script_ObjectPool_code, object.AsValue(), static_cast<double>(kPoolSize));
        for (int i = 0; i < kPoolSize; ++i) {
            zk::Value instance = zk::On(pool)[var::mPool][i];
            fn.call(fun::instance_activate_object, instance);
            zk::On(instance)[var::Start] = zk::MakeMethod(zkc_Method_BenchPooled_Start);
            fn.call(fun::instance_deactivate_object, instance);
        }
        fn.call(fun::ds_list_add, pools, pool);
    }
    zk::global[var::benchPools] = pools;
}

// The timed step.
ZK_SCRIPT(bench_framework_step) {
    for (int i = 0; i < kMessages; ++i)
        fn.call(zkc_Script_trigger_event, zk::Event(kPlayEvents[i % kPlayEventCount]), static_cast<double>(i));
    fn.callOn(zk::On(obj::o_GameManager.AsValue())[var::mMessageBus].Get(), var::Update);
    for (int i = 0; i < kVectors; ++i) fn.call(zkc_Script_get_vec2, static_cast<double>(i), 2.0);
    fn.callOn(zk::global[var::Vec2EventPool].Get(), var::Reset);
    zk::Value pools = zk::global[var::benchPools];
    s_spawned.clear();
    for (double p = 0; p < 2; ++p) {
        zk::Value pool = fn.call(fun::ds_list_find_value, pools, p);
        for (int i = 0; i < kPoolSize; ++i) s_spawned.push_back(fn.callOn(pool, var::Spawn));
    }
}

// The spawned instances parked again.
ZK_SCRIPT(bench_framework_park) {
    for (const zk::Value& instance : s_spawned) fn.call(fun::instance_deactivate_object, instance);
}

namespace {

using testsupport::GameHarness;

// Runs a compiled script of no arguments; false with the message when it raised.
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

// Messages received by the first listener and by the top state.
double Received(GameHarness& game, const zk::Value& listeners, const zk::Value& top) {
    return game.Member(game.Call("ds_list_find_value", {listeners, zk::Value(0.0)}), "received").Real() +
           game.Member(top, "received").Real();
}

void BM_FrameworkStep(benchmark::State& state) {
    GameHarness game({}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    game.Frames(3);
    // Four states: the lowest blocking, so delivery stops there.
    for (double blocking : {1.0, 0.0, 0.0, 0.0})
        if (!game.PushState("BenchState", {blocking})) return state.SkipWithError("cannot push BenchState");
    game.Frames(2);
    auto listenerCount = [&game] {
        return game.Call("ds_list_size", {game.Member(game.Find(obj::o_GameManager.index), "mListeners")}).Real();
    };
    const double ownListeners = listenerCount();
    std::string error;
    if (!Run(zkc_Script_bench_framework_setup, &error)) return state.SkipWithError(error.c_str());
    zk::Value listeners = game.Global("benchListeners");
    zk::Value stack = game.Member(game.Global("gameStateManager"), "mStates");
    const double depth = game.Call("ds_list_size", {stack}).Real();
    zk::Value top = game.Call("ds_list_find_value", {stack, zk::Value(depth - 1)});
    const double before = Received(game, listeners, top);
    int64_t steps = 0;
    for (auto _ : state) {
        if (!Run(zkc_Script_bench_framework_step, &error)) return state.SkipWithError(error.c_str());
        state.PauseTiming();
        Run(zkc_Script_bench_framework_park, &error);
        GC_Collect(-1);
        ++steps;
        state.ResumeTiming();
    }
    // Every message reached the listener and the top state; the manager's
    // listener list holds the game's own and the six.
    const double received = Received(game, listeners, top) - before;
    const double heard = listenerCount();
    if (received != 2.0 * kMessages * steps || heard != ownListeners + kListeners || s_spawned.size() != 2 * kPoolSize)
        state.SkipWithError("the step did not do its work");
    state.counters["listeners"] = heard;
    state.counters["stack"] = depth;  // the four and the splash below them
}
BENCHMARK(BM_FrameworkStep)->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
