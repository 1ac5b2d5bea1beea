// The time base: microseconds of the uptime clock since the base was set.
#pragma once
#include <cstdint>

// Microseconds since the time base was first used; the first call sets the base.
int64_t Timing_Time();
// The uptime-clock reading (microseconds) at which the base was set.
int64_t Timing_BaseMicros();
// Sleeps the given microseconds (at most 3 s); 0 or less returns at once.
void Timing_Sleep(int64_t micros);

// The clock under the time base: a function answering the uptime clock in
// microseconds. Tests and the deterministic runner replace it; null restores
// the system clock. Replacing the clock resets the base.
using TimingClockFn = int64_t (*)();
void Timing_SetClock(TimingClockFn clock);
