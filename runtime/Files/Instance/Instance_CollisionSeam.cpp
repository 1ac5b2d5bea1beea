// Stand-ins for the collision queries until they exist: nothing is found.
#include "Instance/Instance_Class.h"
#include "Instance/Instance_Collision.h"

// Stands in until the collision queries exist: nothing is met.
CInstance* Command_InstancePosition(int32_t, CDS_List*, float, float) { return nullptr; }
// Stands in until the collision queries exist: nothing is met.
CInstance* Command_InstancePlace(CInstance*, int32_t, CDS_List*, float, float) { return nullptr; }
// Stands in until the collision queries exist: nothing is found.
CInstance* Command_InstanceNearest(int32_t, float, float) { return nullptr; }
// Stands in until the collision queries exist: nothing is found.
CInstance* Command_InstanceFurthest(int32_t, float, float) { return nullptr; }
// Stands in until tilemap collisions exist: no tile is met.
bool Tilemap_PointPlace(const RValue*, CDS_List*, float, float) { return false; }
// Stands in until tilemap collisions exist: no tile is met.
bool Tilemap_InstancePlace(CInstance*, const RValue*, CDS_List*, bool, float, float) { return false; }
