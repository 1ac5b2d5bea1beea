// Dates: a date is a double counting days since 30 December 1899 00:00 UTC,
// the time of day as the fraction. The time-zone mode (local time at start,
// or UTC) decides how an instant is broken into calendar fields and how
// fields become an instant.
#pragma once
#include <cstdint>

struct tm;

// True while dates are broken down and built in local time, false in UTC.
bool Date_IsLocalTime();
void Date_SetLocalTime(bool local);

// Unix seconds to a date value; the half second keeps the way back inside
// the same second.
double Date_FromSeconds(int64_t seconds);
// A date value to Unix seconds, truncated toward zero; values beyond the
// 64-bit range saturate, NaN gives 0.
int64_t Date_ToSeconds(double date);
// Breaks the seconds down in the current mode; false when the instant lies
// outside the calendar library's range.
bool Date_BreakDown(int64_t seconds, tm* out);
// Builds seconds from fields in the current mode (out-of-range fields are
// normalised); -1 when the fields name no representable instant.
int64_t Date_Build(tm* fields);
