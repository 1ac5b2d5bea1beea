// variable_clone: the deep copy of a value down to a depth. Every array and
// struct met is copied once (a second meeting, or a cycle, reuses its copy);
// a pass after the copy binds methods that were bound to a copied struct to
// that struct's copy.
#include "Function/Function_MiscVariable.h"

#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Sequence/Sequence_Struct.h"
#include "Variable/Variable_BuiltIn.h"

#include <unordered_map>
#include <unordered_set>

namespace {

// Copies a value in two passes that share one CloneState. Clone walks the source, building new
// arrays and structs and recording each in visited, which resolves repeats and cycles, and in
// remap, which leads from a source object to its copy. Fixup then walks the result and uses remap
// to point bound methods at the copied objects. It has to come second, because a method may be met
// before the struct it is bound to has been copied. Both passes count the depth down in step, so
// Fixup stays out of what Clone merely shared.
struct CloneState {
    // Source array record or object -> the copy made for it (a held value).
    std::unordered_map<const void*, RValue> visited;
    // Source object (struct, array holder, method) -> its copy.
    std::unordered_map<CObjectBase*, CObjectBase*> remap;
    // Objects the fix-up pass has entered.
    std::unordered_set<CObjectBase*> fixed;

    // Frees the held values if cloning is left early by an exception. After a normal run the map
    // is already empty and this does nothing.
    ~CloneState() { ForgetVisited(); }
    void ForgetVisited() {
        for (auto& entry : visited) RValue_Free(&entry.second);
        visited.clear();
    }
};

// Tells the methods that need a copy of their own from those that can be shared. Rebind changes
// m_boundSelf in place, so a bound method shared with the source would have its source changed
// too; a method without a bound object has nothing to rebind.
inline bool IsBoundMethod(const RValue& value) {
    if (KindOf(value) != KIND_OBJECT || !value.pObj || value.pObj->m_objectKind != OBJECT_KIND_METHOD) return false;
    const RValue& bound = static_cast<const CMethodObject*>(value.pObj)->m_boundSelf;
    return KindOf(bound) == KIND_OBJECT && bound.pObj;
}
inline bool IsMethod(const RValue& value) {
    return KindOf(value) == KIND_OBJECT && value.pObj && value.pObj->m_objectKind == OBJECT_KIND_METHOD;
}

// A new method object with every field of the source method.
CMethodObject* CopyMethod(const CMethodObject* source) {
    // The constructor arguments are only placeholders; the assignments below replace the fields
    // with those of the source.
    auto* copy = new CMethodObject(0, KIND_UNSET);
    copy->m_script = source->m_script;
    copy->m_native = source->m_native;
    copy->m_compiled = source->m_compiled;
    RValue_Copy(&copy->m_extra, &source->m_extra);
    RValue_Copy(&copy->m_boundSelf, &source->m_boundSelf);
    copy->m_static = source->m_static;
    copy->m_hasInstance = source->m_hasInstance;
    copy->m_construct = source->m_construct;
    copy->m_name = source->m_name;
    copy->m_class = source->m_class;
    copy->m_prototype = source->m_prototype;
    copy->m_flags = source->m_flags;
    // The new object refers to the bound object, the statics and the prototype, and the collector
    // is told of each reference that is not empty.
    if (KindOf(copy->m_boundSelf) == KIND_OBJECT) GC_WriteBarrier(copy, copy->m_boundSelf.pObj);
    if (copy->m_static) GC_WriteBarrier(copy, copy->m_static);
    if (copy->m_prototype) GC_WriteBarrier(copy, copy->m_prototype);
    return copy;
}

// Replaces a bound method held in cell (owned by holder) with a copy of it.
void ReplaceWithCopy(CloneState& state, RValue* cell, CObjectBase* holder) {
    auto* source = static_cast<CMethodObject*>(cell->pObj);
    CMethodObject* copy = CopyMethod(source);
    GC_WriteBarrier(holder, copy);
    // Only the pointer changes, since the cell already has the object kind. The cell must belong
    // to the clone, because the source's own cell has to keep its method.
    cell->pObj = copy;
    // Methods are not looked up in visited, so one held in two cells is copied twice and this
    // entry then names the later copy.
    state.remap[source] = copy;
}

void Clone(CloneState& state, RValue* result, const RValue* source, int32_t depth);

void CloneArray(CloneState& state, RValue* result, const RValue* source, int32_t depth) {
    RValueArray* from = source->pArray;
    RValueArray* array = RValueArray_Create();
    array->m_owner = g_CurrentArrayOwner;
    RValue_Free(result);
    result->pArray = array;
    result->flags = 0;
    result->kind = KIND_ARRAY;
    RValue held;
    RValue_Copy(&held, result);
    // The copy is registered before its elements are visited. An array that contains itself then
    // finds its own copy here instead of recursing without end.
    state.visited.emplace(from, held);
    // Object references to an array go through its holder, so the holders are paired here, in
    // addition to the array records in visited.
    state.remap[from->m_pHolder] = array->m_pHolder;
    // The new array is created without a length, so going from the last index down lets the first
    // write reach the final size. For four elements the writes go to 3, 2, 1 and 0.
    for (int32_t i = from->m_length - 1; i >= 0; --i) {
        const RValue* element = &from->m_pArray[i];
        if (IsMethod(*element)) {
            RValue_ArraySet(result, element, array->m_pHolder, i);
            if (IsBoundMethod(*element)) ReplaceWithCopy(state, &result->pArray->m_pArray[i], result->pArray->m_pHolder);
            continue;
        }
        RValue copy;
        // Starts as undefined because Clone leaves the result alone for kinds it does not copy;
        // such an element becomes undefined in the new array.
        RValue_SetUndefined(&copy);
        Clone(state, &copy, element, depth - 1);
        RValue_ArraySet(result, &copy, result->pArray->m_pHolder, i);
        RValue_Free(&copy);
    }
}

void CloneStruct(CloneState& state, RValue* result, CObjectBase* from, int32_t depth) {
    RValue_NewStruct(result);
    InitPlainStruct(result);
    CObjectBase* copy = result->pObj;
    copy->m_class = from->m_class;
    // The static struct is shared with the source, not cloned, so both structs see the same
    // statics.
    copy->m_prototype = from->m_prototype;
    if (copy->m_prototype) GC_WriteBarrier(copy, copy->m_prototype);
    RValue held;
    RValue_Copy(&held, result);
    // Registered before the members are visited, so a member that leads back to this struct gets
    // the copy being built.
    state.visited.emplace(from, held);
    state.remap[from] = copy;
    for (int32_t i = 0; from->m_members && i < from->m_members->m_curSize; ++i) {
        const ObjectMemberMap::Element element = from->m_members->m_elements[i];
        if (element.hash == 0 || !element.v) continue;
        auto slot = static_cast<int32_t>(element.k);
        if (IsMethod(*element.v)) {
            Variable_SetValueDirect(copy, slot, ARRAY_INDEX_WHOLE, element.v);
            // The method is first stored like other members and then exchanged inside the copy's
            // own cell, which leaves the source struct's cell as it was.
            if (IsBoundMethod(*element.v)) ReplaceWithCopy(state, copy->GetOwnVar(slot), copy);
            continue;
        }
        RValue member;
        RValue_SetUndefined(&member);
        Clone(state, &member, element.v, depth - 1);
        Variable_SetValueDirect(copy, slot, ARRAY_INDEX_WHOLE, &member);
        RValue_Free(&member);
    }
}

void Clone(CloneState& state, RValue* result, const RValue* source, int32_t depth) {
    uint32_t kind = KindOf(*source);
    // The lookup comes before the depth test, so a value copied at a higher level is replaced by
    // its copy even where the depth has run out.
    if ((kind == KIND_ARRAY || kind == KIND_OBJECT) && source->ptr) {
        auto found = state.visited.find(source->ptr);
        if (found != state.visited.end()) {
            RValue_Assign(result, &found->second);
            return;
        }
    }
    switch (kind) {
    case KIND_NUMBER:
    case KIND_STRING:
    case KIND_PTR:
    case KIND_UNDEFINED:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL:
    case KIND_REF:
        RValue_Assign(result, source);
        return;
    case KIND_UNSET:
        RuntimeError_Printf("STRING argument is unset");
        return;
    case KIND_ARRAY:
        // With depth 1, cloning [[1]] makes a new outer array, but the inner one arrives here with
        // depth 0 and is assigned, so source and clone share it.
        if (depth > 0 && source->pArray)
            CloneArray(state, result, source, depth);
        else
            RValue_Assign(result, source);
        return;
    case KIND_OBJECT:
        break;
    default:
        return;  // vectors, accessors, null and iterators are not copied
    }
    CObjectBase* object = source->pObj;
    if (!object) {
        RuntimeError_Printf("variable_clone(): Trying to clone variable of object type but object pointer is null");
        return;
    }
    int32_t type = object->m_objectKind;
    if (type != OBJECT_KIND_STRUCT && type != OBJECT_KIND_METHOD) {
        if (type == OBJECT_KIND_PROTOTYPE) RuntimeError_Printf("variable_clone(): Unable to clone a static structure");
        DebugConsole->Output(
            "variable_clone(): Trying to clone unsupported object type - object will only be shallow copied\n");
        // Objects of other kinds, such as instances, are kept as references to the same object.
        RValue_Assign(result, source);
        return;
    }
    if (depth > 0)
        CloneStruct(state, result, object, depth);
    else
        RValue_Assign(result, source);
}

// Rebinds a method to the copy of the object it is bound to, when that object was copied.
void Rebind(CloneState& state, CMethodObject* method) {
    if (KindOf(method->m_boundSelf) != KIND_OBJECT) return;
    auto found = state.remap.find(method->m_boundSelf.pObj);
    // If the bound object was not copied, the method stays bound to the original one.
    if (found == state.remap.end()) return;
    method->m_boundSelf.pObj = found->second;
    GC_WriteBarrier(method, found->second);
}

void Fixup(CloneState& state, RValue* value, int32_t depth) {
    // Containers reached at depth 0 are those Clone shared with the source, so they must not be
    // walked or changed.
    if (depth <= 0) return;
    uint32_t kind = KindOf(*value);
    if (kind == KIND_ARRAY) {
        RValueArray* array = value->pArray;
        if (!array || !array->m_pHolder) {
            RuntimeError_Printf("Fixup_Scriptrefs: NULL array pointer");
            return;
        }
        // insert reports false for a holder already entered, which ends the walk on cycles and on
        // arrays reached twice.
        if (!state.fixed.insert(array->m_pHolder).second) return;
        for (int32_t i = array->m_length - 1; i >= 0; --i) {
            RValue* element = &array->m_pArray[i];
            if (IsMethod(*element)) {
                state.fixed.insert(element->pObj);
                Rebind(state, static_cast<CMethodObject*>(element->pObj));
            } else {
                Fixup(state, element, depth - 1);
            }
        }
        return;
    }
    if (kind != KIND_OBJECT) return;
    CObjectBase* object = value->pObj;
    if (!object) {
        RuntimeError_Printf("Fixup_Scriptrefs: NULL object pointer");
        return;
    }
    if (!state.fixed.insert(object).second) return;
    for (int32_t i = 0; object->m_members && i < object->m_members->m_curSize; ++i) {
        ObjectMemberMap::Element element = object->m_members->m_elements[i];
        if (element.hash == 0 || !element.v) continue;
        if (IsMethod(*element.v)) {
            state.fixed.insert(element.v->pObj);
            Rebind(state, static_cast<CMethodObject*>(element.v->pObj));
        } else {
            Fixup(state, element.v, depth - 1);
        }
    }
}

}  // namespace

// The result must already hold a valid value, because cloning releases what was in it.
void Variable_CloneValue(RValue* result, const RValue* source, int32_t depth) {
    CloneState state;
    state.visited.reserve(depth > 0 ? static_cast<size_t>(depth) : 0);
    Clone(state, result, source, depth);
    // Fixup needs only remap and fixed, so the extra references held on the copies are dropped
    // before it runs.
    state.ForgetVisited();
    Fixup(state, result, depth);
}

void F_VariableClone(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Without a second argument the copy goes 128 levels deep. A negative depth becomes 0, at
    // which an array or struct is assigned instead of copied.
    int32_t depth = 128;
    if (argc > 1) {
        depth = QBGetInt32(argc, args, 1);
        if (depth < 0) depth = 0;
    }
    Variable_CloneValue(&result, QBGetArgument(argc, args, 0), depth);
}
