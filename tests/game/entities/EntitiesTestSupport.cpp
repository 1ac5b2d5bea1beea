// The entity tests' screen state and helpers (see EntitiesTestSupport.h).
#include "game/entities/EntitiesTestSupport.h"

#include "Instance/Instance_GC.h"
#include "Support/Support_Data_StructuresList.h"

#include <cstdio>

// Drives the entities from a scripted screen state and lets C++ tests reach into the running game.
// The state's constructor resets the message list, the frame count and the drawing globals, which
// outlive a single state; OnUpdate then moves the count that OnEvent stamps on each message.
// Script, New and Method turn a list of values into the pointer array that compiled code takes.
// The input manager and the collision hook answer from shared buttons and globals, which a test
// sets before it steps the game.
ZK_VARIABLE(mStepping)
ZK_VARIABLE(mRoom)
ZK_VARIABLE(mSurface)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(mBlocking)
ZK_VARIABLE(testDrawMode)
ZK_VARIABLE(testMeter)
ZK_FUNCTION(room_goto)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(draw_clear)
ZK_FUNCTION(draw_surface_ext)
ZK_FUNCTION(json_stringify)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(instance_create_layer)
ZK_BUILTIN_VARIABLE(room)

namespace entitiestest {
namespace {
int64_t g_frame = 0;  // the test state's steps
}
std::vector<Message>& Messages() {
    static std::vector<Message> messages;
    return messages;
}
}  // namespace entitiestest

namespace {
// The text is made on arrival, so later changes to the payload do not reach the stored message.
// Anything but a struct becomes "-", while Fields needs the JSON of a struct.
std::string Payload(zk::Call& fn, const zk::Value& parameters) {
    if (!fn.call(fun::is_struct, parameters)) return "-";
    return entitiestest::Text(fn.call(fun::json_stringify, parameters));
}
}  // namespace

// The play state's step: every collectible's Update, every physics entity's
// Update, then the physics.
ZK_METHOD(TestEntitiesState, OnUpdate) {
    // Counted before the check, so messages get rising frame numbers even when the state does not
    // step the entities.
    ++entitiestest::g_frame;
    if (!fn.self[var::mStepping].Get()) return;
    // Inside ZK_WITH fn.self is the instance in turn; after it fn.self is the state again.
    ZK_WITH(obj::o_Collectible.AsValue()) fn.callValue(fn.self[var::Update].Get());
    ZK_WITH(obj::o_PhysicsEntity.AsValue()) fn.callValue(fn.self[var::Update].Get());
    fn.call(zkc_Script_update_physics);
}
// The arena at three times its size on a surface, shown at a third (so a
// surface pixel is a frame pixel): the saws of the draw mode, the player,
// then the test's hype meter (a struct in testMeter) at scale 1.
ZK_METHOD(TestEntitiesState, OnDraw) {
    // A surface can be lost at any time, so it is checked before each draw; the constructor's -1
    // names none, which makes the first draw create it. 420 by 570 at a third is an arena of 140
    // by 190.
    if (!fn.call(fun::surface_exists, fn.self[var::mSurface].Get()))
        fn.self[var::mSurface] = fn.call(fun::surface_create, 420.0, 570.0);
    fn.call(fun::surface_set_target, fn.self[var::mSurface].Get());
    // 4210752 is 64 + 64 * 256 + 64 * 65536, the grey (64, 64, 64) that the barrage test takes for
    // undrawn ground.
    fn.call(fun::draw_clear, 4210752.0);
    fn.call(zkc_Script_draw_all_vudirivud, zk::global[var::testDrawMode].Get());
    ZK_WITH(obj::o_Player.AsValue()) fn.callValue(fn.self[var::Draw].Get());
    const zk::Value meter = zk::global[var::testMeter];
    if (fn.call(fun::is_struct, meter)) fn.callOn(meter, var::Draw, 1.0);
    // The target goes back first: the surface cannot be drawn while it is still the one drawn
    // into.
    fn.call(fun::surface_reset_target);
    fn.call(fun::draw_surface_ext, fn.self[var::mSurface].Get(), 0.0, 0.0, 1.0 / 3.0, 1.0 / 3.0, 0.0, 16777215.0, 1.0);
}
ZK_METHOD(TestEntitiesState, OnEvent) {
    const zk::Value& message = fn.arg(0);
    entitiestest::Messages().push_back({entitiestest::g_frame, zk::On(message)[var::evt].Get().Int(),
                                        Payload(fn, zk::On(message)[var::parameters])});
}
// The round's pools in the play room, when the state was told to go there.
ZK_METHOD(TestEntitiesState, OnRoomStart) {
    // mRoom is asked too, so a state made with -1 makes no pools even when the play room starts
    // under it.
    if (fn.builtin(var::room).Get() == rm::rm_play.AsValue() && fn.self[var::mRoom].Get() == rm::rm_play.AsValue())
        fn.call(zkc_Script_init_pools, 0.0);
}
ZK_CONSTRUCTOR(TestEntitiesState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnUpdate, zkc_Method_TestEntitiesState_OnUpdate},
                                               {var::OnDraw, zkc_Method_TestEntitiesState_OnDraw},
                                               {var::OnEvent, zkc_Method_TestEntitiesState_OnEvent},
                                               {var::OnRoomStart, zkc_Method_TestEntitiesState_OnRoomStart}});
    fn.self[var::mStepping] = zk::Value::Bool(fn.arg(0) == 1.0);
    fn.self[var::mSurface] = -1.0;
    fn.self[var::mRoom] = fn.arg(1);
    // The list and the count belong to the process, so whichever state is made last, at the start
    // or pushed later, begins with no messages at frame 0.
    entitiestest::Messages().clear();
    zk::global[var::testDrawMode] = 0.0;
    zk::global[var::testMeter] = zk::Value::Undefined();
    entitiestest::g_frame = 0;
    if (fn.arg(1) >= 0.0) fn.call(fun::room_goto, fn.arg(1));
}

ZK_SCRIPT(entities_test_new) {
    const zk::Value& c = fn.arg(0);
    // The call is written out for each argument count. Argument 0 is the constructor, which leaves
    // room for four arguments of its own.
    switch (fn.argCount()) {
    case 1: return fn.ret(fn.call(fun::NewZKCObject, c));
    case 2: return fn.ret(fn.call(fun::NewZKCObject, c, fn.arg(1)));
    case 3: return fn.ret(fn.call(fun::NewZKCObject, c, fn.arg(1), fn.arg(2)));
    case 4: return fn.ret(fn.call(fun::NewZKCObject, c, fn.arg(1), fn.arg(2), fn.arg(3)));
    default: return fn.ret(fn.call(fun::NewZKCObject, c, fn.arg(1), fn.arg(2), fn.arg(3), fn.arg(4)));
    }
}

namespace entitiestest {

std::vector<Message> MessagesOf(int32_t evt) {
    std::vector<Message> out;
    for (const Message& m : Messages())
        if (m.evt == evt) out.push_back(m);
    return out;
}

std::string Fields(GameHarness& game, const Message& message, std::initializer_list<const char*> names) {
    Value payload = game.Call("json_parse", {Value::String(message.text.c_str())});
    std::string out;
    for (const char* name : names) {
        char number[32];
        // %g keeps six significant digits and drops trailing zeros: 70.0, 0.0 and -90.0 come out
        // as "70,0,-90".
        std::snprintf(number, sizeof number, "%g", game.Member(payload, name).Real());
        out += (out.empty() ? "" : ",") + std::string(number);
    }
    return out;
}

std::string StartState(const StateOptions& options) {
    // Step off and room 1 give "TestEntitiesState 0 1", the form the fixtures write out; the
    // defaults give "TestEntitiesState 1 -1".
    return "TestEntitiesState " + std::to_string(options.step ? 1 : 0) + " " + std::to_string(options.room);
}

Value Script(CompiledScriptFunction script, std::initializer_list<Value> args) {
    std::vector<Value> values(args);
    std::vector<RValue*> pointers;
    // These point into values, which must not grow from here on.
    for (Value& v : values) pointers.push_back(&v);
    Value result = Value::Undefined();
    script(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()), pointers.data());
    return result;
}

Value New(const zk::Code& constructor, std::initializer_list<Value> args) {
    std::vector<Value> values{zk::FunctionRef(constructor)};
    // All arguments go in before any pointer is taken, as an insert can move the elements.
    values.insert(values.end(), args.begin(), args.end());
    std::vector<RValue*> pointers;
    for (Value& v : values) pointers.push_back(&v);
    Value result = Value::Undefined();
    zkc_Script_entities_test_new(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()), pointers.data());
    return result;
}

Value Method(GameHarness& game, const Value& holder, const char* name, std::initializer_list<Value> args) {
    Value callee = game.Member(holder, name);
    std::vector<Value> values(args);
    std::vector<RValue*> pointers;
    for (Value& v : values) pointers.push_back(&v);
    Value result = Value::Undefined();
    // A struct is its own self; any other holder is read as a number and looked up as an instance.
    CInstance* self = KindOf(holder) == KIND_OBJECT ? zk::AsInstance(holder.pObj) : Instance_FindByIdOrObject(holder.Int());
    CallMethodValue(self, nullptr, &result, static_cast<int32_t>(pointers.size()), &callee, pointers.data());
    return result;
}

void Set(GameHarness& game, const Value& holder, const char* name, const Value& value) {
    if (KindOf(holder) == KIND_OBJECT) game.Call("variable_struct_set", {holder, Value::String(name), value});
    else game.Call("variable_instance_set", {holder, Value::String(name), value});
}

double VX(GameHarness& game, const Value& holder, const char* name) {
    return game.Member(game.Member(holder, name), "x").Real();
}
double VY(GameHarness& game, const Value& holder, const char* name) {
    return game.Member(game.Member(holder, name), "y").Real();
}
void SetVec(GameHarness& game, const Value& holder, const char* name, double x, double y) {
    Method(game, game.Member(holder, name), "Set", {Value(x), Value(y)});
}

Value Create(GameHarness& game, zk::ObjectId object, double x, double y) {
    return game.Call("instance_create_layer", {Value(x), Value(y), Value::String("Instances"), object.AsValue()});
}

int32_t CollectorObjects() {
    int32_t n = 0;
    for (int32_t i = 0; i < g_GCObjectTable.m_capacity; ++i) {
        // Empty slots are skipped over the table's whole capacity, and a table without slots
        // counts 0.
        CObjectBase* object = g_GCObjectTable.m_slots ? g_GCObjectTable.m_slots[i] : nullptr;
        n += object != nullptr;
    }
    return n;
}

const void* ListWrapper(const Value& list) {
    const CDS_List* made = g_DSLists.At(list.Int());
    return made ? made->m_wrapper : nullptr;
}

}  // namespace entitiestest

ZK_VARIABLE(testCollisions)
ZK_VARIABLE(testClaim)
ZK_VARIABLE(CheckButton)
ZK_VARIABLE(CheckButtonPressed)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(DetectGamepads)

namespace {
bool Listed(const std::vector<std::string>& names, const zk::Value& name) {
    for (const std::string& n : names)
        if (n == entitiestest::Text(name)) return true;
    return false;
}
}  // namespace
ZK_METHOD(TestInputManager, CheckButton) { fn.ret(zk::Value::Bool(Listed(entitiestest::TestButtons().held, fn.arg(0)))); }
ZK_METHOD(TestInputManager, CheckButtonPressed) {
    fn.ret(zk::Value::Bool(Listed(entitiestest::TestButtons().pressed, fn.arg(0))));
}
// Serves as Update, PostUpdate and DetectGamepads. As it does nothing, a button stays pressed in
// every step until the test takes it out of the list.
ZK_METHOD(TestInputManager, Update) {}
ZK_CONSTRUCTOR(TestInputManager) {
    fn.constructor({{var::CheckButton, zkc_Method_TestInputManager_CheckButton},
                    {var::CheckButtonPressed, zkc_Method_TestInputManager_CheckButtonPressed},
                    {var::Update, zkc_Method_TestInputManager_Update},
                    {var::PostUpdate, zkc_Method_TestInputManager_Update},
                    {var::DetectGamepads, zkc_Method_TestInputManager_Update}});
}
ZK_SCRIPT(entities_test_on_collision) {
    // Needs testCollisions to hold a number already; CountingHook sets it to 0 before it hands out
    // the hook.
    zk::global[var::testCollisions] = zk::global[var::testCollisions].Get() + 1.0;
    fn.ret(zk::global[var::testClaim].Get());
}

namespace entitiestest {

Buttons& TestButtons() {
    static Buttons buttons;
    return buttons;
}

void UseTestInput(GameHarness& game) {
    // The buttons are shared by the process, so those of an earlier test are dropped here; set new
    // ones after this call.
    TestButtons() = Buttons{};
    game.SetGlobal("inputManager", New(zkc_Script_TestInputManager_code));
}

Value CountingHook(GameHarness& game, const Value& instance) {
    game.SetGlobal("testCollisions", Value(0.0));
    game.SetGlobal("testClaim", Value::Bool(false));
    // Bound to the instance, but both globals are shared: making a second hook sets the count back
    // to 0, and the two then count together.
    return game.Call("method", {instance, zk::FunctionRef(zkc_Script_entities_test_on_collision_code)});
}

std::vector<std::string> EdgeOrder(GameHarness& game, const Value& instance, const char* state) {
    Value edges = game.Call("ds_map_find_value", {game.Member(game.Member(instance, "mFSM"), "mEdgeFunc"), Value::String(state)});
    std::vector<std::string> keys;
    if (KindOf(edges) == KIND_UNDEFINED) return keys;
    const int32_t n = game.Call("ds_map_size", {edges}).Int();
    Value key = game.Call("ds_map_find_first", {edges});
    // Runs by size, not by a closing key: an empty map adds nothing, and what ds_map_find_next
    // answers after the last key is never stored.
    for (int32_t i = 0; i < n; ++i) {
        keys.push_back(Text(key));
        key = game.Call("ds_map_find_next", {edges, key});
    }
    return keys;
}

}  // namespace entitiestest
