// What the runtime core reads of instances and object resources: the
// instance-id table, an instance's id, flags and object, the object table and
// each object's list of instances (with those of its descendants), the run
// loop's lists of instances that changed object or activation this step.
#pragma once
#include <cstdint>

class CInstance;

// Instance flag bits read here.
constexpr uint32_t INSTANCE_FLAG_DESTROYED = 0x1;
constexpr uint32_t INSTANCE_FLAG_DEACTIVATED = 0x2;
constexpr uint32_t INSTANCE_FLAG_PENDING_DESTROY = 0x100000;
// Any of them takes an instance out of variable access by object and by room.
constexpr uint32_t INSTANCE_FLAGS_NOT_LIVE =
    INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_PENDING_DESTROY;

// The instance with that id in the instance-id table (deactivated and
// destroyed ones included), or null.
CInstance* Instance_FindById(int32_t id);
uint32_t Instance_GetFlags(const CInstance* instance);
int32_t Instance_GetObjectIndex(const CInstance* instance);
// True when the instance has an object whose index, or the index of one of
// whose ancestors, is objectIndex.
bool Instance_IsOfObject(const CInstance* instance, int32_t objectIndex);

// True when an object has that index.
bool Object_Exists(int32_t index);
// The object's name, "<undefined>" when no object has that index.
const char* Object_GetName(int32_t index);

// A walk over an object's list of instances with descendants, in list order.
struct ObjectInstanceWalk {
    void* m_node = nullptr;
};
// The first instance of the object's list, null when the list is empty or no
// object has the index.
CInstance* ObjectInstances_First(int32_t objectIndex, ObjectInstanceWalk* walk);
// The next instance, null at the end.
CInstance* ObjectInstances_Next(ObjectInstanceWalk* walk);

// The run loop's lists for the current step: instances whose object changed
// and instances whose activation changed; neither is in its new object's
// instance list yet.
struct InstanceList {
    CInstance** m_items;
    int32_t m_count;
};
extern InstanceList g_ChangedObjectInstances;
extern InstanceList g_ActivationChangeInstances;
