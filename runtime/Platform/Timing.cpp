#include "Timing.h"
#include <atomic>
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
}  // namespace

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
    // Sleep, then sleep again for whatever part has not yet passed by the clock.
    for (int i = 0; i < 2 && remaining > 0; ++i) {
        timespec ts{static_cast<time_t>(remaining / 1000000), static_cast<long>((remaining % 1000000) * 1000)};
        nanosleep(&ts, nullptr);
        remaining = micros - (Timing_Time() - start);
        if (g_Clock.load() != &SystemUptimeMicros) break;  // a replaced clock may not advance
    }
}

void Timing_SetClock(TimingClockFn clock) {
    g_Clock.store(clock ? clock : &SystemUptimeMicros);
    g_Base.store(-1);
}
