// The main tween functions in the running game: firing and creating (the
// settings a short call leaves to the template), play and replay, delayed
// play, redefinition, chains, script tweens, easy tweens, the units' global
// function values and the animation wrapper's road, from a screen state
// pushed on the game's stack, under the frame clock.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"
#include "tween/Tween.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Drives the tween scripts in two ways: directly, with argument lists built by the Tweens fixture,
// and through a game state whose OnEnter calls DoTween when the state is pushed. Callbacks write
// to the global arrays gMainHeard and gMainSelves, which Start creates and which must exist before
// a callback runs. The tests compare those notes with the slots of the tween records and with the
// animated members themselves. Frames are advanced where an outcome depends on time; elsewhere the
// effect of a call is read as soon as it returns.
ZK_VARIABLE(gMainHeard)
ZK_VARIABLE(gMainSelves)
ZK_VARIABLE(mAnimProgress)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnFinished)
ZK_VARIABLE(OnStarted)
ZK_VARIABLE(mDelayed)
ZK_FUNCTION(array_push)
ZK_FUNCTION(instance_find)

ZK_DECLARE_SCRIPT(TweenPlayDelay);
ZK_DECLARE_SCRIPT(TweenMore);
ZK_DECLARE_SCRIPT(TweenScript);
ZK_DECLARE_SCRIPT(TweenMoreScript);
ZK_DECLARE_SCRIPT(TweenEasyMove);
ZK_DECLARE_SCRIPT(TweenEasyScale);
ZK_DECLARE_SCRIPT(TweenEasyFade);
ZK_DECLARE_SCRIPT(TweenEasyUseDelta);
ZK_DECLARE_SCRIPT(TweenEasyRotate);
ZK_DECLARE_SCRIPT(TweenEasyBlend);
ZK_DECLARE_SCRIPT(TweenEasyImage);
ZK_DECLARE_SCRIPT(TweenEasyTurn);
ZK_DECLARE_SCRIPT(TweenEasySpeed);
ZK_DECLARE_SCRIPT(TweenEasySpeedHV);
ZK_DECLARE_SCRIPT(TweenEasyPath);
ZK_DECLARE_SCRIPT(DoTween);

using testsupport::GameHarness;
using zk::Value;

// A callback noting its argument (or 0 without one) and its self's v.
ZK_SCRIPT(test_main_hear) {
    // The 0 for a call without arguments is a mark of its own, by which the chain test recognises
    // the one timer that was given none.
    fn.call(fun::array_push, Value(zk::global[var::gMainHeard]), fn.argCount() > 0 ? fn.arg(0) : Value(0.0));
}

// The road's screen: entering, it animates its own mAnimProgress from 0 to 1
// in 0.25 s and hears of the end (1) with its own self; delayed, it animates
// the manager instance's, 0.5 s later, and hears of the start (2) too.
void NoteRoad(zk::Call& fn, double event) {
    // Both arrays grow by one in each call, so an index means the same callback in both: the self
    // at index 1 belongs to the event at index 1.
    fn.call(fun::array_push, Value(zk::global[var::gMainHeard]), event);
    fn.call(fun::array_push, Value(zk::global[var::gMainSelves]), fn.self.AsValue());
}
ZK_METHOD(TestTweenRoadState, OnFinished) { NoteRoad(fn, 1); }
ZK_METHOD(TestTweenRoadState, OnStarted) { NoteRoad(fn, 2); }
ZK_METHOD(TestTweenRoadState, OnEvent) {}
ZK_METHOD(TestTweenRoadState, OnEnter) {
    const Value ease = zk::FunctionRef(zkc_Script_EaseLinear_code);
    if (fn.self[var::mDelayed].Get()) {
        const Value manager = fn.call(fun::instance_find, obj::o_GameManager, 0.0);
        // -1 lies outside the 0 to 1 range of the animation, so the test can see that nothing is
        // written while the tween waits out its delay.
        zk::On(manager)[var::mAnimProgress] = -1.0;
        // The arguments run target, ease, delay, duration, property, from, to, then the finish and
        // start callbacks. Times are in seconds here, unlike the step counts used by the direct
        // calls below.
        fn.call(zkc_Script_DoTween, manager, ease, 0.5, 0.25, Value::String("mAnimProgress"), 0.0, 1.0,
                fn.self[var::OnFinished].Get(), fn.self[var::OnStarted].Get());
    } else {
        // No start callback is passed, so this road adds a single 1 to gMainHeard.
        fn.call(zkc_Script_DoTween, fn.self.AsValue(), ease, 0.0, 0.25, Value::String("mAnimProgress"), 0.0, 1.0,
                fn.self[var::OnFinished].Get());
    }
}
ZK_CONSTRUCTOR(TestTweenRoadState) {
    // The state builds on GameState and supplies its own methods by name; OnEnter later reads
    // OnFinished and OnStarted back from self to pass them on as callbacks.
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_TestTweenRoadState_OnEnter},
                                               {var::OnFinished, zkc_Method_TestTweenRoadState_OnFinished},
                                               {var::OnStarted, zkc_Method_TestTweenRoadState_OnStarted},
                                               {var::OnEvent, zkc_Method_TestTweenRoadState_OnEvent}});
    // The argument given to PushState, 0 or 1, chooses the road. It has to be stored by the
    // constructor because OnEnter branches on it.
    fn.self[var::mDelayed] = fn.arg(0);
    fn.self[var::mAnimProgress] = 0.0;
}

namespace {

Value Str(const char* text) { return Value::String(text); }
Value Num(double v) { return Value(v); }
// Passed as the delta argument, it makes delay and duration count in steps: a duration of 3 is
// then three steps and not three seconds.
const Value kNo = Value::Bool(false);

// Wraps one harness with the calls the tests share. Most helpers take a tween's id and fetch the
// record anew, so they see its present state.
struct Tweens {
    GameHarness game{{}, "-noaudio"};
    // The arrays are created once the game is up, since both steps go through the running game.
    // Each test thus begins with nothing heard.
    bool Start() {
        if (!game.Started() || !game.Frames(2)) return false;
        game.SetGlobal("gMainHeard", game.Call("array_create", {Num(0)}));
        game.SetGlobal("gMainSelves", game.Call("array_create", {Num(0)}));
        return true;
    }
    // Takes the arguments by value: the raw pointers refer to this copy, so a caller can reuse its
    // own vector for the next call. The given instance serves as both self and other.
    Value RunOn(CInstance* self, CompiledScriptFunction function, std::vector<Value> values) {
        std::vector<RValue*> pointers;
        for (Value& v : values) pointers.push_back(&v);
        Value result = Value::Undefined();
        function(self, self, result, static_cast<int32_t>(pointers.size()), pointers.data());
        return result;
    }
    // Calls with no self at all; scripts that take their target or keep their state on the caller
    // need RunOn.
    Value Run(CompiledScriptFunction function, std::vector<Value> values) {
        return RunOn(nullptr, function, std::move(values));
    }
    // The member v is what the direct tweens animate; x and y give the struct a position for the
    // easy tweens, which work on their caller. The global keeps the struct alive, as tweens hold
    // it weakly.
    Value Struct(const char* global) {
        Value made = game.Call("json_parse", {Str("{\"v\": 0, \"x\": 100, \"y\": 50}")});
        game.SetGlobal(global, made);
        return made;
    }
    Value Record(const Value& id) { return Run(zkc_Script_TZKQ_FetchTween, {id}); }
    // The id must name a registered tween, because the record is indexed without a check.
    double Slot(const Value& id, int32_t slot) { return zk::At(Record(id), slot).Real(); }
    Value Linear() { return zk::FunctionRef(zkc_Script_EaseLinear_code); }
    Value Hear() { return zk::FunctionRef(zkc_Script_test_main_hear_code); }
    // A tween of target.v from 0 to `to` over `steps` steps.
    std::vector<Value> Args(const Value& target, double steps, double to = 10) {
        // The order is target, ease, mode, delta, delay, duration, property, from, to. Tests
        // shorten the list from the end or put the tween to follow in front, so positions matter.
        return {target, Linear(), Num(0), kNo, Num(0), Num(steps), Str("v"), Num(0), Num(to)};
    }
    // Returns a copy of the notes so far; the global must already hold the array that Start made.
    std::vector<double> Heard() {
        std::vector<double> out;
        const Value list = game.Global("gMainHeard");
        for (int32_t k = 0; k < list.pArray->m_length; ++k) out.push_back(zk::At(list, k).Real());
        return out;
    }
    bool Exists(const Value& id) { return static_cast<bool>(Run(zkc_Script_TweenExists, {id})); }
    // For the struct targets used here, the state slot holds a struct while the tween plays and a
    // number, such as kStopped or kDelaying, otherwise. An id without a record counts as not
    // playing.
    bool Playing(const Value& id) {
        const Value record = Record(id);
        return tween::IsArray(record) && tween::IsStruct(zk::At(record, tween::kState));
    }
};

// Runs the same argument list at several lengths and checks that each setting comes from the call
// where given and from the TweenDefault record where not.
TEST(HarnessTweenMain, FiringAndCreatingTakeWhatTheCallLeavesFromTheTemplate) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gMainFire");
    const Value model = t.game.Member(t.game.Global("TZKQ"), "TweenDefault");
    const Value first = t.Run(zkc_Script_TweenFire, t.Args(s, 30));
    // Compares two calls in a row, so nothing else may make a tween between them.
    EXPECT_EQ(t.Run(zkc_Script_TweenFire, t.Args(s, 30)).Real(), first.Real() + 1) << "ids are consecutive";
    struct Row {
        bool fire;
        int32_t count;  // of the full nine arguments
        double duration, destroy, state;
    };
    const double tmplDuration = zk::At(model, tween::kDuration).Real();
    // With two arguments, target and ease remain, so the duration is the template's and not 30.
    // Fired tweens carry the destroy flag 1, created ones 0 and the stopped state.
    for (const Row& row : std::vector<Row>{{true, 9, 30, 1, 0},
                                           {true, 2, tmplDuration, 1, 0},
                                           {false, 1, tmplDuration, 0, tween::kStopped},
                                           {false, 3, tmplDuration, 0, tween::kStopped},
                                           {false, 9, 30, 0, tween::kStopped}}) {
        std::vector<Value> args = t.Args(s, 30);
        // Cuts from the end. A count of 3 keeps target, ease and mode, and drops the duration at
        // index 5 with everything after it.
        args.resize(row.count);
        const Value id = t.Run(row.fire ? zkc_Script_TweenFire : zkc_Script_TweenCreate, args);
        ASSERT_TRUE(t.Exists(id)) << row.fire << " " << row.count;
        const Value record = t.Record(id);
        EXPECT_EQ(zk::At(record, tween::kDuration).Real(), row.duration) << row.fire << " " << row.count;
        // The nine-argument rows pass 0 for delay and mode themselves, so for them these two
        // checks also rely on the template holding 0 there.
        EXPECT_EQ(zk::At(record, tween::kDelay).Real(), zk::At(model, tween::kDelay).Real());
        EXPECT_EQ(zk::At(record, tween::kMode).Real(), zk::At(model, tween::kMode).Real());
        EXPECT_EQ(zk::At(record, tween::kDestroyFlag).Real(), row.destroy);
        // A fired tween's state is a struct and not a number, so the state column of the table is
        // used for created tweens alone.
        if (row.fire) EXPECT_TRUE(t.Playing(id)) << row.count;
        else EXPECT_EQ(zk::At(record, tween::kState).Real(), row.state) << row.count;
        EXPECT_EQ(t.game.Member(zk::At(record, tween::kTarget), "ref").pObj, s.pObj) << "the target, held weakly";
    }
    // A labelled call: the duration label alone, the target the caller.
    const Value labelled = t.RunOn(zk::AsInstance(s.pObj), zkc_Script_TweenCreate, {Str("$7")});
    EXPECT_EQ(t.Slot(labelled, tween::kDuration), 7);
    // Created with no arguments from a struct: that struct is the target.
    const Value bare = t.RunOn(zk::AsInstance(s.pObj), zkc_Script_TweenCreate, {});
    EXPECT_EQ(t.game.Member(zk::At(t.Record(bare), tween::kTarget), "ref").pObj, s.pObj);
}

// Plays one tween again and again with a different second argument each time, then tries the ways
// of naming a tween: id, record, 0 and a negative number.
TEST(HarnessTweenMain, PlayRestartsAndRedefinesByTheFormOfItsSecondArgument) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gMainPlay");
    const Value id = t.Run(zkc_Script_TweenCreate, t.Args(s, 30));
    EXPECT_EQ(t.Run(zkc_Script_TweenPlay, {id}).Real(), id.Real());
    EXPECT_TRUE(t.Playing(id));
    EXPECT_EQ(t.Slot(id, tween::kDuration), 30) << "played with the settings it was made with";
    // Positional: new settings and properties; labelled: only what it names.
    t.Run(zkc_Script_TweenPlay, {id, zk::FunctionRef(zkc_Script_EaseInQuad_code), Num(0), kNo, Num(0), Num(2),
                                 Str("v"), Num(0), Num(50)});
    EXPECT_EQ(t.Slot(id, tween::kDuration), 2);
    // The label names the duration alone: 2 becomes 9.
    t.Run(zkc_Script_TweenPlay, {id, Str("$9")});
    EXPECT_EQ(t.Slot(id, tween::kDuration), 9);
    // Not a shorthand: a text of a byte above 127, or "@": the positional
    // form (an ease name), whose short list keeps the template's duration.
    const double tmplDuration = zk::At(t.game.Member(t.game.Global("TZKQ"), "TweenDefault"), tween::kDuration).Real();
    for (const char* ease : {"\xC3\xA9", "@x", "linear"}) {
        // Sets the duration to 9 before each try, so the template's value afterwards shows that
        // the settings were rewritten and not left over from the last round.
        t.Run(zkc_Script_TweenPlay, {id, Str("$9")});
        t.Run(zkc_Script_TweenPlay, {id, Str(ease)});
        EXPECT_EQ(t.Slot(id, tween::kDuration), tmplDuration) << ease;
        EXPECT_TRUE(t.Exists(id));
    }
    // 0 names the newest tween and gives its record; a negative number none.
    const Value newest = t.Run(zkc_Script_TweenCreate, t.Args(s, 30));
    const Value played = t.Run(zkc_Script_TweenPlay, {Num(0)});
    // The array pointers are compared, which tells the tween's own record from a copy with equal
    // contents.
    EXPECT_TRUE(tween::IsArray(played) && played.pArray == t.Record(newest).pArray) << "the newest tween's record";
    EXPECT_TRUE(t.Playing(newest));
    EXPECT_EQ(t.Run(zkc_Script_TweenPlay, {played}).pArray, played.pArray) << "a record given comes back";
    // Undefined shows that no tween was found, where the earlier calls gave back the id or the
    // record.
    EXPECT_EQ(t.Run(zkc_Script_TweenPlay, {Num(-1)}).Kind(), KIND_UNDEFINED);
    // Delayed play: the delay written, the tween waiting; a missing delay is 0.
    const Value later = t.Run(zkc_Script_TweenCreate, t.Args(s, 30));
    EXPECT_EQ(t.Run(zkc_Script_TweenPlayDelay, {later, Num(5)}).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(t.Slot(later, tween::kState), tween::kDelaying);
    // The missing delay replaces the 5 written before, and the tween plays at once: no frame has
    // run between this call and the check.
    t.Run(zkc_Script_TweenPlayDelay, {later});
    EXPECT_TRUE(t.Playing(later));
    // A destroyed tween plays no more.
    t.Run(zkc_Script_TweenDestroy, {later});
    EXPECT_EQ(t.Run(zkc_Script_TweenPlay, {later}).Kind(), KIND_UNDEFINED);
}

// Redefines a tween in flight and follows it to its end, then tries tweens that are gone, carry an
// odd state or have lost their target.
TEST(HarnessTweenMain, RedefinitionKeepsCallbacksDirectionAndDestroyRule) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gMainDefine");
    // Fired and not created, so that the destroy flag is 1 and its survival can be checked.
    const Value id = t.Run(zkc_Script_TweenFire, t.Args(s, 30));
    t.Run(zkc_Script_TweenAddCallback, {id, Num(1), s, t.Hear(), Num(4)});
    // Remembers the number of the events map; finding the same number afterwards means the map was
    // kept and not rebuilt, with the callback still in it.
    const Value events = zk::At(t.Record(id), tween::kEventsMap);
    Value held = t.Record(id);
    // -2 differs from the template's 1 in both sign and size, so reading 1 afterwards proves that
    // the slot was written anew.
    zk::Store(held, tween::kScale, -2.0);
    EXPECT_EQ(t.Run(zkc_Script_TweenDefine, {id, t.Linear(), Num(0), kNo, Num(0), Num(3), Str("v"), Num(0), Num(20)})
                  .Kind(),
              KIND_UNDEFINED);
    const Value record = t.Record(id);
    EXPECT_EQ(zk::At(record, tween::kDuration).Real(), 3);
    EXPECT_EQ(zk::At(record, tween::kScale).Real(), 1) << "scale back to the template's";
    EXPECT_EQ(zk::At(record, tween::kDestroyFlag).Real(), 1);
    EXPECT_EQ(zk::At(record, tween::kEventsMap).Real(), events.Real());
    EXPECT_TRUE(t.Playing(id));
    // Five frames are more than the new duration of 3 steps needs, but far fewer than the old 30,
    // so an end within them also shows that the new duration is in force.
    t.game.Frames(5);
    EXPECT_EQ(t.Heard(), std::vector<double>{4}) << "the finish callback survived";
    EXPECT_FALSE(t.Exists(id)) << "destroyed by the kept rule";
    // A tween that does not exist, or an argument that names none: nothing changes.
    const Value gone = t.Run(zkc_Script_TweenCreate, t.Args(s, 30));
    // Fetched before the destroy call, while the id still leads to it. The value keeps the array
    // readable afterwards, so the check below can look at a record whose tween is gone.
    const Value goneRecord = t.Record(gone);
    t.Run(zkc_Script_TweenDestroy, {gone});
    for (const Value& arg : {gone, goneRecord, Num(-7), Value::Undefined()})
        EXPECT_EQ(t.Run(zkc_Script_TweenDefine, {arg, Str("$1")}).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(zk::At(goneRecord, tween::kDuration).Real(), 30) << "left as it was";
    // A registered tween whose state a script set to -4 is an id like any
    // other: reset to the template, nothing applied.
    const Value marked = t.Run(zkc_Script_TweenCreate, t.Args(s, 30));
    // The three possible outcomes differ: 30 would mean untouched, 5 the label applied, 1 the
    // reset to the template.
    t.Run(zkc_Script_TweenSet, {marked, Str("state"), Num(-4)});
    EXPECT_EQ(t.Run(zkc_Script_TweenDefine, {marked, Str("$5")}).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(t.Slot(marked, tween::kDuration), 1) << "reset, and the label not applied";
    // Still registered, its target gone: reset to the template, nothing applied.
    const Value inst = t.game.Call("instance_create_depth", {Num(0), Num(0), Num(0), Num(45)});
    const Value orphan = t.Run(zkc_Script_TweenCreate, t.Args(inst, 30));
    // No frame runs between the destruction and the redefinition, and the fetch below confirms
    // that the tween is still registered without its target.
    t.game.Call("instance_destroy", {inst});
    EXPECT_EQ(t.Run(zkc_Script_TweenDefine, {orphan, Str("$7")}).Kind(), KIND_UNDEFINED);
    const Value orphanRecord = t.Record(orphan);
    ASSERT_TRUE(tween::IsArray(orphanRecord));
    const Value model = t.game.Member(t.game.Global("TZKQ"), "TweenDefault");
    EXPECT_EQ(zk::At(orphanRecord, tween::kDuration).Real(), zk::At(model, tween::kDuration).Real())
        << "reset, and the label not applied";
    // For an instance the target slot holds the id itself, so it can still be compared after the
    // instance is gone; a struct target would be a weak reference.
    EXPECT_EQ(zk::At(orphanRecord, tween::kTarget).Real(), inst.Real()) << "the target kept";
    EXPECT_EQ(zk::At(orphanRecord, tween::kId).Real(), orphan.Real());
}

// Builds the chain a, b, c of three steps each, hangs a script timer on its end, and starts three
// independent timers beside it, so one run of 20 frames shows both the chain and the timers.
TEST(HarnessTweenMain, AChainOfThreePlaysInTurnAndScriptTweensCallLater) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gMainChain");
    CInstance* me = zk::AsInstance(s.pObj);
    const Value a = t.RunOn(me, zkc_Script_TweenFire, t.Args(s, 3));
    std::vector<Value> more = t.Args(s, 3);
    // TweenMore wants the tween to follow ahead of the usual arguments. The same vector then
    // serves for c, with b put in the first place.
    more.insert(more.begin(), a);
    const Value b = t.RunOn(me, zkc_Script_TweenMore, more);
    more[0] = b;
    const Value c = t.RunOn(me, zkc_Script_TweenMore, more);
    EXPECT_EQ(t.Slot(b, tween::kState), tween::kStopped);
    // The flag comes from a, which was fired, and reaches c by way of b, which was itself made by
    // TweenMore.
    EXPECT_EQ(t.Slot(c, tween::kDestroyFlag), 1) << "the destroy rule passed on";
    // Nothing to follow: undefined, and no tween made.
    const double index = t.game.Member(t.game.Global("TZKQ"), "TweenIndex").Real();
    EXPECT_EQ(t.RunOn(me, zkc_Script_TweenMore, {Value::Undefined(), s}).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(t.RunOn(me, zkc_Script_TweenMore, {Num(-9), s}).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(t.RunOn(me, zkc_Script_TweenMoreScript, {Num(-9), s, kNo, Num(1), t.Hear()}).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(t.game.Member(t.game.Global("TZKQ"), "TweenIndex").Real(), index);
    // Script tweens: arguments after the script reach it; a timer chained
    // to c runs after c and its own two steps.
    t.RunOn(me, zkc_Script_TweenScript, {s, kNo, Num(2), t.Hear(), Num(1), Num(99)});
    t.RunOn(me, zkc_Script_TweenMoreScript, {c, s, kNo, Num(2), t.Hear(), Num(3)});
    const Value pair = t.game.Call("array_create", {Num(1), s});
    // An array is given in place of a plain target, and the timer must still call its script after
    // 4 steps.
    t.RunOn(me, zkc_Script_TweenScript, {pair, kNo, Num(4), t.Hear(), Num(2)});
    // Neither a target nor script arguments: the timer still runs after 5 steps and is noted as 0.
    t.RunOn(me, zkc_Script_TweenScript, {Value::Undefined(), kNo, Num(5), t.Hear()});
    std::vector<int> order;
    for (int frame = 0; frame < 20; ++frame) {
        t.game.Frames(1);
        if (t.Playing(b) && order.empty()) order.push_back(frame);
        // Waits until b has been seen, so the first entry is b's frame and the second c's. Were
        // both first seen in one frame, the entries would be equal and the comparison below would
        // fail.
        if (t.Playing(c) && order.size() == 1) order.push_back(frame);
    }
    ASSERT_EQ(order.size(), 2u) << "b, then c, played";
    EXPECT_LT(order[0], order[1]);
    EXPECT_FALSE(t.Exists(a) || t.Exists(b) || t.Exists(c));
    // The free timers come first, by their 2, 4 and 5 steps, giving 1, 2, 0. The chained one has
    // to wait for a, b and c, nine steps, and then its own two, so its 3 comes last.
    EXPECT_EQ(t.Heard(), (std::vector<double>{1, 2, 0, 3}));
}

// Gives two callers easy tweens of two kinds and checks which ones a repeated call replaces; the
// delta switch and the path variant follow.
TEST(HarnessTweenMain, EasyTweensReplaceOnlyTheirOwnKindOnTheirOwnCaller) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    // The returned value is dropped at once, so the raw pointer stays usable because the global
    // still holds the struct.
    CInstance* one = zk::AsInstance(t.Struct("gEasyOne").pObj);
    CInstance* two = zk::AsInstance(t.Struct("gEasyTwo").pObj);
    // Called without an argument, the script answers with the switch, which is off in a new game;
    // called with one, it sets the switch and returns undefined.
    EXPECT_FALSE(static_cast<bool>(t.Run(zkc_Script_TweenEasyUseDelta, {})));
    // From (0, 0) to (10, 10), delay 0, 30 steps, ease. The mode that could follow is left out,
    // and the same seven values suit the scale tween too.
    const std::vector<Value> move = {Num(0), Num(0), Num(10), Num(10), Num(0), Num(30), t.Linear()};
    const Value firstMove = t.RunOn(one, zkc_Script_TweenEasyMove, move);
    const Value scale = t.RunOn(one, zkc_Script_TweenEasyScale, move);
    const Value otherMove = t.RunOn(two, zkc_Script_TweenEasyMove, move);
    // Has to come last: of the three tweens already there, it may remove just the one with the
    // same kind and the same caller.
    const Value secondMove = t.RunOn(one, zkc_Script_TweenEasyMove, move);
    EXPECT_FALSE(t.Exists(firstMove));
    EXPECT_TRUE(t.Exists(secondMove) && t.Exists(scale) && t.Exists(otherMove));
    // The caller itself remembers its current tween of this kind in a member, which now holds the
    // second id.
    EXPECT_EQ(t.game.Member(t.game.Global("gEasyOne"), "__TweenEasyMove").Real(), secondMove.Real());
    EXPECT_EQ(t.Slot(secondMove, tween::kMode), 0) << "the mode left out is 0";
    // The delta switch reaches tweens fired afterwards; surplus arguments pass on.
    EXPECT_EQ(t.Run(zkc_Script_TweenEasyUseDelta, {Value::Bool(true)}).Kind(), KIND_UNDEFINED);
    // The undefined fills the place of the mode, so that the label after it counts as surplus. It
    // wins over the positional 30 and makes the duration 4.
    const Value fade = t.RunOn(one, zkc_Script_TweenEasyFade,
                               {Num(1), Num(0), Num(0), Num(30), t.Linear(), Value::Undefined(), Str("$4")});
    EXPECT_TRUE(static_cast<bool>(zk::At(t.Record(fade), tween::kDelta)));
    EXPECT_EQ(t.Slot(fade, tween::kDuration), 4) << "a surplus label after the groups is read";
    // The switch outlives the call that set it, so it is turned off again and the path tweens
    // below count in steps.
    t.Run(zkc_Script_TweenEasyUseDelta, {kNo});
    // The path's absolute flag is read by the runtime's truth rule: an
    // absolute tween holds the path alone, a relative one the path with the
    // x and y it is anchored at.
    const Value path = t.game.Call("path_add", {});
    t.game.Call("path_add_point", {path, Num(0), Num(0), Num(100)});
    t.game.Call("path_add_point", {path, Num(10), Num(0), Num(100)});
    struct Flag { const char* what; Value absolute; bool relative; };
    // The text and the struct count as true, undefined and 0 as false; a false absolute flag is
    // what makes the tween relative.
    for (const Flag& f : {Flag{"true", Value::Bool(true), false}, {"1", Num(1), false}, {"the text true", Str("true"), false},
                          {"a struct", t.game.Call("json_parse", {Str("{}")}), false}, {"undefined", Value::Undefined(), true},
                          {"0", Num(0), true}}) {
        const Value id = t.RunOn(one, zkc_Script_TweenEasyPath, {path, f.absolute, Num(0), Num(10), t.Linear()});
        // Steps into the raw property data: the first property, then the data held beside it at
        // index 1. An array there is the relative form.
        const Value data = zk::At(zk::At(zk::At(t.Record(id), tween::kRawPropertyData), 0), 1);
        EXPECT_EQ(tween::IsArray(data), f.relative) << f.what;
    }
}

// The animation wrapper's road from a pushed screen state, under the frame
// clock: whole-microsecond frames of 16,666 us; the frame after the fire
// counts no time yet, and 15 frames (0.24999 s) reach 0.25 s within the
// finish test's epsilon; mAnimProgress follows t / 0.25 until then and the
// finish callback runs once, with the state as self.
TEST(HarnessTweenMain, DoTweenFromAPushedStateFollowsTheClockAndFinishesOnce) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    // Read before the push, because the state fires its tween while it is being entered.
    const Value index = t.game.Member(t.game.Global("TZKQ"), "TweenIndex");
    ASSERT_TRUE(t.game.PushState("TestTweenRoadState", {0}));
    const Value states = t.game.Member(t.game.Global("gameStateManager"), "mStates");
    // The pushed state is the last element of the manager's list, so its index is the size less
    // one.
    const Value top = Num(t.game.Call("ds_list_size", {states}).Real() - 1);
    const Value state = t.game.Call("ds_list_find_value", {states, top});
    const Value id = t.game.Member(t.game.Global("TZKQ"), "TweenIndex");
    EXPECT_EQ(id.Real(), index.Real() + 1) << "one tween fired on entering";
    std::vector<double> vs;
    int finishedAt = -1;
    for (int step = 1; step <= 20; ++step) {
        t.game.Frames(1);
        // Read after each frame, so the value seen after frame 1 is at index 0, hence the step - 1
        // used below.
        vs.push_back(t.game.Member(state, "mAnimProgress").Real());
        // The first frame with a note is kept; without the test on finishedAt each later frame
        // would overwrite it and the result would be 20.
        if (finishedAt < 0 && !t.Heard().empty()) finishedAt = step;
    }
    const double dt = 16666e-6;
    // Counts the frames needed: 14 frames make 0.233324 s, still short of 0.2499, and 15 make
    // 0.24999, so the loop ends at 15.
    int reach = 1;
    while (reach * dt < 0.25 - 1e-4) ++reach;  // the finish test's epsilon
    // One more than the frames needed, because the first frame counts no time: the end is heard at
    // frame 16.
    EXPECT_EQ(finishedAt, reach + 1);
    // Covers the frames before the finish. Frame 1 must show 0, frame 2 0.016666 / 0.25 =
    // 0.066664, and frame 15 0.933296; from the finish on, the value is exactly 1.
    for (int step = 1; step < reach + 1; ++step)
        EXPECT_NEAR(vs[step - 1], (step - 1) * dt / 0.25, 1e-6) << "step " << step;
    EXPECT_EQ(vs.back(), 1);
    EXPECT_EQ(t.Heard(), std::vector<double>{1});
    EXPECT_EQ(zk::At(t.game.Global("gMainSelves"), 0).pObj, state.pObj) << "the state is the callback's self";
    // DoTween's tween removes itself when done, so its id no longer names one.
    EXPECT_FALSE(t.Exists(id));
    // An instance target, 0.5 s of delay: the start callback runs when the
    // delay ends (frame 31 counts 0.49998 s, frame 32 passes it), bound to
    // the instance, and the finish follows 0.25 s later.
    ASSERT_TRUE(t.game.PushState("TestTweenRoadState", {1}));
    const Value manager = t.game.Find(obj::o_GameManager.index);
    // After 30 frames, 29 of which count, 0.483314 s have passed, less than the delay. The one
    // note is still the finish of the first road.
    t.game.Frames(30);
    EXPECT_EQ(t.Heard().size(), 1u);
    EXPECT_EQ(t.game.Member(manager, "mAnimProgress").Real(), -1) << "untouched while it waits";
    t.game.Frames(2);
    EXPECT_EQ(t.Heard(), (std::vector<double>{1, 2}));
    EXPECT_EQ(zk::At(t.game.Global("gMainSelves"), 1).Real(), manager.Real()) << "bound to the tween's target";
    // Sixteen frames make 0.266656 s, enough for the duration of 0.25 s.
    t.game.Frames(16);
    // The notes are not cleared between the two roads: the first 1 belongs to the state's own
    // tween, and the 2 and the last 1 to the manager's.
    EXPECT_EQ(t.Heard(), (std::vector<double>{1, 2, 1}));
    EXPECT_EQ(t.game.Member(manager, "mAnimProgress").Real(), 1);
}

// The units' global code binds every public function of the library's
// units, and the wrapper, to a global function value of its name.
TEST(HarnessTweenMain, TheUnitsBindTheirFunctionsAsGlobalFunctionValues) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    // Pairs the name of each global with the code it must lead to; a function added to these units
    // needs a row here to be covered.
    const std::pair<const char*, const zk::Code*> bound[] = {
        {"TweenFire", &zkc_Script_TweenFire_code},           {"TweenCreate", &zkc_Script_TweenCreate_code},
        {"TweenPlay", &zkc_Script_TweenPlay_code},           {"TweenPlayDelay", &zkc_Script_TweenPlayDelay_code},
        {"TweenMore", &zkc_Script_TweenMore_code},           {"TweenScript", &zkc_Script_TweenScript_code},
        {"TweenMoreScript", &zkc_Script_TweenMoreScript_code}, {"TweenDefine", &zkc_Script_TweenDefine_code},
        {"TweenEasyUseDelta", &zkc_Script_TweenEasyUseDelta_code}, {"TweenEasyMove", &zkc_Script_TweenEasyMove_code},
        {"TweenEasyScale", &zkc_Script_TweenEasyScale_code}, {"TweenEasyRotate", &zkc_Script_TweenEasyRotate_code},
        {"TweenEasyFade", &zkc_Script_TweenEasyFade_code},   {"TweenEasyBlend", &zkc_Script_TweenEasyBlend_code},
        {"TweenEasyImage", &zkc_Script_TweenEasyImage_code}, {"TweenEasyTurn", &zkc_Script_TweenEasyTurn_code},
        {"TweenEasySpeed", &zkc_Script_TweenEasySpeed_code}, {"TweenEasySpeedHV", &zkc_Script_TweenEasySpeedHV_code},
        {"TweenEasyPath", &zkc_Script_TweenEasyPath_code},   {"DoTween", &zkc_Script_DoTween_code},
        // The easing, events, state, settings, tools, system and track units.
        {"EaseLinear", &zkc_Script_EaseLinear_code},
        {"EaseInQuad", &zkc_Script_EaseInQuad_code},
        {"EaseOutQuad", &zkc_Script_EaseOutQuad_code},
        {"EaseInOutQuad", &zkc_Script_EaseInOutQuad_code},
        {"EaseInCubic", &zkc_Script_EaseInCubic_code},
        {"EaseOutCubic", &zkc_Script_EaseOutCubic_code},
        {"EaseInOutCubic", &zkc_Script_EaseInOutCubic_code},
        {"EaseInQuart", &zkc_Script_EaseInQuart_code},
        {"EaseOutQuart", &zkc_Script_EaseOutQuart_code},
        {"EaseInOutQuart", &zkc_Script_EaseInOutQuart_code},
        {"EaseInQuint", &zkc_Script_EaseInQuint_code},
        {"EaseOutQuint", &zkc_Script_EaseOutQuint_code},
        {"EaseInOutQuint", &zkc_Script_EaseInOutQuint_code},
        {"EaseInSine", &zkc_Script_EaseInSine_code},
        {"EaseOutSine", &zkc_Script_EaseOutSine_code},
        {"EaseInOutSine", &zkc_Script_EaseInOutSine_code},
        {"EaseInCirc", &zkc_Script_EaseInCirc_code},
        {"EaseOutCirc", &zkc_Script_EaseOutCirc_code},
        {"EaseInOutCirc", &zkc_Script_EaseInOutCirc_code},
        {"EaseInExpo", &zkc_Script_EaseInExpo_code},
        {"EaseOutExpo", &zkc_Script_EaseOutExpo_code},
        {"EaseInOutExpo", &zkc_Script_EaseInOutExpo_code},
        {"EaseInBack", &zkc_Script_EaseInBack_code},
        {"EaseOutBack", &zkc_Script_EaseOutBack_code},
        {"EaseInOutBack", &zkc_Script_EaseInOutBack_code},
        {"EaseInBounce", &zkc_Script_EaseInBounce_code},
        {"EaseOutBounce", &zkc_Script_EaseOutBounce_code},
        {"EaseInOutBounce", &zkc_Script_EaseInOutBounce_code},
        {"EaseInElastic", &zkc_Script_EaseInElastic_code},
        {"EaseOutElastic", &zkc_Script_EaseOutElastic_code},
        {"EaseInOutElastic", &zkc_Script_EaseInOutElastic_code},
        {"Ease", &zkc_Script_Ease_code},
        {"EaseToCurve", &zkc_Script_EaseToCurve_code},
        {"EaseToString", &zkc_Script_EaseToString_code},
        {"TZKQ_2_EaseFunctions", &zkc_Script_TZKQ_2_EaseFunctions_code},
        {"TweenAddCallback", &zkc_Script_TweenAddCallback_code},
        {"TweenAddCallbackUser", &zkc_Script_TweenAddCallbackUser_code},
        {"TweenCallbackEnable", &zkc_Script_TweenCallbackEnable_code},
        {"TweenCallbackInvalidate", &zkc_Script_TweenCallbackInvalidate_code},
        {"TweenCallbackIsEnabled", &zkc_Script_TweenCallbackIsEnabled_code},
        {"TweenCallbackIsValid", &zkc_Script_TweenCallbackIsValid_code},
        {"TweenEventClear", &zkc_Script_TweenEventClear_code},
        {"TweenEventEnable", &zkc_Script_TweenEventEnable_code},
        {"TweenEventIsEnabled", &zkc_Script_TweenEventIsEnabled_code},
        {"TweenExists", &zkc_Script_TweenExists_code},
        {"TweenIsActive", &zkc_Script_TweenIsActive_code},
        {"TweenIsPlaying", &zkc_Script_TweenIsPlaying_code},
        {"TweenIsPaused", &zkc_Script_TweenIsPaused_code},
        {"TweenIsResting", &zkc_Script_TweenIsResting_code},
        {"TweenJustStarted", &zkc_Script_TweenJustStarted_code},
        {"TweenJustFinished", &zkc_Script_TweenJustFinished_code},
        {"TweenJustStopped", &zkc_Script_TweenJustStopped_code},
        {"TweenJustPaused", &zkc_Script_TweenJustPaused_code},
        {"TweenJustResumed", &zkc_Script_TweenJustResumed_code},
        {"TweenJustRested", &zkc_Script_TweenJustRested_code},
        {"TweenJustContinued", &zkc_Script_TweenJustContinued_code},
        {"TweenStop", &zkc_Script_TweenStop_code},
        {"TweenPause", &zkc_Script_TweenPause_code},
        {"TweenResume", &zkc_Script_TweenResume_code},
        {"TweenReverse", &zkc_Script_TweenReverse_code},
        {"TweenDestroy", &zkc_Script_TweenDestroy_code},
        {"TweenDestroyWhenDone", &zkc_Script_TweenDestroyWhenDone_code},
        {"TweenFinish", &zkc_Script_TweenFinish_code},
        {"TweenFinishDelay", &zkc_Script_TweenFinishDelay_code},
        {"TweenGet", &zkc_Script_TweenGet_code},
        {"TweenSet", &zkc_Script_TweenSet_code},
        {"TweenDefaultGet", &zkc_Script_TweenDefaultGet_code},
        {"TweenDefaultSet", &zkc_Script_TweenDefaultSet_code},
        {"TweenGroupGetTimeScale", &zkc_Script_TweenGroupGetTimeScale_code},
        {"TweenGroupSetTimeScale", &zkc_Script_TweenGroupSetTimeScale_code},
        {"TweenCalc", &zkc_Script_TweenCalc_code},
        {"TweenStep", &zkc_Script_TweenStep_code},
        {"TweensFetch", &zkc_Script_TweensFetch_code},
        {"TweensIncludeDeactivated", &zkc_Script_TweensIncludeDeactivated_code},
        {"TweenSystemGet", &zkc_Script_TweenSystemGet_code},
        {"TweenSystemSet", &zkc_Script_TweenSystemSet_code},
        {"TweenSystemFlushDestroyed", &zkc_Script_TweenSystemFlushDestroyed_code},
        {"TweenSystemClearRoom", &zkc_Script_TweenSystemClearRoom_code},
        {"TPTrack", &zkc_Script_TPTrack_code},
    };
    for (const auto& [name, code] : bound) {
        const Value value = t.game.Global(name);
        // Stops at the first name that is not bound to a method, as asking for the index of
        // another kind of value would say nothing useful.
        ASSERT_TRUE(static_cast<bool>(t.game.Call("is_method", {value}))) << name;
        // Compares the whole encoded reference, so both the kind, a script, and the id must match;
        // an equal number of another kind would not pass.
        EXPECT_EQ(t.game.Call("method_get_index", {value}).v64, RefType_Encode(REFTYPE_SCRIPT, code->Id())) << name;
    }
    // Called through its value, a function does its work.
    EXPECT_FALSE(static_cast<bool>(t.game.Call("script_execute", {t.game.Global("TweenEasyUseDelta")})));
}

}  // namespace
