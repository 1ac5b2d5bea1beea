// DsMutex: the thread that took it first and another thread exclude each
// other, nested locking works on both sides of the other thread's first
// request, and the lock keeps excluding after it.
#include "Support/Support_Data_StructuresRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(DsLock, ExcludesAnotherThreadBeforeAndAfterItsFirstRequest) {
    for (int round = 0; round < 2; ++round) {
        DS_Lock();
        DS_Lock();  // nested
        std::atomic<int> entered{0};
        int shared = 0;
        std::thread other([&] {
            DS_Lock();
            DS_Lock();
            entered = 1;
            shared += 10;
            DS_Unlock();
            DS_Unlock();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(entered.load(), 0) << "round " << round;
        shared += 1;
        DS_Unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(entered.load(), 0) << "round " << round;  // still held once
        DS_Unlock();
        other.join();
        EXPECT_EQ(entered.load(), 1);
        DS_Lock();
        EXPECT_EQ(shared, 11);
        DS_Unlock();
    }
}

// Two threads hammering a counter under the lock beside the first user lose
// no increment.
TEST(DsLock, CountsEveryIncrementUnderContention) {
    int64_t counter = 0;
    constexpr int kEach = 20000;
    auto work = [&] {
        for (int i = 0; i < kEach; ++i) {
            DS_Lock();
            ++counter;
            DS_Unlock();
        }
    };
    std::thread a(work), b(work);
    work();
    a.join();
    b.join();
    EXPECT_EQ(counter, 3 * kEach);
}

}  // namespace
