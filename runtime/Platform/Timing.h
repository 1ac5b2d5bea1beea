// The time base: microseconds of the uptime clock since the base was set, and
// the wall clock the calendar reads.
#pragma once
#include <cstdint>

// Starts the time base now (the runner's early initialisation): readings
// count from here.
void Timing_Init();
// Microseconds since the time base was started; the first call starts it
// when nothing did.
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
// Whether the time base runs on the system clock (none replaced it).
bool Timing_UsesSystemClock();

// The wall clock: seconds since 1970-01-01 UTC. With a calendar start set, it
// is that start plus the time base's reading (so it follows a replaced clock
// frame by frame), counted on across a new start of the base; otherwise the
// system's real-time clock.
int64_t Timing_WallSeconds();
// Sets the calendar start from an ISO 8601 date-time,
// "YYYY-MM-DDTHH:MM[:SS]" with an optional "Z" or "+HH[:MM]"/"-HH[:MM]";
// without a zone it is a local time of $TZ. Years 1970-9999. Null clears the
// start. A malformed text answers false and leaves the clock as it was.
bool Timing_SetDate(const char* text);
