// The object base: member storage (slot arrays and member maps drawing on the
// pooled value cells), lookup along the prototype chain, the named setters of
// native code, creation with per-type free lists and the release of members.
#include "Instance/Instance_Object.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainObject.h"
#include "Instance/ScriptObject.h"
#include "Code/Code_Variable.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_ObjectPool.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Variable/Variable_BuiltIn.h"
#include <cstring>

// One stack per object kind, linked through m_pNext. ObjectBase_PushFreeList pushes and
// CObjectBase::Alloc pops; the objects stay constructed while they wait here.
CObjectBase* g_ObjectFreeLists[OBJECT_KIND_COUNT] = {};

namespace {

// The link of a returned cell is kept in its payload.
inline RValue*& NextCell(RValue* cell) { return *reinterpret_cast<RValue**>(cell); }

// A member cell: from the return list first, else from the pool.
RValue* NewMemberCell(uint32_t defaultKind) {
    RValue* cell = g_RValueReturnList;
    if (cell) {
        g_RValueReturnList = NextCell(cell);
        --g_RValueReturnCount;
    } else {
        cell = RValuePool::Alloc(&g_RValuePool, false);
    }
    // A cell from the return list still has the list link in its payload, so the payload is
    // cleared before the kind gives it a meaning.
    cell->v64 = 0;
    cell->kind = defaultKind;
    return cell;
}

// Releases what a cell holds and makes it undefined.
inline void ReleaseToUndefined(RValue* value) {
    RValue_Free(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = KIND_UNDEFINED;
}

}  // namespace

// ---------------------------------------------------------------------------
// Member map

namespace {

constexpr int32_t kMapInitialSize = 8;

// Slot 0 hashes to 1, because a stored hash of 0 marks an empty element. Up to key 0x7ffffffe
// different keys get different hashes, which lets MemberMap_Find compare hashes alone.
inline uint32_t KeyHash(uint32_t key) { return (key + 1) & 0x7fffffffu; }
// The product is cut to a whole number: 8 elements give 4, 16 give 9.
inline int32_t GrowThreshold(int32_t capacity) { return static_cast<int32_t>(static_cast<float>(capacity) * 0.6f); }
// m_usedLow has one bit for each of the first 32 elements; those beyond have none.
inline uint32_t LowBit(int32_t index) { return index < 32 ? 1u << index : 0u; }
// How many steps an element lies past its home, counted round the end of the table. With 8
// elements, hash 7 found at index 1 gives 7 & (8 + 1 - 7) = 2.
inline int32_t ProbeDistance(const ObjectMemberMap* map, int32_t index, uint32_t hash) {
    return map->m_curMask & (map->m_curSize + index - (map->m_curMask & static_cast<int32_t>(hash)));
}

// The capacity must be a power of two for the mask to work, and the elements must start zeroed to
// count as empty. The old element array is not freed here, so MapGrow keeps its pointer first.
void MapSetCapacity(ObjectMemberMap* map, int32_t capacity) {
    map->m_curSize = capacity;
    map->m_curMask = capacity - 1;
    map->m_growThreshold = GrowThreshold(capacity);
    map->m_usedLow = 0;
    map->m_elements = static_cast<ObjectMemberMap::Element*>(
        MM_CALLOC(static_cast<size_t>(capacity) * sizeof(ObjectMemberMap::Element)));
}

// Places an entry by Robin Hood displacement; the count is the caller's.
// Returns false when the key was already present (its cell replaced).
bool MapPlace(ObjectMemberMap* map, uint32_t key, uint32_t hash, RValue* cell) {
    int32_t i = static_cast<int32_t>(hash) & map->m_curMask;
    int32_t distance = 0;
    for (;;) {
        ObjectMemberMap::Element& e = map->m_elements[i];
        if (e.hash == 0) {
            e.v = cell;
            e.k = key;
            e.hash = hash;
            map->m_usedLow |= LowBit(i);
            return true;
        }
        int32_t existing = ProbeDistance(map, i, e.hash);
        // An element nearer its home than the one being placed gives up its position, and the loop
        // goes on placing the evicted one. With 8 elements and hashes 1 and 2 at home, hash 9
        // starts at 1, reaches index 2 at distance 1, takes it from hash 2 (distance 0), and hash
        // 2 moves on to index 3.
        if (existing < distance) {
            std::swap(e.v, cell);
            std::swap(e.k, key);
            std::swap(e.hash, hash);
            distance = existing;
        } else if (existing == distance && e.hash == hash && e.k == key) {
            // Only the pointer is replaced and the former cell is not returned to the pool;
            // GetOwnVar therefore looks the key up before it inserts.
            e.v = cell;
            return false;
        }
        i = (i + 1) & map->m_curMask;
        ++distance;
    }
}

// Doubles the table and places every entry again by its stored hash. The cells themselves do not
// move, so an RValue pointer handed out earlier stays good, while Element pointers do not. The
// count is unchanged, as MapPlace leaves it alone.
void MapGrow(ObjectMemberMap* map) {
    ObjectMemberMap::Element* old = map->m_elements;
    int32_t oldSize = map->m_curSize;
    MapSetCapacity(map, oldSize * 2);
    for (int32_t i = 0; i < oldSize; ++i)
        if (old[i].hash != 0) MapPlace(map, old[i].k, old[i].hash, old[i].v);
    MM_FREE(old);
}

}  // namespace

ObjectMemberMap* MemberMap_Create() {
    auto* map = static_cast<ObjectMemberMap*>(MM_CALLOC(sizeof(ObjectMemberMap)));
    MapSetCapacity(map, kMapInitialSize);
    return map;
}

// Frees the table only; the cells it points to have to be released or handed on before.
void MemberMap_Free(ObjectMemberMap* map) {
    if (!map) return;
    MM_FREE(map->m_elements);
    MM_FREE(map);
}

ObjectMemberMap::Element* MemberMap_Find(const ObjectMemberMap* map, uint32_t key) {
    uint32_t hash = KeyHash(key);
    int32_t i = static_cast<int32_t>(hash) & map->m_curMask;
    for (int32_t steps = 0;; ++steps) {
        ObjectMemberMap::Element& e = map->m_elements[i];
        // Stops at an empty element, or at one nearer its home than the steps taken: insertion
        // would have put the key in that place, so it cannot lie further on.
        if (e.hash == 0 || ProbeDistance(map, i, e.hash) < steps) return nullptr;
        if (e.hash == hash) return &e;
        i = (i + 1) & map->m_curMask;
    }
}

void MemberMap_Insert(ObjectMemberMap* map, uint32_t key, RValue* cell) {
    // Tested before the new entry is counted: in a map of 8 the fifth key still fits (4 > 4 is
    // false) and the sixth doubles it to 16. This keeps empty elements in the table, which end the
    // probing loops.
    if (map->m_numUsed > map->m_growThreshold) MapGrow(map);
    ++map->m_numUsed;
    // Counted in advance and taken back when the key was already there.
    if (!MapPlace(map, key, KeyHash(key), cell)) --map->m_numUsed;
}

// Takes the entry out and passes its cell, value included, to the caller, who has to release it.
// Null when the key is absent.
RValue* MemberMap_Remove(ObjectMemberMap* map, uint32_t key) {
    ObjectMemberMap::Element* found = MemberMap_Find(map, key);
    if (!found) return nullptr;
    RValue* cell = found->v;
    int32_t i = static_cast<int32_t>(found - map->m_elements);
    // Followers move back one place until an empty element or one at its home, so no gap cuts a
    // probe run short and no deletion marker is needed. Element pointers found earlier may now
    // show another key.
    for (;;) {
        int32_t next = (i + 1) & map->m_curMask;
        ObjectMemberMap::Element& n = map->m_elements[next];
        if (n.hash == 0 || ProbeDistance(map, next, n.hash) == 0) break;
        map->m_elements[i] = n;
        i = next;
    }
    map->m_elements[i] = ObjectMemberMap::Element{};
    // Only the last vacated position became empty; the ones before it were filled again, so their
    // bits stay set.
    map->m_usedLow &= ~LowBit(i);
    --map->m_numUsed;
    return cell;
}

// ---------------------------------------------------------------------------
// Construction and creation

CObjectBase::CObjectBase(int32_t slotCount, uint32_t defaultKind) {
    // The first object constructed sets up the cell pool; its lock serves as the sign that this
    // has been done.
    if (!g_RValuePool.m_lock) RValuePool::Init(&g_RValuePool);
    m_slotCount = slotCount > 0 ? static_cast<uint32_t>(slotCount) : 0;
    // Only the size is noted here; the slot array itself is made in Alloc, when asked for.
    m_slotCapacity = m_slotCount;
    m_defaultKind = defaultKind;
    m_creationCycle = GC_GetCurrentCycle();
    m_flags = OBJECT_FLAG_ALIVE;
}

CObjectBase::~CObjectBase() {
    // An object deleted while registered leaves no dangling table entry.
    if (m_handle >= 0 && m_handle < g_GCObjectTable.m_capacity && g_GCObjectTable.m_slots[m_handle] == this)
        GCObjectTable::Release(&g_GCObjectTable, m_handle);
    if (m_members) {
        ObjectMemberMap* map = m_members;
        for (int32_t i = 0; i < map->m_curSize; ++i) {
            ObjectMemberMap::Element& e = map->m_elements[i];
            if (e.hash == 0) continue;
            // The value goes first, since a returned cell's payload is taken over by the list
            // link.
            RValue_Free(e.v);
            RValuePool::ReturnCell(e.v, nullptr);
        }
        MemberMap_Free(map);
        m_members = nullptr;
    }
    if (m_slots) {
        // Runs over the capacity, not the count: a recycled object can count fewer slots than its
        // array holds.
        for (uint32_t i = 0; i < m_slotCapacity; ++i) RValue_Free(&m_slots[i]);
        MM_FREE(m_slots);
        m_slots = nullptr;
    }
    MM_FREE(m_weakRefs);
    m_weakRefs = nullptr;
    m_prototype = nullptr;
    m_weakRefCount = 0;
}

namespace {

// Writes the default kind into the kind word of every slot (undefined, 5,
// leaves the slots as they are).
void StampSlotKinds(CObjectBase* object) {
    if (!object->m_slots || object->m_defaultKind == KIND_UNDEFINED) return;
    for (uint32_t i = 0; i < object->m_slotCapacity; ++i) object->m_slots[i].kind = object->m_defaultKind;
}

}  // namespace

// Reuses an object from the free list of its kind, or constructs one when the list is empty or the
// type lies outside the table. Both ways end in the same registration with the collector, so a
// recycled object gets a handle, generation and creation cycle like a new one. A slotCount below
// zero counts as 0.
CObjectBase* CObjectBase::Alloc(int32_t slotCount, uint32_t defaultKind, int32_t type, bool makeSlots) {
    uint32_t count = slotCount > 0 ? static_cast<uint32_t>(slotCount) : 0;
    CObjectBase* object = nullptr;
    if (type >= 0 && type < OBJECT_KIND_COUNT && g_ObjectFreeLists[type]) {
        object = g_ObjectFreeLists[type];
        g_ObjectFreeLists[type] = object->m_pNext;
        if (g_ObjectFreeLists[type]) g_ObjectFreeLists[type]->m_pPrev = nullptr;
        if (object->m_slotCapacity < count) {
            if (makeSlots && object->m_slots) {
                object->m_slots = static_cast<RValue*>(MM_REALLOC(object->m_slots, count * sizeof(RValue)));
                // The grown part is not initialised by the reallocation. It is measured from the
                // old capacity, so this has to run before m_slotCapacity changes: from 4 to 10
                // slots, 6 are zeroed from index 4 on.
                std::memset(object->m_slots + object->m_slotCapacity, 0,
                            (count - object->m_slotCapacity) * sizeof(RValue));
            }
            object->m_slotCapacity = count;
        }
        object->m_slotCount = count;
        object->m_objectKind = type;
        object->m_defaultKind = defaultKind;
        object->m_pNext = nullptr;
        object->m_pPrev = nullptr;
        object->m_prototype = nullptr;
        StampSlotKinds(object);
    } else {
        object = new CObjectBase(slotCount, defaultKind);
        object->m_objectKind = type;
    }
    // Serves new objects and also recycled ones whose slot array FreeVariables has given up.
    if (makeSlots && !object->m_slots && count > 0) {
        if (object->m_slotCapacity < count) object->m_slotCapacity = count;
        object->m_slots = static_cast<RValue*>(MM_CALLOC(object->m_slotCapacity * sizeof(RValue)));
        StampSlotKinds(object);
    }
    object->m_handle = GCObjectTable::Add(&g_GCObjectTable, object);
    object->m_generation = GC_GetCurrentGeneration();
    object->m_creationCycle = GC_GetCurrentCycle();
    // Assigned, not or-ed, so flags of a former use, such as OBJECT_FLAG_CLASS_NAME_SET, do not
    // survive recycling.
    object->m_flags = OBJECT_FLAG_ALIVE;
    GC_TrackHandle(object->m_generation, object->m_handle);
    return object;
}

// Puts the object at the head of its kind's list, so the latest one in is the first reused. It
// releases no members, and m_objectKind must be a valid index of the table.
void ObjectBase_PushFreeList(CObjectBase* object) {
    CObjectBase*& head = g_ObjectFreeLists[object->m_objectKind];
    object->m_pNext = head;
    object->m_pPrev = nullptr;
    if (head) head->m_pPrev = object;
    head = object;
}

void CObjectBase::DrainFreeLists() {
    for (CObjectBase*& head : g_ObjectFreeLists) {
        while (head) {
            // The link is read first, as the delete takes it away with the object.
            CObjectBase* next = head->m_pNext;
            delete head;
            head = next;
        }
    }
}

// ---------------------------------------------------------------------------
// Member access

RValue* CObjectBase::FindOwnVarProbing(int32_t slot) const {
    if (!m_members) return nullptr;
    ObjectMemberMap::Element* e = MemberMap_Find(m_members, static_cast<uint32_t>(slot));
    return e ? e->v : nullptr;
}

// Finds the object's own member or makes one holding the default kind, so it never reports a
// member as missing. The prototype chain is not consulted.
RValue* CObjectBase::GetOwnVar(int32_t slot) {
    if (!m_members) {
        m_members = MemberMap_Create();
    } else if (RValue* cell = FindOwnVar(slot)) {
        return cell;
    }
    RValue* cell = NewMemberCell(m_defaultKind);
    MemberMap_Insert(m_members, static_cast<uint32_t>(slot), cell);
    return cell;
}

RValue* CObjectBase::GetVarForRead(int32_t slot) {
    RValue* cell = FindOwnVar(slot);
    // The nearest level that has the slot wins, even if its value there is unset or undefined.
    for (CObjectBase* level = m_prototype; !cell && level; level = level->m_prototype) cell = level->FindOwnVar(slot);
    // A slot missing along the whole chain is added to this object, so even a read can grow its
    // member map.
    if (!cell) cell = GetOwnVar(slot);
    if (KindOf(*cell) == KIND_OBJECT && ObjectBase_GetObjectKind(cell->pObj) == OBJECT_KIND_PROPERTY &&
        cell->pObj) {
        // A property yields the result of its getter, called for this object even when the
        // property was found on a prototype. The result lies in a scratch value, so writing
        // through the returned pointer does not change the member.
        auto* scratch = static_cast<RValue*>(Nursery_Alloc(sizeof(RValue)));
        scratch->v64 = 0;
        scratch->flags = 0;
        scratch->kind = KIND_UNDEFINED;
        RValue_GetOrCallProperty(scratch, cell, this, ARRAY_INDEX_WHOLE);
        return scratch;
    }
    return cell;
}

// Inherited members are not looked at: a write makes an own member, which from then on hides the
// prototype's.
RValue* CObjectBase::GetVarForWrite(int32_t slot) { return GetOwnVar(slot); }

namespace {

// The slot GetVariable would use for the name, without adding one: built-in
// names (x, id, depth, ...) live under their built-in slots.
int32_t ExistingSlot(const char* name) {
    const int32_t slot = Variable_FindSlot(nullptr, name);
    return slot >= 0 ? slot : Variable_BuiltIn_Find(name);
}

}  // namespace

// Looks at the object's own member map only, neither at prototypes nor at the slot array. A member
// that exists but is unset counts as absent.
bool CObjectBase::HasVariable(const char* name) const {
    int32_t slot = ExistingSlot(name);
    if (slot < 0) return false;
    RValue* cell = FindOwnVar(slot);
    return cell && KindOf(*cell) != KIND_UNSET;
}

RValue* CObjectBase::FindVariable(const char* name) {
    int32_t slot = ExistingSlot(name);
    if (slot < 0) return nullptr;
    if (m_slots) return static_cast<uint32_t>(slot) < m_slotCapacity ? &m_slots[slot] : nullptr;
    // For a known name the member is made if the object has none yet; null comes only from an
    // unknown name or a slot beyond the slot array.
    return GetOwnVar(slot);
}

RValue* CObjectBase::GetVariable(const char* name) {
    // Unlike FindVariable this registers a new name. An object with a slot array still gives null
    // for a slot past its capacity, as the array is not grown here.
    int32_t slot = Variable_GetOrAddSlot(nullptr, name);
    if (slot < 0) return nullptr;
    if (m_slots) return static_cast<uint32_t>(slot) < m_slotCapacity ? &m_slots[slot] : nullptr;
    return GetOwnVar(slot);
}

bool ObjectBase_RemoveOwnVar(CObjectBase* object, int32_t slot) {
    if (!object->m_members) return false;
    // The entry leaves the map before its value is released, so nothing that runs during the
    // release can reach the cell through this object.
    RValue* cell = MemberMap_Remove(object->m_members, static_cast<uint32_t>(slot));
    if (!cell) return false;
    ReleaseToUndefined(cell);
    RValuePool::ReturnCell(cell, nullptr);
    return true;
}

// ---------------------------------------------------------------------------
// Named setters

namespace {

// The member a named setter writes, released; null on a dead object.
RValue* SetterTarget(CObjectBase* object, const char* name) {
    if (!object->IsAlive()) return nullptr;
    RValue* cell = object->GetVariable(name);
    // After this the cell still shows its old payload and kind, so each setter must overwrite them
    // before anything else reads the cell.
    if (cell) RValue_Free(cell);
    return cell;
}

}  // namespace

void CObjectBase::SetVarObject(const char* name, CObjectBase* value, uint32_t flags) {
    RValue* cell = SetterTarget(this, name);
    if (!cell) return;
    cell->pObj = value;
    cell->flags = flags;
    cell->kind = KIND_OBJECT;
    // Tells the collector about the new reference from this object to the value, once it is
    // stored.
    GC_WriteBarrier(this, value);
}

void CObjectBase::SetVarBool(const char* name, uint32_t value, uint32_t flags) {
    RValue* cell = SetterTarget(this, name);
    if (!cell) return;
    // Kept as a double of exactly 1.0 or 0.0, so a value of 7 is stored as 1.0.
    cell->val = value ? 1.0 : 0.0;
    cell->flags = flags;
    cell->kind = KIND_BOOL;
}

void CObjectBase::SetVarNumber(const char* name, int32_t value, uint32_t flags) {
    RValue* cell = SetterTarget(this, name);
    if (!cell) return;
    cell->val = static_cast<double>(value);
    cell->flags = flags;
    cell->kind = KIND_NUMBER;
}

void CObjectBase::SetVarReal(const char* name, double value, uint32_t flags) {
    RValue* cell = SetterTarget(this, name);
    if (!cell) return;
    cell->val = value;
    cell->flags = flags;
    cell->kind = KIND_NUMBER;
}

void CObjectBase::SetVarInt64(const char* name, int64_t value, uint32_t flags) {
    RValue* cell = SetterTarget(this, name);
    if (!cell) return;
    // Stays an integer in the payload: 9007199254740993 is kept exactly, where a double would
    // round it.
    cell->v64 = value;
    cell->flags = flags;
    cell->kind = KIND_INT64;
}

void CObjectBase::SetVarString(const char* name, const char* value, uint32_t flags) {
    RValue* cell = SetterTarget(this, name);
    if (!cell) return;
    RValue_InitString(cell, value);
    // Written after the string is set up, so the caller's flags stand whatever the set-up put
    // there. The kind is not set here, unlike in the other setters, so RValue_InitString has to do
    // it.
    cell->flags = flags;
}

void CObjectBase::SetVarPtr(const char* name, void* value, uint32_t flags) {
    RValue* cell = SetterTarget(this, name);
    if (!cell) return;
    cell->ptr = value;
    cell->flags = flags;
    cell->kind = KIND_PTR;
}

void CObjectBase::SetVarValue(const char* name, const RValue* value, uint32_t flags) {
    // A dead object returns before the context push, so the push and the pop below stay paired.
    if (!IsAlive()) return;
    // The copy takes its reference before the member is released: the source
    // may be that member, or live in something only the member holds.
    GCContext_Push(this);
    RValue copy;
    RValue_Copy(&copy, value);
    if (RValue* cell = SetterTarget(this, name)) {
        // The bits, and with them the reference held by the copy, move into the member without a
        // second one being taken. Only when there is no member to take it does the other branch
        // release the copy.
        RValue_CopyBits(cell, &copy);
        cell->flags = flags;
    } else {
        RValue_Free(&copy);
    }
    GCContext_Pop(1);
}

void CObjectBase::AddNativeMethod(const char* name, bool unbound, CompiledScriptFunction getter,
                                  CompiledScriptFunction setter, uint32_t flags) {
    // Built-in names are tried first, so a getter for such a name lands under the slot that reads
    // of it use.
    int32_t slot = Variable_BuiltIn_Find(name);
    if (slot < 0) slot = Variable_GetOrAddSlot(nullptr, name);
    RValue* cell = (m_slots && static_cast<uint32_t>(slot) < m_slotCapacity) ? &m_slots[slot] : GetOwnVar(slot);
    RValue_Free(cell);
    // Made undefined before Property_Create runs, so the cell does not show a released value while
    // the property is being created.
    RValue_SetUndefined(cell);
    // An unbound property gets no owner; InitNativeStruct asks for that because its prototype is
    // shared by many objects.
    CObjectBase* property = Property_Create(unbound ? nullptr : this, getter, setter);
    cell->pObj = property;
    cell->flags = flags;
    cell->kind = KIND_OBJECT;
    GC_WriteBarrier(this, property);
}

void CObjectBase::AddWeakRef(WeakRef* weakRef) {
    m_weakRefs = static_cast<WeakRef**>(MM_REALLOC(m_weakRefs, (m_weakRefCount + 1) * sizeof(WeakRef*)));
    // The array grows by one entry per call, so the count is also its size. ClearWeakRefs later
    // reaches the weak references through these pointers.
    m_weakRefs[m_weakRefCount++] = weakRef;
    GC_WriteBarrier(this, weakRef);
}

// Sets the class name and property hooks, then links the object to the prototype kept in the
// holder. The first call for a holder builds that prototype; later calls reuse it and ignore
// prototypeClassName and methods. Without a holder the present prototype stays.
void CObjectBase::InitNativeStruct(CObjectBase** prototypeHolder, const char* className,
                                   const char* prototypeClassName, const NativeMethodRow* methods,
                                   int32_t methodCount) {
    m_flags |= OBJECT_FLAG_ALIVE;
    m_class = className;
    m_getOwnProperty = JS_DefaultGetOwnProperty;
    m_deleteProperty = JS_DefaultDeleteProperty;
    m_defineOwnProperty = JS_DefaultDefineOwnProperty;
    if (!prototypeHolder) return;
    if (!*prototypeHolder) {
        // With unset as the default kind, a member that a lookup merely creates on the prototype
        // does not count as present in HasVariable.
        CObjectBase* prototype = Alloc(0, KIND_UNSET, OBJECT_KIND_PROTOTYPE, false);
        prototype->m_prototype = JS_CreateObjectPrototype();
        prototype->m_class = prototypeClassName;
        prototype->m_flags |= OBJECT_FLAG_ALIVE;
        prototype->m_objectKind = OBJECT_KIND_PROTOTYPE;
        prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
        for (int32_t i = 0; i < methodCount; ++i)
            prototype->AddNativeMethod(methods[i].m_name, true, methods[i].m_getter, methods[i].m_setter, 0);
        // The holder is a plain pointer, so the root keeps the prototype alive even while no
        // object uses it.
        GC_AddRoot(prototype);
        *prototypeHolder = prototype;
    }
    m_prototype = *prototypeHolder;
    GC_WriteBarrier(this, m_prototype);
}

// Builds the chain this, statics, parentStatics; GetVarForRead then searches them in that order.
void CObjectBase::LinkPrototypes(CObjectBase* statics, CObjectBase* parentStatics) {
    statics->m_prototype = parentStatics;
    m_prototype = statics;
}

void CObjectBase::SetConstructorName(CObjectBase* object, const char* name) {
    // The first name given here wins. InitNativeStruct sets a class name without this flag, so its
    // name can still be replaced once.
    if (!object || (object->m_flags & OBJECT_FLAG_CLASS_NAME_SET)) return;
    object->m_class = name;
    object->m_flags |= OBJECT_FLAG_CLASS_NAME_SET;
}

void CObjectBase::SetPrototype(CObjectBase* object, CObjectBase* prototype) { object->m_prototype = prototype; }

// ---------------------------------------------------------------------------
// Release

void CObjectBase::FreeVariables(uint32_t flags, GCReleaseList* list) {
    if (m_slots) {
        for (uint32_t i = 0; i < m_slotCapacity; ++i) {
            RValue* slot = &m_slots[i];
            // Values that own nothing are passed over, since the whole array is freed right after.
            if (KindIsOwning(slot->kind)) {
                RValue_FreePayload(slot);
                slot->v64 = 0;
                slot->flags = 0;
                slot->kind = KIND_UNDEFINED;
            }
        }
        MM_FREE(m_slots);
        m_slots = nullptr;
        m_slotCount = 0;
        m_slotCapacity = 0;
    }
    if (ObjectMemberMap* map = m_members) {
        // Bit 0 asks for the map to be emptied in place, so that it can be kept for the object's
        // next use.
        bool empty = (flags & 1) != 0;
        for (int32_t i = 0; i < map->m_curSize; ++i) {
            ObjectMemberMap::Element& e = map->m_elements[i];
            if (e.hash == 0) continue;
            RValue* cell = e.v;
            uint32_t kind = KindOf(*cell);
            // With a release list, strings and arrays are not released here: the cell goes on the
            // list with its value still inside. Other kinds are released at once, and only their
            // emptied cell is handed over.
            if (list && (kind == KIND_STRING || kind == KIND_ARRAY)) {
                // Counted when the main thread returns the cell after releasing the value.
                GCReleaseList_AddValue(list, cell, 1);
            } else {
                ReleaseToUndefined(cell);
                RValuePool::ReturnCell(cell, list);
            }
            if (empty) {
                // Clearing without moving followers back is fine here, because the loop goes by
                // index and leaves no entry behind.
                e = ObjectMemberMap::Element{};
                --map->m_numUsed;
            }
        }
        if (empty) map->m_usedLow = 0;
        // An emptied map of the initial 8 elements is kept; one that has grown to 16 or more is
        // freed, as is any map when bit 0 is not set.
        if (!empty || map->m_curSize >= 9) {
            MemberMap_Free(map);
            m_members = nullptr;
        }
    }
    m_prototype = nullptr;
}

// Nulls the target of each registered weak reference, so none keeps pointing at an object about to
// be released, then drops the list.
void CObjectBase::ClearWeakRefs() {
    for (uint32_t i = 0; i < m_weakRefCount; ++i)
        if (m_weakRefs[i]) m_weakRefs[i]->m_target = nullptr;
    MM_FREE(m_weakRefs);
    m_weakRefs = nullptr;
    m_weakRefCount = 0;
}

void CObjectBase::Free(uint32_t flags) {
    // Weak references are cut before the members go, so none leads to a half-released object. The
    // null list makes every value be released within this call.
    ClearWeakRefs();
    FreeVariables(flags, nullptr);
}

// Differs from Free in two ways: strings and arrays are left to the list, and weak references are
// not touched, so cutting them takes a separate ClearWeakRefs call.
void CObjectBase::FreeDeferred(uint32_t flags, GCReleaseList* list) { FreeVariables(flags, list); }
