#include "Timing.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {
int64_t g_fake = 0;
int64_t FakeClock() { return g_fake; }
}  // namespace

TEST(Timing, ReplacedClockDrivesTimeFromItsBase) {
    g_fake = 5000000;
    Timing_SetClock(&FakeClock);
    EXPECT_EQ(Timing_Time(), 0);
    EXPECT_EQ(Timing_BaseMicros(), 5000000);
    g_fake += 16667;
    EXPECT_EQ(Timing_Time(), 16667);
    // Started again (the runner's start): readings count from there.
    g_fake += 33333;
    Timing_Init();
    EXPECT_EQ(Timing_Time(), 0);
    EXPECT_EQ(Timing_BaseMicros(), 5050000);
    Timing_SetClock(nullptr);
}

TEST(Timing, SleepWaitsAtLeastTheTimeAskedAndIgnoresNonPositive) {
    int64_t t0 = Timing_Time();
    Timing_Sleep(0);
    Timing_Sleep(-5);
    Timing_Sleep(2000);
    EXPECT_GE(Timing_Time() - t0, 2000);
}

namespace {
// Runs the body under the zone, putting the old one back.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) {
        if (const char* old = std::getenv("TZ")) m_old = old, m_had = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard() {
        if (m_had) setenv("TZ", m_old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
        Timing_SetDate(nullptr);
        Timing_SetClock(nullptr);
    }

private:
    std::string m_old;
    bool m_had = false;
};
}  // namespace

TEST(Timing, ASetDateStartsTheWallClockAtTheTimeBasesOriginInTheZone) {
    ZoneGuard zone("America/New_York");
    struct Row {
        const char* text;
        int64_t seconds;  // since 1970 UTC
    };
    const Row rows[] = {
        {"2024-12-31T23:59:30", 1735707570},        // local (EST, UTC-5)
        {"2024-07-01T12:00", 1719849600},           // local (EDT, UTC-4), seconds left out
        {"2024-12-31 23:59:30", 1735707570},        // a space for the T
        {"2024-12-31T23:59:30Z", 1735689570},       // UTC
        {"2024-12-31T23:59:30+01:00", 1735685970},  // offsets with and without the colon, hours only
        {"2024-12-31T23:59:30-0130", 1735694970},
        {"2024-12-31T23:59:30+01", 1735685970},
        {"2024-02-29T00:00:00Z", 1709164800},  // a leap day
        {"1970-01-01T00:00:00Z", 0},
        {"9999-12-31T23:59:59Z", 253402300799},
    };
    g_fake = 1000;
    Timing_SetClock(&FakeClock);
    for (const Row& row : rows) {
        ASSERT_TRUE(Timing_SetDate(row.text)) << row.text;
        EXPECT_EQ(Timing_WallSeconds(), row.seconds + (g_fake - 1000) / 1000000) << row.text;
        g_fake += 1500000;  // the clock runs on: the start stays where the base began
    }
    // A new start of the base (the runner's, again after a restart) does not
    // turn the calendar back.
    const int64_t before = Timing_WallSeconds();
    g_fake += 2000000;
    Timing_Init();
    EXPECT_EQ(Timing_Time(), 0);
    EXPECT_EQ(Timing_WallSeconds(), before + 2);
}

TEST(Timing, AMalformedDateIsRefusedAndLeavesTheClockAsItWas) {
    ZoneGuard zone("America/New_York");
    g_fake = 0;
    Timing_SetClock(&FakeClock);
    ASSERT_TRUE(Timing_SetDate("2024-01-01T00:00:00Z"));
    for (const char* text : {"", "2024", "2024-01-01", "2024-01-01T", "2024-1-01T00:00", "24-01-01T00:00",
                             "2024-13-01T00:00", "2024-00-10T00:00", "2023-02-29T00:00", "2024-04-31T00:00",
                             "2024-01-00T00:00", "2024-01-01T24:00", "2024-01-01T12:60", "2024-01-01T12:00:60",
                             "2024-01-01T12:00:5", "2024-01-01T12:00:00.5", "2024-01-01T12:00:00+", "2024-01-01T12:00+1",
                             "2024-01-01T12:00+01:", "2024-01-01T12:00+24:00", "2024-01-01T12:00+01:60",
                             "2024-01-01T12:00Zx", "2024-01-01x12:00", " 2024-01-01T12:00", "1969-12-31T23:59:59Z",
                             "-2024-01-01T00:00",
                             // 02:30 does not exist in New York on 10 March 2024 (the clocks skip it)
                             "2024-03-10T02:30"}) {
        EXPECT_FALSE(Timing_SetDate(text)) << '"' << text << '"';
        EXPECT_EQ(Timing_WallSeconds(), 1704067200) << '"' << text << '"';
    }
}

TEST(Timing, WithoutADateTheWallClockIsTheSystemsRealTime) {
    Timing_SetDate(nullptr);
    // The system's real-time clock itself: time() reads a coarser clock,
    // which can still show the last second just after it has turned.
    auto now = [] {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec);
    };
    const int64_t before = now();
    const int64_t wall = Timing_WallSeconds();
    EXPECT_GE(wall, before);
    EXPECT_LE(wall, now());
}
