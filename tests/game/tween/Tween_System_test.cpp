// The tweening library's system unit and shared tweener in the running game,
// through the game harness: the system tables, tween lookup, target checks
// and names, the one shared tweener through every room, shared records, the
// clean-up, Room End and Room Start, and the Begin Step frame by frame under
// the fixed clock.
#include "content/Game_Assets.h"
#include "game/support/GameHarness.h"
#include "tween/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

ZK_VARIABLE(mBoomAt)
ZK_VARIABLE(TweenIndexMap)
ZK_VARIABLE(tweens)
ZK_BUILTIN_VARIABLE(room_persistent)
ZK_FUNCTION(show_error)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_list_find_value)

using testsupport::GameHarness;
using zk::Value;

// Compiled functions of a unit of their own, reaching the library's shared
// arrays as game code does.
// function test_tween_write(id, slot, value) { TZKQ.TweenIndexMap[? id][slot] = value; }
ZK_SCRIPT(test_tween_write) {
    Value record = fn.call(fun::ds_map_find_value, zk::On(tween::System())[var::TweenIndexMap].Get(), fn.arg(0));
    zk::Store(record, fn.arg(1).Int(), fn.arg(2));
}
// function test_tween_read_listed(k, slot) { return TZKQ.tweens[| k][slot]; }
ZK_SCRIPT(test_tween_read_listed) {
    fn.ret(zk::At(fn.call(fun::ds_list_find_value, zk::On(tween::System())[var::tweens].Get(), fn.arg(0)), fn.arg(1).Int()));
}
// function test_tween_read_callback(callback, slot) { return callback[0][slot]; }
ZK_SCRIPT(test_tween_read_callback) { fn.ret(zk::At(zk::At(fn.arg(0), 0), fn.arg(1).Int())); }
// A setter that raises an error once its value passes the target's mBoomAt.
ZK_SCRIPT(test_tween_boom) {
    if (fn.arg(0) > zk::On(fn.arg(1))[var::mBoomAt].Get()) fn.call(fun::show_error, ZK_STR("boom"), Value::Bool(false));
}
// A setter that, once its value is above 0, changes its own tween by the
// call the test names: stop, pause, destroy, or play with a new definition.
int g_selfChange = 0;
ZK_SCRIPT(test_tween_self_change) {
    if (!(fn.arg(0) > 0)) return;
    const Value& tween = fn.arg(3);
    switch (g_selfChange) {
        case 0: fn.call(zkc_Script_TweenStop, tween); break;
        case 1: fn.call(zkc_Script_TweenPause, tween); break;
        case 2: fn.call(zkc_Script_TweenDestroy, tween); break;
        default:
            fn.call(zkc_Script_TweenPlay, tween, zk::FunctionRef(zkc_Script_EaseLinear_code), 0.0, Value::Bool(false),
                    0.0, 10.0, ZK_STR("x"), 0.0, 50.0);
    }
}
// room_persistent = flag;
ZK_SCRIPT(test_tween_room_persistent) { fn.builtin(var::room_persistent) = fn.arg(0); }

namespace {

constexpr double kSaveDataRestoration = 45;  // an object without events
constexpr double kNoone = -4;

Value Str(const char* text) { return Value::String(text); }
std::string Text(const RValue& value) {
    if (KindOf(value) != KIND_STRING || !value.pRefString || !value.pRefString->m_text) return "";
    return value.pRefString->m_text;
}

// The running game with the library's entry points at hand.
struct Tweens {
    GameHarness game{{{"ZENTRIK_START_STATE", "MenuState"}}, "-noaudio"};  // no splash changing rooms

    // A compiled function called with self (null: none) and the arguments.
    Value Run(CompiledScriptFunction function, std::initializer_list<Value> args, CInstance* self = nullptr) {
        std::vector<Value> values(args);
        std::vector<RValue*> pointers;
        for (Value& v : values) pointers.push_back(&v);
        Value result = Value::Undefined();
        function(self, self, result, static_cast<int32_t>(pointers.size()), pointers.data());
        return result;
    }
    Value Sys(const char* member) { return game.Call("variable_struct_get", {game.Global("TZKQ"), Str(member)}); }
    Value Tweener() { return Sys("SharedTweener"); }
    Value Of(const char* member) { return game.Member(Tweener(), member); }
    void Set(const char* member, const Value& value) {
        game.Call("variable_instance_set", {Tweener(), Str(member), value});
    }
    Value Map(const Value& map, const Value& key) { return game.Call("ds_map_find_value", {map, key}); }
    bool Has(const Value& map, const Value& key) { return static_cast<bool>(game.Call("ds_map_exists", {map, key})); }
    Value Slot(const Value& record, int32_t slot) { return zk::At(record, slot); }
    Value Record(const Value& id) { return Run(zkc_Script_TZKQ_FetchTween, {id}); }
    double ListSize(const char* list) { return game.Call("ds_list_size", {Sys(list)}).Real(); }

    // A plain instance (persistent when asked) and a struct kept in a global.
    Value Instance(bool persistent = false) {
        Value made = game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), Value(kSaveDataRestoration)});
        if (persistent) game.Call("variable_instance_set", {made, Str("persistent"), Value::Bool(true)});
        return made;
    }
    Value Struct(const char* global) {
        Value made = game.Call("json_parse", {Str("{\"v\": 0}")});
        game.SetGlobal(global, made);
        return made;
    }
    // TweenFire(target, EaseLinear, once, delta, delay, duration, property, 0, destination).
    Value Fire(const Value& target, bool delta, double delay, double duration, const char* property = "v",
               double destination = 100) {
        return Run(zkc_Script_TweenFire, {target, zk::FunctionRef(zkc_Script_EaseLinear_code), Value(0.0),
                                          Value::Bool(delta), Value(delay), Value(duration), Str(property), Value(0.0),
                                          Value(destination)});
    }
};

// Runs the shared tweener's Begin Step as the event dispatch does, its
// errors reaching the caller.
void BeginStep(const Value& tweener) {
    for (const zk::Code* code = zk::Code::List().first; code; code = code->m_next)
        if (std::string(code->Name()) == "zkc_Object_o_SharedTweener_Step_1") {
            CInstance* self = Instance_FindByIdOrObject(tweener.Int());
            code->m_entry.m_event(self, self);
            return;
        }
    ADD_FAILURE() << "no Begin Step";
}

bool Started(Tweens& t) {
    if (!t.game.Started()) return false;
    // No leaderboard service, so the menu's sign-in request starts nothing:
    // the cloud fetch after a sign-in would fire a tween of its own.
    t.game.SetGlobal("leaderboard", Value::Undefined());
    return t.game.Frames(3);
}

TEST(HarnessTween, TheSystemTablesHoldEveryRowAndASecondBeginChangesNothing) {
    Tweens t;
    ASSERT_TRUE(Started(t)) << t.game.Error();
    EXPECT_EQ(t.Run(zkc_Script_TZKQ_Begin, {}).Real(), 0);
    EXPECT_FALSE(g_ArrayCopyOnWrite) << "the game's options switch copy-on-write off";
    struct Row {
        const char* table;
        Value key;
        Value expected;  // undefined: no such key
    };
    const Value none = Value::Undefined();
    const Row rows[] = {
        {"TweenDataLabelMap", Str(">"), Value(23.0)},        // copied option keys
        {"TweenDataLabelMap", Str("-duration"), Value(1.0)},
        {"TweenDataLabelMap", Str(">>"), Value(0.0)},
        {"TweenDataLabelMap", Str("+"), Value(16.0)},        // only through the copy
        {"TweenDataLabelMap", Str("rawdest"), Value(31.0)},
        {"TweenDataLabelMap", Str("@finish"), none},         // no event key
        {"TweenDataLabelMap", Value(9.0), Value(9.0)},
        {"TweenDataLabelMap", Value(2.0), none},
        {"TweenDataLabelMap", Value(8.0), none},
        {"TweenDataLabelMap", Value(18.0), none},
        {"ArgumentLabels", Str("@finish"), Value(1.0)},
        {"ArgumentLabels", Str("@delaystopped"), Value(7.0)},
        {"ArgumentLabels", Str("!"), Value(14.0)},
        {"ArgumentLabels", Str("duration"), none},
        {"ArgumentLabels", Str("state"), none},
        {"ShortCodesMode", Str("o"), Value(0.0)},
        {"ShortCodesMode", Str("0"), Value(0.0)},
        {"ShortCodesMode", Str("#o"), Value(0.0)},
        {"ShortCodesMode", Str("repeat"), Value(4.0)},
        {"ShortCodesMode", Value(0.0), none},
        {"ShortCodesMode", Str("Once"), none},
    };
    for (const Row& row : rows) {
        const Value map = t.Sys(row.table);
        SCOPED_TRACE(std::string(row.table) + " " + Text(t.game.Call("string", {row.key})));
        if (row.expected.Kind() == KIND_UNDEFINED) {
            EXPECT_FALSE(t.Has(map, row.key)) << row.table;
        } else {
            EXPECT_EQ(t.Map(map, row.key).Real(), row.expected.Real()) << row.table;
        }
    }
    const Value shorthand = t.Sys("ShorthandTable");
    EXPECT_EQ(zk::At(shorthand, '-').Kind(), KIND_BOOL);
    EXPECT_TRUE(static_cast<bool>(zk::At(shorthand, '-')));
    EXPECT_EQ(zk::At(shorthand, '$').Real(), 1);
    EXPECT_EQ(zk::At(shorthand, '~').Real(), 7);
    for (int code : {0, int('?'), int('@'), int('a')}) {
        EXPECT_EQ(zk::At(shorthand, code).Kind(), KIND_BOOL) << code;
        EXPECT_FALSE(static_cast<bool>(zk::At(shorthand, code))) << code;
    }
    EXPECT_EQ(t.game.Call("array_length", {t.Sys("EventMaps")}).Real(), 13);
    // The template: tween 1, and group 0's holder is its slot 11.
    const Value ids = t.Sys("TweenIndexMap");
    const Value record = t.Sys("TweenDefault");
    EXPECT_EQ(t.Map(ids, Value(1.0)).pArray, record.pArray);
    EXPECT_EQ(t.Slot(record, tween::kState).Real(), -10);
    EXPECT_EQ(t.Slot(record, tween::kRawPropertyData).Real(), -1);
    EXPECT_EQ(t.Slot(record, tween::kContinueCount).Real(), -1);
    EXPECT_EQ(t.Slot(record, tween::kEase).Real(), zkc_Script_EaseLinear_code.Id());
    EXPECT_EQ(t.Slot(record, tween::kGroupScale).pArray, t.Map(t.Sys("GroupScales"), Value(0.0)).pArray);
    const Value all = t.Map(ids, Value(-3.0));
    EXPECT_EQ(t.game.Call("variable_struct_get", {all, Str("target")}).Real(), -3);
}

TEST(HarnessTween, LookupByKindTargetChecksAndNames) {
    Tweens t;
    ASSERT_TRUE(Started(t)) << t.game.Error();
    const Value s = t.Struct("gTweenStruct");
    const Value id = t.Fire(s, false, 0, 60);
    EXPECT_EQ(id.Real(), 2) << "ids start after the template's";
    const Value record = t.Record(id);
    ASSERT_EQ(record.Kind(), KIND_ARRAY);
    // A struct target is held by a weak reference, the caller as noone.
    EXPECT_TRUE(static_cast<bool>(t.game.Call("weak_ref_alive", {t.Slot(record, tween::kTarget)})));
    EXPECT_EQ(t.Slot(record, tween::kCaller).Real(), kNoone);
    EXPECT_EQ(t.Fire(s, false, 0, 60).Real(), 3);

    struct Row {
        const char* what;
        Value tween;
        const char* expected;  // "record", "template", "newest", "all", "undefined", "same", "selector"
    };
    const Value inst = t.Instance();
    const Row rows[] = {
        {"a record", record, "record"},      {"its id", id, "record"},
        {"0", Value(0.0), "newest"},         {"1", Value(1.0), "template"},
        {"all", Value(-3.0), "all"},         {"2.5", Value(2.5), "undefined"},
        {"an unused id", Value(99.0), "undefined"}, {"-1", Value(-1.0), "undefined"},
        {"-2", Value(-2.0), "undefined"},    {"undefined", Value::Undefined(), "undefined"},
        {"another struct", s, "same"},       {"an instance", inst, "selector"},
    };
    for (const Row& row : rows) {
        const Value got = t.Record(row.tween);
        const std::string expected = row.expected;
        if (expected == "record") { EXPECT_EQ(got.pArray, record.pArray) << row.what; }
        if (expected == "newest") { EXPECT_EQ(zk::At(got, tween::kId).Real(), 3) << row.what; }
        if (expected == "template") { EXPECT_EQ(got.pArray, t.Sys("TweenDefault").pArray) << row.what; }
        if (expected == "all") { EXPECT_EQ(t.game.Call("variable_struct_get", {got, Str("target")}).Real(), -3) << row.what; }
        if (expected == "undefined") { EXPECT_EQ(got.Kind(), KIND_UNDEFINED) << row.what; }
        if (expected == "same") { EXPECT_EQ(got.pObj, s.pObj) << row.what; }
        if (expected == "selector") {
            EXPECT_EQ(t.game.Call("variable_struct_get", {got, Str("target")}).Real(), inst.Real()) << row.what;
        }
    }
    // Called with self, a new selector each time.
    CInstance* self = zk::AsInstance(s.pObj);
    const Value first = t.Run(zkc_Script_TZKQ_FetchTween, {s}, self), second = t.Run(zkc_Script_TZKQ_FetchTween, {s}, self);
    EXPECT_NE(first.pObj, s.pObj);
    EXPECT_NE(first.pObj, second.pObj);
    EXPECT_EQ(t.game.Call("variable_struct_get", {first, Str("target")}).pObj, s.pObj);

    // Targets: a collected struct, undefined, noone, a deactivated instance
    // with the switch off and on (left deactivated).
    t.game.SetGlobal("gTweenWeak", t.game.Call("weak_ref_create", {t.game.Call("json_parse", {Str("{}")})}));
    t.game.Call("gc_collect");
    ASSERT_TRUE(t.game.Frames(2));
    const Value weak = t.game.Global("gTweenWeak");
    EXPECT_FALSE(static_cast<bool>(t.Run(zkc_Script_TZKQ_TargetExists, {weak})));
    EXPECT_FALSE(static_cast<bool>(t.Run(zkc_Script_TZKQ_TargetExists, {Value::Undefined()})));
    EXPECT_FALSE(static_cast<bool>(t.Run(zkc_Script_TZKQ_TargetExists, {Value(kNoone)})));
    EXPECT_TRUE(static_cast<bool>(t.Run(zkc_Script_TZKQ_TargetExists, {inst})));
    t.game.Call("instance_deactivate_object", {inst});
    EXPECT_FALSE(static_cast<bool>(t.Run(zkc_Script_TZKQ_TargetExists, {inst})));
    t.game.Call("variable_struct_set", {t.game.Global("TZKQ"), Str("TweensIncludeDeactivated"), Value::Bool(true)});
    EXPECT_TRUE(static_cast<bool>(t.Run(zkc_Script_TZKQ_TargetExists, {inst})));
    EXPECT_FALSE(static_cast<bool>(t.game.Call("instance_exists", {inst}))) << "left deactivated";

    // Names: capitals lowered, underscores gone, cached by the argument as given.
    EXPECT_EQ(Text(t.Run(zkc_Script_TZKQ_StringStrip, {Str("Ease_In_OUT")})), "easeinout");
    EXPECT_EQ(Text(t.Run(zkc_Script_TZKQ_StringStrip, {Str("Ease_In_OUT"), Value(5.0)})), "easeinout");
    // Two characters of two bytes: only as many bytes as characters are looked at.
    EXPECT_EQ(Text(t.Run(zkc_Script_TZKQ_StringStrip, {Str("\xC3\x89" "AB")})), "\xC3\x89" "aB");
    EXPECT_EQ(Text(t.Run(zkc_Script_TZKQ_StringStrip, {Value(12.0)})), "12");
    EXPECT_TRUE(t.Has(t.Sys("Cache"), Value(12.0)));
}

TEST(HarnessTween, OneSharedTweenerStaysFarOutsideThroughEveryRoomAndRecordsAreShared) {
    Tweens t;
    ASSERT_TRUE(Started(t)) << t.game.Error();
    const Value first = t.Tweener();
    for (double room : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 1.0}) {
        t.game.Call("room_goto", {Value(room)});
        ASSERT_TRUE(t.game.Frames(3)) << t.game.Log();
        EXPECT_EQ(t.game.Count(obj::o_SharedTweener.index), 1) << "room " << room;
        EXPECT_EQ(t.Tweener().Real(), first.Real()) << "room " << room;
        EXPECT_EQ(t.game.Member(first, "x").Real(), -100000);
        EXPECT_EQ(t.game.Member(first, "y").Real(), -100000);
    }
    // A second instance is destroyed at once, also while the registered one
    // is deactivated; SharedTweener activates the registered one again.
    t.game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), Value(obj::o_SharedTweener.index)});
    EXPECT_EQ(t.game.Count(obj::o_SharedTweener.index), 1);
    t.game.Call("instance_deactivate_object", {first});
    t.game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), Value(obj::o_SharedTweener.index)});
    EXPECT_EQ(t.game.Count(obj::o_SharedTweener.index), 1) << "the registered one was activated again";
    t.game.Call("instance_deactivate_object", {first});
    EXPECT_EQ(t.Run(zkc_Script_SharedTweener, {}).Real(), first.Real());
    EXPECT_TRUE(static_cast<bool>(t.game.Call("instance_exists", {first})));

    // One slot written through the id map reads back through the list and a
    // callback record, in compiled functions of another unit.
    const Value id = t.Fire(t.Struct("gTweenShared"), false, 0, 60);
    Value callback = zk::NewArray();
    zk::Store(callback, 0, t.Record(id));
    t.Run(zkc_Script_test_tween_write, {id, Value(22.0), Value(7.5)});
    EXPECT_EQ(t.Run(zkc_Script_test_tween_read_listed, {Value(t.ListSize("tweens") - 1), Value(22.0)}).Real(), 7.5);
    EXPECT_EQ(t.Run(zkc_Script_test_tween_read_callback, {callback, Value(22.0)}).Real(), 7.5);
}

TEST(HarnessTween, DestroyingTheTweenerEndsItsTweensAndTheNextStartsClean) {
    Tweens t;
    ASSERT_TRUE(Started(t)) << t.game.Error();
    const Value old = t.Tweener();
    Value record = t.Record(t.Fire(t.Struct("gTweenCleaned"), false, 0, 60));
    const Value oldId = t.Slot(record, tween::kId);
    const Value events = t.game.Call("ds_map_create");
    zk::Store(record, tween::kEventsMap, events);
    t.Run(zkc_Script_TZKQ_ExecuteEvent, {record, Value(3.0)});
    t.game.Call("instance_destroy", {old});
    EXPECT_EQ(t.Tweener().Real(), kNoone);
    EXPECT_EQ(t.Slot(record, tween::kState).Real(), -4);
    EXPECT_EQ(t.Slot(record, tween::kId).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(t.Slot(record, tween::kEventsMap).Real(), -1) << "no handle of a destroyed map is kept";
    EXPECT_EQ(t.Sys("tweens").Kind(), KIND_UNDEFINED);
    t.Run(zkc_Script_TweenSystemClearRoom, {Value(-3.0)});  // undefined handles: nothing parked
    EXPECT_EQ(t.Record(oldId).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(t.Record(Value(1.0)).pArray, t.Sys("TweenDefault").pArray);
    EXPECT_EQ(t.game.Call("ds_map_size", {zk::At(t.Sys("EventMaps"), 3)}).Real(), 0);
    // The next shared tweener starts with empty lists; ids go on rising.
    const Value next = t.Run(zkc_Script_SharedTweener, {});
    EXPECT_NE(next.Real(), old.Real());
    EXPECT_EQ(t.ListSize("tweens"), 0);
    EXPECT_EQ(t.Fire(t.Struct("gTweenAfter"), false, 0, 60).Real(), oldId.Real() + 1);
    ASSERT_TRUE(t.game.Frames(2));
    EXPECT_EQ(t.game.Count(obj::o_SharedTweener.index), 1);
}

TEST(HarnessTween, RoomEndParksOrDestroysByRoomAndRoomStartBringsBack) {
    Tweens t;
    ASSERT_TRUE(Started(t)) << t.game.Error();
    t.game.Call("room_goto", {Value(1.0)});
    ASSERT_TRUE(t.game.Frames(2));
    t.Run(zkc_Script_test_tween_room_persistent, {Value::Bool(true)});
    const Value plain = t.Instance(), kept = t.Instance(true), other = t.Instance();
    const Value onPlain = t.Fire(plain, false, 0, 600, "x"), onKept = t.Fire(kept, false, 0, 600, "x");
    const Value onStruct = t.Fire(t.Struct("gTweenRoom"), false, 0, 600);
    const Value delayed = t.Fire(plain, false, 30, 600, "y"), onOther = t.Fire(other, false, 0, 600, "x");
    const Value plainRecord = t.Record(onPlain);
    ASSERT_TRUE(t.game.Frames(5));
    const double time = t.Slot(plainRecord, tween::kTime).Real();
    ASSERT_GT(time, 0);
    t.game.Call("instance_deactivate_object", {other});  // deactivated, still there
    t.game.Call("room_goto", {Value(2.0)});
    ASSERT_TRUE(t.game.Frames(10));
    // Parked: the tweens on plain instances, the delayed one in both queues.
    auto listed = [&](const char* list, const Value& id) {
        const Value handle = t.Sys(list);
        for (double k = 0; k < t.ListSize(list); ++k)
            if (zk::At(t.game.Call("ds_list_find_value", {handle, Value(k)}), tween::kId) == id) return true;
        return false;
    };
    EXPECT_FALSE(listed("tweens", onPlain));
    EXPECT_FALSE(listed("tweens", delayed));
    EXPECT_FALSE(listed("delayedTweens", delayed));
    EXPECT_FALSE(listed("tweens", onOther));
    EXPECT_TRUE(listed("tweens", onKept));
    EXPECT_TRUE(listed("tweens", onStruct));
    EXPECT_EQ(t.Slot(plainRecord, tween::kTime).Real(), time) << "a parked tween does not move";
    // Back in the persistent room: at the end of the lists, in reverse order.
    t.game.Call("room_goto", {Value(1.0)});
    ASSERT_TRUE(t.game.Frames(2));
    const Value list = t.Sys("tweens");
    const double n = t.ListSize("tweens");
    EXPECT_EQ(zk::At(t.game.Call("ds_list_find_value", {list, Value(n - 1)}), tween::kId).Real(), onPlain.Real());
    EXPECT_TRUE(listed("delayedTweens", delayed));
    EXPECT_TRUE(listed("tweens", onOther));
    EXPECT_GT(t.Slot(plainRecord, tween::kTime).Real(), time) << "it moves again";

    // A plain room: tweens on plain instances are destroyed, never their
    // targets; struct and persistent targets keep theirs.
    t.Run(zkc_Script_test_tween_room_persistent, {Value::Bool(false)});
    Value record = t.Record(onPlain);
    zk::Store(record, tween::kDestroyFlag, 2.0);
    t.game.Call("room_goto", {Value(2.0)});
    ASSERT_TRUE(t.game.Frames(2));
    EXPECT_EQ(t.Slot(record, tween::kState).Real(), -4);
    EXPECT_EQ(t.Slot(record, tween::kDestroyFlag).Real(), 1);
    EXPECT_TRUE(static_cast<bool>(t.Run(zkc_Script_TweenExists, {onKept})));
    EXPECT_TRUE(static_cast<bool>(t.Run(zkc_Script_TweenExists, {onStruct})));
}

// The Begin Step frame by frame: one tween counting steps (or seconds) from a
// primed frame on (a tween fired between frames is first processed after
// the next End Step).
TEST(HarnessTween, TheStepFollowsTheFixedClockTheIntervalsTheScaleAndTheSwitch) {
    struct Row {
        const char* what;
        bool delta;
        const char* member;  // a tweener setting changed after priming, or null
        double value;
        std::vector<int64_t> frames;  // frame lengths in µs, 0 for one timer period
        std::vector<double> times;    // the tween's time after each frame
    };
    const double d = 16666e-6;
    const Row rows[] = {
        {"plain steps", false, nullptr, 0, {0, 0, 0}, {1, 2, 3}},
        {"interval 2", false, "updateInterval", 2, {0, 0, 0, 0}, {0, 1, 1, 2}},
        {"interval 2 in seconds", true, "updateInterval", 2, {0, 0, 0, 0}, {0, 2 * d, 2 * d, 4 * d}},
        {"interval 0.5", false, "updateInterval", 0.5, {0, 0}, {2, 4}},
        // No count falls below an interval of 0 or less: one pass a step.
        {"interval 0", false, "updateInterval", 0, {0, 0}, {1, 2}},
        {"interval -1", false, "updateInterval", -1, {0, 0}, {1, 2}},
        {"interval NaN", false, "updateInterval", std::nan(""), {0, 0}, {1, 2}},
        {"time scale 0", false, "timeScale", 0, {0, 0}, {0, 0}},
        {"disabled", false, "isEnabled", 0, {0, 0}, {0, 0}},
        // One spike is replaced by the previous delta, a second by maxDelta.
        {"a 0.5 s spike", true, nullptr, 0, {0, 500000, 500000, 0}, {d, 2 * d, 2 * d + 0.1, 3 * d + 0.1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Tweens t;
        ASSERT_TRUE(Started(t)) << t.game.Error();
        const Value s = t.Struct("gTweenStep");
        const Value record = t.Record(t.Fire(s, row.delta, 0, 1000));
        ASSERT_TRUE(t.game.Frames(1));
        const double tick = t.Of("tick").Real();
        if (row.member) t.Set(row.member, std::string(row.member) == "isEnabled" ? Value::Bool(false) : Value(row.value));
        for (size_t i = 0; i < row.frames.size(); ++i) {
            ASSERT_TRUE(t.game.Frames(1, row.frames[i]));
            EXPECT_NEAR(t.Slot(record, tween::kTime).Real(), row.times[i], 1e-9) << "frame " << i + 1;
        }
        const std::string member = row.member ? row.member : "";
        if (member == "isEnabled") { EXPECT_EQ(t.Of("tick").Real(), tick) << "no tick while disabled"; }
        if (member == "timeScale") { EXPECT_EQ(t.Of("tick").Real(), 0) << "passes still counted"; }
        EXPECT_FALSE(static_cast<bool>(t.Of("deltaRestored")));
    }
}

// The step advances a tween only while its target is there, however the
// target is held: a struct by a weak reference (kept or collected), an
// instance by reference (active or deactivated) or by its plain id.
TEST(HarnessTween, TheStepAdvancesOnlyTweensWhoseTargetIsThere) {
    enum class Change { None, Collect, Deactivate };
    struct Row {
        const char* what;
        bool onStruct;
        bool plainId;
        Change change;
        double time;  // after two steps
    };
    const Row rows[] = {
        {"kept struct", true, false, Change::None, 2},
        {"collected struct", true, false, Change::Collect, 0},
        {"instance", false, false, Change::None, 2},
        {"instance by plain id", false, true, Change::None, 2},
        {"deactivated instance", false, false, Change::Deactivate, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Tweens t;
        ASSERT_TRUE(Started(t)) << t.game.Error();
        Value target = row.onStruct ? t.game.Call("json_parse", {Str("{\"v\": 0}")}) : t.Instance();
        if (row.onStruct && row.change == Change::None) t.game.SetGlobal("gTweenKept", target);
        if (row.plainId) target = Value(static_cast<double>(target.Int()));
        const Value record = t.Record(t.Fire(target, false, 0, 1000, row.onStruct ? "v" : "x"));
        // Once the step drops the tween of a gone target, only this test
        // holds its record, and values in C++ locals are no roots: a global
        // keeps it from the collector.
        t.game.SetGlobal("gTweenRecordHeld", record);
        ASSERT_TRUE(t.game.Frames(1));
        if (row.change == Change::Collect) {
            target = Value::Undefined();
            t.game.Call("gc_collect");
        }
        if (row.change == Change::Deactivate) t.game.Call("instance_deactivate_object", {target});
        ASSERT_TRUE(t.game.Frames(2));
        if (row.change == Change::Collect) {
            // The requested collection ends at a frame's end, at times one
            // frame later when a cycle was under way: the tween may take one
            // step before the struct is gone, and none after.
            const double steps = t.Slot(record, tween::kTime).Real();
            EXPECT_LE(steps, 1);
            ASSERT_TRUE(t.game.Frames(3));
            EXPECT_EQ(t.Slot(record, tween::kTime).Real(), steps) << "the tween went on after its struct was gone";
            continue;
        }
        EXPECT_EQ(t.Slot(record, tween::kTime).Real(), row.time);
        if (row.change == Change::None) {
            EXPECT_NEAR(row.onStruct ? t.game.Member(t.game.Global("gTweenKept"), "v").Real()
                                     : t.game.Call("variable_instance_get", {target, Str("x")}).Real(),
                        0.2, 1e-6);  // an instance keeps x in single precision
        }
    }
}

// The pass takes a tween's target and property data once: a setter that
// changes its own tween leaves the setters after it with what the pass
// began with.
TEST(HarnessTween, ASetterChangingItsOwnTweenLeavesTheLaterSettersTheirTarget) {
    Tweens t;
    ASSERT_TRUE(Started(t)) << t.game.Error();
    t.game.Call("ds_map_set", {t.Sys("PropertySetters"), Str("selfchange"), zk::MakeMethod(zkc_Script_test_tween_self_change)});
    const char* calls[] = {"stop", "pause", "destroy", "redefine"};
    for (int call = 0; call < 4; ++call) {
        SCOPED_TRACE(calls[call]);
        g_selfChange = call;
        const Value target = t.Instance();
        t.Run(zkc_Script_TweenFire, {target, zk::FunctionRef(zkc_Script_EaseLinear_code), Value(0.0), Value::Bool(false),
                                     Value(0.0), Value(10.0), Str("selfchange"), Value(0.0), Value(1.0), Str("x"),
                                     Value(0.0), Value(100.0)});
        t.Set("tweensProcessNumber", Value(t.ListSize("tweens")));
        BeginStep(t.Tweener());
        EXPECT_NEAR(t.game.Call("variable_instance_get", {target, Str("x")}).Real(), 10, 1e-6);
    }
}

// The advance is the tween's scale times B times the group's scale, in that
// order, for the time and for the delay alike.
TEST(HarnessTween, TheAdvanceMultipliesScaleThenTimeScaleThenGroupScale) {
    Tweens t;
    ASSERT_TRUE(Started(t)) << t.game.Error();
    const double scale = 0.1, timeScale = 0.3, group = 0.7, delay = 0.05;
    ASSERT_NE(delay - scale * timeScale * group, delay - scale * (timeScale * group)) << "the groupings must differ";
    const Value s = t.Struct("gTweenOrder");
    Value playing = t.Record(t.Fire(s, false, 0, 1000));
    Value waiting = t.Record(t.Fire(s, false, delay, 1000));
    for (Value* record : {&playing, &waiting}) {
        zk::Store(*record, tween::kScale, scale);
        Value holder = zk::NewArray();
        zk::Store(holder, 0, group);
        zk::Store(*record, tween::kGroupScale, holder);
    }
    t.Set("timeScale", Value(timeScale));
    t.Set("tweensProcessNumber", Value(t.ListSize("tweens")));
    t.Set("delaysProcessNumber", Value(t.ListSize("delayedTweens")));
    BeginStep(t.Tweener());
    EXPECT_EQ(t.Slot(playing, tween::kTime).Real(), scale * timeScale * group);
    EXPECT_EQ(t.Slot(waiting, tween::kDelay).Real(), delay - scale * timeScale * group);
}

TEST(HarnessTween, ADelayEndsMidPassAndCarriesItsRestIntoTheTime) {
    Tweens t;
    ASSERT_TRUE(Started(t)) << t.game.Error();
    const Value s = t.Struct("gTweenDelay");
    const Value id = t.Fire(s, true, 0.25, 1);
    const Value record = t.Record(id);
    EXPECT_EQ(t.Slot(record, tween::kState).Real(), -12);
    ASSERT_TRUE(t.game.Frames(1, 100000));
    for (double expected : {0.15, 0.05}) {
        ASSERT_TRUE(t.game.Frames(1, 100000));
        EXPECT_NEAR(t.Slot(record, tween::kDelay).Real(), expected, 1e-9);
        EXPECT_EQ(t.Slot(record, tween::kState).Real(), -12);
    }
    ASSERT_TRUE(t.game.Frames(1, 100000));
    EXPECT_NEAR(t.Slot(record, tween::kTime).Real(), 0.05, 1e-9);
    EXPECT_EQ(t.Slot(record, tween::kDelay).Real(), 0);
    EXPECT_NEAR(t.game.Call("variable_struct_get", {s, Str("v")}).Real(), 5, 1e-6);
    for (double event : {10.0, 0.0}) EXPECT_TRUE(t.Has(zk::At(t.Sys("EventMaps"), static_cast<int32_t>(event)), id));
    EXPECT_EQ(t.ListSize("delayedTweens"), 0);
}

TEST(HarnessTween, TheAutoCleanCursorWalksTwentyFiveEntriesFromTheEnd) {
    Tweens t;
    ASSERT_TRUE(Started(t)) << t.game.Error();
    std::vector<Value> records;
    for (int i = 0; i < 25; ++i) {
        const Value target = t.Instance();
        records.push_back(t.Record(t.Fire(target, false, 0, 1000, "x")));
        t.game.Call("instance_destroy", {target});
    }
    t.Set("autoCleanIndex", Value(0.0));
    const double sizes[] = {25, 15, 5, 0}, cursors[] = {25, 15, 5, 0};
    for (int step = 0; step < 4; ++step) {
        ASSERT_TRUE(t.game.Frames(1));
        EXPECT_EQ(t.ListSize("tweens"), sizes[step]) << "step " << step;
        EXPECT_EQ(t.Of("autoCleanIndex").Real(), cursors[step]) << "step " << step;
    }
    EXPECT_EQ(t.Slot(records[0], tween::kState).Real(), -4);
    EXPECT_FALSE(t.Has(t.Sys("TweenIndexMap"), Value(2.0)));
}

TEST(HarnessTween, TheCleanerSweepsOneLiveCallbackListAStepAndLeavesOthers) {
    Tweens t;
    ASSERT_TRUE(Started(t)) << t.game.Error();
    const Value alive = t.Instance(), gone = t.Instance();
    auto callback = [&](const Value& tween, const Value& target) {
        Value record = zk::NewArray();
        zk::Store(record, 0, tween);
        zk::Store(record, 1, Value::Bool(true));
        zk::Store(record, 2, target);
        return record;
    };
    auto list = [&](bool live) {
        const Value handle = t.game.Call("ds_list_create");
        t.game.Call("ds_list_add", {handle, Value::Bool(true)});
        t.game.Call("ds_list_add", {handle, callback(Value::Undefined(), alive)});  // invalidated
        t.game.Call("ds_list_add", {handle, callback(Value(2.0), gone)});
        t.game.Call("ds_list_add", {handle, callback(Value(2.0), alive)});
        if (live) tween::NoteCallbackList(handle);
        t.game.Call("ds_priority_add", {t.Sys("eventCleaner"), handle, handle});
        return handle;
    };
    const Value live = list(true), stale = list(false);
    t.game.Call("instance_destroy", {gone});
    ASSERT_TRUE(t.game.Frames(1));
    const Value first = live.Real() < stale.Real() ? live : stale;
    EXPECT_EQ(t.game.Call("ds_list_size", {first}).Real(), first.Real() == live.Real() ? 2 : 4);
    ASSERT_TRUE(t.game.Frames(1));
    EXPECT_EQ(t.game.Call("ds_list_size", {live}).Real(), 2);
    EXPECT_EQ(t.game.Call("ds_list_size", {stale}).Real(), 4) << "a list no events map holds is left alone";
    EXPECT_EQ(zk::At(t.game.Call("ds_list_find_value", {live, Value(1.0)}), 2).Real(), alive.Real());
}

TEST(HarnessTween, ASetterErrorLeavesTheUpdateLoopFinished) {
    Tweens t;
    ASSERT_TRUE(Started(t)) << t.game.Error();
    const Value s = t.Struct("gTweenBoom");
    t.game.Call("variable_struct_set", {s, Str("mBoomAt"), Value(1.5)});
    t.game.Call("ds_map_set", {t.Sys("PropertySetters"), Str("boom"), zk::MakeMethod(zkc_Script_test_tween_boom)});
    t.Fire(s, false, 0, 10, "boom", 10);  // the value is the time
    t.Set("tweensProcessNumber", Value(t.ListSize("tweens")));
    t.game.Call("variable_struct_set", {t.game.Global("TZKQ"), Str("tween_self"), Str("before")});
    BeginStep(t.Tweener());  // time 1: no error yet
    EXPECT_FALSE(static_cast<bool>(t.Of("inUpdateLoop")));
    bool raised = false;
    try {
        BeginStep(t.Tweener());
    } catch (const QBZKCException&) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_FALSE(static_cast<bool>(t.Of("inUpdateLoop")));
    EXPECT_EQ(Text(t.Sys("tween_self")), "before");
    // A tween started afterwards is not queued on stateChanger.
    t.Fire(s, false, 0, 10, "v");
    EXPECT_EQ(t.game.Call("ds_queue_size", {t.Sys("stateChanger")}).Real(), 0);
}

}  // namespace
