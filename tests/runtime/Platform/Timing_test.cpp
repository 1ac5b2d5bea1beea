#include "Timing.h"
#include <gtest/gtest.h>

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
    Timing_SetClock(nullptr);
}

TEST(Timing, SleepWaitsAtLeastTheTimeAskedAndIgnoresNonPositive) {
    int64_t t0 = Timing_Time();
    Timing_Sleep(0);
    Timing_Sleep(-5);
    Timing_Sleep(2000);
    EXPECT_GE(Timing_Time() - t0, 2000);
}
