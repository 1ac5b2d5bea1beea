// With blocks: designating the instances of a target, the compiled-code
// iteration, the instance scratch list and the interpreter's environment
// push and pop.
#include "Code/VM_ExecWith.h"

#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Code/VM_Exec.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Lookup.h"
#include "MemoryManager.h"
#include "Room/Room_Instances.h"

namespace {

// ---------------------------------------------------------------------------
// Instance scratch list

struct ScratchList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;
};
ScratchList s_scratch;

void Unlink(CInstance* instance) {
    CollisionLink& link = instance->m_scratchLink;
    (link.m_pPrev ? link.m_pPrev->m_scratchLink.m_pNext : s_scratch.first) = link.m_pNext;
    (link.m_pNext ? link.m_pNext->m_scratchLink.m_pPrev : s_scratch.last) = link.m_pPrev;
    link = CollisionLink{};
    --s_scratch.count;
}

// ---------------------------------------------------------------------------
// Designating

constexpr int32_t kNothing = -1;

inline bool IsSelectable(const CInstance* instance) {
    return (Instance_GetFlags(instance) & INSTANCE_FLAGS_NOT_LIVE) == 0;
}


CInstance** NewList(int32_t count) {
    auto** list = static_cast<CInstance**>(MM_ALLOC(sizeof(CInstance*) * static_cast<size_t>(count + 1)));
    list[0] = nullptr;
    return list;
}

int32_t Single(CInstance* instance, CInstance*** list) {
    *list = NewList(1);
    (*list)[1] = instance;
    return 1;
}

// Every selectable instance of the current room's active list, in list order.
int32_t GatherRoom(CInstance*** list) {
    int32_t count = 0;
    for (CInstance* i = Room_FirstActiveInstance(); i; i = Room_NextActiveInstance(i))
        if (IsSelectable(i)) ++count;
    if (count == 0) return 0;
    *list = NewList(count);
    int32_t n = 0;
    for (CInstance* i = Room_FirstActiveInstance(); i && n < count; i = Room_NextActiveInstance(i))
        if (IsSelectable(i)) (*list)[++n] = i;
    return n;
}

void AppendMatching(const InstanceList& pending, int32_t objectIndex) {
    for (int32_t k = 0; k < pending.m_count; ++k) {
        CInstance* instance = pending.m_items[k];
        if (instance && IsSelectable(instance) && Instance_IsOfObject(instance, objectIndex))
            InstanceScratchList_Append(instance);
    }
}

// The selectable instances of the object's list (with descendants), then of
// the run loop's changed-object and activation lists that belong to the
// object or a descendant; one met again moves to the end.
int32_t GatherObject(int32_t objectIndex, CInstance*** list) {
    if (!Object_Exists(objectIndex)) return 0;
    InstanceScratchList_Clear();
    ObjectInstanceWalk walk;
    for (CInstance* i = ObjectInstances_First(objectIndex, &walk); i; i = ObjectInstances_Next(&walk))
        if (IsSelectable(i)) InstanceScratchList_Append(i);
    AppendMatching(g_ChangedObjectInstances, objectIndex);
    AppendMatching(g_ActivationChangeInstances, objectIndex);
    int32_t count = InstanceScratchList_Count();
    if (count == 0) return 0;
    *list = NewList(count);
    CInstance* last = nullptr;
    InstanceScratchList_Drain(*list + 1, &last);
    return count;
}

// What the target designates: kNothing, 0, or the number of instances in
// *list (an empty entry, then gathering order). `below` is the value under
// the target on the interpreter's stack, null for compiled code.
int32_t Designate(const RValue* target, const RValue* below, CInstance* self, CInstance* other,
                  CInstance*** list) {
    *list = nullptr;
    uint32_t kind = KindOf(*target);
    if (kind == KIND_UNDEFINED) return kNothing;
    if (kind == KIND_OBJECT) return target->pObj ? Single(reinterpret_cast<CInstance*>(target->pObj), list) : 0;
    if (!VM_KindStandsForId(kind)) {
        RuntimeError_Printf("invalid with reference");
        return kNothing;  // not unwound: nothing is designated
    }
    int32_t id = RValue_ToInt32(target);
    if (id >= 100000) {
        CInstance* instance = Instance_FindById(id);
        return instance && IsSelectable(instance) ? Single(instance, list) : 0;
    }
    if (id >= 0) return GatherObject(id, list);
    switch (id) {
    case -1:
    case -6:
        return Single(self, list);
    case -2:
        return Single(other, list);
    case -3:
        return GatherRoom(list);
    case -4:
    case -5:
    case -7:
        return kNothing;
    case -9:
        // The value below the marker is the target; compiled code has none.
        return below ? Designate(below, nullptr, self, other, list) : kNothing;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Environment records

inline VMEnvWord Word(CInstance* instance) { return reinterpret_cast<VMEnvWord>(instance); }
inline CInstance* InstanceOf(VMEnvWord word) { return reinterpret_cast<CInstance*>(word); }

// Pushes the record for `count` designated instances (the list is kept only
// for three or more) and moves self and other onto the first visit.
VMEnvWord* PushRecord(VMEnvWord* top, int32_t count, CInstance** list, CInstance** self, CInstance** other,
                      bool* skip) {
    CInstance* savedSelf = *self;
    CInstance* savedOther = *other;
    // Every record ends with the saved pair.
    top -= 2;
    top[0] = Word(savedOther);
    top[1] = Word(savedSelf);
    *skip = count <= 0;
    if (count <= 0) {
        *--top = 0;
        return top;
    }
    *other = savedSelf;
    if (count >= 3) {
        top -= 3;
        top[0] = -1;
        top[1] = reinterpret_cast<VMEnvWord>(list + count);
        top[2] = reinterpret_cast<VMEnvWord>(list);
        *self = list[count];
        return top;
    }
    *--top = 0;
    if (count == 2) *--top = Word(list[2]);
    *self = list[1];
    MM_FREE(list);
    return top;
}

// Restores self and other from the pair that ends a record at `saved`.
VMEnvWord* EndBlock(VMEnvWord* saved, CInstance** self, CInstance** other) {
    *other = InstanceOf(saved[0]);
    *self = InstanceOf(saved[1]);
    return saved + 2;
}

}  // namespace

// ---------------------------------------------------------------------------
// Compiled code

int32_t VM_WithBegin(WithState* state, CInstance** self, CInstance** other, const RValue* target) {
    state->m_savedSelf = *self;
    state->m_savedOther = *other;
    state->m_list = nullptr;
    state->m_cursor = nullptr;
    CInstance** list = nullptr;
    int32_t count = Designate(target, nullptr, *self, *other, &list);
    if (count <= 0) return count;
    state->m_list = list;
    state->m_cursor = list + count;
    *self = *state->m_cursor;
    *other = state->m_savedSelf;
    return count;
}

bool VM_WithNext(WithState* state, CInstance** self) {
    if (!state->m_list || state->m_cursor <= state->m_list) return false;
    --state->m_cursor;
    if (!*state->m_cursor) return false;  // the empty entry before the first
    *self = *state->m_cursor;
    return true;
}

void VM_WithEnd(WithState* state, CInstance** self, CInstance** other) {
    WithIterator_Free(state);
    *self = state->m_savedSelf;
    *other = state->m_savedOther;
}

WithState* WithIterator_Free(WithState* state) {
    if (state->m_list) {
        MM_FREE(state->m_list);
        state->m_list = nullptr;
    }
    return state;
}

// ---------------------------------------------------------------------------
// Instance scratch list

void InstanceScratchList_Clear() {
    while (s_scratch.first) Unlink(s_scratch.first);
}

void InstanceScratchList_Append(CInstance* instance) {
    CollisionLink& link = instance->m_scratchLink;
    if (link.m_pList == &s_scratch) Unlink(instance);
    link.m_pPrev = s_scratch.last;
    link.m_pNext = nullptr;
    link.m_pList = &s_scratch;
    (s_scratch.last ? s_scratch.last->m_scratchLink.m_pNext : s_scratch.first) = instance;
    s_scratch.last = instance;
    ++s_scratch.count;
}

int32_t InstanceScratchList_Count() { return s_scratch.count; }

CInstance** InstanceScratchList_Drain(CInstance** array, CInstance** current) {
    while (CInstance* instance = s_scratch.first) {
        Unlink(instance);
        *current = instance;
        *array++ = instance;
    }
    return array;
}

// ---------------------------------------------------------------------------
// Interpreter environment push and pop

VMEnvWord* VM_EnvPush(VMFrame* frame, VMEnvWord* top, const RValue* target, const RValue* below, CInstance** self,
                      CInstance** other, bool* skip) {
    CInstance** list = nullptr;
    int32_t count = 0;
    uint32_t kind = KindOf(*target);
    int32_t id = VM_KindStandsForId(kind) ? RValue_ToInt32(target) : 0;
    if (VM_KindStandsForId(kind) && id == -7) {
        VM_Error(frame, "Cannot use local in with statement");
    } else if (VM_KindStandsForId(kind) && id == -5) {
        VM_Error(frame, "Cannot use global in with statement");
    } else {
        count = Designate(target, below, *self, *other, &list);
    }
    return PushRecord(top, count, list, self, other, skip);
}

VMEnvWord* VM_EnvPushObject(VMFrame* frame, VMEnvWord* top, const RValue* value, CInstance** self,
                            CInstance** other, bool* skip) {
    CInstance** list = nullptr;
    int32_t count = 0;
    if (KindOf(*value) == KIND_OBJECT && value->pObj) count = Single(reinterpret_cast<CInstance*>(value->pObj), &list);
    else VM_Error(frame, "FOo");
    return PushRecord(top, count, list, self, other, skip);
}

VMEnvWord* VM_EnvPop(VMEnvWord* top, bool leave, CInstance** self, CInstance** other, bool* again) {
    *again = false;
    if (top[0] == -1) {
        auto** cursor = reinterpret_cast<CInstance**>(top[1]);
        auto** list = reinterpret_cast<CInstance**>(top[2]);
        if (!leave && cursor > list && cursor[-1]) {
            top[1] = reinterpret_cast<VMEnvWord>(cursor - 1);
            *self = cursor[-1];
            *again = true;
            return top;
        }
        MM_FREE(list);
        return EndBlock(top + 3, self, other);
    }
    if (top[0] != 0) {
        if (!leave) {
            *self = InstanceOf(top[0]);
            *again = true;
            return top + 1;  // the second instance's word is dropped
        }
        return EndBlock(top + 2, self, other);
    }
    return EndBlock(top + 1, self, other);
}

bool VM_KindStandsForId(uint32_t kind) {
    switch (kind) {
    case KIND_NUMBER:
    case KIND_STRING:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL:
    case KIND_REF: return true;
    default: return false;
    }
}
