// What the instance code tells the collision structures.
#pragma once

class CInstance;
struct InstanceBBox;

// Set by the first query over all instances: every instance that qualifies
// by sprite is kept in the collision tree.
extern bool g_CollisionAllTracked;
// The instance's box changed from the old one.
void Collision_UpdateInstance(CInstance* instance, const InstanceBBox& oldBox);
