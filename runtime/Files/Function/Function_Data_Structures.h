// The data-structure built-ins: lists, maps, stacks, queues, priority queues
// and grids, their registration, and the entry points compiled scripts and
// engine code call by index.
#pragma once
#include <cstdint>

struct RValue;
class CInstance;

// Registers every data-structure built-in, in the table's order.
void DS_InitFunctions();

// ds_exists (handle or index, kind number: 1 map, 2 list, 3 stack, 4 queue,
// 5 grid, 6 priority): a bool, true when that structure exists.
void F_DsExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// Built-ins that engine code calls directly.
void F_DsMapCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DsMapDestroy(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DsMapAdd(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DsListDestroy(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// ds_map_add by map index for compiled scripts, under DsMutex: the runtime
// error "Data structure with index %d, does not exist" and 0 for a bad index,
// else 1 when added and 0 when the key was present.
int32_t DS_MapAdd(int32_t index, const RValue* key, const RValue* value);
// A string key with a number or string value, under DsMutex (asynchronous
// event data); 0 when the map does not exist or the key was present.
int32_t DS_MapAddKeyNumber(int32_t index, const char* key, double number);
int32_t DS_MapAddKeyString(int32_t index, const char* key, const char* text);
