// One Begin Step of the shared tweener with 10,000 playing tweens, in the real
// game run headless through the game harness: a quarter each on struct and
// instance targets with one property, struct and instance targets with two,
// every other group of four eased by the linear ease script (a method), the
// rest by an animation-curve channel. The tweens last far longer than the run, so
// every step advances all of them; the figure is ns per tween
// (bench/lua/tween.lua does the same work in Lua).
#include "BenchMain.h"
#include "Code/VM_ExecException.h"
#include "content/Game_Assets.h"
#include "game/support/GameHarness.h"
#include "tween/Tween.h"

#include <string>

ZK_VARIABLE(benchTargets)
ZK_VARIABLE(v)
ZK_VARIABLE(w)
ZK_VARIABLE(tweensProcessNumber)
ZK_FUNCTION(instance_create_depth)
ZK_FUNCTION(array_push)
ZK_FUNCTION(ds_list_size)

namespace {
constexpr int kTweens = 10000;
constexpr double kDuration = 1e9;  // steps: never reached
constexpr double kSaveDataRestoration = 45;  // an object without events
constexpr double kCurve = 0;  // EaseFastToSlow
}  // namespace

// The tweens, their struct targets kept in a global array; with a kind
// (1 to 8: struct or instance target, one or two properties, method or
// curve ease, as the bits of kind - 1) all of that kind, else the mix.
ZK_SCRIPT(bench_tween_setup) {
    zk::Value targets = zk::NewArray();
    const zk::Value linear = zk::FunctionRef(zkc_Script_EaseLinear_code);
    const int kind = fn.arg(0).Int() - 1;
    for (int i = 0; i < kTweens; ++i) {
        const int mix = kind >= 0 ? kind : (i % 4) | ((i / 4) % 2) << 2;
        const bool onStruct = (mix & 2) == 0, twoProperties = (mix & 1) != 0, method = (mix & 4) == 0;
        // A struct target holds the variables its tweens write, as game code's do.
        zk::Value target = onStruct ? zk::Struct{{var::v, 0.0}, {var::w, 0.0}}
                                    : fn.call(fun::instance_create_depth, 0.0, 0.0, 0.0, kSaveDataRestoration);
        if (onStruct) fn.call(fun::array_push, targets, target);
        const zk::Value ease = method ? linear : zk::Value(kCurve);
        const zk::Value first = onStruct ? ZK_STR("v") : ZK_STR("x");
        if (twoProperties)
            fn.call(zkc_Script_TweenFire, target, ease, 0.0, zk::Value::Bool(false), 0.0, kDuration, first, 0.0, 100.0,
                    onStruct ? ZK_STR("w") : ZK_STR("y"), 0.0, 50.0);
        else
            fn.call(zkc_Script_TweenFire, target, ease, 0.0, zk::Value::Bool(false), 0.0, kDuration, first, 0.0, 100.0);
    }
    zk::global[var::benchTargets] = targets;
}

namespace {

using testsupport::GameHarness;

const zk::Code* BeginStep() {
    for (const zk::Code* code = zk::Code::List().first; code; code = code->m_next)
        if (std::string(code->Name()) == "zkc_Object_o_SharedTweener_Step_1") return code;
    return nullptr;
}

void BM_TweenBeginStep(benchmark::State& state) {
    GameHarness game({}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    game.Frames(3);
    zk::Value result = zk::Value::Undefined();
    try {
        zk::Value kind(static_cast<double>(state.range(0)));
        RValue* args[] = {&kind};
        zkc_Script_bench_tween_setup(nullptr, nullptr, result, 1, args);
    } catch (const QBZKCException& e) {
        return state.SkipWithError(e.Message());
    }
    game.Frames(1);  // the End Step takes the count
    const zk::Value tweener = game.Global("TZKQ");
    const zk::Value shared = game.Call("variable_struct_get", {tweener, zk::Value::String("SharedTweener")});
    if (game.Member(shared, "tweensProcessNumber").Real() != kTweens) return state.SkipWithError("tweens not counted");
    const zk::Code* step = BeginStep();
    CInstance* self = Instance_FindByIdOrObject(shared.Int());
    const zk::Value first = game.Call("ds_list_find_value", {game.Member(shared, "tweens"), zk::Value(0.0)});
    const double before = zk::At(first, tween::kTime).Real();
    int64_t steps = 0;
    for (auto _ : state) {
        step->m_entry.m_event(self, self);
        ++steps;
    }
    if (zk::At(first, tween::kTime).Real() != before + steps) state.SkipWithError("the step did not advance the tweens");
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(steps) * kTweens, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// 0: the mix; 1 to 8 one kind each (see bench_tween_setup).
BENCHMARK(BM_TweenBeginStep)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
