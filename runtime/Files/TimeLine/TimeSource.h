// Time sources as seen from outside their module.
#pragma once
#include <cstdint>

// True when a time source with that index is alive.
bool TimeSource_Exists(int32_t index);

// A time source of the tree the game step drives through its three roots.
class CTimeSource {
public:
    // Adds microseconds to the time the source has still to account for.
    void AddPendingTime(int64_t micros);
    // Advances the source by its pending time.
    void Update();
    // Fires the children that are due.
    void ProcessChildren();
};
// The root time sources: 0 and 1 follow real time, 2 follows the game's
// frame time; null when the tree does not exist.
CTimeSource* TimeSource_GetRoot(int32_t index);
// The number of live time sources.
int32_t TimeSource_Count();
