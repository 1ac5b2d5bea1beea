// The object table, the OBJT chunk reader, the per-event object lists and
// the set of colliding object pairs.
#include "Object/Object_Main.h"

#include "Base/Debug_Console.h"
#include "MemoryManager.h"
#include "Object/Object_Class.h"
#include "Object/Object_Layout.h"
#include "Object/Object_Event.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"
#include "Timing.h"

#include <cstring>
#include <unordered_set>

// Keeps the game's objects in a hash table by index and derives from them the lists that say which
// objects react to which event. Object_Load fills the table from the OBJT chunk, has the event
// tables built and then appends one internal object. ObjectLists must run after that, since it
// asks each object for its events, and it ends by marking objects with collision events and
// recording their pairs. The table owns its objects, while the event lists and the pair set hold
// only indices. ObjectCount bounds the indices and may exceed the number of objects, because empty
// chunk entries leave gaps.
int32_t ObjectCount = 0;
int32_t InternalObjectIndex = 0;

namespace {

// A power of two, so that index & (kBuckets - 1) picks the bucket: index 513 shares bucket 1 with
// index 1. A negative index also lands on a valid bucket, and -1 gives 511.
constexpr int32_t kBuckets = 512;
constexpr const char* kInternalPrefix = "__QBInternalObject__";

struct TableNode {
    TableNode* m_pNext;
    TableNode* m_pPrev;
    int32_t m_index;
    CGameObject* m_pObject;
};

struct Bucket {
    TableNode* m_pFirst;
    TableNode* m_pLast;
};

struct ObjectTable {
    Bucket m_buckets[kBuckets];
    int32_t m_count;
};

ObjectTable* s_table = nullptr;

ObjectEventList s_lists[OBJECT_LIST_TYPES][OBJECT_LIST_SUBTYPES];
std::unordered_set<uint64_t>* s_pairs = nullptr;

// Walks the table in bucket order, each chain from first to last.
template <class Visit>
void ForEachObject(Visit visit) {
    // The visitor must not remove the node being visited, because its m_pNext is read after the
    // call. The order is by bucket, not by index: 0, 512, 1.
    if (!s_table) return;
    for (Bucket& bucket : s_table->m_buckets)
        for (TableNode* node = bucket.m_pFirst; node; node = node->m_pNext) visit(node->m_pObject);
}

// Removes the node of an index and answers its object.
CGameObject* Take(int32_t index) {
    // The table must exist. Ownership of the object passes to the caller; only the node is freed
    // here. A node without a neighbour on one side updates that end of the bucket instead.
    Bucket& bucket = s_table->m_buckets[index & (kBuckets - 1)];
    for (TableNode* node = bucket.m_pFirst; node; node = node->m_pNext) {
        if (node->m_index != index) continue;
        (node->m_pPrev ? node->m_pPrev->m_pNext : bucket.m_pFirst) = node->m_pNext;
        (node->m_pNext ? node->m_pNext->m_pPrev : bucket.m_pLast) = node->m_pPrev;
        CGameObject* object = node->m_pObject;
        MemoryManager::Free(node);
        --s_table->m_count;
        return object;
    }
    return nullptr;
}

}  // namespace

void Object_Init() {
    if (!s_table)
        s_table = static_cast<ObjectTable*>(MemoryManager::Alloc(sizeof(ObjectTable), __FILE__, __LINE__, true));
    ObjectCount = 0;
}

void Object_ResetAll() {
    Object_Free();
    Object_Init();
    g_ManagedObjectsExist = false;
}

// The table takes ownership. The index must not be present yet: new nodes go to the end of the
// chain, so lookups would keep answering the earlier one. ObjectCount is left to the callers.
void Object_Add(CGameObject* object) {
    if (!s_table) Object_Init();
    auto* node = static_cast<TableNode*>(MemoryManager::Alloc(sizeof(TableNode), __FILE__, __LINE__, false));
    node->m_index = object->m_index;
    node->m_pObject = object;
    node->m_pNext = nullptr;
    Bucket& bucket = s_table->m_buckets[object->m_index & (kBuckets - 1)];
    node->m_pPrev = bucket.m_pLast;
    (bucket.m_pLast ? bucket.m_pLast->m_pNext : bucket.m_pFirst) = node;
    bucket.m_pLast = node;
    ++s_table->m_count;
}

CGameObject* Object_Data(int32_t index) {
    if (!s_table) return nullptr;
    for (TableNode* node = s_table->m_buckets[index & (kBuckets - 1)].m_pFirst; node; node = node->m_pNext)
        if (node->m_index == index) return node->m_pObject;
    return nullptr;
}

bool Object_Exists(int32_t index) { return Object_Data(index) != nullptr; }

const char* Object_GetName(int32_t index) {
    CGameObject* object = Object_Data(index);
    return object && object->m_pName ? object->m_pName : "<undefined>";
}

// Among equal names the first in bucket order wins, so index 512 is found before index 1. The walk
// can't stop early, hence the found < 0 test. Answers -1 when nothing matches.
int32_t Object_Find(const char* name) {
    if (!name) return -1;
    int32_t found = -1;
    ForEachObject([&](CGameObject* object) {
        if (found < 0 && object->m_pName && std::strcmp(object->m_pName, name) == 0) found = object->m_index;
    });
    return found;
}

// The caller's array needs room for every named object that lacks the internal prefix, as no size
// is passed. Indices come in bucket order, not ascending.
int32_t Object_GetAllIndices(int32_t* out) {
    int32_t n = 0;
    const size_t prefix = std::strlen(kInternalPrefix);
    ForEachObject([&](CGameObject* object) {
        if (object->m_pName && std::strncmp(object->m_pName, kInternalPrefix, prefix) != 0) out[n++] = object->m_index;
    });
    return n;
}

void Object_ClearAllInstanceLists() {
    ForEachObject([](CGameObject* object) { object->ClearInstanceLists(); });
}

// Takes the first index past the loaded ones: after a chunk of 3 entries it gets index 3, the name
// ends in 3, and ObjectCount becomes 4.
void Object_CreateInternal() {
    auto* object = new CGameObject(ObjectCount);
    char digits[16];
    IntToString(ObjectCount, digits, 10);
    // Prefix, digits and the terminator: 20 + 1 + 1 = 22 bytes for index 3.
    const size_t length = std::strlen(kInternalPrefix) + std::strlen(digits) + 1;
    auto* name = static_cast<char*>(MemoryManager::Alloc(length, __FILE__, __LINE__, false));
    std::strcpy(name, kInternalPrefix);
    std::strcat(name, digits);
    object->AdoptName(name);
    Object_Add(object);
    InternalObjectIndex = ObjectCount;
    ++ObjectCount;
}

void Object_Free() {
    if (!s_table) return;
    if (ObjectCount > 0) delete Take(InternalObjectIndex);
    for (Bucket& bucket : s_table->m_buckets) {
        while (TableNode* node = bucket.m_pFirst) {
            // The head moves on before the node is freed, since its m_pNext can't be read
            // afterwards.
            bucket.m_pFirst = node->m_pNext;
            delete node->m_pObject;
            MemoryManager::Free(node);
        }
        bucket.m_pLast = nullptr;
    }
    MemoryManager::Free(s_table);
    s_table = nullptr;
    ObjectCount = 0;
    InternalObjectIndex = 0;
}

void Object_ShutdownHook() {}

bool Object_Load(uint8_t* body, uint32_t size, uint8_t* fileBase) {
    using namespace FormLayout;
    if (!s_table) Object_Init();
    if (size < kListCountSize) {
        GameFile_Error("OBJT chunk too short");
        return false;
    }
    const uint32_t count = FormView::U32(body);
    // The size test above keeps size - kListCountSize from wrapping around.
    if (!FormView::CountFits(count, kListEntrySize, size - kListCountSize) || count > 100000) {
        GameFile_Error("OBJT chunk lists %u objects, more than it holds", count);
        return false;
    }
    ObjectCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = FormView::U32(body + kListCountSize + i * kListEntrySize);
        if (offset == 0) continue;
        auto* object = new CGameObject(static_cast<int32_t>(i));
        // Added before its data is read, so that a failed load leaves the object owned by the
        // table and Object_Free can release it.
        Object_Add(object);
        if (!object->Load(offset, g_GameFileVersion)) return false;
        bool ok = true;
        const char* name = GameFile_Text(FormView::U32(fileBase + offset + Objt::Name), "object name", &ok);
        if (!ok) return false;
        object->SetName(name);
    }
    // Runs before the internal object exists, so the event tables are built from the chunk's
    // objects alone.
    if (!Object_BuildEventTables()) return false;
    Object_CreateInternal();
    return true;
}

bool Object_Prepare() {
    Console_Output("Preparing %d objects:\n", ObjectCount);
    return true;
}

// ---------------------------------------------------------------------------
// Per-event object lists

namespace {

void Append(ObjectEventList* list, int32_t objectIndex) {
    // Grows by five entries when full; the first call starts from a null array with capacity 0.
    if (list->m_count == list->m_capacity) {
        list->m_capacity += 5;
        list->m_objects = static_cast<int32_t*>(MemoryManager::Realloc(
            list->m_objects, sizeof(int32_t) * static_cast<size_t>(list->m_capacity), __FILE__, __LINE__));
    }
    list->m_objects[list->m_count++] = objectIndex;
}

void BuildEvent(int32_t type, int32_t highestSubtype) {
    // Only the counts are reset, so a rebuild reuses the arrays already allocated.
    for (ObjectEventList& list : s_lists[type]) list.m_count = 0;
    for (int32_t subtype = 0; subtype <= highestSubtype; ++subtype) {
        for (int32_t j = 0; j < ObjectCount; ++j) {
            CGameObject* object = Object_Data(j);
            if (!object) continue;
            CEvent* event = object->GetEvent(type, subtype);
            // Alarm events are listed even without code; other types need code. Going through j
            // upwards keeps each list in ascending object order.
            if (event && (type == EVENT_ALARM || event->m_pCode)) Append(&s_lists[type][subtype], j);
        }
    }
}

}  // namespace

void ObjectLists() {
    BuildEvent(EVENT_CREATE, 0);
    BuildEvent(EVENT_DESTROY, 0);
    BuildEvent(EVENT_ALARM, 12);
    BuildEvent(EVENT_STEP, 16);
    // Collision lists stay empty; collisions are described by the flags and pairs of
    // CreateColPairs.
    for (ObjectEventList& list : s_lists[EVENT_COLLISION]) list.m_count = 0;
    BuildEvent(EVENT_KEYBOARD, 128);
    BuildEvent(EVENT_MOUSE, 128);
    BuildEvent(EVENT_OTHER, 128);
    BuildEvent(EVENT_DRAW, 77);
    BuildEvent(EVENT_KEYPRESS, 128);
    BuildEvent(EVENT_KEYRELEASE, 128);
    BuildEvent(EVENT_GESTURE, 128);
    BuildEvent(EVENT_PRECREATE, 0);
    CreateColPairs();
}

void ObjectLists_Free() {
    for (auto& row : s_lists)
        for (ObjectEventList& list : row) {
            MemoryManager::Free(list.m_objects);
            // Clears pointer and capacity too, so that a later Append allocates afresh rather than
            // reusing the freed array.
            list = ObjectEventList{};
        }
    if (s_pairs) s_pairs->clear();
}

const ObjectEventList* ObjectLists_Get(int32_t type, int32_t subtype) {
    if (type < 0 || type >= OBJECT_LIST_TYPES || subtype < 0 || subtype >= OBJECT_LIST_SUBTYPES) return nullptr;
    return &s_lists[type][subtype];
}

void CreateColPairs() {
    const int64_t start = Timing_Time();
    bool physics = false;
    ForEachObject([&](CGameObject* object) { physics = physics || object->m_usesPhysics; });
    // The pairs are recorded only when an object uses physics, managed objects exist or feature
    // bit 57 is set. The collision flags below are set in every case.
    const bool withPairs = physics || g_ManagedObjectsExist || ((static_cast<uint64_t>(g_FeatureMask) >> 57) & 1);
    if (!s_pairs) s_pairs = new std::unordered_set<uint64_t>();
    int32_t counted = 0;
    for (int32_t j = 0; j < ObjectCount; ++j) {
        CGameObject* object = Object_Data(j);
        if (!object) continue;
        bool countedThis = false;
        for (int32_t i = 0; i < object->m_events.Capacity(); ++i) {
            const auto& slot = object->m_events.Slot(i);
            if (slot.hash == 0 || EventKeyType(slot.k) != EVENT_COLLISION) continue;
            object->m_flags |= OBJECT_COLLISION_EVENTS;
            // The subtype of a collision event is the index of the other object, which may name an
            // index without an object; then only this object is flagged.
            CGameObject* other = Object_Data(EventKeySubtype(slot.k));
            if (other) other->m_flags |= OBJECT_COLLISION_EVENTS;
            if (!withPairs) continue;
            if (!countedThis) {
                ++counted;
                countedThis = true;
            }
            if (other) {
                // The larger index goes in the upper half, so both directions give one key: 3 with
                // 7 and 7 with 3 both store 0x0000000700000003. An object paired with itself has
                // its index in both halves.
                const uint64_t larger = static_cast<uint32_t>(j > other->m_index ? j : other->m_index);
                const uint64_t smaller = static_cast<uint32_t>(j > other->m_index ? other->m_index : j);
                s_pairs->insert((larger << 32) | smaller);
            }
        }
    }
    const int64_t micros = Timing_Time() - start;
    Console_Output("CreateColPairs took %lfs %lld usecs for %d object types obj_col_numb=%d physobjcount=%d resizes %d "
                   "final size %d\n",
                   static_cast<double>(micros / 1000) / 1000.0, static_cast<long long>(micros), ObjectCount, 0,
                   counted, 0, static_cast<int32_t>(s_pairs->size()));
}

int32_t CollisionPairSet_Size() { return s_pairs ? static_cast<int32_t>(s_pairs->size()) : 0; }

bool CollisionPairSet_Contains(uint64_t key) { return s_pairs && s_pairs->count(key) != 0; }

// The callback must not add pairs or clear the set, as that can invalidate the running iteration.
// The order of the keys is unspecified.
void CollisionPairSet_ForEach(void (*fn)(uint64_t key, void* context), void* context) {
    if (!s_pairs) return;
    for (const uint64_t key : *s_pairs) fn(key, context);
}
