/*
 * Exercises the date built-ins by calling them by name through the built-in function table, and
 * checks the conversions between dates and seconds directly. Most tests turn calendar fields into
 * a date number with Create, pass it to a getter, increment, span or text function, and compare
 * the answer with fields or numbers worked out beforehand. A date is a count of days in which
 * 25569.0 is 1 January 1970 UTC, with half a second added to dates made from whole seconds.
 * Results depend on shared process state: the time-zone mode, the TZ and LC_ALL variables and, in
 * the last fixture, the engine's calendar start and clock. A test therefore sets its zone and mode
 * before it builds a date, and guards and TearDown undo those settings.
 */
#include "Function/Function_Misc.h"
#include "Base/Date.h"
#include "Timing.h"
#include "Instance/Instance_Object.h"
#include "Variable/Variable_BuiltIn.h"
#include "runtime/Files/Function/Function_MathTestCall.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <string>
#include <vector>

namespace {

using mathtest::Args;
using mathtest::Result;
using testvalues::I32;
using testvalues::Real;

// Sets an environment variable for the guard's lifetime (null: unset) and
// puts the old value back; a TZ change is applied with tzset both ways.
class EnvGuard {
public:
    // Reads the old value before changing anything, since the destructor needs it. The text is
    // copied into m_old because the pointer from getenv may stop being valid once setenv or
    // unsetenv changes that variable.
    EnvGuard(const char* name, const char* value) : m_name(name) {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had) m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
        Apply();
    }
    // Guards in one scope unwind in reverse order, at the end of the test body and so before the
    // fixture's TearDown. In a loop, a guard declared in the body is undone before the next round
    // sets its own value.
    ~EnvGuard() {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
        Apply();
    }
    // A copy would restore the variable a second time, possibly over a value set in between, so
    // each change has exactly one owner.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    // Changing TZ in the environment does not by itself make the C library reread the zone; tzset
    // does. Other variables, such as LC_ALL, need no such step here.
    void Apply() const {
        if (m_name == "TZ") tzset();
    }
    std::string m_name;
    std::string m_old;
    // Tells a variable that was set to an empty text from one that was not set: m_old is empty in
    // both cases, but only the first is put back with setenv.
    bool m_had = false;
};

// Calendar fields as a person writes them: the full year, and month and day counted from 1.
// Nothing checks their ranges, so rows can also hold month 13, day 0 or hour 24 to test how such
// values are normalised or refused.
struct Fields {
    int year, month, day, hour, minute, second;
};

// The date built-ins called through a table filled by the general and the
// miscellaneous registrars; the time-zone mode is put back afterwards.
struct DateTest : mathtest::MathBuiltins {
    // The mode is global to the process, so SetUp stores it and TearDown writes it back; otherwise
    // a test that ends in UTC mode would change the zone used by the next one.
    bool savedLocal = true;

    // The base fixture is set up first, and the miscellaneous registrar then adds the date
    // functions that Call and RealOf look up by name.
    void SetUp() override {
        MathBuiltins::SetUp();
        Misc_InitFunctions();
        savedLocal = Date_IsLocalTime();
    }
    void TearDown() override {
        Date_SetLocalTime(savedLocal);
        MathBuiltins::TearDown();
    }

    // The argument is 1 for UTC and 0 for local time. The mode affects both directions, so a date
    // built in one mode and read in the other shows different fields.
    static void UseUtc() { Call("date_set_timezone", {Real(1)}); }
    static void UseLocal() { Call("date_set_timezone", {Real(0)}); }

    // Passes the fields on unchanged, in the mode that is current at the time of the call.
    // Expected values built with Create must therefore be made in the same mode as the value under
    // test.
    static double Create(const Fields& f) {
        return RealOf("date_create_datetime",
                      {Real(f.year), Real(f.month), Real(f.day), Real(f.hour), Real(f.minute), Real(f.second)});
    }
    static double Get(const char* name, double date) { return RealOf(name, {Real(date)}); }
    static double Inc(const char* name, double date, int amount) { return RealOf(name, {Real(date), Real(amount)}); }
    // Checks that the result is a string, then returns a copy that does not depend on the local
    // Result. A null text becomes an empty string, so the comparison fails with a readable message
    // instead of constructing a string from null.
    static std::string Text(const char* name, double date) {
        Result r = Call(name, {Real(date)});
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(KIND_STRING)) << name;
        return r.Text() ? r.Text() : "";
    }

    // The fields of a date as the getters report them.
    static Fields FieldsOf(double date) {
        return Fields{static_cast<int>(Get("date_get_year", date)),   static_cast<int>(Get("date_get_month", date)),
                      static_cast<int>(Get("date_get_day", date)),    static_cast<int>(Get("date_get_hour", date)),
                      static_cast<int>(Get("date_get_minute", date)), static_cast<int>(Get("date_get_second", date))};
    }
};

// Uses EXPECT rather than ASSERT so that one failure shows every field that is off, for example
// both the day and the hour after a wrong zone offset. The label identifies the table row, as the
// reported line is the same for all callers.
void ExpectFields(const Fields& got, const Fields& want, const std::string& where) {
    EXPECT_EQ(got.year, want.year) << where;
    EXPECT_EQ(got.month, want.month) << where;
    EXPECT_EQ(got.day, want.day) << where;
    EXPECT_EQ(got.hour, want.hour) << where;
    EXPECT_EQ(got.minute, want.minute) << where;
    EXPECT_EQ(got.second, want.second) << where;
}

// Computes the expected date independently of the built-ins. For 1709208000 seconds, the division
// gives 19782.5 days, and adding 25569 gives 45351.5 plus about 0.0000058 for the half second.
// That half second keeps a later truncation to whole seconds from landing one second low through
// floating-point rounding.
double FromSeconds(int64_t seconds) { return (static_cast<double>(seconds) + 0.5) / 86400.0 + 25569.0; }

// A date far beyond the calendar library's range.
constexpr double kHuge = 1e300;

// ---------------------------------------------------------------------------
// Registration

TEST_F(DateTest, RegistrarAddsTheDateRowsInOrder) {
    // Name and argument count of each date function, in table order. Adding, removing or moving a
    // date function in the registrar means changing this list in the same way.
    const std::vector<std::pair<const char*, int>> expected = {
        {"date_current_datetime", 0},   {"date_create_datetime", 6},   {"date_valid_datetime", 6},
        {"date_inc_year", 2},           {"date_inc_month", 2},         {"date_inc_week", 2},
        {"date_inc_day", 2},            {"date_inc_hour", 2},          {"date_inc_minute", 2},
        {"date_inc_second", 2},         {"date_get_year", 1},          {"date_get_month", 1},
        {"date_get_week", 1},           {"date_get_day", 1},           {"date_get_hour", 1},
        {"date_get_minute", 1},         {"date_get_second", 1},        {"date_get_weekday", 1},
        {"date_get_day_of_year", 1},    {"date_get_hour_of_year", 1},  {"date_get_minute_of_year", 1},
        {"date_get_second_of_year", 1}, {"date_year_span", 2},         {"date_month_span", 2},
        {"date_week_span", 2},          {"date_day_span", 2},          {"date_hour_span", 2},
        {"date_minute_span", 2},        {"date_second_span", 2},       {"date_compare_datetime", 2},
        {"date_compare_date", 2},       {"date_compare_time", 2},      {"date_date_of", 1},
        {"date_time_of", 1},            {"date_datetime_string", 1},   {"date_date_string", 1},
        {"date_time_string", 1},        {"date_days_in_month", 1},     {"date_days_in_year", 1},
        {"date_leap_year", 1},          {"date_is_today", 1},          {"date_set_timezone", 1},
        {"date_get_timezone", 0},
    };
    // Only the first name is looked up; the others must follow it without gaps. Both checks are
    // ASSERTs because the loop indexes the table from this row and would read outside the filled
    // part if the row were missing or the table too short.
    int first = RowOf(expected[0].first);
    ASSERT_GE(first, 0);
    ASSERT_LE(first + static_cast<int>(expected.size()), g_BuiltinFunctionCount);
    for (size_t i = 0; i < expected.size(); ++i) {
        const BuiltinFunctionEntry& row = g_BuiltinFunctions[first + static_cast<int>(i)];
        EXPECT_STREQ(row.m_name, expected[i].first);
        EXPECT_EQ(row.m_argCount, expected[i].second) << expected[i].first;
    }
}

// ---------------------------------------------------------------------------
// Building dates

TEST_F(DateTest, CreateInUtcCountsDaysFromTheEpochOf1899) {
    UseUtc();
    EXPECT_DOUBLE_EQ(Create({2024, 2, 29, 12, 0, 0}), 45351.500005787035);
    // Seconds are counted from 1970 in UTC. The rows cover a value one above the 32-bit signed
    // range, fields that spill into the next month or year, and instants before 1970. For 1
    // January 1900, -2208988800 / 86400 is -25567 days, so the date is 2 plus the half second,
    // which puts day 0 on 30 December 1899.
    struct Row {
        Fields fields;
        int64_t seconds;
    };
    const Row rows[] = {
        {{2024, 2, 29, 12, 0, 0}, 1709208000},
        {{1970, 1, 1, 0, 0, 0}, 0},
        {{2038, 1, 19, 3, 14, 8}, 2147483648LL},
        {{1850, 1, 1, 0, 0, 0}, -2208988800LL},  // years below 1900 become 1900
        {{1900, 1, 1, 0, 0, 0}, -2208988800LL},
        {{2023, 13, 1, 0, 0, 0}, 1704067200},     // month 13: January of the next year
        {{2024, 3, 0, 24, 0, 0}, 1709251200},     // day 0 hour 24: 1 March 00:00
        {{1969, 12, 31, 23, 59, 58}, -2},
    };
    for (const Row& row : rows) {
        const Fields& f = row.fields;
        EXPECT_EQ(Create(f), FromSeconds(row.seconds)) << f.year << "-" << f.month << "-" << f.day;
    }
}

// One second before the epoch is -1, the value with which the C library's calendar conversions
// also report failure, so that single instant raises the error. Its neighbour -2 converts
// normally, as the last row of the test above shows.
TEST_F(DateTest, CreateOfTheSecondBeforeTheEpochIsAnError) {
    const char* message = "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect";
    UseUtc();
    EXPECT_NE(ErrorOf("date_create_datetime", {Real(1969), Real(12), Real(31), Real(23), Real(59), Real(59)})
                  .find(message),
              std::string::npos);
    // In local time the same instant has New York's fields.
    EnvGuard zone("TZ", "America/New_York");
    // New York is five hours behind UTC in December, so 18:59:59 there is 23:59:59 UTC and gives
    // -1 again. The fields 23:59:59 now mean 04:59:59 UTC on 1 January 1970, a positive count, and
    // raise nothing.
    UseLocal();
    EXPECT_NE(ErrorOf("date_create_datetime", {Real(1969), Real(12), Real(31), Real(18), Real(59), Real(59)})
                  .find(message),
              std::string::npos);
    EXPECT_EQ(ErrorOf("date_create_datetime", {Real(1969), Real(12), Real(31), Real(23), Real(59), Real(59)}), "");

    // With errors silenced the result stays undefined.
    g_SilentErrors = 1;
    Args args({Real(1969), Real(12), Real(31), Real(18), Real(59), Real(59)});
    Result r = CallWith("date_create_datetime", args);
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(g_EvaluationFailed, 1);
}

// Unlike date_create_datetime, which normalises overflowing fields, this function refuses them:
// hour 24, minute 60, second 60 and 31 April all give 0. Leap years follow the Gregorian rule, so
// 29 February exists in 2000 but not in 2100. The last second of 1969 is refused although its
// fields are well formed, while the first of 1970 is accepted.
TEST_F(DateTest, ValidDateTimeChecksEveryField) {
    struct Row {
        Fields fields;
        double valid;
    };
    const Row rows[] = {
        {{2024, 2, 29, 0, 0, 0}, 1},   {{2023, 2, 29, 0, 0, 0}, 0},    {{2000, 2, 29, 0, 0, 0}, 1},
        {{2100, 2, 29, 0, 0, 0}, 0},   {{1970, 1, 1, 0, 0, 0}, 1},     {{1969, 12, 31, 23, 59, 59}, 0},
        {{2024, 1, 1, 24, 0, 0}, 0},   {{2024, 1, 1, 23, 59, 59}, 1},  {{2024, 1, 1, 0, 60, 0}, 0},
        {{2024, 1, 1, 0, 0, 60}, 0},   {{2024, 1, 1, -1, 0, 0}, 0},    {{2024, 0, 1, 0, 0, 0}, 0},
        {{2024, 13, 1, 0, 0, 0}, 0},   {{2024, 4, 31, 0, 0, 0}, 0},    {{2024, 4, 30, 0, 0, 0}, 1},
        {{2024, 1, 0, 0, 0, 0}, 0},    {{-5, 1, 1, 0, 0, 0}, 0},
    };
    for (const Row& row : rows) {
        const Fields& f = row.fields;
        EXPECT_EQ(RealOf("date_valid_datetime",
                         {Real(f.year), Real(f.month), Real(f.day), Real(f.hour), Real(f.minute), Real(f.second)}),
                  row.valid)
            << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":" << f.minute << ":" << f.second;
    }
}

// ---------------------------------------------------------------------------
// Breaking dates down, in UTC and in two zones

struct ZoneRow {
    const char* zone;  // null: UTC mode
    Fields fields;
    // Hours the zone is ahead of UTC on that day, daylight saving included. Lord Howe has 11 in
    // January and 10.5 in July, which catches code that assumes whole-hour offsets or a one-hour
    // shift.
    double utcOffsetHours;
    // Counted from Sunday as 0, so 29 February 2024, a Thursday, is 4.
    double weekday;
};

TEST_F(DateTest, FieldsRoundTripInUtcAndLocalTime) {
    const ZoneRow rows[] = {
        {nullptr, {2024, 2, 29, 12, 0, 0}, 0, 4},
        {nullptr, {1999, 12, 31, 23, 59, 59}, 0, 5},
        {nullptr, {2000, 1, 1, 0, 0, 0}, 0, 6},
        {"America/New_York", {2024, 1, 15, 8, 30, 0}, -5, 1},
        {"America/New_York", {2024, 7, 4, 23, 15, 5}, -4, 4},
        {"Australia/Lord_Howe", {2024, 1, 15, 8, 30, 0}, 11, 1},
        {"Australia/Lord_Howe", {2024, 7, 4, 23, 15, 5}, 10.5, 4},
    };
    for (const ZoneRow& row : rows) {
        std::string where = row.zone ? row.zone : "UTC";
        EnvGuard zone("TZ", row.zone ? row.zone : "UTC");
        // The same fields are converted twice, first as UTC and then in the row's own mode. In New
        // York in January, 08:30 is 13:30 UTC, so the local date is five hours later and utc -
        // date comes to -5 hours. A UTC row stays in UTC mode and gives 0.
        UseUtc();
        double utc = Create(row.fields);
        if (row.zone) UseLocal();
        double date = Create(row.fields);
        ExpectFields(FieldsOf(date), row.fields, where);
        EXPECT_EQ(Get("date_get_weekday", date), row.weekday) << where;
        // The same fields name an instant earlier by the zone's offset.
        EXPECT_NEAR((utc - date) * 24.0, row.utcOffsetHours, 1e-6) << where;
    }
}

// A date number carries no zone. 03:00 UTC on 1 January is 22:00 on 31 December in New York, so
// switching the mode moves the day, month and year of an unchanged number, and the day of the year
// becomes 365 as 2023 is not a leap year.
TEST_F(DateTest, ModeChangesOnlyTheBreakdownOfAnInstant) {
    EnvGuard zone("TZ", "America/New_York");
    UseUtc();
    double date = Create({2024, 1, 1, 3, 0, 0});
    ExpectFields(FieldsOf(date), {2024, 1, 1, 3, 0, 0}, "UTC");
    UseLocal();
    ExpectFields(FieldsOf(date), {2023, 12, 31, 22, 0, 0}, "New York");
    EXPECT_EQ(Get("date_get_day_of_year", date), 365);
}

TEST_F(DateTest, TimezoneModeIsLocalForZeroOnly) {
    EXPECT_EQ(RealOf("date_get_timezone", {}), 0);  // local at start
    // Pairs of the value set and the mode read back. Any non-zero value here, including 2 and -1,
    // is reported as 1, so the getter does not return the raw argument.
    const std::pair<double, double> rows[] = {{1, 1}, {0, 0}, {2, 1}, {-1, 1}};
    for (const auto& [zone, mode] : rows) {
        EXPECT_EQ(RealOf("date_set_timezone", {Real(zone)}), 0);
        EXPECT_EQ(RealOf("date_get_timezone", {}), mode) << zone;
        EXPECT_EQ(Date_IsLocalTime(), mode == 0) << zone;
    }
}

TEST_F(DateTest, YearRelativeGetters) {
    UseUtc();
    struct Row {
        Fields fields;
        // The day of the year counts from 1, but the hours, minutes and seconds count from 0. Noon
        // on 6 January is day 6 and hour 5 * 24 + 12 = 132, which is 7920 minutes or 475200
        // seconds. The weeks equal the day of the year divided by 7 and rounded down, whatever the
        // weekday: day 6 gives 0, day 7 gives 1 and day 366 gives 52.
        double dayOfYear, week, hourOfYear, minuteOfYear, secondOfYear;
    };
    const Row rows[] = {
        {{2024, 1, 1, 0, 0, 0}, 1, 0, 0, 0, 0},
        {{2023, 1, 1, 5, 59, 59}, 1, 0, 5, 359, 21599},
        {{2024, 1, 6, 12, 0, 0}, 6, 0, 132, 7920, 475200},
        {{2024, 1, 7, 0, 0, 0}, 7, 1, 144, 8640, 518400},
        {{2023, 3, 1, 0, 0, 0}, 60, 8, 1416, 84960, 5097600},
        {{2024, 3, 1, 0, 0, 0}, 61, 8, 1440, 86400, 5184000},
        {{2024, 12, 31, 23, 59, 59}, 366, 52, 8783, 527039, 31622399},
        {{2023, 12, 31, 0, 0, 0}, 365, 52, 8736, 524160, 31449600},
    };
    for (const Row& row : rows) {
        double date = Create(row.fields);
        std::string where = std::to_string(row.fields.year) + "-" + std::to_string(row.fields.month) + "-" +
                            std::to_string(row.fields.day);
        EXPECT_EQ(Get("date_get_day_of_year", date), row.dayOfYear) << where;
        EXPECT_EQ(Get("date_get_week", date), row.week) << where;
        EXPECT_EQ(Get("date_get_hour_of_year", date), row.hourOfYear) << where;
        EXPECT_EQ(Get("date_get_minute_of_year", date), row.minuteOfYear) << where;
        EXPECT_EQ(Get("date_get_second_of_year", date), row.secondOfYear) << where;
    }
}

TEST_F(DateTest, LeapYearsAndMonthLengths) {
    UseUtc();
    struct Row {
        Fields fields;
        double leap, daysInYear, daysInMonth;
    };
    // Century years are leap only when divisible by 400, hence 2000 against 1900 and 2100. The
    // month length comes from the date's own year, so February has 29 or 28 days.
    const Row rows[] = {
        {{2024, 2, 10, 0, 0, 0}, 1, 366, 29}, {{2023, 2, 10, 0, 0, 0}, 0, 365, 28},
        {{2000, 2, 1, 0, 0, 0}, 1, 366, 29},  {{2100, 2, 1, 0, 0, 0}, 0, 365, 28},
        {{1900, 2, 1, 0, 0, 0}, 0, 365, 28},  {{2023, 4, 15, 0, 0, 0}, 0, 365, 30},
        {{2024, 12, 31, 0, 0, 0}, 1, 366, 31},
    };
    for (const Row& row : rows) {
        double date = Create(row.fields);
        EXPECT_EQ(Get("date_leap_year", date), row.leap) << row.fields.year;
        EXPECT_EQ(Get("date_days_in_year", date), row.daysInYear) << row.fields.year;
        EXPECT_EQ(Get("date_days_in_month", date), row.daysInMonth) << row.fields.year << "-" << row.fields.month;
    }
}

TEST_F(DateTest, DatesWithoutABreakdownAnswerTheirPresets) {
    // The fallback differs by function, so a caller cannot test for one value: plain fields, the
    // week and the date and time parts give -1, while the other year-relative getters give 0. The
    // year length falls back to 365, in line with the leap-year answer of 0.
    const std::pair<const char*, double> rows[] = {
        {"date_get_year", -1},          {"date_get_month", -1},         {"date_get_day", -1},
        {"date_get_hour", -1},          {"date_get_minute", -1},        {"date_get_second", -1},
        {"date_get_weekday", -1},       {"date_get_week", -1},          {"date_get_day_of_year", 0},
        {"date_get_hour_of_year", 0},   {"date_get_minute_of_year", 0}, {"date_get_second_of_year", 0},
        {"date_days_in_month", 0},      {"date_days_in_year", 365},     {"date_leap_year", 0},
        {"date_date_of", -1},           {"date_time_of", -1},           {"date_is_today", 0},
    };
    for (bool utc : {true, false}) {
        Call("date_set_timezone", {Real(utc ? 1 : 0)});
        for (const auto& [name, preset] : rows)
            for (double date : {kHuge, -kHuge}) EXPECT_EQ(Get(name, date), preset) << name << " " << date;
        EXPECT_EQ(Inc("date_inc_day", kHuge, 1), -1);
        EXPECT_EQ(Text("date_datetime_string", kHuge), "invalid time");
        EXPECT_EQ(Text("date_date_string", -kHuge), "invalid time");
        EXPECT_EQ(Text("date_time_string", kHuge), "invalid time");
    }
}

TEST_F(DateTest, NegativeYearsGiveZeroForYearRelativeGetters) {
    UseUtc();
    // 800000 / 365.25 is about 2190, which puts the year near -290. The week is 0 here, whereas a
    // date that cannot be broken down at all gives -1.
    double date = -800000.0;  // about 2190 years before 1900
    ASSERT_LT(Get("date_get_year", date), 0);
    EXPECT_EQ(Get("date_get_day_of_year", date), 0);
    EXPECT_EQ(Get("date_get_week", date), 0);
    EXPECT_EQ(Get("date_get_hour_of_year", date), 0);
    EXPECT_EQ(Get("date_get_minute_of_year", date), 0);
    EXPECT_EQ(Get("date_get_second_of_year", date), 0);
}

// Needs no fixture, as the conversions are called directly and not through the function table.
// Values outside the 64-bit range stop at its ends and NaN becomes 0, because converting such a
// double straight to an integer is undefined in C++.
TEST(DateSeconds, ConversionsTruncateAndSaturate) {
    EXPECT_EQ(Date_ToSeconds(25569.0), 0);
    EXPECT_EQ(Date_ToSeconds(FromSeconds(1709208000)), 1709208000);
    EXPECT_EQ(Date_ToSeconds(FromSeconds(-2)), -1);  // toward zero: -1.5 s
    EXPECT_EQ(Date_ToSeconds(1e300), INT64_MAX);
    EXPECT_EQ(Date_ToSeconds(-1e300), INT64_MIN);
    EXPECT_EQ(Date_ToSeconds(std::nan("")), 0);
    EXPECT_EQ(Date_FromSeconds(0), 25569.0 + 0.5 / 86400.0);
}

// ---------------------------------------------------------------------------
// Moving dates

TEST_F(DateTest, IncrementsNormaliseOverflowingFields) {
    UseUtc();
    struct Row {
        const char* name;
        Fields start;
        int amount;
        Fields expected;
    };
    // An increment changes one field and lets the calendar carry the rest; it does not clamp to
    // the end of the month. 31 January plus one month is 31 February, which becomes 3 March in
    // 2023 and 2 March in 2024. Minute 30 minus 61 is -31, which becomes 23:29 on the day before.
    const Row rows[] = {
        {"date_inc_month", {2023, 1, 31, 10, 0, 0}, 1, {2023, 3, 3, 10, 0, 0}},
        {"date_inc_month", {2024, 1, 31, 10, 0, 0}, 1, {2024, 3, 2, 10, 0, 0}},
        {"date_inc_month", {2024, 3, 15, 0, 0, 0}, -15, {2022, 12, 15, 0, 0, 0}},
        {"date_inc_year", {2024, 2, 29, 0, 0, 0}, 1, {2025, 3, 1, 0, 0, 0}},
        {"date_inc_year", {2024, 2, 29, 0, 0, 0}, 4, {2028, 2, 29, 0, 0, 0}},
        {"date_inc_week", {2024, 1, 1, 6, 0, 0}, 2, {2024, 1, 15, 6, 0, 0}},
        {"date_inc_week", {2024, 1, 1, 6, 0, 0}, -1, {2023, 12, 25, 6, 0, 0}},
        {"date_inc_day", {2024, 3, 1, 0, 0, 0}, -1, {2024, 2, 29, 0, 0, 0}},
        {"date_inc_day", {2024, 12, 31, 0, 0, 0}, 1, {2025, 1, 1, 0, 0, 0}},
        {"date_inc_hour", {2024, 1, 1, 23, 0, 0}, 25, {2024, 1, 3, 0, 0, 0}},
        {"date_inc_minute", {2024, 1, 1, 0, 30, 0}, -61, {2023, 12, 31, 23, 29, 0}},
        {"date_inc_second", {2024, 12, 31, 23, 59, 59}, 1, {2025, 1, 1, 0, 0, 0}},
        {"date_inc_second", {2024, 1, 1, 0, 0, 0}, 0, {2024, 1, 1, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        double moved = Inc(row.name, Create(row.start), row.amount);
        // Exact equality holds only if an increment ends in the same whole-second form as Create.
        // The field check that follows shows that the expected fields are already normal, since
        // Create would also accept ones that overflow.
        EXPECT_EQ(moved, Create(row.expected)) << row.name << " " << row.amount;
        ExpectFields(FieldsOf(moved), row.expected, row.name);
    }
}

// Clocks in New York went forward on 10 March 2024 and back on 3 November. Noon to noon across the
// first is 23 hours, and the week across the second is 7 * 24 + 1 = 169 hours. Adding a fixed 24
// hours per day would shift the wall clock by an hour.
TEST_F(DateTest, LocalIncrementsKeepTheWallClockAcrossDaylightSaving) {
    EnvGuard zone("TZ", "America/New_York");
    UseLocal();
    double before = Create({2024, 3, 9, 12, 0, 0});
    double after = Inc("date_inc_day", before, 1);
    ExpectFields(FieldsOf(after), {2024, 3, 10, 12, 0, 0}, "spring forward");
    EXPECT_NEAR(RealOf("date_hour_span", {Real(before), Real(after)}), 23.0, 1e-6);
    double autumn = Create({2024, 11, 2, 12, 0, 0});
    EXPECT_NEAR(RealOf("date_hour_span", {Real(autumn), Real(Inc("date_inc_week", autumn, 1))}), 7 * 24 + 1, 1e-6);
}

TEST_F(DateTest, DateOfAndTimeOfSplitADate) {
    for (const char* zone : {"UTC", "America/New_York", "Australia/Lord_Howe"}) {
        EnvGuard guard("TZ", zone);
        UseLocal();
        double date = Create({2024, 2, 29, 12, 34, 56});
        // The date part is local midnight of the same day, not the number rounded down, which
        // would be midnight in UTC. The time part is moved to 1 January 1970 in the same zone, so
        // its number reflects the offset in force on that day.
        EXPECT_EQ(Get("date_date_of", date), Create({2024, 2, 29, 0, 0, 0})) << zone;
        EXPECT_EQ(Get("date_time_of", date), Create({1970, 1, 1, 12, 34, 56})) << zone;
    }
}

// ---------------------------------------------------------------------------
// Spans and comparisons

TEST_F(DateTest, SpansScaleTheDistanceInDays) {
    struct Row {
        const char* name;
        double distance;
        double expected;
    };
    // A year counts as 365.25 days and a month as a twelfth of that, 30.4375 days, so these spans
    // do not follow real month lengths. Shorter units are plain multiples, such as 0.5 * 86400 =
    // 43200 seconds.
    const Row rows[] = {
        {"date_year_span", 365.25, 1},      {"date_year_span", 730.5, 2},  {"date_month_span", 365.25, 12},
        {"date_week_span", 7, 1},           {"date_week_span", 3.5, 0.5},  {"date_day_span", 2.25, 2.25},
        {"date_hour_span", 1.0 / 24.0, 1},  {"date_hour_span", 2, 48},     {"date_minute_span", 1, 1440},
        {"date_second_span", 0.5, 43200},   {"date_second_span", 0, 0},
    };
    const double base = 45000.0;
    for (const Row& row : rows) {
        // Both argument orders must give the same positive number, as a span is a distance without
        // a sign. The tolerance covers the rounding that comes from adding a small distance to
        // 45000.
        EXPECT_NEAR(RealOf(row.name, {Real(base), Real(base + row.distance)}), row.expected, 1e-6) << row.name;
        EXPECT_NEAR(RealOf(row.name, {Real(base + row.distance), Real(base)}), row.expected, 1e-6) << row.name;
    }
}

TEST_F(DateTest, CompareDateTimeOrdersInstants) {
    const double rows[][3] = {{1, 2, -1}, {2, 1, 1}, {1.5, 1.5, 0}, {45000.25, 45000.5, -1}};
    for (const auto& row : rows)
        EXPECT_EQ(RealOf("date_compare_datetime", {Real(row[0]), Real(row[1])}), row[2]) << row[0] << " " << row[1];
}

// The date comparison ignores the time of day and the time comparison ignores the day, so the two
// may disagree: 31 December 23:00 is before 10 May 08:00 by date but after it by time. The fields
// are read in the current mode, which is why UTC is fixed first.
TEST_F(DateTest, CompareDateAndTimeLookAtHalfTheFields) {
    UseUtc();
    double morning = Create({2024, 5, 10, 8, 0, 0});
    double evening = Create({2024, 5, 10, 20, 0, 0});
    double nextNoon = Create({2024, 5, 11, 12, 0, 0});
    double noon = Create({2024, 5, 10, 12, 0, 0});
    double lastYear = Create({2023, 12, 31, 23, 0, 0});
    double newYear = Create({2024, 1, 1, 1, 0, 0});
    struct Row {
        double a, b;
        double date, time;
    };
    const Row rows[] = {
        {morning, evening, 0, -1},  {evening, morning, 0, 1},   {noon, nextNoon, -1, 0},
        {nextNoon, noon, 1, 0},     {lastYear, morning, -1, 1}, {morning, morning, 0, 0},
        // The year decides before the month: 31 December is before 1 January.
        {lastYear, newYear, -1, 1}, {newYear, lastYear, 1, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RealOf("date_compare_date", {Real(row.a), Real(row.b)}), row.date) << row.a << " " << row.b;
        EXPECT_EQ(RealOf("date_compare_time", {Real(row.a), Real(row.b)}), row.time) << row.a << " " << row.b;
    }
    // A date the calendar cannot break down is compared by its value.
    EXPECT_EQ(RealOf("date_compare_date", {Real(kHuge), Real(noon)}), 1);
    // The fallback applies to the time comparison too, and when either side has no fields: noon is
    // then simply the smaller number, giving -1.
    EXPECT_EQ(RealOf("date_compare_time", {Real(noon), Real(kHuge)}), -1);
    EXPECT_EQ(RealOf("date_compare_date", {Real(kHuge), Real(kHuge)}), 0);
}

// ---------------------------------------------------------------------------
// The current instant

TEST_F(DateTest, CurrentDateTimeAndToday) {
    // The precise real-time clock, as the wall clock reads it: time() reads
    // a coarser one that can still show the last second for a few ms after
    // the precise clock has moved on.
    auto seconds = [] {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec);
    };
    // The two readings bracket the call, so the test holds even if a second passes in between.
    // Both bounds carry the half second, so within a single second they are equal and the built-in
    // must return exactly that whole-second form.
    int64_t before = seconds();
    double now = RealOf("date_current_datetime", {});
    int64_t after = seconds();
    EXPECT_GE(now, FromSeconds(before));
    EXPECT_LE(now, FromSeconds(after));
    for (bool utc : {true, false}) {
        Call("date_set_timezone", {Real(utc ? 1 : 0)});
        EXPECT_EQ(Get("date_is_today", now), 1);
        EXPECT_EQ(Get("date_is_today", now - 1), 0);
        EXPECT_EQ(Get("date_is_today", now + 366), 0);  // same day of the year, not the same year
    }
}

// The replaced clock's reading in microseconds; it advances only when a test assigns it, so
// elapsed time is exact.
int64_t g_clockMicros = 0;
int64_t TestClock() { return g_clockMicros; }

// The date built-ins and the calendar variables under a set calendar start
// and a replaced engine clock (as ZENTRIK_DATE and ZENTRIK_FIXED_CLOCK give).
struct SetDateTest : DateTest {
    void SetUp() override {
        DateTest::SetUp();
        Variable_BuiltIn_Init();
    }
    // The calendar start and the clock are set through Timing and not held by the fixture, so they
    // are cleared here for the tests that follow. The variables are then freed before the base
    // fixture is torn down, the reverse of SetUp.
    void TearDown() override {
        Timing_SetDate(nullptr);
        Timing_SetClock(nullptr);
        Variable_BuiltIn_Free();
        DateTest::TearDown();
    }
    // Reads a numeric built-in variable without an instance. The output starts as undefined so
    // that it has a definite state even if the lookup fails, and the number is copied out before
    // the value is freed.
    static double Variable(const char* name) {
        RValue out;
        RValue_SetUndefined(&out);
        EXPECT_TRUE(Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find(name), ARRAY_INDEX_WHOLE, &out)) << name;
        const double value = out.val;
        RValue_Free(&out);
        return value;
    }
};

TEST_F(SetDateTest, TheCalendarStartsAtTheSetDateAndRunsWithTheEngineClock) {
    EnvGuard zone("TZ", "Europe/Berlin");  // UTC+1 in winter
    struct Row {
        const char* start;
        bool utc;          // the built-ins' time-zone mode
        int64_t afterMs;   // engine clock since its start
        Fields now;
        int weekday;
    };
    // A start without a suffix is local Berlin time, while Z or +01:00 fixes the offset. 22:59:59Z
    // is therefore 23:59:59 in Berlin, and one second later it is 29 February there but still 28
    // February in UTC. Part seconds are dropped: 1999 ms moves 23:59:58 on by one second, and 2000
    // ms reaches the new year.
    const Row rows[] = {
        {"2023-12-31T23:59:58", false, 0, {2023, 12, 31, 23, 59, 58}, 0},
        {"2023-12-31T23:59:58", false, 1999, {2023, 12, 31, 23, 59, 59}, 0},
        // the year ends between two frames
        {"2023-12-31T23:59:58", false, 2000, {2024, 1, 1, 0, 0, 0}, 1},
        {"2023-12-31T23:59:58", false, 3602000, {2024, 1, 1, 1, 0, 0}, 1},
        // the same instant broken down in UTC is still in the old year
        {"2023-12-31T23:59:58", true, 2000, {2023, 12, 31, 23, 0, 0}, 0},
        // a start given in UTC; a midnight into a leap day
        {"2024-02-28T22:59:59Z", false, 0, {2024, 2, 28, 23, 59, 59}, 3},
        {"2024-02-28T22:59:59Z", false, 1000, {2024, 2, 29, 0, 0, 0}, 4},
        {"2024-02-28T22:59:59Z", true, 1000, {2024, 2, 28, 23, 0, 0}, 3},
        {"2024-02-28T23:59:59+01:00", false, 86401000, {2024, 3, 1, 0, 0, 0}, 5},
    };
    for (const Row& row : rows) {
        const std::string where = std::string(row.start) + " +" + std::to_string(row.afterMs) + " ms" +
                                  (row.utc ? " UTC" : " local");
        ASSERT_TRUE(Timing_SetDate(row.start)) << where;
        // The clock must read 0 when the engine first asks for the time, and only then jump ahead.
        // If it jumped before that first reading, the start would move with it and no time would
        // have passed.
        g_clockMicros = 0;
        Timing_SetClock(&TestClock);
        Timing_Time();  // the engine clock starts here
        g_clockMicros = row.afterMs * 1000;
        row.utc ? UseUtc() : UseLocal();

        const double now = RealOf("date_current_datetime", {});
        EXPECT_EQ(now, Create(row.now)) << where;
        ExpectFields(FieldsOf(now), row.now, where);
        EXPECT_EQ(Get("date_get_weekday", now), row.weekday) << where;
        // Noon of the expected day lies well away from both midnights, so the check depends on the
        // set calendar day alone, and one day less must fall outside it.
        const Fields noon{row.now.year, row.now.month, row.now.day, 12, 0, 0};
        EXPECT_EQ(Get("date_is_today", Create(noon)), 1) << where;
        EXPECT_EQ(Get("date_is_today", Create(noon) - 1), 0) << where;

        // The variables are held to the same row as the functions, also in UTC rows, so both must
        // use the same mode. The time variable counts milliseconds from the engine clock's start,
        // not from the calendar date.
        const Fields variables{static_cast<int>(Variable("current_year")), static_cast<int>(Variable("current_month")),
                               static_cast<int>(Variable("current_day")), static_cast<int>(Variable("current_hour")),
                               static_cast<int>(Variable("current_minute")),
                               static_cast<int>(Variable("current_second"))};
        ExpectFields(variables, row.now, where + " (variables)");
        EXPECT_EQ(Variable("current_weekday"), row.weekday) << where;
        EXPECT_EQ(Variable("current_time"), static_cast<double>(row.afterMs)) << where;
    }
}

// ---------------------------------------------------------------------------
// Date texts

TEST_F(DateTest, TextsFollowTheEnvironmentLocaleForTheCallOnly) {
    EnvGuard zone("TZ", "UTC");
    UseUtc();
    double date = Create({2024, 2, 29, 13, 5, 9});
    // The environment is read on each call, so a locale set after start-up counts. The expected
    // texts are the forms that strftime gives for %c, %x and %X in the "C" locale.
    for (const char* locale : {"C", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
        // An unknown locale leaves the "C" forms.
        EnvGuard all("LC_ALL", locale);
        EXPECT_EQ(Text("date_datetime_string", date), "Thu Feb 29 13:05:09 2024") << locale;
        EXPECT_EQ(Text("date_date_string", date), "02/29/24") << locale;
        EXPECT_EQ(Text("date_time_string", date), "13:05:09") << locale;
        // Both calls only query. The process locale must still be "C" and the thread must still
        // follow the global locale; a locale left behind by the call could change number
        // formatting elsewhere, such as the decimal point.
        EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
        EXPECT_EQ(uselocale(static_cast<locale_t>(0)), LC_GLOBAL_LOCALE);
    }
}

TEST_F(DateTest, TextsBreakDownInTheCurrentMode) {
    EnvGuard zone("TZ", "America/New_York");
    // Fixes the text form so that the machine's own locale cannot change the result.
    EnvGuard all("LC_ALL", "C");
    UseUtc();
    double date = Create({2024, 7, 4, 2, 0, 0});
    // The day is padded with a space to two places, hence the two spaces before the 4. New York is
    // four hours behind UTC in July, so 02:00 becomes 22:00 on the evening before and the weekday
    // changes as well.
    EXPECT_EQ(Text("date_datetime_string", date), "Thu Jul  4 02:00:00 2024");
    UseLocal();
    EXPECT_EQ(Text("date_datetime_string", date), "Wed Jul  3 22:00:00 2024");
}

}  // namespace
