// The global variables in saved games: their count, each value serialised,
// then the count of the global-set flags and each flag as 1 or 0.
#pragma once
#include "Base/Code_Value.h"

#include <cstdint>
#include <vector>

class SaveIn;
class ValueWriter;

// The globals block as read, not yet applied.
struct SavedGlobals {
    std::vector<RValue> values;
    std::vector<uint8_t> setFlags;  // empty: the save holds none
};

void Globals_Save(ValueWriter* out);
// Reads the block into saved without changing the globals; false (the
// fault in `in`, saved emptied) when damaged or when the count is not the
// running game's. That last fault is one the loader raises.
bool Globals_Read(SaveIn& in, SavedGlobals* saved);
// Replaces the globals and the global-set flags with what Globals_Read read
// (saved emptied). A save without flags leaves the game without them.
void Globals_Apply(SavedGlobals* saved);
// Frees what Globals_Read read (a load that goes no further).
void Globals_Discard(SavedGlobals* saved);
bool Globals_Load(SaveIn& in);
