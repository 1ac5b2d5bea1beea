// CInstance: one live instance of an object resource in a room, with its
// position, sprite, motion, alarms, path and time line, user variables, and
// the links into its object's instance lists, its room list and the
// collision lists. Its object base comes first, so a CInstance* is also its
// CObjectBase*. This is the layout the other areas read; the bodies are in
// Instance_Class*.cpp.
#pragma once
#include "Instance/Instance_Object.h"

#include <cstddef>
#include <cstdint>
#include <new>

class CGameObject;
class CPhysicsObject;
class CRoom;
class CSkeletonInstance;
struct GCReleaseList;
struct ObjectInstanceNode;
struct OrientedBox;
struct RTreeNode;
class ValueReader;
class ValueWriter;

// Instance flag bits.
constexpr uint32_t INSTANCE_DESTROYED = 0x1;
constexpr uint32_t INSTANCE_DEACTIVATED = 0x2;
constexpr uint32_t INSTANCE_CREATED = 0x4;
constexpr uint32_t INSTANCE_BBOX_DIRTY = 0x8;
constexpr uint32_t INSTANCE_VISIBLE = 0x10;
constexpr uint32_t INSTANCE_SOLID = 0x20;
constexpr uint32_t INSTANCE_PERSISTENT = 0x40;
constexpr uint32_t INSTANCE_DESTROY_PERFORMED = 0x80;
constexpr uint32_t INSTANCE_CARRIED_IN = 0x100;
constexpr uint32_t INSTANCE_PRECISE = 0x200;
constexpr uint32_t INSTANCE_ON_LAYER = 0x400;
constexpr uint32_t INSTANCE_TIMELINE_RUNNING = 0x800;
constexpr uint32_t INSTANCE_TIMELINE_LOOP = 0x1000;
constexpr uint32_t INSTANCE_WAS_OUTSIDE = 0x2000;
constexpr uint32_t INSTANCE_SIMPLE_DRAW = 0x4000;
constexpr uint32_t INSTANCE_IN_TREE = 0x8000;
constexpr uint32_t INSTANCE_IN_SEQUENCE = 0x20000;
constexpr uint32_t INSTANCE_OBJECT_CHANGED = 0x40000;
constexpr uint32_t INSTANCE_IN_DEACTIVATED_LIST = 0x80000;
constexpr uint32_t INSTANCE_DESTROY_PENDING = 0x100000;
constexpr uint32_t INSTANCE_MANAGED = 0x200000;
constexpr uint32_t INSTANCE_PENDING_RUNS_DESTROY = 0x400000;
constexpr uint32_t INSTANCE_DRAWN_BY_SEQUENCE = 0x1000000;
// Any of these keeps an instance out of every event walk.
constexpr uint32_t INSTANCE_SKIP_EVENTS = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_DESTROY_PENDING;

constexpr int32_t INSTANCE_ALARM_COUNT = 12;

// Counts every time an instance gets INSTANCE_DESTROYED, so a room's sweep
// can tell that nothing was marked since it last ran and skip its walk.
extern uint64_t g_InstanceDestroyMarks;
inline void Instance_NoteDestroyMark(const CInstance* instance);

// Path and time-line state, made on first need.
struct InstancePath {
    int32_t i_pathindex = -1;
    // The four the path step's remembered values are good for, in the order
    // of their bits below.
    float i_pathposition = 0.0f;
    float i_pathspeed = 0.0f;
    float i_pathscale = 0.0f;
    float i_pathorientation = 0.0f;
    float i_pathpositionprevious = 0.0f;
    int32_t i_pathend = 0;
    float i_pathxstart = 0.0f;
    float i_pathystart = 0.0f;

    // What the path step remembers between steps; each entry is checked
    // before use, so a change of path, position, speed, scale or orientation
    // by a script, a loaded game or a collision putting the position back is
    // never missed.
    // The path's version the point speed was read on (0 matches none), set
    // only when that path has a segment and a length above 0, and the
    // segment below lies in its range.
    uint64_t followVersion = 0;
    float followPosition = 0.0f;  // the position it was read at
    // The path speed and scale (their bits) the next position is good for.
    uint32_t nextSpeedBits = 0;
    uint32_t nextScaleBits = 0;
    uint32_t orientationBits = 0;  // the orientation (its bits) that cosine and sine are of
    float followSpeed = 0.0f;      // the point speed where the follower stands
    int32_t followSegment = 0;     // where the last position lookup found its segment
    float nextPosition = 0.0f;     // the position the next step reaches from there
    float orientationTurn[4] = {1.0f, 1.0f, 0.0f, 0.0f};  // its cosine twice, then its sine twice
    // A path step may leave the direction to be computed from its
    // components when something reads it (CInstance::GetDirection).
    bool directionPending = false;
    float directionH = 0.0f;
    float directionV = 0.0f;

    int32_t i_timelineindex = -1;
    float i_timelineprevposition = 0.0f;
    float i_timelineposition = 0.0f;
    float i_timelinespeed = 1.0f;
};

constexpr int32_t PATH_STEP_MOVE = 0;
constexpr int32_t PATH_STEP_ENDED = 1;
constexpr int32_t PATH_STEP_STILL = 2;

// The direction of motion (degrees, 0..360) of the components, as setting
// hspeed and vspeed gives it.
float Instance_DirectionOf(float hspeed, float vspeed);

// A membership of one of the two collision lists.
struct CollisionLink {
    CInstance* m_pNext = nullptr;
    CInstance* m_pPrev = nullptr;
    void* m_pList = nullptr;
};

struct InstanceBBox {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// Placed (Instance_Memory.h) so that the object base's last word, with the
// type word, starts a cache line: that line holds the type word and the
// fields an event's visit and the motion walk read, the next one the rest
// of what the per-frame walks read.
class CInstance : public CObjectBase {
public:
    // Constructs with the id, the object (linked into its instance lists
    // when asked) and the position; enters nothing else.
    CInstance(int32_t id, int32_t objectIndex, bool link, float x, float y);
    ~CInstance() override;

    // Instances are placed together on huge pages (Instance_Memory.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(uint32_t flags) override;
    void FreeDeferred(uint32_t flags, GCReleaseList* list) override;
    void ClearWeakRefs() override;

    // Object.
    void SetObjectIndex(int32_t objectIndex, bool link);
    void ChangeObject(int32_t objectIndex);
    void RelinkToObject();
    void CopyFrom(CInstance* source, bool link);
    void Detach();

    // Activation.
    void Activate();
    void Deactivate();
    void SetDeactivated(bool deactivated);

    int32_t GetAlarm(int32_t index) const;
    void SetAlarm(int32_t index, int32_t value);

    // Saved games.
    void SaveState(ValueWriter* buffer);
    // False when the record is cut short.
    bool LoadState(ValueReader* buffer, bool link);

    // Sprite, image and mask.
    void SetSpriteIndex(int32_t sprite);
    void SetMaskIndex(int32_t sprite);
    float GetImageIndex();
    float GetImageNumber();
    CSkeletonInstance* GetSkeletonAnimation();
    bool ValidateSkeletonAnimation();
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void SetImageAngle(float value);
    // The simple-draw flag from scale, angle, blend and alpha.
    void UpdateSimpleDraw();

    CSkeletonInstance* SyncMaskSkeleton();
    CSkeletonInstance* GetCollisionSkeleton();
    float GetSkeletonFrame(bool consume);
    bool HasSkeletonCollision();
    void RefreshCollisionShape(bool updateTree);

    // Motion.
    void SetPosition(float x, float y);
    void SetHspeed(float value);
    void SetVspeed(float value);
    void SetDirection(float value);
    // The direction: i_direction, unless the last path step left it pending.
    // Read i_direction through this; whatever stores it calls DirectionStored.
    float GetDirection() const {
        return pPath && pPath->directionPending ? Instance_DirectionOf(pPath->directionH, pPath->directionV)
                                                : i_direction;
    }
    void DirectionStored() {
        if (pPath) pPath->directionPending = false;
    }
    void SetSpeed(float value);
    void AddMotion(float direction, float amount);
    void ApplyFrictionAndGravity();

    // Paths.
    void StartPath(int32_t path, bool relative, int32_t endAction, float speed, float scale, float orientation);
    // The path step of the movement phase: PATH_STEP_MOVE (the move by
    // speed follows), PATH_STEP_ENDED (the path ended: its event, then the
    // move by speed follow) or PATH_STEP_STILL (the step left the instance
    // where the move by speed would change nothing: zero components, a
    // finite position, no sprite or skeleton; the move may be left out).
    int32_t StepPath();
    // The path step; whether the path ended.
    bool AdvancePath() { return StepPath() == PATH_STEP_ENDED; }
    void SetPathIndex(int32_t index);
    void SetPathPosition(float value);
    void SetPathPositionPrevious(float value);
    InstancePath* PathBlock();

    // Physics.
    void CreatePhysicsBody(CRoom* room);
    void RebuildPhysicsBody(CRoom* room);
    void DestroyPhysicsBody();

    // Collision lists and tree.
    void MarkCollisionDirty();
    void RemoveFromCollision();

    // Collision tests (Instance_CollisionShapes.cpp): whether the instance's
    // collision shape meets a point, a rectangle (any corner order), the
    // ellipse inscribed in a rectangle, or a segment; precise asks for the
    // masks of a precise sprite.
    bool CollisionPoint(bool precise, float x, float y);
    bool CollisionRectangle(bool precise, float x1, float y1, float x2, float y2);
    bool CollisionEllipse(bool precise, float x1, float y1, float x2, float y2);
    bool CollisionLine(bool precise, float x1, float y1, float x2, float y2);
    // The turned collision box and the separating-axis tests against it.
    void GetOrientedBox(OrientedBox* box);
    bool OrientedBoxesOverlap(CInstance* other);
    bool OrientedBoxContainsPoint(float x, float y);
    bool OrientedBoxOverlapsRectangle(float x1, float y1, float x2, float y2);
    bool OrientedBoxOverlapsEllipse(float cx, float cy, float rx, float ry);
    bool OrientedBoxOverlapsLine(float x1, float y1, float x2, float y2);

    // The fields every frame reads for every instance sit together at the
    // front, right after the object base's type word, in two cache lines
    // (Instance_HotLine). The first holds, beside the type word, all that an
    // event walk's visit (flags, stamp, object, position and speed, as a
    // Step event moving the instance reads them) and the motion walk read
    // (friction, gravity, the move by speed and its collision mark); the
    // second what the previous-position and animation walk reads beside the
    // first, what motion reads only with friction or gravity, the path
    // block and the room-list links.
    uint32_t m_Instflags = INSTANCE_DRAWN_BY_SEQUENCE;
    int64_t m_CreateCounter;
    int32_t i_objectindex = 0;
    int32_t i_spriteindex = -1;
    float i_x = 0.0f;
    float i_y = 0.0f;
    float i_hspeed = 0.0f;
    float i_vspeed = 0.0f;
    float i_friction = 0.0f;
    float i_gravity = 0.0f;
    CSkeletonInstance* m_pSkeletonAnim = nullptr;
    CGameObject* m_pObject = nullptr;
    float i_xprevious = 0.0f;
    float i_yprevious = 0.0f;
    float i_imageindex = 0.0f;
    float i_pendingFrames = 0.0f;
    float i_imagespeed = 1.0f;
    float i_speed = 0.0f;
    InstancePath* pPath = nullptr;
    // Links of the room's active or deactivated list.
    CInstance* m_pNext = nullptr;
    CInstance* m_pPrev = nullptr;
    float i_gravitydir = 270.0f;
    CollisionLink m_collisionDirty;
    CPhysicsObject* m_pPhysicsObject = nullptr;
    CSkeletonInstance* m_pMaskSkeletonAnim = nullptr;
    CObjectBase* m_pSequenceInstance = nullptr;
    int32_t i_id = 0;
    float i_sequencePos = 0.0f;
    float i_lastSequencePos = 0.0f;
    float i_sequenceDir = 1.0f;
    float i_imagescalex = 1.0f;
    float i_imagescaley = 1.0f;
    float i_imageangle = 0.0f;
    float i_imagealpha = 1.0f;
    uint32_t i_imageblend = 0xFFFFFF;
    float i_xstart = 0.0f;
    float i_ystart = 0.0f;
    float i_direction = 0.0f;
    InstanceBBox i_bbox;
    int32_t timer[INSTANCE_ALARM_COUNT];
    int64_t m_DestroyFrame = -1;
    CGameObject* m_pPendingObject = nullptr;
    // The collector cleared it on the main thread (ClearWeakRefs): its
    // destructor, which may then run on the collector thread, touches no
    // run-loop, collision, object-list or collector state.
    bool m_clearedByCollector = false;
    int32_t m_nLayerID = -1;
    int32_t i_maskindex = -1;
    int16_t m_nMouseOver = 2;
    CollisionLink m_collisionCheck;
    float i_depth = 0.0f;
    float i_lastImageNumber = -1.0f;
    int32_t m_CollisionStamp = -1;
    // Place in the collision check list during the phase of m_CollisionStamp.
    int32_t m_collisionSeq = 0;
    // The collision tree leaf holding this instance's entry, as that tree
    // (by its serial) last placed it.
    uint32_t m_collisionTreeSerial = 0;
    RTreeNode* m_collisionLeaf = nullptr;
    // This instance's nodes in object instance lists.
    ObjectInstanceNode* m_pObjectNodes = nullptr;
    // Membership of the instance scratch list with blocks gather into
    // (Code/VM_ExecWith.h); the link has the collision lists' shape.
    CollisionLink m_scratchLink;
};

// The first hot line of an instance: the object base's last word, where the
// type word is, and the fields after it. An instance made with new starts
// this at a cache line.
inline const char* Instance_HotLine(const CInstance* instance) {
    return reinterpret_cast<const char*>(&instance->m_Instflags) - sizeof(uint32_t);
}

inline void Instance_NoteDestroyMark(const CInstance* instance) {
    if (instance->m_Instflags & INSTANCE_DESTROYED) ++g_InstanceDestroyMarks;
}

// The collision sprite: the mask when set, else the sprite.
inline int32_t Instance_CollisionSprite(const CInstance* instance) {
    return instance->i_maskindex >= 0 ? instance->i_maskindex : instance->i_spriteindex;
}

// The bounding box from the mask, sprite or skeleton; with updateTree the
// collision tree learns the new box.
void Compute_BoundingBox(CInstance* instance, bool updateTree);

// Set from bit 27 of the options flags: box edges on whole pixels.
extern bool g_IntegerCollision;

// Angles: degrees to radians in single precision.
constexpr float INSTANCE_DEG_TO_RAD = 3.1415927f / 180.0f;
// The least float whose square root is not below 0.0001f: as the root is
// correctly rounded and never decreases, sqrt(s) < 0.0001f exactly when
// s < INSTANCE_STILL_SQUARED (a NaN passes neither test).
constexpr float INSTANCE_STILL_SQUARED = 0x1.5798ecp-27f;
