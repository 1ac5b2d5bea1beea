// Instance bookkeeping read outside the instance subsystem.
#pragma once
#include <cstdint>

// The next instance id to be handed out; each new instance takes it and
// increments it.
extern int32_t Instance_NextId;
