// A room's deleted instances are left to the collector: a method value bound
// to one keeps it readable after the room lets it go, and the collector frees
// it once nothing holds it, in place or on its thread (the suite runs under
// AddressSanitizer).
#include "Code/VM_ExecCall.h"
#include "Code/VM_ExecCompiled.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Main.h"
#include "Room/Room_Types.h"
#include "Room/Room_Main.h"
#include "runtime/Files/Instance/Instance_GC_testing.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace gctest;

namespace {

// The bound self's x.
RValue& ReadX(CInstance* self, CInstance*, RValue& result, int32_t, RValue**) {
    result = Number(self ? self->i_x : -1.0);
    return result;
}

enum class Gone { Destroyed, RoomCleared, RoomDeleted };

// How the instance leaves the room, and whether dead objects are freed on the
// collector thread.
class RoomCollector : public GCSession, public ::testing::WithParamInterface<std::tuple<Gone, bool>> {
protected:
    void SetUp() override {
        GCSession::SetUp();
        g_GC.m_threadedFree = g_GC.m_threadedFreeNext = std::get<1>(GetParam());
        m_room = new CRoom();
        Run_Room = m_room;
    }
    void TearDown() override {
        delete m_room;
        Run_Room = nullptr;
        GCSession::TearDown();
        EXPECT_EQ(g_InstanceIdCount, 0);
    }
    CRoom* m_room = nullptr;
};

TEST_P(RoomCollector, AMethodBoundToADeletedInstanceKeepsItUntilTheMethodGoes) {
    CInstance* blade = m_room->CreateInstanceAtDepth(0, -1, 5.0f, 7.0f);
    int32_t handle = blade->m_handle, id = blade->i_id;
    RValue method;
    RValue_SetUndefined(&method);
    VM_MakeMethod(&method, ReadX, blade);
    SetMember(m_global, "held", method.pObj);
    RValue_Free(&method);
    WeakRef* weak = new WeakRef();
    weak->SetTarget(blade);
    blade->AddWeakRef(weak);
    SetMember(m_global, "weak", weak);

    switch (std::get<0>(GetParam())) {
        case Gone::Destroyed:
            m_room->DeleteInstance(blade);
            break;
        case Gone::RoomCleared: m_room->Clear(); break;
        case Gone::RoomDeleted:
            delete m_room;
            m_room = nullptr;
            Run_Room = nullptr;
            break;
    }
    EXPECT_EQ(Instance_FindById(id), nullptr);
    GC_CollectAll();
    ASSERT_TRUE(Alive(blade, handle));

    RValue callee = ObjectValue(Member(m_global, "held"));
    RValue result = Number(0.0);
    CallMethodValue(nullptr, nullptr, &result, 0, &callee, nullptr);
    EXPECT_EQ(result.val, 5.0);

    ClearMember(m_global, "held");
    GC_CollectAll();
    EXPECT_FALSE(Alive(blade, handle));
    EXPECT_EQ(weak->m_target, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, RoomCollector,
                         ::testing::Combine(::testing::Values(Gone::Destroyed, Gone::RoomCleared, Gone::RoomDeleted),
                                            ::testing::Bool()));

}  // namespace
