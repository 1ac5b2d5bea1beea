// Variables by name, struct inspection and editing, member iteration and
// static structs.
#include "Function/Function_MiscVariable.h"

#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecCall.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "Code/Code_MainArray.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "Instance/Instance_ObjectPool.h"
#include "Instance/ScriptObject.h"
#include "Base/GameFile.h"
#include "Variable/Variable_BuiltIn.h"
#include "Base/Function_Result.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns a name into a slot number and a target argument into an object, then reads or writes that
// slot. TargetObject resolves the target; ReadSlot and WriteSlot resolve the name, trying built-in
// variables before user slots. The getters by name start from an unset value and turn what is
// still unset into undefined before the script sees it. g_BuiltinVariableFirstGlobal splits the
// built-ins reachable on the global object from the lower ones. Code that lists members walks the
// hash map m_members, where a hash of 0 marks an empty cell.
inline bool IsInstance(const CObjectBase* object) { return object->m_objectKind == OBJECT_KIND_INSTANCE; }
inline CInstance* AsInstance(CObjectBase* object) { return reinterpret_cast<CInstance*>(object); }
inline CObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<CObjectBase*>(instance); }

// Releases what the result held before overwriting it, so a built-in can store false first and
// true later in the same result. The truth value is kept as a double, 1.0 or 0.0, under the bool
// kind.
inline void SetBool(RValue& result, bool value) {
    RValue_Free(&result);
    result.val = value ? 1.0 : 0.0;
    result.flags = 0;
    result.kind = KIND_BOOL;
}
// Unset is the marker for "nothing was read": a getter puts it in the result first, and a read
// that finds nothing leaves it there for UnsetToUndefined to replace.
inline void SetUnset(RValue* value) {
    RValue_Free(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = KIND_UNSET;
}
inline void UnsetToUndefined(RValue& result) {
    if (KindOf(result) == KIND_UNSET) RValue_SetUndefined(&result);
}

// The object a target argument designates: a struct or instance value
// itself, else the first instance the id designates (deactivated ones
// excluded); null for nothing.
CObjectBase* TargetObject(CInstance* self, CInstance* other, const RValue* target, int argc, RValue* args,
                          int index) {
    // A struct value is taken as it is, even with a null pointer, so callers must test the answer
    // for null before using it.
    if (KindOf(*target) == KIND_OBJECT) return target->pObj;
    // The id is read from the argument list by index, not from target, so index must be the
    // position target came from.
    int32_t id = QBGetInt32(argc, args, index);
    return AsObject(Instance_ResolveTarget(self, other, id));
}

// The slot of a name for reading: a built-in variable index, else a user
// slot that exists, else -1.
int32_t ReadSlot(const char* name) {
    // Looking up without adding means that asking about an unknown name does not make a new user
    // slot for it.
    int32_t slot = Variable_BuiltIn_Find(name);
    return slot >= 0 ? slot : Variable_FindSlot(nullptr, name);
}
// The slot of a name for writing: new names become user slots.
int32_t WriteSlot(const char* name) {
    // The built-in lookup comes first so that a write to a built-in's name reaches the built-in
    // instead of creating a user slot of the same name.
    int32_t slot = Variable_BuiltIn_Find(name);
    return slot >= 0 ? slot : Variable_GetOrAddSlot(nullptr, name);
}

// The exists test on one object.
bool ExistsOn(CObjectBase* object, const char* name) {
    int32_t slot = ReadSlot(name);
    // A name that has no slot was never given to a variable, so no object can hold it and the
    // search can stop here.
    if (slot < 0 || !object) return false;
    if (IsInstance(object)) {
        RValue value;
        value.v64 = 0;
        value.flags = 0;
        value.kind = KIND_UNSET;
        bool read = Variable_GetValueDirect(object, slot, ARRAY_INDEX_WHOLE, &value, false, false);
        // Both tests are needed: a read can succeed and still deliver a cell that was never given
        // a value, and such a variable does not exist for the script.
        bool set = read && KindOf(value) != KIND_UNSET;
        RValue_Free(&value);
        return set;
    }
    // The walk follows the prototype chain, so a member found only on a struct's static struct
    // also counts as existing. The chain must end in null; F_StaticSet refuses links that would
    // close it into a loop.
    for (CObjectBase* level = object; level; level = level->m_prototype) {
        if (level->m_slots) return true;
        if (level->FindOwnVar(slot)) return true;
    }
    return false;
}

// The name checks of the set built-ins; the write goes on after them.
void CheckSetName(const char* name, const char* emptyMessage) {
    if (!name || name[0] == '\0')
        RuntimeError_Printf("%s", emptyMessage);
    else if (name[0] == '@' && name[1] == '@')
        RuntimeError_Printf("illegal to use internal names (names that start with @@)");
}

// The shared body of variable_struct_set_pre and _post: writes the value
// and, when old is given, leaves the value before the write there (an unset
// cell's value as it is). The global object and the slots up to the first
// global index go through the variable access, other members through the
// object's own cell.
void SetAndKeepOld(CObjectBase* object, int32_t slot, const RValue* value, RValue* old) {
    if (object == g_pGlobal || slot <= g_BuiltinVariableFirstGlobal) {
        // The old value has to be read before the write on the next line, which replaces it.
        if (old) Variable_GetValueDirect(object, slot, ARRAY_INDEX_WHOLE, old, false, false);
        Variable_SetValueDirect(object, slot, ARRAY_INDEX_WHOLE, value);
        return;
    }
    GCContextScope context(object);
    // GetOwnVar is used without a null test because it is expected to supply a cell for a member
    // that is new as well. FindOwnVar, used in ExistsOn, is the lookup that may find nothing.
    RValue* cell = object->GetOwnVar(slot);
    if (old) {
        // RValue_Copy does not release its destination (it is also used on fresh, uninitialised
        // values), so the old content must be freed first.
        RValue_Free(old);
        RValue_Copy(old, cell);
    }
    RValue_ArraySet(cell, value, object, ARRAY_INDEX_WHOLE);
}

}  // namespace

// ---------------------------------------------------------------------------
// The global object

void F_VariableGlobalExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // False is stored up front, so the early return for an unknown name or a missing global object
    // already has its answer.
    SetBool(result, false);
    int32_t slot = ReadSlot(QBGetString(argc, args, 0));
    if (slot < 0 || !g_pGlobal) return;
    RValue value;
    value.v64 = 0;
    value.flags = 0;
    value.kind = KIND_UNSET;
    bool read = Variable_GetValueDirect(g_pGlobal, slot, ARRAY_INDEX_WHOLE, &value, false, false);
    // The kind is tested before the value is freed on the next line, and the free is needed
    // because the read may have delivered a string or array.
    SetBool(result, read && KindOf(value) != KIND_UNSET);
    RValue_Free(&value);
}

void F_VariableGlobalGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetUnset(&result);
    const char* name = QBGetString(argc, args, 0);
    int32_t slot = Variable_BuiltIn_Find(name);
    // Built-ins below the first global index do not belong to the global object, so they read as
    // undefined. If that index were 100, slot 99 would give undefined while slot 100 would be read
    // from g_pGlobal.
    if (slot >= 0 && slot < g_BuiltinVariableFirstGlobal) {
        RValue_SetUndefined(&result);
        return;
    }
    if (slot < 0) slot = Variable_FindSlot(nullptr, name);
    if (g_pGlobal) Variable_GetValueDirect(g_pGlobal, slot, ARRAY_INDEX_WHOLE, &result, false, false);
    UnsetToUndefined(result);
}

// A name that is no built-in becomes a user slot on the global object, created on demand. A
// built-in at or above the first global index is written directly, and a lower one is ignored
// without an error.
void F_VariableGlobalSet(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    const RValue* value = QBGetArgument(argc, args, 1);
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin < 0) {
        Variable_Global_Set(Variable_GetOrAddSlot(nullptr, name), ARRAY_INDEX_WHOLE, value);
    } else if (builtin >= g_BuiltinVariableFirstGlobal && g_pGlobal) {
        Variable_SetValueDirect(g_pGlobal, builtin, ARRAY_INDEX_WHOLE, value);
    }
}

// ---------------------------------------------------------------------------
// Instances and structs

void F_VariableInstanceExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    SetBool(result, false);
    const RValue* target = QBGetArgument(argc, args, 0);
    const char* name = QBGetString(argc, args, 1);
    if (KindOf(*target) == KIND_OBJECT) {
        SetBool(result, ExistsOn(target->pObj, name));
        return;
    }
    // An id can designate several instances, for example an object index. The answer is true as
    // soon as one live instance has the variable, so with three instances of which only the second
    // has it, the third is not looked at.
    InstanceIterator walk;
    InstanceIterator::Begin(&walk, QBGetInt32(argc, args, 0), self, other, false);
    for (CInstance* instance = InstanceIterator::Current(&walk); instance;
         InstanceIterator::Next(&walk), instance = InstanceIterator::Current(&walk)) {
        CObjectBase* object = AsObject(instance);
        // Instances flagged as not live are passed over, so a variable that only such an instance
        // has does not count.
        if (IsInstance(object) && (Instance_GetFlags(instance) & INSTANCE_FLAGS_NOT_LIVE)) continue;
        if (ExistsOn(object, name)) {
            SetBool(result, true);
            return;
        }
    }
}

// When the target resolves to nothing, the read is skipped and the unset marker becomes undefined,
// so a missing target gives no error here.
void F_VariableInstanceGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    SetUnset(&result);
    CObjectBase* object = TargetObject(self, other, QBGetArgument(argc, args, 0), argc, args, 0);
    if (object) {
        int32_t slot = ReadSlot(QBGetString(argc, args, 1));
        Variable_GetValueDirect(object, slot, ARRAY_INDEX_WHOLE, &result, false, false);
    }
    UnsetToUndefined(result);
}

void variable_struct_set_Direct(CInstance* self, CInstance* other, const RValue* target, const RValue* name,
                                const RValue* value) {
    // These are plain copies that take no reference of their own, so they are not freed
    // afterwards; the caller keeps ownership of the three values. Only the local result is
    // released.
    RValue args[3] = {*target, *name, *value};
    RValue result;
    RValue_SetUndefined(&result);
    F_VariableInstanceSet(result, self, other, 3, args);
    RValue_Free(&result);
}

void F_VariableInstanceSet(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 1);
    CheckSetName(name, "variable_struct_set: illegal to use empty names");
    CObjectBase* object = TargetObject(self, other, QBGetArgument(argc, args, 0), argc, args, 0);
    if (!object) return;
    // WriteSlot runs only after the target is known, so a call on a missing target does not add a
    // new name.
    Variable_SetValueDirect(object, WriteSlot(name), ARRAY_INDEX_WHOLE, QBGetArgument(argc, args, 2));
}

// Gives back the value from before the write, as a post-increment needs: with the member at 5 and
// 6 being written, the result is 5. Without a target the result is left untouched.
void F_VariableStructSetPost(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 1);
    CheckSetName(name, "variable_struct_set: illegal to use empty names");
    CObjectBase* object = TargetObject(self, other, QBGetArgument(argc, args, 0), argc, args, 0);
    if (!object) return;
    SetAndKeepOld(object, WriteSlot(name), QBGetArgument(argc, args, 2), &result);
}

// Gives back the value just written, as a pre-increment needs: with the member at 5 and 6 being
// written, the result is 6. No old value is asked for, so SetAndKeepOld gets null.
void F_VariableStructSetPre(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 1);
    CheckSetName(name, "illegal to use empty names");
    CObjectBase* object = TargetObject(self, other, QBGetArgument(argc, args, 0), argc, args, 0);
    if (!object) return;
    const RValue* value = QBGetArgument(argc, args, 2);
    SetAndKeepOld(object, WriteSlot(name), value, nullptr);
    RValue_Assign(&result, value);
}

void F_VariableInstanceNamesCount(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    CObjectBase* object = TargetObject(self, other, QBGetArgument(argc, args, 0), argc, args, 0);
    // The three cases stay apart: -1 for no object, 0 for an object that has no member map yet,
    // otherwise the number of used cells in the map.
    Result_SetReal(result, !object ? -1.0 : object->m_members ? object->m_members->m_numUsed : 0);
}

void F_VariableInstanceGetNames(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    CObjectBase* object = TargetObject(self, other, QBGetArgument(argc, args, 0), argc, args, 0);
    std::vector<const char*> names;
    if (object && object->m_members) {
        const ObjectMemberMap* map = object->m_members;
        // The loop runs over the table's capacity, not its member count, because used cells lie
        // scattered between empty ones. The names therefore come out in table order, which need
        // not be the order in which members were added.
        for (int32_t i = 0; i < map->m_curSize; ++i) {
            const ObjectMemberMap::Element& element = map->m_elements[i];
            if (element.hash == 0) continue;
            const char* name = Variable_GetName(0, static_cast<int32_t>(element.k));
            // Names that begin with "<u" are left out of the list, while
            // F_VariableInstanceNamesCount counts used cells without looking at names, so the list
            // can be shorter than that count.
            if (name && name[0] == '<' && name[1] == 'u') continue;
            names.push_back(name);
        }
    }
    // The names are gathered first because the array is created at its final size. A missing
    // target or an object without members gives an empty array.
    RValueArray* array = Array_New(static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) RValue_InitString(&array->m_pArray[i], names[i]);
    Array_SetResult(result, array);
}

void F_VariableStructRemove(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    CObjectBase* object = TargetObject(self, other, QBGetArgument(argc, args, 0), argc, args, 0);
    if (!object) return;
    const char* name = QBGetString(argc, args, 1);
    int32_t builtin = Variable_BuiltIn_Find(name);
    int32_t slot = builtin >= 0 ? builtin : Variable_FindSlot(nullptr, name);
    if (slot < 0 || !object->m_members) return;
    // A member with a built-in's name can sit under either of two slots: WriteSlot picks the
    // built-in index, but a hash from F_VariableGetHash is a user slot. The built-in slot is tried
    // first, and the user slot only if nothing was removed there.
    if (ObjectBase_RemoveOwnVar(object, slot) || builtin < 0) return;
    int32_t user = Variable_FindSlot(nullptr, name);
    if (user >= 0) ObjectBase_RemoveOwnVar(object, user);
}

// The hash is simply the user slot number, and a name seen for the first time gets a slot here.
// Built-in names are not looked up, so they get a user slot too. "@@Dispose@@" answers -1 and adds
// nothing.
void F_VariableGetHash(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    Result_SetReal(result, std::strcmp(name, "@@Dispose@@") == 0 ? -1 : Variable_GetOrAddSlot(nullptr, name));
}

void F_StructGetFromHash(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValue_SetUndefined(&result);
    int32_t slot = QBGetInt32(argc, args, 1);
    CObjectBase* object = TargetObject(self, other, QBGetArgument(argc, args, 0), argc, args, 0);
    if (!object) return;
    RValue value;
    value.v64 = 0;
    value.flags = 0;
    value.kind = KIND_UNSET;
    if (Variable_GetValueDirect(object, slot, ARRAY_INDEX_WHOLE, &value, false, false)) {
        RValue_Free(&result);
        // The plain assignment hands the value over to the result, so value must not be freed on
        // this path. The other branch frees it because nothing took it over.
        result = value;
    } else {
        RValue_Free(&value);
    }
}

// The slot number is used as given, so unlike the setters that take a name this one makes no check
// for empty or internal names.
void F_StructSetFromHash(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValue_SetUndefined(&result);
    int32_t slot = QBGetInt32(argc, args, 1);
    CObjectBase* object = TargetObject(self, other, QBGetArgument(argc, args, 0), argc, args, 0);
    if (object) Variable_SetValueDirect(object, slot, ARRAY_INDEX_WHOLE, QBGetArgument(argc, args, 2));
}

// ---------------------------------------------------------------------------
// Iteration and statics

void F_StructForeach(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValue_SetUndefined(&result);
    const RValue* target = QBGetArgument(argc, args, 0);
    if (target->kind != KIND_OBJECT) {
        RuntimeError_Printf("struct_foreach :: argument 0 should be of type struct");
        return;
    }
    RValue* method = QBGetMethod(argc, args, 1, self, other);
    CObjectBase* object = target->pObj;
    if (!method || !object) return;
    RValue callee = *method;
    // The map is read again after every call: the callback may change it.
    for (int32_t i = 0; object->m_members && i < object->m_members->m_curSize; ++i) {
        // The cell is copied out because the callback may grow or rebuild the table, which would
        // leave a reference into it dangling.
        const ObjectMemberMap::Element element = object->m_members->m_elements[i];
        if (element.hash == 0 || !element.v) continue;
        RValue callArgs[2];
        RValue_InitString(&callArgs[0], Variable_GetName(0, static_cast<int32_t>(element.k)));
        // The value is lent to the callback without a new reference, so Release frees only the
        // name string and the answer.
        callArgs[1] = *element.v;
        RValue* pointers[2] = {&callArgs[0], &callArgs[1]};
        RValue answer;
        RValue_SetUndefined(&answer);
        // A destructor does the freeing so that the name and the answer are released at the end of
        // each round, also when the call leaves by an exception.
        struct Release {
            RValue* name;
            RValue* answer;
            ~Release() {
                RValue_Free(name);
                RValue_Free(answer);
            }
        } release{&callArgs[0], &answer};
        CallMethodValue(self, other, &answer, 2, &callee, pointers);
    }
}

void F_StaticGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue* value = QBGetArgument(argc, args, 0);
    CObjectBase* statics = nullptr;
    if (KindOf(*value) == KIND_OBJECT && value->pObj && !IsInstance(value->pObj)) {
        CObjectBase* object = value->pObj;
        // A method object keeps its statics in m_static, whereas a struct's statics are its
        // prototype, so the class name decides which field to read.
        if (object->m_class && std::strcmp(object->m_class, "method") == 0)
            statics = static_cast<CMethodObject*>(object)->m_static;
        else
            statics = object->m_prototype;
    } else {
        // Other values, such as a script index, are converted to an integer and looked up as a
        // script.
        statics = Script_GetStatic(QBGetInt32(argc, args, 0));
    }
    RValue_Free(&result);
    if (statics) {
        result.pObj = statics;
        result.flags = 0;
        result.kind = KIND_OBJECT;
    } else {
        RValue_SetUndefined(&result);
    }
}

void F_StaticSet(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CObjectBase* object = QBGetStruct(argc, args, 0);
    CObjectBase* statics = QBGetStruct(argc, args, 1);
    if (!object) return;
    // Walks up from the new static struct looking for the object itself. If b already has a as its
    // prototype, static_set(a, b) visits b, then a, and is refused; otherwise walks such as the
    // one in ExistsOn would never end. Passing the same struct twice is refused as well.
    for (CObjectBase* level = statics; level; level = level->m_prototype) {
        if (level == object) {
            RuntimeError_Printf("static_set :: infinite loop detected, unable to set");
            return;
        }
    }
    object->m_prototype = statics;
    // The collector must be told of the new reference. A null static struct just clears the
    // prototype and needs no barrier.
    if (statics) GC_WriteBarrier(object, statics);
}
