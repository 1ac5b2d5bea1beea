// The tweening library's system unit in the running game, through the game
// harness: the argument grammar, the pre-processing of property lists with
// the real property system, the processing rule, the bounds in every play
// mode, tween events and the calls over tween sets.
#include "Instance/Instance_Lookup.h"
#include "content/Game_Assets.h"
#include "game/support/GameHarness.h"
#include "tween/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using testsupport::GameHarness;
using zk::Value;

// Declares the var::tween_self key with which test_proc_event reads that member of the tween
// system while a callback is running.
ZK_VARIABLE(tween_self)

namespace {

// What the test's setters, eases and callbacks saw, in order.
std::vector<std::string> g_seen;
// Nothing here changes this fraction, so the expected setter values can be worked out by hand: a
// start of 10 and a change of 20 give 10 + 20 * 0.25 = 15.
double g_easeResult = 0.25;
// Start does not reset this, so a value set in a test stays for the walks after it. The walks that
// follow the assignment select a tween with a different id and so still run to their end.
double g_answer = -1;  // the tween id the set walks' script answers true for

// Ten significant digits keep the expected texts short and stable: 28 / 3 comes out as
// 9.333333333. A negative zero is replaced by plain zero first, since it would otherwise print as
// -0 and fail a comparison with 0.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v == 0 ? 0.0 : v);
    return text;
}
// Gives the empty string for anything that is not a text, and for a text without a reference or
// characters, so callers can compare the result without checking the kind first.
std::string Text(const RValue& value) {
    if (KindOf(value) != KIND_STRING || !value.pRefString || !value.pRefString->m_text) return "";
    return value.pRefString->m_text;
}
// A value as short text: numbers, texts as they are, u for undefined, [..]
// for arrays, m for methods, s for structs and weak references.
std::string Render(const Value& value) {
    // The result is compared as plain text, so the kinds must stay distinguishable where it
    // matters: a bool true is "true" while the number 1 is "1". The text "1" and the number 1 look
    // the same here.
    switch (value.Kind()) {
        case KIND_NUMBER:
        case KIND_INT32:
        case KIND_INT64: return Num(value.Real());
        case KIND_BOOL: return value.val != 0 ? "true" : "false";
        case KIND_STRING: return Text(value);
        case KIND_UNDEFINED:
        case KIND_UNSET: return "u";
        case KIND_ARRAY: {
            std::string out = "[";
            // Elements are rendered recursively with single blanks between them, so the list
            // holding x with 50, then @ and 9 reads [[x 50] @ 9]. An array that contained itself
            // would never end.
            for (int32_t i = 0; i < value.pArray->m_length; ++i)
                out += (i ? " " : "") + Render(zk::As(value.pArray->m_pArray[i]));
            return out + "]";
        }
        case KIND_OBJECT: return ObjectBase_GetObjectKind(value.pObj) == OBJECT_KIND_METHOD ? "m" : "s";
        default: return Num(value.Real());
    }
}
// Notes are joined by a comma without a blank, while blanks separate the parts inside a note. No
// notes at all give the empty string, which the tests use to mean that nothing was called.
std::string Joined() {
    std::string out;
    for (const std::string& s : g_seen) out += (out.empty() ? "" : ",") + s;
    return out;
}

}  // namespace

// A setter that notes its value.
ZK_SCRIPT(test_proc_setter) { g_seen.push_back("set " + Render(fn.arg(0))); }
// An ease that notes (time, start, change, duration) and returns the set
// result, whatever start and change are.
ZK_SCRIPT(test_proc_ease) {
    // All four arguments go into one note, because what the processing passes depends on the
    // property count: the real start and change for a single property, but 0 and 1 for several.
    g_seen.push_back("ease " + Render(fn.arg(0)) + " " + Render(fn.arg(1)) + " " + Render(fn.arg(2)) + " " +
                     Render(fn.arg(3)));
    fn.ret(g_easeResult);
}
// A callback that notes its arguments and the tween_self it sees.
ZK_SCRIPT(test_proc_event) {
    std::string args;
    for (int32_t i = 0; i < fn.argCount(); ++i) args += (i ? " " : "") + Render(fn.arg(i));
    // tween_self has to be read here, inside the callback, because a raise that had callbacks
    // leaves it undefined once it is over.
    g_seen.push_back("ev " + args + " self " + Render(zk::On(tween::System())[var::tween_self].Get()));
}
// A script for the set walks: notes the tween's id and the extra arguments,
// answering true for the id held in the global answer.
ZK_SCRIPT(test_proc_each) {
    std::string args = Render(zk::At(fn.arg(0), tween::kId));
    for (int32_t i = 1; i < fn.argCount(); ++i) args += " " + Render(fn.arg(i));
    g_seen.push_back(args);
    // The plain walk is run with the same script as the boolean one, so one set of expected notes
    // serves both; the boolean walk ends at the first true answer.
    fn.ret(Value::Bool(zk::At(fn.arg(0), tween::kId) == g_answer));
}

namespace {

// The setter test repeats this index as the number 45 inside a JSON text, so the two have to
// change together.
constexpr double kPlainObject = 45;  // an object without events

Value Str(const char* text) { return Value::String(text); }
Value U() { return Value::Undefined(); }
Value Ref(const zk::Code& code) { return zk::FunctionRef(code); }
Value Array(std::initializer_list<Value> values) {
    Value array = zk::NewArray();
    int32_t i = 0;
    for (const Value& v : values) zk::Store(array, i++, v);
    return array;
}

// Every test builds its own harness and asserts Start before anything else. The helpers then reach
// the library in two ways: Run calls a compiled script directly with an argument vector, Call goes
// through the harness by name.
struct Tweens {
    GameHarness game{{}, "-noaudio"};

    // The notes are a global that outlives a test, so they are emptied here. When the game did not
    // start, the short-circuit keeps Frames from being called and the caller's ASSERT prints the
    // harness's error.
    bool Start() {
        g_seen.clear();
        return game.Started() && game.Frames(3);
    }
    // Calls the script with null for both instance arguments. The arguments are copied first
    // because the script takes pointers to values it may write to, and the caller's vector is
    // const.
    Value Run(CompiledScriptFunction function, const std::vector<Value>& args) {
        std::vector<Value> values(args);
        std::vector<RValue*> pointers;
        // The pointers lead into the copied vector, which must therefore not grow or shrink
        // between here and the call.
        for (Value& v : values) pointers.push_back(&v);
        // The result starts as undefined, so a script that never sets a result hands back
        // undefined rather than leftover contents.
        Value result = U();
        function(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()), pointers.data());
        return result;
    }
    Value Call(const char* name, std::initializer_list<Value> args) { return game.Call(name, args); }
    // Looks the member up again on each call, so it shows what the library's global struct holds
    // now. The test that swaps members out relies on this when it saves the old ones.
    Value Sys(const char* member) { return Call("variable_struct_get", {game.Global("TZKQ"), Str(member)}); }
    Value Member(const Value& holder, const char* name) { return Call("variable_struct_get", {holder, Str(name)}); }
    // The global keeps the struct alive for the rest of the test, which matters because a tween
    // whose struct target is gone is treated as dead. Using the same name again replaces the
    // earlier struct.
    Value Struct(const char* global, const char* json = "{\"v\": 0}") {
        Value made = Call("json_parse", {Str(json)});
        game.SetGlobal(global, made);
        return made;
    }
    Value Instance() { return Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), Value(kPlainObject)}); }
    Value Record(const Value& id) { return Run(zkc_Script_TZKQ_FetchTween, {id}); }
    // TweenCreate(target, EaseLinear, once, steps, no delay, duration 1, items ...)
    Value Create(const Value& target, const std::vector<Value>& items, double mode = 0) {
        // Six fixed arguments come before the items, and error messages count from one over all of
        // them. With the items x, 0, 1 and 5 the stray 5 is therefore argument 6 + 4 = 10.
        std::vector<Value> args = {target, Ref(zkc_Script_EaseLinear_code), Value(mode), Value::Bool(false),
                                   Value(0.0), Value(1.0)};
        args.insert(args.end(), items.begin(), items.end());
        return Run(zkc_Script_TweenCreate, args);
    }
    // The message of the script error the call raises; empty when none.
    std::string ErrorOf(const std::function<void()>& call) {
        // Only script exceptions are turned into text; anything else thrown passes through to the
        // test framework. The lambda form lets the caller keep the arguments of the failing call
        // in place.
        try {
            call();
        } catch (const zk::Exception& e) {
            const Value& caught = zk::Caught(e);
            // A script may throw a bare text as well as a struct with a message member, and both
            // forms occur in these tests, so both are reduced to the message.
            if (tween::IsString(caught)) return Text(caught);
            return Text(Call("variable_struct_get", {caught, Str("message")}));
        }
        return "";
    }
    // A tween's callbacks: "event:[callback ...]" for each event with a list.
    std::string Events(const Value& record) {
        // The slot holds a marker instead of a map until a callback has been added, so it has to
        // be compared before any map call is made with it.
        const Value map = zk::At(record, tween::kEventsMap);
        if (map == tween::kNoEvents) return "";
        std::string out;
        // Going through the event numbers in ascending order makes the text independent of the
        // order of the map's keys and of the order in which callbacks were added for different
        // events.
        for (int32_t e = 0; e < tween::kEventCount; ++e) {
            if (!Call("ds_map_exists", {map, Value(double(e))})) continue;
            const Value list = Call("ds_map_find_value", {map, Value(double(e))});
            out += (out.empty() ? "" : " ") + Num(e) + ":";
            // Position 0 of an event's list is the switch for the whole list and the callbacks
            // start at 1. The switch is printed too, which is why the expected texts begin like
            // 1:true before the first bracket.
            const int32_t n = Call("ds_list_size", {list}).Int();
            for (int32_t k = 0; k < n; ++k) out += (k ? " " : "") + Render(Call("ds_list_find_value", {list, Value(double(k))}));
        }
        return out;
    }
};

// ---- Grammar

TEST(HarnessTweenProcessing, TheGrammarReadsItemsIntoSlotsRawTriplesEventsAndChains) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gProcGrammar");
    // A registered ease name for "~".
    const Value ease = t.Call("method", {U(), Ref(zkc_Script_test_proc_ease_code)});
    // The key is lower case and has no underscore. The row that passes Test_Ease finds this entry
    // only because text values are brought to that form before the lookup.
    t.Call("ds_map_set", {t.Sys("ShortCodesEase"), Str("testease"), ease});
    const Value colour = t.Run(zkc_Script_TPCol, {Str("image_blend")});
    const Value f = Ref(zkc_Script_test_proc_event_code);
    const std::string fText = Render(f);
    // The first element of the modifier is the key under which its setter is registered, so it is
    // taken from the value itself instead of being written out as a literal.
    const std::string modifierRaw = "[[" + Render(zk::At(colour, 0)) + " [image_blend u u u u u]] 1 2]";
    // An instance given as itself (as self is) heads a callback for its id.
    const Value instance = t.Instance();
    const Value instanceItself = zk::ObjectValue(Instance_FindById(instance.Int()));
    struct Row {
        const char* what;
        std::vector<Value> items;
        std::string raw;                                 // the raw property list
        std::vector<std::pair<int, const char*>> slots;  // slot, value
        std::string events = "";                         // the tween's callbacks, ID for its id
    };
    // A raw triple is name, start, destination. With "x>" the given value is the destination and @
    // becomes the start; with "x<" it is the other way round, and @ is later read from the target.
    // An array entry ending in ";" drops its property and takes no values, so y directly after it
    // starts the next triple. An undefined property does take its two values with it.
    const Row rows[] = {
        {"name", {Str("x"), Value(0.0), Value(100.0)}, "[x 0 100]", {}},
        {"to", {Str("x>"), Value(100.0)}, "[x @ 100]", {}},
        {"from", {Str("x<"), Value(0.0)}, "[x 0 @]", {}},
        {"from and to", {Str("x:"), Value(0.0), Value(100.0)}, "[x 0 100]", {}},
        {"array of one", {Array({Str("x")}), Value(1.0), Value(2.0)}, "[[x u] 1 2]", {}},
        {"array value to", {Array({Str("x"), Str("50>")}), Value(9.0)}, "[[x 50] @ 9]", {}},
        {"array value from", {Array({Str("x"), Str("50<")}), Value(9.0)}, "[[x 50] 9 @]", {}},
        {"array dropped", {Array({Str("x"), Str("5;")}), Str("y"), Value(1.0), Value(2.0)}, "[y 1 2]", {}},
        {"normalised pair", {Array({Str("image_blend"), Value(5.0)}), Value(1.0), Value(2.0)},
         "[[image_blend [5 0 0]] 1 2]", {}},
        {"modifier", {colour, Value(1.0), Value(2.0)}, modifierRaw, {}},
        {"capital key", {Str("-Duration"), Value(2.0)}, "[]", {{1, "2"}}},
        {"key", {Str("-duration"), Value(2.0)}, "[]", {{1, "2"}}},
        {"symbol key", {Str("$"), Value(2.0)}, "[]", {{1, "2"}}},
        {"shorthand", {Str("$2")}, "[]", {{1, "2"}}},
        {"leading minus", {Str("-5")}, "[]", {{1, "5"}}},
        {"data label is a name", {Str("duration"), Value(2.0), Value(3.0)}, "[duration 2 3]", {{1, "1"}}},
        {"names keep their case", {Str("Image_Alpha"), Value(0.0), Value(1.0)}, "[Image_Alpha 0 1]", {}},
        {"utf-8 name", {Str("\xC3\xA9t\xC3\xA9"), Value(0.0), Value(5.0)}, "[\xC3\xA9t\xC3\xA9 0 5]", {}},
        {"mode shorthand", {Str("#loop")}, "[]", {{15, "3"}}},
        {"mode key", {Str("-mode"), Str("loop")}, "[]", {{15, "3"}}},
        {"mode key with symbol", {Str("-mode"), Str("#l")}, "[]", {{15, "3"}}},
        {"mode and count", {Str("-mode"), Array({Str("patrol"), Value(4.0)})}, "[]", {{15, "2"}, {23, "4"}}},
        {"continue count", {Str(">"), Value(2.0)}, "[]", {{23, "2"}}},
        {"continue count text as given", {Str(">"), Str("A_2")}, "[]", {{23, "A_2"}}},
        {"ease shorthand", {Str("~testease")}, "[]", {{7, "m"}}},
        {"text values normalised", {Str("-ease"), Str("Test_Ease")}, "[]", {{7, "m"}}},
        {"rest and delay", {Str("|"), Value(3.0), Str("+4")}, "[]", {{22, "3"}, {16, "4"}, {17, "4"}}},
        {"absent property", {U(), Value(1.0), Value(2.0), Str("x"), Value(0.0), Value(1.0)}, "[x 0 1]", {}},
        {"absent property at the end", {Str("x"), Value(0.0), Value(1.0), U(), Value(7.0)}, "[x 0 1]", {}},
        {"finish key", {Str("@finish"), f}, "[]", {}, "1:true [ID true s " + fText + "]"},
        {"at key with arguments", {Str("@"), Array({f, Value(1.0), Value(2.0)})}, "[]", {},
         "1:true [ID true s " + fText + " 1 2]"},
        {"instance heading a callback", {Str("@finish"), Array({instanceItself, f, Value(3.0)})}, "[]", {},
         "1:true [ID true " + Render(instance) + " " + fText + " 3]"},
        {"event names", {Str("@Rest"), f, Str("@delay_finished"), f}, "[]", {},
         "10:true [ID true s " + fText + "] 11:true [ID true s " + fText + "]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Value id = t.Create(s, row.items);
        const Value record = t.Record(id);
        // This has to stop the test, since the reads below index into the record.
        ASSERT_TRUE(tween::IsArray(record));
        EXPECT_EQ(Render(zk::At(record, tween::kRawPropertyData)), row.raw);
        // Only the slots a row names are compared. From the rows, slot 1 is the duration, 7 the
        // ease, 15 the mode, 22 the rest and 23 the count, while a delay such as +4 lands in both
        // 16 and 17.
        for (const auto& [slot, expected] : row.slots) EXPECT_EQ(Render(zk::At(record, slot)), expected) << "slot " << slot;
        std::string expected = row.events;
        // The id is known only after the tween is created, so the rows carry the placeholder ID.
        // The number put in its place does not contain that text, so the loop comes to an end.
        for (size_t at; (at = expected.find("ID")) != std::string::npos;) expected.replace(at, 2, Render(id));
        // Rows without events expect the empty string, so a callback that an item added by mistake
        // fails here as well.
        EXPECT_EQ(t.Events(record), expected);
    }
    // Items that are neither texts nor arrays, and lists that end early.
    EXPECT_EQ(t.ErrorOf([&] { t.Create(s, {Str("x"), Value(0.0), Value(1.0), Value(5.0)}); }),
              "TweenZKQ: Tween argument 10 is a number, not a text or an array.");
    EXPECT_NE(t.ErrorOf([&] { t.Create(s, {Str("x"), Value(0.0), Value(1.0), s}); }).find("argument 10 is a struct"),
              std::string::npos);
    // A key without its value and a property with only one of its two values must both raise an
    // error. The wording is left open, so only an empty message fails.
    EXPECT_NE(t.ErrorOf([&] { t.Create(s, {Str("-duration")}); }), "");
    EXPECT_NE(t.ErrorOf([&] { t.Create(s, {Str("x"), Value(1.0)}); }), "");
}

// The chain key puts a callback into the other tween's finish list, and that callback plays the
// new tween. The first part reads these callbacks directly; the last part lets frames run and
// watches the effect on a struct's members.
TEST(HarnessTweenProcessing, TheChainKeyHangsTheTweenOnAnotherOnesFinish) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gProcChain");
    std::vector<Value> ids;
    // Six tweens exist beforehand so that counting back by one or two from a new tween always
    // meets one from this test.
    for (int k = 0; k < 6; ++k) ids.push_back(t.Create(s, {Str("v"), Value(0.0), Value(1.0)}));
    const Value tweener = t.Sys("SharedTweener");
    struct Row {
        std::vector<Value> items;
        int behind;  // how many ids below the new one
    };
    const Row rows[] = {{{Str(">>")}, 1}, {{Str(">>"), Value(-1.0)}, 1}, {{Str(">>"), Value(-2.0)}, 2}};
    for (const Row& row : rows) {
        const Value id = t.Create(s, row.items);
        // This arithmetic needs ids handed out one after another with no tween created in between.
        // The bare key and -1 both mean the tween just before the new one, and -2 the one before
        // that.
        const Value other = t.Record(id - double(row.behind));
        const std::string callback = "[" + Render(id - double(row.behind)) + " true " + Render(tweener) + " " +
                                     Render(Ref(zkc_Script_TweenPlay_code)) + " " + Render(id) + "]";
        // Searched for rather than compared whole, because two rows hang on the same tween: if the
        // first row's tween is n, the second is n + 1 and counts back one, the third is n + 2 and
        // counts back two, and both reach n.
        EXPECT_NE(t.Events(other).find(callback), std::string::npos) << t.Events(other);
    }
    // An id above 0.5 names that tween; a played tween counts from the newest id.
    const Value id = t.Create(s, {Str(">>"), ids[1]});
    // The played tween's id is the last argument of the callback, so the closing bracket is part
    // of the search and an id that merely begins with the same digits does not match.
    EXPECT_NE(t.Events(t.Record(ids[1])).find(" " + Render(id) + "]"), std::string::npos);
    // TweenFire with ">>" sets the tween up without playing it.
    const Value fired = t.Run(zkc_Script_TweenFire, {s, Ref(zkc_Script_EaseLinear_code), Value(0.0), Value::Bool(false),
                                                     Value(0.0), Value(10.0), Str("v"), Value(3.0), Value(9.0), Str(">>")});
    // The member v was 0 and the tween's start is 3, so v still being 0 below shows that neither
    // the play nor the first write of start values took place.
    EXPECT_EQ(zk::At(t.Record(fired), tween::kState).Real(), tween::kStopped);
    EXPECT_EQ(t.Member(s, "v").Real(), 0) << "no start values";
    // Chained behind a fired tween, a created one plays once that one finishes.
    const Value runner = t.Struct("gProcChained", "{\"v\": 0, \"w\": 0}");
    t.Run(zkc_Script_TweenFire, {runner, Ref(zkc_Script_EaseLinear_code), Value(0.0), Value::Bool(false), Value(0.0),
                                 Value(2.0), Str("v"), Value(0.0), Value(1.0)});
    // The bare key takes the tween created just before, which is the fired one, so no other tween
    // may be created between these two calls.
    t.Create(runner, {Str("w"), Value(0.0), Value(5.0), Str(">>")});
    ASSERT_TRUE(t.game.Frames(2));  // counted at the first End Step, advanced once
    // One step out of a duration of 2 on a linear ease from 0 to 1 gives 0.5.
    EXPECT_EQ(t.Member(runner, "v").Real(), 0.5);
    EXPECT_EQ(t.Member(runner, "w").Real(), 0) << "not before the first has finished";
    // The first finishes in the next pass, which plays the second and, the
    // second lying within the pass's count, advances it to its end too.
    ASSERT_TRUE(t.game.Frames(1));
    EXPECT_EQ(t.Member(runner, "v").Real(), 1);
    EXPECT_EQ(t.Member(runner, "w").Real(), 5);
}

// ---- Pre-processing

TEST(HarnessTweenProcessing, ValueTextsEvaluateAgainstTheTargetAtEveryStart) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gProcValues", "{\"v\": 40, \"w\": 3, \"s\": \"12\"}");
    struct Row {
        Value start, destination;
        double v;  // the target's v before pre-processing
        const char* data;  // start and change
    };
    // The data holds start and change, not start and destination. For @/2 to w*w with v at 40 and
    // w at 3 the start is 20 and the destination 9, so the change is -11. A number wrapped in an
    // array is itself the change: -20 from 50 stays -20. In -10-4 the leading minus belongs to the
    // first operand, giving -14, which from 6 is a change of -20.
    const Row rows[] = {
        {Str("@"), Str("@+100"), 40, "40 100"},   {Str("@"), Str("@+100"), 140, "140 100"},
        {Str("@"), Array({Value(-20.0)}), 50, "50 -20"}, {Str("@"), Array({Value(5.0)}), 50, "50 5"},
        {Str(" @ * 2 "), Value(0.0), 40, "80 -80"}, {Str("-@+10"), Value(0.0), 40, "-30 30"},
        {Str("10-4"), Str("-10-4"), 0, "6 -20"},   {Str("@/2"), Str("w*w"), 40, "20 -11"},
        {Str("-5"), Str("120"), 0, "-5 125"},      {Str("-@"), Str("@"), 7, "-7 14"},
        // The sign is the left operand: a variable holding a text stays a text.
        {Str("s"), Value(20.0), 0, "12 8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Render(row.start) + " " + Render(row.destination) + " at " + Num(row.v));
        // The target is set before the tween is pre-processed, because a text such as @+100 is
        // worked out against the value the target has at that moment.
        t.Call("variable_struct_set", {s, Str("v"), Value(row.v)});
        const Value record = t.Record(t.Create(s, {Str("v"), row.start, row.destination}));
        t.Run(zkc_Script_TZKQ_TweenPreprocess, {record});
        const Value data = zk::At(record, tween::kPropertyData);
        EXPECT_EQ(Render(zk::At(data, 2)) + " " + Render(zk::At(data, 3)), row.data);
        // The evaluated numbers go into the separate property data. If they replaced the raw
        // texts, a later start would repeat the first start's numbers instead of reading the
        // target again.
        EXPECT_EQ(Render(zk::At(zk::At(record, tween::kRawPropertyData), 1)), Render(row.start)) << "raw kept";
        EXPECT_EQ(t.Sys("tween_self").Kind(), KIND_UNDEFINED);
    }
    // Pre-processed again later, the same tween reads the target anew.
    t.Call("variable_struct_set", {s, Str("v"), Value(40.0)});
    const Value record = t.Record(t.Create(s, {Str("v"), Str("@"), Str("@+100")}));
    t.Run(zkc_Script_TZKQ_TweenPreprocess, {record});
    t.Call("variable_struct_set", {s, Str("v"), Value(140.0)});
    t.Run(zkc_Script_TZKQ_TweenPreprocess, {record});
    // The eight characters are the property count, the setter and the start. The start has to be
    // 140, the value set between the two runs, and not the 40 of the first run.
    EXPECT_EQ(Render(zk::At(record, tween::kPropertyData)).substr(0, 8), "[1 m 140");
    // A comma names no operation: the text is reported.
    const Value comma = t.Record(t.Create(s, {Str("v"), Str("@,5"), Value(0.0)}));
    EXPECT_EQ(t.ErrorOf([&] { t.Run(zkc_Script_TZKQ_TweenPreprocess, {comma}); }), "TweenZKQ: Invalid tween value -> @,5");
    EXPECT_EQ(t.Sys("tween_self").Kind(), KIND_UNDEFINED) << "the error leaves no tween_self behind";
}

TEST(HarnessTweenProcessing, EveryPropertyGetsItsSetterAndData) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value own = t.Call("method", {U(), Ref(zkc_Script_test_proc_setter_code)});
    const Value s = t.Struct("gProcSetters", "{\"v\": 1, \"inner\": {\"w\": {\"q\": 2}, \"v\": 9}}");
    // A member named like the property with a dollar sign in front supplies the target's own
    // setter. The x row must pick this method and receive the property's name as its extra value.
    t.Call("variable_struct_set", {s, Str("$x"), own});
    const Value other = t.Struct("gProcOther", "{\"v\": 5}");
    t.game.SetGlobal("gProcScore", Value(7.0));
    const auto setter = [&](const char* name) { return t.Call("ds_map_find_value", {t.Sys("PropertySetters"), Str(name)}); };
    struct Row {
        Value property;
        const char* setter;  // the member of TZKQ, "own", a registered name, or "modifier"
        std::string data;    // start, change, extra
        Value caller = U();  // the record's caller, when given
    };
    // A name after the dot is cut to its first 100 characters, so this one of 120 shows the limit;
    // the matching row expects exactly that prefix.
    const std::string longName(120, 'n');
    // A global that exists holding undefined is an owner all the same.
    t.game.SetGlobal("gProcUnset", U());
    // A caller whose member holds an object with two instances.
    t.Instance();
    t.Instance();
    // The holder's member b is an object index, not an instance. With two instances about, the
    // path must settle on the first one that instance_find gives, so its id is taken here for the
    // expected text.
    const Value firstPlain = t.Call("instance_find", {Value(kPlainObject), Value(0.0)});
    const Value objectHolder = t.Struct("gProcObjectHolder", "{\"b\": 45}");
    const Value colour = t.Run(zkc_Script_TPCol, {Str("image_blend")});
    // Normalised properties such as image_blend are tweened from 0 to 1, and the real ends travel
    // in the extra value, here [0 10]. Others keep start 0 and change 10. For a dotted path the
    // extra value is an array of four: the owner, the name, the real ends if normalised, and a
    // last element.
    const Row rows[] = {
        {Str("x"), "own", "0 10 x"},
        {Str("y"), "y", "0 10 u"},
        {Str("image_blend"), "image_blend", "0 1 [0 10]"},
        {Str("v"), "Variable_Instance_Set", "0 10 v"},
        {Str("nothing"), "Variable_Global_Set", "0 10 nothing"},
        {Str("other.v"), "Variable_Dot_Notation_Set", "0 10 [s v u u]"},
        {Str("self.v"), "Variable_Dot_Notation_Set", "0 10 [-4 v u u]"},
        {Str("global.gProcScore"), "Variable_Global_Set", "0 10 gProcScore"},
        {Str("gProcOther.image_blend"), "Variable_Dot_Notation_Set", "0 1 [s image_blend [0 10] u]"},
        {Str("inner.w.q"), "Variable_Dot_Notation_Set", "0 10 [s q u u]"},
        {Str(("other." + longName).c_str()), "Variable_Dot_Notation_Set",
         "0 10 [s " + longName.substr(0, 100) + " u u]"},
        {colour, "modifier", "0 1 [image_blend 0 10 u u u]"},
        {Str("gProcUnset.x"), "Variable_Dot_Notation_Set", "0 10 [u x u u]"},
        // A scope word's owner that is no struct is what its id reads.
        {Str("q.self.b.x"), "Variable_Dot_Notation_Set", "0 10 [" + Render(firstPlain) + " x u u]",
         t.Call("weak_ref_create", {objectHolder})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Render(row.property));
        const Value record = t.Record(t.Create(s, {row.property, Value(0.0), Value(10.0)}));
        // The scope word "other" in a path is resolved through this slot, so it is pointed at a
        // known struct before pre-processing. The record is an array that is changed in place, so
        // the const of the local only has to be cast away for the call.
        zk::Store(const_cast<Value&>(record), tween::kCallerOther, t.Call("weak_ref_create", {other}));
        if (row.caller.Kind() != KIND_UNDEFINED) zk::Store(const_cast<Value&>(record), tween::kCaller, row.caller);
        t.Run(zkc_Script_TZKQ_TweenPreprocess, {record});
        const Value data = zk::At(record, tween::kPropertyData);
        EXPECT_EQ(Render(zk::At(data, 2)) + " " + Render(zk::At(data, 3)) + " " + Render(zk::At(data, 4)), row.data);
        const Value got = zk::At(data, 1);
        const std::string which = row.setter;
        // The setter column is resolved in four ways: the target's own method, the entry under the
        // modifier's key, a generic setter read from the library's struct, or a setter registered
        // under the property's name.
        const Value expected = which == "own"        ? own
                               : which == "modifier" ? t.Call("ds_map_find_value", {t.Sys("PropertySetters"), zk::At(colour, 0)})
                               : which.rfind("Variable_", 0) == 0 ? t.Sys(row.setter)
                                                                   : setter(row.setter);
        // The object pointers are compared, so a different method that happened to do the same job
        // would not pass.
        EXPECT_EQ(got.pObj, expected.pObj) << which;
    }
    // A path's replaced target reaches its own property only.
    const Value two = t.Record(t.Create(s, {Str("inner.w.q"), Value(0.0), Value(1.0), Str("v"), Str("@"), Value(0.0)}));
    t.Run(zkc_Script_TZKQ_TweenPreprocess, {two});
    const Value data = zk::At(two, tween::kPropertyData);
    EXPECT_EQ(Render(zk::At(data, 6)), "1") << "v read on the target itself";
    EXPECT_EQ(zk::At(data, 5).pObj, t.Sys("Variable_Instance_Set").pObj);
    // Prefixes that resolve nowhere.
    for (const char* name : {"nobody.v", "a.b.c.d", "a.b.c"}) {
        const Value record = t.Record(t.Create(s, {Str(name), Value(0.0), Value(1.0)}));
        EXPECT_EQ(t.ErrorOf([&] { t.Run(zkc_Script_TZKQ_TweenPreprocess, {record}); }),
                  "Invalid tween property prefix! Check preceding struct or object name.")
            << name;
    }
}

TEST(HarnessTweenProcessing, PreprocessingKeepsTheMapsAndSettersItFoundFirst) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gProcHeld", "{\"v\": 1}");
    t.Struct("gProcHeldOwner");
    // One pre-processing has to run before the members are replaced, since that is when the
    // library takes hold of its maps and setters. The rest of the test then shows that later runs
    // use those and not the current members.
    t.Run(zkc_Script_TZKQ_TweenPreprocess, {t.Record(t.Create(s, {Str("v"), Value(0.0), Value(1.0)}))});
    struct Row {
        const char* property;
        const char* setter;  // a member of TZKQ, else a registered name
        const char* data;    // start, change, extra
    };
    const Row rows[] = {
        {"y", "y", "0 10 u"},
        {"image_blend", "image_blend", "0 1 [0 10]"},
        {"v", "Variable_Instance_Set", "0 10 v"},
        {"nothing", "Variable_Global_Set", "0 10 nothing"},
        {"gProcHeldOwner.v", "Variable_Dot_Notation_Set", "0 10 [s v u u]"},
        {"gProcHeldOwner.image_blend", "Variable_Dot_Notation_Set", "0 1 [s image_blend [0 10] u]"},
    };
    std::vector<Value> records;
    // All tweens are created while the original members are still in place, so after the swap only
    // the pre-processing itself is exercised.
    for (const Row& row : rows) records.push_back(t.Record(t.Create(s, {Str(row.property), Value(0.0), Value(10.0)})));
    // Every member the pre-processing reads put aside and replaced: the maps
    // by empty ones, the generic setters by another function.
    const char* members[] = {"PropertySetters", "PropertyNormals", "Variable_Dot_Notation_Set", "Variable_Global_Set",
                             "Variable_Instance_Set"};
    std::vector<Value> kept;
    const Value stranger = t.Call("method", {U(), Ref(zkc_Script_test_proc_setter_code)});
    for (const char* member : members) {
        kept.push_back(t.Sys(member));
        // The two members whose names begin with Property hold maps and get a new empty map. The
        // others hold functions and get the stranger. A lookup through the current members would
        // then find nothing or the wrong setter.
        const bool map = std::string(member).rfind("Property", 0) == 0;
        t.Call("variable_struct_set", {t.game.Global("TZKQ"), Str(member), map ? t.Call("ds_map_create", {}) : stranger});
    }
    for (size_t i = 0; i < records.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.property);
        t.Run(zkc_Script_TZKQ_TweenPreprocess, {records[i]});
        const Value data = zk::At(records[i], tween::kPropertyData);
        EXPECT_EQ(Render(zk::At(data, 2)) + " " + Render(zk::At(data, 3)) + " " + Render(zk::At(data, 4)), row.data);
        const std::string which = row.setter;
        // The indices follow the order of the members array: 0 is the map of registered setters, 2
        // to 4 are the generic ones. A change of that order has to be carried over here.
        const Value expected = which.rfind("Variable_", 0) == 0
                                   ? kept[which == "Variable_Dot_Notation_Set" ? 2 : which == "Variable_Global_Set" ? 3 : 4]
                                   : t.Call("ds_map_find_value", {kept[0], Str(row.setter)});
        EXPECT_EQ(zk::At(data, 1).pObj, expected.pObj) << which;
    }
    // The rows above use EXPECT and not ASSERT, so a failed comparison still reaches this loop and
    // the original members are put back.
    for (size_t k = 0; k < kept.size(); ++k) t.Call("variable_struct_set", {t.game.Global("TZKQ"), Str(members[k]), kept[k]});
}

TEST(HarnessTweenProcessing, DurationsFromSpeedsClampsAndTimeAmounts) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gProcDurations", "{\"a\": 0, \"b\": 0, \"c\": 0}");
    struct Row {
        const char* duration;  // JSON, or a number
        std::vector<double> changes;
        const char* expected;  // slot 1 after, or the error
    };
    // A speed turns into a duration by dividing a measure of the changes. For 3 and 4 the distance
    // is 5, at speed 2 that makes 2.5. For 10 and -30 the average size is 20, the sum 40, the
    // largest 30 and the smallest 10; the weighted form gives (100 + 900) / 40 = 25. The use
    // member limits how many properties count: with 1, only the first change of 3 is measured.
    const Row rows[] = {
        {"{\"dist\": 2}", {-10}, "5"},
        {"{\"dist\": 2}", {3, 4}, "2.5"},
        {"{\"dist\": 1}", {2, 3, 6}, "7"},
        {"{\"dist\": 1}", {1, 2, 2, 4}, "5"},
        {"{\"dist\": 1, \"use\": 1}", {3, 4, 12}, "3"},
        {"{\"dist\": 1, \"use\": 5}", {3, 4}, "5"},
        // Two and three changes go through the distance built-ins, in
        // single precision; a NaN change gives a NaN distance, clamped.
        {"{\"dist\": 1}", {1, 1}, "1.414213538"},
        {"{\"dist\": 1}", {1, 1, 1}, "1.732050776"},
        {"{\"dist\": 1}", {std::nan(""), 1}, "1e-09"},
        // A fractional count takes the properties below it and divides as
        // given; max and min start from the first property at any count.
        {"{\"avg\": 1, \"use\": 1.5}", {3, 3}, "4"},
        {"{\"sum\": 1, \"use\": 1.5}", {3, 5}, "8"},
        {"{\"max\": 10, \"use\": 0}", {30}, "3"},
        {"{\"min\": 10, \"use\": -1}", {30, 10}, "3"},
        {"[4]", {8}, "2"},
        {"{\"avg\": 2}", {10, -30}, "10"},
        {"{\"sum\": 5}", {10, -30}, "8"},
        {"{\"max\": 10}", {10, -30}, "3"},
        {"{\"min\": 10}", {10, -30}, "1"},
        {"{\"weight\": 1}", {10, -30}, "25"},
        {"{\"dist\": 1}", {}, "1e-09"},
        {"{\"max\": 1}", {}, "1e-09"},
        {"{\"dist\": 0}", {0}, "1e-09"},
        {"0", {1}, "1e-09"},
        {"-3", {1}, "1e-09"},
        {"{\"speed\": 1}", {1}, "TweenZKQ: Invalid duration key supplied -> {speed: }"},
    };
    const char* names[] = {"a", "b", "c", "a"};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.duration) + " over " + std::to_string(row.changes.size()));
        std::vector<Value> items;
        for (size_t k = 0; k < row.changes.size(); ++k) {
            // The struct has members a, b and c only; a fourth property is named d, which it
            // lacks. That does not matter here, as the start is a literal 0 and the destination is
            // therefore the change itself.
            items.push_back(Str(k < 3 ? names[k] : "d"));
            items.push_back(Value(0.0));
            items.push_back(Value(row.changes[k]));
        }
        Value record = t.Record(t.Create(s, items));
        // The duration is written straight into the record after creation, so it reaches the
        // pre-processing exactly as given, without passing through the argument grammar.
        zk::Store(record, tween::kDuration, t.Call("json_parse", {Str(row.duration)}));
        std::string got;
        const std::string error = t.ErrorOf([&] { t.Run(zkc_Script_TZKQ_TweenPreprocess, {record}); });
        EXPECT_EQ(error.empty() ? Render(zk::At(record, tween::kDuration)) : error, row.expected);
    }
    // NaN clamps, and so does every value is_nan holds for; the time amount
    // sets the start time.
    Value record = t.Record(t.Create(s, {Str("a"), Value(0.0), Value(1.0)}));
    for (const Value& duration : {Value(std::nan("")), U(), Value::Bool(false), Str("abc")}) {
        zk::Store(record, tween::kDuration, duration);
        t.Run(zkc_Script_TZKQ_TweenPreprocess, {record});
        EXPECT_EQ(zk::At(record, tween::kDuration).Real(), 0.000000001) << Render(duration);
    }
    // An amount of 0.5 of a 60-step duration sets the time to 30. An amount of 0 leaves the time
    // alone, which is why the 7 stored before must survive.
    for (const auto& [amount, time] : {std::pair{0.5, 30.0}, std::pair{0.0, 7.0}}) {
        zk::Store(record, tween::kDuration, 60.0);
        zk::Store(record, tween::kTime, 7.0);
        zk::Store(record, tween::kAmount, amount);
        t.Run(zkc_Script_TZKQ_TweenPreprocess, {record});
        EXPECT_EQ(zk::At(record, tween::kTime).Real(), time) << amount;
    }
    // Seven raw elements make two properties; none make [0].
    zk::Store(record, tween::kRawPropertyData,
              Array({Str("a"), Value(0.0), Value(1.0), Str("b"), Value(0.0), Value(2.0), Str("c")}));
    t.Run(zkc_Script_TZKQ_TweenPreprocess, {record});
    // Seven elements hold two full triples; the leftover c has no values and is left out instead
    // of being read past the end of the array.
    EXPECT_EQ(zk::At(zk::At(record, tween::kPropertyData), 0).Real(), 2);
    zk::Store(record, tween::kRawPropertyData, zk::NewArray());
    t.Run(zkc_Script_TZKQ_TweenPreprocess, {record});
    EXPECT_EQ(Render(zk::At(record, tween::kPropertyData)), "[0]");
}

// ---- Processing

TEST(HarnessTweenProcessing, OneEaseCallAndASetterCallPerPropertyInOrder) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value setter = t.Call("method", {U(), Ref(zkc_Script_test_proc_setter_code)});
    const Value ease = t.Call("method", {U(), Ref(zkc_Script_test_proc_ease_code)});
    // A linear channel from (0, 0) to (1, 1): the eased fraction is the position.
    Value channel = t.Call("animcurve_channel_new", {});
    // Two points, with position and value both running from 0 to 1.
    std::vector<Value> points;
    for (double x : {0.0, 1.0}) {
        Value point = t.Call("animcurve_point_new", {});
        t.Call("variable_struct_set", {point, Str("posx"), Value(x)});
        t.Call("variable_struct_set", {point, Str("value"), Value(x)});
        points.push_back(point);
    }
    t.Call("variable_struct_set", {channel, Str("points"), Array({points[0], points[1]})});
    t.game.SetGlobal("gProcChannel", channel);
    // Property data for n properties: starts 10, 0, 1, 2 ...; changes 20, -4, 1, 1 ...
    const auto data = [&](int n) {
        // The layout that the processing reads: element 0 is the count, then four elements per
        // property k, with the setter at 1 + 4k, the start at 2 + 4k, the change at 3 + 4k and the
        // extra value at 4 + 4k.
        Value d = Array({Value(double(n))});
        for (int k = 0; k < n; ++k) {
            zk::Store(d, 1 + 4 * k, setter);
            zk::Store(d, 2 + 4 * k, k == 0 ? 10.0 : k == 1 ? 0.0 : double(k - 1));
            zk::Store(d, 3 + 4 * k, k == 0 ? 20.0 : k == 1 ? -4.0 : 1.0);
            zk::Store(d, 4 + 4 * k, U());
        }
        return d;
    };
    struct Row {
        int n;
        bool curve;
        double time, duration;
        const char* seen;
    };
    // With one property and a method, the ease result is the value itself, so 0.25 is set. With
    // several, the ease is called once for 0 to 1 and its fraction is applied to each: 10 + 20 *
    // 0.25 = 15 and 0 - 4 * 0.25 = -1. A curve always gives a fraction: time 0.5 of 2 is position
    // 0.25, hence 15 even for one property. Without properties the ease is not called.
    const Row rows[] = {
        {0, false, 0.5, 1, ""},
        {1, false, 0.5, 2, "ease 0.5 10 20 2,set 0.25"},
        {2, false, 0.5, 2, "ease 0.5 0 1 2,set 15,set -1"},
        {1, true, 0.5, 2, "set 15"},
        {2, true, 0.5, 2, "set 15,set -1"},
        {1, true, 2, 2, "set 30"},
        {0, true, 2, 2, ""},
        {12, false, 1, 1, "ease 1 0 1 1,set 15,set -1,set 1.25,set 2.25,set 3.25,set 4.25,set 5.25,set 6.25,"
                          "set 7.25,set 8.25,set 9.25,set 10.25"},
        {12, true, 1, 2, "set 20,set -2,set 1.5,set 2.5,set 3.5,set 4.5,set 5.5,set 6.5,set 7.5,set 8.5,set 9.5,set 10.5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.n) + (row.curve ? " curve" : " method"));
        // A bare array of 25 zeros stands in for a record, with only the ease and the duration
        // filled in. The time, the property data and the target are handed over as arguments.
        Value record = t.Call("array_create", {Value(25.0), Value(0.0)});
        zk::Store(record, tween::kEase, row.curve ? channel : ease);
        zk::Store(record, tween::kDuration, row.duration);
        g_seen.clear();
        t.Run(zkc_Script_TZKQ_TweenProcess, {record, Value(row.time), data(row.n), t.Struct("gProcTarget")});
        EXPECT_EQ(Joined(), row.seen);
    }
}

// ---- Bounds and play modes

TEST(HarnessTweenProcessing, BoundsFinishRestOrContinueByMode) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gProcBounds");
    const Value f = Ref(zkc_Script_test_proc_event_code);
    struct Row {
        const char* what;
        double mode, duration;
        const char* rest;  // JSON
        double count;
        // Each time is passed to the bounds check in turn on the same record, so a later one meets
        // the scale, rest and count that the earlier ones left.
        std::vector<double> times;    // the new times handed over one after another
        const char* after;            // time state scale count rest v, then the events
        double scale = 1;
        const char* durations = "0";  // JSON: the duration pair, or 0
    };
    // Time past a bound carries over. A bounce with rest 0.5 at time 1.7 is 0.7 over, the rest
    // uses 0.5 and 0.2 is left, so it turns back at 0.8. While resting, the rest is stored
    // negated. With durations 1 and 3 the 0.2 over comes off the new one: 2.8, and 10 * 2.8 / 3 =
    // 9.333333333. A loop takes off one duration only, so 2.5 becomes 1.5 and v 15. Repeat moves
    // the start on by the change, so 1.2 gives v = 10 + 2.
    const Row rows[] = {
        {"once at the end", 0, 1, "0", -1, {1.05}, "1 -10 1 -1 0 v10 | ev 1"},
        {"once backwards", 0, 1, "0", -1, {-0.02}, "0 -10 -1 -1 0 v0 | ev 1", -1},
        {"bounce", 1, 1, "0", -1, {1.1, -0.05}, "0 -10 1 -1 0 v0 | ev 5,ev 1"},
        {"bounce resting", 1, 1, "0.5", -1, {1.1}, "1.1 s 1 -1 -0.5 v10 | ev 11,ev 12"},
        {"bounce rest over", 1, 1, "0.5", -1, {1.1, 1.3, 1.6}, "0.9 s -1 -1 0.5 v9 | ev 11,ev 12,ev 12,ev 5"},
        {"bounce rest passed at once", 1, 1, "0.5", -1, {1.7}, "0.8 s -1 -1 0.5 v8 | ev 11,ev 5"},
        {"bounce two durations", 1, 1, "0", -1, {1.2}, "2.8 s -1 -1 0 v9.333333333 | ev 5", 1, "[1, 3]"},
        {"patrol", 2, 2, "0", 1, {2.2, -0.1}, "0 -10 1 0 [0 0] v0 | ev 5,ev 1"},
        {"patrol rest at the start", 2, 2, "[0.5, 0]", -1, {-0.2}, "-0.2 s -1 -1 [-0.5 0] v0 | ev 11,ev 12", -1},
        {"patrol rest over", 2, 2, "[0.5, 0]", -1, {-0.2, -0.6}, "0.1 s 1 -2 [0.5 0] v0.5 | ev 11,ev 12,ev 5", -1},
        {"patrol rest pair at the end", 2, 2, "[0, 0.5]", -1, {2.2}, "2.2 s 1 -1 [0 -0.5] v10 | ev 11,ev 12"},
        {"loop", 3, 1, "0", -1, {1.25}, "0.25 s 1 -2 0 v2.5 | ev 5"},
        {"loop backwards", 3, 1, "0", -1, {-0.25}, "0.75 s -1 -2 0 v7.5 | ev 5", -1},
        {"loop finishing backwards", 3, 1, "0", 0, {-0.25}, "1 -10 -1 0 0 v10 | ev 1", -1},
        {"loop overshoot", 3, 1, "0", -1, {2.5}, "1.5 s 1 -2 0 v15 | ev 5"},
        {"loop rest pair", 3, 1, "[0, 0.5]", -1, {1.25}, "1.25 s 1 -1 [0 -0.5] v10 | ev 11,ev 12"},
        {"bounce rest pair", 1, 1, "[0, 0.5]", -1, {1.25}, "1.25 s 1 -1 [0 -0.5] v10 | ev 11,ev 12"},
        {"repeat", 4, 1, "0", -1, {1.2}, "0.2 s 1 -2 0 v12 | ev 5"},
        {"repeat backwards", 4, 1, "0", -1, {-0.2}, "0.8 s -1 -2 0 v-2 | ev 5", -1},
        {"zero scale", 0, 1, "0", -1, {1.5}, "0 s 0 -1 0 v0 | ", 0},
        {"invalid mode", 7, 1, "0", -1, {1.5}, "Invalid Tween Mode! --> Forcing TWEEN_MODE_ONCE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // v is put back to 0 because the rows share one struct, and the zero scale row expects it
        // still to be 0 when nothing was processed.
        t.Call("variable_struct_set", {s, Str("v"), Value(0.0)});
        Value record = t.Record(t.Create(s, {Str("v"), Value(0.0), Value(10.0)}, row.mode));
        zk::Store(record, tween::kDuration, row.duration);
        zk::Store(record, tween::kRest, t.Call("json_parse", {Str(row.rest)}));
        zk::Store(record, tween::kContinueCount, row.count);
        zk::Store(record, tween::kScale, row.scale);
        // The direction must agree with the sign of the scale. A zero scale counts as forwards
        // here, and that row expects the check to do nothing at all.
        zk::Store(record, tween::kDirection, row.scale < 0 ? -1.0 : 1.0);
        // With the flag off, a finished tween goes to its stopped state and its slots can still be
        // read below. The case with the flag on comes after the loop.
        zk::Store(record, tween::kDestroyFlag, Value::Bool(false));
        const Value pair = t.Call("json_parse", {Str(row.durations)});
        if (tween::IsArray(pair)) zk::Store(record, tween::kDurationPair, pair);
        // A running tween holds its target in the state slot, so this makes the record count as
        // playing without a call to play it. The comparison prints such a state as s and a
        // finished one as its number.
        zk::Store(record, tween::kState, zk::At(record, tween::kTarget));
        // Each callback gets its own event number as argument, so the notes tell the events apart.
        // In the rows 1 is the finish, 5 a turn or a new round, 11 the beginning of a rest and 12
        // each pass spent resting.
        for (double e : {1.0, 5.0, 11.0, 12.0}) t.Run(zkc_Script_TweenAddCallback, {zk::At(record, tween::kId), Value(e), s, f, Value(e)});
        // The bounds check writes values from the pre-processed data, so that data must exist
        // before the first time is handed over.
        t.Run(zkc_Script_TZKQ_TweenPreprocess, {record});
        g_seen.clear();
        std::string error;
        // Once a call has raised an error the remaining times are skipped, and the row's after
        // text is then compared with the message instead of the record.
        for (double time : row.times)
            if (error.empty()) error = t.ErrorOf([&] { t.Run(zkc_Script_TZKQ_TweenHasReachedBounds, {record, s, Value(time), Value(1.0)}); });
        if (!error.empty()) {
            EXPECT_EQ(error, row.after);
            continue;
        }
        std::string events;
        // The part from " self" on holds the tween's id, which differs from row to row, so it is
        // cut off before comparing.
        for (const std::string& seen : g_seen) events += (events.empty() ? "" : ",") + seen.substr(0, seen.find(" self"));
        const Value state = zk::At(record, tween::kState);
        const std::string got = Render(zk::At(record, tween::kTime)) + " " + (tween::IsStruct(state) ? "s" : Render(state)) + " " +
                                Render(zk::At(record, tween::kScale)) + " " + Render(zk::At(record, tween::kContinueCount)) + " " +
                                Render(zk::At(record, tween::kRest)) + " v" + Render(t.Member(s, "v")) + " | " + events;
        EXPECT_EQ(got, row.after);
    }
    // A destroy flag set by a finish callback is read after the event.
    Value record = t.Record(t.Create(s, {Str("v"), Value(0.0), Value(10.0)}));
    zk::Store(record, tween::kDestroyFlag, Value::Bool(true));
    zk::Store(record, tween::kState, zk::At(record, tween::kTarget));
    t.Run(zkc_Script_TZKQ_TweenPreprocess, {record});
    t.Run(zkc_Script_TZKQ_TweenHasReachedBounds, {record, s, Value(1.5), Value(1.0)});
    EXPECT_EQ(zk::At(record, tween::kState).Real(), tween::kDestroyed);
    // Two eases alternate; an ease that is neither becomes the first.
    const Value a = t.Call("method", {U(), Ref(zkc_Script_EaseLinear_code)});
    const Value b = t.Call("method", {U(), Ref(zkc_Script_test_proc_ease_code)});
    zk::Store(record, tween::kEasePair, Array({a, b}));
    // The first ease is a new method object around the same function as a, and it must still count
    // as a and lead to b. Eases are therefore matched by what they call and not by object
    // identity, while the replacement has to be the very object stored in the pair.
    for (const auto& [ease, next] : {std::pair{t.Call("method", {U(), Ref(zkc_Script_EaseLinear_code)}), b}, std::pair{b, a},
                                     std::pair{Value(3.0), a}}) {
        zk::Store(record, tween::kEase, ease);
        t.Run(zkc_Script_TZKQ_TweenBoundsSwap, {record});
        EXPECT_EQ(zk::At(record, tween::kEase).pObj, next.pObj);
    }
}

// ---- Events

TEST(HarnessTweenProcessing, EventsCallLiveEnabledCallbacksWithTheirArguments) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gProcEvents");
    const Value f = Ref(zkc_Script_test_proc_event_code);
    const auto make = [&] { return t.Record(t.Create(s, {Str("v"), Value(0.0), Value(1.0)})); };
    // The notes are emptied before the event is raised, so the returned text covers this raise
    // alone, nested raises included. An empty result means that no noting callback ran.
    const auto raise = [&](const Value& record, double event) {
        g_seen.clear();
        t.Run(zkc_Script_TZKQ_ExecuteEvent, {record, Value(event)});
        return Joined();
    };
    // Returns the callback's own array, which the event list shares. Tests change its elements to
    // switch a callback off or to invalidate it after it has been added.
    const auto add = [&](const Value& record, double event, std::vector<Value> args) {
        std::vector<Value> all = {zk::At(record, tween::kId), Value(event), s, f};
        all.insert(all.end(), args.begin(), args.end());
        return t.Run(zkc_Script_TweenAddCallback, all);
    };
    const auto list = [&](const Value& record, double event) {
        return t.Call("ds_map_find_value", {zk::At(record, tween::kEventsMap), Value(event)});
    };
    // No callbacks: the just-happened mark only; tween_self untouched.
    Value plain = make();
    // The 99 is a mark: a raise without callbacks must not touch tween_self, whereas one with
    // callbacks leaves it undefined, as is checked further down.
    t.game.Call("variable_struct_set", {t.game.Global("TZKQ"), Str("tween_self"), Value(99.0)});
    EXPECT_EQ(raise(plain, 3), "");
    EXPECT_EQ(t.Sys("tween_self").Real(), 99);
    EXPECT_TRUE(static_cast<bool>(t.Call("ds_map_exists", {zk::At(t.Sys("EventMaps"), 3), zk::At(plain, tween::kId)})));
    // Invalidated A dropped, B and C called once; an own switch off stays.
    Value record = make();
    const std::string id = Render(zk::At(record, tween::kId));
    Value a = add(record, 1, {Str("A")});
    add(record, 1, {Str("B")});
    Value off = add(record, 1, {Str("off")});
    add(record, 1, {Str("C")});
    // An undefined first element marks the callback as invalidated, which removes it from the list
    // at the next raise. A switch of false on its own, as in off, only skips the callback.
    zk::Store(a, 0, U());
    zk::Store(a, 1, Value::Bool(false));
    zk::Store(off, 1, Value::Bool(false));
    EXPECT_EQ(raise(record, 1), "ev B self " + id + ",ev C self " + id);
    // The four entries are the list's switch, B, off and C; before the raise there were five, with
    // A.
    EXPECT_EQ(t.Call("ds_list_size", {list(record, 1)}).Real(), 4);
    EXPECT_EQ(t.Sys("tween_self").Kind(), KIND_UNDEFINED);
    // The list's switch: 2 runs, off and undefined run nothing.
    for (const auto& [flag, runs] : {std::pair{Value(2.0), true}, std::pair{Value::Bool(false), false}, std::pair{U(), false}}) {
        t.Call("ds_list_set", {list(record, 1), Value(0.0), flag});
        EXPECT_EQ(raise(record, 1).empty(), !runs) << Render(flag);
    }
    t.Call("ds_list_set", {list(record, 1), Value(0.0), Value::Bool(true)});
    // A number or bool switch times the callbacks counts the passes, cut to
    // a whole number, over three callbacks A, B, C.
    struct Switch {
        Value flag;
        const char* called;
    };
    // For three callbacks 0.5 gives 1.5, cut to 1, so only A is called; 0.7 gives 2.1, cut to 2;
    // 0.3 gives 0.9, cut to 0. With 1.5 there are 4 passes but only three callbacks, and the extra
    // pass calls nothing.
    for (const Switch& row : {Switch{Value(0.5), "A"}, Switch{Value(0.7), "AB"}, Switch{Value(1.0), "ABC"},
                              Switch{Value(0.0), ""}, Switch{Value(0.3), ""}, Switch{Value(-1.0), ""},
                              Switch{Value(1.5), "ABC"}, Switch{Value::Bool(true), "ABC"},
                              Switch{Value::Bool(false), ""}}) {
        Value three = make();
        for (const char* name : {"A", "B", "C"}) add(three, 1, {Str(name)});
        t.Call("ds_list_set", {list(three, 1), Value(0.0), row.flag});
        std::string expected;
        for (const char* c = row.called; *c; ++c)
            expected += std::string(expected.empty() ? "" : ",") + "ev " + *c + " self " + Render(zk::At(three, tween::kId));
        EXPECT_EQ(raise(three, 1), expected) << Render(row.flag);
    }
    // Passes beyond the records reach one added during the raise.
    Value twice = make();
    const std::string twiceId = Render(zk::At(twice, tween::kId));
    // This callback adds another one when it is called. It writes no note itself, so the expected
    // text starts with A.
    std::vector<Value> adder = {zk::At(twice, tween::kId), Value(1.0), s, Ref(zkc_Script_TweenAddCallback_code),
                                zk::At(twice, tween::kId), Value(1.0), s, f, Str("late")};
    t.Run(zkc_Script_TweenAddCallback, adder);
    add(twice, 1, {Str("A")});
    // Two callbacks times 2 make four passes, enough to reach the late callback, which has become
    // the third by then.
    t.Call("ds_list_set", {list(twice, 1), Value(0.0), Value(2.0)});
    EXPECT_EQ(raise(twice, 1), "ev A self " + twiceId + ",ev late self " + twiceId);
    // 24 arguments arrive in order; 25 raise the error unchanged.
    Value many = make();
    std::vector<Value> args;
    std::string expected = "ev";
    for (int k = 1; k <= 24; ++k) {
        args.push_back(Value(double(k)));
        expected += " " + Num(k);
    }
    add(many, 2, args);
    EXPECT_EQ(raise(many, 2), expected + " self " + Render(zk::At(many, tween::kId)));
    args.push_back(Value(25.0));
    // A different event is used, so the list with 24 arguments checked above plays no part in this
    // raise.
    add(many, 4, args);
    EXPECT_EQ(t.ErrorOf([&] { raise(many, 4); }),
              "Callback maximum argument count exceeded! In TZKQ_9_Settings, please set ( #macro TZKQ_SUPPORT_LEGACY "
              "false ) to allow unlimited callback arguments.");
    // A dead struct target is skipped and kept.
    Value gone = make();
    // This struct is deliberately not stored in a global. The local and the argument vector hold
    // it, and both are cleared below so that the collection can take it.
    Value kept = t.Call("json_parse", {Str("{}")});
    std::vector<Value> onGone = {zk::At(gone, tween::kId), Value(6.0), kept, f, Str("gone")};
    t.Run(zkc_Script_TweenAddCallback, onGone);
    kept = U();
    onGone.clear();
    t.Call("gc_collect", {});
    ASSERT_TRUE(t.game.Frames(2));
    EXPECT_EQ(raise(gone, 6), "");
    // The switch and the callback are both still there: a dead target leads to a skip, not to the
    // removal that an invalidated callback gets.
    EXPECT_EQ(t.Call("ds_list_size", {list(gone, 6)}).Real(), 2);
    // A nested raise with callbacks leaves tween_self undefined for the rest;
    // a callback added during a raise waits for the next one.
    Value outer = make(), inner = make();
    const std::string innerId = Render(zk::At(inner, tween::kId));
    add(inner, 0, {Str("inner")});
    std::vector<Value> nested = {zk::At(outer, tween::kId), Value(0.0), s, Ref(zkc_Script_TZKQ_ExecuteEvent_code), inner, Value(0.0)};
    add(outer, 0, {Str("first")});
    t.Run(zkc_Script_TweenAddCallback, nested);
    std::vector<Value> adding = {zk::At(outer, tween::kId), Value(0.0), s, Ref(zkc_Script_TweenAddCallback_code), zk::At(outer, tween::kId),
                                 Value(0.0), s, f, Str("late")};
    t.Run(zkc_Script_TweenAddCallback, adding);
    add(outer, 0, {Str("last")});
    const std::string outerId = Render(zk::At(outer, tween::kId));
    // The nested raise ends by setting tween_self to undefined, so the callback after it in the
    // outer list sees u instead of the outer id. The late callback is missing because the number
    // of passes was fixed when the raise began.
    EXPECT_EQ(raise(outer, 0), "ev first self " + outerId + ",ev inner self " + innerId + ",ev last self u");
    EXPECT_NE(raise(outer, 0).find("ev late"), std::string::npos);
}

// ---- Execution over tween sets

TEST(HarnessTweenProcessing, SelectorsWalkTargetsGroupsIdsAndLists) {
    Tweens t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value inst = t.Instance(), doomed = t.Instance();
    const Value s = t.Struct("gProcSelected");
    const Value onInst = t.Create(inst, {Str("x"), Value(0.0), Value(1.0)});
    const Value onStruct = t.Create(s, {Str("v"), Value(0.0), Value(1.0)});
    const Value onDoomed = t.Create(doomed, {Str("x"), Value(0.0), Value(1.0)});
    for (const auto& [id, group] : {std::pair{onInst, 1.0}, std::pair{onStruct, 2.0}, std::pair{onDoomed, 2.0}})
        zk::Store(const_cast<Value&>(static_cast<const Value&>(t.Record(id))), tween::kGroup, group);
    Value tweenRecord = t.Record(onInst);
    zk::Store(tweenRecord, tween::kGroup, 1.0);
    Value structRecord = t.Record(onStruct);
    zk::Store(structRecord, tween::kGroup, 2.0);
    Value doomedRecord = t.Record(onDoomed);
    zk::Store(doomedRecord, tween::kGroup, 2.0);
    // The tween on this instance stays in the records, but its target is dead. It shares group 2
    // with the struct's tween, and the rows for all targets, for group 2 and for its id expect it
    // to be passed over.
    t.Call("instance_destroy", {doomed});
    const Value gone = t.Create(s, {Str("v"), Value(0.0), Value(1.0)});
    t.Run(zkc_Script_TweenDestroy, {gone});
    const Value list = t.Call("ds_list_create", {});
    // The ids go in against their creation order, so the list rows show that a walk follows the
    // list's own order.
    t.Call("ds_list_add", {list, onStruct, onInst});
    const Value object = t.Call("variable_instance_get", {inst, Str("object_index")});
    const std::string i = Render(onInst), st = Render(onStruct);
    // Every row: the selector (JSON, with the names filled in) and the ids called.
    struct Row {
        Value selector;
        std::string calls;
    };
    const auto sel = [&](std::initializer_list<std::pair<const char*, Value>> members) {
        Value made = t.Call("json_parse", {Str("{}")});
        for (const auto& [name, value] : members) t.Call("variable_struct_set", {made, Str(name), value});
        return made;
    };
    // Selections are put together without removing duplicates: an array of the instance and its
    // object calls the same tween twice, and so does group 2 given twice. Target and group in one
    // selector are likewise handled one after the other, not narrowed down to their overlap. A
    // selector without a known member selects nothing.
    const Row rows[] = {
        {sel({{"target", Value(tween::kAll)}}), i + "," + st},
        {sel({{"target", Array({inst, object})}}), i + "," + i},
        {sel({{"target", object}}), i},
        {sel({{"target", inst}}), i},
        {sel({{"target", s}}), st},
        {sel({{"target", Array({s})}}), st},
        {sel({{"group", Value(2.0)}}), st},
        {sel({{"group", Array({Value(2.0), Value(2.0)})}}), st + "," + st},
        {sel({{"tween", onInst}}), i},
        {sel({{"tween", gone}}), ""},
        {sel({{"tween", Array({onStruct, onDoomed, onInst})}}), st + "," + i},
        {sel({{"list", list}}), st + "," + i},
        {sel({{"list", Array({onInst})}}), i},
        {sel({{"target", inst}, {"group", Value(1.0)}}), i + "," + i},
        {sel({{"nothing", Value(1.0)}}), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Render(t.Call("json_stringify", {row.selector})));
        g_seen.clear();
        t.Run(zkc_Script_TZKQ_TweensExecute, {row.selector, Ref(zkc_Script_test_proc_each_code)});
        EXPECT_EQ(Joined(), row.calls);
        g_seen.clear();
        const Value answer = t.Run(zkc_Script_TZKQ_TweensExecuteBool, {row.selector, Ref(zkc_Script_test_proc_each_code)});
        EXPECT_EQ(answer.Kind(), KIND_BOOL);
        // The answer id is still -1 here, which matches no tween, so the boolean walk has to visit
        // the whole set and return false.
        EXPECT_FALSE(static_cast<bool>(answer));
        EXPECT_EQ(Joined(), row.calls) << "a walk to the end";
    }
    // An object selects the tweens on instances of the objects derived from
    // it; an instance, with tweens on another instance about, only its own.
    const Value child = t.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0),
                                                         Value(double(obj::o_BarrageCollectibleFx1.index))});
    const Value onChild = t.Create(child, {Str("x"), Value(0.0), Value(1.0)});
    for (CompiledScriptFunction walk : {zkc_Script_TZKQ_TweensExecute, zkc_Script_TZKQ_TweensExecuteBool}) {
        g_seen.clear();
        t.Run(walk, {sel({{"target", Value(double(obj::o_BaseFx.index))}}), Ref(zkc_Script_test_proc_each_code)});
        EXPECT_EQ(Joined(), Render(onChild));
        g_seen.clear();
        t.Run(walk, {sel({{"target", inst}}), Ref(zkc_Script_test_proc_each_code)});
        EXPECT_EQ(Joined(), i);
    }
    // The boolean walk stops at the first true answer.
    g_answer = onStruct.Real();
    g_seen.clear();
    EXPECT_TRUE(static_cast<bool>(t.Run(zkc_Script_TZKQ_TweensExecuteBool,
                                        {sel({{"target", Value(tween::kAll)}}), Ref(zkc_Script_test_proc_each_code)})));
    // The child instance's tween was created later and also belongs to all targets. Its absence
    // after the struct's tween is what shows that the walk stopped.
    EXPECT_EQ(Joined(), i + "," + st);
    // Extra arguments follow the record, five or twelve alike.
    for (int count : {5, 12}) {
        std::vector<Value> args = {sel({{"tween", onInst}}), Ref(zkc_Script_test_proc_each_code)};
        std::string expected = i;
        for (int k = 0; k < count; ++k) {
            args.push_back(Value(double(k)));
            expected += " " + Num(k);
        }
        g_seen.clear();
        t.Run(zkc_Script_TZKQ_TweensExecute, args);
        EXPECT_EQ(Joined(), expected);
    }
    // With deactivated targets counted, one instance value still selects
    // its tweens once the instance is deactivated; an array of it does not.
    t.Run(zkc_Script_TweensIncludeDeactivated, {Value::Bool(true)});
    t.Call("instance_deactivate_object", {inst});
    for (CompiledScriptFunction walk : {zkc_Script_TZKQ_TweensExecute, zkc_Script_TZKQ_TweensExecuteBool}) {
        // The pair puts the same instance in both forms: given directly it yields its tween,
        // wrapped in an array it yields nothing. Both walks must agree on this.
        for (const auto& [selector, calls] : {std::pair{sel({{"target", inst}}), i}, std::pair{sel({{"target", Array({inst})}}), std::string()}}) {
            g_seen.clear();
            t.Run(walk, {selector, Ref(zkc_Script_test_proc_each_code)});
            EXPECT_EQ(Joined(), calls);
        }
    }
    // The setting is turned off again and the instance brought back, so code added after this
    // point meets the usual state.
    t.Run(zkc_Script_TweensIncludeDeactivated, {Value::Bool(false)});
    t.Call("instance_activate_object", {inst});
}

}  // namespace
