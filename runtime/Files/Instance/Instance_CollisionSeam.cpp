// Stands in until the collision tree exists: there are no collision lists or
// tree to keep up to date.
#include "Instance/Instance_Class.h"
#include "Instance/Instance_Collision.h"
#include "Sprite/Sprite_Class.h"

bool g_CollisionAllTracked = false;

void CInstance::MarkCollisionDirty() {}
void CInstance::RemoveFromCollision() {}
void Collision_UpdateInstance(CInstance*, const InstanceBBox&) {}

// Stands in for CInstance::CollisionPoint until collisions exist: the
// bounding box only, never the mask.
bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool) {
    if (!Sprite_Data(Instance_CollisionSprite(instance))) return false;
    if (instance->m_Instflags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(instance, true);
    const InstanceBBox& box = instance->i_bbox;
    return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

// Stands in until the collision tree exists: nothing is met.
CInstance* Command_InstancePosition(int32_t, CDS_List*, float, float) { return nullptr; }
// Stands in until the collision tree exists: nothing is met.
CInstance* Command_InstancePlace(CInstance*, int32_t, CDS_List*, float, float) { return nullptr; }
// Stands in until the collision queries exist: nothing is found.
CInstance* Command_InstanceNearest(int32_t, float, float) { return nullptr; }
// Stands in until the collision queries exist: nothing is found.
CInstance* Command_InstanceFurthest(int32_t, float, float) { return nullptr; }
// Stands in until tilemap collisions exist: no tile is met.
bool Tilemap_PointPlace(const RValue*, CDS_List*, float, float) { return false; }
// Stands in until tilemap collisions exist: no tile is met.
bool Tilemap_InstancePlace(CInstance*, const RValue*, CDS_List*, bool, float, float) { return false; }

#include "Run/Run_RoomServices.h"

// Stand in until the collision tree exists: an empty tree is always there.
bool Collision_HasTree() { return true; }
void Collision_ResetTree() {}
void Collision_RebuildTree(bool) {}
