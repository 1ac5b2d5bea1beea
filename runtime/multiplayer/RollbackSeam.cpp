// Stands in until the rollback layer exists: no rollback game ever starts.
#include "multiplayer/Rollback.h"

uint8_t Rollback_SeedLocked = 0;
