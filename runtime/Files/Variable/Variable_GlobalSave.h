// The global variables in saved games: their count, each value serialised,
// then the count of the global flags (none are kept: 0) and the flags.
#pragma once
#include "Base/Code_Value.h"

#include <vector>

class SaveIn;
class ValueWriter;

void Globals_Save(ValueWriter* out);
// Reads the block into values without changing the globals; false (the
// fault in `in`, values emptied) when damaged or when the count is not the
// running game's.
bool Globals_Read(SaveIn& in, std::vector<RValue>* values);
// Replaces the globals with values read by Globals_Read (emptied).
void Globals_Apply(std::vector<RValue>* values);
// Frees values read by Globals_Read (a load that goes no further).
void Globals_Discard(std::vector<RValue>* values);
bool Globals_Load(SaveIn& in);
