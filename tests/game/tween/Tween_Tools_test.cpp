// The tools, system utilities and experimental units in the running game:
// evaluating and stepping tweens by hand, fetching the tweens a selection
// names, the system settings and counts, the clean-up of parked tweens, and
// the track property's modes.
#include "content/Game_Assets.h"
#include "game/support/GameHarness.h"
#include "support/BuiltinCall.h"
#include "tween/Tween.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using testsupport::GameHarness;
using zk::Value;

namespace {

// Passed as an object index: it creates the instances here and also stands for the whole object in
// the selection rows.
constexpr double kPlain = 45;  // an object without events

Value Str(const char* text) { return Value::String(text); }
// Elements land at indexes 0, 1, 2 and so on in the order written, so a braced list reads like a
// script array literal.
Value Array(std::initializer_list<Value> values) {
    Value out = zk::NewArray();
    int32_t k = 0;
    for (const Value& v : values) zk::Store(out, k++, v);
    return out;
}
// Lets one expectation cover both result shapes: a plain number becomes a list of one, while an
// empty array becomes an empty list. So {} and {0} stay distinct answers in the tables below.
std::vector<double> Numbers(const Value& value) {
    std::vector<double> out;
    if (KindOf(value) != KIND_ARRAY) return {value.Real()};
    for (int32_t k = 0; k < value.pArray->m_length; ++k) out.push_back(zk::At(value, k).Real());
    return out;
}

// Owns one running game per test. Start has to succeed before the other methods are used, since
// they read globals and call scripts of the started game; its two frames let the game run before
// the first tween is made.
struct Tweens {
    GameHarness game{{}, "-noaudio"};
    bool Start() { return game.Started() && game.Frames(2); }
    // The arguments arrive by value, so the pointers handed to the script refer to this call's own
    // copies. They are collected only once the vector is complete, as growing it afterwards would
    // leave them dangling. The caller serves as both self and other, and null means no caller.
    Value Run(CompiledScriptFunction function, std::vector<Value> values, CInstance* self = nullptr) {
        std::vector<RValue*> pointers;
        for (Value& v : values) pointers.push_back(&v);
        Value result = Value::Undefined();
        function(self, self, result, static_cast<int32_t>(pointers.size()), pointers.data());
        return result;
    }
    Value Sys(const char* member) { return game.Call("variable_struct_get", {game.Global("TZKQ"), Str(member)}); }
    // The global keeps the struct reachable for the garbage collector. Clearing or overwriting
    // that global drops this hold, which the track test uses to have a struct collected. Reusing a
    // name within a test therefore replaces the earlier struct.
    Value Struct(const char* global) {
        Value made = game.Call("json_parse", {Str("{\"v\": 0, \"w\": 0, \"u\": 0}")});
        game.SetGlobal(global, made);
        return made;
    }
    Value Instance() { return game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), Value(kPlain)}); }
    // maker(target, EaseLinear, once, false, delay, duration, properties...): the record.
    Value Make(CompiledScriptFunction maker, const Value& target, double duration, std::vector<Value> properties,
               double delay = 0) {
        // The six leading arguments have fixed places, and each property follows as name, start,
        // end. Make(TweenFire, s, 4, {"v", 10, 30}) thus passes nine arguments, with delay 0 and
        // duration 4.
        std::vector<Value> args{target, zk::FunctionRef(zkc_Script_EaseLinear_code), Value(0.0), Value::Bool(false),
                                Value(delay), Value(duration)};
        args.insert(args.end(), properties.begin(), properties.end());
        // The maker's result is resolved to the tween's record, the array the system itself works
        // on. Tests can therefore write a slot to set up a state, and later read through the same
        // Value what a step did, even when the step named only the target.
        return Run(zkc_Script_TZKQ_FetchTween, {Run(maker, args)});
    }
    // There is one map per event, keyed by tween id. The result holds the indexes of the events
    // whose map has this id; being a set, it tells which events were raised but not in what order.
    std::set<int> Events(const Value& id) {
        std::set<int> raised;
        const Value maps = Sys("EventMaps");
        for (int k = 0; k < tween::kEventCount; ++k)
            if (game.Call("ds_map_exists", {zk::At(maps, k), id})) raised.insert(k);
        return raised;
    }
};

TEST(HarnessTweenTools, CalcComputesAndStepAdvancesByHand) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gToolTarget");
    // Runs from 10 to 30 over 4, so each unit of time adds 5 to v.
    Value one = t.Make(zkc_Script_TweenFire, s, 4, {Str("v"), Value(10.0), Value(30.0)});
    const Value three = t.Make(zkc_Script_TweenFire, s, 4,
                               {Str("v"), Value(0.0), Value(4.0), Str("w"), Value(10.0), Value(20.0), Str("u"), Value(1.0), Value(-1.0)});
    const Value created = t.Make(zkc_Script_TweenCreate, s, 4, {Str("v"), Value(0.0), Value(1.0)});
    struct Calc {
        const char* what;
        std::vector<Value> args;
        std::vector<double> expected;
    };
    // Time 1 of 4 is a quarter of the way, so the rows that fall back on the current time expect
    // 10 + 20 * 0.25 = 15.
    zk::Store(one, tween::kTime, 1.0);
    // A bare number is a fraction of the way, while a number wrapped in an array is a time: [2] of
    // 4 gives 10 + 20 * 0.5 = 20. Several properties come back as an array in the order given; at
    // 0.5 they are 0 + 2, 10 + 5 and 1 - 1. A tween that was created but not started yields an
    // empty array, an unknown id the number 0.
    const Calc rows[] = {
        {"a fraction", {one, Value(0.25)}, {15}},
        {"a time", {one, Array({Value(2.0)})}, {20}},
        {"the current time", {one}, {15}},
        {"another kind counts as none", {one, Str("half")}, {15}},
        {"three properties", {three, Value(0.5)}, {2, 15, 0}},
        {"not started", {created, Value(0.5)}, {}},
        {"no tween", {Value(9999.0)}, {0}},
    };
    for (const Calc& row : rows) EXPECT_EQ(Numbers(t.Run(zkc_Script_TweenCalc, row.args)), row.expected) << row.what;
    EXPECT_EQ(t.game.Member(s, "v").Kind(), KIND_NUMBER);

    // Stepping: 3 steps at scale 1; nothing at system scale 0; backward
    // from the scale's sign.
    zk::Store(one, tween::kDuration, 60.0);
    // Time 10 of 60 leaves room on both sides, so none of the steps below reaches an end. No frame
    // runs until the delay cases, which means only the explicit steps move this tween.
    zk::Store(one, tween::kTime, 10.0);
    t.Run(zkc_Script_TweenStep, {one, Value(3.0)});
    EXPECT_EQ(zk::At(one, tween::kTime).Real(), 13);
    // The system scale multiplies the step as well, so at 0 the time stays at 13. It applies to
    // the whole system and must go back to 1 before the next step.
    t.Run(zkc_Script_TweenSystemSet, {Str("time_scale"), Value(0.0)});
    t.Run(zkc_Script_TweenStep, {one});
    EXPECT_EQ(zk::At(one, tween::kTime).Real(), 13);
    t.Run(zkc_Script_TweenSystemSet, {Str("time_scale"), Value(1.0)});
    // Without a count the tween is stepped once: 13 - 2 = 11. The value then is 10 + 20 * 11 / 60,
    // about 13.67, which has no exact binary form and is compared with a tolerance.
    zk::Store(one, tween::kScale, -2.0);
    t.Run(zkc_Script_TweenStep, {one});
    EXPECT_EQ(zk::At(one, tween::kTime).Real(), 11);
    EXPECT_NEAR(t.game.Member(s, "v").Real(), 10 + 20 * 11.0 / 60, 1e-9) << "applied";

    // A delay of 2 stepped by 3: delay finished, then play, at time 1; a
    // paused tween stays paused.
    for (bool paused : {false, true}) {
        // Of the 3 units stepped, 2 use up the delay and the remaining 1 goes into the tween's
        // time, giving v = 0 + 40 * 1 / 4 = 10.
        Value delayed = t.Make(zkc_Script_TweenFire, s, 4, {Str("v"), Value(0.0), Value(40.0)}, 2);
        ASSERT_TRUE(t.game.Frames(1));
        // Written after the frame, so whatever that frame took off the delay does not change the
        // sum.
        zk::Store(delayed, tween::kDelay, 2.0);
        // Pausing changes only the state that is left afterwards: the same two events, time and
        // value are expected as for the unpaused tween.
        if (paused) zk::Store(delayed, tween::kState, tween::kPaused);
        const Value id = zk::At(delayed, tween::kId);
        t.Run(zkc_Script_TweenStep, {delayed, Value(3.0)});
        EXPECT_EQ(t.Events(id), (std::set<int>{0, 10})) << paused;
        EXPECT_EQ(zk::At(delayed, tween::kTime).Real(), 1);
        EXPECT_EQ(zk::At(delayed, tween::kDelay).Real(), 0);
        EXPECT_EQ(zk::At(delayed, tween::kState).Real() == tween::kPaused, paused);
        // Earlier tweens of this test also target v on the same struct. Reading right after the
        // step, with no frame between, shows the value this tween applied.
        EXPECT_EQ(t.game.Member(s, "v").Real(), 10) << "the properties at time 1";
    }
    // A selection steps each selected tween; a gone target steps nothing.
    const Value inst = t.Instance();
    // Two tweens on one instance use different properties, and one call naming the instance must
    // move both to 5.
    Value a = t.Make(zkc_Script_TweenFire, inst, 60, {Str("x"), Value(0.0), Value(60.0)});
    Value b = t.Make(zkc_Script_TweenFire, inst, 60, {Str("y"), Value(0.0), Value(60.0)});
    t.Run(zkc_Script_TweenStep, {inst, Value(5.0)});
    EXPECT_EQ(zk::At(a, tween::kTime).Real(), 5);
    EXPECT_EQ(zk::At(b, tween::kTime).Real(), 5);
    // The record stays readable after its target is gone because the test still holds it, so the
    // unchanged time can be checked.
    t.game.Call("instance_destroy", {inst});
    t.Run(zkc_Script_TweenStep, {a, Value(5.0)});
    EXPECT_EQ(zk::At(a, tween::kTime).Real(), 5);
}

TEST(HarnessTweenTools, FetchListsTargetMatchesThenGroupMatches) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value inst = t.Instance(), lone = t.Instance();
    const Value s = t.Struct("gFetchTarget");
    // Make has no argument for the group; a tween takes the default in force when it is made. The
    // default is therefore set before each one. Structs made here have v, instances have the
    // built-in x.
    auto fire = [&](const Value& target, double group) {
        t.Run(zkc_Script_TweenDefaultSet, {Str("group"), Value(group)});
        const char* property = KindOf(target) == KIND_OBJECT ? "v" : "x";
        return zk::At(t.Make(zkc_Script_TweenFire, target, 60, {Str(property), Value(0.0), Value(1.0)}), tween::kId).Real();
    };
    // The declarations run left to right, so the list order is i1, s2, i2, l1. The expected rows
    // depend on it.
    const double i1 = fire(inst, 1), s2 = fire(s, 2), i2 = fire(inst, 2), l1 = fire(lone, 1);
    // The default outlasts the calls above, so it is put back for tweens made later.
    t.Run(zkc_Script_TweenDefaultSet, {Str("group"), Value(0.0)});
    // Every live tween of the list (the game's own included), in list order.
    std::vector<double> live;
    // Builds the expectation from the system's own list rather than from TweensFetch. A fetch
    // without arguments and one with -3, GameMaker's value for all, must both equal it.
    const Value list = t.Sys("tweens");
    for (int32_t k = 0; k < t.game.Call("ds_list_size", {list}).Real(); ++k) {
        const Value record = t.game.Call("ds_list_find_value", {list, Value(static_cast<double>(k))});
        if (t.Run(zkc_Script_TZKQ_TargetExists, {zk::At(record, tween::kTarget)})) live.push_back(zk::At(record, tween::kId).Real());
    }
    EXPECT_EQ(Numbers(t.Run(zkc_Script_TweensFetch, {})), live);
    EXPECT_EQ(Numbers(t.Run(zkc_Script_TweensFetch, {Value(-3.0)})), live);

    auto selection = [&](std::initializer_list<std::pair<const char*, Value>> members) {
        Value made = t.game.Call("json_parse", {Str("{}")});
        for (const auto& [name, value] : members) t.game.Call("variable_struct_set", {made, Str(name), value});
        return made;
    };
    const Value object = Value(kPlain);
    struct Row {
        const char* what;
        Value selection;
        std::vector<double> expected;
    };
    // A struct whose target member is the struct itself. Fetched with s as the caller, it must
    // return s2, the tween on s.
    const Value self = selection({});
    t.game.Call("variable_struct_set", {self, Str("target"), self});
    // Matches are not merged. With [inst, object], each tween is tested against both entries
    // before the next one: inst's tweens match twice, as the instance and as one of the object's,
    // while lone's matches once, giving i1, i1, i2, i2, l1. With target and group together, the
    // target pass gives l1 and the group pass then gives i1, l1. An unrelated member selects
    // nothing.
    const Row rows[] = {
        {"an instance", inst, {i1, i2}},
        {"an instance and its object", selection({{"target", Array({inst, object})}}), {i1, i1, i2, i2, l1}},
        {"a struct", selection({{"target", s}}), {s2}},
        {"group 2", selection({{"group", Value(2.0)}}), {s2, i2}},
        {"groups [1, 2] in list order", selection({{"group", Array({Value(1.0), Value(2.0)})}}), {i1, s2, i2, l1}},
        {"targets first, then groups", selection({{"target", lone}, {"group", Value(1.0)}}), {l1, i1, l1}},
        {"a tween id", Value(i2), {i2}},
        {"an unknown id", Value(9999.0), {}},
        {"other members", selection({{"tween", Value(i1)}}), {}},
    };
    for (const Row& row : rows) {
        std::vector<double> got = Numbers(t.Run(zkc_Script_TweensFetch, {row.selection}));
        // The game's own tweens may sit in group 1 or 2 or on the object: keep ours.
        std::vector<double> ours;
        for (double id : got)
            if (id == i1 || id == i2 || id == s2 || id == l1) ours.push_back(id);
        EXPECT_EQ(ours, row.expected) << row.what;
    }
    // The selection itself as a target stands for the caller.
    EXPECT_EQ(Numbers(t.Run(zkc_Script_TweensFetch, {self}, zk::AsInstance(s.pObj))), (std::vector<double>{s2}));
    // Deactivated targets count only with the switch on.
    t.game.Call("instance_deactivate_object", {lone});
    // Even a lookup by the tween's own id comes back empty while its target is deactivated.
    EXPECT_EQ(Numbers(t.Run(zkc_Script_TweensFetch, {Value(l1)})), (std::vector<double>{}));
    t.Run(zkc_Script_TweensIncludeDeactivated, {Value::Bool(true)});
    EXPECT_EQ(Numbers(t.Run(zkc_Script_TweensFetch, {Value(l1)})), (std::vector<double>{l1}));
    // The switch belongs to the system, not to one call, so it is turned off again.
    t.Run(zkc_Script_TweensIncludeDeactivated, {Value::Bool(false)});
}

// Selections name an instance by reference or by id, and an object with
// its child objects by reference or by index, in TweensFetch and in the
// walks of TweenStep and TweenEventEnable alike, among tweens on other
// objects' instances.
TEST(HarnessTweenTools, SelectionsNameInstancesAndObjectsWithTheirChildrenInEveryWalk) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value plain = t.Instance();
    auto child = [&] {
        return t.game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0),
                                                     Value(double(obj::o_BarrageCollectibleFx1.index))});
    };
    // Two instances of a child object, against one of an unrelated object. Selecting the parent
    // must find both children and leave the unrelated one out.
    const Value c1 = child(), c2 = child();
    auto fire = [&](const Value& target) {
        return zk::At(t.Make(zkc_Script_TweenFire, target, 60, {Str("x"), Value(0.0), Value(1.0)}), tween::kId).Real();
    };
    const double p = fire(plain), a = fire(c1), b = fire(c2);
    const std::vector<double> ours{p, a, b};
    auto selection = [&](const Value& target) {
        Value made = t.game.Call("json_parse", {Str("{}")});
        t.game.Call("variable_struct_set", {made, Str("target"), target});
        return made;
    };
    struct Row {
        const char* what;
        Value selection;
        std::vector<double> expected;
    };
    // References and plain numbers must select alike. The numeric forms pass c1's instance id and
    // the parent's object index, so a walk that handled only references would fail those rows.
    const Row rows[] = {
        {"an instance", plain, {p}},
        {"an instance by reference", selection(c1), {a}},
        {"an instance id as a number", selection(Value(double(c1.Int()))), {a}},
        {"an object reference with its children", selection(obj::o_BaseFx.AsValue()), {a, b}},
        {"an object index with its children", selection(Value(double(obj::o_BaseFx.index))), {a, b}},
        {"the child object by reference", selection(obj::o_BarrageCollectibleFx1.AsValue()), {a, b}},
    };
    // Looks the record up again by id at each reading, so it sees the tween's present time.
    auto time = [&](double id) { return zk::At(t.Run(zkc_Script_TZKQ_FetchTween, {Value(id)}), tween::kTime).Real(); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Value fetched = Value::Undefined();
        EXPECT_EQ(testbuiltins::ErrorOf([&] { fetched = t.Run(zkc_Script_TweensFetch, {row.selection}); }), "");
        std::vector<double> got;
        // A fetch that raised an error leaves Undefined here. It is treated as an empty list, so
        // the row reports a mismatch instead of a stray number.
        for (double id : tween::IsArray(fetched) ? Numbers(fetched) : std::vector<double>{})
            if (id == p || id == a || id == b) got.push_back(id);
        EXPECT_EQ(got, row.expected);
        // Stepped and switched: exactly the selected tweens.
        std::vector<double> before;
        // Times add up from row to row, so each row compares with its own starting point. The
        // first child's tween is selected by five rows, reaching 10 of 60, so no tween finishes on
        // the way.
        for (double id : ours) before.push_back(time(id));
        EXPECT_EQ(testbuiltins::ErrorOf([&] { t.Run(zkc_Script_TweenStep, {row.selection, Value(2.0)}); }), "");
        EXPECT_EQ(testbuiltins::ErrorOf([&] {
                      // The event is named by text here and by index 2 in the check below; both
                      // must mean the same event.
                      t.Run(zkc_Script_TweenEventEnable, {row.selection, Str("@stop"), Value::Bool(false)});
                  }),
                  "");
        std::vector<double> stepped, switched;
        for (size_t k = 0; k < ours.size(); ++k) {
            if (time(ours[k]) != before[k]) stepped.push_back(ours[k]);
            if (!static_cast<bool>(t.Run(zkc_Script_TweenEventIsEnabled, {Value(ours[k]), Value(2.0)})))
                switched.push_back(ours[k]);
            // Enabled again for each tween, selected or not, so the next row starts with the event
            // on everywhere.
            t.Run(zkc_Script_TweenEventEnable, {Value(ours[k]), Value(2.0), Value::Bool(true)});
        }
        EXPECT_EQ(stepped, row.expected);
        EXPECT_EQ(switched, row.expected);
    }
    // TweensFetch keeps its member names as statics.
    const Value statics = t.game.Call("static_get", {zk::FunctionRef(zkc_Script_TweensFetch_code)});
    ASSERT_EQ(statics.Kind(), KIND_OBJECT);
    for (const auto& [name, text] : {std::pair{"STR_Target", "target"}, std::pair{"STR_Group", "group"}}) {
        const Value held = t.game.Member(statics, name);
        EXPECT_EQ(tween::IsString(held) ? std::string(held.pRefString->m_text) : "(none)", text) << name;
    }
}

TEST(HarnessTweenTools, SystemSettingsCountsAndParkedTweens) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    struct Read {
        const char* key;
        Value expected;
    };
    // Keys are case-sensitive: "Time_Scale" reads as 0, just like a key that does not exist. The
    // comparison goes through Real, where true counts as 1.
    for (const Read& r : {Read{"enabled", Value::Bool(true)}, Read{"time_scale", Value(1.0)}, Read{"update_interval", Value(1.0)},
                          Read{"min_delta_fps", Value(10.0)}, Read{"auto_clean_count", Value(10.0)}, Read{"Time_Scale", Value(0.0)},
                          Read{"nosuchkey", Value(0.0)}})
        EXPECT_EQ(t.Run(zkc_Script_TweenSystemGet, {Str(r.key)}).Real(), r.expected.Real()) << r.key;
    const Value tweener = t.Sys("SharedTweener");
    // A setting is stored on this instance, so the write is tried while it is inactive; the setter
    // has to activate it before the value can be read back.
    t.game.Call("instance_deactivate_object", {tweener});
    t.Run(zkc_Script_TweenSystemSet, {Str("time_scale"), Value(0.5)});
    EXPECT_TRUE(static_cast<bool>(t.game.Call("instance_exists", {tweener}))) << "activated first";
    EXPECT_EQ(t.game.Member(tweener, "timeScale").Real(), 0.5);
    // Both readings are taken with no frame between them, so they describe the same delta and
    // differ exactly by the scale of 0.5.
    EXPECT_EQ(t.Run(zkc_Script_TweenSystemGet, {Str("delta_time_scaled")}).Real(),
              t.Run(zkc_Script_TweenSystemGet, {Str("delta_time")}).Real() * 0.5);
    // The setting is a frame rate, but the instance keeps the longest delta it allows: 1 / 20 =
    // 0.05.
    t.Run(zkc_Script_TweenSystemSet, {Str("min_delta_fps"), Value(20.0)});
    EXPECT_EQ(t.game.Member(tweener, "maxDelta").Real(), 0.05);
    // A wrongly cased key must be ignored when written too, leaving the 0.5 set earlier.
    t.Run(zkc_Script_TweenSystemSet, {Str("Time_Scale"), Value(3.0)});
    EXPECT_EQ(t.Run(zkc_Script_TweenSystemGet, {Str("time_scale")}).Real(), 0.5);
    t.Run(zkc_Script_TweenSystemSet, {Str("time_scale"), Value(1.0)});

    // The counts: one more playing, paused and stopped tween each; a delayed
    // one is in none of them.
    auto counts = [&] {
        std::vector<double> out;
        for (const char* key : {"tween_count", "tween_count_playing", "tween_count_paused", "tween_count_stopped"})
            out.push_back(t.Run(zkc_Script_TweenSystemGet, {Str(key)}).Real());
        return out;
    };
    // The game has tweens of its own, so only the differences are compared.
    const std::vector<double> before = counts();
    const Value s = t.Struct("gCountTarget");
    const Value playing = t.Make(zkc_Script_TweenFire, s, 60, {Str("v"), Value(0.0), Value(1.0)});
    const Value paused = t.Make(zkc_Script_TweenFire, s, 60, {Str("v"), Value(0.0), Value(1.0)});
    t.Run(zkc_Script_TweenPause, {paused});
    // Created but never started, this one counts as stopped.
    t.Make(zkc_Script_TweenCreate, s, 60, {Str("v"), Value(0.0), Value(1.0)});
    // The delayed tween still belongs to the total, which is why that grows by 4 while the three
    // states add up to 3.
    t.Make(zkc_Script_TweenFire, s, 60, {Str("v"), Value(0.0), Value(1.0)}, 30);
    const std::vector<double> after = counts();
    EXPECT_EQ(after[0] - before[0], 4);
    EXPECT_EQ(after[1] - before[1], 1);
    EXPECT_EQ(after[2] - before[2], 1);
    EXPECT_EQ(after[3] - before[3], 1);
    // The call only leaves a request on the shared instance. The flag is read before another frame
    // can run.
    t.Run(zkc_Script_TweenSystemFlushDestroyed, {});
    EXPECT_TRUE(static_cast<bool>(t.game.Member(tweener, "flushDestroyed")));

    // Two rooms' parked tweens: all clears both maps and returns 0; the
    // tweens no longer resolve; an events map is destroyed, none made.
    const Value parked = t.Sys("pRoomTweens"), delays = t.Sys("pRoomDelays");
    std::vector<Value> records;
    for (double room : {7.0, 8.0}) {
        // Each map leads from a room to a queue, one for tweens and one for delays. The delay
        // queues stay empty but must be removed as well.
        const Value queue = t.game.Call("ds_queue_create"), delayQueue = t.game.Call("ds_queue_create");
        Value record = t.Make(zkc_Script_TweenCreate, s, 60, {Str("v"), Value(0.0), Value(1.0)});
        // Only room 7's tween gets a callback, and with it an events map. The other has none, so
        // the loop below checks both that a map is given up and that its absence is accepted.
        if (room == 7.0) t.Run(zkc_Script_TweenAddCallback, {record, Value(1.0), s, Value(3.0)});
        t.game.Call("ds_queue_enqueue", {queue, record});
        t.game.Call("ds_map_set", {parked, Value(room), queue});
        t.game.Call("ds_map_set", {delays, Value(room), delayQueue});
        records.push_back(record);
    }
    // Read before the clean-up, to ask for the same tween afterwards.
    const double id7 = zk::At(records[0], tween::kId).Real();
    // Here too -3 means all, so one call covers both rooms.
    EXPECT_EQ(t.Run(zkc_Script_TweenSystemClearRoom, {Value(-3.0)}).Real(), 0);
    EXPECT_EQ(t.game.Call("ds_map_size", {parked}).Real(), 0);
    EXPECT_EQ(t.game.Call("ds_map_size", {delays}).Real(), 0);
    for (const Value& record : records) {
        EXPECT_EQ(zk::At(record, tween::kState).Real(), -4);
        EXPECT_EQ(zk::At(record, tween::kEventsMap).Real(), -1);
    }
    EXPECT_EQ(t.Run(zkc_Script_TZKQ_FetchTween, {Value(id7)}).Kind(), KIND_UNDEFINED);
    // Room 7 has no entry any more, and the answer is undefined rather than the 0 of a clean-up
    // that took place.
    EXPECT_EQ(t.Run(zkc_Script_TweenSystemClearRoom, {Value(7.0)}).Kind(), KIND_UNDEFINED) << "nothing parked";
}

TEST(HarnessTweenTools, TheTrackPropertyFollowsItsTargetInTheModeOfItsFirstUpdate) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    // Setters are kept in a map under the property function's reference; the value is a method,
    // called directly by the tests below.
    const Value setter = t.game.Call("ds_map_find_value", {t.Sys("PropertySetters"), zk::FunctionRef(zkc_Script_TPTrack_code)});
    ASSERT_TRUE(static_cast<bool>(t.game.Call("is_method", {setter}))) << "registered when the game starts";
    const Value mover = t.Instance(), leader = t.Instance();
    const Value s = t.Struct("gTrackStruct");
    t.game.Call("variable_instance_set", {leader, Str("x"), Value(80.0)});
    t.game.Call("variable_struct_set", {s, Str("v"), Value(40.0)});
    // The setter's data: elements 1 to 5 of TPTrack's array.
    auto data = [&](const Value& property, const Value& trackTarget, const Value& tracked) {
        // The 10 is the start value. An update at value u writes 10 + (tracked - 10) * u, with the
        // tracked value read anew each time.
        const Value modifier = t.Run(zkc_Script_TPTrack, {property, Value(10.0), trackTarget, tracked});
        Value out = zk::NewArray();
        // Dropping element 0 shifts the indexes by one: element 5 of the modifier, the mode, is
        // element 4 of the data.
        for (int32_t k = 1; k <= 5; ++k) zk::Store(out, k - 1, zk::At(modifier, k));
        return out;
    };
    auto update = [&](const Value& value, const Value& target, const Value& d) {
        // The copied Value still refers to the same array, so the mode the setter stores is
        // visible in the caller's data afterwards.
        Value args[] = {value, target, d, Value::Undefined()};
        RValue* pointers[] = {&args[0], &args[1], &args[2], &args[3]};
        Value result = Value::Undefined();
        CallMethodValue(nullptr, nullptr, &result, 4, &setter, pointers);
    };
    // Index 3 counts in the full modifier, not in the shortened data.
    const Value weak = zk::At(t.Run(zkc_Script_TPTrack, {Str("x"), Value(0.0), s, Str("v")}), 3);
    EXPECT_EQ(t.game.Member(weak, "ref").pObj, s.pObj) << "a struct track target is held weakly";

    // Mode 1: a registered property tracked by a registered getter.
    Value d = data(Str("x"), leader, Str("x"));
    // Halfway from 10 to the leader's 80 is 45.
    update(Value(0.5), mover, d);
    EXPECT_EQ(zk::At(d, 4).Real(), 1);
    EXPECT_EQ(t.game.Member(mover, "x").Real(), 45);
    t.game.Call("variable_instance_set", {leader, Str("x"), Value(110.0)});
    update(Value(1.0), mover, d);
    EXPECT_EQ(t.game.Member(mover, "x").Real(), 110) << "follows the leader's move";
    // Mode 3: tracked as a variable of a struct.
    d = data(Str("y"), s, Str("v"));
    // v is 40, so half the way gives 10 + 30 * 0.5 = 25.
    update(Value(0.5), mover, d);
    EXPECT_EQ(zk::At(d, 4).Real(), 3);
    EXPECT_EQ(t.game.Member(mover, "y").Real(), 25);
    // Mode 5: the target's own variable; mode 6: a global of that name.
    t.game.Call("variable_instance_set", {mover, Str("mine"), Value(0.0)});
    // The variable was set on the mover first; its presence there is what separates this case from
    // the global one.
    d = data(Str("mine"), s, Str("v"));
    update(Value(1.0), mover, d);
    EXPECT_EQ(zk::At(d, 4).Real(), 5);
    EXPECT_EQ(t.game.Member(mover, "mine").Real(), 40);
    d = data(Str("gTrackWritten"), s, Str("v"));
    // The struct has no member of this name, so the write goes to a global. At value 0 it is the
    // start value, 10.
    update(Value(0.0), s, d);
    EXPECT_EQ(zk::At(d, 4).Real(), 6);
    EXPECT_EQ(t.game.Global("gTrackWritten").Real(), 10);
    // The mode stays when the target changes kind.
    update(Value(1.0), mover, d);
    EXPECT_EQ(t.game.Global("gTrackWritten").Real(), 40);
    // Mode 0: a nested modifier [setter, data] gets the update unchanged.
    const Value xSetter = t.game.Call("ds_map_find_value", {t.Sys("PropertySetters"), Str("x")});
    d = data(Array({xSetter, Value::Undefined()}), s, Str("v"));
    update(Value(0.5), mover, d);
    EXPECT_EQ(zk::At(d, 4).Real(), 0);
    // Blending with the tracked 40 would have given 25; the raw 0.5 shows that the value was
    // passed straight on.
    EXPECT_EQ(t.game.Member(mover, "x").Real(), 0.5);
    // A collected struct track target leaves the property as it is.
    d = data(Str("x"), t.Struct("gTrackPassing"), Str("v"));
    t.game.SetGlobal("gTrackData", d);  // kept through the collection
    // With the global emptied, only the weak hold in the data is left, so the collection can take
    // the struct.
    t.game.SetGlobal("gTrackPassing", Value::Undefined());
    t.game.Call("gc_collect");
    ASSERT_TRUE(t.game.Frames(2));
    update(Value(1.0), mover, d);
    // Still the 0.5 from the nested case. Had the struct survived, its v of 0 at value 1 would
    // have set x to 0.
    EXPECT_EQ(t.game.Member(mover, "x").Real(), 0.5);
}

}  // namespace
