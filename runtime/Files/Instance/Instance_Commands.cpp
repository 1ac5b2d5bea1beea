// The instance commands: creation, destruction, object change and counting.
#include "Instance/Instance_Commands.h"

#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Function/Function_MathMethod.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/ScriptObject.h"
#include "Layer/Layer_Manager.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"
#include "Base/Run_RollbackState.h"
#include "multiplayer/Rollback.h"

// A single set bit of the INSTANCE_SKIP_EVENTS mask is enough to make an instance not live; the
// counts in Command_InstanceNumber rest on this test.
bool Instance_IsLive(const CInstance* instance) { return !(instance->m_Instflags & INSTANCE_SKIP_EVENTS); }

// ---------------------------------------------------------------------------
// Creation

namespace {

// The null test comes first because the kind is read from the object itself, so callers may pass
// null and get false.
inline bool IsInstance(const CObjectBase* object) {
    return object && ObjectBase_GetObjectKind(object) == OBJECT_KIND_INSTANCE;
}

bool CheckObject(int32_t object) {
    if (Object_Exists(object)) return true;
    RuntimeError_Printf("Creating instance for non-existing object: %d", object);
    return false;
}

// The struct's variables onto the instance; a method bound to the struct is
// copied bound to the instance.
void CopyStructVariables(CInstance* instance, CObjectBase* vars) {
    // A struct without a member map has no variables to copy.
    const ObjectMemberMap* map = vars->m_members;
    if (!map) return;
    GCContextScope context(instance);
    for (int32_t i = 0; i < map->m_curSize; ++i) {
        const ObjectMemberMap::Element& e = map->m_elements[i];
        // The loop goes over table positions rather than variables, so a position with hash 0 is
        // passed over and creates nothing on the instance.
        if (e.hash == 0) continue;
        // A value sits in the struct's slot array when its key fits there, otherwise in the map
        // element. With a capacity of 8, key 5 is read from m_slots[5] and key 9 from e.v.
        const bool inSlots = vars->m_slots && e.k < vars->m_slotCapacity;
        const RValue* value = inSlots ? &vars->m_slots[e.k] : e.v;
        RValue* cell = instance->GetOwnVar(static_cast<int32_t>(e.k));
        if (KindOf(*value) == KIND_OBJECT && value->pObj && JS_IsFunctionObject(value->pObj)) {
            const auto* method = static_cast<const CMethodObject*>(value->pObj);
            // Only a method bound to this very struct is rebound. One bound to something else, or
            // a function value with no object as its bound self, falls through to the plain
            // assignment below.
            if (KindOf(method->m_boundSelf) == KIND_OBJECT && method->m_boundSelf.pObj == vars) {
                RValue args[2];
                // The instance argument is written field by field, while the method argument is
                // made with RValue_Copy; only the latter is released after the call.
                args[0].pObj = instance;
                args[0].flags = 0;
                args[0].kind = KIND_OBJECT;
                RValue_Copy(&args[1], value);
                RValue rebound;
                RValue_SetUndefined(&rebound);
                F_Method(rebound, instance, instance, 2, args);
                RValue_Free(&args[1]);
                RValue_Assign(cell, &rebound);
                RValue_Free(&rebound);
                continue;
            }
        }
        RValue_Assign(cell, value);
    }
}

// The events of a new instance: ownership, Pre-Create, the struct, Create.
CInstance* FinishCreation(CInstance* instance, CObjectBase* owner, CObjectBase* vars) {
    // The room's create calls hand their result straight in, so a failed creation ends here as
    // null, before any flag or event.
    if (!instance) return nullptr;
    g_ActiveCandidatesChanged = g_DeactivatedCandidatesChanged = true;
    if (owner) {
        // Ownership is recorded before the first event, so Pre-Create and Create can already rely
        // on it.
        instance->m_Instflags |= 0x10000 | INSTANCE_IN_SEQUENCE | 0x800000;
        instance->m_pSequenceInstance = owner;
        GC_WriteBarrier(instance, owner);
    }
    // The order decides which value wins: if Pre-Create sets a variable to 10 and the struct holds
    // 50 for it, the struct overwrites it and Create reads 50.
    PerformEventOnInstance(instance, instance, EVENT_PRECREATE, 0);
    if (vars) CopyStructVariables(instance, vars);
    PerformEventOnInstance(instance, instance, EVENT_CREATE, 0);
    // Set only once Create has returned, so code run by the two events sees the instance without
    // this mark. The instance is returned even if its own events destroyed it.
    instance->m_Instflags |= INSTANCE_CREATED;
    return instance;
}

}  // namespace

CInstance* Command_CreateAtDepth(int32_t object, int32_t depth, CObjectBase* owner, CObjectBase* vars, float x,
                                 float y) {
    if (!Run_Room) return nullptr;
    if (!CheckObject(object)) return nullptr;
    return FinishCreation(Run_Room->CreateInstanceAtDepth(depth, object, x, y), owner, vars);
}

CInstance* Command_CreateOnLayer(int32_t object, int32_t layerId, CObjectBase* owner, CObjectBase* vars, float x,
                                 float y) {
    if (!Run_Room || !CheckObject(object)) return nullptr;
    CLayer* layer = CLayerManager::GetLayerFromID(Run_Room, layerId);
    if (!layer) {
        // An unknown layer id only prints to the console and yields null, while an unknown layer
        // name in Command_CreateByLayerName raises a runtime error.
        Console_Output("Specified layer does not exist\n");
        return nullptr;
    }
    return FinishCreation(Run_Room->CreateInstanceOnLayer(layer, object, x, y), owner, vars);
}

CInstance* Command_CreateByLayerName(int32_t object, const char* layerName, CObjectBase* owner, CObjectBase* vars,
                                     float x, float y) {
    if (!Run_Room || !CheckObject(object)) return nullptr;
    CLayer* layer = CLayerManager::GetLayerFromName(Run_Room, layerName);
    if (!layer) {
        RuntimeError_Printf("instance_create_layer :: specified layer \"%s\" does not exist", layerName);
        return nullptr;
    }
    return FinishCreation(Run_Room->CreateInstanceOnLayer(layer, object, x, y), owner, vars);
}

// ---------------------------------------------------------------------------
// Destruction

namespace {

// Marks the instance destroyed, counting it for the sweep.
void MarkDestroyed(CInstance* instance) {
    instance->m_Instflags |= INSTANCE_DESTROYED;
    Instance_NoteDestroyMark(instance);
    g_ActiveCandidatesChanged = g_DeactivatedCandidatesChanged = true;
}

}  // namespace

void Command_Destroy(CInstance* instance) {
    if (!IsInstance(instance)) {
        RuntimeError_Printf("not an instance");
        return;
    }
    // The bit is set before the events run, so a Destroy or Clean Up event that destroys its own
    // instance again returns here instead of recursing.
    if (instance->m_Instflags & INSTANCE_DESTROY_PERFORMED) return;
    instance->m_Instflags |= INSTANCE_DESTROY_PERFORMED;
    PerformEventOnInstance(instance, instance, EVENT_DESTROY, 0);
    PerformEventOnInstance(instance, instance, EVENT_CLEANUP, 0);
    // Marking comes last: while both events run, the instance does not yet carry
    // INSTANCE_DESTROYED from this call.
    MarkDestroyed(instance);
}

void Instance_Destroy(CInstance* instance, bool runEvent, bool immediate) {
    if (!instance) return;
    if (instance->m_pObject && (instance->m_pObject->m_flags & OBJECT_MANAGED) && g_ManagedObjectLock > 0)
        RuntimeError_Printf(
            "Unable to destroy managed object during draw or destroy event and before the rollback start event.");
    // An instance already destroyed, or deactivated, is left as it is without an error.
    if (instance->m_Instflags & (INSTANCE_DESTROYED | INSTANCE_DEACTIVATED)) return;
    // In a rollback session a managed instance is only marked, stamped with
    // the frame: the room's sweep finishes it once that frame is confirmed.
    if (!immediate && (instance->m_Instflags & INSTANCE_MANAGED) && Run_IsRollbackActive()) {
        // A repeated request changes nothing: the first frame stamp and the first choice about the
        // Destroy event stand, and the room's pending count grows once per marked instance.
        if (instance->m_Instflags & INSTANCE_DESTROY_PENDING) return;
        instance->m_Instflags |= INSTANCE_DESTROY_PENDING;
        if (runEvent)
            instance->m_Instflags |= INSTANCE_PENDING_RUNS_DESTROY;
        else
            instance->m_Instflags &= ~INSTANCE_PENDING_RUNS_DESTROY;
        instance->m_DestroyFrame = Run_GetFrameNumber();
        if (Run_Room) ++Run_Room->m_pendingCount;
        return;
    }
    if (runEvent) {
        Command_Destroy(instance);
        return;
    }
    Command_CleanUpAndMark(instance);
}

void Command_CleanUpAndMark(CInstance* instance) {
    PerformEventOnInstance(instance, instance, EVENT_CLEANUP, 0);
    MarkDestroyed(instance);
}

void Instance_DestroyTarget(CInstance* self, CInstance* other, int32_t target, bool runEvent, bool immediate) {
    InstanceIterator it;
    InstanceIterator::Begin(&it, target, self, other, false);
    while (CInstance* instance = InstanceIterator::Current(&it)) {
        // Step first: the Destroy event may change what follows.
        InstanceIterator::Next(&it);
        // The iterator has already moved on, so the current instance can be destroyed without the
        // loop reading it again.
        if (IsInstance(instance)) Instance_Destroy(instance, runEvent, immediate);
    }
}

// ---------------------------------------------------------------------------
// Object change

void Command_ChangeInstance(CInstance* instance, int32_t object, bool runEvents) {
    if (!Object_Exists(object)) {
        RuntimeError_Printf("Asking to change into non-existing object: %d", object);
        return;
    }
    // Changing to the object it already has does nothing, even when events were asked for.
    if (IsInstance(instance) && object == instance->i_objectindex) return;
    if (!IsInstance(instance)) {
        RuntimeError_Printf("not an instance");
        return;
    }
    if (!runEvents) {
        instance->ChangeObject(object);
        return;
    }
    // When the change is made after destruction has begun, for instance from the Destroy event,
    // these two events are not run a second time.
    if (!(instance->m_Instflags & INSTANCE_DESTROY_PERFORMED)) {
        PerformEventOnInstance(instance, instance, EVENT_DESTROY, 0);
        PerformEventOnInstance(instance, instance, EVENT_CLEANUP, 0);
    }
    // Destroy and Clean Up run while the instance still has its old object, Pre-Create and Create
    // once it has the new one.
    instance->ChangeObject(object);
    PerformEventOnInstance(instance, instance, EVENT_PRECREATE, 0);
    PerformEventOnInstance(instance, instance, EVENT_CREATE, 0);
}

// ---------------------------------------------------------------------------
// Counting

int32_t Command_InstanceNumber(int32_t target) {
    if (!Run_Room) return 0;
    int32_t count = 0;
    // Target -3 counts the live instances in the room's active list, whatever their object.
    if (target == -3) {
        for (CInstance* i = Run_Room->m_active.m_pFirst; i; i = i->m_pNext) count += Instance_IsLive(i);
        return count;
    }
    // Targets from 100000 up are taken as instance ids, so the answer is 1 or 0; 99999 is still
    // looked up as an object.
    if (target > 99999) {
        const CInstance* instance = Instance_FindById(target);
        return instance && Instance_IsLive(instance) ? 1 : 0;
    }
    if (!Object_Exists(target)) return 0;
    // Instances flagged as changed are left out of this walk and counted from the changed list
    // below, so none counts twice. If the walk meets 4 live ones, 1 of them flagged, and the list
    // holds 2 of the target object, the count is 3 + 2 = 5.
    ObjectInstanceWalk walk;
    for (CInstance* i = ObjectInstances_First(target, &walk); i; i = ObjectInstances_Next(&walk))
        if (Instance_IsLive(i) && !(i->m_Instflags & INSTANCE_OBJECT_CHANGED)) ++count;
    for (int32_t n = 0; n < g_ChangedObjectInstances.m_count; ++n) {
        const CInstance* i = g_ChangedObjectInstances.m_items[n];
        // List entries may be null, hence the test before the flags are read.
        if (i && Instance_IsLive(i) && Instance_IsOfObject(i, target)) ++count;
    }
    for (int32_t n = 0; n < g_ActivationChangeInstances.m_count; ++n) {
        const CInstance* i = g_ActivationChangeInstances.m_items[n];
        // Of the instances with a pending activation change, only those still flagged as in the
        // deactivated list are added.
        if (i && (i->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST) && Instance_IsLive(i) && Instance_IsOfObject(i, target))
            ++count;
    }
    return count;
}
