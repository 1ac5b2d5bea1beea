// Reading and writing variables by slot: on an object, on a target value and
// on a target id, with the error messages of failed reads.
#include "Variable/Variable_BuiltIn.h"

#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "Room/Room_Instances.h"
#include "multiplayer/Rollback.h"

#include <cmath>
#include <cstring>

// Works out which object a read or write concerns, then carries it out there. Target values are
// reduced to an object or a numeric id, and ids to instances; reads end in
// Variable_GetValueDirect, except those of the global object and of noone. A read by object index
// takes the first live instance, while a write goes to every live one. Unchecked writes by id use
// WriteOwnCell, and the checked ones use Variable_SetValueDirect. Failed reads leave their cause
// in g_ArrayIndexError and g_VariableNotFound, which have to be cleared beforehand for
// ReportReadFailure to choose the right message.
CObjectBase* g_pCurrentVariableHolder = nullptr;
uint8_t g_VariableNotFound = 0;

namespace {

// Built-in getters and setters are called only for indexes below this.
constexpr int32_t kBuiltinSlotLimit = 10000;

// Restores the holder seen at construction, even when Variable_GetValueDirect has moved it to a
// prototype in between. Nested reads therefore give the outer read its holder back on every return
// path.
struct HolderScope {
    CObjectBase* saved;
    explicit HolderScope(CObjectBase* holder) : saved(g_pCurrentVariableHolder) { g_pCurrentVariableHolder = holder; }
    ~HolderScope() { g_pCurrentVariableHolder = saved; }
    HolderScope(const HolderScope&) = delete;
    HolderScope& operator=(const HolderScope&) = delete;
};

inline CObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<CObjectBase*>(instance); }
// The cast checks nothing, so the callers here test the object kind before they use it.
inline CInstance* AsInstance(CObjectBase* object) { return reinterpret_cast<CInstance*>(object); }
inline bool IsInstance(const CObjectBase* object) { return object->m_objectKind == OBJECT_KIND_INSTANCE; }

// A struct fails the test and uses its own cells even for a low slot. With 60 instance built-ins
// among 200 entries, slot 59 of an instance passes and slot 60, a global built-in, does not.
inline bool IsInstanceBuiltin(const CObjectBase* object, int32_t slot) {
    return slot >= 0 && slot < kBuiltinSlotLimit && slot < g_BuiltinVariableFirstGlobal &&
           slot < g_BuiltinVariableCount && IsInstance(object);
}

inline bool IsLive(const CInstance* instance) {
    return (Instance_GetFlags(instance) & INSTANCE_FLAGS_NOT_LIVE) == 0;
}
// Lookups by instance id refuse just these two flags, whereas walks over lists use IsLive and its
// wider-purpose mask. Keep the two tests apart when changing either.
inline bool IsGone(const CInstance* instance) {
    return (Instance_GetFlags(instance) & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_PENDING_DESTROY)) != 0;
}

inline bool IsPropertyObject(const RValue* value) {
    return KindOf(*value) == KIND_OBJECT && value->pObj && value->pObj->m_objectKind == OBJECT_KIND_PROPERTY;
}

// The old value is released first, then the payload is zeroed so that no stale pointer stays
// behind the unset kind.
inline void SetUnset(RValue* value) {
    RValue_Free(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = KIND_UNSET;
}

// The first live instance of an object's own list.
CInstance* FirstLiveOfObject(int32_t objectIndex) {
    ObjectInstanceWalk walk;
    for (CInstance* instance = ObjectInstances_First(objectIndex, &walk); instance;
         instance = ObjectInstances_Next(&walk))
        if (IsLive(instance)) return instance;
    return nullptr;
}

// The first live instance of a run-loop list that belongs to the object or a descendant.
CInstance* FirstLiveMatching(const InstanceList& list, int32_t objectIndex) {
    for (int32_t i = 0; i < list.m_count; ++i) {
        CInstance* instance = list.m_items[i];
        // These lists mix instances of different objects and may have null entries, so each item
        // is checked for all three conditions.
        if (instance && IsLive(instance) && Instance_IsOfObject(instance, objectIndex)) return instance;
    }
    return nullptr;
}

// The instance a read by object index reads: the object's own list first,
// then the instances that changed object, then those being activated.
CInstance* FirstOfObjectForRead(int32_t objectIndex) {
    // The first hit ends the search, so an instance in a later list is read only when the earlier
    // ones have no live match.
    if (CInstance* instance = FirstLiveOfObject(objectIndex)) return instance;
    if (CInstance* instance = FirstLiveMatching(g_ChangedObjectInstances, objectIndex)) return instance;
    return FirstLiveMatching(g_ActivationChangeInstances, objectIndex);
}

CInstance* FirstLiveInRoom() {
    for (CInstance* instance = Room_FirstActiveInstance(); instance; instance = Room_NextActiveInstance(instance))
        if (IsLive(instance)) return instance;
    return nullptr;
}

// Calls write for every live instance of the object's list and then every
// live matching instance of the given run-loop lists; answers how many.
template <class Write>
int32_t ForEachOfObject(int32_t objectIndex, bool activationList, Write write) {
    int32_t count = 0;
    ObjectInstanceWalk walk;
    for (CInstance* instance = ObjectInstances_First(objectIndex, &walk); instance;
         instance = ObjectInstances_Next(&walk)) {
        if (!IsLive(instance)) continue;
        write(instance);
        ++count;
    }
    // A null second entry leaves out the activation list: Variable_SetOnId passes false and
    // Variable_SetOnIdChecked passes true.
    const InstanceList* lists[2] = {&g_ChangedObjectInstances, activationList ? &g_ActivationChangeInstances : nullptr};
    for (const InstanceList* list : lists) {
        if (!list) continue;
        // m_count is read again on each round, so entries that a write appends to the list are
        // visited too.
        for (int32_t i = 0; i < list->m_count; ++i) {
            CInstance* instance = list->m_items[i];
            if (!instance || !IsLive(instance) || !Instance_IsOfObject(instance, objectIndex)) continue;
            write(instance);
            ++count;
        }
    }
    return count;
}

// The target a failed read of an object names: its object index for an
// instance, -1 for a struct.
inline int32_t TargetOf(const CObjectBase* object) {
    return IsInstance(object) ? Instance_GetObjectIndex(AsInstance(const_cast<CObjectBase*>(object))) : -1;
}

// Raises the message that fits why a read failed: an element index out of
// range, no instance for the target, else the read itself. `object` is the
// struct or instance read, null for a numeric target.
void ReportReadFailure(int32_t target, const CObjectBase* object, int32_t slot, int32_t arrayIndex) {
    if (object) target = TargetOf(object);
    // An index error is tested first because it is the most specific cause, and its mark is
    // cleared so that it is reported once. With index 5, length 3, target 7 and slot 100002 the
    // text ends in "[5] out of range [3] - 7.100002(100002,5)".
    if (g_ArrayIndexError.m_set) {
        g_ArrayIndexError.m_set = 0;
        RuntimeError_Printf("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", g_ArrayIndexError.m_index,
                            g_ArrayIndexError.m_length, target, slot, slot, arrayIndex);
    } else if (g_VariableNotFound) {
        RuntimeError_Printf("Unable to find any instance for object index '%d' name '%s'", target,
                            Object_GetName(target));
    } else if (object) {
        RuntimeError_Printf("Unable to get variable %s from object %p\n", Variable_GetName(0, slot),
                            static_cast<const void*>(object));
    } else {
        // Self (-1) is named by the id of the interpreter frame's self instance.
        if (target == -1)
            if (CInstance* self = VM_GetCurrentSelf(); self && IsInstance(AsObject(self))) target = Instance_GetId(self);
        // A struct as self has no id and stays -1. A whole-value read prints ARRAY_INDEX_WHOLE as
        // a signed number, for example "Variable Get -5 (100002, -2147483648)".
        RuntimeError_Printf("Variable Get %d (%d, %d)", target, slot, arrayIndex);
    }
}

// The id a target value stands for (objects are handled by the callers).
int32_t IdOf(const RValue* target) {
    // A fractional number loses its fraction, so 100001.5 designates instance 100001. Integers and
    // references give their 32-bit member directly, and other kinds go through the general
    // conversion.
    switch (KindOf(*target)) {
    case KIND_NUMBER:
        return Real_TruncateToInt32(target->val);
    case KIND_INT32:
    case KIND_REF:
        return target->v32;
    default:
        return RValue_ToInt32(target);
    }
}

// Needed before a read whose failure will be reported; otherwise ReportReadFailure could blame the
// read for an earlier error.
inline void ClearReadFlags() {
    g_ArrayIndexError.m_set = 0;
    g_VariableNotFound = 0;
}

// Writes an instance's own cell directly (no setter, no property).
void WriteOwnCell(CInstance* instance, int32_t slot, int32_t arrayIndex, const RValue* value) {
    CObjectBase* object = AsObject(instance);
    GCContextScope context(object);
    // GetOwnVar creates the cell when it is absent, so no prototype is consulted and the instance
    // always ends up with its own value.
    RValue* cell = object->GetOwnVar(slot);
    // A property object held in the cell is replaced, not called.
    if (IsPropertyObject(cell)) {
        // This must come before the store, because RValue_ArraySet is given the cell itself and
        // would find the property object in it.
        RValue_Free(cell);
        RValue_SetUndefined(cell);
    }
    RValue_ArraySet(cell, value, object, arrayIndex);
}

}  // namespace

// ---------------------------------------------------------------------------
// On an object

bool Variable_GetValueDirect(CObjectBase* object, int32_t slot, int32_t arrayIndex, RValue* out, bool create,
                             bool extra) {
    // The getter receives out as the caller left it; unlike Variable_BuiltIn_Get, nothing is reset
    // first. The holder is not changed on this path either.
    if (IsInstanceBuiltin(object, slot)) {
        PFUNC_BuiltInVarGet getter = g_BuiltinVariables[slot].m_getter;
        return getter ? getter(AsInstance(object), arrayIndex, out) : false;
    }
    HolderScope holder(object);
    RValue* cell = object->FindOwnVar(slot);
    if (!cell) {
        // Up the prototype chain; an object without one looks in the static
        // struct of the code the interpreter runs.
        CObjectBase* level = object->m_prototype ? object->m_prototype : VM_GetCurrentStatic();
        // The first level that has a cell wins, even if that cell is unset. A static struct used
        // as the starting level has its own prototypes searched as well.
        for (; level; level = level->m_prototype) {
            cell = level->FindOwnVar(slot);
            if (cell) {
                // An array created or cloned by the read belongs to the object that owns the cell,
                // which is now this level and not the object asked.
                g_pCurrentVariableHolder = level;
                break;
            }
        }
    }
    if (!cell) {
        if (!create) {
            SetUnset(out);
            return false;
        }
        // Reached only when no level had the slot. The new array goes into the object's own cell,
        // so prototypes are left unchanged.
        cell = object->GetOwnVar(slot);
        RValue_Free(cell);
        RValueArray* array = RValueArray_Create();
        cell->pArray = array;
        cell->flags = 0;
        cell->kind = KIND_ARRAY;
        // The collector is told once the cell refers to the array, so that it sees the new link
        // from the object.
        GC_WriteBarrier(object, array->m_pHolder);
    }
    return RValue_ArrayGet(out, cell, object, arrayIndex, create, extra);
}

// A write refused by the rollback check answers true: it counts as dealt with, and callers raise
// no error for it. That check comes before the built-in branch, so built-in variables are covered
// too.
bool Variable_SetValueDirect(CObjectBase* object, int32_t slot, int32_t arrayIndex, const RValue* value) {
    // While a rollback game is on, managed instances guard their variables.
    if (g_RollbackWriteChecks && IsInstance(object) && Rollback_RefuseWrite(AsInstance(object), slot, value)) return true;
    if (IsInstanceBuiltin(object, slot)) {
        const BuiltinVarEntry& entry = g_BuiltinVariables[slot];
        if (entry.m_canSet) return entry.m_setter(AsInstance(object), arrayIndex, const_cast<RValue*>(value));
        // The write stops here; the value is not stored in an ordinary cell under the same slot.
        RuntimeError_Printf("unable to set built in variable %s\n", entry.m_name);
        return false;
    }
    if (arrayIndex == ARRAY_INDEX_WHOLE && !KindIsOwning(value->kind)) {
        // A value holding no reference stored whole into a member the object
        // has that is no property: the assignment is all the work there is,
        // with no reference for the collector to see.
        RValue* cell = object->FindOwnVar(slot);
        // An absent cell or a property object falls through to the full path, the first to be
        // created and the second to be written through.
        if (cell && !IsPropertyObject(cell)) {
            RValue_Assign(cell, value);
            return true;
        }
    }
    GCContextScope context(object);
    RValue* cell = object->FindOwnVar(slot);
    if (!cell) {
        // Only a property object is taken from the prototype. If the prototype holds a plain 1 and
        // 5 is written, the object gets its own cell with 5 and the prototype keeps 1.
        RValue* inherited = object->m_prototype ? object->m_prototype->FindOwnVar(slot) : nullptr;
        cell = inherited && IsPropertyObject(inherited) ? inherited : object->GetOwnVar(slot);
    }
    RValue_ArraySet(cell, value, object, arrayIndex);
    return true;
}

// ---------------------------------------------------------------------------
// Reads on targets

bool Variable_GetOnTarget(const RValue* target, int32_t slot, int32_t arrayIndex, RValue* out, bool create,
                          bool extra) {
    if (KindOf(*target) != KIND_OBJECT) return Variable_GetOnId(IdOf(target), slot, arrayIndex, out, create, extra);
    ClearReadFlags();
    CObjectBase* object = target->pObj;
    if (!object) {
        RuntimeError_Printf("Unable to get variable %s from object %p\n", Variable_GetName(0, slot),
                            static_cast<const void*>(object));
        return false;
    }
    if (Variable_GetValueDirect(object, slot, arrayIndex, out, create, extra)) return true;
    // The -1 is a filler: ReportReadFailure replaces the target whenever it is given an object.
    ReportReadFailure(-1, object, slot, arrayIndex);
    return false;
}

bool Variable_GetOnId(int32_t id, int32_t slot, int32_t arrayIndex, RValue* out, bool create, bool extra) {
    // Cleared here as well as in Variable_GetOnTarget, since callers may come straight in with an
    // id. Variable_GetOnObject relies on this when reached from below.
    ClearReadFlags();
    if (id >= VARIABLE_SLOT_USER) {
        // A missing or dying instance reads as nothing, without a message.
        CInstance* instance = Instance_FindById(id);
        // Answers true with out untouched, so the caller must have put a valid value there
        // beforehand.
        if (!instance || IsGone(instance)) return true;
        if (Variable_GetValueDirect(AsObject(instance), slot, arrayIndex, out, create, extra)) return true;
        ReportReadFailure(id, nullptr, slot, arrayIndex);
        return false;
    }
    if (id >= 0) return Variable_GetOnObject(id, slot, arrayIndex, out, create, extra);
    switch (id) {
    case -5:
        if (Variable_Global_Get(slot, arrayIndex, out, create)) return true;
        break;
    // Reading from noone succeeds with undefined, whatever the slot.
    case -4:
        RValue_Free(out);
        RValue_SetUndefined(out);
        return true;
    case -3: {
        // Without a current room the read fails silently, whereas a room with no live instance
        // goes on to the message below.
        if (!Room_HasCurrent()) return false;
        if (CInstance* instance = FirstLiveInRoom())
            return Variable_GetValueDirect(AsObject(instance), slot, arrayIndex, out, create, extra);
        break;
    }
    // Self (-1) and other (-2) are not resolved here and end in the error.
    // Variable_GetOnTargetSelfOther is the routine that is given those two instances.
    default:
        break;
    }
    ReportReadFailure(id, nullptr, slot, arrayIndex);
    return false;
}

bool Variable_GetOnObject(int32_t objectIndex, int32_t slot, int32_t arrayIndex, RValue* out, bool create,
                          bool extra) {
    CInstance* instance = FirstOfObjectForRead(objectIndex);
    // An object without instances reads as nothing.
    if (!instance) return true;
    if (Variable_GetValueDirect(AsObject(instance), slot, arrayIndex, out, create, extra)) return true;
    ReportReadFailure(objectIndex, nullptr, slot, arrayIndex);
    return false;
}

bool Variable_GetOnObjectChecked(int32_t objectIndex, int32_t slot, int32_t arrayIndex, RValue* out, bool create,
                                 bool extra) {
    CInstance* instance = FirstOfObjectForRead(objectIndex);
    if (!instance) {
        // The flag is set here but not cleared on entry, so a caller that tests it has to start
        // from zero. A false answer with the flag still zero means an instance was found but the
        // read on it failed.
        g_VariableNotFound = 1;
        return false;
    }
    return Variable_GetValueDirect(AsObject(instance), slot, arrayIndex, out, create, extra);
}

bool Variable_GetOnInstanceRef(int32_t id, int32_t slot, int32_t arrayIndex, RValue* out, bool create, bool extra) {
    g_VariableNotFound = 0;
    CInstance* instance = nullptr;
    if (id == -3) {
        instance = FirstLiveInRoom();
    } else if (id >= VARIABLE_SLOT_USER) {
        instance = Instance_FindById(id);
        if (instance && IsGone(instance)) instance = nullptr;
    } else if (id >= 0) {
        return Variable_GetOnObjectChecked(id, slot, arrayIndex, out, create, extra);
    }
    // Besides a failed lookup, the negative ids with no branch above (-1, -2, -4 and -5) arrive
    // here with a null instance and count as not found.
    if (!instance) {
        g_VariableNotFound = 1;
        return false;
    }
    return Variable_GetValueDirect(AsObject(instance), slot, arrayIndex, out, create, extra);
}

bool Variable_GetOnTargetSelfOther(const RValue* target, int32_t slot, int32_t arrayIndex, RValue* out,
                                   CInstance* self, CInstance* other) {
    uint32_t kind = KindOf(*target);
    if (kind == KIND_OBJECT)
        return target->pObj && Variable_GetValueDirect(target->pObj, slot, arrayIndex, out, false, false);
    // Strings, undefined and other kinds that cannot be an id fail without a message.
    if (!KindIsNumeric(kind) && kind != KIND_REF) return false;
    int32_t id = RValue_ToInt32(target);
    // Any other id leaves this null and is passed on unchanged. A null self or other also keeps
    // its -1 or -2, which is then reported as not found.
    CInstance* designated = id == -1 ? self : id == -2 ? other : nullptr;
    if (designated) {
        // A struct self (a struct's method) is read directly: it has no id.
        if (!IsInstance(AsObject(designated)))
            return Variable_GetValueDirect(AsObject(designated), slot, arrayIndex, out, false, false);
        // Going back through the id makes a self that is being destroyed fail like any other gone
        // instance.
        id = Instance_GetId(designated);
    }
    if (Variable_GetOnInstanceRef(id, slot, arrayIndex, out, false, false)) return true;
    ReportReadFailure(id, nullptr, slot, arrayIndex);
    return false;
}

// ---------------------------------------------------------------------------
// Writes on targets

bool Variable_SetOnTarget(const RValue* target, int32_t slot, int32_t arrayIndex, const RValue* value) {
    // An object target gets setters and properties through Variable_SetValueDirect, while a
    // numeric one ends in WriteOwnCell, which uses neither.
    if (KindOf(*target) == KIND_OBJECT)
        return target->pObj && Variable_SetValueDirect(target->pObj, slot, arrayIndex, value);
    return Variable_SetOnId(RValue_ToInt32(target), slot, arrayIndex, value);
}

bool Variable_SetOnId(int32_t id, int32_t slot, int32_t arrayIndex, const RValue* value) {
    if (id == -3) {
        for (CInstance* instance = Room_FirstActiveInstance(); instance; instance = Room_NextActiveInstance(instance))
            if (IsLive(instance)) WriteOwnCell(instance, slot, arrayIndex, value);
        return true;
    }
    // Self, other, noone and the global object are all refused here without a message.
    if (id < 0) return false;
    if (id >= VARIABLE_SLOT_USER) {
        CInstance* instance = Instance_FindById(id);
        if (instance && !IsGone(instance)) WriteOwnCell(instance, slot, arrayIndex, value);
        // A missing or dying instance is skipped silently and still counts as success.
        return true;
    }
    ForEachOfObject(id, false, [&](CInstance* instance) { WriteOwnCell(instance, slot, arrayIndex, value); });
    return true;
}

bool Variable_SetOnTargetChecked(const RValue* target, int32_t slot, int32_t arrayIndex, const RValue* value) {
    uint32_t kind = KindOf(*target);
    // A null object fails quietly, before anything is dereferenced.
    if (kind == KIND_OBJECT) return target->pObj && Variable_SetValueDirect(target->pObj, slot, arrayIndex, value);
    if (KindIsNumeric(kind) || kind == KIND_REF)
        return Variable_SetOnIdChecked(RValue_ToInt32(target), slot, arrayIndex, value);
    return false;
}

bool Variable_SetOnIdChecked(int32_t id, int32_t slot, int32_t arrayIndex, const RValue* value) {
    bool result = false;
    auto write = [&](CInstance* instance) {
        // Each write overwrites the result, so the answer is that of the last instance: three
        // writes giving true, true, false answer false.
        result = Variable_SetValueDirect(AsObject(instance), slot, arrayIndex, value);
    };
    if (id == -3) {
        if (!Room_HasCurrent()) return false;
        int32_t written = 0;
        for (CInstance* instance = Room_FirstActiveInstance(); instance; instance = Room_NextActiveInstance(instance)) {
            if (!IsLive(instance)) continue;
            write(instance);
            ++written;
        }
        // The count is kept apart from the result because a write can fail on an instance that was
        // found, and that is not a missing target.
        if (written == 0) RuntimeError_Printf("Unable to find any instance for object index '%d'", id);
        return result;
    }
    if (id < 0) return false;
    if (id >= VARIABLE_SLOT_USER) {
        CInstance* instance = Instance_FindById(id);
        // An unknown id raises the error, while an instance that is still found but already going
        // is skipped quietly and answers false.
        if (!instance) {
            RuntimeError_Printf("Unable to find any instance for object index '%d'", id);
            return false;
        }
        if (!IsGone(instance)) write(instance);
        return result;
    }
    // Object_Exists is asked first so that an unknown index prints "(null)" instead of being
    // looked up by name.
    if (ForEachOfObject(id, true, write) == 0)
        RuntimeError_Printf("Unable to find any instance for object index '%d' name '%s'", id,
                            Object_Exists(id) ? Object_GetName(id) : "(null)");
    return result;
}

CInstance* Instance_FindByIdOrObject(int32_t id) {
    if (id <= 99999 && Object_Exists(id)) {
        // The other two lists count only when the object's own list has a live instance. A later
        // hit then replaces an earlier one, so the activation list has the last word, unlike in
        // FirstOfObjectForRead.
        if (CInstance* instance = FirstLiveOfObject(id)) {
            if (CInstance* changed = FirstLiveMatching(g_ChangedObjectInstances, id)) instance = changed;
            if (CInstance* activated = FirstLiveMatching(g_ActivationChangeInstances, id)) instance = activated;
            return instance;
        }
    }
    // Also reached by an object index with no live instance, which is then tried as an instance id
    // before the error is raised.
    if (id >= 0)
        if (CInstance* instance = Instance_FindById(id)) return instance;
    RuntimeError_Printf("Unable to find any instance for object index '%d' name '%s'", id,
                        Object_Exists(id) ? Object_GetName(id) : "(null)");
    return nullptr;
}

const char* Variable_TargetTypeName(int32_t id, CInstance* self, CInstance* other) {
    static const char kScriptPrefix[] = "zkc_Script_";
    InstanceIterator iterator;
    InstanceIterator::Begin(&iterator, id, self, other, false);
    // Only the first instance the iterator yields is looked at, even when the id designates many.
    if (CObjectBase* object = AsObject(InstanceIterator::Current(&iterator))) {
        switch (object->m_objectKind) {
        case OBJECT_KIND_METHOD:
            return "function";
        case OBJECT_KIND_ACCESSOR:
            return "accessor";
        case OBJECT_KIND_INSTANCE: {
            int32_t objectIndex = Instance_GetObjectIndex(AsInstance(object));
            // An instance whose object index is unknown leaves the switch and gets the fallback
            // name.
            if (Object_Exists(objectIndex)) return Object_GetName(objectIndex);
            break;
        }
        default:
            if (const char* name = object->m_class) {
                // sizeof counts the terminating zero, hence the minus 1: 11 characters are
                // compared and skipped, so "zkc_Script_Vec" gives "Vec". The result points into
                // the class name and must not be freed.
                if (std::strncmp(name, kScriptPrefix, sizeof kScriptPrefix - 1) == 0)
                    return name + sizeof kScriptPrefix - 1;
                // Just the first 12 characters are compared, so whatever follows this prefix is
                // ignored.
                if (std::strncmp(name, "___struct___", 12) == 0) return "struct";
                return name;
            }
            break;
        }
    }
    // Nothing designated, an unknown object index and a null class name all end here. Success does
    // not clear the flag.
    g_VariableNotFound = 1;
    return "<unknown_object>";
}
