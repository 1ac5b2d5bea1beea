// Data-structure built-ins called from outside their file.
#pragma once

struct RValue;
class CInstance;

// ds_exists (reference, kind number: 1 map, 2 list, 3 stack, 4 queue, 5 grid,
// 6 priority): a non-zero number when that structure exists, else 0.
void F_DsExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
