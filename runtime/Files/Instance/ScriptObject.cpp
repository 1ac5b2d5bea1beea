// The property protocol of script objects: the default hooks, lookups and
// puts along the prototype chain, "Array" and "Arguments" elements, the
// shared "Object" prototype, native function objects and the text form of a
// struct.
#include "Instance/ScriptObject.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Code/Code_Variable.h"
#include "Base/VM_ExecError.h"
#include "Instance/ScriptObjectInternal.h"
#include "MemoryManager.h"
#include "Script/Script_Main.h"
#include "Base/Function_Result.h"

#include <cmath>
#include <cstring>

using namespace ScriptObjectDetail;

// The nearest define hook on the chain decides how to store, but it receives the original object,
// so the member lands there and not on the prototype that supplied the hook.
int ScriptObjectDetail::DefineThroughChain(CObjectBase* object, const char* name, RValue* value, bool strict) {
    for (CObjectBase* o = object; o; o = o->m_prototype)
        if (o->m_defineOwnProperty) return o->m_defineOwnProperty(object, name, value, strict);
    return JS_DefaultDefineOwnProperty(object, name, value, strict);
}

namespace {

// The cell of element index of an element holder: its slot array when it has
// one, else its member map (elements of an "Arguments" object).
RValue* ElementCell(CObjectBase* holder, int64_t index, bool create) {
    // Slot numbers are 32-bit. Index 2147483648 gives null here instead of wrapping to a negative
    // slot in the cast below.
    if (index < 0 || index > INT32_MAX) return nullptr;
    return MemberCell(holder, static_cast<int32_t>(index), create);
}

inline bool IsElementObject(const CObjectBase* object) {
    return ClassIs(object, "Array") || ClassIs(object, "Arguments");
}

// The first get hook's answer for the object itself.
void OwnAnswer(CObjectBase* object, RValue* result, const char* name) {
    // Cleared first, so that an object without a hook answers unset, which callers read as "no
    // such member".
    ReleaseToUnset(result);
    if (GetOwnPropertyHook hook = FirstGetHook(object)) hook(object, result, name);
}

// A copy of the value with another attribute word (no reference taken: the
// hooks copy it into the member).
inline RValue WithAttributes(const RValue* value, uint32_t attributes) {
    // The copy borrows the value's reference and must not be released by whoever holds it.
    RValue copy = *value;
    copy.flags = attributes;
    return copy;
}

}  // namespace

// ---------------------------------------------------------------------------
// Default hooks

void JS_DefaultGetOwnProperty(CObjectBase* object, RValue* result, const char* name) {
    // Released before the early returns, so a null object, an unknown slot or a missing member all
    // leave an unset answer.
    ReleaseToUnset(result);
    if (!object || !name) return;
    int32_t slot = Variable_GetOrAddSlot(nullptr, name);
    if (slot < 0 || !object->m_members) return;
    // The member is copied with its reference: the caller owns the answer.
    if (RValue* cell = object->FindOwnVar(slot)) RValue_Copy(result, cell);
}

void JS_DefaultDeleteProperty(CObjectBase* object, RValue* result, const char* name, bool strict) {
    // Success is assumed, and a refusal below overwrites just the number with 0.0. Deleting a
    // named member that does not exist therefore still answers true.
    Result_SetBool(*result, true);
    int64_t index;
    if (IsElementObject(object) && ParseIndexName(name, &index)) {
        CObjectBase* holder = ElementHolder(object);
        RValue* cell = (holder && index < holder->m_slotCount) ? ElementCell(holder, index, true) : nullptr;
        if (!cell) {
            result->val = 0.0;
            return;
        }
        // A deleted element becomes undefined and the slot count stays: deleting element 1 of
        // three leaves three elements, with the neighbours in place.
        ReleaseToUndefined(cell);
        return;
    }
    int32_t slot = name ? Variable_FindSlot(nullptr, name) : -1;
    if (slot < 0) return;
    // Looked up without creating, so that deleting an absent member does not add one.
    RValue* cell = MemberCell(object, slot, false);
    if (!cell || KindOf(*cell) == KIND_UNSET) return;
    if (cell->flags & JS_ATTR_CONFIGURABLE) {
        // The entry stays in its place and is marked unset. Lookups and the text form treat an
        // unset cell as absent.
        ReleaseToUnset(cell);
        return;
    }
    result->val = 0.0;
    if (strict) RuntimeError_Printf("Trying to delete a non-configurable variable in a strict mode script.");
}

// Returns 1 when the member is stored or needs no change. A refusal gives 0, or 2 in strict mode.
// The current state is read through the get hook, and the checks then run from the general to the
// particular before anything is written.
int JS_DefaultDefineOwnProperty(CObjectBase* object, const char* name, RValue* value, bool strict) {
    const int refused = strict ? 2 : 0;
    ContextGuard guard(object);
    OwnedValue current;
    GetOwnPropertyHook hook = FirstGetHook(object);
    if (hook) hook(object, &current.v, name);

    // A member holding undefined takes this path too, so it skips the attribute checks below but
    // needs the object to be alive.
    if (!hook || IsUnsetOrUndefined(&current.v)) {
        // A new member: only on an extensible object.
        if (!object->IsAlive()) return refused;
        RValue* cell = MemberCell(object, Variable_GetOrAddSlot(nullptr, name), true);
        if (!cell) return refused;
        RValue_Assign(cell, value);
        return 1;
    }
    // An unset value asks for no change and counts as done.
    if (KindOf(*value) == KIND_UNSET) return 1;

    uint32_t currentAttributes = current.v.flags;
    uint32_t attributes = value->flags;
    // Repeating a definition with equal value and attributes succeeds even on a member that is not
    // configurable, so this test must come before the refusals.
    if (KindOf(current.v) == KindOf(*value) && SameKindEqual(&current.v, value) && currentAttributes == attributes)
        return 1;
    bool configurable = (currentAttributes & JS_ATTR_CONFIGURABLE) != 0;
    // A member that is not configurable cannot be made configurable again, nor become enumerable
    // if it was not.
    if (!configurable) {
        if (attributes & JS_ATTR_CONFIGURABLE) return refused;
        if ((attributes & JS_ATTR_ENUMERABLE) && !(currentAttributes & JS_ATTR_ENUMERABLE)) return refused;
    }
    bool currentAccessor = IsAccessorPair(&current.v);
    bool newAccessor = IsAccessorPair(value);
    if (currentAccessor != newAccessor) {
        if (!configurable) return refused;
        constexpr uint32_t kKept = JS_ATTR_ENUMERABLE | JS_ATTR_CONFIGURABLE;
        // When a data member turns into an accessor or back, the enumerable and configurable bits
        // survive only if both the old and the new word have them. Old enumerable and configurable
        // with new configurable leaves just configurable; the remaining bits come from the new
        // word.
        attributes = (attributes & ~kKept) | (attributes & currentAttributes & kKept);
    } else if (currentAccessor) {
        RuntimeError_Printf("these are both accessors i guess??");
    } else if (!configurable && !(currentAttributes & JS_ATTR_WRITABLE)) {
        // A read-only, non-configurable data member accepts just its own value again, and cannot
        // be made writable.
        if ((attributes & JS_ATTR_WRITABLE) || !JS_SameValue(&current.v, value)) return refused;
    }

    int32_t slot = Variable_FindSlot(nullptr, name);
    if (slot < 0) {
        object->SetVarValue(name, value, attributes);
        return 1;
    }
    RValue* cell = MemberCell(object, slot, true);
    RValue_Assign(cell, value);
    // Set after the assignment, so the attributes worked out above win over those the value
    // carried.
    cell->flags = attributes;
    return 1;
}

// Names that parse as an index below the slot count are answered from the element holder. Other
// names, and larger indexes, fall through to the ordinary member lookup.
void JS_ArgumentsGetOwnProperty(CObjectBase* object, RValue* result, const char* name) {
    ReleaseToUnset(result);
    int64_t index;
    if (ParseIndexName(name, &index)) {
        CObjectBase* holder = ElementHolder(object);
        if (holder && index < holder->m_slotCount) {
            // Elements past the given arguments read as undefined.
            if (RValue* cell = ElementCell(holder, index, false))
                RValue_Copy(result, cell);
            else
                RValue_SetUndefined(result);
            return;
        }
    }
    JS_DefaultGetOwnProperty(object, result, name);
}

// ---------------------------------------------------------------------------
// Lookups

void JS_GetProperty(CObjectBase* object, RValue* result, const char* name) {
    ReleaseToUnset(result);
    for (CObjectBase* level = object; level; level = level->m_prototype) {
        GetOwnPropertyHook hook = FirstGetHook(level);
        if (!hook) return;  // no level above has one either
        // The hook is asked about this level, not the starting object, so each level answers for
        // its own members.
        hook(level, result, name);
        // Unset alone continues the search. A member that holds undefined ends it and hides a
        // member of the same name further up.
        if (KindOf(*result) != KIND_UNSET) return;
    }
}

bool JS_HasProperty(CObjectBase* object, const char* name) {
    OwnedValue answer;
    JS_GetProperty(object, &answer.v, name);
    // True for a member whose value is undefined. An accessor pair counts as present, and its
    // getter is not called here.
    return KindOf(answer.v) != KIND_UNSET;
}

void JS_GetNativeProperty(CObjectBase* object, RValue* result, const char* name) { OwnAnswer(object, result, name); }

void JS_Get(CObjectBase* object, RValue* result, const char* name) {
    JS_GetProperty(object, result, name);
    if (!IsAccessorPair(result)) return;
    OwnedValue pair;
    // The pair moves into the owned value together with its reference, which frees result for the
    // getter's answer. The getter runs with the starting object as self, even when the pair was
    // found on a prototype.
    pair.v = *result;
    RValue_SetUndefined(result);
    JS_CallGetter(AsInstance(object), result, &pair.v);
}

// False means the value is no usable object or no cell could be had. For arrays a bad index is not
// a failure: with three elements, key 3 or -1 gives undefined and true.
bool JS_GetByKey(const RValue* value, const RValue* key, RValue* result) {
    CObjectBase* object = ObjectOf(value);
    if (KindOf(*value) != KIND_OBJECT) return false;
    if (object && ClassIs(object, "Array")) {
        ReleaseToUndefined(result);
        if (KindOf(*key) == KIND_UNDEFINED) return true;
        int32_t index = QBGetInt32(1, key, 0);
        CObjectBase* holder = ElementHolder(object);
        // The negative test must come before the unsigned cast, which would turn -1 into a huge
        // index.
        if (!holder || index < 0 || static_cast<uint32_t>(index) >= holder->m_slotCount) return true;
        if (RValue* cell = ElementCell(holder, index, false)) RValue_Copy(result, cell);
        return true;
    }
    if (!object) return false;
    // A known name names the member, made (unset) when the object lacks it;
    // a slot past the end of a slot array is kept in the member map.
    RValue* cell = MemberCell(object, Variable_FindSlot(nullptr, QBGetString(1, key, 0)), true);
    if (!cell) return false;
    RValue_Free(result);
    RValue_Copy(result, cell);
    return true;
}

// ---------------------------------------------------------------------------
// Puts

bool JS_CanPut(CObjectBase* object, const char* name, bool) {
    // The nearest level that has the member decides. An own accessor needs a setter and an own
    // data member needs the writable bit. After that the prototypes are asked, and if none has the
    // name, the object must be alive to take a new member.
    OwnedValue answer;
    OwnAnswer(object, &answer.v, name);
    if (IsAccessorPair(&answer.v)) {
        // Member slot 1 of the pair object holds the setter.
        RValue* setter = MemberCell(answer.v.pObj, 1, false);
        return setter && !IsUnsetOrUndefined(setter);
    }
    if (!IsUnsetOrUndefined(&answer.v)) return (answer.v.flags & JS_ATTR_WRITABLE) != 0;
    for (CObjectBase* level = object->m_prototype; level; level = level->m_prototype) {
        GetOwnPropertyHook hook = FirstGetHook(level);
        if (!hook) break;
        ReleaseToUnset(&answer.v);
        hook(level, &answer.v, name);
        uint32_t kind = KindOf(answer.v);
        if (kind == KIND_UNSET) continue;
        if (kind == KIND_UNDEFINED || IsAccessorPair(&answer.v)) return object->IsAlive();
        // An inherited read-only data member also blocks the put, although the write would have
        // gone to the object itself.
        return (answer.v.flags & JS_ATTR_WRITABLE) != 0;
    }
    return object->IsAlive();
}

// Works in a fixed order: permission, own data member, accessor anywhere on the chain, new member.
// The own data case must come before the chain walk, or the existing attributes would be replaced
// by the full set used for new members.
void JS_Put(CObjectBase* object, const RValue* value, const char* name, bool strict) {
    if (!JS_CanPut(object, name, strict)) {
        if (strict) RuntimeError_Printf("NoMessage");
        return;
    }
    OwnedValue own;
    OwnAnswer(object, &own.v, name);
    if (KindOf(own.v) != KIND_UNSET && !IsAccessorPair(&own.v)) {
        // An own data member keeps its attributes.
        RValue stored = WithAttributes(value, own.v.flags);
        if (ClassIs(object, "Array"))
            JS_ArrayPut(object, &stored, name);
        else if (ClassIs(object, "Arguments"))
            JS_ArgumentsPut(object, &stored, name);
        else
            DefineThroughChain(object, name, &stored, strict);
        return;
    }
    OwnedValue found;
    // Starts again at the object itself, since an own accessor was passed over above and has to be
    // found here.
    for (CObjectBase* level = object; level; level = level->m_prototype) {
        GetOwnPropertyHook hook = FirstGetHook(level);
        if (!hook) break;
        ReleaseToUnset(&found.v);
        hook(level, &found.v, name);
        if (KindOf(found.v) == KIND_UNSET) continue;
        if (IsAccessorPair(&found.v)) {
            // The setter receives the object being written as self, not the level that holds the
            // pair.
            Call_Cpp_Builtin(AsInstance(object), value, &found.v);
            return;
        }
        // An inherited data member is left untouched. The definition below gives the object its
        // own member, which then hides the inherited one.
        break;
    }
    RValue stored = WithAttributes(value, JS_ATTR_ALL);
    DefineThroughChain(object, name, &stored, strict);
}

// On an "Array", the name "3" writes element 3, while "length" or an index above INT32_MAX goes to
// the define hook. That hook takes a non-const pointer, hence the local copy.
void JS_ArrayPut(CObjectBase* object, const RValue* value, const char* name) {
    int64_t index;
    if (ParseIndexName(name, &index) && index <= INT32_MAX && ClassIs(object, "Array")) {
        JS_ArraySetElement(ElementHolder(object), static_cast<int32_t>(index), value);
        return;
    }
    // Other names, and index names that cannot be elements, become members.
    RValue stored = *value;
    DefineThroughChain(object, name, &stored, false);
}

// Returns 1 when stored, 0 for a missing holder, a negative index or a block that cannot grow.
int JS_ArraySetElement(CObjectBase* holder, int32_t index, const RValue* value) {
    if (!holder || index < 0) return 0;
    ContextGuard guard(holder);
    // The value may be one of the holder's own slots: copied aside first.
    RValue saved = *value;
    uint32_t wanted = static_cast<uint32_t>(index);
    // Without a slot block the capacity counts as zero, whatever the field says.
    uint32_t currentCapacity = holder->m_slots ? holder->m_slotCapacity : 0;
    if (wanted >= currentCapacity) {
        // Grows by half or to the needed size, whichever is larger. With capacity 8, index 8 gives
        // 12 slots and index 20 gives 21. The 64-bit arithmetic keeps the product from wrapping.
        uint64_t grown = static_cast<uint64_t>(currentCapacity) * 3 / 2;
        uint64_t capacity = grown > wanted + 1ull ? grown : wanted + 1ull;
        if (capacity > 0x0FFFFFFFull) return 0;  // the block length must fit 32 bits
        auto* slots =
            static_cast<RValue*>(MM_REALLOC(holder->m_slots, static_cast<size_t>(capacity) * sizeof(RValue)));
        // The holder's pointer and capacity change only after this check, so a failed allocation
        // leaves both fields as they were.
        if (!slots) return 0;
        // Fresh slots hold arbitrary bytes. They must be marked before their kind is read or a
        // cell is released below.
        for (uint64_t i = currentCapacity; i < capacity; ++i) SetUnset(&slots[i]);
        holder->m_slots = slots;
        holder->m_slotCapacity = static_cast<uint32_t>(capacity);
    }
    if (wanted >= holder->m_slotCount) {
        // Skipped elements become undefined: writing index 5 into two elements fills 2 to 4 and
        // makes the count 6.
        for (uint32_t i = holder->m_slotCount; i < wanted; ++i)
            if (KindOf(holder->m_slots[i]) == KIND_UNSET) RValue_SetUndefined(&holder->m_slots[i]);
        holder->m_slotCount = wanted + 1;
    }
    RValue* cell = &holder->m_slots[wanted];
    // Storing a cell into itself skips the release, which would destroy the value before it could
    // be copied back.
    if (cell != value) {
        RValue_Free(cell);
        RValue_Copy(cell, &saved);
    }
    // Elements get this fixed attribute word; the flags carried by the value are dropped.
    cell->flags = JS_ATTR_METHOD;
    return 1;
}

void JS_ArgumentsPut(CObjectBase* object, const RValue* value, const char* name) {
    int64_t index;
    CObjectBase* holder = ElementHolder(object);
    if (holder && ParseIndexName(name, &index) && index <= INT32_MAX) {
        ContextGuard objectGuard(object);
        ContextGuard holderGuard(holder);
        RValue* cell = ElementCell(holder, index, true);
        RValue_Assign(cell, value);
        return;
    }
    // A name that is no element index, or an object without a holder, is handled as an ordinary
    // member, not strictly: a refusal is silent.
    RValue stored = *value;
    DefineThroughChain(object, name, &stored, false);
}

// ---------------------------------------------------------------------------
// Function objects

bool JS_IsFunctionObject(const CObjectBase* object) { return object && object->m_objectKind == OBJECT_KIND_METHOD; }

// Among objects, just method objects can be called, and a null object pointer gives false. A value
// kind missing from this list is reported as an error, so a new kind needs a case here.
bool JS_IsCallable(const RValue* value) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_STRING:
    case KIND_UNDEFINED:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_NULL:
    case KIND_BOOL:
    case KIND_REF:
    case KIND_UNSET:
        return false;
    case KIND_OBJECT:
        return JS_IsFunctionObject(value->pObj);
    default:
        RuntimeError_Printf("unhandled type for JS_IsCallable %d", static_cast<int>(KindOf(*value)));
        return false;
    }
}

// No conversion takes place: the number 1 and the 32-bit integer 1 are different values.
bool JS_SameValue(const RValue* a, const RValue* b) {
    if (KindOf(*a) != KindOf(*b)) return false;
    switch (KindOf(*a)) {
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF:
    case KIND_STRING:
    case KIND_UNDEFINED:
    case KIND_NULL:
    case KIND_OBJECT:
        return SameKindEqual(a, b);  // NaN equals nothing
    default:
        return false;  // bools among them
    }
}

namespace {
// The one shared prototype, made on first request and reused until it is forgotten.
CObjectBase* g_ObjectPrototype = nullptr;
}

CObjectBase* JS_CreateObjectPrototype() {
    if (g_ObjectPrototype) return g_ObjectPrototype;
    CObjectBase* prototype = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_PROTOTYPE, false);
    prototype->m_prototype = nullptr;
    prototype->m_flags |= OBJECT_FLAG_ALIVE;
    prototype->m_class = "Object";
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    prototype->m_deleteProperty = JS_DefaultDeleteProperty;
    prototype->m_defineOwnProperty = JS_DefaultDefineOwnProperty;
    // Published before the toString function is made, so that a nested request during that step
    // would get this object instead of building a second one.
    g_ObjectPrototype = prototype;
    prototype->SetVarObject("toString", JS_CreateNativeFunction(JS_Object_ToString, 0, false), JS_ATTR_METHOD);
    // Rooted so that the collector keeps it even while no object uses it as prototype.
    GC_AddRoot(prototype);
    return prototype;
}

// Drops the pointer and nothing else: the object is neither freed nor unrooted here. The next
// request builds a new prototype.
void JS_ForgetObjectPrototype() { g_ObjectPrototype = nullptr; }

CMethodObject* JS_CreateNativeFunction(NativeFunction function, int32_t arity, bool constructible) {
    auto* object = new CMethodObject(0, KIND_UNSET);
    object->m_prototype = Method_GetPrototype();
    object->m_flags |= OBJECT_FLAG_ALIVE;
    object->m_class = "Function";
    object->m_getOwnProperty = JS_DefaultGetOwnProperty;
    object->m_deleteProperty = JS_DefaultDeleteProperty;
    object->m_defineOwnProperty = JS_DefaultDefineOwnProperty;
    object->m_native = function;
    object->m_hasInstance = JS_OrdinaryHasInstance;
    if (constructible) object->m_construct = JS_ConstructObject;
    // With attribute word 0 the member is neither writable nor configurable, so the default put
    // and delete both refuse it.
    object->SetVarNumber("length", arity, 0);
    return object;
}

void JS_ConstructObject(RValue* result, CMethodObject*, CInstance*, int, RValue*) {
    CObjectBase* object = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    // Handed to the caller's value first, since fetching the prototype on the next line may
    // allocate. The constructor arguments are ignored, so the new object starts without members of
    // its own.
    SetObject(result, object);
    object->m_prototype = JS_CreateObjectPrototype();
    object->m_flags |= OBJECT_FLAG_ALIVE;
    object->m_class = "Object";
    object->m_getOwnProperty = JS_DefaultGetOwnProperty;
    object->m_deleteProperty = JS_DefaultDeleteProperty;
    object->m_defineOwnProperty = JS_DefaultDefineOwnProperty;
}

// Answers 1 when the function's prototype is on the value's chain, 0 when it is not or the value
// is no object, and 2 when member slot 0 of the function holds no object. The walk starts above
// the object, so a prototype is not an instance of its own function.
int JS_OrdinaryHasInstance(CMethodObject* function, RValue* value) {
    CObjectBase* object = ObjectOf(value);
    if (!object) return 0;
    RValue* member = MemberCell(function, 0, false);
    CObjectBase* prototype = member ? ObjectOf(member) : nullptr;
    if (!prototype) return 2;
    for (CObjectBase* level = object->m_prototype; level; level = level->m_prototype)
        if (level == prototype) return 1;
    return 0;
}

// ---------------------------------------------------------------------------
// Text form of a struct

namespace {

bool IsHiddenName(const char* name) { return name && name[0] == '@' && name[1] == '@'; }

// A text buffer of the memory manager, freed when the scope is left.
struct TextBuffer {
    // Must equal the size allocated on the next line. The fields are initialised in the order
    // declared, so cursor has to stay after base.
    int32_t capacity = 64;
    char* base = static_cast<char*>(MM_ALLOC(64));
    char* cursor = base;
    TextBuffer() { *cursor = '\0'; }
    ~TextBuffer() { MM_FREE(base); }
    // A copy would share base, and both destructors would free it.
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    // Passes the addresses of all three fields because appending may move the block. A pointer
    // taken from base earlier must not be used afterwards.
    void Append(const char* text) { TextBuffer_Append(&cursor, &base, &capacity, text); }
};

void AppendMember(TextBuffer* text, CObjectBase* object, int32_t slot, RValue* cell, bool* first) {
    text->Append(*first ? "" : ", ");
    *first = false;
    text->Append(Variable_GetName(0, slot));
    text->Append(" : ");
    uint32_t kind = KindOf(*cell);
    if (kind == KIND_UNDEFINED) {
        text->Append("undefined");
    } else if (kind == KIND_OBJECT && cell->pObj && VisitedSet_Contains(cell->pObj)) {
        // Stands in for the nested text when the object is already in the visited set, which stops
        // endless descent into a struct that contains itself.
        text->Append("\"Warning: recursive struct found\"");
    } else {
        OwnedValue whole;
        RValue_SetUndefined(&whole.v);
        // Read with the printed object as context, also when the cell belongs to a prototype.
        RValue_ArrayGet(&whole.v, cell, object, ARRAY_INDEX_WHOLE, false, false);
        RValue_AppendText(&text->cursor, &text->base, &text->capacity, &whole.v);
    }
}

// Walks a member map; the map is read again after each member, since a
// getter may add members.
template <typename Wanted>
void AppendMembers(TextBuffer* text, CObjectBase* object, CObjectBase* level, bool* first, Wanted wanted) {
    for (int32_t i = 0; level->m_members && i < level->m_members->m_curSize; ++i) {
        // Copied out of the table, because a getter run by AppendMember could make the map grow
        // and move its elements.
        ObjectMemberMap::Element e = level->m_members->m_elements[i];
        if (e.hash == 0 || !wanted(e)) continue;
        int32_t slot = static_cast<int32_t>(e.k);
        if (IsHiddenName(Variable_GetName(0, slot))) continue;
        AppendMember(text, object, slot, e.v, first);
    }
}

}  // namespace

void JS_Object_ToString(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    CObjectBase* object = AsObject(self);
    TextBuffer text;
    text.Append("{ ");
    bool first = true;
    if (object) {
        // Unset cells, such as deleted members, are left out. The first flag is shared with the
        // prototype walk below, so commas stay right across levels. One undefined member a gives
        // "{ a : undefined }".
        AppendMembers(&text, object, object, &first, [](const ObjectMemberMap::Element& e) {
            return KindOf(*e.v) != KIND_UNSET && e.k != 99999;
        });
        // Of the prototypes only property objects are printed.
        for (CObjectBase* level = object->m_prototype; level; level = level->m_prototype) {
            AppendMembers(&text, object, level, &first, [](const ObjectMemberMap::Element& e) {
                CObjectBase* member = ObjectOf(e.v);
                return member && member->m_objectKind == OBJECT_KIND_PROPERTY;
            });
        }
    }
    // With nothing to print, or no object at all, the two brackets meet as "{  }" with two spaces.
    text.Append(" }");
    RValue_SetString(&result, text.base);
}
