// A room for the with-block tests: objects o_Parent, its child o_Child,
// o_Lonely (no instances) and o_Caller, and instances in creation order:
//   p1 (o_Parent), k1 (o_Child), p2 (o_Parent), k2 (o_Child, destroyed),
//   p3 (o_Parent, deactivated: in the room's deactivated list),
//   k3 (o_Child, in the deactivated list and being activated this step),
//   p4 (o_Parent, changed to o_Child this step: still in o_Parent's lists),
//   caller and callerOther (o_Caller), the self and other of the code run.
// Each carries its name in the member mName.
#pragma once
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Instance/Instance_Lookup.h"
#include "Base/Run_Main.h"

#include <map>
#include <string>

namespace withtest {

constexpr int32_t kParent = 0;
constexpr int32_t kChild = 1;
constexpr int32_t kLonely = 2;
constexpr int32_t kCaller = 3;

struct WithWorld : objtest::World {
    CInstance *p1 = nullptr, *k1 = nullptr, *p2 = nullptr, *k2 = nullptr, *p3 = nullptr, *k3 = nullptr,
              *p4 = nullptr, *caller = nullptr, *callerOther = nullptr;
    CObjectBase* point = nullptr;  // a struct
    std::map<const void*, std::string> m_names;

    void SetUp() override {
        World::SetUp();
        ASSERT_TRUE(LoadObjects({Object("o_Parent"), Object("o_Child", kParent), Object("o_Lonely"), Object("o_Caller")}));
        p1 = Make(kParent, "p1");
        k1 = Make(kChild, "k1");
        p2 = Make(kParent, "p2");
        k2 = Make(kChild, "k2");
        k2->m_Instflags |= INSTANCE_DESTROYED;
        p3 = Make(kParent, "p3");
        p3->Deactivate();
        MoveToDeactivatedList(p3);
        k3 = Make(kChild, "k3");
        k3->Deactivate();
        MoveToDeactivatedList(k3);
        g_ActivationChangeInstances.m_count = 0;  // the housekeeping that moved them is done
        k3->Activate();
        p4 = Make(kParent, "p4");
        p4->ChangeObject(kChild);
        caller = Make(kCaller, "caller");
        callerOther = Make(kCaller, "callerOther");
        point = NewStruct();
        point->m_flags |= OBJECT_FLAG_ALIVE;
        point->SetVarString("mName", "point", 0);
        m_names[point] = "point";
        m_names[g_pGlobal] = "global";
    }
    void TearDown() override {
        g_ChangedObjectInstances.m_count = 0;
        g_ActivationChangeInstances.m_count = 0;
        World::TearDown();
    }

    static Pack::Object Object(const char* name, int32_t parent = -1) {
        Pack::Object object;
        object.name = name;
        object.parent = parent;
        return object;
    }
    CInstance* Make(int32_t objectIndex, const char* name) {
        CInstance* instance = Place(objectIndex);
        instance->SetVarString("mName", name, 0);
        m_names[instance] = name;
        return instance;
    }
    // What the room's housekeeping does with a deactivated instance: out of
    // the active list and its object's lists, into the deactivated list.
    void MoveToDeactivatedList(CInstance* instance) {
        RoomInstanceList& active = m_room->m_active;
        (instance->m_pPrev ? instance->m_pPrev->m_pNext : active.m_pFirst) = instance->m_pNext;
        (instance->m_pNext ? instance->m_pNext->m_pPrev : active.m_pLast) = instance->m_pPrev;
        --active.m_count;
        RoomInstanceList& deactivated = m_room->m_deactivated;
        instance->m_pNext = nullptr;
        instance->m_pPrev = deactivated.m_pLast;
        (deactivated.m_pLast ? deactivated.m_pLast->m_pNext : deactivated.m_pFirst) = instance;
        deactivated.m_pLast = instance;
        ++deactivated.m_count;
        instance->m_Instflags |= INSTANCE_IN_DEACTIVATED_LIST;
        if (instance->m_pObject) instance->m_pObject->RemoveInstance(instance);
    }
    std::string NameOf(const void* instance) const {
        auto it = m_names.find(instance);
        return it == m_names.end() ? "?" : it->second;
    }
};

}  // namespace withtest
