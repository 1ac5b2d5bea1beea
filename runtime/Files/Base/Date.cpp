// Dates: the time-zone mode and the conversions between Unix seconds, date
// values and calendar fields.
#include "Base/Date.h"

#include <cmath>
#include <cstdint>
#include <ctime>

namespace {

// Days from 30 December 1899 to 1 January 1970.
constexpr double kUnixEpochDay = 25569.0;
constexpr double kSecondsPerDay = 86400.0;

// The time-zone mode: local time until date_set_timezone chooses UTC.
bool g_DateLocal = true;

}  // namespace

bool Date_IsLocalTime() { return g_DateLocal; }
void Date_SetLocalTime(bool local) { g_DateLocal = local; }

double Date_FromSeconds(int64_t seconds) {
    return (static_cast<double>(seconds) + 0.5) / kSecondsPerDay + kUnixEpochDay;
}

int64_t Date_ToSeconds(double date) {
    double seconds = std::trunc((date - kUnixEpochDay) * kSecondsPerDay);
    if (std::isnan(seconds)) return 0;
    if (seconds >= 9223372036854775808.0) return INT64_MAX;
    if (seconds < -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(seconds);
}

bool Date_BreakDown(int64_t seconds, tm* out) {
    time_t t = static_cast<time_t>(seconds);
    return (g_DateLocal ? localtime_r(&t, out) : gmtime_r(&t, out)) != nullptr;
}

int64_t Date_Build(tm* fields) {
    fields->tm_isdst = -1;
    return static_cast<int64_t>(g_DateLocal ? mktime(fields) : timegm(fields));
}
