// The collision and position built-ins of the game registrar. The list filling
// and the placing against targets that they share with the instance commands
// are declared with the collision queries (Instance/Instance_Collision.h).
#pragma once
#include <cstdint>

struct RValue;
class CInstance;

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
