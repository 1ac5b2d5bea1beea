// The instance built-ins of the game registrar.
#pragma once
#include <cstdint>

// Declares the built-ins that let a script create, find, change and switch off instances, move
// between rooms, and end, save or load the game. The handlers made by the macro share one
// signature: arguments come in as argc and args, and an answer goes out through result. The two
// functions at the end skip that calling form, so compiled code can call them with plain C++
// values or without a result.
struct RValue;
class CInstance;

// Any definition must repeat these parameter types exactly; a different list would declare a new
// overload and leave this one undefined at link time.
#define GAME_INSTANCE_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
GAME_INSTANCE_BUILTIN(F_InstanceCreateDepth);
GAME_INSTANCE_BUILTIN(F_InstanceCreateLayer);
GAME_INSTANCE_BUILTIN(F_InstanceCopy);
GAME_INSTANCE_BUILTIN(F_InstanceDestroy);
GAME_INSTANCE_BUILTIN(F_InstanceChange);
GAME_INSTANCE_BUILTIN(F_InstanceFind);
GAME_INSTANCE_BUILTIN(F_InstanceExists);
GAME_INSTANCE_BUILTIN(F_InstanceNumber);
GAME_INSTANCE_BUILTIN(F_InstanceIdGet);
GAME_INSTANCE_BUILTIN(F_InstancePosition);
GAME_INSTANCE_BUILTIN(F_InstancePositionList);
GAME_INSTANCE_BUILTIN(F_InstancePlace);
GAME_INSTANCE_BUILTIN(F_InstancePlaceList);
GAME_INSTANCE_BUILTIN(F_InstanceNearest);
GAME_INSTANCE_BUILTIN(F_InstanceFurthest);
GAME_INSTANCE_BUILTIN(F_InstanceDeactivateAll);
GAME_INSTANCE_BUILTIN(F_InstanceDeactivateObject);
GAME_INSTANCE_BUILTIN(F_InstanceDeactivateRegion);
GAME_INSTANCE_BUILTIN(F_InstanceActivateAll);
GAME_INSTANCE_BUILTIN(F_InstanceActivateObject);
GAME_INSTANCE_BUILTIN(F_InstanceActivateRegion);
// Rooms and the game.
GAME_INSTANCE_BUILTIN(F_RoomGoto);
GAME_INSTANCE_BUILTIN(F_RoomGotoPrevious);
GAME_INSTANCE_BUILTIN(F_RoomGotoNext);
// F_RoomPrevious and F_RoomNext only answer a room number, -1 at either end of the order; the goto
// forms change the room.
GAME_INSTANCE_BUILTIN(F_RoomPrevious);
GAME_INSTANCE_BUILTIN(F_RoomNext);
GAME_INSTANCE_BUILTIN(F_RoomRestart);
GAME_INSTANCE_BUILTIN(F_GameEnd);
GAME_INSTANCE_BUILTIN(F_Sleep);
// The setter does nothing on this platform and the getter answers -1.
GAME_INSTANCE_BUILTIN(F_SchedulerResolutionSet);
GAME_INSTANCE_BUILTIN(F_SchedulerResolutionGet);
GAME_INSTANCE_BUILTIN(F_GameRestart);
GAME_INSTANCE_BUILTIN(F_GameSave);
GAME_INSTANCE_BUILTIN(F_GameSaveBuffer);
GAME_INSTANCE_BUILTIN(F_GameLoad);
GAME_INSTANCE_BUILTIN(F_GameLoadBuffer);
GAME_INSTANCE_BUILTIN(F_GameChange);
#undef GAME_INSTANCE_BUILTIN

// instance_destroy for compiled code: the same arguments and behaviour.
void instance_destroy_Direct(CInstance* self, CInstance* other, int argc, RValue* args);
// The number of live instances of a target; -1 and -2 answer for self and other.
int32_t instance_number_Direct(CInstance* self, CInstance* other, int32_t target);
