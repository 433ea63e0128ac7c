// Critical sections: mutual exclusion between threads, and entering again on the owner.
#include "kernel/critical_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(CriticalSection, KeepsOtherThreadsOutUntilEveryEnterIsLeft) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    // The owner enters twice; another thread gets in only after the second Leave.
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    std::atomic<int> stage{0};
    std::thread other([&] {
        EnterCriticalSection(&cs);
        stage = stage == 2 ? 3 : -1;
        LeaveCriticalSection(&cs);
    });
    stage = 1;
    LeaveCriticalSection(&cs);
    stage = 2;
    LeaveCriticalSection(&cs);
    other.join();
    EXPECT_EQ(stage.load(), 3);

    // Unguarded read-modify-write under the section loses no increment.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; i++) {
                EnterCriticalSection(&cs);
                long seen = counter;
                counter = seen + 1;
                LeaveCriticalSection(&cs);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
    DeleteCriticalSection(&cs);
    EXPECT_EQ(cs.host, nullptr);
    InitializeCriticalSection(&cs); // made anew after a delete
    EnterCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
}

} // namespace
