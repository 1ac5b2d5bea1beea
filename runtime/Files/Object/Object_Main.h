// The object table: object indices to object resources, filled from the
// OBJT chunk and completed by one internal object; the per-event object
// lists that let each phase visit only the objects that have its event; the
// set of colliding object pairs.
#pragma once
#include <cstdint>

class CGameObject;

// Number of object indices: the chunk's entries plus the internal object.
extern int32_t ObjectCount;
// Index of the internal object (instances that belong to no game object).
extern int32_t InternalObjectIndex;

// Creates the empty table.
void Object_Init();
// Empties the object table (start of every chunk pass).
void Object_ResetAll();
// The OBJT chunk reader: reads every object record, links and completes the
// event tables and adds the internal object. False (with the damage
// reported) for a damaged chunk.
bool Object_Load(uint8_t* body, uint32_t size, uint8_t* fileBase);
// Start-up step: logs the number of objects; true.
bool Object_Prepare();
bool Object_Exists(int32_t index);
// The object of an index, null when none.
CGameObject* Object_Data(int32_t index);
// The name; "<undefined>" when there is no object or no table.
const char* Object_GetName(int32_t index);
// The index of the first object in table order with exactly that name, -1 when none.
int32_t Object_Find(const char* name);
// Appends, in table order, the index of every object with a name that does
// not begin with "__QBInternalObject__"; `out` holds ObjectCount entries.
// Answers how many were appended.
int32_t Object_GetAllIndices(int32_t* out);
// Empties both instance lists of every object (before a saved game's
// instances are recreated).
void Object_ClearAllInstanceLists();
// Shutdown: deletes the internal object first, then every other object and the table.
void Object_Free();
void Object_ShutdownHook();
// Adds the internal object at index ObjectCount.
void Object_CreateInternal();
// Enters an object into the table under its index (the reader and the
// internal object use it).
void Object_Add(CGameObject* object);

// Per-event object lists: for event types 0 to 14 and subtypes 0 to 255, the
// indices of the objects that have the event, ascending.
constexpr int32_t OBJECT_LIST_TYPES = 15;
constexpr int32_t OBJECT_LIST_SUBTYPES = 256;
struct ObjectEventList {
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t* m_objects = nullptr;
};
// Builds every list, then the collision marks and pairs.
void ObjectLists();
void ObjectLists_Free();
// The list of (type, subtype); null outside the tables.
const ObjectEventList* ObjectLists_Get(int32_t type, int32_t subtype);
void CreateColPairs();

// Pairs of objects that meet in collision events: (larger index << 32) | smaller.
int32_t CollisionPairSet_Size();
bool CollisionPairSet_Contains(uint64_t key);
// Calls fn with every pair of the set, in the set's order.
void CollisionPairSet_ForEach(void (*fn)(uint64_t key, void* context), void* context);
