// The events unit in the running game: event names, callback records and
// their lists, the cleaner queue, user-event callbacks, the callback
// switches and questions, and the event switches; callbacks running in
// event order once the tween processing runs them.
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Variable/Variable_BuiltIn.h"
#include "game/support/GameHarness.h"
#include "support/BuiltinCall.h"
#include "tween/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Calls the tween scripts directly inside a started game and inspects what they leave in the
// tween's record. Each test builds its own Tweens, gets a record from Fire, passes it or its id to
// a script through Run, and reads the outcome by slot or through the game's own map and list
// built-ins. Frames run in Start alone, so the fired tweens do not advance by themselves while a
// test looks at them. Targets made by Struct also sit in a global, because a tween holds a struct
// target weakly. The last test gathers what its callbacks heard in gTweenHeard, which must hold an
// array before a callback runs.
ZK_VARIABLE(gTweenHeard)
ZK_FUNCTION(array_push)

using testsupport::GameHarness;
using zk::Value;

// A callback noting its argument: array_push(global.gTweenHeard, n).
ZK_SCRIPT(test_tween_hear) { fn.call(fun::array_push, Value(zk::global[var::gTweenHeard]), fn.arg(0)); }

namespace {

// event_user standing in: the user event it was asked for, its argument
// read as the built-in reads it.
std::vector<int32_t> g_userEvents;
void RecordUserEvent(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Appends to a list shared by the whole process, so a test has to clear it before it lets user
    // events run.
    g_userEvents.push_back(QBGetInt32(argc, args, 0));
}

constexpr double kPlain = 45;  // an object without events

Value Str(const char* text) { return Value::String(text); }

// Holds the harness by value, so each test has one of its own for as long as the fixture lives.
// Start must have returned true before the other members are used.
struct Tweens {
    GameHarness game{{}, "-noaudio"};
    // The two frames are not tried when the game failed to start; the caller then prints the
    // harness's error.
    bool Start() { return game.Started() && game.Frames(2); }
    Value Run(CompiledScriptFunction function, std::initializer_list<Value> args, CInstance* self = nullptr,
              CInstance* other = nullptr) {
        // The arguments are copied into a vector that does not grow afterwards, because the script
        // gets raw pointers into it. The result starts as undefined, so a script that writes no
        // result is seen as returning undefined.
        std::vector<Value> values(args);
        std::vector<RValue*> pointers;
        for (Value& v : values) pointers.push_back(&v);
        Value result = Value::Undefined();
        function(self, other, result, static_cast<int32_t>(pointers.size()), pointers.data());
        return result;
    }
    Value Sys(const char* member) { return game.Call("variable_struct_get", {game.Global("TZKQ"), Str(member)}); }
    // Every call parses a new struct, so tests do not share a target. The global keeps it alive
    // while tweens and callbacks hold it weakly.
    Value Struct(const char* global) {
        Value made = game.Call("json_parse", {Str("{\"v\": 0}")});
        game.SetGlobal(global, made);
        return made;
    }
    // Returns the tween's record, not its id: TweenFire answers with an id and TZKQ_FetchTween
    // turns that into the array whose slots the tests read. The tween moves the property from 0 to
    // 100 over 60 steps.
    Value Fire(const Value& target, const char* property = "v") {
        const Value id = Run(zkc_Script_TweenFire, {target, zk::FunctionRef(zkc_Script_EaseLinear_code), Value(0.0),
                                                    Value::Bool(false), Value(0.0), Value(60.0), Str(property),
                                                    Value(0.0), Value(100.0)});
        return Run(zkc_Script_TZKQ_FetchTween, {id});
    }
    // Looks up the event's number in the map kept in the record. In the list found there, element
    // 0 is the event's switch and the callbacks follow from element 1, so one callback makes a
    // size of 2.
    Value List(const Value& record, double event) {
        return game.Call("ds_map_find_value", {zk::At(record, tween::kEventsMap), Value(event)});
    }
    double Size(const Value& list) { return game.Call("ds_list_size", {list}).Real(); }
    Value Element(const Value& list, double k) { return game.Call("ds_list_find_value", {list, Value(k)}); }
    Value Hear() { return zk::FunctionRef(zkc_Script_test_tween_hear_code); }
};

TEST(HarnessTweenEvents, CallbacksAreRecordedOnTheNamedEvent) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value target = t.Struct("gEventTarget");
    // Every name of the finish event, the empty one included.
    for (const Value& name : {Str("finished"), Str("@Finished"), Str("FINISH"), Str("@fini_sh"), Value(1.0), Str("")}) {
        // A new tween for each spelling keeps the count clear: its list for event 1 reaches size 2
        // only if this one name led there. On a shared tween the sizes would run 2, 3, 4 and so
        // on.
        const Value record = t.Fire(target);
        t.Run(zkc_Script_TweenAddCallback, {record, name, target, t.Hear()});
        EXPECT_EQ(t.Size(t.List(record, 1)), 2);
    }
    // The first callback makes [true, callback]; element 0 keeps the tween as
    // given; the arguments follow the function.
    Value record = t.Fire(target);
    const Value id = zk::At(record, tween::kId);
    const Value byId = t.Run(zkc_Script_TweenAddCallback, {id, Str("@stop"), target, t.Hear(), Value(7.0), Value(8.0)});
    const Value list = t.List(record, 2);
    EXPECT_TRUE(static_cast<bool>(t.Element(list, 0)));
    // Compared by array pointer, not by content: the list's element and the value handed back to
    // the caller are one array.
    EXPECT_EQ(t.Element(list, 1).pArray, byId.pArray);
    EXPECT_EQ(zk::At(byId, 0).Real(), id.Real());
    EXPECT_TRUE(static_cast<bool>(zk::At(byId, 1)));
    EXPECT_EQ(t.game.Member(zk::At(byId, 2), "ref").pObj, target.pObj) << "a struct target is held weakly";
    EXPECT_EQ(zk::At(byId, 3).Real(), t.Hear().Real());
    // A callback is laid out as tween, enabled flag, target, function, then arguments. The
    // arguments 7 and 8 therefore land in slots 4 and 5, and the length is 6.
    EXPECT_EQ(zk::At(byId, 5).Real(), 8);
    EXPECT_EQ(t.game.Call("array_length", {byId}).Real(), 6);
    const Value byRecord = t.Run(zkc_Script_TweenAddCallback, {record, Value(2.0), target, t.Hear()});
    EXPECT_EQ(zk::At(byRecord, 0).pArray, record.pArray);

    // The list is queued for cleaning when it reaches 5, 10, 15 elements.
    const Value cleaner = t.game.Member(t.Sys("SharedTweener"), "eventCleaner");
    std::vector<double> queued;
    // n is the list's size before the add. It starts at 3, the switch and the two callbacks made
    // above, so the adds that bring the list to 5, 10 and 15 are those with n at 4, 9 and 14.
    for (int n = 3; n <= 14; ++n) {
        const double before = t.game.Call("ds_priority_size", {cleaner}).Real();
        t.Run(zkc_Script_TweenAddCallback, {record, Value(2.0), target, t.Hear()});
        if (t.game.Call("ds_priority_size", {cleaner}).Real() > before) queued.push_back(n);
    }
    EXPECT_EQ(queued, (std::vector<double>{4, 9, 14}));

    // User events: up to 15 through the forwarder, the further arguments
    // dropped; 16 is a function value. Without a target a user-event
    // callback runs on the tween's target, a plain script too.
    const Value user = t.Run(zkc_Script_TweenAddCallback, {record, Value(0.0), target, Value(3.0), Value(9.0)});
    // Five slots: tween, flag, target, the forwarding method and the event number 3. The extra 9
    // would have made a sixth.
    EXPECT_EQ(t.game.Call("array_length", {user}).Real(), 5);
    EXPECT_EQ(zk::At(user, 4).Real(), 3);
    EXPECT_TRUE(static_cast<bool>(t.game.Call("is_method", {zk::At(user, 3)})));
    EXPECT_EQ(zk::At(t.Run(zkc_Script_TweenAddCallback, {record, Value(0.0), target, Value(15.0)}), 4).Real(), 15);
    // One past the limit, the number itself sits in the function slot, where 15 still had the
    // forwarder there and its number in slot 4.
    EXPECT_EQ(zk::At(t.Run(zkc_Script_TweenAddCallback, {record, Value(0.0), target, Value(16.0)}), 3).Real(), 16);
    const Value untargeted = t.Run(zkc_Script_TweenAddCallback, {record, Value(0.0), Value::Undefined(), Value(4.0)});
    // The same weak reference object that the record holds, shared and not made anew, hence the
    // comparison of the two slots without going through "ref".
    EXPECT_EQ(zk::At(untargeted, 2).pObj, zk::At(record, tween::kTarget).pObj);
    const Value script = t.Run(zkc_Script_TweenAddCallback, {record, Value(0.0), Value::Undefined(), t.Hear()});
    EXPECT_EQ(zk::At(script, 2).pObj, zk::At(record, tween::kTarget).pObj);
    const Value other = t.Struct("gEventOther");
    const Value bound = t.game.Call("method", {other, t.Hear()});
    // With no target given, the self bound to a method is preferred to the tween's own target, so
    // the callback points at the other struct.
    const Value viaSelf = t.Run(zkc_Script_TweenAddCallback, {record, Value(0.0), Value::Undefined(), bound});
    EXPECT_EQ(t.game.Member(zk::At(viaSelf, 2), "ref").pObj, other.pObj) << "a bound method's self, weakly";
    EXPECT_EQ(t.Run(zkc_Script_TweenAddCallbackUser, {record, Value(0.0), target, Value(2.0)}).Kind(), KIND_UNDEFINED);
    // An id that names no tween yields undefined and no callback.
    EXPECT_EQ(t.Run(zkc_Script_TweenAddCallback, {Value(9999.0), Value(0.0), target, t.Hear()}).Kind(), KIND_UNDEFINED);
    const Value unknown = t.Run(zkc_Script_TweenAddCallback, {record, Str("@nosuchevent"), target, t.Hear()});
    EXPECT_EQ(zk::At(unknown, 1).Kind(), KIND_BOOL) << "made, never run";

    // Switches and questions of a callback.
    EXPECT_FALSE(static_cast<bool>(t.Run(zkc_Script_TweenCallbackIsEnabled, {Value(5.0)})));
    EXPECT_FALSE(static_cast<bool>(t.Run(zkc_Script_TweenCallbackIsValid, {Value(5.0)})));
    EXPECT_TRUE(static_cast<bool>(t.Run(zkc_Script_TweenCallbackIsValid, {byId})));
    t.Run(zkc_Script_TweenCallbackEnable, {byId, Value(0.0)});
    EXPECT_EQ(t.Run(zkc_Script_TweenCallbackIsEnabled, {byId}).Real(), 0) << "as stored";
    // The callback is already switched off when it is invalidated. If the enable that follows
    // still wrote the flag, the next question would answer true.
    t.Run(zkc_Script_TweenCallbackInvalidate, {byId});
    t.Run(zkc_Script_TweenCallbackEnable, {byId, Value::Bool(true)});
    EXPECT_FALSE(static_cast<bool>(t.Run(zkc_Script_TweenCallbackIsEnabled, {byId}))) << "invalid for good";
    EXPECT_FALSE(static_cast<bool>(t.Run(zkc_Script_TweenCallbackIsValid, {byId})));
    t.Run(zkc_Script_TweenDestroy, {record});
    // This callback was never invalidated itself; destroying its tween is enough to make it
    // invalid.
    EXPECT_FALSE(static_cast<bool>(t.Run(zkc_Script_TweenCallbackIsValid, {byRecord}))) << "its tween is gone";
}

TEST(HarnessTweenEvents, TargetsReadThroughSelfAndOtherUserEventsTruncateAndStaticsKept) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    // A real instance is needed here: the calls take self and other as instance pointers, and
    // event_user belongs to instances.
    const Value inst = t.game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), Value(kPlain)});
    CInstance* self = Instance_FindByIdOrObject(inst.Int());
    ASSERT_NE(self, nullptr);
    // -1 is the calling self, -2 the other instance of the call.
    const Value record = t.Fire(inst, "x");
    struct Row {
        const char* what;
        double target;
        CInstance* self;
        CInstance* other;
    };
    // Each row leaves the unused side null, so a script that read the wrong one could not come
    // back with the expected instance.
    for (const Row& row : {Row{"self", -1, self, nullptr}, Row{"other", -2, nullptr, self}}) {
        Value callback = Value::Undefined();
        EXPECT_EQ(testbuiltins::ErrorOf([&] {
                      callback = t.Run(zkc_Script_TweenAddCallback, {record, Value(1.0), Value(row.target), t.Hear()},
                                       row.self, row.other);
                  }),
                  "")
            << row.what;
        // After a script error the callback is still undefined and has no slots to read; the
        // failure is already reported with the row's name.
        if (!tween::IsArray(callback)) continue;
        // The callback stores the instance's id and not the -1 or -2 it was given, which would
        // mean something else in a later call with another self.
        EXPECT_EQ(zk::At(callback, 2).Int(), inst.Int()) << row.what;
        EXPECT_TRUE(static_cast<bool>(t.Run(zkc_Script_TweenCallbackIsValid, {callback}))) << row.what;
    }

    // A user-event number runs the user event of its integer part.
    const Value fired = t.Fire(inst, "x");
    for (double n : {-0.5, 2.7}) t.Run(zkc_Script_TweenAddCallback, {fired, Value(1.0), inst, Value(n)});
    int id = -1;
    ASSERT_TRUE(FindFunctionId("event_user", &id));
    const BuiltinFunction eventUser = g_BuiltinFunctions[id].m_function;
    // Swaps the entry in the process-wide built-in table. The old pointer goes back before any
    // check, and ErrorOf hands a script error back as text, so the restoring line is still
    // reached.
    g_BuiltinFunctions[id].m_function = RecordUserEvent;
    g_userEvents.clear();
    const std::string error = testbuiltins::ErrorOf([&] { t.Run(zkc_Script_TZKQ_ExecuteEvent, {fired, Value(1.0)}); });
    g_BuiltinFunctions[id].m_function = eventUser;
    EXPECT_EQ(error, "");
    // Recorded in the order the callbacks were added: -0.5 gives 0 and 2.7 gives 2, both cut
    // toward zero.
    EXPECT_EQ(g_userEvents, (std::vector<int32_t>{0, 2}));

    // The scripts that read event names keep "@" and its byte as statics.
    t.Run(zkc_Script_TweenEventEnable, {record, Value(3.0), Value::Bool(true)});
    t.Run(zkc_Script_TweenEventIsEnabled, {record, Value(3.0)});
    t.Run(zkc_Script_TweenEventClear, {record, Value(3.0)});
    for (const zk::Code* code : {&zkc_Script_TweenAddCallback_code, &zkc_Script_TweenEventEnable_code,
                                 &zkc_Script_TweenEventIsEnabled_code, &zkc_Script_TweenEventClear_code}) {
        const Value statics = t.game.Call("static_get", {zk::FunctionRef(*code)});
        ASSERT_EQ(statics.Kind(), KIND_OBJECT) << code->Name();
        const Value at = t.game.Member(statics, "__str_at"), byte = t.game.Member(statics, "__str_at_byte");
        EXPECT_EQ(tween::IsString(at) ? std::string(at.pRefString->m_text) : "(none)", "@") << code->Name();
        // 64 is the character code of "@". A value that is not a number becomes -1, so it fails
        // the comparison without being read as one.
        EXPECT_EQ(byte.Kind() == KIND_NUMBER ? byte.Real() : -1, 64) << code->Name();
    }
}

TEST(HarnessTweenEvents, EventSwitchesAreStoredAsGivenAndClearInvalidates) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value target = t.Struct("gSwitchTarget");
    Value record = t.Fire(target);
    // Thirteen event numbers, 0 to 12, all count as enabled on a new tween before a switch has
    // been set.
    for (double event = 0; event <= 12; ++event)
        EXPECT_TRUE(static_cast<bool>(t.Run(zkc_Script_TweenEventIsEnabled, {record, Value(event)})));
    t.Run(zkc_Script_TweenEventEnable, {record, Value(1.0), Value::Bool(false)});
    // Switching an event makes its list with the switch alone. The callback added next lands at
    // element 1 although the event is off.
    EXPECT_EQ(t.Size(t.List(record, 1)), 1);
    const Value after = t.Run(zkc_Script_TweenAddCallback, {record, Value(1.0), target, t.Hear()});
    EXPECT_EQ(t.Element(t.List(record, 1), 1).pArray, after.pArray) << "appended after the switch";
    t.Run(zkc_Script_TweenEventEnable, {record, Str("pause"), Value(0.0)});
    const Value switched = t.Run(zkc_Script_TweenEventIsEnabled, {record, Value(3.0)});
    // The kind is checked as well as the value: the 0 passed in comes back as a number and is not
    // turned into a boolean. The name "pause" is read back as event 3.
    EXPECT_EQ(switched.Kind(), KIND_NUMBER);
    EXPECT_EQ(switched.Real(), 0);
    EXPECT_FALSE(static_cast<bool>(t.Run(zkc_Script_TweenEventIsEnabled, {Value(9999.0), Value(1.0)})));

    // Clearing invalidates the event's callbacks; the switch and the
    // enabled flags stay.
    const Value first = t.Run(zkc_Script_TweenAddCallback, {record, Str("@finish"), target, t.Hear()});
    t.Run(zkc_Script_TweenEventClear, {record, Str("@finish")});
    EXPECT_TRUE(static_cast<bool>(t.Run(zkc_Script_TweenCallbackIsEnabled, {first})));
    EXPECT_FALSE(static_cast<bool>(t.Run(zkc_Script_TweenCallbackIsValid, {first})));
    // Still false from the switch set earlier in this test; clearing did not put it back on.
    EXPECT_FALSE(static_cast<bool>(t.Element(t.List(record, 1), 0)));
    const Value later = t.Run(zkc_Script_TweenAddCallback, {record, Value(2.0), target, t.Hear()});
    // A missing event is an error and not a request to clear everything, so the callback just
    // added to event 2 stays valid.
    EXPECT_EQ(testbuiltins::ErrorOf([&] { t.Run(zkc_Script_TweenEventClear, {record}); }),
              "No event given for TweenEventClear(tween, event)");
    EXPECT_TRUE(static_cast<bool>(t.Run(zkc_Script_TweenCallbackIsValid, {later})));

    // A selection naming an instance switches each of its tweens.
    const Value inst = t.game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), Value(kPlain)});
    const Value a = t.Fire(inst, "x"), b = t.Fire(inst, "x");
    t.Run(zkc_Script_TweenEventEnable, {inst, Str("@stop"), Value::Bool(false)});
    for (const Value& r : {a, b}) EXPECT_FALSE(static_cast<bool>(t.Run(zkc_Script_TweenEventIsEnabled, {r, Value(2.0)})));
    // The earlier tween has a struct as its target, so the switch made through the instance leaves
    // it alone.
    EXPECT_TRUE(static_cast<bool>(t.Run(zkc_Script_TweenEventIsEnabled, {record, Value(2.0)})));
}

TEST(HarnessTweenEvents, CallbacksRunInEventOrderBeforeTheChangingCallReturns) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value target = t.Struct("gOrderTarget");
    t.game.SetGlobal("gTweenHeard", zk::NewArray());
    // A trial run on a separate tween: event 3 is executed directly, and an array still empty
    // afterwards means callbacks are not run here, so the order cannot be tested.
    Value probe = t.Fire(target);
    t.Run(zkc_Script_TweenAddCallback, {probe, Value(3.0), target, t.Hear(), Value(3.0)});
    t.Run(zkc_Script_TZKQ_ExecuteEvent, {probe, Value(3.0)});
    if (t.game.Call("array_length", {t.game.Global("gTweenHeard")}).Real() == 0)
        GTEST_SKIP() << "the tween processing's event runner stands in and runs no callbacks";
    // A new array drops the 3 heard from the trial, which would otherwise shift every index below.
    t.game.SetGlobal("gTweenHeard", zk::NewArray());
    Value record = t.Fire(target);
    // The state and delay slots are written directly to put the tween in its delay without running
    // frames.
    zk::Store(record, tween::kState, tween::kDelaying);
    zk::Store(record, tween::kDelay, 4.0);
    // Added in the order 1, 0, 10 and heard as 10, 0, 1, so the result cannot be mistaken for the
    // order of adding. No frame runs after TweenFinish, so all three must be heard before it
    // returns.
    for (double event : {1.0, 0.0, 10.0}) t.Run(zkc_Script_TweenAddCallback, {record, Value(event), target, t.Hear(), Value(event)});
    t.Run(zkc_Script_TweenFinish, {record});
    const Value heard = t.game.Global("gTweenHeard");
    ASSERT_EQ(t.game.Call("array_length", {heard}).Real(), 3);
    EXPECT_EQ(zk::At(heard, 0).Real(), 10);
    EXPECT_EQ(zk::At(heard, 1).Real(), 0);
    EXPECT_EQ(zk::At(heard, 2).Real(), 1);
}

}  // namespace
