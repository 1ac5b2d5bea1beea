// Object resources: reading a record, the instance lists, inheritance of
// events from ancestors and the expansion of collision events to the
// descendants of the object they name.
#include "Object/Object_Class.h"

#include "Base/Debug_Console.h"
#include "Base/Debug_AssetUse.h"
#include "MemoryManager.h"
#include "Object/Object_Event.h"
#include "Object/Object_Layout.h"
#include "Object/Object_Main.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"
#include "Timing.h"

#include <cstring>
#include <vector>

// Builds the event table of each object from its record in the loaded image and keeps the lists of
// instances that belong to each object. Load fills one object without looking at its parent.
// Object_BuildEventTables then links parents and children, refuses cycles, copies missing events
// down from ancestors and spreads collision events over descendants. Tables share event records by
// pointer, but a record belongs to the object that read it. AddInstance walks m_pParent, so
// parents must be linked before instances are added. Each list node is also chained from its
// instance, and removal follows that chain.
bool g_ManagedObjectsExist = false;

namespace {

// Frees the nodes without touching the chains that instances keep through them, so the caller must
// have taken the nodes out of those chains first, as ClearInstanceLists does.
void FreeNodes(ObjectInstanceList* list) {
    for (ObjectInstanceNode* node = list->m_pFirst; node;) {
        ObjectInstanceNode* next = node->m_pNext;
        MemoryManager::Free(node);
        node = next;
    }
    list->m_pFirst = list->m_pLast = nullptr;
    list->m_count = 0;
    list->m_order.Changed();
}

}  // namespace

// The nodes each instance keeps of its memberships live in the instance;
// these reach them.
ObjectInstanceNode*& Instance_ObjectNodes(CInstance* instance);

CGameObject::CGameObject(int32_t index) : m_index(index) { Clear(); }

CGameObject::~CGameObject() {
    // Follows each node to its instance, so the instances still listed must exist when the object
    // is destroyed.
    ClearInstanceLists();
    MemoryManager::Free(m_pName);
    MemoryManager::Free(m_pPhysicsVertices);
    // Only records this object read are deleted. Inherited entries in m_events point to records of
    // an ancestor and would otherwise be deleted twice.
    for (int32_t i = 0; i < m_ownedEventCount; ++i) delete m_ppOwnedEvents[i];
    MemoryManager::Free(m_ppOwnedEvents);
}

// Empties the event map but leaves the owned records allocated until the destructor, so
// descendants that share them keep valid pointers. The physics fields are not touched here; Load
// resets or reads them.
void CGameObject::Clear() {
    m_flags = OBJECT_VISIBLE | OBJECT_MAY_ENTER_TREE;
    m_spriteIndex = -1;
    m_depth = 0;
    m_parentIndex = -1;
    m_maskIndex = -1;
    m_pParent = nullptr;
    MemoryManager::Free(m_pName);
    m_pName = nullptr;
    ClearInstanceLists();
    m_events.Clear();
}

// The old name is freed before the new one is copied, so the argument must not point into the
// object's present name.
void CGameObject::SetName(const char* name) {
    MemoryManager::Free(m_pName);
    m_pName = name && *name ? MemoryManager::StrDup(name) : nullptr;
}

// The object frees this text later through MemoryManager, so it must have been allocated there and
// the caller must not free it.
void CGameObject::AdoptName(char* name) {
    MemoryManager::Free(m_pName);
    m_pName = name;
}

// Looks up the exact key and does not search ancestors or related objects. That is why inheritance
// and collision expansion must have filled the table before events are dispatched.
CEvent* CGameObject::GetEvent(int32_t type, int32_t subtype) {
    CEvent** found = m_events.Find(EventKey(type, subtype));
    return found ? *found : nullptr;
}

bool CGameObject::HasEvent(int32_t type, int32_t subtype) { return m_events.Find(EventKey(type, subtype)) != nullptr; }

// Walks parent indices instead of m_pParent, so it also works before Object_BuildEventTables has
// linked the objects. The walk starts at the parent: in a chain without cycles an object is not
// derived from itself.
bool CGameObject::IsDerivedFrom(int32_t objectIndex) const {
    // Bounded by the object count: a damaged parent chain cannot loop here.
    int32_t steps = ObjectCount;
    for (CGameObject* ancestor = Object_Data(m_parentIndex); ancestor && steps-- >= 0;
         ancestor = Object_Data(ancestor->m_parentIndex))
        if (ancestor->m_index == objectIndex) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Reading a record

namespace {

using namespace FormLayout;

inline int32_t FieldI32(const uint8_t* record, uint32_t offset) { return FormView::I32(record + offset); }
inline bool FieldBool(const uint8_t* record, uint32_t offset) { return FormView::U32(record + offset) != 0; }
inline float FieldF32(const uint8_t* record, uint32_t offset) { return FormView::F32(record + offset); }

// The offset list at a file offset: its count, checked to fit the image.
bool ReadList(uint32_t offset, const char* what, uint32_t* count) {
    // The count itself must lie inside the image before it is read.
    if (!GameFile_CheckRange(offset, kListCountSize, what)) return false;
    *count = FormView::U32(g_pGameFileBase + offset);
    // Computed in 64 bits, so a huge count cannot wrap round to a small size and pass the check.
    return GameFile_CheckRange(uint64_t{offset} + kListCountSize, uint64_t{*count} * kListEntrySize, what);
}

// Does no checking of its own: the list must have passed ReadList and i must be below the count it
// gave.
inline uint32_t ListEntry(uint32_t offset, uint32_t i) {
    return FormView::U32(g_pGameFileBase + offset + kListCountSize + i * kListEntrySize);
}

}  // namespace

// A false result can come after part of the record has been taken over; the object then keeps the
// fields and events read up to that point.
bool CGameObject::Load(uint32_t recordOffset, int32_t version) {
    Clear();
    // The size of the fixed part depends on the version, as later versions add physics and then
    // material fields. Checking it once covers the field reads below, up to the vertices.
    const uint32_t fixed = version < Objt::kPhysicsVersion    ? Objt::OldEventTable
                           : version < Objt::kMaterialVersion ? Objt::OldVertices
                                                              : Objt::Vertices;
    if (!GameFile_CheckRange(recordOffset, fixed, "object record")) return false;
    const uint8_t* record = g_pGameFileBase + recordOffset;

    int32_t sprite = FieldI32(record, Objt::SpriteIndex);
    // The top bit is dropped only when the three bits below it are clear. So 0x80000005 becomes 5,
    // while -1 (0xFFFFFFFF) has those bits set and stays -1, meaning no sprite.
    if ((static_cast<uint32_t>(sprite) & 0x70000000u) == 0) sprite &= 0x7FFFFFFF;
    m_spriteIndex = sprite;
    // Clear has just set the visible flag as a default; the record decides instead.
    // OBJECT_MAY_ENTER_TREE is not in the mask and survives.
    m_flags &= ~(OBJECT_SOLID | OBJECT_VISIBLE | OBJECT_PERSISTENT | OBJECT_MANAGED);
    if (FieldBool(record, Objt::Solid)) m_flags |= OBJECT_SOLID;
    if (FieldBool(record, Objt::Visible)) m_flags |= OBJECT_VISIBLE;
    if (FieldBool(record, Objt::Persistent)) m_flags |= OBJECT_PERSISTENT;
    if (FieldBool(record, Objt::Managed)) {
        m_flags |= OBJECT_MANAGED;
        g_ManagedObjectsExist = true;
    }
    m_depth = FieldI32(record, Objt::Depth);
    m_parentIndex = FieldI32(record, Objt::ParentIndex);
    m_maskIndex = FieldI32(record, Objt::MaskIndex);

    // Clear leaves physics data alone, so a second Load has to release the old vertices here.
    // Records older than kPhysicsVersion then end up with no physics and no vertices.
    m_usesPhysics = false;
    MemoryManager::Free(m_pPhysicsVertices);
    m_pPhysicsVertices = nullptr;
    m_vertexCount = 0;
    uint32_t vertexCount = 0;
    if (version >= Objt::kPhysicsVersion) {
        m_usesPhysics = FieldBool(record, Objt::UsesPhysics);
        m_sensor = FieldBool(record, Objt::Sensor);
        m_collisionShape = FieldI32(record, Objt::CollisionShape);
        m_density = FieldF32(record, Objt::Density);
        m_restitution = FieldF32(record, Objt::Restitution);
        m_collisionGroup = FieldI32(record, Objt::CollisionGroup);
        m_linearDamping = FieldF32(record, Objt::LinearDamping);
        m_angularDamping = FieldF32(record, Objt::AngularDamping);
        const int32_t count = FieldI32(record, Objt::VertexCount);
        // Must be refused before the cast to unsigned, because the count sizes the copy and also
        // locates the event table.
        if (count < 0) {
            GameFile_Error("Object %d has a negative vertex count", m_index);
            return false;
        }
        vertexCount = static_cast<uint32_t>(count);
        if (version >= Objt::kMaterialVersion) {
            m_friction = FieldF32(record, Objt::Friction);
            m_awake = FieldBool(record, Objt::Awake);
            m_kinematic = FieldBool(record, Objt::Kinematic);
        } else {
            m_friction = Objt::kDefaultFriction;
            m_awake = true;
            m_kinematic = false;
        }
        const uint32_t at = version >= Objt::kMaterialVersion ? Objt::Vertices : Objt::OldVertices;
        const uint64_t bytes = uint64_t{vertexCount} * Objt::VertexSize;
        if (!GameFile_CheckRange(uint64_t{recordOffset} + at, bytes, "object vertices")) return false;
        if (vertexCount > 0) {
            m_pPhysicsVertices = static_cast<float*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
            std::memcpy(m_pPhysicsVertices, record + at, bytes);
        }
        // Set only once the vertices are in place, so the count does not run ahead of the array
        // when the range check fails.
        m_vertexCount = count;
    }

    // The event table follows the vertices, so its position depends on their number as well as on
    // the version.
    const uint64_t tableAt = uint64_t{recordOffset} + Objt::EventTableOffset(version, vertexCount);
    // ReadList takes a 32-bit offset and the cast would cut off the high bits, so the range check
    // gets the full value here.
    if (tableAt > UINT32_MAX) return GameFile_CheckRange(tableAt, kListCountSize, "object event table");
    uint32_t typeCount;
    if (!ReadList(static_cast<uint32_t>(tableAt), "object event table", &typeCount)) return false;
    // The position in the outer list is the event type: the list at t = 4 holds the collision
    // events, whose subtypes are object indices.
    for (uint32_t t = 0; t < typeCount; ++t) {
        const uint32_t typeList = ListEntry(static_cast<uint32_t>(tableAt), t);
        uint32_t eventCount;
        if (!ReadList(typeList, "object event list", &eventCount)) return false;
        for (uint32_t e = 0; e < eventCount; ++e) {
            const uint32_t entry = ListEntry(typeList, e);
            if (!GameFile_CheckRange(entry, Objt::EventActions, "object event")) return false;
            const int32_t subtype = FormView::I32(g_pGameFileBase + entry + Objt::EventSubtype);
            auto* event = new CEvent();
            event->m_owner = m_index;
            // Owned before it is loaded, so a record that fails to load is still freed with the
            // object.
            OwnEvent(event);
            if (!event->LoadFromActions(entry + Objt::EventActions)) return false;
            // An event without code is inserted too. Its entry stops InheritEvents from bringing
            // in an ancestor's event, so an empty event overrides an inherited one.
            m_events.Insert(EventKey(static_cast<int32_t>(t), subtype), event);
        }
    }
    return true;
}

// The array starts at 4 entries and doubles when full, so the fifth event grows it to 8.
void CGameObject::OwnEvent(CEvent* event) {
    if (m_ownedEventCount == m_ownedEventCapacity) {
        m_ownedEventCapacity = m_ownedEventCapacity ? m_ownedEventCapacity * 2 : 4;
        m_ppOwnedEvents = static_cast<CEvent**>(MemoryManager::Realloc(
            m_ppOwnedEvents, sizeof(CEvent*) * static_cast<size_t>(m_ownedEventCapacity), __FILE__, __LINE__));
    }
    m_ppOwnedEvents[m_ownedEventCount++] = event;
}

// ---------------------------------------------------------------------------
// Instance lists

namespace {

// The order is told about the node only after the links and the count are complete. An addition is
// reported with Appended and the node, a removal with Changed.
void Append(ObjectInstanceList* list, ObjectInstanceNode* node) {
    node->m_pNext = nullptr;
    node->m_pPrev = list->m_pLast;
    (list->m_pLast ? list->m_pLast->m_pNext : list->m_pFirst) = node;
    list->m_pLast = node;
    ++list->m_count;
    list->m_order.Appended(node);
}

// Takes the node out of the object's list only. The caller removes it from the instance's chain
// and frees it.
void Unlink(ObjectInstanceList* list, ObjectInstanceNode* node) {
    (node->m_pPrev ? node->m_pPrev->m_pNext : list->m_pFirst) = node->m_pNext;
    (node->m_pNext ? node->m_pNext->m_pPrev : list->m_pLast) = node->m_pPrev;
    --list->m_count;
    list->m_order.Changed();
}

// Enters one node in two structures: at the end of the object's list, which keeps insertion order,
// and at the front of the instance's own chain.
void AddNode(CGameObject* owner, CInstance* instance, bool withDescendants) {
    auto* node = static_cast<ObjectInstanceNode*>(
        MemoryManager::Alloc(sizeof(ObjectInstanceNode), __FILE__, __LINE__, false));
    node->m_pInstance = instance;
    node->m_pOwner = owner;
    node->m_withDescendants = withDescendants;
    ObjectInstanceNode*& chain = Instance_ObjectNodes(instance);
    node->m_pNextOfInstance = chain;
    chain = node;
    Append(withDescendants ? &owner->m_instancesWithDescendants : &owner->m_instances, node);
}

}  // namespace

// Makes one node for the object's own list and one for the descendant list of each level upward.
// For C with parent B and grandparent A that is four nodes: C's own list, then the descendant
// lists of C, B and A.
void CGameObject::AddInstance(CInstance* instance) {
    // An instance uses its object and, through inheritance, the ancestors.
    if (g_AssetUseOn) {
        int32_t n = ObjectCount + 1;
        for (const CGameObject* o = this; o != nullptr && n-- > 0; o = o->m_pParent)
            AssetUse_Mark(kAssetUseObject, o->m_index);
    }
    AddNode(this, instance, false);
    // Bounded by the object count, so a damaged parent chain cannot loop.
    int32_t steps = ObjectCount + 1;
    for (CGameObject* level = this; level && steps-- > 0; level = level->m_pParent) AddNode(level, instance, true);
}

// Undoes AddInstance by walking the same parent chain, so m_pParent must not change while
// instances are listed. Nodes made for an unrelated object stay in the chain.
void CGameObject::RemoveInstance(CInstance* instance) {
    // The nodes of this object's own list and of the descendant lists of it
    // and its ancestors.
    ObjectInstanceNode** link = &Instance_ObjectNodes(instance);
    // The link points to the pointer that leads to the current node. After a removal it stays
    // where it is, because that pointer already leads to the next node.
    while (ObjectInstanceNode* node = *link) {
        bool mine = false;
        if (node->m_pOwner == this) {
            // A node owned by this object goes whichever of its two lists it is in; of an
            // ancestor's nodes only those in the descendant list qualify.
            mine = true;
        } else if (node->m_withDescendants) {
            int32_t steps = ObjectCount + 1;
            for (CGameObject* level = m_pParent; level && steps-- > 0; level = level->m_pParent)
                if (level == node->m_pOwner) {
                    mine = true;
                    break;
                }
        }
        if (!mine) {
            link = &node->m_pNextOfInstance;
            continue;
        }
        *link = node->m_pNextOfInstance;
        CGameObject* owner = node->m_pOwner;
        Unlink(node->m_withDescendants ? &owner->m_instancesWithDescendants : &owner->m_instances, node);
        MemoryManager::Free(node);
    }
}

void CGameObject::ClearInstanceLists() {
    // The instances forget these nodes as well.
    ObjectInstanceList* lists[2] = {&m_instances, &m_instancesWithDescendants};
    for (ObjectInstanceList* list : lists) {
        // Nodes are only unhooked from the instance chains in this walk and freed afterwards
        // together, so reading m_pNext stays valid.
        for (ObjectInstanceNode* node = list->m_pFirst; node; node = node->m_pNext) {
            ObjectInstanceNode** link = &Instance_ObjectNodes(node->m_pInstance);
            while (*link && *link != node) link = &(*link)->m_pNextOfInstance;
            if (*link) *link = node->m_pNextOfInstance;
        }
        FreeNodes(list);
    }
}

void CGameObject::MarkInCollisionTree() {
    // Without recursion: a deep hierarchy in a damaged file must not exhaust the stack.
    std::vector<CGameObject*> pending{this};
    while (!pending.empty()) {
        CGameObject* object = pending.back();
        pending.pop_back();
        // Stops at an object already marked or flagged with collision events, and its children are
        // not visited through it. As marking happens before the children are pushed, no object is
        // expanded twice.
        if (object->m_flags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION_TREE)) continue;
        object->m_flags |= OBJECT_IN_COLLISION_TREE;
        for (int32_t i = 0; i < object->m_children.Capacity(); ++i) {
            const auto& slot = object->m_children.Slot(i);
            if (slot.hash != 0 && slot.v) pending.push_back(slot.v);
        }
    }
}

// ---------------------------------------------------------------------------
// Inheritance and collision events

void CGameObject::InheritEvents() {
    // Goes from the nearest ancestor outward. An entry taken from the parent blocks the same key
    // of the grandparent, so the closest definition wins whatever order the objects are processed
    // in.
    int32_t steps = ObjectCount;
    for (CGameObject* ancestor = Object_Data(m_parentIndex); ancestor && steps-- >= 0;
         ancestor = Object_Data(ancestor->m_parentIndex)) {
        for (int32_t i = 0; i < ancestor->m_events.Capacity(); ++i) {
            const auto& slot = ancestor->m_events.Slot(i);
            // Copies the pointer, not the record: its m_owner still names the ancestor, which is
            // what PerformEvent reports as the event's object.
            if (slot.hash != 0 && !m_events.Find(slot.k)) m_events.Insert(slot.k, slot.v);
        }
    }
}

// Suppose this object has a collision event with object 10, whose child is 11, whose child is 12.
// The keys (4, 11) and (4, 12) are added for the same record. If (4, 11) was already present,
// neither is added from here.
void CGameObject::ExpandCollisionEvent(CEvent* event, CGameObject* other) {
    // Each child without its own entry gets the event, and so do its
    // children in turn; a child with an entry keeps it for its whole subtree.
    std::vector<CGameObject*> pending{other};
    while (!pending.empty()) {
        CGameObject* level = pending.back();
        pending.pop_back();
        for (int32_t i = 0; i < level->m_children.Capacity(); ++i) {
            const auto& slot = level->m_children.Slot(i);
            if (slot.hash == 0 || !slot.v) continue;
            CGameObject* child = slot.v;
            const uint64_t key = EventKey(EVENT_COLLISION, child->m_index);
            if (m_events.Find(key)) continue;
            m_events.Insert(key, event);
            pending.push_back(child);
        }
    }
}

void CGameObject::BuildCollisionEvents() {
    // The incomplete ancestors are completed first, from the top down.
    std::vector<CGameObject*> chain;
    // Stops at the first complete ancestor, since everything above it was completed before it. For
    // an object that is already complete the chain is empty and nothing happens.
    for (CGameObject* level = this; level && !(level->m_flags & OBJECT_EVENTS_COMPLETE); level = level->m_pParent)
        chain.push_back(level);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->CompleteCollisionEvents();
}

// Needs InheritEvents to have run for this object and its parent to be complete;
// BuildCollisionEvents sees to the second.
void CGameObject::CompleteCollisionEvents() {
    struct Pair {
        CEvent* event;
        CGameObject* other;
    };
    // Collected before anything is expanded, because ExpandCollisionEvent inserts into m_events
    // and would change the table during the walk.
    std::vector<Pair> pairs;
    pairs.reserve(256);
    for (int32_t i = 0; i < m_events.Capacity(); ++i) {
        const auto& slot = m_events.Slot(i);
        if (slot.hash == 0 || EventKeyType(slot.k) != EVENT_COLLISION) continue;
        CGameObject* other = Object_Data(EventKeySubtype(slot.k));
        if (other && other->m_children.Count() > 0) pairs.push_back({slot.v, other});
    }
    // The order of the pairs does not matter: the entries present at the start already block one
    // another's subtrees.
    for (const Pair& pair : pairs) ExpandCollisionEvent(pair.event, pair.other);

    // Adds what the parent gained by its own expansion. Entries already here stay, so this
    // object's own and expanded events win over the parent's.
    if (m_pParent) {
        for (int32_t i = 0; i < m_pParent->m_events.Capacity(); ++i) {
            const auto& slot = m_pParent->m_events.Slot(i);
            if (slot.hash == 0 || EventKeyType(slot.k) != EVENT_COLLISION) continue;
            if (Object_Exists(EventKeySubtype(slot.k)) && !m_events.Find(slot.k)) m_events.Insert(slot.k, slot.v);
        }
    }
    m_flags |= OBJECT_EVENTS_COMPLETE;
}

// Runs once the objects are loaded, in a fixed order: link, check for cycles, inherit, expand. The
// later walks up m_pParent rely on the cycle check.
bool Object_BuildEventTables() {
    for (int32_t i = 0; i < ObjectCount; ++i) {
        CGameObject* object = Object_Data(i);
        if (!object) continue;
        const int32_t parent = object->m_parentIndex;
        // An index outside 0 to 99999 links nothing, so the default -1 leaves the object a root.
        CGameObject* parentObject = parent >= 0 && parent <= 99999 ? Object_Data(parent) : nullptr;
        if (!parentObject) continue;
        object->m_pParent = parentObject;
        parentObject->m_children.Insert(object->m_index, object);
    }
    // A parent chain that comes back to an object would make every walk up
    // the chain endless: the data is refused.
    for (int32_t i = 0; i < ObjectCount; ++i) {
        CGameObject* object = Object_Data(i);
        if (!object) continue;
        int32_t steps = 0;
        for (CGameObject* level = object->m_pParent; level; level = level->m_pParent) {
            // The comparison finds a cycle that contains the object. The step limit finds one
            // further up: with A under B, B under C and C under B, the walk from A never meets A
            // again.
            if (level == object || ++steps > ObjectCount) {
                GameFile_Error("Object %d (%s) is its own ancestor", object->m_index,
                               object->m_pName ? object->m_pName : "");
                return false;
            }
        }
    }

    const int64_t start = Timing_Time();
    for (int32_t i = 0; i < ObjectCount; ++i)
        if (CGameObject* object = Object_Data(i)) object->InheritEvents();
    // A separate loop, because completing an object also completes its ancestors, which may have
    // higher indices. In a single loop such an ancestor could be marked complete before it had
    // inherited its events.
    for (int32_t i = 0; i < ObjectCount; ++i)
        if (CGameObject* object = Object_Data(i)) object->BuildCollisionEvents();
    Console_Output("Collision Event time(microsecs)=%ld\n", static_cast<long>(Timing_Time() - start));
    return true;
}
