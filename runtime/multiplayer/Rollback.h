// The rollback layer's state that the rest of the runtime reads.
#pragma once
#include <cstdint>

// Set once a rollback game is created or joined; from then on scripts may not
// re-seed the random generator (the layer owns its state).
extern uint8_t Rollback_SeedLocked;
