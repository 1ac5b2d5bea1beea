// Sequence assets as the start-up readies them.
#pragma once
#include <cstdint>

// Readies every sequence before the first room; false stops the start-up.
bool Sequence_PrepareAll();

// The sequence assets: their count, one by index (null for none) and the
// first of exactly that name (null for none).
class CSequence;
int32_t SequenceManager_Count();
CSequence* SequenceManager_GetSequence(int32_t index);
CSequence* SequenceManager_Find(const char* name);
// A script object that is a sequence, else null.
CSequence* Sequence_FromObject(void* object);
