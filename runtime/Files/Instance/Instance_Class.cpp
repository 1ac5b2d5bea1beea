// Instances: construction and the setting of the object, object change,
// copying, activation, alarms, teardown and the collector's routines.
#include "Instance/Instance_Class.h"
#include "Instance/Instance_Types.h"

#include "Code/VM_ExecGC.h"

#include "Animation/Animation_Skeleton.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainObject.h"
#include "Base/Code_Value.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Memory.h"
#include "Instance/Instance_ObjectPool.h"
#include "MemoryManager.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"

#include <cstddef>
#include <cstring>

// The per-frame walks fetch one or two lines an instance (Run_StepWalk.h)
// from Instance_HotLine on: the hot fields must keep to them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CInstance, m_Instflags) == sizeof(CObjectBase) - sizeof(uint32_t),
              "the first field shares the object base's last word's line");
// The flags sit one word into a 64-byte line, so that line ends 60 bytes after them. The check is
// an equality: a field added or resized between the flags and the object pointer breaks the build
// here.
static_assert(offsetof(CInstance, m_pObject) + sizeof(CGameObject*) == offsetof(CInstance, m_Instflags) + 60,
              "the first hot line ends with the object");
// 124 is the 60 bytes left of the first line plus 64 for the second. The room-list links may end
// earlier than that, but not later.
static_assert(offsetof(CInstance, m_pPrev) + sizeof(CInstance*) <= offsetof(CInstance, m_Instflags) + 124,
              "the second hot line holds the animation fields, the path block and the room-list links");
#pragma GCC diagnostic pop

// When set, Compute_BoundingBox rounds a plain sprite's edges to integers and takes 1 off the
// right and bottom, so 10.4 to 20.6 becomes 10 to 20.
bool g_IntegerCollision = false;
uint64_t g_InstanceDestroyMarks = 0;

namespace {

// The one prototype every instance shares. It is a root: with no instance
// alive nothing else refers to it, and the collector must not free it.
CObjectBase* s_instancePrototype = nullptr;

// Made on first use, by the first instance constructed, and rooted at once. Once the pointer has
// been forgotten, the next call makes and roots a new one.
CObjectBase* InstancePrototype() {
    if (!s_instancePrototype) {
        s_instancePrototype = Method_CreateObject();
        s_instancePrototype->m_class = "[[Instance]]";
        GC_AddRoot(s_instancePrototype);
    }
    return s_instancePrototype;
}

}  // namespace

// Drops the pointer and nothing else: the object is not freed here and its root is not removed.
void Instance_ForgetPrototype() { s_instancePrototype = nullptr; }

ObjectInstanceNode*& Instance_ObjectNodes(CInstance* instance) { return instance->m_pObjectNodes; }

// Both operators must use the same allocator, since Free and FreeDeferred end in "delete this" and
// so return the block through the one below.
void* CInstance::operator new(std::size_t size) { return Instance_AllocMemory(size); }
void CInstance::operator delete(void* block) { Instance_FreeMemory(block); }

// The object is applied before the plain fields, because it brings a sprite that can change the
// image index. With link false the instance still points at its object but is not entered in the
// object's lists.
CInstance::CInstance(int32_t id, int32_t objectIndex, bool link, float x, float y)
    : CObjectBase(0, KIND_UNSET), m_CreateCounter(StepStamp) {
    for (int32_t& alarm : timer) alarm = -1;
    SetObjectIndex(objectIndex, link);
    i_x = i_xstart = i_xprevious = x;
    i_y = i_ystart = i_yprevious = y;
    i_id = id;
    // Set again after the object's sprite, which must not change them.
    i_imageindex = 0.0f;
    i_imagespeed = 1.0f;
    // Scale 1, angle 0, alpha 1 and blend 0xFFFFFF are the values UpdateSimpleDraw tests for. They
    // are stored directly, without the setters' comparisons and box updates.
    i_imagescalex = i_imagescaley = 1.0f;
    i_imageangle = 0.0f;
    i_imagealpha = 1.0f;
    i_imageblend = 0xFFFFFF;
    i_direction = 0.0f;
    DirectionStored();
    i_speed = 0.0f;
    i_friction = 0.0f;
    // 270 points down the screen: AddMotion subtracts amount * sin(270), which is -amount, so a
    // gravity of 0.5 adds 0.5 to vspeed each time it is applied.
    i_gravitydir = 270.0f;
    i_gravity = 0.0f;
    i_hspeed = i_vspeed = 0.0f;
    i_bbox = InstanceBBox{};
    for (int32_t& alarm : timer) alarm = -1;
    // The table hands out the handle, so this must come before the handle is tracked in its
    // generation.
    m_handle = GCObjectTable::Add(&g_GCObjectTable, this);
    m_generation = GC_GetCurrentGeneration();
    GC_TrackHandle(m_generation, m_handle);
    m_objectKind = OBJECT_KIND_INSTANCE;
    m_prototype = InstancePrototype();
}

// ---------------------------------------------------------------------------
// Object

namespace {

// The solid flag from the object: set marks the box dirty; clear takes the
// instance out of collision unless something still tracks it.
void ApplySolid(CInstance* instance, const CGameObject* object, uint32_t setWhenSolid) {
    // The caller chooses the bits to set: ChangeObject adds its object-changed bit to the solid
    // and dirty ones. When the object is not solid none of them is set, so callers mark the box
    // dirty themselves.
    if (object->m_flags & OBJECT_SOLID) {
        instance->m_Instflags |= setWhenSolid;
        instance->MarkCollisionDirty();
    } else {
        instance->m_Instflags &= ~INSTANCE_SOLID;
        if (!g_CollisionAllTracked && !(object->m_flags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION_TREE)))
            instance->RemoveFromCollision();
    }
}

void ApplyVisiblePersistent(CInstance* instance, const CGameObject* object) {
    // Both bits are cleared first so that nothing of the previous object's settings is left over.
    instance->m_Instflags &= ~(INSTANCE_VISIBLE | INSTANCE_PERSISTENT);
    if (object->m_flags & OBJECT_VISIBLE) instance->m_Instflags |= INSTANCE_VISIBLE;
    if (object->m_flags & OBJECT_PERSISTENT) instance->m_Instflags |= INSTANCE_PERSISTENT;
}

}  // namespace

// Moves the instance between object lists immediately, unlike ChangeObject, which leaves the lists
// to RelinkToObject.
void CInstance::SetObjectIndex(int32_t objectIndex, bool link) {
    i_objectindex = objectIndex;
    // The old object's lists must be left while m_pObject still names it. Clearing the pointer
    // then leaves the instance without an object if the new index finds none.
    if (m_pObject) {
        m_pObject->RemoveInstance(this);
        m_pObject = nullptr;
    }
    if (i_objectindex == -1) i_objectindex = 0;
    CGameObject* object = Object_Data(objectIndex);
    if (!object) return;
    m_pObject = object;
    if (link) object->AddInstance(this);
    i_maskindex = object->m_maskIndex;
    i_depth = static_cast<float>(object->m_depth);
    ApplySolid(this, object, INSTANCE_SOLID | INSTANCE_BBOX_DIRTY);
    ApplyVisiblePersistent(this, object);
    SetSpriteIndex(object->m_spriteIndex);
    m_Instflags &= ~INSTANCE_MANAGED;
    if (object->m_flags & OBJECT_MANAGED) m_Instflags |= INSTANCE_MANAGED;
    // Set here whatever happened above: SetSpriteIndex returns early when the sprite is the same,
    // and the mask index was stored without SetMaskIndex, so a changed mask alone would leave a
    // stale box.
    m_Instflags |= INSTANCE_BBOX_DIRTY;
    MarkCollisionDirty();
}

// Switches the object's properties at once but leaves the object lists alone; until RelinkToObject
// runs, the instance is still listed under its former object.
void CInstance::ChangeObject(int32_t objectIndex) {
    Run_AddChangedObjectInstance(this);
    i_objectindex = objectIndex;
    m_Instflags |= INSTANCE_OBJECT_CHANGED;
    // The first change since the last relink wins. Going from A to B to C keeps A here, so
    // RelinkToObject removes the instance from A, whose lists hold it, and adds it to C.
    if (!m_pPendingObject) m_pPendingObject = m_pObject;
    CGameObject* object = Object_Data(objectIndex);
    if (!object) {
        m_pObject = nullptr;
        return;
    }
    m_pObject = object;
    i_maskindex = object->m_maskIndex;
    ApplySolid(this, object, INSTANCE_SOLID | INSTANCE_BBOX_DIRTY | INSTANCE_OBJECT_CHANGED);
    ApplyVisiblePersistent(this, object);
    SetSpriteIndex(object->m_spriteIndex);
    // The body's shape and material come from the object, so the old one cannot be kept. This
    // follows the sprite change because CreatePhysicsBody makes nothing without an existing
    // sprite.
    if (m_pPhysicsObject) DestroyPhysicsBody();
    if (object->m_usesPhysics) CreatePhysicsBody(Run_Room);
    m_Instflags |= INSTANCE_BBOX_DIRTY;
    MarkCollisionDirty();
}

// Completes ChangeObject. An instance whose new index found no object leaves the old lists and
// joins none.
void CInstance::RelinkToObject() {
    if (m_pPendingObject) m_pPendingObject->RemoveInstance(this);
    m_pPendingObject = nullptr;
    if (m_pObject) m_pObject->AddInstance(this);
}

void CInstance::CopyFrom(CInstance* source, bool link) {
    if (m_pObject) m_pObject->RemoveInstance(this);
    m_pObject = nullptr;
    // A value not above 0 makes GetImageIndex take the next frame count as it is. A leftover 10
    // against a new count of 20 would double the copied image index.
    i_lastImageNumber = -1.0f;

    i_id = source->i_id;
    i_spriteindex = source->i_spriteindex;
    i_sequencePos = source->i_sequencePos;
    i_lastSequencePos = source->i_lastSequencePos;
    i_sequenceDir = source->i_sequenceDir;
    i_imageindex = source->i_imageindex;
    i_pendingFrames = source->i_pendingFrames;
    i_imagespeed = source->i_imagespeed;
    i_imagescalex = source->i_imagescalex;
    i_imagescaley = source->i_imagescaley;
    i_imageangle = source->i_imageangle;
    i_imagealpha = source->i_imagealpha;
    i_imageblend = source->i_imageblend;
    i_maskindex = source->i_maskindex;
    i_depth = source->i_depth;
    i_x = source->i_x;
    i_y = source->i_y;
    i_xstart = source->i_xstart;
    i_ystart = source->i_ystart;
    i_xprevious = source->i_xprevious;
    i_yprevious = source->i_yprevious;
    // Asked through the getter because a path step can leave the source's direction pending in its
    // path block, with the field itself out of date.
    i_direction = source->GetDirection();
    DirectionStored();
    i_speed = source->i_speed;
    i_friction = source->i_friction;
    i_gravitydir = source->i_gravitydir;
    i_gravity = source->i_gravity;
    i_hspeed = source->i_hspeed;
    i_vspeed = source->i_vspeed;

    if (source->m_Instflags & INSTANCE_BBOX_DIRTY) {
        m_Instflags |= INSTANCE_BBOX_DIRTY;
        MarkCollisionDirty();
    } else {
        m_Instflags &= ~INSTANCE_BBOX_DIRTY;
    }
    i_bbox = source->i_bbox;
    i_objectindex = source->i_objectindex;
    m_pObject = source->m_pObject;
    if (link && m_pObject) m_pObject->AddInstance(this);
    std::memcpy(timer, source->timer, sizeof(timer));

    if (source->m_members) {
        GCContextScope context(this);
        const ObjectMemberMap* map = source->m_members;
        for (int32_t i = 0; i < map->m_curSize; ++i) {
            const ObjectMemberMap::Element& e = map->m_elements[i];
            // A zero hash marks an empty slot of the table. Variables that the source lacks are
            // not removed from the copy.
            if (e.hash == 0) continue;
            RValue* cell = GetOwnVar(static_cast<int32_t>(e.k));
            RValue_Assign(cell, e.v);
        }
    }
    m_Instflags = source->m_Instflags;
    Instance_NoteDestroyMark(this);

    if (source->pPath) {
        InstancePath* mine = PathBlock();
        const InstancePath* theirs = source->pPath;
        mine->i_pathindex = theirs->i_pathindex;
        // The index is stored directly, so the flag that SetPathIndex would raise is raised here.
        if (mine->i_pathindex >= 0) g_PathGiven = true;
        SetPathPosition(theirs->i_pathposition);
        mine->i_pathspeed = theirs->i_pathspeed;
        mine->i_pathscale = theirs->i_pathscale;
        mine->i_pathorientation = theirs->i_pathorientation;
        mine->i_pathend = theirs->i_pathend;
        mine->i_pathpositionprevious = theirs->i_pathpositionprevious;
        mine->i_timelineindex = theirs->i_timelineindex;
        mine->i_timelineprevposition = theirs->i_timelineprevposition;
        mine->i_timelineposition = theirs->i_timelineposition;
        mine->i_timelinespeed = theirs->i_timelinespeed;
    }

    // The copy gets skeleton states of its own, built from the source's.
    if (source->m_pSkeletonAnim) {
        delete m_pSkeletonAnim;
        m_pSkeletonAnim = new CSkeletonInstance(nullptr);
        m_pSkeletonAnim->CopyFrom(source->m_pSkeletonAnim);
    }
    // Dropped even when the source has no mask skeleton, so that none is left over from the copy's
    // earlier mask.
    delete m_pMaskSkeletonAnim;
    m_pMaskSkeletonAnim = nullptr;
    if (source->m_pMaskSkeletonAnim) {
        m_pMaskSkeletonAnim = new CSkeletonInstance(nullptr);
        m_pMaskSkeletonAnim->CopyFrom(source->m_pMaskSkeletonAnim);
    }
    m_nLayerID = source->m_nLayerID;
}

namespace {

// Leaves the lists of the object the instance is in: its own, and the one
// whose lists still hold it after an object change.
void LeaveObjectLists(CInstance* instance) {
    // m_pObject is left set; the callers clear it afterwards.
    if (instance->m_pObject) instance->m_pObject->RemoveInstance(instance);
    if (instance->m_pPendingObject) instance->m_pPendingObject->RemoveInstance(instance);
    instance->m_pPendingObject = nullptr;
}

}  // namespace

// Takes the instance out of the run loop, collision and object lists without freeing it. Its
// variables, path block, skeletons and physics body stay.
void CInstance::Detach() {
    Run_RemoveInstanceReferences(this);
    RemoveFromCollision();
    LeaveObjectLists(this);
    m_pObject = nullptr;
}

// ---------------------------------------------------------------------------
// Activation

void CInstance::Deactivate() {
    // The list bit tells where the instance is now, the deactivated bit what is wanted. A change
    // is noted when the two will differ, and the list bit is not altered here.
    if (!(m_Instflags & INSTANCE_IN_DEACTIVATED_LIST)) Run_AddActivationChange(this);
    const uint32_t before = m_Instflags;
    m_Instflags |= INSTANCE_DEACTIVATED;
    if (m_Instflags != before) g_ActiveCandidatesChanged = g_DeactivatedCandidatesChanged = true;
}

void CInstance::Activate() {
    if (m_Instflags & INSTANCE_IN_DEACTIVATED_LIST) Run_AddActivationChange(this);
    // Must be tested before the bit is cleared below, or a returning instance would not be marked
    // for collision.
    if (m_Instflags & INSTANCE_DEACTIVATED) MarkCollisionDirty();
    if (pPath && pPath->i_pathindex >= 0) g_PathGiven = true;
    const uint32_t before = m_Instflags;
    m_Instflags &= ~INSTANCE_DEACTIVATED;
    if (m_Instflags != before) g_ActiveCandidatesChanged = g_DeactivatedCandidatesChanged = true;
}

// Sets the same state as Activate and Deactivate but records no activation change, so moving the
// instance between lists is left to the caller.
void CInstance::SetDeactivated(bool deactivated) {
    const uint32_t before = m_Instflags;
    if (deactivated) {
        m_Instflags |= INSTANCE_DEACTIVATED;
    } else {
        if (m_Instflags & INSTANCE_DEACTIVATED) MarkCollisionDirty();
        if (pPath && pPath->i_pathindex >= 0) g_PathGiven = true;
        m_Instflags &= ~INSTANCE_DEACTIVATED;
    }
    if (m_Instflags != before) g_ActiveCandidatesChanged = g_DeactivatedCandidatesChanged = true;
}

// An index out of range reads as -1, the same as an alarm that is not set; SetAlarm ignores such
// an index.
int32_t CInstance::GetAlarm(int32_t index) const {
    return index >= 0 && index < INSTANCE_ALARM_COUNT ? timer[index] : -1;
}

void CInstance::SetAlarm(int32_t index, int32_t value) {
    if (index >= 0 && index < INSTANCE_ALARM_COUNT) timer[index] = value;
}

// ---------------------------------------------------------------------------
// Physics body

// Deleting the body's handle destroys its joints and the body in the current
// room's world (the library takes its fixtures).
void CInstance::DestroyPhysicsBody() {
    // The member is cleared before the delete, so code reached from the handle's destructor finds
    // no body on this instance. Without a body this does nothing.
    CPhysicsObject* object = m_pPhysicsObject;
    m_pPhysicsObject = nullptr;
    delete object;
}

void CInstance::RebuildPhysicsBody(CRoom* room) {
    DestroyPhysicsBody();
    if (m_pObject && m_pObject->m_usesPhysics) CreatePhysicsBody(room);
}

// ---------------------------------------------------------------------------
// Teardown and the collector

CInstance::~CInstance() {
    // Done ahead of the early return because ClearWeakRefs does not free the path block. The
    // sequence instance is merely let go: Mark reports it to the collector, so it is not deleted
    // here.
    delete pPath;
    pPath = nullptr;
    m_pSequenceInstance = nullptr;
    // Freed by the collector: ClearWeakRefs did the rest on the main thread,
    // and the sweep took it out of the generations and the object table.
    if (m_clearedByCollector) return;
    Run_RemoveInstanceReferences(this);
    // The activation built-ins' candidate lists must not keep it.
    g_ActiveCandidatesChanged = g_DeactivatedCandidatesChanged = true;
    DestroyPhysicsBody();
    RemoveFromCollision();
    LeaveObjectLists(this);
    m_pObject = nullptr;
    delete m_pSkeletonAnim;
    m_pSkeletonAnim = nullptr;
    delete m_pMaskSkeletonAnim;
    m_pMaskSkeletonAnim = nullptr;
    // Deleted directly (no collector, a saved room's copy, shutdown): the
    // collector must not keep it in a remembered set or on its mark stack.
    GC_RemoveFromGenerations(this);
    GC_RemoveMarkEntry(this);
    // The handle is reset after its release, so the table slot cannot be released twice through
    // this instance.
    if (m_handle >= 0) {
        GCObjectTable::Release(&g_GCObjectTable, m_handle);
        m_handle = -1;
    }
    RemoveFromCollision();
}

bool CInstance::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    // The sequence instance is held by a plain member, not a variable, so it has to be reported
    // here to stay alive as long as this instance refers to it.
    if (m_pSequenceInstance) GC_MarkObject(m_pSequenceInstance, false, this, nullptr);
    return true;
}

void CInstance::Free(uint32_t flags) {
    // Freed in place: its weak references and run-loop links go first, as
    // the threaded sweep does before handing it off.
    ClearWeakRefs();
    FreeVariables(flags, nullptr);
    delete this;
}

// Expects ClearWeakRefs to have run already. Otherwise the destructor would not return early and
// would do the whole teardown, run-loop lists and physics included, on the calling thread.
void CInstance::FreeDeferred(uint32_t flags, GCReleaseList* list) {
    FreeVariables(flags, list);
    delete this;
}

// Does the destructor's unlinking ahead of time, while the instance's memory and variables still
// exist.
void CInstance::ClearWeakRefs() {
    Run_RemoveInstanceReferences(this);
    DestroyPhysicsBody();
    RemoveFromCollision();
    LeaveObjectLists(this);
    m_pObject = nullptr;
    delete m_pSkeletonAnim;
    m_pSkeletonAnim = nullptr;
    delete m_pMaskSkeletonAnim;
    m_pMaskSkeletonAnim = nullptr;
    RemoveFromCollision();
    CObjectBase::ClearWeakRefs();
    // Makes the destructor stop after the path block, so the handle and generations, which the
    // sweep deals with, are not released a second time.
    m_clearedByCollector = true;
}
