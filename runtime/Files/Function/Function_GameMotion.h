// The place, move, motion and path built-ins of the game registrar.
#pragma once

// Declares the handlers for placing, moving, steering and path following, which share one
// signature and act on self.
struct RValue;
class CInstance;

// The parameter list is written once here; a definition that differs from it becomes a separate
// overload, and the declared handler is then missing at link time.
#define GAME_MOTION_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
GAME_MOTION_BUILTIN(F_MoveRandom);
GAME_MOTION_BUILTIN(F_PlaceSnapped);
GAME_MOTION_BUILTIN(F_MoveSnap);
GAME_MOTION_BUILTIN(F_MoveTowardsPoint);
GAME_MOTION_BUILTIN(F_MoveContactSolid);
GAME_MOTION_BUILTIN(F_MoveContactAll);
GAME_MOTION_BUILTIN(F_MoveOutsideSolid);
GAME_MOTION_BUILTIN(F_MoveOutsideAll);
GAME_MOTION_BUILTIN(F_MoveAndCollide);
GAME_MOTION_BUILTIN(F_MoveBounceSolid);
GAME_MOTION_BUILTIN(F_MoveBounceAll);
GAME_MOTION_BUILTIN(F_MoveWrap);
GAME_MOTION_BUILTIN(F_MotionSet);
GAME_MOTION_BUILTIN(F_MotionAdd);
GAME_MOTION_BUILTIN(F_DistanceToPoint);
GAME_MOTION_BUILTIN(F_DistanceToObject);
GAME_MOTION_BUILTIN(F_PathStart);
GAME_MOTION_BUILTIN(F_PathEnd);
#undef GAME_MOTION_BUILTIN
