// The data-structure built-ins: lists, maps, stacks, queues, priority queues
// and grids, and their registration. The entry points by index that compiled
// scripts and engine code call are declared with the containers (Support).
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

