// The asynchronous phase of the game step.
#pragma once
#include <cstdint>

// Index of the map the asynchronous event being delivered exposes as
// async_load; -1 when none.
extern int32_t g_AsyncLoadMapIndex;
// Posts an asynchronous event of the subtype with the map, delivered in the
// asynchronous phase of a later step.
void PostAsyncEvent(int32_t mapIndex, int32_t subtype);
