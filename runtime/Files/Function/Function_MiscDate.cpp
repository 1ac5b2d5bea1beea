// The date and time built-ins.
#include "Function/Function_MiscDate.h"

#include "Base/Code_Value.h"
#include "Base/Date.h"
#include "Code/Code_FunctionArgs.h"
#include "Base/VM_ExecError.h"
#include "Timing.h"
#include "Base/Function_Result.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <locale.h>

namespace {

// Month lengths by month number 1-12 (entry 0 unused), February of a common year.
constexpr int32_t kMonthLength[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Century years are leap years only when 400 divides them: 2000 and 2024 pass, 1900 and 2023 do
// not.
bool IsLeapYear(int64_t year) { return (year % 4 == 0) && (year % 400 == 0 || year % 100 != 0); }

// Calendar year of a breakdown (wide: years since 1900 may be near the int limit).
inline int64_t YearOf(const tm& fields) { return static_cast<int64_t>(fields.tm_year) + 1900; }

// The month must be 1 to 12, because it indexes the table unchecked. Callers holding a tm month,
// which counts from 0, have to add 1 first.
int32_t MonthLength(int32_t month, int64_t year) {
    if (month == 2 && IsLeapYear(year)) return 29;
    return kMonthLength[month];
}

// Field arithmetic wraps on 32 bits rather than overflowing.
inline int WrapAdd(int a, int64_t b) {
    // Both operands are reduced to unsigned 32-bit values, where overflow is defined to wrap.
    // Adding -1 to 5 adds 4294967295 and comes back as 4.
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(static_cast<uint64_t>(b)));
}

// Breaks down date argument `index`; false when it names no calendar instant.
bool BreakDownArg(int argc, const RValue* args, int index, tm* out) {
    // The date value becomes whole seconds first and calendar fields second. On false the callers
    // return without reading the tm, which they leave uninitialised beforehand.
    return Date_BreakDown(Date_ToSeconds(QBGetReal(argc, args, index)), out);
}

// The day of the year (1 on 1 January) of a breakdown.
int32_t DayOfYear(const tm& fields) {
    int64_t year = YearOf(fields);
    int32_t day = 0;
    // tm_mon counts from 0, so it equals the number of full months already past. For 1 March 2024
    // tm_mon is 2, the loop adds 31 and 29, and the day of the month makes 61. The second bound
    // keeps the table index in range.
    for (int32_t month = 1; month <= fields.tm_mon && month <= 12; ++month) day += MonthLength(month, year);
    return day + fields.tm_mday;
}

// The seconds since the start of the year of a breakdown.
int32_t SecondOfYear(const tm& fields) {
    // The day is taken from 0 here, so midnight on 1 January gives 0. Even 366 full days come to
    // 31622400 seconds, well inside 32 bits.
    return (DayOfYear(fields) - 1) * 86400 + fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
}

// A date built from fields in the current mode.
double BuildDate(tm* fields) { return Date_FromSeconds(Date_Build(fields)); }

// date_inc_*: adds the amount to one field of the breakdown and builds again.
void IncrementField(RValue& result, int argc, RValue* args, int tm::*field, int64_t scale) {
    // Stored first so that the early return leaves -1 as the answer.
    Result_SetReal(result, -1.0);
    tm fields;
    if (!BreakDownArg(argc, args, 0, &fields)) return;
    // Widened before the multiplication, because a large week count times 7 would not fit in 32
    // bits.
    int64_t amount = static_cast<int64_t>(QBGetInt32(argc, args, 1)) * scale;
    // The sum is not brought back into the field's usual range: December (11) plus 3 months goes
    // to Date_Build as month 14. Nor is the day clamped when the new month is shorter.
    fields.*field = WrapAdd(fields.*field, amount);
    Result_SetReal(result, BuildDate(&fields));
}

// date_get_* of one field plus an offset; -1 without a breakdown.
void GetField(RValue& result, int argc, RValue* args, int tm::*field, double offset) {
    Result_SetReal(result, -1.0);
    tm fields;
    if (!BreakDownArg(argc, args, 0, &fields)) return;
    Result_SetReal(result, static_cast<double>(fields.*field) + offset);
}

// The date_*_span built-ins: the distance of the two dates in days, scaled.
void Span(RValue& result, int argc, RValue* args, double scale) {
    double a = QBGetReal(argc, args, 0);
    double b = QBGetReal(argc, args, 1);
    // Works on the raw values without a breakdown, so it needs no valid calendar instant. Dates
    // 1.5 days apart with a scale of 24 give 36, in either order.
    Result_SetReal(result, std::fabs(a - b) * scale);
}

inline double CompareKeys(int64_t key1, int64_t key2) {
    if (key1 == key2) return 0.0;
    return key2 < key1 ? 1.0 : -1.0;
}

// date_compare_date and date_compare_time: a key of each breakdown. A date
// that cannot be broken down is compared by its value instead.
void CompareBy(RValue& result, int argc, RValue* args, int64_t (*key)(const tm&)) {
    double a = QBGetReal(argc, args, 0);
    double b = QBGetReal(argc, args, 1);
    tm first, second;
    // One failed breakdown is enough to drop both dates to the value comparison, since a key from
    // one cannot be set against a raw value from the other. The second tm may not have been filled
    // at all, as the test stops at the first failure.
    if (!Date_BreakDown(Date_ToSeconds(a), &first) || !Date_BreakDown(Date_ToSeconds(b), &second)) {
        Result_SetReal(result, a == b ? 0.0 : (a > b ? 1.0 : -1.0));
        return;
    }
    Result_SetReal(result, CompareKeys(key(first), key(second)));
}

// Year, then month, then day: each field's weight exceeds every value of the
// fields below it (a day is at most 31), so December never outweighs a year.
int64_t DateKey(const tm& f) {
    // 31 December 2023 gives (123 * 12 + 11) * 32 + 31 = 47615 and 1 January 2024 gives (124 * 12
    // + 0) * 32 + 1 = 47617, so the later day has the larger key.
    return (static_cast<int64_t>(f.tm_year) * 12 + f.tm_mon) * 32 + f.tm_mday;
}
// Seconds since midnight, with the calendar day left out: 23:59:59 gives 86399.
int64_t TimeKey(const tm& f) { return static_cast<int64_t>(f.tm_sec) + f.tm_min * 60 + f.tm_hour * 3600; }

// The date texts: strftime with every category of the environment's locale,
// for this call only; the process locale stays "C".
void DateText(RValue& result, int argc, RValue* args, const char* format) {
    tm fields;
    // Failure is reported as text here, not as the -1 of the numeric built-ins, so the result is a
    // string on both paths.
    if (!BreakDownArg(argc, args, 0, &fields)) {
        RValue_SetString(&result, "invalid time");
        return;
    }
    char buffer[1024];
    buffer[0] = '\0';
    locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    size_t length;
    if (user != static_cast<locale_t>(0)) {
        length = strftime_l(buffer, sizeof(buffer), format, &fields, user);
        // The locale object belongs to this call and can go at once, since the finished text is
        // already in the buffer.
        freelocale(user);
    } else {
        // The environment names no usable locale: the texts keep the "C" form.
        length = strftime(buffer, sizeof(buffer), format, &fields);
    }
    // strftime returns 0 when the text does not fit and leaves the buffer's contents unspecified,
    // so the terminator then goes at index 0 and the result is an empty string.
    buffer[length < sizeof(buffer) ? length : 0] = '\0';
    RValue_SetString(&result, buffer);
}

}  // namespace

// ---------------------------------------------------------------------------
// Creating and checking dates

void F_DateCurrentDateTime(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, Date_FromSeconds(Timing_WallSeconds()));
}

void F_DateCreateDateTime(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t year = QBGetInt32(argc, args, 0);
    int32_t month = QBGetInt32(argc, args, 1);
    int32_t day = QBGetInt32(argc, args, 2);
    int32_t hour = QBGetInt32(argc, args, 3);
    int32_t minute = QBGetInt32(argc, args, 4);
    int32_t second = QBGetInt32(argc, args, 5);
    // Zeroed so that the members not assigned below, such as tm_wday and tm_isdst, hold known
    // values.
    tm fields{};
    // Years before 1900 all become 1900. The test also keeps the subtraction from overflowing for
    // very negative years.
    fields.tm_year = year < 1900 ? 0 : year - 1900;
    // Scripts count months from 1, tm from 0. The other fields are passed on unchecked; range
    // checks are the work of date_valid_datetime.
    fields.tm_mon = WrapAdd(month, -1);
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    int64_t seconds = Date_Build(&fields);
    // Date_Build signals failure with -1. This path raises the message and returns without storing
    // a result.
    if (seconds == -1) {
        RuntimeError_Printf("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        return;
    }
    Result_SetReal(result, Date_FromSeconds(seconds));
}

void F_DateValidDateTime(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t year = QBGetInt32(argc, args, 0);
    int32_t month = QBGetInt32(argc, args, 1);
    int32_t day = QBGetInt32(argc, args, 2);
    int32_t hour = QBGetInt32(argc, args, 3);
    int32_t minute = QBGetInt32(argc, args, 4);
    int32_t second = QBGetInt32(argc, args, 5);
    // The month test has to stand before MonthLength, whose table lookup relies on it. 29 February
    // passes for 2024 and fails for 2023, where the length is 28.
    bool valid = year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= MonthLength(month, year) &&
                 hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    Result_SetReal(result, valid ? 1.0 : 0.0);
}

// ---------------------------------------------------------------------------
// Moving dates

void F_DateIncYear(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    IncrementField(result, argc, args, &tm::tm_year, 1);
}
void F_DateIncMonth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    IncrementField(result, argc, args, &tm::tm_mon, 1);
}
void F_DateIncWeek(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // tm has no week field, so a week is added as 7 days of the month.
    IncrementField(result, argc, args, &tm::tm_mday, 7);
}
void F_DateIncDay(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    IncrementField(result, argc, args, &tm::tm_mday, 1);
}
void F_DateIncHour(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    IncrementField(result, argc, args, &tm::tm_hour, 1);
}
void F_DateIncMinute(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    IncrementField(result, argc, args, &tm::tm_min, 1);
}
void F_DateIncSecond(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    IncrementField(result, argc, args, &tm::tm_sec, 1);
}

// ---------------------------------------------------------------------------
// Calendar fields

void F_DateGetYear(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // tm_year counts from 1900: a stored 124 is returned as 2024.
    GetField(result, argc, args, &tm::tm_year, 1900.0);
}
void F_DateGetMonth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    GetField(result, argc, args, &tm::tm_mon, 1.0);
}
void F_DateGetDay(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    GetField(result, argc, args, &tm::tm_mday, 0.0);
}
void F_DateGetHour(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    GetField(result, argc, args, &tm::tm_hour, 0.0);
}
void F_DateGetMinute(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    GetField(result, argc, args, &tm::tm_min, 0.0);
}
void F_DateGetSecond(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    GetField(result, argc, args, &tm::tm_sec, 0.0);
}
void F_DateGetWeekday(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Weekdays follow tm, from 0 for Sunday to 6 for Saturday.
    GetField(result, argc, args, &tm::tm_wday, 0.0);
}

void F_DateGetDayOfYear(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0.0);
    tm fields;
    // A failed breakdown and a year below 0 both leave the 0 stored above, which no real day of
    // the year can equal, as those start at 1.
    if (!BreakDownArg(argc, args, 0, &fields) || YearOf(fields) < 0) return;
    Result_SetReal(result, DayOfYear(fields));
}

void F_DateGetWeek(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1.0);
    tm fields;
    if (!BreakDownArg(argc, args, 0, &fields)) return;
    // Integer division counts completed blocks of 7 days from 1 January, not calendar weeks: days
    // 1 to 6 give 0, day 7 gives 1 and day 366 gives 52. A negative year gives 0, while a failed
    // breakdown keeps -1.
    Result_SetReal(result, YearOf(fields) < 0 ? 0.0 : DayOfYear(fields) / 7);
}

void F_DateGetHourOfYear(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0.0);
    tm fields;
    if (!BreakDownArg(argc, args, 0, &fields) || YearOf(fields) < 0) return;
    // Whole hours elapsed, so 13:45 on 1 January gives 13. The 0 of a failed breakdown looks the
    // same as the first hour of the year.
    Result_SetReal(result, SecondOfYear(fields) / 3600);
}

void F_DateGetMinuteOfYear(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0.0);
    tm fields;
    if (!BreakDownArg(argc, args, 0, &fields) || YearOf(fields) < 0) return;
    // The remainder is dropped: 01:30:59 on 1 January is 5459 seconds and gives 90.
    Result_SetReal(result, SecondOfYear(fields) / 60);
}

void F_DateGetSecondOfYear(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0.0);
    tm fields;
    if (!BreakDownArg(argc, args, 0, &fields) || YearOf(fields) < 0) return;
    Result_SetReal(result, SecondOfYear(fields));
}

// ---------------------------------------------------------------------------
// Spans and comparisons

void F_DateYearSpan(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The result keeps its fraction and ignores calendar boundaries: 1461 days apart gives about
    // 4.
    Span(result, argc, args, 0.0027378507871321013);
}
void F_DateMonthSpan(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Span(result, argc, args, 0.03285420944558522);
}
void F_DateWeekSpan(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double a = QBGetReal(argc, args, 0);
    double b = QBGetReal(argc, args, 1);
    // Divides directly instead of passing Span a rounded 1/7; 14 days apart gives 2.
    Result_SetReal(result, std::fabs(a - b) / 7.0);
}
void F_DateDaySpan(RValue& result, CInstance*, CInstance*, int argc, RValue* args) { Span(result, argc, args, 1.0); }
void F_DateHourSpan(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Span(result, argc, args, 24.0);
}
void F_DateMinuteSpan(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Span(result, argc, args, 1440.0);
}
void F_DateSecondSpan(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Span(result, argc, args, 86400.0);
}

void F_DateCompareDateTime(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double a = QBGetReal(argc, args, 0);
    double b = QBGetReal(argc, args, 1);
    // Compares the raw values, so a difference too small to show in whole seconds still counts,
    // and no breakdown is involved.
    Result_SetReal(result, a == b ? 0.0 : (a > b ? 1.0 : -1.0));
}
void F_DateCompareDate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CompareBy(result, argc, args, DateKey);
}
void F_DateCompareTime(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CompareBy(result, argc, args, TimeKey);
}

// ---------------------------------------------------------------------------
// Parts of a date

void F_DateDateOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1.0);
    tm fields;
    if (!BreakDownArg(argc, args, 0, &fields)) return;
    // Clearing the time fields before the rebuild gives midnight at the start of the same day.
    fields.tm_hour = 0;
    fields.tm_min = 0;
    fields.tm_sec = 0;
    Result_SetReal(result, BuildDate(&fields));
}

void F_DateTimeOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1.0);
    tm fields;
    if (!BreakDownArg(argc, args, 0, &fields)) return;
    // Moves the time of day onto 1 January 1970, a Thursday, so times taken from different days
    // can be compared or subtracted.
    fields.tm_mday = 1;
    fields.tm_mon = 0;
    fields.tm_year = 70;
    fields.tm_wday = 4;
    fields.tm_yday = 0;
    Result_SetReal(result, BuildDate(&fields));
}

void F_DateDateTimeString(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DateText(result, argc, args, "%c");
}
void F_DateDateString(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DateText(result, argc, args, "%x");
}
void F_DateTimeString(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DateText(result, argc, args, "%X");
}

void F_DateDaysInMonth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0.0);
    tm fields;
    if (!BreakDownArg(argc, args, 0, &fields)) return;
    // tm_mon is raised by 1 to match the table's numbering; a date in February 2024 gives 29.
    Result_SetReal(result, MonthLength(fields.tm_mon + 1, YearOf(fields)));
}

void F_DateDaysInYear(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // A date that cannot be broken down is answered as a common year.
    Result_SetReal(result, 365.0);
    tm fields;
    if (!BreakDownArg(argc, args, 0, &fields)) return;
    Result_SetReal(result, IsLeapYear(YearOf(fields)) ? 366.0 : 365.0);
}

void F_DateLeapYear(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0.0);
    tm fields;
    if (!BreakDownArg(argc, args, 0, &fields)) return;
    Result_SetReal(result, IsLeapYear(YearOf(fields)) ? 1.0 : 0.0);
}

void F_DateIsToday(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0.0);
    tm date, today;
    if (!BreakDownArg(argc, args, 0, &date)) return;
    if (!Date_BreakDown(Timing_WallSeconds(), &today)) return;
    // Year and day of the year must match as well as the month, so the same day in another year
    // does not count. Both dates were broken down by the same routine, which keeps their fields
    // comparable.
    bool same = date.tm_year == today.tm_year && date.tm_mon == today.tm_mon && date.tm_yday == today.tm_yday;
    Result_SetReal(result, same ? 1.0 : 0.0);
}

// ---------------------------------------------------------------------------
// Time-zone mode

void F_DateSetTimezone(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // 0 selects local time and any other number turns it off. The stored result is 0 in both
    // cases, not the previous mode.
    Date_SetLocalTime(QBGetInt32(argc, args, 0) == 0);
    Result_SetReal(result, 0.0);
}

void F_DateGetTimezone(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // The mode is reported as 0 or 1 only, so a mode set with 5 does not read back as 5.
    Result_SetReal(result, Date_IsLocalTime() ? 0.0 : 1.0);
}
