// Instances made and destroyed from inside events: nothing touches an
// instance after it is freed (the suite runs under AddressSanitizer).
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Main.h"

#include <random>

namespace objtest {
namespace {

using Lifecycle = World;

Pack::Object WithEvents(const char* name, std::vector<Pack::ObjectEvent> events) {
    Pack::Object object;
    object.name = name;
    object.events = std::move(events);
    return object;
}

int32_t Live(CRoom* room) {
    int32_t n = 0;
    for (CInstance* i = room->m_active.m_pFirst; i; i = i->m_pNext)
        if (!(i->m_Instflags & INSTANCE_SKIP_EVENTS)) ++n;
    return n;
}

TEST_F(Lifecycle, DestroyedInCreateGetsNoMoreEventsAndIsSwept) {
    // A: Create destroys self; Step logs. Destroy and Clean Up log once.
    ASSERT_TRUE(LoadObjects({WithEvents("o_A", {Event(EVENT_CREATE, 0, CodeA()), Event(EVENT_STEP, 0, CodeB()),
                                                Event(EVENT_DESTROY, 0, CodeC()), Event(EVENT_CLEANUP, 0, CodeD())})}));
    m_hooks[0] = [&](CInstance* self, CInstance*) { Destroy(self); };
    CInstance* a = Create(0);
    EXPECT_TRUE(a->m_Instflags & INSTANCE_DESTROYED);
    Destroy(a);  // a second destroy does nothing
    PerformEventOnAll(EVENT_STEP, 0);
    std::vector<int32_t> hooks;
    for (const Ran& r : m_log) hooks.push_back(r.hook);
    EXPECT_EQ(hooks, (std::vector<int32_t>{0, 2, 3}));
    m_room->RemoveDeadInstances();
    EXPECT_EQ(m_room->m_active.m_count, 0);
    EXPECT_EQ(Instance_FindById(100000), nullptr);
    EXPECT_TRUE(InstancesOf(0).empty());
}

TEST_F(Lifecycle, CreatedInDestroyOutlivesItsMaker) {
    // B's Destroy makes an A; A's Create logs.
    ASSERT_TRUE(LoadObjects({WithEvents("o_A", {Event(EVENT_CREATE, 0, CodeA())}),
                             WithEvents("o_B", {Event(EVENT_DESTROY, 0, CodeB())})}));
    CInstance* made = nullptr;
    m_hooks[1] = [&](CInstance*, CInstance*) { made = Create(0); };
    CInstance* b = Create(1);
    Destroy(b);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(m_log.size(), 2u);
    EXPECT_EQ(m_log[1].hook, 0);
    EXPECT_EQ(m_log[1].depth, 2);  // the Create ran inside the Destroy
    m_room->RemoveDeadInstances();
    EXPECT_EQ(m_room->m_active.m_pFirst, made);
    EXPECT_EQ(m_room->m_active.m_count, 1);
}

TEST_F(Lifecycle, CreationNestedToTheCapThenDestroyedInOneWalk) {
    // Each Create makes the next instance while the nesting allows.
    ASSERT_TRUE(LoadObjects({WithEvents("o_Chain", {Event(EVENT_CREATE, 0, CodeA()), Event(EVENT_STEP, 0, CodeB()),
                                                    Event(EVENT_DESTROY, 0, CodeC())})}));
    m_hooks[0] = [&](CInstance*, CInstance*) {
        if (g_EventDepth < EVENT_MAX_DEPTH) Create(0);
    };
    Create(0);
    EXPECT_EQ(m_room->m_active.m_count, EVENT_MAX_DEPTH);
    int32_t deepest = 0;
    for (const Ran& r : m_log) deepest = std::max(deepest, r.depth);
    EXPECT_EQ(deepest, EVENT_MAX_DEPTH);
    EXPECT_EQ(g_EventDepth, 0);

    // Every Step destroys the instance after it (whose Destroy destroys
    // itself again) and the first one; the walk goes on past them.
    m_hooks[1] = [&](CInstance* self, CInstance*) {
        if (self->m_pNext) Destroy(self->m_pNext);
        Destroy(m_room->m_active.m_pFirst);
    };
    m_hooks[2] = [&](CInstance* self, CInstance*) { Destroy(self); };
    PerformEventOnAll(EVENT_STEP, 0);
    m_room->RemoveDeadInstances();
    EXPECT_EQ(Live(m_room), m_room->m_active.m_count);
    EXPECT_LT(m_room->m_active.m_count, EVENT_MAX_DEPTH);
}

TEST_F(Lifecycle, ChurnOverManyStepsWithWalksOverObjectLists) {
    ASSERT_TRUE(LoadObjects({WithEvents("o_Churn", {Event(EVENT_STEP, 0, CodeA()), Event(EVENT_DESTROY, 0, CodeB()),
                                                    Event(EVENT_CREATE, 0, CodeC())})}));
    std::mt19937 random(7);
    m_hooks[0] = [&](CInstance* self, CInstance*) {
        switch (random() % 4) {
        case 0: Destroy(self); break;
        case 1: Create(0, self->i_x + 1.0f); break;
        case 2: {
            // A walk over the object's instances, destroying some of them.
            ObjectInstanceWalk walk;
            for (CInstance* i = ObjectInstances_First(0, &walk); i; i = ObjectInstances_Next(&walk))
                if (random() % 8 == 0) Destroy(i);
            break;
        }
        default: self->SetPosition(self->i_x + 1.0f, self->i_y); break;
        }
    };
    m_hooks[1] = [&](CInstance*, CInstance*) {
        if (random() % 2) Create(0);
    };
    for (int32_t i = 0; i < 20; ++i) Create(0);
    for (int32_t step = 0; step < 200; ++step) {
        PerformEventOnAll(EVENT_STEP, 0);
        m_room->RemoveDeadInstances();
        if (m_room->m_active.m_count == 0) Create(0);
        ASSERT_EQ(Live(m_room), m_room->m_active.m_count);
        ASSERT_EQ(g_InstanceIdCount, m_room->m_active.m_count);
        ASSERT_EQ(Object_Data(0)->m_instances.m_count, m_room->m_active.m_count);
    }
}

}  // namespace
}  // namespace objtest
