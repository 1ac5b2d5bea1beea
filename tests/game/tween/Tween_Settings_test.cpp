// The settings unit in the running game: reading and writing a tween's
// settings by label (plain, computed and self-valued labels, and the labels
// TweenSet refuses), the defaults of new tweens and the group time scales.
#include "game/support/GameHarness.h"
#include "support/BuiltinCall.h"
#include "tween/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::GameHarness;
using zk::Value;

namespace {

// Drives a settings library through its compiled script functions inside a started game, then
// compares what the labels answer with what the tween records hold. A test builds its own harness,
// starts it, makes targets and tweens on it, and passes calls through one helper that lays out the
// script arguments. Records are read and written by slot as well as by label, so stored and
// reported values can be told apart. Default template and group scale cells live in the running
// game, so earlier calls in a test shape the later ones.
Value Str(const char* text) { return Value::String(text); }
// Feeds tweens with two properties, one element for each. An undefined element leaves that
// property alone: undefined and 5 turn the starts 1 and 3 into 1 and 5.
Value Pair(const Value& a, const Value& b) {
    Value p = zk::NewArray();
    zk::Store(p, 0, a);
    zk::Store(p, 1, b);
    return p;
}

struct Tweens {
    GameHarness game{{}, "-noaudio"};
    // Must succeed before any other member is used, hence the ASSERT in the tests. The frames are
    // skipped when the game did not start.
    bool Start() { return game.Started() && game.Frames(2); }
    // The arguments are taken by value so that they have addresses which stay valid for the whole
    // call. The result is preset to undefined, which is what the caller sees if the function
    // writes nothing.
    Value Run(CompiledScriptFunction function, std::vector<Value> values) {
        std::vector<RValue*> pointers;
        // The loop variable must be a reference: the address of a copy would dangle after its
        // iteration.
        for (Value& v : values) pointers.push_back(&v);
        Value result = Value::Undefined();
        function(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()), pointers.data());
        return result;
    }
    Value Sys(const char* member) { return game.Call("variable_struct_get", {game.Global("TZKQ"), Str(member)}); }
    // Makes a target with two numeric members to tween. The global gives the game its own
    // reference besides the returned value, so two targets used together need different names.
    Value Struct(const char* global) {
        Value made = game.Call("json_parse", {Str("{\"v\": 0, \"w\": 0}")});
        game.SetGlobal(global, made);
        return made;
    }
    // TweenFire or TweenCreate (target, EaseLinear, once, false, 0, 4, properties...).
    Value Make(CompiledScriptFunction maker, const Value& target, std::vector<Value> properties) {
        // The last fixed argument is the duration of 4 that later checks clamp against. Properties
        // follow as triples of name, start and destination.
        std::vector<Value> args{target, zk::FunctionRef(zkc_Script_EaseLinear_code), Value(0.0), Value::Bool(false),
                                Value(0.0), Value(4.0)};
        args.insert(args.end(), properties.begin(), properties.end());
        // The maker's answer is turned into the record itself, an array whose slots the tests
        // index with the tween:: constants.
        return Run(zkc_Script_TZKQ_FetchTween, {Run(maker, args)});
    }
    Value Get(const Value& record, const char* label) { return Run(zkc_Script_TweenGet, {record, Str(label)}); }
    std::string Error(std::vector<Value> args) {
        return testbuiltins::ErrorOf([&] { Run(zkc_Script_TweenSet, args); });
    }
};

// Puts a bare number and an array into the same form, so tweens with one property and with several
// are compared alike: 30 becomes a list of one. An empty array gives an empty list.
std::vector<double> Numbers(const Value& value) {
    std::vector<double> out;
    if (KindOf(value) != KIND_ARRAY) return {value.Real()};
    for (int32_t k = 0; k < value.pArray->m_length; ++k) out.push_back(zk::At(value, k).Real());
    return out;
}

// No frame runs after the start, so tween times here move only through the stores and calls below.
TEST(HarnessTweenSettings, LabelsReadAndWriteTheirSlots) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gSetTarget");
    const Value v = Str("v"), w = Str("w");

    // Reads: the time clamped, the scale as set whatever the direction, the
    // delay 0 once it has run out.
    Value record = t.Make(zkc_Script_TweenFire, s, {v, Value(10.0), Value(30.0)});
    struct Read {
        int32_t slot;
        Value stored;
        const char* label;
        double expected;
    };
    // With a duration of 4, a stored time of 9 reads as 4 and -1 reads as 0. The "Time" row also
    // shows that the case of a label does not matter.
    for (const Read& r : {Read{tween::kTime, Value(9.0), "time", 4}, Read{tween::kTime, Value(-1.0), "Time", 0},
                          Read{tween::kDelay, Value(-0.5), "delay", 0}, Read{tween::kDelay, Value(2.0), "delay", 2},
                          Read{tween::kContinueCount, Value(3.0), "cc", 3}}) {
        zk::Store(record, r.slot, r.stored);
        EXPECT_EQ(t.Get(record, r.label).Real(), r.expected) << r.label;
    }
    // The table left 2 in the delay slot; the steps below want a tween that is not waiting.
    zk::Store(record, tween::kDelay, 0.0);
    t.Run(zkc_Script_TweenSet, {record, Str("scale"), Value(2.0)});
    t.Run(zkc_Script_TweenReverse, {record});
    EXPECT_EQ(t.Get(record, "scale").Real(), 2);
    // This label writes the same slot as "scale". The tween is reversed at this point, so 3 is
    // stored as -3 and the direction survives the write.
    t.Run(zkc_Script_TweenSet, {record, Str("*"), Value(3.0)});
    EXPECT_EQ(zk::At(record, tween::kScale).Real(), -3) << "stored with the direction";
    // Turns the tween forward again before its properties are checked.
    t.Run(zkc_Script_TweenReverse, {record});

    // The property lists: raw before the start, processed after.
    const Value none = t.Make(zkc_Script_TweenCreate, s, {});
    const Value one = t.Make(zkc_Script_TweenCreate, s, {v, Value(1.0), Value(2.0)});
    Value two = t.Make(zkc_Script_TweenCreate, s, {v, Value(1.0), Value(2.0), w, Value(3.0), Value(4.0)});
    EXPECT_EQ(Numbers(t.Get(one, "start")), (std::vector<double>{1}));
    EXPECT_EQ(Numbers(t.Get(one, "dest")), (std::vector<double>{2}));
    // A single property answers with the bare name and not with a list, which the conversion to
    // text makes visible.
    EXPECT_EQ(t.game.Call("string", {t.Get(one, "property")}).pRefString->m_text, std::string("v"));
    EXPECT_EQ(Numbers(t.Get(two, "start")), (std::vector<double>{1, 3}));
    EXPECT_EQ(Numbers(t.Get(two, "rawdestination")), (std::vector<double>{2, 4}));
    EXPECT_EQ(t.game.Call("array_length", {t.Get(none, "properties")}).Real(), 0);
    EXPECT_EQ(Numbers(t.Get(record, "destination")), (std::vector<double>{30}));
    // Moving the start from 10 to 5 must widen the change from 20 to 25, or the destination would
    // slip to 25.
    t.Run(zkc_Script_TweenSet, {record, Str("start"), Value(5.0)});
    EXPECT_EQ(Numbers(t.Get(record, "start")), (std::vector<double>{5}));
    EXPECT_EQ(Numbers(t.Get(record, "destination")), (std::vector<double>{30})) << "the destination stays";
    EXPECT_EQ(Numbers(t.Get(record, "rawstart")), (std::vector<double>{5}));
    t.Run(zkc_Script_TweenSet, {two, Str("start"), Pair(Value::Undefined(), Value(5.0))});
    EXPECT_EQ(Numbers(t.Get(two, "start")), (std::vector<double>{1, 5}));
    // Paused in its delay: without processed data only the raw list
    // changes; once the data is there it follows too, the destination kept.
    zk::Store(two, tween::kState, tween::kPaused);
    zk::Store(two, tween::kDelay, 2.0);
    t.Run(zkc_Script_TweenSet, {two, Str("destination"), Pair(Value(7.0), Value::Undefined())});
    EXPECT_EQ(Numbers(t.Get(two, "destination")), (std::vector<double>{7, 4}));
    // A number in this slot means the properties have not been processed yet, so the write above
    // reached the raw list alone.
    EXPECT_EQ(zk::At(two, tween::kPropertyData).Kind(), KIND_NUMBER);
    t.Run(zkc_Script_TZKQ_TweenPreprocess, {two});
    // A plain value on a tween with two properties goes to the first one. Its destination is 7 by
    // now, so a start of -1 needs a change of 8, while the second raw start stays 5.
    t.Run(zkc_Script_TweenSet, {two, Str("start"), Value(-1.0)});
    EXPECT_EQ(zk::At(zk::At(two, tween::kPropertyData), 2).Real(), -1) << "the processed start follows";
    EXPECT_EQ(zk::At(zk::At(two, tween::kPropertyData), 3).Real(), 8) << "the change keeps the destination";
    EXPECT_EQ(Numbers(t.Get(two, "rawstart")), (std::vector<double>{-1, 5}));

    // Self-valued labels take no value; amount, time and ease apply at once.
    record = t.Make(zkc_Script_TweenFire, s, {v, Value(0.0), Value(100.0)});
    // The arguments are not strict pairs: "$2", "#loop" and "~linear" use one position, "=" and
    // "count" also use the next. Taking a value after "$2" would shift everything behind it.
    t.Run(zkc_Script_TweenSet, {record, Str("$2"), Str("="), Value(0.5), Str("#loop"), Str("~linear"), Str("count"), Value(2.0)});
    EXPECT_EQ(zk::At(record, tween::kDuration).Real(), 2);
    EXPECT_EQ(zk::At(record, tween::kMode).Real(), 3);
    EXPECT_EQ(zk::At(record, tween::kContinueCount).Real(), 2);
    EXPECT_EQ(zk::At(record, tween::kEase).pObj,
              t.game.Call("ds_map_find_value", {t.Sys("ShortCodesEase"), Str("~linear")}).pObj);
    // The order counts: the duration is 4 before the amount arrives, so 0.5 gives a time of 2, and
    // linear easing from 0 to 100 shows 50. A bare function reference is stored as a method.
    t.Run(zkc_Script_TweenSet, {record, Str("duration"), Value(4.0), Str("ease"), zk::FunctionRef(zkc_Script_EaseLinear_code),
                                Str("amount"), Value(0.5)});
    EXPECT_EQ(zk::At(record, tween::kTime).Real(), 2);
    EXPECT_EQ(zk::At(record, tween::kAmount).Real(), 0.5);
    EXPECT_EQ(t.game.Member(s, "v").Real(), 50) << "shown at once";
    EXPECT_TRUE(static_cast<bool>(t.game.Call("is_method", {zk::At(record, tween::kEase)})));
    t.Run(zkc_Script_TweenSet, {record, Str("ease"), Value(1.0)});
    EXPECT_EQ(t.game.Call("typeof", {zk::At(record, tween::kEase)}).pRefString->m_text, std::string("struct"))
        << "a curve id becomes its channel 0";
    // An unknown name is stored as undefined (a playing tween would then
    // report it at once, through the curve evaluation).
    zk::Store(record, tween::kState, tween::kStopped);
    t.Run(zkc_Script_TweenSet, {record, Str("ease"), Str("nosuchease")});
    EXPECT_EQ(zk::At(record, tween::kEase).Kind(), KIND_UNDEFINED);
    // Puts a working ease back while the tween is still stopped, and only then lets it play again.
    zk::Store(record, tween::kEase, t.game.Call("method", {Value::Undefined(), zk::FunctionRef(zkc_Script_EaseLinear_code)}));
    // A playing tween holds the same value in its state slot as in its target slot, so copying the
    // target resumes it.
    zk::Store(record, tween::kState, zk::At(record, tween::kTarget));
    // The delay changes only while it runs; the target not on the template;
    // the state follows a new target; a new group gets a cell.
    t.Run(zkc_Script_TweenSet, {record, Str("delay"), Value(9.0)});
    EXPECT_EQ(zk::At(record, tween::kDelay).Real(), 0);
    const Value other = t.Struct("gSetOther");
    t.Run(zkc_Script_TweenSet, {record, Str("target"), other});
    EXPECT_EQ(t.game.Member(zk::At(record, tween::kState), "ref").pObj, other.pObj);
    // The number 1 addresses the default template here, whose target must stay noone.
    t.Run(zkc_Script_TweenSet, {Value(1.0), Str("target"), other});
    EXPECT_EQ(zk::At(t.Sys("TweenDefault"), tween::kTarget).Real(), noone);
    t.Run(zkc_Script_TweenSet, {record, Str("&"), Value(7.0)});
    const Value cell = t.game.Call("ds_map_find_value", {t.Sys("GroupScales"), Value(7.0)});
    EXPECT_EQ(zk::At(cell, 0).Real(), 1);
    // Comparing the array pointers proves that the record holds the group's own cell and not a
    // copy, so later scale changes reach it.
    EXPECT_EQ(zk::At(record, tween::kGroupScale).pArray, cell.pArray);

    // Refused labels end the call; the pairs before stay applied.
    struct Bad {
        std::vector<Value> args;
        const char* message;
    };
    // Messages show the label in lower case, a number as its text, and non-ASCII bytes unchanged.
    // The first row puts a valid pair before the bad label to show that it remains in force.
    const Bad bad[] = {
        {{record, Str("rest"), Value(1.5), Str("Spin"), Value(1.0)}, "TweenZKQ: Invalid label used with TweenSet() -> spin"},
        {{record, Value(5.0), Value(1.0)}, "TweenZKQ: Invalid label used with TweenSet() -> 5"},
        {{record, Str("\xC3\xA9t\xC3\xA9"), Value(1.0)}, "TweenZKQ: Invalid label used with TweenSet() -> \xC3\xA9t\xC3\xA9"},
        {{record, Str("#sideways")}, "TweenZKQ: Invalid play mode used in TweenSet()"},
        {{record, Str("~nosuchease")}, "TweenZKQ: Invalid ease type used in TweenSet()"},
    };
    for (const Bad& b : bad) EXPECT_EQ(t.Error(b.args), b.message);
    EXPECT_EQ(zk::At(record, tween::kRest).Real(), 1.5);

    // A selection receives every label.
    const Value inst = t.game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), Value(45.0)});
    const Value a = t.Make(zkc_Script_TweenFire, inst, {Str("x"), Value(0.0), Value(10.0)});
    const Value b = t.Make(zkc_Script_TweenFire, inst, {Str("x"), Value(0.0), Value(10.0)});
    EXPECT_EQ(t.Run(zkc_Script_TweenSet, {inst, Str("rest")}).Kind(), KIND_UNDEFINED);
    t.Run(zkc_Script_TweenSet, {inst, Str("duration"), Value(8.0)});
    // Both tweens were reached through the instance they target; neither was named in the call.
    for (const Value& r : {a, b}) EXPECT_EQ(zk::At(r, tween::kDuration).Real(), 8);
    // TweenGet takes one tween: on a selection a slot label answers
    // undefined, a label read through the slots reports.
    EXPECT_EQ(t.Get(inst, "duration").Kind(), KIND_UNDEFINED);
    EXPECT_NE(testbuiltins::ErrorOf([&] { t.Get(inst, "time"); }), "");
}

TEST(HarnessTweenSettings, DefaultsShapeLaterTweensAndGroupCellsAreShared) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    struct Default {
        const char* label;
        double expected;
    };
    // These are the starting defaults, so they must be read before the template is changed below.
    for (const Default& d : {Default{"scale", 1}, Default{"duration", 1}, Default{"mode", 0}})
        EXPECT_EQ(t.Run(zkc_Script_TweenDefaultGet, {Str(d.label)}).Real(), d.expected) << d.label;
    EXPECT_EQ(t.game.Call("array_length", {t.Run(zkc_Script_TweenDefaultGet, {Str("property")})}).Real(), 0);
    const Value s = t.Struct("gDefaultTarget");
    // Made ahead of the template change, to show that existing tweens keep their own duration of
    // 1.
    const Value before = t.Run(zkc_Script_TZKQ_FetchTween, {t.Run(zkc_Script_TweenCreate, {s})});
    // The target is passed along with accepted labels; the template ignores it and the rest still
    // takes effect.
    t.Run(zkc_Script_TweenDefaultSet, {Str("duration"), Value(2.0), Str("group"), Value(4.0), Str("delay"), Value(1.0),
                                       Str("target"), s});
    const Value after = t.Run(zkc_Script_TZKQ_FetchTween, {t.Run(zkc_Script_TweenCreate, {s})});
    EXPECT_EQ(zk::At(after, tween::kDuration).Real(), 2);
    EXPECT_EQ(zk::At(before, tween::kDuration).Real(), 1);
    EXPECT_EQ(zk::At(after, tween::kGroup).Real(), 4);
    EXPECT_EQ(zk::At(after, tween::kDelay).Real(), 0) << "the template's delay does not run";
    const Value template_ = t.Sys("TweenDefault");
    EXPECT_EQ(zk::At(template_, tween::kTarget).Real(), noone);

    // Group cells: made once, shared by every holder, written in place.
    const Value nine = t.Run(zkc_Script_TweenGroupGetTimeScale, {Value(9.0)});
    EXPECT_EQ(zk::At(nine, 0).Real(), 1);
    EXPECT_EQ(t.Run(zkc_Script_TweenGroupGetTimeScale, {Value(9.0)}).pArray, nine.pArray);
    const Value four = t.Run(zkc_Script_TweenGroupGetTimeScale, {Value(4.0)});
    EXPECT_EQ(zk::At(after, tween::kGroupScale).pArray, four.pArray);
    t.Run(zkc_Script_TweenGroupSetTimeScale, {Value(4.0), Value(0.5)});
    // The record was not touched, yet it sees 0.5, because the setter writes into the shared cell
    // instead of replacing it.
    EXPECT_EQ(zk::At(zk::At(after, tween::kGroupScale), 0).Real(), 0.5);
    // Setting a group that was not used before also makes its cell, here with 2 in place of 1.
    t.Run(zkc_Script_TweenGroupSetTimeScale, {Value(5.0), Value(2.0)});
    EXPECT_EQ(zk::At(t.Run(zkc_Script_TweenGroupGetTimeScale, {Value(5.0)}), 0).Real(), 2);
    // Group 0 at 0.5 runs its playing tweens at half speed; at 0 it holds them still.
    const Value group0 = t.Run(zkc_Script_TweenGroupGetTimeScale, {Value(0.0)});
    EXPECT_EQ(zk::At(template_, tween::kGroupScale).pArray, t.game.Call("ds_map_find_value", {t.Sys("GroupScales"), Value(4.0)}).pArray);
    (void)group0;
    // Changes the template's group first, and that change stays after the call. The explicit
    // duration of 100 overrides the template's 2 and leaves room for the frames run below. It
    // returns the tween's id, not its record.
    auto fire = [&](double group) {
        t.Run(zkc_Script_TweenDefaultSet, {Str("group"), Value(group)});
        return t.Run(zkc_Script_TweenFire, {s, zk::FunctionRef(zkc_Script_EaseLinear_code), Value(0.0), Value::Bool(false),
                                            Value(0.0), Value(100.0), Str("v"), Value(0.0), Value(100.0)});
    };
    // Both start before any frame runs, so their times begin equal. Group 9 still has scale 1 and
    // serves as the yardstick.
    const Value reference = fire(9), moving = fire(0);
    auto time = [&](const Value& id) { return t.Run(zkc_Script_TweenGet, {id, Str("time")}).Real(); };
    t.Run(zkc_Script_TweenGroupSetTimeScale, {Value(0.0), Value(0.5)});
    ASSERT_TRUE(t.game.Frames(4));
    // Without this the next check could pass with both times at 0.
    EXPECT_GT(time(reference), 0);
    // Halving is exact in binary floating point, so plain equality holds: a reference time of 4
    // goes with 2 here.
    EXPECT_EQ(time(moving), time(reference) * 0.5);
    // This is above 0 by the checks before it, so a tween that was reset instead of held would be
    // noticed.
    const double held = time(moving);
    t.Run(zkc_Script_TweenGroupSetTimeScale, {Value(0.0), Value(0.0)});
    ASSERT_TRUE(t.game.Frames(4));
    EXPECT_EQ(time(moving), held);
}

}  // namespace
