// The instance commands and their built-ins, the event built-ins and the
// room commands: creation with its events, destruction, object change and
// deactivation from inside events (the suite runs under AddressSanitizer),
// counts and existence, and the errors.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_Function.h"
#include "Function/Function_Event.h"
#include "Function/Function_Game.h"
#include "Function/Function_GameInstance.h"
#include "Room/Room_Main.h"
#include "Instance/Instance_Commands.h"
#include "Instance/Instance_Lookup.h"
#include "Base/Run_Main.h"
#include "Run/Run_Step.h"
#include "Variable/Variable_BuiltIn.h"
#include "support/BuiltinCall.h"

#include <string>
#include <vector>

namespace objtest {
namespace {

using testbuiltins::ErrorOf;
using testbuiltins::Result;
using testvalues::rv::Number;

Pack::Object Obj(const char* name, std::vector<Pack::ObjectEvent> events = {}, int32_t parent = -1) {
    Pack::Object object;
    object.name = name;
    object.events = std::move(events);
    object.parent = parent;
    return object;
}

struct Commands : World {
    void TearDown() override {
        g_ActivationChangeInstances.m_count = 0;
        World::TearDown();
    }
    std::vector<int32_t> Hooks() const {
        std::vector<int32_t> out;
        for (const Ran& r : m_log) out.push_back(r.hook);
        return out;
    }
    template <size_t N>
    Result Call(BuiltinFunction f, CInstance* self, RValue (&args)[N]) {
        Result r;
        f(r.v, self, self, static_cast<int>(N), args);
        return r;
    }
    Result Call0(BuiltinFunction f, CInstance* self) {
        Result r;
        f(r.v, self, self, 0, nullptr);
        return r;
    }
    int32_t Live() const {
        int32_t n = 0;
        for (CInstance* i = m_room->m_active.m_pFirst; i; i = i->m_pNext) n += Instance_IsLive(i);
        return n;
    }
};

TEST_F(Commands, CreateRunsPreCreateThenStructThenCreate) {
    ASSERT_TRUE(LoadObjects({Obj("o_A", {Event(EVENT_PRECREATE, 0, CodeA()), Event(EVENT_CREATE, 0, CodeB())})}));
    const int32_t slot = 100050;
    bool seenInPreCreate = true, seenInCreate = false;
    auto has = [&](CInstance* self) { return self->FindOwnVar(slot) && KindOf(*self->FindOwnVar(slot)) == KIND_NUMBER; };
    m_hooks[0] = [&](CInstance* self, CInstance*) { seenInPreCreate = has(self); };
    m_hooks[1] = [&](CInstance* self, CInstance*) { seenInCreate = has(self); };
    CObjectBase* vars = NewStruct();
    RValue seven = Number(7);
    RValue_Assign(vars->GetOwnVar(slot), &seven);
    RValue args[] = {Number(1), Number(2), Number(-5), Number(0), testvalues::rv::ObjectValue(vars)};
    Result r = Call(F_InstanceCreateDepth, nullptr, args);
    ASSERT_EQ(r.Kind(), static_cast<uint32_t>(KIND_REF));
    CInstance* made = Instance_FindById(r.Index());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->i_depth, -5.0f);
    EXPECT_TRUE(made->m_Instflags & INSTANCE_CREATED);
    EXPECT_EQ(Hooks(), (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(seenInPreCreate);
    EXPECT_TRUE(seenInCreate);
}

TEST_F(Commands, CreateErrors) {
    ASSERT_TRUE(LoadObjects({Obj("o_A")}));
    RValue bad[] = {Number(0), Number(0), Number(0), Number(9)};
    EXPECT_EQ(ErrorOf([&] { Call(F_InstanceCreateDepth, nullptr, bad); }),
              "Creating instance for non-existing object: 9");
    RValue notStruct[] = {Number(0), Number(0), Number(0), Number(0), Number(3)};
    EXPECT_EQ(ErrorOf([&] { Call(F_InstanceCreateDepth, nullptr, notStruct); }), "argument 5 needs to be a struct");
    // A layer id that names no layer is only logged.
    RValue onLayer[] = {Number(0), Number(0), Number(77), Number(0)};
    Result r = Call(F_InstanceCreateLayer, nullptr, onLayer);
    EXPECT_EQ(r.v.v64, RefType_Encode(REFTYPE_INSTANCE, static_cast<uint32_t>(-4)));
    RValue byName[4] = {Number(0), Number(0), {}, Number(0)};
    RValue_InitString(&byName[2], "Nowhere");
    EXPECT_EQ(ErrorOf([&] { Call(F_InstanceCreateLayer, nullptr, byName); }),
              "instance_create_layer :: specified layer \"Nowhere\" does not exist");
    RValue_Free(&byName[2]);
    EXPECT_EQ(m_room->m_active.m_count, 0);
}

TEST_F(Commands, DestroyRunsItsEventsOnceAndWithoutEventsOnlyCleanUp) {
    ASSERT_TRUE(LoadObjects({Obj("o_A", {Event(EVENT_DESTROY, 0, CodeC()), Event(EVENT_CLEANUP, 0, CodeD())})}));
    CInstance* a = Create(0);
    CInstance* b = Create(0);
    Call0(F_InstanceDestroy, a);
    Call0(F_InstanceDestroy, a);
    EXPECT_EQ(Hooks(), (std::vector<int32_t>{2, 3}));
    m_log.clear();
    RValue args[] = {Number(b->i_id), Number(0)};
    Call(F_InstanceDestroy, a, args);
    EXPECT_EQ(Hooks(), (std::vector<int32_t>{3}));
    EXPECT_TRUE(b->m_Instflags & INSTANCE_DESTROYED);
    m_room->RemoveDeadInstances();
    EXPECT_EQ(m_room->m_active.m_count, 0);
}

TEST_F(Commands, DestroyAndChangeOfOthersDuringAWalkTouchNoFreedInstance) {
    // B changes every A into C during its Step; the first C's Create destroys
    // the instance after it, still ahead in the walk. The walk and the sweep
    // must stay on live memory.
    ASSERT_TRUE(LoadObjects({Obj("o_A", {Event(EVENT_STEP, 0, CodeA())}), Obj("o_B", {Event(EVENT_STEP, 0, CodeB())}),
                             Obj("o_C", {Event(EVENT_CREATE, 0, CodeC())})}));
    std::vector<CInstance*> as;
    for (int i = 0; i < 4; ++i) as.push_back(Create(0));
    const int32_t b = Create(1)->i_id;
    m_hooks[1] = [&](CInstance*, CInstance*) {
        for (CInstance* a : as) Command_ChangeInstance(a, 2, true);
    };
    m_hooks[2] = [&](CInstance* self, CInstance*) {
        if (self == as[0]) Instance_Destroy(self->m_pNext, true, false);
    };
    PerformEventOnAll(EVENT_STEP, 0);
    EXPECT_TRUE(as[1]->m_Instflags & INSTANCE_DESTROYED);
    EXPECT_EQ(Command_InstanceNumber(2), 3);
    EXPECT_EQ(Command_InstanceNumber(0), 0);
    for (int32_t n = 0; n < g_ChangedObjectInstances.m_count; ++n) g_ChangedObjectInstances.m_items[n]->RelinkToObject();
    g_ChangedObjectInstances.m_count = 0;
    for (CInstance* i = m_room->m_active.m_pFirst; i; i = i->m_pNext) i->m_Instflags &= ~INSTANCE_OBJECT_CHANGED;
    m_room->RemoveDeadInstances();
    EXPECT_EQ(InstancesOf(2).size(), 3u);
    EXPECT_NE(Instance_FindById(b), nullptr);
}

TEST_F(Commands, ChangeWithEventsSkipsDestroyOnceItStarted) {
    ASSERT_TRUE(LoadObjects({Obj("o_A", {Event(EVENT_DESTROY, 0, CodeA())}), Obj("o_B", {Event(EVENT_CREATE, 0, CodeB())})}));
    CInstance* a = Create(0);
    m_hooks[0] = [&](CInstance* self, CInstance*) { Command_ChangeInstance(self, 1, true); };
    Command_Destroy(a);
    EXPECT_EQ(Hooks(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(a->i_objectindex, 1);
    EXPECT_EQ(ErrorOf([&] { Command_ChangeInstance(a, 5, false); }), "Asking to change into non-existing object: 5");
    g_ChangedObjectInstances.m_count = 0;
    a->RelinkToObject();
}

TEST_F(Commands, DeactivationMidEventStopsEventsAndActivationBringsItBack) {
    ASSERT_TRUE(LoadObjects({Obj("o_A", {Event(EVENT_STEP, 0, CodeA())})}));
    CInstance* first = Create(0);
    CInstance* second = Create(0);
    m_hooks[0] = [&](CInstance* self, CInstance*) {
        if (self == first) {
            RValue args[] = {Number(0)};
            Call(F_InstanceDeactivateAll, self, args);
        }
    };
    PerformEventOnAll(EVENT_STEP, 0);
    ASSERT_EQ(m_log.size(), 1u);  // the second was deactivated before its turn
    EXPECT_TRUE(second->m_Instflags & INSTANCE_DEACTIVATED);
    RValue target[] = {Number(0)};
    EXPECT_EQ(Call(F_InstanceExists, nullptr, target).v.val, 0.0);
    Call(F_InstanceActivateObject, nullptr, target);
    EXPECT_EQ(Call(F_InstanceNumber, nullptr, target).v.val, 2.0);
    // Destroyed while deactivated by id: nothing happens.
    second->Deactivate();
    Instance_Destroy(second, true, false);
    EXPECT_FALSE(second->m_Instflags & INSTANCE_DESTROYED);
    m_hooks[0] = nullptr;
    Create(0);  // the candidate lists see the new instance
    Call0(F_InstanceActivateAll, nullptr);
    EXPECT_EQ(Live(), 3);
}

TEST_F(Commands, TheStepsHousekeepingMovesInstancesBetweenTheRoomsLists) {
    ASSERT_TRUE(LoadObjects({Obj("o_A")}));
    Create(0);
    Create(0);
    RValue target[] = {Number(0)};
    Call(F_InstanceDeactivateObject, nullptr, target);
    UpdateActiveLists();
    EXPECT_EQ(m_room->m_active.m_count, 0);
    EXPECT_EQ(m_room->m_deactivated.m_count, 2);
    Call(F_InstanceActivateObject, nullptr, target);
    UpdateActiveLists();
    EXPECT_EQ(m_room->m_active.m_count, 2);
    EXPECT_EQ(m_room->m_deactivated.m_count, 0);
}

TEST_F(Commands, RegionsByBoxOrPosition) {
    ASSERT_TRUE(LoadObjects({Obj("o_A")}));
    CInstance* in = Place(0, 50, 50);
    CInstance* out = Place(0, 150, 50);
    CInstance* me = Place(0, 20, 20);
    Instance_DeactivateRegion(me, 0, 0, 100, 100, true, true);
    EXPECT_TRUE(in->m_Instflags & INSTANCE_DEACTIVATED);
    EXPECT_FALSE(out->m_Instflags & INSTANCE_DEACTIVATED);
    EXPECT_FALSE(me->m_Instflags & INSTANCE_DEACTIVATED);
    out->Deactivate();
    Instance_ActivateRegion(0, 0, 100, 100, true);
    EXPECT_FALSE(in->m_Instflags & INSTANCE_DEACTIVATED);
    EXPECT_TRUE(out->m_Instflags & INSTANCE_DEACTIVATED);
}

TEST_F(Commands, ExistsNumberFindAndIdGet) {
    ASSERT_TRUE(LoadObjects({Obj("o_P"), Obj("o_C", {}, 0)}));
    CInstance* p = Place(0);
    CInstance* c = Place(1);
    RValue sprite[] = {testvalues::rv::Bits(KIND_REF, RefType_Encode(REFTYPE_SPRITE, 0))};
    EXPECT_EQ(Call(F_InstanceExists, nullptr, sprite).v.val, 0.0);
    RValue objectRef[] = {testvalues::rv::Bits(KIND_REF, RefType_Encode(REFTYPE_OBJECT, 0))};
    EXPECT_EQ(Call(F_InstanceExists, nullptr, objectRef).v.val, 1.0);
    RValue parent[] = {Number(0)};
    EXPECT_EQ(Call(F_InstanceNumber, nullptr, parent).v.val, 2.0);
    RValue otherTarget[] = {Number(-2)};
    Result none;
    F_InstanceNumber(none.v, p, nullptr, 1, otherTarget);
    EXPECT_EQ(none.v.val, 0.0);
    RValue second[] = {Number(0), Number(1)};
    EXPECT_EQ(Call(F_InstanceFind, nullptr, second).Index(), c->i_id);
    RValue third[] = {Number(0), Number(2)};
    EXPECT_EQ(Call(F_InstanceFind, nullptr, third).v.val, -4.0);
    RValue index1[] = {Number(1)};
    EXPECT_EQ(Call(F_InstanceIdGet, nullptr, index1).v.val, c->i_id);
    RValue index9[] = {Number(9)};
    EXPECT_EQ(Call(F_InstanceIdGet, nullptr, index9).v.val, -4.0);
    RValue noone[] = {Number(-4)};
    EXPECT_EQ(Call(F_InstanceExists, nullptr, noone).v.val, 0.0);
}

TEST_F(Commands, CopyTakesANewIdAndRunsCreateWhenAsked) {
    ASSERT_TRUE(LoadObjects({Obj("o_A", {Event(EVENT_CREATE, 0, CodeA())})}));
    CInstance* a = Create(0);
    a->i_x = 12.0f;
    RValue yes[] = {Number(1)};
    Result r = Call(F_InstanceCopy, a, yes);
    CInstance* copy = Instance_FindById(r.Index());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->i_x, 12.0f);
    EXPECT_EQ(Hooks(), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(ErrorOf([&] { Call(F_InstanceCopy, nullptr, yes); }), "instance_copy : source is not an instance");
    // The copy enters the room as a new instance does: placed by its depth.
    CInstance* layered = Command_CreateAtDepth(0, 7, nullptr, nullptr, 3.0f, 4.0f);
    ASSERT_TRUE(layered && (layered->m_Instflags & INSTANCE_ON_LAYER));
    CInstance* twin = Instance_FindById(Call(F_InstanceCopy, layered, yes).Index());
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->m_Instflags & INSTANCE_ON_LAYER) << "the copy is on no layer";
    EXPECT_EQ(twin->m_nLayerID, layered->m_nLayerID);
}

TEST_F(Commands, EventBuiltins) {
    // G <- P <- C; P has no Create of its own, so C inherits G's.
    ASSERT_TRUE(LoadObjects({Obj("o_G", {Event(EVENT_CREATE, 0, CodeA())}),
                             Obj("o_P", {Event(EVENT_OTHER, 13, CodeB()), Event(EVENT_STEP, 0, CodeC())}, 0),
                             Obj("o_C", {Event(EVENT_CREATE, 0, CodeD())}, 1)}));
    m_hooks[3] = [&](CInstance* self, CInstance* other) {
        event_inherited_Direct(self, other);
        Result ignored;
        RValue args[] = {Number(3), Number(0)};
        F_EventPerform(ignored.v, self, other, 2, args);
    };
    CInstance* c = Create(2);
    std::vector<int32_t> types;
    for (const Ran& r : m_log) types.push_back(r.eventType);
    EXPECT_EQ(Hooks(), (std::vector<int32_t>{3, 0, 2}));
    EXPECT_EQ(types, (std::vector<int32_t>{0, 0, 3}));
    EXPECT_EQ(g_EventType, 0);
    m_log.clear();
    event_user_Direct(c, c, 3);
    EXPECT_EQ(Hooks(), (std::vector<int32_t>{1}));
    m_log.clear();
    event_user_Direct(c, c, INT32_MAX);  // past the last event number: nothing runs
    EXPECT_TRUE(Hooks().empty());
    g_EventObject = -1;
    EXPECT_EQ(ErrorOf([&] { event_inherited_Direct(c, c); }), "Attempt to dispatch event on non-instance object");
}

TEST_F(Commands, RoomCommandsRecordTheRequest) {
    // The error leaves the command with the request it found, so a script
    // that catches it does not go on to a room that does not exist; the game
    // ends only when a silenced report returns.
    NewRoom = 1;
    EXPECT_EQ(ErrorOf([] { Command_GotoRoom(3, 0); }), "Unexisting room number: 3");
    EXPECT_EQ(NewRoom, 1);
    NewRoom = -1;
    EXPECT_EQ(ErrorOf([] { Command_GotoRoom(3, 0); }), "Unexisting room number: 3");
    EXPECT_EQ(NewRoom, -1);
    NewRoom = -1;
    Command_RestartGame();
    EXPECT_EQ(NewRoom, -200);
    NewRoom = -100;
    Command_GotoRoom(0, 0);  // logged and dropped while the game ends
    EXPECT_EQ(NewRoom, -100);
    NewRoom = -1;
}

TEST_F(Commands, GameRegistrarTableAndFirstRegistrationWins) {
    const int32_t before = g_BuiltinFunctionCount;
    Game_InitFunctions();
    EXPECT_EQ(g_BuiltinFunctionCount - before, 99);
    EXPECT_STREQ(g_BuiltinFunctions[before].m_name, "move_random");
    EXPECT_STREQ(g_BuiltinFunctions[before + 51].m_name, "collision_line_list");
    int id = -1;
    ASSERT_TRUE(FindFunctionId("instance_exists", &id));
    const int32_t first = id;
    RegisterBuiltinFunction("instance_exists", F_GameChange, 1);
    ASSERT_TRUE(FindFunctionId("instance_exists", &id));
    EXPECT_EQ(id, first);
    EXPECT_NE(g_BuiltinFunctions[first].m_function, F_GameChange);
}

}  // namespace
}  // namespace objtest
