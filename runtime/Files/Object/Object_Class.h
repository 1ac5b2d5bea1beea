// Object resources: the static description of one kind of game object (its
// name, default sprite, mask, depth, flags, physics settings, parent) with
// its event table completed by inheritance, and the two lists of its live
// instances.
#pragma once
#include "Instance/Instance_ListOrder.h"
#include "Object/Object_HashMap.h"

#include <cstdint>

class CEvent;
class CGameObject;
class CInstance;

// Object flag bits.
constexpr uint32_t OBJECT_SOLID = 0x01;
constexpr uint32_t OBJECT_VISIBLE = 0x02;
constexpr uint32_t OBJECT_PERSISTENT = 0x04;
constexpr uint32_t OBJECT_COLLISION_EVENTS = 0x08;  // has a collision event or is named by one
constexpr uint32_t OBJECT_MAY_ENTER_TREE = 0x10;
constexpr uint32_t OBJECT_IN_COLLISION_TREE = 0x20;
constexpr uint32_t OBJECT_EVENTS_COMPLETE = 0x40;
constexpr uint32_t OBJECT_MANAGED = 0x80;

// Event types.
constexpr int32_t EVENT_CREATE = 0;
constexpr int32_t EVENT_DESTROY = 1;
constexpr int32_t EVENT_ALARM = 2;
constexpr int32_t EVENT_STEP = 3;
constexpr int32_t EVENT_COLLISION = 4;
constexpr int32_t EVENT_KEYBOARD = 5;
constexpr int32_t EVENT_MOUSE = 6;
constexpr int32_t EVENT_OTHER = 7;
constexpr int32_t EVENT_DRAW = 8;
constexpr int32_t EVENT_KEYPRESS = 9;
constexpr int32_t EVENT_KEYRELEASE = 10;
constexpr int32_t EVENT_CLEANUP = 12;
constexpr int32_t EVENT_GESTURE = 13;
constexpr int32_t EVENT_PRECREATE = 14;

// Step subtypes.
constexpr int32_t STEP_NORMAL = 0;
constexpr int32_t STEP_BEGIN = 1;
constexpr int32_t STEP_END = 2;

// The draw subtypes.
enum DrawEventSubtype : int32_t {
    DRAW_EVENT_DRAW = 0,
    DRAW_EVENT_GUI = 64,
    DRAW_EVENT_BEGIN = 72,
    DRAW_EVENT_END = 73,
    DRAW_EVENT_GUI_BEGIN = 74,
    DRAW_EVENT_GUI_END = 75,
    DRAW_EVENT_PRE = 76,
    DRAW_EVENT_POST = 77,
};

// Other subtypes: user events, views and the asynchronous events follow
// their first member (OTHER_USER0 + n, OTHER_OUTSIDE_VIEW0 + view).
constexpr int32_t OTHER_OUTSIDE_ROOM = 0;
constexpr int32_t OTHER_INTERSECT_BOUNDARY = 1;
constexpr int32_t OTHER_GAME_START = 2;
constexpr int32_t OTHER_GAME_END = 3;
constexpr int32_t OTHER_ROOM_START = 4;
constexpr int32_t OTHER_ROOM_END = 5;
constexpr int32_t OTHER_NO_MORE_LIVES = 6;
constexpr int32_t OTHER_ANIMATION_END = 7;
constexpr int32_t OTHER_END_OF_PATH = 8;
constexpr int32_t OTHER_NO_MORE_HEALTH = 9;
constexpr int32_t OTHER_USER0 = 10;
constexpr int32_t OTHER_USER_COUNT = 16;
constexpr int32_t OTHER_CLOSE_BUTTON = 30;
constexpr int32_t OTHER_OUTSIDE_VIEW0 = 40;
constexpr int32_t OTHER_BOUNDARY_VIEW0 = 50;
constexpr int32_t OTHER_ANIMATION_UPDATE = 58;
constexpr int32_t OTHER_ASYNC_IMAGE_LOADED = 60;
constexpr int32_t OTHER_ASYNC_SOUND_LOADED = 61;
constexpr int32_t OTHER_ASYNC_HTTP = 62;
constexpr int32_t OTHER_ASYNC_DIALOG = 63;
constexpr int32_t OTHER_ASYNC_CLOUD = 67;
constexpr int32_t OTHER_ASYNC_NETWORKING = 68;
constexpr int32_t OTHER_ASYNC_STEAM = 69;
constexpr int32_t OTHER_ASYNC_SOCIAL = 70;
constexpr int32_t OTHER_ASYNC_PUSH = 71;
constexpr int32_t OTHER_ASYNC_SAVE_LOAD = 72;
constexpr int32_t OTHER_ASYNC_AUDIO_RECORDING = 73;
constexpr int32_t OTHER_ASYNC_AUDIO_PLAYBACK = 74;
constexpr int32_t OTHER_ASYNC_SYSTEM = 75;
constexpr int32_t OTHER_ASYNC_AUDIO_PLAYBACK_ENDED = 80;

inline uint64_t EventKey(int32_t type, int32_t subtype) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) | static_cast<uint32_t>(subtype);
}
inline int32_t EventKeyType(uint64_t key) { return static_cast<int32_t>(key >> 32); }
inline int32_t EventKeySubtype(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }

inline uint32_t EventMapHash(uint64_t key) {
    return static_cast<uint32_t>(((key * 0x9E3779B97F4A7C55ull) >> 32) + 1) & 0x7fffffffu;
}
inline uint32_t ChildMapHash(int32_t key) {
    return (1u + static_cast<uint32_t>(key) * 0x9E3779B1u) & 0x7fffffffu;
}
using EventMap = ObjectHashMap<uint64_t, CEvent*, &EventMapHash>;
using ChildMap = ObjectHashMap<int32_t, CGameObject*, &ChildMapHash>;

// One membership of an instance in one instance list of an object. The list
// links its nodes in insertion order; the instance chains its own nodes so
// that leaving the lists does not search them.
struct ObjectInstanceNode {
    ObjectInstanceNode* m_pNext;
    ObjectInstanceNode* m_pPrev;
    CInstance* m_pInstance;
    CGameObject* m_pOwner;
    ObjectInstanceNode* m_pNextOfInstance;
    bool m_withDescendants;  // which of the owner's two lists
};

// What an event walk visits for a node: its instance.
struct ObjectNodeInstance {
    static CInstance* Of(ObjectInstanceNode* node) { return node->m_pInstance; }
};

struct ObjectInstanceList {
    ObjectInstanceNode* m_pFirst = nullptr;
    ObjectInstanceNode* m_pLast = nullptr;
    int32_t m_count = 0;
    // The nodes and their instances in list order for the event walks.
    ListOrder<ObjectInstanceNode, ObjectNodeInstance> m_order;
};

class CGameObject {
public:
    explicit CGameObject(int32_t index);
    ~CGameObject();
    CGameObject(const CGameObject&) = delete;
    CGameObject& operator=(const CGameObject&) = delete;

    // Back to the defaults: visible and may-enter-tree, no sprite, depth 0,
    // no parent, no mask, no name; both instance lists emptied (the
    // instances untouched); the event map emptied, its capacity kept.
    void Clear();
    // Clears the object and reads one object record at a file offset of the
    // loaded image; false (with the damage reported) when the record does not
    // lie inside the image.
    bool Load(uint32_t recordOffset, int32_t version);
    // Replaces the name by an owned copy; empty or null leaves no name.
    void SetName(const char* name);
    // Takes an allocated text as the name.
    void AdoptName(char* name);

    CEvent* GetEvent(int32_t type, int32_t subtype);
    bool HasEvent(int32_t type, int32_t subtype);
    // True when the index names the parent or a further ancestor.
    bool IsDerivedFrom(int32_t objectIndex) const;

    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);
    void ClearInstanceLists();
    void MarkInCollisionTree();

    void InheritEvents();
    void BuildCollisionEvents();
    // The collision events of this object alone, its parent being complete.
    void CompleteCollisionEvents();
    void ExpandCollisionEvent(CEvent* event, CGameObject* other);
    // Keeps an event record this object made; freed with the object (inherited
    // entries share the ancestor's records, and an entry replaced by a later
    // one of the same key is in no map).
    void OwnEvent(CEvent* event);

    char* m_pName = nullptr;
    CGameObject* m_pParent = nullptr;
    ChildMap m_children{4};
    EventMap m_events{8};
    float* m_pPhysicsVertices = nullptr;  // vertex-count pairs of x, y
    bool m_usesPhysics = false;
    bool m_sensor = false;
    bool m_awake = true;
    bool m_kinematic = false;
    int32_t m_collisionShape = 0;
    int32_t m_collisionGroup = 0;
    float m_density = 0.0f;
    float m_restitution = 0.0f;
    float m_linearDamping = 0.0f;
    float m_angularDamping = 0.0f;
    float m_friction = 0.0f;
    int32_t m_vertexCount = 0;
    ObjectInstanceList m_instances;
    ObjectInstanceList m_instancesWithDescendants;
    uint32_t m_flags = 0;
    int32_t m_spriteIndex = -1;
    int32_t m_depth = 0;
    int32_t m_parentIndex = -1;
    int32_t m_maskIndex = -1;
    int32_t m_index = 0;
    CEvent** m_ppOwnedEvents = nullptr;
    int32_t m_ownedEventCount = 0;
    int32_t m_ownedEventCapacity = 0;
};

// Set while reading objects when a managed object was met.
extern bool g_ManagedObjectsExist;

// Links every object to its parent and completes every event table with the
// inherited and expanded collision events. False (with the damage reported)
// when the parent links form a cycle; nothing is completed then.
bool Object_BuildEventTables();
