// Stands in until sequences exist: there are none to ready.
#include "Sequence/Sequence_Main.h"

bool Sequence_PrepareAll() { return true; }
