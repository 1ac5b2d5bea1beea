// One step of the play screen's entity work in the real game run headless
// through the game harness: every physics entity's `Update` (the player and
// the saws) and `update_physics`, in the wall arena of the play room, with
// the barrage mode's peak of saws (13 barrage saws and a corner saw) and ten
// times that. The barrage saws fly in every direction and bounce off the
// walls, the floor and the top, the corner saws fly level; the player stands (god mode, so a saw costs it
// nothing). Outside the timed part the step's contact records and vectors
// are rewound, as the manager's Begin Step does, and the trail pieces the
// saws lay are parked again, as their own fading would.
#include "BenchMain.h"
#include "Code/VM_ExecException.h"
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"

#include <cmath>
#include <string>

ZK_VARIABLE(Update)
ZK_VARIABLE(Spawn)
ZK_VARIABLE(Set)
ZK_VARIABLE(mVel)
ZK_VARIABLE(pools)
ZK_VARIABLE(Reset)
ZK_VARIABLE(CollisionEventPool)
ZK_VARIABLE(Vec2EventPool)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(instance_deactivate_object)

namespace {
// The speed of every saw, pixels a second.
constexpr double kSawSpeed = 110;
}  // namespace

// bench_entities_setup(barrage, corner): the barrage pools and the saws, on
// a grid over the arena, each flying its own way.
ZK_SCRIPT(bench_entities_setup) {
    fn.call(zkc_Script_init_pools, 2.0);
    const int barrage = fn.arg(0).Int(), corner = fn.arg(1).Int();
    for (int i = 0; i < barrage + corner; ++i) {
        const bool isCorner = i >= barrage;
        zk::ObjectId object = isCorner ? obj::o_CornerSawblade : obj::o_BarrageSaw;
        zk::Value pool = fn.call(fun::ds_map_find_value, zk::global[var::pools].Get(),
                                 isCorner ? zk::Value(static_cast<double>(object.index)) : object.AsValue());
        zk::Value saw = fn.callOn(pool, var::Spawn);
        const double angle = i * 2.399963;  // the golden angle: every direction once
        zk::On(saw)[var::x] = 15.0 + (i * 37) % 110;
        zk::On(saw)[var::y] = 20.0 + (i * 53) % 140;
        zk::On(saw)[var::sprite_index] = isCorner ? spr::s_CornerSaw.AsValue() : spr::s_SawSawblade.AsValue();
        // A corner saw (a classic one) would leave through the top: it flies level.
        const double vy = isCorner ? 0.0 : kSawSpeed * std::sin(angle);
        fn.callOn(zk::On(saw)[var::mVel].Get(), var::Set, kSawSpeed * std::cos(angle), vy);
    }
}

// The timed step: as the play state's update.
ZK_SCRIPT(bench_entities_step) {
    ZK_WITH(obj::o_PhysicsEntity.AsValue()) fn.callValue(fn.self[var::Update].Get());
    fn.call(zkc_Script_update_physics);
}

// Between steps, as the manager's Begin Step and the pieces' own fading
// would: the step's contact records and vectors rewound, the trail pieces
// laid back in their pools.
ZK_SCRIPT(bench_entities_park) {
    fn.callOn(zk::global[var::CollisionEventPool].Get(), var::Reset);
    fn.callOn(zk::global[var::Vec2EventPool].Get(), var::Reset);
    fn.call(fun::instance_deactivate_object, obj::o_SawTrail);
}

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

void BM_EntitiesStep(benchmark::State& state) {
    const int barrage = static_cast<int>(state.range(0)), corner = static_cast<int>(state.range(1));
    GameHarness game({{"ZENTRIK_START_STATE", "TemplateGamePlayState"}}, "-noaudio");
    if (!game.Started()) return state.SkipWithError(("game did not start: " + game.Error()).c_str());
    game.Frames(5);
    game.SetGlobal("debugGodMode", zk::Value::Bool(true));
    std::string error;
    if (!Run(zkc_Script_bench_entities_setup, &error, {double(barrage), double(corner)}))
        return state.SkipWithError(error.c_str());
    game.Frames(2);
    for (auto _ : state) {
        if (!Run(zkc_Script_bench_entities_step, &error)) return state.SkipWithError(error.c_str());
        state.PauseTiming();
        Run(zkc_Script_bench_entities_park, &error);
        state.ResumeTiming();
    }
    // Every saw still in the arena, the player standing.
    const int saws = game.Count(obj::o_Saw.index);
    const zk::Value player = game.Find(obj::o_Player.index);
    if (saws != barrage + corner || game.Member(player, "mHealth").Real() != 1)
        state.SkipWithError("a saw left the arena or the player was hit");
    state.counters["saws"] = saws;
    state.counters["walls"] = game.Count(obj::o_Wall.index);
}
BENCHMARK(BM_EntitiesStep)->Args({0, 0})->Args({13, 1})->Args({130, 10})->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
