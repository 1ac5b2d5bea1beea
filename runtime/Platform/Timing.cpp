#include "Timing.h"
#include <atomic>
#include <climits>
#include <ctime>

namespace {
int64_t SystemUptimeMicros() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec) / 1000;
}
std::atomic<TimingClockFn> g_Clock{&SystemUptimeMicros};
std::atomic<int64_t> g_Base{-1};

int64_t Now() { return g_Clock.load(std::memory_order_relaxed)(); }

// The calendar start in seconds since 1970 UTC, or kNoDate for the real clock.
constexpr int64_t kNoDate = INT64_MIN;
std::atomic<int64_t> g_DateStart{kNoDate};
// Microseconds of the time base before its latest start: the calendar runs
// on across a new start of the base.
std::atomic<int64_t> g_DateCarry{0};

// Reads exactly `count` decimal digits at `p`, advancing it.
bool Digits(const char*& p, int count, int* out) {
    int value = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
    }
    *out = value;
    return true;
}

bool IsLeap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int month, int year) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Parses the date-time into seconds since 1970 UTC; false when malformed or
// when a local time does not exist in the zone (skipped by a clock change).
bool ParseDate(const char* text, int64_t* out) {
    const char* p = text;
    int year, month, day, hour, minute, second = 0;
    if (!Digits(p, 4, &year) || *p++ != '-' || !Digits(p, 2, &month) || *p++ != '-' || !Digits(p, 2, &day)) return false;
    if (*p != 'T' && *p != ' ') return false;
    ++p;
    if (!Digits(p, 2, &hour) || *p++ != ':' || !Digits(p, 2, &minute)) return false;
    if (*p == ':' && (++p, !Digits(p, 2, &second))) return false;
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    if (*p == '\0') {
        fields.tm_isdst = -1;
        const time_t local = mktime(&fields);
        // mktime moves a time that the zone skips; such a time is refused.
        if (local == static_cast<time_t>(-1) || fields.tm_year != year - 1900 || fields.tm_mon != month - 1 ||
            fields.tm_mday != day || fields.tm_hour != hour || fields.tm_min != minute)
            return false;
        *out = static_cast<int64_t>(local);
        return true;
    }
    int offset = 0;
    if (*p == 'Z') {
        ++p;
    } else if (*p == '+' || *p == '-') {
        const int sign = *p++ == '-' ? -1 : 1;
        int offsetHours, offsetMinutes = 0;
        if (!Digits(p, 2, &offsetHours)) return false;
        const bool colon = *p == ':';
        if (colon) ++p;
        if ((colon || *p != '\0') && !Digits(p, 2, &offsetMinutes)) return false;
        if (offsetHours > 23 || offsetMinutes > 59) return false;
        offset = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return false;
    }
    if (*p != '\0') return false;
    *out = static_cast<int64_t>(timegm(&fields)) - offset;
    return true;
}
}  // namespace

void Timing_Init() {
    const int64_t now = Now();
    const int64_t before = g_Base.exchange(now, std::memory_order_acq_rel);
    if (before >= 0) g_DateCarry.fetch_add(now - before, std::memory_order_relaxed);
}

int64_t Timing_Time() {
    int64_t now = Now();
    int64_t base = g_Base.load(std::memory_order_acquire);
    if (base < 0) {
        int64_t expected = -1;
        if (!g_Base.compare_exchange_strong(expected, now)) return now - expected;
        return 0;
    }
    return now - base;
}

int64_t Timing_BaseMicros() {
    Timing_Time();
    return g_Base.load(std::memory_order_acquire);
}

void Timing_Sleep(int64_t micros) {
    if (micros <= 0) return;
    if (micros > 3000000) micros = 3000000;
    int64_t start = Timing_Time();
    int64_t remaining = micros;
    // Sleep again for whatever part has not yet passed by the clock (a sleep
    // a signal cut short), until nothing remains.
    while (remaining > 0) {
        timespec ts{static_cast<time_t>(remaining / 1000000), static_cast<long>((remaining % 1000000) * 1000)};
        nanosleep(&ts, nullptr);
        remaining = micros - (Timing_Time() - start);
        if (g_Clock.load() != &SystemUptimeMicros) break;  // a replaced clock may not advance
    }
}

void Timing_SetClock(TimingClockFn clock) {
    g_Clock.store(clock ? clock : &SystemUptimeMicros);
    g_Base.store(-1);
    g_DateCarry.store(0);
}

bool Timing_UsesSystemClock() { return g_Clock.load(std::memory_order_relaxed) == &SystemUptimeMicros; }

int64_t Timing_WallSeconds() {
    const int64_t start = g_DateStart.load(std::memory_order_relaxed);
    if (start != kNoDate) {
        // Whole seconds of the time base, rounded down also before its origin.
        const int64_t micros = Timing_Time() + g_DateCarry.load(std::memory_order_relaxed);
        return start + (micros >= 0 ? micros / 1000000 : -((999999 - micros) / 1000000));
    }
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
}

bool Timing_SetDate(const char* text) {
    if (text == nullptr) {
        g_DateStart.store(kNoDate);
        return true;
    }
    int64_t start = 0;
    if (!ParseDate(text, &start)) return false;
    g_DateStart.store(start);
    return true;
}
