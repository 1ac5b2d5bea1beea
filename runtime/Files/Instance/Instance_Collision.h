// What the instance code tells the collision structures.
#pragma once
#include <cstdint>

class CInstance;
struct InstanceBBox;

// Set by the first query over all instances: every instance that qualifies
// by sprite is kept in the collision tree.
extern bool g_CollisionAllTracked;
// The instance's box changed from the old one.
void Collision_UpdateInstance(CInstance* instance, const InstanceBBox& oldBox);
// Whether the point lies inside the instance's collision shape.
bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool precise);

class CDS_List;
struct RValue;

// Queries of the current room's instances (null, or false, when nothing is
// met). With a list every instance met is appended to it and null returned.
CInstance* Command_InstancePosition(int32_t target, CDS_List* list, float x, float y);
CInstance* Command_InstancePlace(CInstance* self, int32_t target, CDS_List* list, float x, float y);
CInstance* Command_InstanceNearest(int32_t target, float x, float y);
CInstance* Command_InstanceFurthest(int32_t target, float x, float y);
// Tilemap tests; on a hit the handle is appended to the list.
bool Tilemap_PointPlace(const RValue* handle, CDS_List* list, float x, float y);
bool Tilemap_InstancePlace(CInstance* instance, const RValue* handle, CDS_List* list, bool precise, float x,
                           float y);
