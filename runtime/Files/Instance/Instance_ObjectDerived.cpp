// The derived objects of the runtime core: function objects, weak
// references, the root set and array holders.
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainObject.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_GCMarkInline.h"
#include "Instance/Instance_GCPtrSet.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Script/Script_Main.h"
#include "Sequence/Sequence_Struct.h"

namespace {

// Gives a new object its handle and generation.
void Register(CObjectBase* object) {
    object->m_handle = GCObjectTable::Add(&g_GCObjectTable, object);
    object->m_generation = GC_GetCurrentGeneration();
    GC_TrackHandle(object->m_generation, object->m_handle);
}

inline void SetUnset(RValue* value) {
    value->v64 = 0;
    value->flags = 0;
    value->kind = KIND_UNSET;
}

}  // namespace

// ---------------------------------------------------------------------------
// Function objects

CMethodObject::CMethodObject(int32_t slotCount, uint32_t defaultKind) : CObjectBase(slotCount, defaultKind) {
    m_objectKind = OBJECT_KIND_METHOD;
    SetUnset(&m_extra);
    SetUnset(&m_boundSelf);
    m_prototype = Method_GetPrototype();
    Register(this);
}

void CMethodObject::Free(uint32_t flags) {
    ClearWeakRefs();
    FreeVariables(flags, nullptr);
    delete this;
}

void CMethodObject::FreeDeferred(uint32_t flags, GCReleaseList* list) {
    FreeVariables(flags, list);
    delete this;
}

// ---------------------------------------------------------------------------
// Weak references

WeakRef::WeakRef() : CObjectBase(0, KIND_UNSET) {
    m_objectKind = OBJECT_KIND_WEAK_REF;
    Register(this);
    // The object is a plain struct whose "ref" member reads the target.
    RValue self;
    self.pObj = this;
    self.flags = 0;
    self.kind = KIND_OBJECT;
    InitPlainStruct(&self);
    m_class = "WeakRef";
    if (IsAlive()) SetVarObject("ref", Property_Create(this, WeakRef_GetRef, nullptr), 0);
}

RValue& WeakRef_GetRef(CInstance* self, CInstance*, RValue& result, int32_t argc, RValue** args) {
    int64_t index = argc > 0 && args && args[0] ? args[0]->v64 : ARRAY_INDEX_WHOLE;
    if (index != ARRAY_INDEX_WHOLE) {
        RuntimeError_Printf("trying to index a property which is not an array");
        return result;
    }
    auto* weakRef = reinterpret_cast<WeakRef*>(self);
    RValue_Free(&result);
    if (weakRef && weakRef->m_target) {
        result.pObj = weakRef->m_target;
        result.flags = 0;
        result.kind = KIND_OBJECT;
    } else {
        RValue_SetUndefined(&result);
    }
    return result;
}

namespace {

// Takes the weak reference out of its target's array (order not kept).
void Unregister(WeakRef* weakRef, CObjectBase* target) {
    for (uint32_t i = 0; i < target->m_weakRefCount; ++i) {
        if (target->m_weakRefs[i] != weakRef) continue;
        target->m_weakRefs[i] = target->m_weakRefs[target->m_weakRefCount - 1];
        --target->m_weakRefCount;
        return;
    }
}

}  // namespace

void WeakRef::SetTarget(CObjectBase* target) {
    if (m_target && m_target != target) Unregister(this, m_target);
    m_target = target;
}

void WeakRef::ClearWeakRefs() {
    if (m_target) Unregister(this, m_target);
    m_target = nullptr;
    CObjectBase::ClearWeakRefs();
}

void WeakRef::Free(uint32_t flags) {
    ClearWeakRefs();
    FreeVariables(flags, nullptr);
    delete this;
}

void WeakRef::FreeDeferred(uint32_t flags, GCReleaseList* list) {
    FreeVariables(flags, list);
    delete this;
}

// ---------------------------------------------------------------------------
// Root set

GCRootSet* g_pGCRootSet = nullptr;

GCRootSet::GCRootSet() : CObjectBase(0, KIND_UNSET) {
    m_set = PtrHashSet::Create(8);
    Register(this);
    m_objectKind = OBJECT_KIND_ROOT_SET;
}

GCRootSet::~GCRootSet() {
    PtrHashSet::Destroy(m_set);
    m_set = nullptr;
}

bool GCRootSet::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    for (int32_t i = 0; i < m_set->m_curSize; ++i)
        if (m_set->m_elements[i].hash != 0) GC_MarkObject(m_set->m_elements[i].v, false, this, nullptr);
    return true;
}

void GCRootSet::Free(uint32_t flags) {
    FreeVariables(flags, nullptr);
    delete this;
}

void GCRootSet::FreeDeferred(uint32_t flags, GCReleaseList* list) {
    FreeVariables(flags, list);
    delete this;
}

void GC_AddRoot(CObjectBase* object) {
    if (!g_pGCRootSet) return;
    g_pGCRootSet->m_set->Insert(object);
    GC_WriteBarrier(g_pGCRootSet, object);
}

void GC_RemoveRoot(CObjectBase* object) {
    // An instance let go leaves the physics world now, not when it is freed.
    if (object->m_objectKind == OBJECT_KIND_INSTANCE) static_cast<CInstance*>(object)->DestroyPhysicsBody();
    if (!g_pGCRootSet) return;
    PtrHashSet* set = g_pGCRootSet->m_set;
    set->Remove(object);
    if (set->m_curSize > 4 * set->m_numUsed) set->Shrink();
}

void GC_ReleaseRoot(CObjectBase* object) {
    GC_RemoveRoot(object);
    if (!g_GC.m_enabled) delete object;
}

// ---------------------------------------------------------------------------
// Array holders

RValueArrayHolder::RValueArrayHolder() : CObjectBase(0, KIND_UNSET) {
    m_array = static_cast<RValueArray*>(MM_CALLOC(sizeof(RValueArray)));
    m_array->m_pHolder = this;
    Register(this);
    m_objectKind = OBJECT_KIND_ARRAY_HOLDER;
}

RValueArrayHolder::~RValueArrayHolder() {
    if (m_array) {
        for (int32_t i = 0; i < m_array->m_length; ++i) {
            RValue* element = &m_array->m_pArray[i];
            RValue_Free(element);
            RValue_SetUndefined(element);
        }
        MM_FREE(m_array->m_pArray);
        MM_FREE(m_array);
        m_array = nullptr;
    }
}

namespace {
// How many cells ahead an array's marking fetches the referenced object.
constexpr int32_t kMarkAhead = 48;
// How many cells ahead the cells themselves are fetched (a line of four every
// fourth cell): the array is read in order, but the processor's own fetching
// ahead stops at every 4 KB page.
constexpr int32_t kCellsAhead = 128;
// Objects an array pushes before they are marked (a power of two).
constexpr int32_t kMarkChunk = 512;
}  // namespace

bool RValueArrayHolder::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    if (m_array) {
        const RValue* cells = m_array->m_pArray;
        int32_t length = m_array->m_length;
        // The objects are pushed a chunk at a time and each chunk is marked
        // before the next is pushed, while its objects are in the cache.
        bool drain = true;
        uint32_t from = g_GC.m_markCount;
        for (int32_t i = 0; i < length; ++i) {
            // Pushing reads and writes the flags, stamp and generation of each
            // referenced object; those of the one a few dozen cells on (the
            // object's second line) are fetched into the cache meanwhile. Its
            // first line is left to the marking's own fetches ahead: fetched
            // here too, the two lines of every object filled the processor's
            // line buffers while the array was being pushed.
            if ((i & 3) == 0 && i + kCellsAhead < length) __builtin_prefetch(&cells[i + kCellsAhead]);
            if (i + kMarkAhead < length && KindOf(cells[i + kMarkAhead]) == KIND_OBJECT) {
                const char* ahead = reinterpret_cast<const char*>(cells[i + kMarkAhead].pObj);
                __builtin_prefetch(ahead + 64, 1);
            }
            GC_MarkValueFast(&cells[i]);
            if (drain && (i & (kMarkChunk - 1)) == kMarkChunk - 1) {
                drain = GC_DrainMarkStack(from);
                from = g_GC.m_markCount;
            }
        }
    }
    return true;
}

void RValueArrayHolder::Free(uint32_t flags) {
    FreeVariables(flags, nullptr);
    delete this;
}

void RValueArrayHolder::FreeDeferred(uint32_t flags, GCReleaseList* list) {
    FreeVariables(flags, list);
    if (m_array) {
        for (int32_t i = 0; i < m_array->m_length; ++i) {
            RValue* element = &m_array->m_pArray[i];
            uint32_t kind = KindOf(*element);
            if (list && (kind == KIND_STRING || kind == KIND_ARRAY)) {
                GCReleaseList_AddValue(list, element, 0);
            } else {
                RValue_Free(element);
                RValue_SetUndefined(element);
            }
        }
        m_array->m_length = 0;
    }
    if (list)
        GCReleaseList_AddHolder(list, this);
    else
        delete this;
}

int32_t RValueArray_Length(const RValueArray* array) { return array->m_length; }

RValue* RValueArray_ElementAt(RValueArray* array, int32_t index) { return &array->m_pArray[index]; }
