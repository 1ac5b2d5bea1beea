// The collision and position built-ins of the game registrar.
#pragma once
#include <cstdint>

struct RValue;
class CInstance;
class CDS_List;

#define GAME_COLLISION_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
GAME_COLLISION_BUILTIN(F_CollisionPoint);
GAME_COLLISION_BUILTIN(F_CollisionPointList);
GAME_COLLISION_BUILTIN(F_CollisionRectangle);
GAME_COLLISION_BUILTIN(F_CollisionRectangleList);
GAME_COLLISION_BUILTIN(F_CollisionCircle);
GAME_COLLISION_BUILTIN(F_CollisionCircleList);
GAME_COLLISION_BUILTIN(F_CollisionEllipse);
GAME_COLLISION_BUILTIN(F_CollisionEllipseList);
GAME_COLLISION_BUILTIN(F_CollisionLine);
GAME_COLLISION_BUILTIN(F_CollisionLineList);
GAME_COLLISION_BUILTIN(F_PlaceFree);
GAME_COLLISION_BUILTIN(F_PlaceEmpty);
GAME_COLLISION_BUILTIN(F_PlaceMeeting);
GAME_COLLISION_BUILTIN(F_PositionEmpty);
GAME_COLLISION_BUILTIN(F_PositionMeeting);
GAME_COLLISION_BUILTIN(F_PositionDestroy);
GAME_COLLISION_BUILTIN(F_PositionChange);
#undef GAME_COLLISION_BUILTIN

// Appends the scratch list's hits to the target list (instances as
// references, tilemaps as they are), nearest to (x, y) first when ordered;
// the number of hits.
int32_t CollisionList_Fill(CDS_List* scratch, CDS_List* target, bool ordered, float x, float y);
// Self placed at (x, y) against a target argument (a number, an object,
// instance or tilemap reference, or an array of them): true when something
// was met, which `hit` (when given) receives as a reference.
bool Collision_PlaceTarget(CInstance* self, const RValue& targets, float x, float y, RValue* hit);
