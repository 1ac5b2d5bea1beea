// The debugger commands' pieces shared between the packet dispatch, the
// state records, the watches and breakpoints and the game-data packet.
#pragma once
#include <cstdint>

class IBuffer;
class CInstance;
class CObjectBase;
class DebugReader;
struct DebugSender;
struct RValue;
struct VMFrame;

// One command's reader and reply (shared by single commands and batches);
// false when its request was short or malformed.
bool Debug_ReadCommand(uint32_t command, IBuffer* reply, DebugReader& in, int32_t requestIndex);

// ---- state records
void Debug_WriteInstance(IBuffer* reply, CInstance* instance);
// Members of a struct and its prototypes: count, then {s32 slot or -1 and the name, value}.
void Debug_WriteStructVars(IBuffer* reply, CObjectBase* object);
void Debug_WriteGlobals(IBuffer* reply, bool present);
void Debug_WriteDSCounts(IBuffer* reply);
void Debug_WriteRoomInstances(IBuffer* reply, bool present);
void Debug_WriteRunningState(IBuffer* reply, int32_t flags);
void Debug_WriteState(IBuffer* reply, int32_t flags);
// Texture slots in use and surfaces: two counts, each slot's index, then each
// surface's {id, texture id}; without present just the two zero counts.
void Debug_WriteTextureLists(IBuffer* reply, bool present);
// kind 0 list, 1 map, 2 stack, 3 queue, 4 priority queue, 5 grid.
void Debug_WriteDSWindow(IBuffer* reply, int32_t kind, int32_t index, int32_t start);
bool Debug_SetDSEntry(int32_t kind, int32_t index, int32_t b, int32_t c, const RValue* value);
void Debug_WriteSurfacePixels(IBuffer* reply, int32_t id, bool texture);
// Slots below this bound travel as numbers, others by name (0 until the
// first game-data packet).
extern int32_t g_DebugKnownNames;

// ---- watches, conditions, breakpoints, stepping
void Debug_CmdEvaluateWatches(DebugReader& in, IBuffer* reply);
void Debug_SetBreakpoints(const uint8_t* packet, int32_t size);
// Records where a step begins and hands it to the interpreter.
void Debug_BeginStep(int32_t kind);

// ---- game data
void Debug_SendGameData(DebugSender* sender, IBuffer* reply);
