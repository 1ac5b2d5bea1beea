// The state unit in the running game: the state changes as a table of
// (state, delay pending, call) → (state, events, just-happened flags), the
// play modes' ends of finishing, and the state questions on records and
// selections.
#include "game/support/GameHarness.h"
#include "support/BuiltinCall.h"
#include "tween/Tween.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Calls the tween library's compiled functions directly inside a running game and compares what
// they leave behind. Each test starts its own game through the Tweens helper, fires a linear tween
// from 0 to 100 and works on its record, the array that holds the tween's slots. Situations are
// set up by storing state, delay, time or rule into those slots by hand, then making one library
// call. Raised events stay in the system's event maps until the next Begin Step, so they must be
// read before another frame runs.
ZK_VARIABLE(_)

using testsupport::GameHarness;
using zk::Value;

namespace {

constexpr double kPlain = 45;  // an object without events
// The state codes in the tables are negative (-4, -10, -11, -12), so 1 cannot be mistaken for one
// of them. A playing tween has no code of its own: its state slot holds the target itself.
constexpr double kPlaying = 1;  // stands for "the target" in the tables

Value Str(const char* text) { return Value::String(text); }

struct Tweens {
    GameHarness game{{}, "-noaudio"};
    bool Start() { return game.Started() && game.Frames(2); }
    // Calls a compiled function the way the runtime does, with an argument count and an array of
    // pointers. The arguments are copied first, so a function that writes to an argument slot does
    // not touch the caller's Value; arrays and structs are still shared, which lets a call change
    // the record passed in. The same instance serves as self and other, and null means none.
    Value Run(CompiledScriptFunction function, std::initializer_list<Value> args, CInstance* self = nullptr) {
        std::vector<Value> values(args);
        std::vector<RValue*> pointers;
        // Pointers are taken once the vector has its final size; adding values afterwards could
        // move the storage and leave them dangling.
        for (Value& v : values) pointers.push_back(&v);
        Value result = Value::Undefined();
        function(self, self, result, static_cast<int32_t>(pointers.size()), pointers.data());
        return result;
    }
    bool Yes(CompiledScriptFunction function, std::initializer_list<Value> args) {
        return static_cast<bool>(Run(function, args));
    }
    Value Sys(const char* member) { return game.Call("variable_struct_get", {game.Global("TZKQ"), Str(member)}); }
    // The global keeps the struct alive, because values in C++ locals are no roots for the
    // collector. Using the same name again drops the earlier struct, which may then be collected
    // together with what its tween was working on.
    Value Struct(const char* global) {
        Value made = game.Call("json_parse", {Str("{\"v\": 0}")});
        game.SetGlobal(global, made);
        return made;
    }
    Value Instance() { return game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), Value(kPlain)}); }
    // TweenFire(target, EaseLinear, mode, false, 0, 60, property, 0, 100): the
    // record; "v" for a struct, "x" for an instance.
    Value Fire(const Value& target, double mode = 0) {
        // Only a struct value has the object kind here; an instance arrives as a reference or
        // number and is animated through its built-in x.
        const char* property = KindOf(target) == KIND_OBJECT ? "v" : "x";
        const Value id = Run(zkc_Script_TweenFire, {target, zk::FunctionRef(zkc_Script_EaseLinear_code), Value(mode),
                                                    Value::Bool(false), Value(0.0), Value(60.0), Str(property), Value(0.0),
                                                    Value(100.0)});
        // TweenFire returns an id, while the tests need the slots, so the id is exchanged for the
        // record. The record is shared with the library: storing into it changes the live tween.
        return Run(zkc_Script_TZKQ_FetchTween, {id});
    }
    // The events raised for an id since the last Begin Step.
    std::set<int> Events(const Value& id) {
        // EventMaps holds one map per event number, keyed by tween id. The result is a set, so it
        // tells which events were raised but not in which order or how often.
        std::set<int> raised;
        const Value maps = Sys("EventMaps");
        for (int k = 0; k < tween::kEventCount; ++k)
            if (game.Call("ds_map_exists", {zk::At(maps, k), id})) raised.insert(k);
        return raised;
    }
};

TEST(HarnessTweenState, StateChangesFollowTheStateTables) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value target = t.Struct("gStateTarget");
    struct Row {
        const char* what;
        double state;  // kPlaying: the target
        // Stored as a pending delay of 5 or 0, independently of the state, so that a tween paused
        // during its delay (-11 with 5) can be told from one paused while running (-11 with 0).
        bool delay;    // a delay of 5 pending
        CompiledScriptFunction call;
        double destroyRule;
        double after;  // kPlaying: the target
        std::set<int> events;
    };
    const auto stop = zkc_Script_TweenStop, pause = zkc_Script_TweenPause, resume = zkc_Script_TweenResume,
               reverse = zkc_Script_TweenReverse, destroy = zkc_Script_TweenDestroy, finish = zkc_Script_TweenFinish,
               finishDelay = zkc_Script_TweenFinishDelay, whenDone = zkc_Script_TweenDestroyWhenDone;
    // States: -10 stopped, -11 paused, -12 waiting for its delay, -4 destroyed. Events: 0 started,
    // 1 finished, 2 stopped, 3 paused, 4 resumed, 6 reversed; 7, 8 and 9 are stop, pause and
    // resume during the delay, and 10 is the delay's end. Finishing a delayed tween therefore
    // gives 10, 0 and 1: the delay ends, the tween starts, and it finishes.
    const Row rows[] = {
        {"stop a playing tween", kPlaying, false, stop, 0, -10, {2}},
        {"stop a paused tween during its delay", -11, true, stop, 0, -10, {7}},
        {"stop a paused tween", -11, false, stop, 0, -10, {2}},
        {"stop a delayed tween", -12, true, stop, 0, -10, {7}},
        {"stop a stopped tween", -10, false, stop, 0, -10, {}},
        {"stop destroys by its rule", kPlaying, false, stop, 1, -4, {2}},
        {"pause a playing tween", kPlaying, false, pause, 0, -11, {3}},
        {"pause a delayed tween", -12, true, pause, 0, -11, {8}},
        {"pause a stopped tween", -10, false, pause, 0, -10, {}},
        {"resume during the delay", -11, true, resume, 0, -12, {9}},
        {"resume a paused tween", -11, false, resume, 0, kPlaying, {4}},
        {"resume a playing tween", kPlaying, false, resume, 0, kPlaying, {}},
        {"reverse a playing tween", kPlaying, false, reverse, 0, kPlaying, {6}},
        {"reverse a paused tween", -11, true, reverse, 0, -11, {6}},
        {"reverse a delayed tween", -12, true, reverse, 0, -12, {}},
        {"reverse a stopped tween", -10, false, reverse, 0, -10, {}},
        {"destroy", kPlaying, false, destroy, 0, -4, {}},
        {"destroy a destroyed tween", -4, false, destroy, 0, -4, {}},
        {"destroy when done changes no state", -10, false, whenDone, 0, -10, {}},
        {"finish a playing tween", kPlaying, false, finish, 0, -10, {1}},
        {"finish a paused tween", -11, false, finish, 0, -10, {1}},
        {"finish a delayed tween", -12, true, finish, 0, -10, {10, 0, 1}},
        {"finish a stopped tween", -10, false, finish, 0, -10, {}},
        {"finish destroys by its rule", kPlaying, false, finish, 1, -4, {1}},
        {"finish a destroyed record", -4, true, finish, 0, -4, {}},
        {"finish the delay of a delayed tween", -12, true, finishDelay, 0, kPlaying, {10, 0}},
        {"finish the delay of a stopped tween", -10, true, finishDelay, 0, kPlaying, {10, 0}},
        {"finish the delay of a playing tween", kPlaying, false, finishDelay, 0, kPlaying, {}},
        {"finish the delay of a destroyed record", -4, true, finishDelay, 0, -4, {}},
    };
    // The just-happened queries of events 0 to 5.
    const CompiledScriptFunction just[] = {zkc_Script_TweenJustStarted, zkc_Script_TweenJustFinished,
                                           zkc_Script_TweenJustStopped, zkc_Script_TweenJustPaused,
                                           zkc_Script_TweenJustResumed, zkc_Script_TweenJustContinued};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Value record = t.Fire(target);
        // The id is taken before the call under test, so the event checks do not depend on what a
        // destroying call leaves in the record.
        const Value id = zk::At(record, tween::kId);
        ASSERT_TRUE(t.game.Frames(1));  // the Begin Step clears the play flag
        // For a struct target this slot holds a weak reference. The same object is stored as the
        // playing state and compared by identity afterwards, so resuming must put back this very
        // reference.
        const Value held = zk::At(record, tween::kTarget);
        zk::Store(record, tween::kState, row.state == kPlaying ? held : Value(row.state));
        zk::Store(record, tween::kDelay, row.delay ? 5.0 : 0.0);
        // A fired tween starts with a rule that destroys it when it ends. Without storing 0 here,
        // the rows that expect -10 would end at -4.
        zk::Store(record, tween::kDestroyFlag, row.destroyRule);
        t.Run(row.call, {record});
        const Value state = zk::At(record, tween::kState);
        if (row.after == kPlaying) {
            EXPECT_EQ(state.pObj, held.pObj);
        } else {
            EXPECT_EQ(state.Real(), row.after);
        }
        EXPECT_EQ(t.Events(id), row.events);
        // The queries are listed in event order, so index k matches event k. For a finished
        // delayed tween with events 10, 0 and 1, the started and finished queries answer true and
        // the other four false.
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(t.Yes(just[k], {id}), row.events.count(k) == 1) << "just-happened " << k;
        EXPECT_EQ(t.Yes(zkc_Script_TweenExists, {record}), row.after != -4);
        // Stopping must also drop the pending delay, here from 5 to 0.
        if (row.call == stop && row.delay) {
            EXPECT_EQ(zk::At(record, tween::kDelay).Real(), 0);
        }
    }
    // Reversing twice restores direction and scale; the destroy rule.
    Value record = t.Fire(target);
    // A scale of 2 shows that reversing flips the sign and keeps the size: 2 becomes -2, then 2
    // again. With a scale of 1, storing the direction in its place would go unnoticed.
    zk::Store(record, tween::kScale, 2.0);
    t.Run(zkc_Script_TweenReverse, {record});
    EXPECT_EQ(zk::At(record, tween::kScale).Real(), -2);
    EXPECT_EQ(zk::At(record, tween::kDirection).Real(), -1);
    t.Run(zkc_Script_TweenReverse, {record});
    EXPECT_EQ(zk::At(record, tween::kScale).Real(), 2);
    EXPECT_EQ(zk::At(record, tween::kDirection).Real(), 1);
    struct Rule {
        std::initializer_list<Value> extra;
        double rule;
    };
    // No argument means rule 1, destroy the tween when done. A single 0 clears the rule. A true
    // second argument gives rule 2, which takes the target along, even though the first argument
    // is false.
    for (const Rule& rule : {Rule{{}, 1}, Rule{{Value(0.0)}, 0}, Rule{{Value::Bool(false), Value::Bool(true)}, 2}}) {
        // The number of arguments varies at run time and Run takes a fixed list, so the call is
        // put together by hand.
        std::vector<Value> args{record};
        args.insert(args.end(), rule.extra);
        Value result = Value::Undefined();
        std::vector<RValue*> pointers;
        for (Value& v : args) pointers.push_back(&v);
        zkc_Script_TweenDestroyWhenDone(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()), pointers.data());
        EXPECT_EQ(zk::At(record, tween::kDestroyFlag).Real(), rule.rule);
    }
    // A finished once tween shows its destination; finishing with a pending
    // delay and no ending of it returns 0 and changes nothing.
    record = t.Fire(target);
    // No frame has run since firing, so the 100 on the target comes from finishing alone. The
    // record keeps its default rule and is destroyed by the same call.
    t.Run(zkc_Script_TweenFinish, {record});
    EXPECT_EQ(t.game.Member(target, "v").Real(), 100);
    EXPECT_FALSE(t.Yes(zkc_Script_TweenExists, {record}));
    record = t.Fire(target);
    zk::Store(record, tween::kState, tween::kDelaying);
    zk::Store(record, tween::kDelay, 3.0);
    // The second argument allows the finish event; the third refuses to end the delay. With 3
    // still pending the tween cannot finish, so it keeps waiting.
    EXPECT_EQ(t.Run(zkc_Script_TweenFinish, {record, Value::Bool(true), Value::Bool(false)}).Real(), 0);
    EXPECT_EQ(zk::At(record, tween::kState).Real(), tween::kDelaying);
    // So does a destroyed record still holding its delay; ending that delay
    // leaves the record alone.
    zk::Store(record, tween::kDestroyFlag, 0.0);
    t.Run(zkc_Script_TweenDestroy, {record});
    const Value heldDelay = t.Run(zkc_Script_TweenFinish, {record, Value::Bool(true), Value::Bool(false)});
    EXPECT_EQ(heldDelay.Kind(), KIND_NUMBER);
    // The number is read only after its kind is confirmed, so a wrong kind shows as a failed
    // expectation instead of a conversion error.
    if (heldDelay.Kind() == KIND_NUMBER) { EXPECT_EQ(heldDelay.Real(), 0); }
    EXPECT_EQ(t.Run(zkc_Script_TweenFinish, {record}).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(zk::At(record, tween::kDelay).Real(), 3) << "the destroyed record left alone";
    // Destroy rule 2: an instance target goes too, a deactivated one
    // included; a struct target stays.
    for (bool deactivated : {false, true}) {
        const Value inst = t.Instance();
        record = t.Fire(inst);
        zk::Store(record, tween::kDestroyFlag, 2.0);
        if (deactivated) t.game.Call("instance_deactivate_object", {inst});
        t.Run(zkc_Script_TweenDestroy, {record});
        // instance_exists answers false for a deactivated instance too. Without activating it
        // first, the deactivated case would pass even if the instance were still there.
        t.game.Call("instance_activate_object", {inst});
        EXPECT_FALSE(static_cast<bool>(t.game.Call("instance_exists", {inst}))) << deactivated;
    }
    record = t.Fire(target);
    zk::Store(record, tween::kDestroyFlag, 2.0);
    t.Run(zkc_Script_TweenDestroy, {record});
    EXPECT_EQ(zk::At(record, tween::kState).Real(), -4);
    EXPECT_EQ(t.game.Member(target, "v").Kind(), KIND_NUMBER) << "the struct stays";
}

// The optional flags and the destroy rule are converted only where they are
// used: a value with no truth or number in it reports only when it is read.
TEST(HarnessTweenState, FlagsAndRulesAreReadOnlyWhereTheyAreUsed) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value target = t.Struct("gFlagTarget");
    // An array converts neither to a truth value nor to a number, so any use of it as a flag would
    // raise an error.
    const Value list = t.game.Call("array_create", {Value(1.0), Value(1.0)});
    const Value none = Value::Undefined();
    struct Row {
        const char* what;
        CompiledScriptFunction call;
        bool onPlaying;  // argument 0 a playing tween without a delay, else `tween`
        Value tween;
        std::vector<Value> flags;
        bool reports;
    };
    // The rows come in contrasts: the same text passes silently when there is no tween to store
    // the rule in, or no delay to end, and raises an error once a tween makes the function read
    // it.
    const Row rows[] = {
        {"a rule of text on nothing", zkc_Script_TweenDestroyWhenDone, false, none, {Str("yes")}, false},
        {"a rule of text on an unknown id", zkc_Script_TweenDestroyWhenDone, false, Value(12345.0), {Str("yes")}, false},
        {"a rule of text on a tween", zkc_Script_TweenDestroyWhenDone, true, none, {Str("yes")}, true},
        {"the delay event of a tween with no delay", zkc_Script_TweenFinishDelay, true, none, {Str("no")}, false},
        {"finish flags on nothing", zkc_Script_TweenFinish, false, none, {list, list, list}, false},
        {"the delay flags of a tween with no delay", zkc_Script_TweenFinish, true, none,
         {Value::Bool(true), Str("no"), Str("no")}, false},
        {"the finish event of a playing tween", zkc_Script_TweenFinish, true, none, {Str("no")}, true},
    };
    for (const Row& row : rows) {
        const Value tweenArg = row.onPlaying ? t.Fire(target) : row.tween;
        std::vector<Value> args{tweenArg};
        args.insert(args.end(), row.flags.begin(), row.flags.end());
        std::vector<RValue*> pointers;
        for (Value& v : args) pointers.push_back(&v);
        Value result = Value::Undefined();
        // The error is caught and returned as text, empty when none was raised. The result was set
        // to undefined beforehand and must still be so, whether the call failed or had nothing to
        // do.
        const std::string error = testbuiltins::ErrorOf(
            [&] { row.call(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()), pointers.data()); });
        EXPECT_EQ(!error.empty(), row.reports) << row.what << ": " << error;
        EXPECT_EQ(result.Kind(), KIND_UNDEFINED) << row.what;
    }
    // A rule that reads as a number is stored as that number.
    const Value record = t.Fire(target);
    // Text that reads as a number is accepted, but the slot must hold the number 1 and not the
    // string.
    t.Run(zkc_Script_TweenDestroyWhenDone, {record, Str("1")});
    EXPECT_EQ(zk::At(record, tween::kDestroyFlag).Kind(), KIND_NUMBER);
    EXPECT_EQ(zk::At(record, tween::kDestroyFlag).Real(), 1);
}

TEST(HarnessTweenState, FinishingGoesToTheEndOfEachPlayMode) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value target = t.Struct("gFinishTarget");
    struct Row {
        const char* what;
        double mode, count, direction;
        bool finishes;
        double shown;  // the property's value afterwards
    };
    // An unlimited count of -1 has no end to go to, so patrol, loop and repeat stay at 50. A
    // patrol with an even count ends where its direction points, 100 forward and 0 backward; an
    // odd count adds one more leg and swaps the two. Repeat with count 2 moves the start to 0 +
    // 100 × 2 = 200 and ends a further 100 on, at 300.
    const Row rows[] = {
        {"once", 0, -1, 1, true, 100},
        {"bounce ends at its start", 1, -1, 1, true, 0},
        {"patrol, unlimited", 2, -1, 1, false, 50},
        {"patrol forward, even count", 2, 2, 1, true, 100},
        {"patrol forward, odd count", 2, 3, 1, true, 0},
        {"patrol backward, even count", 2, 2, -1, true, 0},
        {"patrol backward, odd count", 2, 1, -1, true, 100},
        {"loop, unlimited", 3, -1, 1, false, 50},
        {"loop", 3, 2, 1, true, 100},
        {"repeat, unlimited", 4, -1, 1, false, 50},
        {"repeat shifts the start by change × count", 4, 2, 1, true, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Value record = t.Fire(target, row.mode);
        zk::Store(record, tween::kDestroyFlag, 0.0);
        zk::Store(record, tween::kContinueCount, row.count);
        zk::Store(record, tween::kDirection, row.direction);
        zk::Store(record, tween::kTime, 30.0);
        // Processing by hand at time 30 of 60 puts 50 on the target. The rows share that target,
        // so this also replaces the value left by the row before and shows whether finishing
        // changed anything.
        t.Run(zkc_Script_TZKQ_TweenProcess, {record, Value(30.0), zk::At(record, tween::kPropertyData), target});
        const Value id = zk::At(record, tween::kId);
        t.Run(zkc_Script_TweenFinish, {record});
        // No frame has run since firing, so the start event may still be up; only event 1 is
        // looked at. Events of earlier rows stay in the maps under their own ids.
        EXPECT_EQ(t.Events(id).count(1), row.finishes ? 1u : 0u);
        EXPECT_EQ(zk::At(record, tween::kState).Real() == tween::kStopped, row.finishes);
        EXPECT_NEAR(t.game.Member(target, "v").Real(), row.shown, 1e-9);
        EXPECT_EQ(zk::At(record, tween::kContinueCount).Real(), row.count) << "the count stays";
    }
    // Without the finish event it still stops and destroys.
    Value record = t.Fire(target);
    const Value id = zk::At(record, tween::kId);
    t.Run(zkc_Script_TweenFinish, {record, Value::Bool(false)});
    EXPECT_EQ(zk::At(record, tween::kState).Real(), -4);
    EXPECT_EQ(t.Events(id).count(1), 0u);
}

TEST(HarnessTweenState, QuestionsOnRecordsSelectionsAndTargets) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    EXPECT_FALSE(t.Yes(zkc_Script_TweenExists, {}));
    // Without an argument the question covers all tweens: false here, and true once one has been
    // fired below.
    EXPECT_FALSE(t.Yes(zkc_Script_TweenIsPlaying, {}));
    const Value inst = t.Instance();
    Value playing = t.Fire(inst);
    Value paused = t.Fire(inst);
    t.Run(zkc_Script_TweenPause, {paused});
    EXPECT_TRUE(t.Yes(zkc_Script_TweenIsPlaying, {})) << "some tween plays";
    // A selection naming the instance: one playing, one paused.
    const Value selection = t.Run(zkc_Script_TZKQ_FetchTween, {inst});
    // A selection answers yes when one of its tweens fits, so the same instance counts as both
    // playing and paused.
    EXPECT_TRUE(t.Yes(zkc_Script_TweenIsPlaying, {inst}));
    EXPECT_TRUE(t.Yes(zkc_Script_TweenIsPaused, {inst}));
    EXPECT_TRUE(t.Yes(zkc_Script_TweenExists, {Value(0.0)})) << "0 names the newest";
    (void)selection;

    struct Row {
        const char* what;
        double state, delay;
        bool active, isPlaying, isPaused;
    };
    const Row rows[] = {
        {"delayed: active, not playing", -12, 4, true, false, false},
        {"paused in its delay: paused, not active", -11, 4, false, false, true},
        {"stopped", -10, 0, false, false, false},
        {"destroyed", -4, 0, false, false, false},
    };
    for (const Row& row : rows) {
        Value record = t.Fire(t.Struct("gQuestion"));
        zk::Store(record, tween::kState, row.state);
        zk::Store(record, tween::kDelay, row.delay);
        EXPECT_EQ(t.Yes(zkc_Script_TweenIsActive, {record}), row.active) << row.what;
        EXPECT_EQ(t.Yes(zkc_Script_TweenIsPlaying, {record}), row.isPlaying) << row.what;
        EXPECT_EQ(t.Yes(zkc_Script_TweenIsPaused, {record}), row.isPaused) << row.what;
    }
    // Resting: a number below 0, or the element of the end the time is at.
    struct Rest {
        Value rest;
        double time;
        bool resting;
    };
    auto pair = [](double a, double b) {
        Value p = zk::NewArray();
        zk::Store(p, 0, a);
        zk::Store(p, 1, b);
        return p;
    };
    // A pair is read by time: 0 takes the first element, and 10 takes the second although the
    // duration is 60. So (2, -5) at 10 reads -5 and rests, (-2, 5) at 10 reads 5 and does not, and
    // the same pair at 0 reads -2 and rests.
    for (const Rest& r : {Rest{Value(-2.0), 0, true}, Rest{Value(2.0), 0, false}, Rest{pair(2, -5), 10, true},
                          Rest{pair(-2, 5), 10, false}, Rest{pair(-2, 5), 0, true}}) {
        zk::Store(playing, tween::kRest, r.rest);
        zk::Store(playing, tween::kTime, r.time);
        EXPECT_EQ(t.Yes(zkc_Script_TweenIsResting, {playing}), r.resting) << r.time;
    }
    // A deactivated target exists and is deactivated again; a collected
    // struct target does not.
    t.game.Call("instance_deactivate_object", {inst});
    EXPECT_TRUE(t.Yes(zkc_Script_TweenExists, {playing}));
    // TweenExists has to reach the deactivated target to answer, and must leave it deactivated
    // afterwards.
    EXPECT_FALSE(static_cast<bool>(t.game.Call("instance_exists", {inst})));
    t.game.Call("instance_activate_object", {inst});
    Value gone = t.Fire(t.Struct("gGone"));
    t.game.SetGlobal("gGoneRecord", gone);  // the record outlives its target's collection
    t.game.SetGlobal("gGone", Value::Undefined());
    t.game.Call("gc_collect");
    // The collection requested above completes at the end of a frame, possibly one frame late,
    // hence two frames before the check.
    ASSERT_TRUE(t.game.Frames(2));
    EXPECT_FALSE(t.Yes(zkc_Script_TweenExists, {gone}));
    // The just-happened queries take ids only.
    Value record = t.Fire(t.Struct("gJust"));
    const Value id = zk::At(record, tween::kId);
    t.Run(zkc_Script_TweenFinish, {record});
    // Asked before the next frame, while the finish event is still in its map. The maps are keyed
    // by id, so a record finds no entry even for the same tween.
    EXPECT_TRUE(t.Yes(zkc_Script_TweenJustFinished, {id}));
    EXPECT_FALSE(t.Yes(zkc_Script_TweenJustFinished, {record}));
    ASSERT_TRUE(t.game.Frames(1));
    EXPECT_FALSE(t.Yes(zkc_Script_TweenJustFinished, {id})) << "cleared by the next Begin Step";
    // Each query makes sure of the shared tweener on its first call, as every
    // public function does, before it reads the event maps.
    for (const zk::Code* code : {&zkc_Script_TweenJustStarted_code, &zkc_Script_TweenJustFinished_code,
                                 &zkc_Script_TweenJustStopped_code, &zkc_Script_TweenJustPaused_code,
                                 &zkc_Script_TweenJustResumed_code, &zkc_Script_TweenJustRested_code,
                                 &zkc_Script_TweenJustContinued_code}) {
        t.Run(code->Function(), {id});
        EXPECT_NE(Value(zk::StaticsOf(*code)[var::_]).Kind(), KIND_UNSET) << code->Name();
    }
    // Stopping through a selection stops each live tween of the instance once.
    t.Run(zkc_Script_TweenResume, {paused});
    t.Run(zkc_Script_TweenStop, {inst});
    EXPECT_EQ(zk::At(playing, tween::kState).Real(), -4) << "fired tweens are destroyed when stopped";
    EXPECT_EQ(zk::At(paused, tween::kState).Real(), -4);
}

}  // namespace
