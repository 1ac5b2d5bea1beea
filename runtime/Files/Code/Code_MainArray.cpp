// Script arrays: creation, copy-on-write clones, growth, and the element reads
// and writes compiled code and the interpreter use.
#include "Code/Code_MainArray.h"
#include "Code/Code_MainObject.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Variable/Variable_BuiltIn.h"
#include <cstdint>

// Reads, writes, copies and grows script arrays that may be shared between values. With
// copy-on-write on, an array carries a reference count and an owner mark, and a write under
// another owner to an array whose count is not 1 first moves the value to a private copy.
// RValue_ArraySet chooses by the target's kind and passes element stores to
// RValueArray_SetElement, which grows the array and assigns. RValue_ArrayGet copies an element out
// or, when creating, yields a pointer to a nested array for the next index. Both record a bad
// index in g_ArrayIndexError instead of raising it.
ArrayIndexError g_ArrayIndexError = {0, 0, 0, 0, 0};
// Set to the enclosing array's holder when RValue_ArrayGet hands out a pointer to an element, and
// reset to null by a read that yields the element itself.
CObjectBase* g_pArrayElementHolder = nullptr;

namespace {

// As the count of RValueArray_CopyRange this stands for the source's own length.
constexpr int32_t kWholeLength = 0x7FFFFFFF;

inline bool IsPropertyObject(const RValue* value) {
    return KindOf(*value) == KIND_OBJECT && value->pObj && value->pObj->m_objectKind == OBJECT_KIND_PROPERTY;
}

// Owner 0 means unclaimed. The first owner to touch the array claims it and an existing claim is
// never replaced, so a foreign array stays recognisable as foreign.
inline void StampOwner(RValueArray* array) {
    if (array->m_owner == 0) array->m_owner = g_CurrentArrayOwner;
}

// Overwrites the value without releasing it, so the old contents must be freed beforehand.
inline void SetArray(RValue* value, RValueArray* array) {
    value->pArray = array;
    value->flags = 0;
    value->kind = KIND_ARRAY;
}

inline void SetNumberZero(RValue* value) {
    // All-zero bits are also the double 0.0, so clearing the 64-bit view sets the number.
    value->v64 = 0;
    value->flags = 0;
    value->kind = KIND_NUMBER;
}

// The holder a store records when nothing else names one: the object being
// written to, else the global object.
inline CObjectBase* StoreHolder() {
    CObjectBase* top = GCContext_Top();
    return top ? top : g_pGlobal;
}

// The holder of arrays made or cloned during a read.
inline CObjectBase* ReadHolder() { return g_pCurrentVariableHolder ? g_pCurrentVariableHolder : g_pGlobal; }

// Only records the failure; no error is raised here, and a later failure overwrites the record.
void SetIndexError(int32_t index, int32_t length) {
    g_ArrayIndexError.m_set = 1;
    g_ArrayIndexError.m_index = index;
    g_ArrayIndexError.m_secondIndex = 0;
    g_ArrayIndexError.m_length = length;
    g_ArrayIndexError.m_last = -1;
}

// Makes the array `length` long; the new cells are the number 0 (the
// allocator's resize clears the bytes past the old size). The element vector
// at least doubles, so a loop appending one element at a time copies each
// element a bounded number of times. False, with nothing changed, when the
// length is beyond what an array can hold or the memory cannot be had.
bool Grow(RValueArray* array, int64_t length) {
    if (length > ARRAY_MAX_LENGTH) return false;
    auto needed = static_cast<int32_t>(length);
    if (needed > array->m_capacity) {
        // With capacity 4, a length of 5 gives 8 cells, while a length of 20 gives exactly 20,
        // because doubling would not reach it. The product is formed in 64 bits so that doubling
        // cannot overflow before the cap is applied.
        int64_t capacity = static_cast<int64_t>(array->m_capacity) * 2;
        if (capacity < needed) capacity = needed;
        if (capacity > ARRAY_MAX_LENGTH) capacity = ARRAY_MAX_LENGTH;
        void* vector = MM_RESIZE(array->m_pArray, static_cast<size_t>(capacity) * sizeof(RValue));
        if (!vector) return false;
        array->m_pArray = static_cast<RValue*>(vector);
        array->m_capacity = static_cast<int32_t>(capacity);
    }
    array->m_length = needed;
    return true;
}

// The copy-on-write clone of the value's array: the value moves to a private
// copy stamped with the current owner.
void Clone(RValue* value, CObjectBase* holder) {
    // RValueArray_CopyRange also takes this value's reference off the shared array, so pArray can
    // simply be overwritten afterwards.
    RValueArray* copy = RValueArray_CopyRange(value->pArray, g_CurrentArrayOwner, 0, kWholeLength);
    value->pArray = copy;
    GC_WriteBarrier(holder, copy->m_pHolder);
}

// Releases the value and makes it a new empty array stamped with the current owner.
RValueArray* MakeOwnedArray(RValue* value, CObjectBase* holder) {
    // The old contents go first, so a caller whose source is this same value must have saved it
    // before the call.
    RValue_Free(value);
    RValueArray* array = RValueArray_Create();
    array->m_owner = g_CurrentArrayOwner;
    SetArray(value, array);
    GC_WriteBarrier(holder, array->m_pHolder);
    return array;
}

// Makes an object the top GC context, which StoreHolder reads, for the length of a block. The
// destructor pops it on every way out, so pushes and pops stay paired.
struct ContextScope {
    explicit ContextScope(CObjectBase* object) { GCContext_Push(object); }
    ~ContextScope() { GCContext_Pop(1); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
};

}  // namespace

// The garbage collector's handle is the holder, and array and holder point at each other. The
// single reference belongs to the caller, and the owner stays 0 until someone stamps it.
RValueArray* RValueArray_Create() {
    auto* holder = new RValueArrayHolder();
    RValueArray* array = holder->m_array;
    array->m_pHolder = holder;
    if (g_ArrayCopyOnWrite) array->m_refCount = 1;
    array->m_owner = 0;
    return array;
}

// Cell i of the copy comes from source cell first + i. With first = -2, count = 5 and a source of
// 4 cells, begin is 2 and end is 5: cells 0 and 1 stay 0, and cells 2 to 4 receive source cells 0
// to 2. A null source gives null.
RValueArray* RValueArray_CopyRange(RValueArray* source, int64_t owner, int32_t first, int32_t count) {
    if (!source) return nullptr;
    RValueArray* copy = RValueArray_Create();
    copy->m_owner = owner;
    if (count == kWholeLength) count = source->m_length;
    if (count < 0) count = 0;
    if (count > 0) {
        copy->m_pArray = static_cast<RValue*>(MM_CALLOC(static_cast<size_t>(count) * sizeof(RValue)));
        copy->m_capacity = count;
        copy->m_length = count;
        ContextScope context(copy->m_pHolder);
        // Only cells that exist in the source are copied; the rest stay 0.
        int64_t begin = first < 0 ? -static_cast<int64_t>(first) : 0;
        int64_t end = static_cast<int64_t>(source->m_length) - first;
        if (end > count) end = count;
        for (int64_t i = begin; i < end; ++i) {
            RValue* cell = &copy->m_pArray[i];
            const RValue* from = &source->m_pArray[first + i];
            cell->flags = from->flags;
            cell->kind = from->kind;
            if (KindIsOwning(from->kind))
                RValue_CopyOwnedPayload(cell, from);
            else
                cell->v64 = from->v64;
        }
    }
    // The caller's reference moves from the source to the copy, even if nothing was copied. A
    // caller that still needs the source must hold another reference.
    if (g_ArrayCopyOnWrite) --source->m_refCount;
    return copy;
}

void RValue_SetRealArray(RValue* value, int32_t count, const double* values) {
    RValue_Free(value);
    value->pArray = RValueArray_Create();
    value->pArray->m_owner = g_CurrentArrayOwner;
    value->flags = 0;
    value->kind = KIND_ARRAY;
    // From the last cell, so the array grows once.
    for (int32_t i = count - 1; i >= 0; --i) {
        RValue* cell = RValue_PrepareArrayWrite(value, i);
        if (!cell) continue;
        RValue_Free(cell);
        cell->val = values[i];
        cell->flags = 0;
        cell->kind = KIND_NUMBER;
    }
}

// Unlike RValue_SetRealArray it leaves the owner at 0, so the array belongs to whoever first
// stamps it. Cells are filled from the front, and the doubling in Grow keeps the number of moves
// small.
void RValue_CreateRealArray(RValue* result, int32_t n, const double* values) {
    RValue_Free(result);
    result->pArray = RValueArray_Create();
    result->flags = 0;
    result->kind = KIND_ARRAY;
    for (int32_t i = 0; i < n; ++i) {
        RValue* cell = RValue_PrepareArrayWrite(result, i);
        RValue_Free(cell);
        cell->val = values[i];
        cell->flags = 0;
        cell->kind = KIND_NUMBER;
    }
}

// Storing at the current length appends one cell. A value that is not an array is left alone
// rather than turned into one.
void RValue_ArrayPush(RValue* array, const RValue* value) {
    if (KindOf(*array) != KIND_ARRAY || array->pArray == nullptr) return;
    RValue_ArraySet(array, value, nullptr, array->pArray->m_length);
}

// Returns the cell for the caller to overwrite, still with its old contents. The pointer leads
// into the element vector, so it is good only until the array next grows. Null means a negative
// index or a failed growth.
RValue* RValue_PrepareArrayWrite(RValue* value, int32_t index) {
    RValueArray* array = value->pArray;
    if (KindOf(*value) != KIND_ARRAY || !array) {
        // An array with the count 1 is written in place whoever owns it, since no other value can
        // see the change.
        array = MakeOwnedArray(value, StoreHolder());
    } else if (g_ArrayCopyOnWrite && array->m_owner != g_CurrentArrayOwner && array->m_refCount != 1) {
        Clone(value, StoreHolder());
        array = value->pArray;
    }
    if (array->m_flags & ARRAY_FLAG_IMMUTABLE) RuntimeError_Printf("Unable to write to immutable array");
    if (index >= array->m_length && !Grow(array, static_cast<int64_t>(index) + 1)) return nullptr;
    if (index < 0) return nullptr;
    return &array->m_pArray[index];
}

RValue* RValue_PrepareArrayWritePush(RValue* value, int32_t index) {
    RValue* cell = RValue_PrepareArrayWrite(value, index);
    // The holder is read after the preparation, which may have given the value a different array.
    // It is pushed even when the cell is null, so the caller owes one pop in either case.
    GCContext_Push(value->pArray->m_pHolder);
    return cell;
}

void RValue_ArraySet(RValue* target, const RValue* source, CObjectBase* self, int32_t index) {
    uint32_t kind = KindOf(*target);
    if (index == ARRAY_INDEX_WHOLE && kind != KIND_ARRAY) {
        RValue_AssignOrSetProperty(target, source, self, index);
        return;
    }
    // A property object handles the indexed store itself. Without this test the code below would
    // replace it with a new array.
    if (kind == KIND_OBJECT && IsPropertyObject(target)) {
        RValue_AssignOrSetProperty(target, source, self, index);
        return;
    }
    if (index == ARRAY_INDEX_WHOLE) {
        // Claims the array before it becomes shared, so later writes under the same owner go on in
        // place instead of cloning.
        if (KindOf(*source) == KIND_ARRAY && source->pArray) StampOwner(source->pArray);
        // Storing the value into itself changes nothing.
        if (target == source) return;
        RValue saved;
        RValue_CopyBits(&saved, source);
        RValue_Free(target);
        RValue_SetUndefined(target);
        RValue_Copy(target, &saved);
        return;
    }
    if (kind == KIND_ARRAY && target->pArray) {
        RValueArray* array = target->pArray;
        if (g_ArrayCopyOnWrite && array->m_owner != g_CurrentArrayOwner && array->m_refCount != 1)
            Clone(target, StoreHolder());
        else
            StampOwner(array);
        RValueArray_SetElement(target, source, self, index);
        return;
    }
    // Anything else becomes a new array. When the source is the target
    // itself its old contents are what gets stored.
    if (source == target) {
        RValue saved;
        RValue_Copy(&saved, source);
        MakeOwnedArray(target, GCContext_Top());
        RValueArray_SetElement(target, &saved, self, index);
        RValue_Free(&saved);
        return;
    }
    MakeOwnedArray(target, GCContext_Top());
    RValueArray_SetElement(target, source, self, index);
}

// The value must already hold an array that may be written: sharing is settled by the caller, and
// no clone is made here.
void RValueArray_SetElement(RValue* value, const RValue* source, CObjectBase* self, int32_t index) {
    RValueArray* array = value->pArray;
    if (array->m_flags & ARRAY_FLAG_IMMUTABLE) RuntimeError_Printf("Unable to write to immutable array");
    if (index >= array->m_length) {
        // The source may be one of this array's own cells: find it again
        // after the vector moves.
        auto from = reinterpret_cast<uintptr_t>(array->m_pArray);
        auto at = reinterpret_cast<uintptr_t>(source);
        bool inside = at >= from && at < from + static_cast<uintptr_t>(array->m_length) * sizeof(RValue);
        if (!Grow(array, static_cast<int64_t>(index) + 1)) {
            SetIndexError(index, array->m_length);
            return;
        }
        if (inside) source = array->m_pArray + (at - from) / sizeof(RValue);
    }
    // A negative index is never beyond the length, so it skips the growth above and is caught
    // here.
    if (index < 0) {
        SetIndexError(index, array->m_length);
        return;
    }
    // Stores made during the assignment see this array's holder as the object being written to.
    ContextScope context(array->m_pHolder);
    RValue* cell = &array->m_pArray[index];
    if (IsPropertyObject(cell))
        RValue_AssignOrSetProperty(cell, source, self, index);
    else
        RValue_Assign(cell, source);
}

// Without create, the result receives the element. With create, it becomes a KIND_PTR to the
// element, which is made an array first if it is not one. False means that the index was recorded
// as bad and the result is the number 0.
bool RValue_ArrayGet(RValue* result, RValue* value, CObjectBase* self, int32_t index, bool create, bool grow) {
    if (index == ARRAY_INDEX_WHOLE) {
        if (IsPropertyObject(value)) {
            RValue_GetOrCallProperty(result, value, self, index);
        } else {
            if (g_ArrayCopyOnWrite && KindOf(*value) == KIND_ARRAY && value->pArray) StampOwner(value->pArray);
            RValue_Assign(result, value);
        }
        return true;
    }
    if (KindOf(*value) != KIND_ARRAY) {
        if (!create) {
            if (!IsPropertyObject(value)) RuntimeError_Printf("trying to index a variable which is not an array");
            RValue_GetOrCallProperty(result, value, self, index);
            return true;
        }
        // The new array is empty, so without grow any index now ends in the index error below.
        MakeOwnedArray(value, ReadHolder());
    }
    RValueArray* array = value->pArray;
    if (array) {
        StampOwner(array);
        if (create && grow) {
            // A foreign array is cloned before it grows: the other holders of
            // the shared array keep it as it was.
            if (g_ArrayCopyOnWrite && array->m_owner != g_CurrentArrayOwner) {
                Clone(value, ReadHolder());
                array = value->pArray;
            }
            // The result of Grow needs no test: after a failure the length is unchanged and the
            // range check below fails.
            if (index >= array->m_length) Grow(array, static_cast<int64_t>(index) + 1);
        }
        if (index >= 0 && index < array->m_length && array->m_pArray) {
            RValue* element = &array->m_pArray[index];
            if (!create) {
                if (IsPropertyObject(element))
                    RValue_GetOrCallProperty(result, element, self, index);
                else
                    RValue_Assign(result, element);
                g_pArrayElementHolder = nullptr;
                return true;
            }
            // Other contents are dropped for an empty array, as the next index needs one to act
            // on. Its owner stays 0 until it is used.
            if (KindOf(*element) != KIND_ARRAY) {
                RValue_Free(element);
                RValueArray* inner = RValueArray_Create();
                SetArray(element, inner);
                GC_WriteBarrier(array->m_pHolder, inner->m_pHolder);
            }
            RValue_Free(result);
            result->ptr = element;
            result->flags = 0;
            result->kind = KIND_PTR;
            g_pArrayElementHolder = array->m_pHolder;
            return true;
        }
    }
    SetIndexError(index, array ? array->m_length : 0);
    RValue_Free(result);
    SetNumberZero(result);
    return false;
}

// A shortcut that lends the cell without copying it. Null says only that the shortcut does not
// apply: the element may also exist but be owning or unset. The pointer is good until the vector
// moves.
const RValue* RValueArray_PlainElement(RValue* value, int32_t index) {
    if (KindOf(*value) != KIND_ARRAY) return nullptr;
    RValueArray* array = value->pArray;
    if (!array || index < 0 || index >= array->m_length || !array->m_pArray) return nullptr;
    const RValue* element = &array->m_pArray[index];
    if (KindIsOwning(element->kind) || KindOf(*element) == KIND_UNSET) return nullptr;
    StampOwner(array);
    g_pArrayElementHolder = nullptr;
    return element;
}

// Stores by copying bits, so neither the source nor the cell being replaced may own anything: the
// old contents are not released. All these tests precede the first change, and false means that
// nothing was stored.
bool RValueArray_StorePlain(RValue* value, const RValue* source, int32_t index) {
    if (KindOf(*value) != KIND_ARRAY || KindIsOwning(source->kind) || index < 0) return false;
    RValueArray* array = value->pArray;
    if (!array || (array->m_flags & ARRAY_FLAG_IMMUTABLE) ||
        (g_ArrayCopyOnWrite && array->m_owner != g_CurrentArrayOwner && array->m_refCount != 1))
        return false;
    // Cells past the length hold the number 0.
    if (index < array->m_length && KindIsOwning(array->m_pArray[index].kind)) return false;
    StampOwner(array);
    if (index >= array->m_length && !Grow(array, static_cast<int64_t>(index) + 1)) return false;
    RValue_CopyBits(&array->m_pArray[index], source);
    return true;
}

// Neither grows nor clones. If the error reporter returns, a value that is not an array comes back
// itself, while a bad index gives null.
RValue* RValue_GetArrayElement(RValue* value, int32_t index) {
    if (KindOf(*value) != KIND_ARRAY || !value->pArray) {
        RuntimeError_Printf("trying to index variable that is not an array");
        return value;
    }
    RValueArray* array = value->pArray;
    if (index < 0 || index >= array->m_length) {
        RuntimeError_Printf("index out of bounds request %d maximum size is %d", index, array->m_length);
        return nullptr;
    }
    return &array->m_pArray[index];
}

// The quiet counterpart of RValue_GetArrayElement: only an unset value raises an error, and other
// mismatches and bad indexes just give null.
RValue* RValueArray_ElementPtr(RValue* value, int32_t index) {
    uint32_t kind = KindOf(*value);
    if (kind == KIND_UNSET) {
        RuntimeError_Printf("ARRAY argument is unset");
        return nullptr;
    }
    if (kind != KIND_ARRAY || !value->pArray) return nullptr;
    RValueArray* array = value->pArray;
    if (index < 0 || index >= array->m_length) return nullptr;
    return &array->m_pArray[index];
}
