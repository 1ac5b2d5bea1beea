// What the entity tests share: the real game started in the process on a
// test screen state (TestEntitiesState) that steps the entities as the play
// state will, draws the saws and the player into the arena's surface and
// records the bus's messages; compiled functions and methods called
// directly, members read and written by name. Each entity test starts the
// game with ZENTRIK_BUS_LOG=1: the switch is read once in a process, and the
// harness suites share one process with suites that read the bus's log.
#pragma once
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"

#include "Code/VM_ExecCall.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace entitiestest {

using testsupport::GameHarness;
using zk::Value;

// One message the test state received: its frame, id and payload as text,
// and the payload's numeric members asked for by the test (see Watch).
struct Message {
    int64_t frame;
    int32_t evt;
    std::string text;
};
std::vector<Message>& Messages();
// Messages of one id.
std::vector<Message> MessagesOf(int32_t evt);
// The payload's members by name, in the order asked, as "a,b,c" (a struct's
// text lists its members in an order of the runtime's own).
std::string Fields(GameHarness& game, const Message& message, std::initializer_list<const char*> names);

// Settings of the test state: whether it steps the entities; the room it
// goes to at start (-1 stays), where it makes the round's pools when it is
// the play room.
struct StateOptions {
    bool step = true;
    int32_t room = -1;
};
// The start setting for the test state with these options.
std::string StartState(const StateOptions& options);

// A compiled function called with the arguments (no self).
Value Script(CompiledScriptFunction script, std::initializer_list<Value> args = {});
// new constructor(args...).
Value New(const zk::Code& constructor, std::initializer_list<Value> args = {});
// holder.name(args...) for a struct or an instance id.
Value Method(GameHarness& game, const Value& holder, const char* name, std::initializer_list<Value> args = {});
// holder.name = value (struct or instance id).
void Set(GameHarness& game, const Value& holder, const char* name, const Value& value);
// holder.name.x / .y of a vector member.
double VX(GameHarness& game, const Value& holder, const char* name);
double VY(GameHarness& game, const Value& holder, const char* name);
void SetVec(GameHarness& game, const Value& holder, const char* name, double x, double y);
// An instance of the object made at (x, y) on the "Instances" layer.
Value Create(GameHarness& game, zk::ObjectId object, double x, double y);
// The number of the collector's objects, the data structures' wrappers among
// them.
int32_t CollectorObjects();
// The collector wrapper of the list a value names (null while it has none).
const void* ListWrapper(const Value& list);

inline std::string Text(const Value& v) {
    const char* text = KindOf(v) == KIND_STRING ? testvalues::TextOf(v) : nullptr;
    return text ? text : "<not a string>";
}

}  // namespace entitiestest

namespace entitiestest {
// The logical buttons the test input manager answers: held and pressed.
struct Buttons {
    std::vector<std::string> held, pressed;
};
Buttons& TestButtons();
// Puts the test input manager in place of the game's.
void UseTestInput(GameHarness& game);
// A hook for OnCollision: counts its calls in the global testCollisions and
// answers the global testClaim.
Value CountingHook(GameHarness& game, const Value& instance);
// The keys of one state's edge map, in the map's order.
std::vector<std::string> EdgeOrder(GameHarness& game, const Value& instance, const char* state);
}  // namespace entitiestest
