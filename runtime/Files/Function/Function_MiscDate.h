// Dates: a date is a double counting days since 30 December 1899 00:00 UTC,
// the time of day as the fraction. The time-zone mode (local time at start,
// or UTC) decides how an instant is broken into calendar fields and how
// fields become an instant. The date built-ins are registered by the
// miscellaneous registrar.
#pragma once
#include <cstdint>

struct RValue;
class CInstance;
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

#define DATE_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)

DATE_BUILTIN(F_DateCurrentDateTime);
DATE_BUILTIN(F_DateCreateDateTime);
DATE_BUILTIN(F_DateValidDateTime);
DATE_BUILTIN(F_DateIncYear);
DATE_BUILTIN(F_DateIncMonth);
DATE_BUILTIN(F_DateIncWeek);
DATE_BUILTIN(F_DateIncDay);
DATE_BUILTIN(F_DateIncHour);
DATE_BUILTIN(F_DateIncMinute);
DATE_BUILTIN(F_DateIncSecond);
DATE_BUILTIN(F_DateGetYear);
DATE_BUILTIN(F_DateGetMonth);
DATE_BUILTIN(F_DateGetWeek);
DATE_BUILTIN(F_DateGetDay);
DATE_BUILTIN(F_DateGetHour);
DATE_BUILTIN(F_DateGetMinute);
DATE_BUILTIN(F_DateGetSecond);
DATE_BUILTIN(F_DateGetWeekday);
DATE_BUILTIN(F_DateGetDayOfYear);
DATE_BUILTIN(F_DateGetHourOfYear);
DATE_BUILTIN(F_DateGetMinuteOfYear);
DATE_BUILTIN(F_DateGetSecondOfYear);
DATE_BUILTIN(F_DateYearSpan);
DATE_BUILTIN(F_DateMonthSpan);
DATE_BUILTIN(F_DateWeekSpan);
DATE_BUILTIN(F_DateDaySpan);
DATE_BUILTIN(F_DateHourSpan);
DATE_BUILTIN(F_DateMinuteSpan);
DATE_BUILTIN(F_DateSecondSpan);
DATE_BUILTIN(F_DateCompareDateTime);
DATE_BUILTIN(F_DateCompareDate);
DATE_BUILTIN(F_DateCompareTime);
DATE_BUILTIN(F_DateDateOf);
DATE_BUILTIN(F_DateTimeOf);
DATE_BUILTIN(F_DateDateTimeString);
DATE_BUILTIN(F_DateDateString);
DATE_BUILTIN(F_DateTimeString);
DATE_BUILTIN(F_DateDaysInMonth);
DATE_BUILTIN(F_DateDaysInYear);
DATE_BUILTIN(F_DateLeapYear);
DATE_BUILTIN(F_DateIsToday);
DATE_BUILTIN(F_DateSetTimezone);
DATE_BUILTIN(F_DateGetTimezone);

#undef DATE_BUILTIN
