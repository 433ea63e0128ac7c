// Threads, their exit codes and termination; waits and Sleep on the phone's clock.
#include "kernel_fixture.h"

#include "base/errors.h"

#include <atomic>

namespace {

// Checks what a thread's handle reports while it runs, after it returns and after it is
// terminated, then checks timed waits against a phone clock the test controls. Each test starts
// bodies through StartThread, waits until they are blocked, and only then acts on them from its
// own thread. Results cross between the threads in atomics. The clock test is not run per mode,
// because it needs a phone of its own to freeze and step.
class Threads : public KernelTest {};
KERNEL_TEST_MODES(Threads);

TEST_P(Threads, ExitCodeIsStillActiveUntilTheThreadReturns) {
    // Manual-reset and initially unset, so the body stays blocked until SetEvent and the running
    // state can be examined.
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> seen_tid{0};
    std::function<DWORD()> body = [&] {
        seen_tid = GetCurrentThreadId();
        WaitForSingleObject(go, INFINITE);
        return 42u;
    };
    DWORD tid = 0;
    HANDLE t = StartThread(body, &tid);
    ASSERT_NE(t, 0u);
    EXPECT_NE(tid, 0u);
    EXPECT_NE(tid, GetCurrentThreadId());
    // The body stores its id before it waits, so once the wait is parked seen_tid is filled in.
    ASSERT_TRUE(WaitParked(1));
    EXPECT_EQ(seen_tid.load(), tid);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0); // stays signalled

    // The pseudo handle means the caller, which is running by definition, so the answer is
    // STILL_ACTIVE.
    EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_TRUE(CloseHandle(t));
    EXPECT_FALSE(GetExitCodeThread(t, &code));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    CloseHandle(go);
    // The flag is refused before a thread is created, so body does not run again and there is no
    // handle to close.
    EXPECT_EQ(CreateThread(nullptr, 0, RunFunction, &body, CREATE_SUSPENDED, nullptr), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
}

TEST_P(Threads, TerminatedThreadEndsForOthersAndCannotWaitAgain) {
    struct Seen {
        HANDLE never = 0;
        HANDLE mutex = 0;
        std::atomic<DWORD> first{0}, first_error{0}, second{0};
        std::atomic<bool> finished{false};
        std::function<DWORD()> body;
    };
    // Never freed: the terminated host thread runs on and may still be returning.
    Seen* s = new Seen;
    s->never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s->mutex = CreateMutexW(nullptr, FALSE, nullptr);
    s->body = [s] {
        // Taken first so that the thread owns a mutex when it is terminated. It is free, so this
        // wait does not park, and the one parked wait is the one on never.
        WaitForSingleObject(s->mutex, INFINITE);
        s->first = WaitForSingleObject(s->never, INFINITE);
        // Read before the next wait, which may set its own error.
        s->first_error = GetLastError();
        // With a zero timeout an unset event would normally give WAIT_TIMEOUT, so WAIT_FAILED here
        // shows that the thread itself can no longer wait.
        s->second = WaitForSingleObject(s->never, 0);
        s->finished = true;
        return 7u;
    };
    HANDLE t = StartThread(s->body);
    ASSERT_TRUE(WaitParked(1));
    // Differs from the body's 7, so the later checks can tell which code was kept.
    EXPECT_TRUE(TerminateThread(t, 0xFFFFFFFFu));
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 0xFFFFFFFFu);
    // An abandoned mutex still passes to the waiter, which is why this thread releases it at the
    // end.
    EXPECT_EQ(WaitForSingleObject(s->mutex, 5000), WAIT_ABANDONED_0);
    // The handle is signalled before the host thread is done, so the body's results can be read
    // only after finished is set.
    ASSERT_TRUE(WaitFor([&] { return s->finished.load(); }));
    EXPECT_EQ(s->first.load(), WAIT_FAILED);
    EXPECT_EQ(s->first_error.load(), (DWORD)ERROR_INVALID_FUNCTION);
    EXPECT_EQ(s->second.load(), WAIT_FAILED);
    // Its return value does not replace the code it was terminated with.
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 0xFFFFFFFFu);
    EXPECT_TRUE(TerminateThread(t, 1)); // already ended: nothing changes
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 0xFFFFFFFFu);
    CloseHandle(t);
    CloseHandle(s->never);
    ReleaseMutex(s->mutex);
    CloseHandle(s->mutex);
}

// On the phone, timeouts and Sleep follow its clock, however much real time passes.
TEST(KernelClock, TimedWaitsAndSleepFollowAFrozenThenSteppedClock) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "freeze"}), 0);
    // Neither event is ever set, so the wait can end only by its timeout.
    HANDLE pair[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr),
                      CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    EXPECT_EQ(WaitForSingleObject(pair[0], 0), WAIT_TIMEOUT); // no wait at all
    std::atomic<DWORD> result{0};
    std::atomic<bool> waited{false}, slept{false};
    std::function<DWORD()> waiter = [&] {
        result = WaitForMultipleObjects(2, pair, FALSE, 1000);
        waited = true;
        return 0;
    };
    std::function<DWORD()> sleeper = [&] {
        Sleep(1000);
        slept = true;
        return 0;
    };
    HANDLE threads[2] = {StartThread(waiter), StartThread(sleeper)};
    // Both must have reached the phone before the clock moves. A wait that began after the 999
    // step would end at 1999, and the last step would not reach it.
    ASSERT_TRUE(
        WaitFor([] { return PhoneParkedWaits() == 1 && TestPhoneStatusCount("sleeps") == 1; }));
    EXPECT_FALSE(WaitFor([&] { return waited || slept; }, 300));
    // 999 leaves both one millisecond short of 1000, and the next step of 1 lands exactly on the
    // deadline.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "999"}), 0);
    EXPECT_FALSE(WaitFor([&] { return waited || slept; }, 100));
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "1"}), 0);
    EXPECT_TRUE(WaitFor([&] { return waited && slept; }));
    EXPECT_EQ(result.load(), WAIT_TIMEOUT);
    // Both bodies use this function's locals by reference, so they must end before it returns.
    EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE h : {threads[0], threads[1], pair[0], pair[1]})
        CloseHandle(h);
}

} // namespace
