// Time sources as seen from outside their module.
#pragma once
#include <cstdint>

// True when a time source with that index is alive.
bool TimeSource_Exists(int32_t index);
