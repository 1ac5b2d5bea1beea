// Stands in until the collision tree exists: there are no collision lists or
// tree to keep up to date.
#include "Instance/Instance_Class.h"
#include "Instance/Instance_Collision.h"

bool g_CollisionAllTracked = false;

void CInstance::MarkCollisionDirty() {}
void CInstance::RemoveFromCollision() {}
void Collision_UpdateInstance(CInstance*, const InstanceBBox&) {}
