// The framework's struct types and scripts through their compiled code: the
// state stack's hook order and blocking, the bus's delivery order, re-posts,
// double subscriptions and refusal, the state machine's phases, vectors, the
// worked noise values and the utility scripts.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

#include "Function/Function_Data_Structures.h"
#include "framework/Framework.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

ZK_DECLARE_GLOBAL_SCRIPT(SimplexNoise);

using zk::Value;

ZK_VARIABLE(testLog)
ZK_VARIABLE(mName)
ZK_VARIABLE(mBlocking)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mState)
ZK_VARIABLE(mInnerState)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(evt)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_map_find_first)
ZK_FUNCTION(ds_map_find_value)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)

namespace {
// Appends "<state name>.<hook>" (or the message id for a message) to the log.
void Note(zk::Call& fn, const char* hook) {
    // Reads the name from `fn.self`, so a hook must run as a method bound to its state. Entries
    // join without a separator other than the trailing space, which is why the expected strings in
    // the tests end in one.
    zk::global[var::testLog] = zk::global[var::testLog].Get() + fn.self[var::mName].Get() + ZK_STR(".") +
                               Value::String(hook) + ZK_STR(" ");
}
}  // namespace
ZK_SCRIPT(test_on_enter) { Note(fn, "enter"); }
ZK_SCRIPT(test_on_exit) { Note(fn, "exit"); }
ZK_SCRIPT(test_on_pause) { Note(fn, "pause"); }
ZK_SCRIPT(test_on_resume) { Note(fn, "resume"); }
ZK_SCRIPT(test_on_update) { Note(fn, "update"); }
// Notes that a message arrived without noting its id, so the bus tests count deliveries: two
// messages to the same state both read "S.event ".
ZK_SCRIPT(test_on_event) { Note(fn, "event"); }
ZK_SCRIPT(test_yes) { fn.ret(Value::Bool(true)); }
ZK_SCRIPT(test_no) { fn.ret(Value::Bool(false)); }
// The first key of map[? key] in the map's iteration order.
ZK_SCRIPT(test_first_key) { fn.ret(fn.call(fun::ds_map_find_first, fn.call(fun::ds_map_find_value, fn.arg(0), fn.arg(1)))); }
// The strict ordering handed to the quicksort: true when the first argument belongs before the
// second.
ZK_SCRIPT(test_less) { fn.ret(Value::Bool(fn.arg(0) < fn.arg(1))); }

namespace {

// Structs are built by running a constructor script on `NewStruct()` and then taking
// `m_made.back()`. That entry has to be read before another struct is made, or it names the wrong
// one.
struct Framework : kit::KitFixture {
    void SetUp() override {
        kit::KitFixture::SetUp();
        // The containers' built-ins, and the names bound again with them.
        DS_InitFunctions();
        // The name table ends at a null pointer. The ids are looked up after the containers'
        // built-ins are registered, since the test scripts call ds_ functions through these ids.
        for (CompiledFunctionName** f = m_descriptor.m_functionNames; *f; ++f) {
            int id = -1;
            FindFunctionId((*f)->m_name, &id);
            (*f)->m_id = id;
        }
        // `Note` appends with `+`, so the log has to hold a string before the first hook runs.
        zk::global[var::testLog] = ZK_STR("");
    }
    // Reads the log without clearing it. A test that wants just the later hooks sets `testLog`
    // back to the empty string itself.
    std::string Log() { return kit::Text(zk::global[var::testLog].Get()); }
    // A state named `name` whose hooks note themselves.
    Value State(const char* name, bool blocking) {
        Value state = Run(zkc_Script_GameState, NewStruct());
        // The struct that the constructor filled replaces the script's own return value.
        state = Value(zk::ObjectValue(m_made.back()));
        // The name, the blocking flag and the hooks are written after the constructor has run, so
        // they win over anything it set.
        zk::On(state)[var::mName] = Value::String(name);
        zk::On(state)[var::mBlocking] = Value::Bool(blocking);
        CObjectBase* self = m_made.back();
        // Each hook is bound to this state. The state machine is given the bare method values and
        // not the state, and the log still shows the right name because the binding travels with
        // the method.
        zk::On(state)[var::OnEnter] = zk::MakeMethod(zkc_Script_test_on_enter, self);
        zk::On(state)[var::OnExit] = zk::MakeMethod(zkc_Script_test_on_exit, self);
        zk::On(state)[var::OnPause] = zk::MakeMethod(zkc_Script_test_on_pause, self);
        zk::On(state)[var::OnResume] = zk::MakeMethod(zkc_Script_test_on_resume, self);
        zk::On(state)[var::OnUpdate] = zk::MakeMethod(zkc_Script_test_on_update, self);
        zk::On(state)[var::OnEvent] = zk::MakeMethod(zkc_Script_test_on_event, self);
        return state;
    }
    Value Manager() {
        Run(zkc_Script_GameStateManager, NewStruct());
        return Value(zk::ObjectValue(m_made.back()));
    }
    // Looks the method up as a member of the target and runs it with the target as self, dropping
    // its result. The target must hold an object, as `pObj` is read directly.
    void Call(const Value& target, const char* method, std::initializer_list<Value> args = {}) {
        // `Find` returns null for a name that is not in the variable list and its result is
        // dereferenced here, so `method` must be a known name.
        Value callee = zk::On(target)[*Find(method)];
        std::vector<RValue*> pointers;
        // The pointers go to the list's own elements, not to copies. That holds because the list
        // lives until the caller's full expression ends.
        for (const Value& a : args) pointers.push_back(const_cast<Value*>(&a));
        Value result = Value::Undefined();
        CallMethodValue(zk::AsInstance(target.pObj), nullptr, &result, static_cast<int32_t>(pointers.size()), &callee,
                        pointers.data());
    }
    // Walks the linked list of variable names and compares the text. This also reaches names that
    // have no ZK_VARIABLE line above, such as "mEdgeFunc".
    static const zk::VariableName* Find(const char* name) {
        for (zk::VariableName* v = zk::VariableName::UserList().first; v; v = v->m_next)
            if (std::strcmp(v->Name(), name) == 0) return v;
        return nullptr;
    }
};

TEST_F(Framework, TheStackCallsItsHooksInTheirOrder) {
    Value manager = Manager();
    Value a = State("A", true), b = State("B", true), x = State("X", true);
    Call(manager, "PushState", {a});
    Call(manager, "PushState", {b});
    Call(manager, "PopState");
    Call(manager, "PushState", {x});
    // Changing replaces the top state: X exits and B enters, while A beneath gets neither a resume
    // nor a pause. B can enter again after its earlier exit.
    Call(manager, "ChangeState", {b});
    Call(manager, "PopState");
    Call(manager, "PopState");
    // The stack is already empty here, and this pop adds nothing to the log.
    Call(manager, "PopState");
    EXPECT_EQ(Log(),
              "A.enter A.pause B.enter B.exit A.resume A.pause X.enter X.exit B.enter B.exit A.resume A.exit ");
}

TEST_F(Framework, UpdateRunsFromTheTopDownToTheFirstBlockingState) {
    struct Case {
        // In push order, so index 0 is A at the bottom and index 2 is C at the top.
        bool blocking[3];
        const char* log;
    } cases[] = {
        {{false, true, false}, "C.update B.update "},  // B blocks A
        {{false, false, false}, "C.update B.update A.update "},
        {{true, true, true}, "C.update "},
    };
    for (const Case& c : cases) {
        Value manager = Manager();
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) Call(manager, "PushState", {State(names[i], c.blocking[i])});
        // Drops the enter and pause entries that the pushes made, leaving the log to `Update`.
        zk::global[var::testLog] = ZK_STR("");
        Call(manager, "Update", {Value(0.016)});
        EXPECT_EQ(Log(), c.log);
    }
}

TEST_F(Framework, TheBusDeliversInOrderToEverySubscriptionAndRefusesAStructWithoutAReceiver) {
    Run(zkc_Script_MessageBus, NewStruct());
    Value bus(zk::ObjectValue(m_made.back()));
    Value s = State("S", true);
    Call(bus, "Subscribe", {s, Value(1.0)});
    Call(bus, "Subscribe", {s, Value(2.0)});
    Call(bus, "Subscribe", {s, Value(2.0)});
    // Id 2 has two subscriptions, id 1 has one and id 7 has none, which makes the three deliveries
    // expected below. The subscriptions gave their ids as reals and these are 64-bit integers, so
    // the match must hold across number kinds.
    Call(bus, "Notify", {zk::Int64(2), Value(-4.0)});
    Call(bus, "Notify", {zk::Int64(1), Value(-4.0)});
    Call(bus, "Notify", {zk::Int64(7), Value(-4.0)});  // nobody listens
    Call(bus, "Update");
    EXPECT_EQ(Log(), "S.event S.event S.event ");
    // One `Unsubscribe` takes away one of the two subscriptions to id 2, so the next message is
    // still heard once.
    Call(bus, "Unsubscribe", {s, Value(2.0)});
    zk::global[var::testLog] = ZK_STR("");
    Call(bus, "Notify", {zk::Int64(2), Value(-4.0)});
    Call(bus, "Update");
    EXPECT_EQ(Log(), "S.event ");

    // No constructor runs on this struct, so it has no `OnEvent` member.
    Value bare(zk::ObjectValue(NewStruct()));
    try {
        Call(bus, "Subscribe", {bare, Value(1.0)});
        // Reached when `Subscribe` returns normally, so a missing refusal fails the test.
        ADD_FAILURE() << "no exception";
    } catch (const zk::Exception& e) {
        EXPECT_EQ(kit::Text(zk::Caught(e)), "Error: OnEvent callback function not implemented.");
    }
    Call(bus, "Destroy");
}

TEST_F(Framework, TheStateMachineEntersUpdatesAndExitsInItsPhases) {
    Run(zkc_Script_FSM, NewStruct(), {Value(0.0)});
    Value fsm(zk::ObjectValue(m_made.back()));
    for (const char* name : {"idle", "run"}) {
        Value hooks = State(name, false);
        Call(fsm, "AddState", {Value::String(name), zk::On(hooks)[var::OnEnter].Get(), zk::On(hooks)[var::OnUpdate].Get(),
                               zk::On(hooks)[var::OnExit].Get()});
    }
    const Value yes = zk::MakeMethod(zkc_Script_test_yes), no = zk::MakeMethod(zkc_Script_test_no);
    // The steps build on one another: the machine, its current state and the edges added carry
    // over from row to row.
    struct Step {
        const char* action;  // "change", "edge-yes <from> <to>", "edge-no <from> <to>" or "" for none
        const char* log;     // of the Update after it
        const char* state;
    } steps[] = {
        {"", "idle.enter idle.update ", "idle"},
        {"change run", "idle.exit ", "run"},  // the exit at once, the enter at the next update
        {"", "run.enter run.update ", "run"},
        {"edge-yes run idle", "run.update run.exit ", "idle"},
        {"", "idle.enter idle.update ", "idle"},
        {"edge-no idle run", "idle.update ", "idle"},
    };
    for (const Step& step : steps) {
        // The buffers start empty, so an action of "" leaves them so and neither branch below
        // runs. For "change run" the target lands in `from`. The widths leave room for the
        // terminating null.
        char verb[16] = "", from[8] = "", to[8] = "";
        std::sscanf(step.action, "%15s %7s %7s", verb, from, to);
        if (std::strcmp(verb, "change") == 0) Call(fsm, "ChangeState", {Value::String(from)});
        if (std::strncmp(verb, "edge", 4) == 0)
            Call(fsm, "AddEdge", {Value::String(from), Value::String(to), std::strcmp(verb, "edge-yes") == 0 ? yes : no});
        // Cleared after the action and before the update, so the log holds what this `Update`
        // called. The "idle.exit " of the change step therefore comes from `Update`, not from
        // within `ChangeState`.
        zk::global[var::testLog] = ZK_STR("");
        Call(fsm, "Update");
        EXPECT_EQ(Log(), step.log) << step.action;
        EXPECT_EQ(kit::Text(zk::On(fsm)[var::mState].Get()), step.state) << step.action;
    }
    Call(fsm, "Destroy");
}

TEST_F(Framework, TheStateMachineTriesEdgesInItsMapsOrderNotInsertionOrder) {
    // The same five targets in opposite orders. Every edge's condition answers yes, so the edge
    // tried first decides the new state.
    const std::vector<const char*> targets[] = {{"walk", "jump", "fall", "dash", "hurt"}, {"hurt", "dash", "fall", "jump", "walk"}};
    std::string chosen[2];
    for (int order = 0; order < 2; ++order) {
        Run(zkc_Script_FSM, NewStruct(), {Value(0.0)});
        Value fsm(zk::ObjectValue(m_made.back()));
        Value hooks = State("s", false);
        const Value enter = zk::On(hooks)[var::OnEnter], update = zk::On(hooks)[var::OnUpdate],
                    exit = zk::On(hooks)[var::OnExit];
        Call(fsm, "AddState", {Value::String("s"), enter, update, exit});
        for (const char* to : targets[order]) {
            Call(fsm, "AddState", {Value::String(to), enter, update, exit});
            Call(fsm, "AddEdge", {Value::String("s"), Value::String(to), zk::MakeMethod(zkc_Script_test_yes)});
        }
        // A single update is enough: the machine enters "s", updates it and takes an edge, and
        // `mState` already names the target.
        Call(fsm, "Update");
        chosen[order] = kit::Text(zk::On(fsm)[var::mState].Get());
        const std::string first = kit::Text(
            Run(zkc_Script_test_first_key, nullptr, {zk::On(fsm)[*Find("mEdgeFunc")].Get(), Value::String("s")}));
        EXPECT_EQ(chosen[order], first) << order;
        Call(fsm, "Destroy");
    }
    EXPECT_EQ(chosen[0], chosen[1]);
    // "hurt" was added first in the second round, so following insertion order would have chosen
    // it.
    EXPECT_NE(chosen[1], "hurt");  // not the first added
}

TEST_F(Framework, NoiseGivesTheWorkedValues) {
    Run(zkc_GlobalScript_SimplexNoise, nullptr);
    struct Case {
        double x, y, value;
    } cases[] = {{0, 0, 0},           {0.5, 0.5, -0.307157},   {0.3, 0.1, -0.626907},   {1.3, -2.7, -0.420419},
                 {-0.4, 2.2, 0.440597}, {10.25, 3.75, 0.622595}, {100.5, -50.25, 0.455683}};
    // The expected values are written to six decimals, and the tolerance is half a unit of the
    // last one.
    for (const Case& c : cases)
        EXPECT_NEAR(Run(zkc_Script_SimplexNoise2D, nullptr, {c.x, c.y}).Real(), c.value, 5e-7) << c.x << ", " << c.y;
}

TEST_F(Framework, UtilityScriptsOnTheirEdges) {
    EXPECT_DOUBLE_EQ(Run(zkc_Script_map_range, nullptr, {-1, 1, 0, 140, 0}).Real(), 70);
    // An input beyond the source range is not clamped: (2 + 1) / 2 * 140 = 210.
    EXPECT_DOUBLE_EQ(Run(zkc_Script_map_range, nullptr, {-1, 1, 0, 140, 2}).Real(), 210);
    // A value just past the bound still counts as between, while 1.1 does not. Bounds given in
    // reverse are not swapped, so 0.5 between 1 and 0 is false.
    EXPECT_TRUE(static_cast<bool>(Run(zkc_Script_is_between, nullptr, {1.000005, 0, 1})));
    EXPECT_FALSE(static_cast<bool>(Run(zkc_Script_is_between, nullptr, {1.1, 0, 1})));
    EXPECT_FALSE(static_cast<bool>(Run(zkc_Script_is_between, nullptr, {0.5, 1, 0})));
    Value three = zk::NewArray();
    for (int i = 0; i < 3; ++i) zk::Store(three, i, Value(10.0 * (i + 1)));
    // With three entries, 1.0 is the edge case: it must give the last entry, not an index one past
    // it.
    for (auto [t, want] : {std::pair{0.0, 10.0}, {0.5, 20.0}, {0.999, 30.0}, {1.0, 30.0}})
        EXPECT_EQ(Run(zkc_Script_posterize, nullptr, {three, t}).Real(), want) << t;
    // The top byte 7F is dropped and the other three are reversed: FF 80 00 becomes 00 80 FF.
    Value color = Run(zkc_Script_zk_color, nullptr, {static_cast<double>(0x7FFF8000)});
    EXPECT_EQ(color.Kind(), static_cast<uint32_t>(KIND_INT64));
    EXPECT_EQ(color.v64, 0x0080FF);
    // The values 0, 0, 1, 1 are symmetric about their middle, so halfway along gives 0.5.
    EXPECT_DOUBLE_EQ(Run(zkc_Script_interpolate_cubic, nullptr, {0.5, 0, 0, 1, 1}).Real(), 0.5);

    EXPECT_EQ(Run(zkc_Script_to_string_array, nullptr, {Value::String("")}).pArray->m_length, 1);
    // Each space splits, so the text gives "a", "", "b" and "": the double space and the trailing
    // one both leave an empty entry.
    Value words = Run(zkc_Script_to_string_array, nullptr, {Value::String("a  b ")});
    ASSERT_EQ(words.pArray->m_length, 4);
    EXPECT_EQ(kit::Text(zk::At(words, 1)), "");
    EXPECT_EQ(kit::Text(zk::At(words, 2)), "b");
}

TEST_F(Framework, QuicksortOrdersByTheGivenOrdering) {
    Value less = zk::MakeMethod(zkc_Script_test_less);
    Value values = zk::NewArray();
    const double unsorted[] = {3, 1, 2};
    for (int i = 0; i < 3; ++i) zk::Store(values, i, Value(unsorted[i]));
    // Both bounds are inclusive indices, 0 and 2 for three entries. The sort works in place, as
    // the same array is read back below.
    Run(zkc_Script_quicksort_array, nullptr, {values, 0, 2, less});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(zk::At(values, i).Real(), i + 1);
}

TEST_F(Framework, VectorsNormaliseAndRefuseZero) {
    // The vector (3, 4) has length 5, so normalising it in place gives 3/5 and 4/5.
    Run(zkc_Script_Vec2, NewStruct(), {3, 4});
    Value v(zk::ObjectValue(m_made.back()));
    Call(v, "Normalize");
    EXPECT_DOUBLE_EQ(zk::On(v)[var::x].Get().Real(), 0.6);
    EXPECT_DOUBLE_EQ(zk::On(v)[var::y].Get().Real(), 0.8);
    // Not exactly zero, yet refused: a length this small already counts as a zero vector.
    Run(zkc_Script_Vec2, NewStruct(), {0.000001, 0});
    Value zero(zk::ObjectValue(m_made.back()));
    try {
        Call(zero, "Normalize");
        ADD_FAILURE() << "no exception";
    } catch (const zk::Exception& e) {
        EXPECT_EQ(kit::Text(zk::Caught(e)), "Cannot normalize zero vector");
    }
}

}  // namespace
