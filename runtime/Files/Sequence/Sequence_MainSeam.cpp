// Stands in until sequences exist: there are none to ready.
#include "Sequence/Sequence_Main.h"

bool Sequence_PrepareAll() { return true; }

// Stand in until sequences exist: there are none to find.
int32_t SequenceManager_Count() { return 0; }
CSequence* SequenceManager_GetSequence(int32_t) { return nullptr; }
CSequence* SequenceManager_Find(const char*) { return nullptr; }
CSequence* Sequence_FromObject(void*) { return nullptr; }
