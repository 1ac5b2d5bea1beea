// The tweening library's property unit in the running game, through the game
// harness: the registration, every built-in key's setter and getter, the
// modifier arrays and their processing, reading by name, containers, other
// targets, dotted names and paths. (The user-event protocol needs an object
// with user events: the blend fixture, Tween_Blend_test.cpp, shows it.)
#include "game/support/GameHarness.h"
#include "tween/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Drives the tween property unit inside a started game, calling its scripts and the setters and
// getters it keeps in maps, then checks what lands in instances, structs, globals, containers and
// paths. Every test builds its own Props, must see Start succeed, and then works through Props:
// Run calls a compiled script, while Set and Get look a key up in the maps and call the value
// found there. A modifier's script returns an array headed by its key, and DataOf cuts that key
// off to give the data a setter receives. Setters can rewrite this data on the first call, so
// tests pass the same array again to check later writes. Structs that must survive a collection
// hang from globals, because C++ locals do not keep them alive.
ZK_BUILTIN_VARIABLE(room_width)
ZK_BUILTIN_VARIABLE(mouse_x)
ZK_BUILTIN_VARIABLE(health)
ZK_BUILTIN_VARIABLE(score)

using testsupport::GameHarness;
using zk::Value;

// test_props_global(k): room_width, mouse_x, health or score.
ZK_SCRIPT(test_props_global) {
    // The order is the contract with Props::Builtin: 0 is room_width, 1 mouse_x, 2 health and 3
    // score. The argument indexes the array directly, so k must lie in 0 to 3.
    const zk::VariableName* names[] = {&var::room_width, &var::mouse_x, &var::health, &var::score};
    fn.ret(fn.builtin(*names[fn.arg(0).Int()]).Get());
}

ZK_VARIABLE(gPropsSeenData)

// A shared setter noting the data it is handed: global.gPropsSeenData = data.
ZK_SCRIPT(test_props_note_data) { zk::global[var::gPropsSeenData] = fn.arg(2); }

namespace {

// GameMaker's noone, stored as the caller of a record whose tween has no calling instance.
constexpr double kNoone = -4;
constexpr double kPlainObject = 45;  // an object without events
// GameMaker colours keep red in the lowest byte and blue in the third, so pure red is 255 and pure
// blue 16711680.
constexpr double kRed = 0x0000FF, kBlue = 0xFF0000;

Value Str(const char* text) { return Value::String(text); }
// A number as a double; NaN for any other value.
double Num(const RValue& value) {
    // NaN compares unequal to everything, itself included, so EXPECT_EQ on Num also fails when the
    // value has the wrong kind, such as undefined where 0 was expected.
    const uint32_t kind = KindOf(value);
    return kind == KIND_NUMBER || kind == KIND_INT32 || kind == KIND_INT64 || kind == KIND_BOOL ? zk::As(value).Real()
                                                                                               : std::nan("");
}
// Anything that is not a string, and a string without text, reads as "", so a comparison with ""
// alone does not prove that the value is a string.
std::string Text(const RValue& value) {
    if (KindOf(value) != KIND_STRING || !value.pRefString || !value.pRefString->m_text) return "";
    return value.pRefString->m_text;
}
Value U() { return Value::Undefined(); }
Value Key(const zk::Code& code) { return zk::FunctionRef(code); }
Value Array(std::initializer_list<Value> values) {
    Value array = zk::NewArray();
    int32_t i = 0;
    // Storing one past the end lengthens the array, so the values take the cells 0, 1, 2 and so on
    // in the order given.
    for (const Value& v : values) zk::Store(array, i++, v);
    return array;
}

// The running game with the property unit at hand.
struct Props {
    GameHarness game{{}, "-noaudio"};

    // Three frames pass before a test touches the game. Tests assert on this result first, because
    // the globals and maps they read are those of the running game.
    bool Start() { return game.Started() && game.Frames(3); }
    // The pointers lead into the vector itself, so it must outlive the call and must not grow or
    // shrink while they are in use.
    static std::vector<RValue*> Pointers(std::vector<Value>& values) {
        std::vector<RValue*> pointers;
        for (Value& v : values) pointers.push_back(&v);
        return pointers;
    }
    // Calls the compiled function directly, with self standing in for other as well. The result
    // starts as undefined, so a script that returns nothing reads as undefined here.
    Value Run(CompiledScriptFunction function, std::initializer_list<Value> args, CInstance* self = nullptr) {
        std::vector<Value> values(args);
        std::vector<RValue*> pointers = Pointers(values);
        Value result = U();
        function(self, self, result, static_cast<int32_t>(pointers.size()), pointers.data());
        return result;
    }
    // The counterpart of Run for a callee known only as a runtime value, such as a method taken
    // from the setter map or a struct member. Arguments and result are handled the same way.
    Value CallValue(const Value& callee, std::initializer_list<Value> args, CInstance* self = nullptr) {
        std::vector<Value> values(args);
        std::vector<RValue*> pointers = Pointers(values);
        Value result = U();
        CallMethodValue(self, self, &result, static_cast<int32_t>(pointers.size()), &callee, pointers.data());
        return result;
    }
    // The library keeps its shared state in one struct, the global TZKQ; its maps, generic setters
    // and shared tweener are all read from there by member name.
    Value Sys(const char* member) { return game.Call("variable_struct_get", {game.Global("TZKQ"), Str(member)}); }
    // ds_map_find_value gives undefined for a missing key, which is how the registration test
    // recognises a modifier without a getter.
    Value Setter(const Value& key) { return game.Call("ds_map_find_value", {Sys("PropertySetters"), key}); }
    Value Getter(const Value& key) { return game.Call("ds_map_find_value", {Sys("PropertyGetters"), key}); }
    // A setter takes value, target, data, record in this order, a getter just target and data.
    // Both run without a self here, so tests of names starting with "self." use CallValue with an
    // instance instead.
    void Set(const Value& key, const Value& value, const Value& target, const Value& data = U(), const Value& record = U()) {
        CallValue(Setter(key), {value, target, data, record});
    }
    Value Get(const Value& key, const Value& target, const Value& data = U()) {
        return CallValue(Getter(key), {target, data});
    }
    // Built-in variables are read through a script of this test, so the number comes from the
    // runtime and not from the getter under test.
    double Builtin(int which) { return Run(zkc_Script_test_props_global, {Value(double(which))}).Real(); }
    // Keeps values reachable for the collector (C++ locals are no roots).
    void Keep(std::initializer_list<Value> values) {
        Value kept = game.Global("gPropsKept");
        // The first call finds no array in the global and makes one; later calls append at its
        // current length, so values kept earlier stay reachable.
        if (!tween::IsArray(kept)) kept = zk::NewArray();
        for (const Value& v : values) zk::Store(kept, game.Call("array_length", {kept}).Int(), v);
        game.SetGlobal("gPropsKept", kept);
    }
    Value Member(const Value& holder, const char* name) { return game.Call("variable_struct_get", {holder, Str(name)}); }
    void SetMember(const Value& holder, const char* name, const Value& value) {
        game.Call("variable_struct_set", {holder, Str(name), value});
    }
    // A struct parsed from JSON and kept alive in a global.
    Value Struct(const char* global, const char* json = "{}") {
        Value made = game.Call("json_parse", {Str(json)});
        // The global is what roots the struct. Storing something else under the same name drops
        // that root, which the collection test uses to let its struct go.
        game.SetGlobal(global, made);
        return made;
    }
    Value Instance(double x = 0, double y = 0) {
        // The object has no events, so no event code of its own changes the variables between a
        // write and its check.
        return game.Call("instance_create_depth", {Value(x), Value(y), Value(0.0), Value(kPlainObject)});
    }
    // A tween record with a play mode, a time and a duration.
    Value Record(double mode = 0, double time = 0, double duration = 1) {
        // Cells not set below stay 0. The positions come from the library's own constants, so the
        // record keeps the layout the setters read.
        Value record = game.Call("array_create", {Value(double(tween::kRecordSize)), Value(0.0)});
        zk::Store(record, tween::kMode, mode);
        zk::Store(record, tween::kTime, time);
        zk::Store(record, tween::kDuration, duration);
        zk::Store(record, tween::kCaller, kNoone);
        return record;
    }
    // The message of the script error the call raises; empty when none.
    std::string ErrorOf(const std::function<void()>& call) {
        // A script can throw a plain string or a struct with a message, so both are handled. Other
        // C++ exceptions pass through and fail the test.
        try {
            call();
        } catch (const zk::Exception& e) {
            const Value& caught = zk::Caught(e);
            if (tween::IsString(caught)) return Text(caught);
            return Text(game.Call("variable_struct_get", {caught, Str("message")}));
        }
        return "";
    }
    // The value modifier's data as a tween keeps it: the array without its key.
    Value DataOf(const Value& modifier) {
        Value data = zk::NewArray();
        const int32_t n = game.Call("array_length", {modifier}).Int();
        // Cell i of the modifier becomes cell i - 1 of the data: the step in cell 7 of a TPSnap
        // array is cell 6 here. The outer array is new, but a nested modifier array is shared with
        // the original, so changes a setter makes inside it show in both.
        for (int32_t i = 1; i < n; ++i) zk::Store(data, i - 1, zk::At(modifier, i));
        return data;
    }
};

TEST(HarnessTweenProperties, RegistrationFillsTheMapsOnceAndKeepsLaterRegistrations) {
    Props t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    // The 46 of the property unit and the track property's setter, which its
    // unit registers when the game starts.
    EXPECT_EQ(Num(t.game.Call("ds_map_size", {t.Sys("PropertySetters")})), 47);
    EXPECT_EQ(Num(t.game.Call("ds_map_size", {t.Sys("PropertyGetters")})), 40);
    // Must be counted before TPTarget is first run, since that call adds the key -10 to this map.
    EXPECT_EQ(Num(t.game.Call("ds_map_size", {t.Sys("PropertyNormals")})), 2);
    for (const Value& normal : {Str("image_blend"), Key(zkc_Script_TPCol_code)})
        EXPECT_TRUE(static_cast<bool>(t.game.Call("ds_map_exists", {t.Sys("PropertyNormals"), normal})));
    // These modifiers register a setter but no getter: reading one by name goes through the
    // property it wraps, as the test of reading by name shows.
    for (const zk::Code* code : {&zkc_Script_TPCeil_code, &zkc_Script_TPFloor_code, &zkc_Script_TPRound_code,
                                 &zkc_Script_TPSnap_code, &zkc_Script_TPShake_code, &zkc_Script_TPCol_code}) {
        EXPECT_EQ(t.Getter(Key(*code)).Kind(), KIND_UNDEFINED) << code->Name();
        EXPECT_EQ(t.Setter(Key(*code)).Kind(), KIND_OBJECT) << code->Name();
    }
    for (const char* generic : {"Variable_Global_Set", "Variable_Instance_Set", "Variable_Dot_Notation_Set"})
        EXPECT_TRUE(static_cast<bool>(t.game.Call("is_method", {t.Sys(generic)}))) << generic;
    // The unit's global code binds its functions to global function values.
    const std::pair<const char*, const zk::Code*> bound[] = {
        {"TPFunc", &zkc_Script_TPFunc_code},   {"TPSnap", &zkc_Script_TPSnap_code},
        {"TPPathExt", &zkc_Script_TPPathExt_code}, {"TPUser", &zkc_Script_TPUser_code},
        {"TZKQ_PROCESS_PROPERTY_MODIFIER", &zkc_Script_TZKQ_PROCESS_PROPERTY_MODIFIER_code},
        {"TZKQ_7_Properties", &zkc_Script_TZKQ_7_Properties_code},
        {"TZKQ_Variable_Get", &zkc_Script_TZKQ_Variable_Get_code}};
    for (const auto& [name, code] : bound) {
        const Value value = t.game.Global(name);
        ASSERT_TRUE(static_cast<bool>(t.game.Call("is_method", {value}))) << name;
        // A method's index is a typed script reference and not a bare number, so the expected id
        // is encoded the same way before the raw 64-bit values are compared.
        EXPECT_EQ(t.game.Call("method_get_index", {value}).v64, RefType_Encode(REFTYPE_SCRIPT, code->Id())) << name;
    }

    // A later registration survives a second call; a setter alone leaves the getter.
    const Value undefinedSetter = t.Setter(Str("undefined"));
    const Value getterBefore = t.Getter(Str("x"));
    t.Run(zkc_Script_TPFuncShared, {Str("x"), undefinedSetter});
    EXPECT_EQ(Num(t.Run(zkc_Script_TZKQ_7_Properties, {})), 0);
    const Value s = t.Struct("gPropsStruct", "{\"x\": 3}");
    t.Set(Str("x"), Value(9.0), s);
    EXPECT_EQ(Num(t.Member(s, "x")), 3) << "the script's setter writes nothing";
    EXPECT_EQ(Num(t.Get(Str("x"), s)), 3) << "the getter was left in place";

    // TPFunc: "$" and "&" members without a trailing ">" or "<"; three
    // arguments (or an undefined getter) give no getter.
    EXPECT_EQ(Text(t.Run(zkc_Script_TPFunc, {s, Str("hp>"), undefinedSetter, undefinedSetter})), "hp>");
    EXPECT_TRUE(static_cast<bool>(t.game.Call("is_method", {t.Member(s, "$hp")})));
    EXPECT_TRUE(static_cast<bool>(t.game.Call("is_method", {t.Member(s, "&hp")})));
    // "mp" is registered with three arguments and "sp" with an explicit undefined getter. Both
    // must leave out the "&" member, so that a later read does not find a getter that cannot be
    // called.
    t.Run(zkc_Script_TPFunc, {s, Str("mp<"), undefinedSetter});
    t.Run(zkc_Script_TPFunc, {s, Str("sp"), undefinedSetter, U()});
    EXPECT_EQ(t.Member(s, "&mp").Kind(), KIND_UNDEFINED);
    EXPECT_EQ(t.Member(s, "&sp").Kind(), KIND_UNDEFINED);
    EXPECT_TRUE(static_cast<bool>(t.game.Call("is_method", {t.Member(s, "$sp")})));

    // TPTarget's first call registers -10, normalised, with its own pair.
    t.Run(zkc_Script_TPTarget, {s, Str("x")});
    EXPECT_TRUE(static_cast<bool>(t.game.Call("ds_map_exists", {t.Sys("PropertyNormals"), Value(-10.0)})));
    EXPECT_TRUE(static_cast<bool>(t.game.Call("is_method", {t.Getter(Value(-10.0))})));
}

TEST(HarnessTweenProperties, EveryNamedKeyWritesAndReadsAnInstanceAStructAndNoInstance) {
    Props t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value inst = t.Instance();
    const Value s = t.Struct("gPropsTarget");
    struct Row {
        const char* key;
        double write, read;  // the value written and what the getter then gives
    };
    // A row is read straight after its write because motion variables of an instance depend on
    // each other: writing hspeed 2 after speed 3 changes speed and direction again. The
    // "undefined" row shows a write that is dropped, 5 in and 0 out.
    const Row rows[] = {
        {"x", 12, 12},           {"y", -7, -7},          {"z", 4, 4},                 {"direction", 90, 90},
        {"speed", 3, 3},         {"hspeed", 2, 2},       {"vspeed", -1, -1},          {"image_angle", 45, 45},
        {"image_alpha", 0.5, 0.5}, {"image_speed", 0.25, 0.25}, {"image_xscale", 3, 3}, {"image_yscale", 1.5, 1.5},
        {"image_scale", 2, 2},   {"scale!", 1.25, 1.25}, {"path_scale", 2, 2},        {"path_speed", 4, 4},
        {"path_orientation", 30, 30}, {"depth", 7, 7},   {"friction", 0.5, 0.5},      {"gravity", 0.2, 0.2},
        {"gravity_direction", 270, 270}, {"undefined", 5, 0},
    };
    for (const Value& target : {inst, s}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.key) + (tween::IsStruct(target) ? " on a struct" : " on an instance"));
            t.Set(Str(row.key), Value(row.write), target);
            EXPECT_NEAR(Num(t.Get(Str(row.key), target)), row.read, 1e-6);  // (single-precision motion)
        }
        // Both scales; the normalised blend from its data at the eased amount.
        EXPECT_EQ(Num(t.Member(target, "image_yscale")), 1.25);
        // For a normalised key the value is the eased amount and the data holds the two ends, so
        // 0.5 asks for the colour halfway between red and blue.
        t.Set(Str("image_blend"), Value(0.5), target, Array({Value(kRed), Value(kBlue)}));
        EXPECT_EQ(Num(t.Get(Str("image_blend"), target)),
                  t.game.Call("merge_colour", {Value(kRed), Value(kBlue), Value(0.5)}).Real());
    }
    // Read-only globals: the room's, unchanged by writes.
    const double width = t.Builtin(0);
    t.Set(Str("room_width"), Value(1.0), inst);
    EXPECT_EQ(Num(t.Get(Str("room_width"), inst)), width);
    EXPECT_EQ(t.Builtin(0), width);
    EXPECT_EQ(Num(t.Get(Str("mouse_x"), inst)), t.Builtin(1));

    // "health!" the global whatever the target; "health" the target's own
    // when it holds one, else the global; "score" likewise.
    const Value own = t.Struct("gPropsOwn", "{\"health\": 1, \"score\": 2}");
    t.Set(Str("health!"), Value(30.0), own);
    EXPECT_EQ(t.Builtin(2), 30);
    t.Set(Str("health"), Value(40.0), own);
    EXPECT_EQ(Num(t.Member(own, "health")), 40);
    EXPECT_EQ(t.Builtin(2), 30);
    // This struct holds no health member, so the same key that wrote to the other struct's member
    // now reaches the global.
    t.Set(Str("health"), Value(50.0), s);
    EXPECT_EQ(t.Builtin(2), 50);
    t.Set(Str("score!"), Value(70.0), own);
    EXPECT_EQ(Num(t.Get(Str("score"), own)), 2) << "the target's own score";
    EXPECT_EQ(Num(t.Get(Str("score"), s)), 70);
    EXPECT_EQ(Num(t.Get(Str("score!"), own)), 70);

    // An object index with no instance: the built-in variables' writes
    // report it; "z", the globals and the read-only keys stay silent.
    t.game.Call("instance_destroy", {inst});
    // An object index used as a target stands for that object's instances, so the error rows below
    // mean something only when none is left.
    ASSERT_EQ(t.game.Count(static_cast<int32_t>(kPlainObject)), 0);
    const Value none = Value(kPlainObject);
    for (const Row& row : rows) {
        const std::string error = t.ErrorOf([&] { t.Set(Str(row.key), Value(1.0), none); });
        // Comparing with a std::string compares the text; two const char pointers would be
        // compared by address.
        const bool silent = row.key == std::string("z") || row.key == std::string("undefined");
        if (silent) EXPECT_EQ(error, "") << row.key;
        else EXPECT_NE(error.find("Unable to find any instance"), std::string::npos) << row.key << ": " << error;
    }
    for (const char* key : {"room_height", "mouse_y", "health!", "health", "score!", "score"})
        EXPECT_EQ(t.ErrorOf([&] { t.Set(Str(key), Value(60.0), none); }), "") << key;
    EXPECT_EQ(t.Builtin(2), 60) << "health on no instance is the global";
}

TEST(HarnessTweenProperties, ShakeStaysWithinItsAmountBetweenTheEndsAndColourBlends) {
    Props t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gPropsShake", "{\"v\": 0, \"c\": 0}");
    const Value shake = Key(zkc_Script_TPShake_code);
    struct Row {
        double time;
        bool moves;
    };
    // With a duration of 60, the times 0 and 60 are the ends and must give exactly 10, while 1 and
    // 59 are the closest times inside and must already shake.
    for (const Row& row : {Row{0, false}, Row{60, false}, Row{1, true}, Row{30, true}, Row{59, true}}) {
        const Value data = t.DataOf(t.Run(zkc_Script_TPShake, {Str("v"), Value(3.0)}));
        bool moved = false;
        // The offset is random and a single one may be very small, so twenty writes are made and
        // one that differs from 10 is enough. Offsets do not add up: each write starts from 10
        // again, so with an amount of 3 v stays within 7 to 13.
        for (int i = 0; i < 20; ++i) {
            t.Set(shake, Value(10.0), s, data, t.Record(0, row.time, 60));
            const double v = Num(t.Member(s, "v"));
            EXPECT_LE(std::fabs(v - 10), 3) << "time " << row.time;
            moved = moved || v != 10;
        }
        EXPECT_EQ(moved, row.moves) << "time " << row.time;
    }
    // TPCol takes the fraction and blends the colours pre-processing put in
    // its data, amounts beyond 1 handed on unclamped.
    const Value colour = t.Run(zkc_Script_TPCol, {Str("c")});
    Value data = t.DataOf(colour);
    // In the data, cell 0 is the property "c", cell 1 the starting colour and cell 2 the
    // destination. They are stored by hand here because no tween runs to fill them in.
    zk::Store(data, 1, kRed);
    zk::Store(data, 2, kBlue);
    for (double amount : {0.0, 0.25, 1.0, 1.2}) {
        t.Set(Key(zkc_Script_TPCol_code), Value(amount), s, data, t.Record());
        EXPECT_EQ(Num(t.Member(s, "c")), Num(t.game.Call("merge_colour", {Value(kRed), Value(kBlue), Value(amount)})))
            << amount;
    }
}

TEST(HarnessTweenProperties, ModifierFunctionsBuildTheirArrays) {
    Props t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gPropsMods");
    const Value snap = t.Run(zkc_Script_TPSnap, {Str("x"), Value(8.0)});
    EXPECT_EQ(Num(t.game.Call("array_length", {snap})), 8);
    // The key cell holds the script's id as a plain number; Num would give NaN for a reference.
    // The property follows in cell 1, and the step sits last, in cell 7.
    EXPECT_EQ(Num(zk::At(snap, 0)), zkc_Script_TPSnap_code.Id());
    EXPECT_EQ(Num(zk::At(snap, 7)), 8);
    EXPECT_EQ(Num(t.game.Call("array_length", {t.Run(zkc_Script_TPCeil, {Str("x")})})), 7);
    // The value modifiers' cells after the property are undefined (the
    // parameter last), so a wrapped setter is handed undefined data.
    struct Made {
        CompiledScriptFunction function;
        double length;
    };
    for (const Made& row : {Made{zkc_Script_TPCeil, 7}, Made{zkc_Script_TPFloor, 7}, Made{zkc_Script_TPRound, 7},
                            Made{zkc_Script_TPCol, 7}, Made{zkc_Script_TPSnap, 8}, Made{zkc_Script_TPShake, 8}}) {
        // All six get a second argument, also the four that take no parameter. Their length of 7
        // shows that the extra value is not kept.
        const Value made = t.Run(row.function, {Str("x"), Value(8.0)});
        EXPECT_EQ(Num(t.game.Call("array_length", {made})), row.length);
        for (int32_t cell = 2; cell <= 6; ++cell) EXPECT_EQ(zk::At(made, cell).Kind(), KIND_UNDEFINED) << "cell " << cell;
    }
    t.Run(zkc_Script_TPFuncShared, {Str("gPropsNoted"), Key(zkc_Script_test_props_note_data_code)});
    // Seeded with 5 so that undefined afterwards proves two things: the wrapped setter was called,
    // and it was handed undefined data.
    t.game.SetGlobal("gPropsSeenData", Value(5.0));
    t.Set(Key(zkc_Script_TPRound_code), Value(1.2), s, t.DataOf(t.Run(zkc_Script_TPRound, {Str("gPropsNoted")})), t.Record());
    EXPECT_EQ(t.game.Global("gPropsSeenData").Kind(), KIND_UNDEFINED) << "the data a wrapped setter is handed";
    const Value ext = t.Run(zkc_Script_TPPathExt, {Value(3.0), Value(10.0), Value(20.0)});
    // The extended form has no key of its own: it is headed by TPPath's id, so TPPath's setter
    // handles it, with the path, x and y in cells 1 to 3.
    EXPECT_EQ(Num(zk::At(ext, 0)), zkc_Script_TPPath_code.Id());
    EXPECT_EQ(Num(zk::At(ext, 3)), 20);

    // TPUser: no argument, one, two.
    const Value none = t.Run(zkc_Script_TPUser, {});
    // Cell 1 holds the first argument, and the shape of cell 2 follows the number of arguments: an
    // empty array for none, undefined for one, the bare second value for two, and an array of the
    // rest for three, here 5 and 6.
    EXPECT_EQ(zk::At(none, 1).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(Num(t.game.Call("array_length", {zk::At(none, 2)})), 0);
    EXPECT_EQ(zk::At(t.Run(zkc_Script_TPUser, {Value(3.0)}), 2).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(Num(zk::At(t.Run(zkc_Script_TPUser, {Value(3.0), Value(5.0)}), 2)), 5);
    const Value two = zk::At(t.Run(zkc_Script_TPUser, {Value(3.0), Value(5.0), Value(6.0)}), 2);
    EXPECT_EQ(Num(zk::At(two, 1)), 6);

    // TPTarget: a struct by a weak reference; normalised properties (a last
    // character below "A" left out of the test) in the -10 form.
    struct Row {
        const char* property;
        bool normal;
    };
    // In ASCII ">" and "1" come before "A", so they are left out and "image_blend" is looked up;
    // "x" comes after it, so "image_blendx" is tested whole and is not normalised.
    for (const Row& row : {Row{"x", false}, Row{"image_blend", true}, Row{"image_blend>", true},
                           Row{"image_blend1", true}, Row{"image_blend>", true}, Row{"image_blendx", false}}) {
        const Value made = t.Run(zkc_Script_TPTarget, {s, Str(row.property)});
        // The normalised form needs cells for the start and the destination, so its weak reference
        // sits in cell 5 and not in cell 2. Both forms are six cells long.
        const int32_t held = row.normal ? 5 : 2;
        EXPECT_EQ(Num(zk::At(made, 0)), row.normal ? -10 : zkc_Script_TPTarget_code.Id()) << row.property;
        EXPECT_EQ(Text(zk::At(made, 1)), row.property);
        EXPECT_TRUE(static_cast<bool>(t.game.Call("weak_ref_alive", {zk::At(made, held)}))) << row.property;
        EXPECT_EQ(Num(t.game.Call("array_length", {made})), 6);
    }
    // An empty property name is the edge case of the last-character test: it raises the runtime's
    // error instead of giving a modifier.
    EXPECT_NE(t.ErrorOf([&] { t.Run(zkc_Script_TPTarget, {s, Str("")}); }).find("illegal to use empty names"),
              std::string::npos);
}

TEST(HarnessTweenProperties, SnapLandsOnMultiplesOfFractionalSteps) {
    Props t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value s = t.Struct("gPropsSnap", "{\"v\": 0}");
    struct Row {
        double value, step, expected;
    };
    // The results are those of first cutting the value to a whole number and then taking whole
    // steps towards zero. So 7.5 by 2.5 gives 5 and not 7.5, since 7 holds two steps of 2.5, and
    // -27.9 by 10 gives -20. The 1e300 row pins the finite limit a huge value stops at.
    for (const Row& row : {Row{2.7, 0.5, 2}, Row{7.5, 2.5, 5}, Row{27.9, 10, 20}, Row{-27.9, 10, -20},
                           Row{1e300, 1, 922337203685477}, Row{-3.3, -1, -3}}) {
        const Value data = t.DataOf(t.Run(zkc_Script_TPSnap, {Str("v"), Value(row.step)}));
        t.Set(Key(zkc_Script_TPSnap_code), Value(row.value), s, data);
        EXPECT_DOUBLE_EQ(Num(t.Member(s, "v")), row.expected) << row.value << " by " << row.step;
    }
    const Value tiny = t.DataOf(t.Run(zkc_Script_TPSnap, {Str("v"), Value(0.00001)}));
    // A step this small raises the runtime's division error before anything is written, so v keeps
    // the -3 of the last row above.
    EXPECT_NE(t.ErrorOf([&] { t.Set(Key(zkc_Script_TPSnap_code), Value(5.0), s, tiny); }).find("Divide by zero"),
              std::string::npos);
    EXPECT_DOUBLE_EQ(Num(t.Member(s, "v")), -3);
}

TEST(HarnessTweenProperties, ValueModifiersResolveTheWrappedPropertyOnceAndWriteThroughIt) {
    Props t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value inst = t.Instance();
    const Value record = t.Record();
    const Value round = Key(zkc_Script_TPRound_code);

    // A plain registered name: written from the first call on.
    Value data = t.DataOf(t.Run(zkc_Script_TPRound, {Str("x")}));
    t.Set(round, Value(2.6), inst, data, record);
    EXPECT_EQ(Num(t.Member(inst, "x")), 3);
    // This cell was undefined when the modifier was built and holds 1 after the first call. The
    // data array thus carries its own resolution from call to call.
    EXPECT_EQ(Num(zk::At(data, 5)), 1);

    // Nested: the first call only resolves; then rounded up, then rounded.
    const Value inner = t.Run(zkc_Script_TPRound, {Str("x")});
    // The data refers to the same inner array, not to a copy. The resolving call strips that
    // array's key in place, so the property name moves from cell 1 to cell 0, and an inner
    // modifier that has been used no longer has its original form.
    data = t.DataOf(t.Run(zkc_Script_TPCeil, {inner}));
    t.Set(Key(zkc_Script_TPCeil_code), Value(5.2), inst, data, record);
    EXPECT_EQ(Num(t.Member(inst, "x")), 3) << "nothing written on the resolving call";
    EXPECT_EQ(Text(zk::At(inner, 0)), "x") << "the nested array lost its key";
    // The same data is passed again: 5.2 is rounded up to 6 by the outer modifier and left at 6 by
    // the inner one.
    t.Set(Key(zkc_Script_TPCeil_code), Value(5.2), inst, data, record);
    EXPECT_EQ(Num(t.Member(inst, "x")), 6);

    // Dotted names, each resolved on the first call.
    const Value target = t.Struct("gPropsDotTarget", "{\"inner\": {\"v\": 0}, \"myself\": {\"x\": 0}, \"o_SharedTweener\": {\"v\": 0}}");
    const Value self = t.Struct("gPropsSelf", "{\"v\": 0, \"myx\": 0}");
    const Value otherSelf = t.Struct("gPropsOtherSelf", "{\"v\": 0}");
    t.game.SetGlobal("o_myglobal", t.game.Call("json_parse", {Str("{\"score\": 0}")}));
    const Value tweener = t.Sys("SharedTweener");
    t.SetMember(tweener, "mPropsProbe", Value(0.0));
    struct Row {
        const char* wrapped;
        // True when the first call already writes the value. It is false for the names that lead
        // to the global scope through a prefix: there the first call finds the place and the
        // second is the first to write.
        bool firstWrites;
        std::function<Value()> read;
    };
    const Row rows[] = {
        {"global.gPropsScore", false, [&] { return t.game.Global("gPropsScore"); }},
        {"self.v", true, [&] { return t.Member(self, "v"); }},
        {"inner.v", true, [&] { return t.Member(t.Member(target, "inner"), "v"); }},
        // The object test comes first: the target's member of that name is not used.
        {"o_SharedTweener.mPropsProbe", true, [&] { return t.Member(tweener, "mPropsProbe"); }},
        // A scope followed by "." counts anywhere in the name, and only its
        // first occurrence is taken out: "myself.x" is self's "myx", and
        // "o_myglobal.score" the global "o_myscore".
        {"myself.x", true, [&] { return t.Member(self, "myx"); }},
        {"o_myglobal.score", false, [&] { return t.game.Global("o_myscore"); }},
        // A name nothing holds falls back to a global.
        {"gPropsLoose", true, [&] { return t.game.Global("gPropsLoose"); }},
    };
    // A struct can act as self in a call, so its object pointer is passed where an instance is
    // expected.
    CInstance* selfInstance = zk::AsInstance(self.pObj);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.wrapped);
        // Fresh data for the row, then used for both calls: 7.5 is floored to 7 by the first and
        // 9.5 to 9 by the second.
        data = t.DataOf(t.Run(zkc_Script_TPFloor, {Str(row.wrapped)}));
        t.CallValue(t.Setter(Key(zkc_Script_TPFloor_code)), {Value(7.5), target, data, record}, selfInstance);
        if (row.firstWrites) EXPECT_EQ(Num(row.read()), 7);
        else EXPECT_EQ(row.read().Kind(), KIND_UNDEFINED);
        // Later calls, with another self, write the same place.
        t.CallValue(t.Setter(Key(zkc_Script_TPFloor_code)), {Value(9.5), target, data, record},
                    zk::AsInstance(otherSelf.pObj));
        EXPECT_EQ(Num(row.read()), 9);
    }
    EXPECT_EQ(Num(t.Member(t.Member(target, "myself"), "x")), 0);
    EXPECT_EQ(Num(t.Member(t.game.Global("o_myglobal"), "score")), 0);
    // The second calls ran with this struct as self. Its v is still 0, so "self.v" stayed bound to
    // the self of the first call.
    EXPECT_EQ(Num(t.Member(otherSelf, "v")), 0);
    EXPECT_EQ(Num(t.Member(t.Member(target, "o_SharedTweener"), "v")), 0);

    // A struct caller is looked through its weak reference; a head that
    // names nothing is an invalid prefix.
    const Value caller = t.Struct("gPropsCaller", "{\"box\": {\"v\": 0}}");
    Value called = t.Record();
    // The target has no member "box" but the caller has, so 4.4 rounded to 4 must arrive there.
    // The record holds a struct caller weakly and does not keep it alive.
    zk::Store(called, tween::kCaller, t.game.Call("weak_ref_create", {caller}));
    data = t.DataOf(t.Run(zkc_Script_TPRound, {Str("box.v")}));
    t.Set(round, Value(4.4), target, data, called);
    EXPECT_EQ(Num(t.Member(t.Member(caller, "box"), "v")), 4);
    data = t.DataOf(t.Run(zkc_Script_TPRound, {Str("gPropsNowhere.v")}));
    EXPECT_EQ(t.ErrorOf([&] { t.Set(round, Value(1.0), target, data, record); }),
              "Invalid tween property prefix! Check preceding struct or object name.");

    // A "$" member of the target is the setter; a struct owner collected
    // stops the writes.
    t.SetMember(target, "$w", t.Setter(Str("y")));
    data = t.DataOf(t.Run(zkc_Script_TPRound, {Str("w")}));
    t.Set(round, Value(8.2), target, data, record);
    EXPECT_EQ(Num(t.Member(target, "y")), 8);
    data = t.DataOf(t.Run(zkc_Script_TPRound, {Str("inner.v")}));
    t.Set(round, Value(1.0), target, data, record);
    // The data and the record must survive the collection that follows, while the struct "inner"
    // must not. They are rooted here, and the next line removes the target's reference to it.
    t.Keep({data, record});
    t.SetMember(target, "inner", U());
    t.game.Call("gc_collect");
    ASSERT_TRUE(t.game.Frames(2));
    // Cell 4 of the data holds the owner weakly. This confirms that the struct is really gone
    // before the last write is tried; otherwise the absence of an error would prove nothing.
    EXPECT_FALSE(static_cast<bool>(t.game.Call("weak_ref_alive", {zk::At(data, 4)})));
    EXPECT_EQ(t.ErrorOf([&] { t.Set(round, Value(2.0), target, data, record); }), "");
}

TEST(HarnessTweenProperties, VariablesAreReadByNameInRuleOrder) {
    Props t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value inst = t.Instance(11, 0);
    // The name hp is on both the target and the caller, 5 and 99, so the number read tells which
    // of them answered. The member "o_Index30Placeholder" is a decoy: the object of that name must
    // win over it.
    const Value target = t.Struct("gGetTarget", "{\"hp\": 5, \"box\": {\"w\": 8, \"deep\": {\"d\": 9}}, \"three\": 3, "
                                                "\"o_Index30Placeholder\": {\"w\": 8}}");
    // The rows on this object expect undefined because no instance of it can hold anything, so its
    // absence is checked first.
    ASSERT_EQ(Num(t.game.Call("instance_number", {t.game.Call("asset_get_index", {Str("o_Index30Placeholder")})})), 0);
    const Value caller = t.Struct("gGetCaller", "{\"mana\": 6, \"hp\": 99, \"bag\": {\"k\": 4}}");
    const Value other = t.Struct("gGetOther", "{\"gold\": 12}");
    t.game.SetGlobal("gGetGlobal", Value(21.0));
    t.game.SetGlobal("gGetHolder", t.game.Call("json_parse", {Str("{\"n\": 31}")}));
    t.SetMember(t.Sys("SharedTweener"), "mGetProbe", Value(41.0));
    t.SetMember(t.Sys("SharedTweener"), "mGetBox", t.Struct("gGetBox", "{\"n\": 61}"));
    const Value hooked = t.Struct("gGetHooked", "{\"x\": 1}");
    // The struct's x is 1 and the registered getter would give that 1, so a 0 shows that the
    // target's own "&x" getter comes first.
    t.SetMember(hooked, "&x", t.Getter(Str("undefined")));  // a getter of the target's own: 0
    const Value list = t.game.Call("ds_list_create");
    t.game.Call("ds_list_add", {list, Value(51.0), Value(52.0)});
    struct Row {
        const char* what;
        Value holder, name;
        Value expected;  // undefined: reads undefined
    };
    // The scope words go by the arguments and not by the holder: "self.hp" reads 99 from the
    // caller and "other.gold" reads 12 from the fourth argument. A name made of digits is turned
    // into the number itself when nothing holds it.
    const Row rows[] = {
        {"a registered getter", inst, Str("x"), Value(11.0)},
        {"the target's own getter", hooked, Str("x"), Value(0.0)},
        {"a member", target, Str("hp"), Value(5.0)},
        {"the caller's", target, Str("mana"), Value(6.0)},
        {"a global", target, Str("gGetGlobal"), Value(21.0)},
        {"digits", target, Str("120"), Value(120.0)},
        {"minus digits", target, Str("-5"), Value(-5.0)},
        {"global.", target, Str("global.gGetGlobal"), Value(21.0)},
        {"self.", target, Str("self.hp"), Value(99.0)},
        {"other.", target, Str("other.gold"), Value(12.0)},
        {"an object's", target, Str("o_SharedTweener.mGetProbe"), Value(41.0)},
        {"a member's member", target, Str("box.w"), Value(8.0)},
        {"a caller's member's member", target, Str("bag.k"), Value(4.0)},
        {"a global struct's member", target, Str("gGetHolder.n"), Value(31.0)},
        {"three parts from self", target, Str("self.bag.k"), Value(4.0)},
        {"three parts, any head: the target", target, Str("box.deep.three"), Value(3.0)},
        {"three parts from an object", target, Str("o_SharedTweener.mGetBox.n"), Value(61.0)},
        // An object's name wins without an instance too: nothing holds it.
        {"three parts from an object with no instance", target, Str("o_Index30Placeholder.box.three"), U()},
        {"an object with no instance's", target, Str("o_Index30Placeholder.w"), U()},
        {"nothing holds it", target, Str("nowhere"), U()},
        {"nothing holds its head", target, Str("nowhere.x"), U()},
        {"a container's getter", target, Array({Key(zkc_Script_TPList_code), Array({list, Value(1.0)})}), Value(52.0)},
        {"a value modifier: what it wraps", inst,
         Array({Key(zkc_Script_TPRound_code), Array({Str("x"), U(), U(), U(), U(), U()})}), Value(11.0)},
        {"a modifier wrapping a modifier", inst,
         Array({Key(zkc_Script_TPCeil_code), Array({t.Run(zkc_Script_TPRound, {Str("x")}), U(), U(), U(), U(), U()})}),
         Value(11.0)},
    };
    for (const Row& row : rows) {
        const Value got = t.Run(zkc_Script_TZKQ_Variable_Get, {row.holder, row.name, caller, other});
        // Undefined is checked by kind, because Num turns it into NaN, which equals no expected
        // number.
        if (row.expected.Kind() == KIND_UNDEFINED) EXPECT_EQ(got.Kind(), KIND_UNDEFINED) << row.what;
        else EXPECT_EQ(Num(got), row.expected.Real()) << row.what;
    }
}

TEST(HarnessTweenProperties, ContainersByHandleAndByNameResolveTheNameOnce) {
    Props t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value target = t.Struct("gBoxTarget", "{\"held\": [0, 0, 0]}");
    t.game.SetGlobal("gBoxArray", t.game.Call("array_create", {Value(3.0), Value(0.0)}));
    // Shares its name with the target's member, so that the order of the search can be seen: the
    // write must reach the target's array and leave this one at 0.
    t.game.SetGlobal("held", t.game.Call("array_create", {Value(3.0), Value(0.0)}));
    const Value list = t.game.Call("ds_list_create");
    t.game.Call("ds_list_add", {list, Value(0.0), Value(0.0)});
    const Value map = t.game.Call("ds_map_create");
    const Value grid = t.game.Call("ds_grid_create", {Value(4.0), Value(2.0)});
    t.game.SetGlobal("gBoxList", list);
    t.game.SetGlobal("gBoxMap", map);
    t.game.SetGlobal("gBoxGrid", grid);
    struct Row {
        const zk::Code& modifier;
        std::vector<Value> arguments;
        std::function<Value()> read;
    };
    // Containers are given both by handle and by the name of a variable holding them. Fractional
    // positions are cut, not rounded: array index 1.9 is element 1 and grid column 2.9 is column
    // 2.
    const Row rows[] = {
        {zkc_Script_TPArray_code, {t.game.Global("gBoxArray"), Value(1.9)}, [&] { return zk::At(t.game.Global("gBoxArray"), 1); }},
        {zkc_Script_TPArray_code, {Str("gBoxArray"), Value(2.0)}, [&] { return zk::At(t.game.Global("gBoxArray"), 2); }},
        {zkc_Script_TPArray_code, {Str("held"), Value(0.0)}, [&] { return zk::At(t.Member(target, "held"), 0); }},
        {zkc_Script_TPList_code, {list, Value(1.0)}, [&] { return t.game.Call("ds_list_find_value", {list, Value(1.0)}); }},
        {zkc_Script_TPList_code, {Str("gBoxList"), Value(0.0)}, [&] { return t.game.Call("ds_list_find_value", {list, Value(0.0)}); }},
        {zkc_Script_TPMap_code, {map, Str("k")}, [&] { return t.game.Call("ds_map_find_value", {map, Str("k")}); }},
        {zkc_Script_TPMap_code, {Str("gBoxMap"), Str("j")}, [&] { return t.game.Call("ds_map_find_value", {map, Str("j")}); }},
        {zkc_Script_TPGrid_code, {grid, Value(2.9), Value(1.0)}, [&] { return t.game.Call("ds_grid_get", {grid, Value(2.0), Value(1.0)}); }},
        {zkc_Script_TPGrid_code, {Str("gBoxGrid"), Value(0.0), Value(0.0)}, [&] { return t.game.Call("ds_grid_get", {grid, Value(0.0), Value(0.0)}); }},
    };
    double value = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.modifier.Name()) + " " + Text(row.arguments[0]));
        // Three arguments are passed for every row, with undefined filling the third where the
        // container needs just one position or key.
        const Value modifier = t.Run(row.modifier.Function(), {row.arguments[0], row.arguments[1],
                                                          row.arguments.size() > 2 ? row.arguments[2] : U()});
        const Value data = t.DataOf(modifier);
        // Raised before use, so the first row writes 11 and the next 12. No two rows share a
        // value, so a result left by an earlier row cannot pass for a new one.
        value += 1;
        t.Set(Key(row.modifier), Value(value), target, data);
        EXPECT_EQ(Num(row.read()), value);
        EXPECT_EQ(Num(t.Get(Key(row.modifier), target, data)), value);
        // Once a name is resolved, cell 0 holds the container itself, and later calls do not
        // search for the name again.
        EXPECT_FALSE(tween::IsString(zk::At(data, 0))) << "the name was replaced by its container";
    }
    EXPECT_EQ(Num(zk::At(t.game.Global("held"), 0)), 0) << "the target's variable came before the global";
    // A name resolved once: a new global array is not written.
    const Value data = t.DataOf(t.Run(zkc_Script_TPArray, {Str("gBoxArray"), Value(0.0)}));
    t.Set(Key(zkc_Script_TPArray_code), Value(1.0), target, data);
    // Holds on to the array the name was resolved to, so that it can still be read after the
    // global is given another one.
    const Value first = t.game.Global("gBoxArray");
    t.game.SetGlobal("gBoxArray", t.game.Call("array_create", {Value(3.0), Value(0.0)}));
    t.Set(Key(zkc_Script_TPArray_code), Value(2.0), target, data);
    // The second write went to the array found at first, and the new global array is still
    // untouched.
    EXPECT_EQ(Num(zk::At(first, 0)), 2);
    EXPECT_EQ(Num(zk::At(t.game.Global("gBoxArray"), 0)), 0);
    // The array getter reads an element as the runtime does, with its errors.
    struct Bad {
        Value container;
        const char* error;
    };
    for (const Bad& bad : {Bad{first, "index out of bounds request 5 maximum size is 3"},
                           Bad{Value(5.0), "trying to index variable that is not an array"}}) {
        const std::string error = t.ErrorOf([&] { t.Get(Key(zkc_Script_TPArray_code), target, Array({bad.container, Value(5.0)})); });
        EXPECT_NE(error.find(bad.error), std::string::npos) << error;
    }
}

TEST(HarnessTweenProperties, OtherTargetsAndDottedOwnersAreWrittenUntilTheyAreGone) {
    Props t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    const Value tweenTarget = t.Struct("gAimTween", "{\"x\": 0}");
    const Value other = t.Struct("gAimOther", "{\"hp\": 0}");
    const Value record = t.Record();
    const Value aim = Key(zkc_Script_TPTarget_code);
    // The setter of "y" is installed on the other struct for "w", so the first row writes "w" and
    // finds its value in y.
    t.SetMember(other, "$w", t.Setter(Str("y")));
    struct Row {
        const char* property;
        const char* written;
    };
    // The other's own "$" setter, a registered key, a plain variable.
    for (const Row& row : {Row{"w", "y"}, Row{"x", "x"}, Row{"hp", "hp"}}) {
        const Value data = t.DataOf(t.Run(zkc_Script_TPTarget, {other, Str(row.property)}));
        t.Set(aim, Value(6.0), tweenTarget, data, record);
        EXPECT_EQ(Num(t.Member(other, row.written)), 6) << row.property;
        // The second write with the same data goes through what the first call resolved, so the
        // stored form is tested as well as the search.
        t.Set(aim, Value(7.0), tweenTarget, data, record);
        EXPECT_EQ(Num(t.Member(other, row.written)), 7) << row.property;
    }
    EXPECT_EQ(Num(t.Member(tweenTarget, "x")), 0) << "the tween's own target is never written";

    // The registered getter reads the other target.
    const Value xData = t.DataOf(t.Run(zkc_Script_TPTarget, {other, Str("x")}));
    // The 7 was left in the other struct's x by the second row above; the tween's own target has 0
    // there, so the source is unmistakable.
    EXPECT_EQ(Num(t.Get(aim, tweenTarget, xData)), 7);

    // The normalised form: pre-processing's start and destination become the
    // setter's data on the first write, and again when a replay writes them.
    Value blend = t.DataOf(t.Run(zkc_Script_TPTarget, {other, Str("image_blend")}));
    // Cells 1 and 2 take the start and the destination as plain colours before the first write, in
    // the places where pre-processing leaves them.
    zk::Store(blend, 1, kRed);
    zk::Store(blend, 2, kBlue);
    t.Set(Value(-10.0), Value(0.0), tweenTarget, blend, record);
    EXPECT_EQ(Num(t.Member(other, "image_blend")), kRed);
    // The first write rearranges the data: cell 0 becomes the setter, cell 1 the same weak
    // reference as cell 4, cell 2 the pair of start and destination, and cell 3 true.
    EXPECT_TRUE(static_cast<bool>(t.game.Call("is_method", {zk::At(blend, 0)})));
    EXPECT_EQ(zk::At(blend, 1).pObj, zk::At(blend, 4).pObj);
    EXPECT_EQ(Num(zk::At(zk::At(blend, 2), 1)), kBlue);
    EXPECT_TRUE(static_cast<bool>(zk::At(blend, 3)));
    // Overwrites the rearranged cells with plain colours, as a replay does. At amount 1 the result
    // must be red; a setter still using the old pair would give blue.
    zk::Store(blend, 1, kBlue);  // played again from blue to red
    zk::Store(blend, 2, kRed);
    t.Set(Value(-10.0), Value(1.0), tweenTarget, blend, record);
    EXPECT_EQ(Num(t.Member(other, "image_blend")), kRed);
    EXPECT_EQ(Num(t.Get(Value(-10.0), tweenTarget, blend)), kRed);

    // Dot notation on a struct owner.
    const Value dot = Array({t.game.Call("weak_ref_create", {other}), Str("gold"), U(), U()});
    t.CallValue(t.Sys("Variable_Dot_Notation_Set"), {Value(3.0), tweenTarget, dot, record});
    EXPECT_EQ(Num(t.Member(other, "gold")), 3);

    // The other target collected: nothing written, the getter gives 0.
    t.Keep({xData, dot, record});
    t.game.SetGlobal("gAimOther", U());
    t.game.Call("gc_collect");
    ASSERT_TRUE(t.game.Frames(2));
    EXPECT_EQ(t.ErrorOf([&] {
        t.Set(aim, Value(8.0), tweenTarget, xData, record);
        t.CallValue(t.Sys("Variable_Dot_Notation_Set"), {Value(3.0), tweenTarget, dot, record});
    }), "");
    // With its target gone the getter still answers with a number, 0, and not with undefined.
    EXPECT_EQ(Num(t.Get(aim, tweenTarget, xData)), 0);
}

TEST(HarnessTweenProperties, PathsOpenClosedRepeatedAndAnchored) {
    Props t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    auto makePath = [&](std::initializer_list<std::pair<double, double>> points, bool closed) {
        const Value path = t.game.Call("path_add");
        // Kind 0 joins the points with straight lines, so expected places can be worked out by
        // hand: halfway from (0, 0) to (100, 0) is (50, 0).
        t.game.Call("path_set_kind", {path, Value(0.0)});
        for (const auto& [x, y] : points) t.game.Call("path_add_point", {path, Value(x), Value(y), Value(100.0)});
        t.game.Call("path_set_closed", {path, Value::Bool(closed)});
        return path;
    };
    const Value open = makePath({{0, 0}, {100, 0}}, false);
    const Value closed = makePath({{0, 0}, {100, 0}, {100, 100}}, true);
    const Value inst = t.Instance(50, 50);
    const Value path = Key(zkc_Script_TPPath_code);
    // Asks the runtime for the place. The closed path is a triangle with one slanted side, whose
    // quarter positions are not round numbers.
    auto at = [&](const Value& p, double position) {
        return std::pair{t.game.Call("path_get_x", {p, Value(position)}).Real(),
                         t.game.Call("path_get_y", {p, Value(position)}).Real()};
    };
    struct Row {
        const char* what;
        Value p;
        double mode, value;
        std::pair<double, double> expected;
        // Absolute unless a row says otherwise. Two rows give 2 and 0.7, which count as true as
        // well, since GameMaker takes a number above 0.5 for true.
        Value absolute = Value::Bool(true);
    };
    // An open path is carried on past its ends: 1.5 lies half a length beyond, at x 150. In repeat
    // mode whole cycles add up, so 2.25 is two lengths of 100 plus 25. A closed path wraps
    // instead: 1.25 is the place at 0.25, and -0.25 the place at 0.75.
    const Row rows[] = {
        {"open, inside", open, 0, 0.5, {50, 0}},
        {"open, beyond the end", open, 0, 1.5, {150, 0}},
        {"open, before the start", open, 0, -0.5, {-50, 0}},
        {"open, the end", open, 0, 1, {100, 0}},
        {"open, the start", open, 0, 0, {0, 0}},
        {"closed, round again", closed, 0, 1.25, at(closed, 0.25)},
        {"closed, back round", closed, 0, -0.25, at(closed, 0.75)},
        {"closed, the end is the start", closed, 0, 1, {0, 0}},
        {"repeat, two cycles on", open, tween::kModeRepeat, 2.25, {225, 0}},
        {"repeat, one back", open, tween::kModeRepeat, -0.25, {-25, 0}},
        {"absolute given as 2", open, 0, 0.5, {50, 0}, Value(2.0)},
        {"absolute given as 0.7", open, 0, 0.25, {25, 0}, Value(0.7)},
    };
    for (const Row& row : rows) {
        const Value data = Array({row.p, row.absolute});
        t.Set(path, Value(row.value), inst, data, t.Record(row.mode));
        EXPECT_NEAR(Num(t.Member(inst, "x")), row.expected.first, 0.01) << row.what;
        EXPECT_NEAR(Num(t.Member(inst, "y")), row.expected.second, 0.01) << row.what;
        EXPECT_EQ(Num(t.game.Call("array_length", {data})), 2) << row.what << ": kept absolute";
    }
    // Relative: anchored where the target stands at the first write.
    const Value shifted = makePath({{10, 10}, {110, 10}}, false);
    t.SetMember(inst, "x", Value(50.0));
    t.SetMember(inst, "y", Value(50.0));
    const Value relative = Array({shifted, Value::Bool(false)});
    // Standing at (50, 50), the target is 40 right of and 40 below the path's first point. The
    // middle of the path, (60, 10), therefore lands on (100, 50).
    t.Set(path, Value(0.5), inst, relative, t.Record());
    EXPECT_EQ(Num(t.Member(inst, "x")), 100);
    EXPECT_EQ(Num(t.Member(inst, "y")), 50);
    EXPECT_EQ(Num(t.game.Call("array_length", {relative})), 3);
    // The flag in cell 1 was replaced by the anchor's x, and the y was added behind it, hence the
    // length of 3. Later writes find the anchor there and do not take it again.
    EXPECT_EQ(Num(zk::At(relative, 1)), 50);
    // Moves the target away, so an anchor taken anew would show: the path's start must return to x
    // 50, not stay at 0.
    t.SetMember(inst, "x", Value(0.0));
    t.Set(path, Value(0.0), inst, relative, t.Record());
    EXPECT_EQ(Num(t.Member(inst, "x")), 50) << "the anchor stays";
    // The extended form puts the first point at (x, y); a bare path lies as it is.
    t.Set(path, Value(0.0), inst, t.DataOf(t.Run(zkc_Script_TPPathExt, {shifted, Value(300.0), Value(200.0)})), t.Record());
    EXPECT_EQ(Num(t.Member(inst, "x")), 300);
    EXPECT_EQ(Num(t.Member(inst, "y")), 200);
    // Here the data is the path itself and not an array. Its end is at x 110, with no offset
    // added.
    t.Set(path, Value(1.0), inst, shifted, t.Record());
    EXPECT_EQ(Num(t.Member(inst, "x")), 110);
    // The getter reads path_position, not the place.
    t.SetMember(inst, "path_position", Value(0.0));
    EXPECT_EQ(Num(t.Get(path, inst, Array({open, Value::Bool(true)}))), 0);
}

}  // namespace
