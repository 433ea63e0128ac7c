// Events, mutexes and waits, on the phone and in-process alike.
#include "kernel_fixture.h"

#include "base/errors.h"

#include <atomic>

namespace {

class Sync : public KernelTest {};
KERNEL_TEST_MODES(Sync);

TEST_P(Sync, ResetKindsDecideWhatAWaitTakes) {
    struct Case {
        BOOL manual;
        DWORD second_wait; // after one SetEvent and one wait
    } cases[] = {{TRUE, WAIT_OBJECT_0}, {FALSE, WAIT_TIMEOUT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manual ? "manual" : "auto");
        HANDLE e = CreateEventW(nullptr, c.manual, TRUE, nullptr);
        ASSERT_NE(e, 0u);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0); // initially set
        // The wait before used up the auto-reset event, so this one times out; the manual-reset
        // event is still set.
        EXPECT_EQ(WaitForSingleObject(e, 0), c.second_wait);
        EXPECT_TRUE(SetEvent(e));
        EXPECT_TRUE(ResetEvent(e));
        // The reset undid the set before any wait could take it, whichever kind the event is.
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
        // A pulse nobody waits for leaves nothing behind.
        EXPECT_TRUE(PulseEvent(e));
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
        EXPECT_TRUE(CloseHandle(e));
    }
}

TEST_P(Sync, PulseReleasesOnlyTheCurrentWaiters) {
    struct Case {
        BOOL manual;
        int woken;
    } cases[] = {{TRUE, 2}, {FALSE, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manual ? "manual" : "auto");
        HANDLE e = CreateEventW(nullptr, c.manual, FALSE, nullptr);
        std::atomic<int> woken{0};
        std::function<DWORD()> waiter = [&] {
            DWORD r = WaitForSingleObject(e, INFINITE);
            woken++;
            // The wait's result becomes the thread's exit code, which is checked at the end.
            return r;
        };
        HANDLE threads[2] = {StartThread(waiter), StartThread(waiter)};
        ASSERT_NE(threads[0], 0u);
        ASSERT_NE(threads[1], 0u);
        // A pulse reaches only waits already parked, so both threads must be blocked before it is
        // sent.
        ASSERT_TRUE(WaitParked(2));
        EXPECT_TRUE(PulseEvent(e));
        // The counter rises some time after the wait completes, so poll for it.
        ASSERT_TRUE(WaitFor([&] { return woken == c.woken; }));
        EXPECT_TRUE(WaitParked(2 - c.woken)); // the rest stay blocked
        EXPECT_EQ(woken.load(), c.woken);
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT); // left reset
        SetEvent(e);                                        // frees whoever is left
        // A thread handle is signalled once its function has ended, so this joins both. It has to
        // come before waiter and e go out of scope, as the threads use them by reference.
        EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, 5000), WAIT_OBJECT_0);
        for (HANDLE t : threads) {
            DWORD code = 1;
            EXPECT_TRUE(GetExitCodeThread(t, &code));
            EXPECT_EQ(code, WAIT_OBJECT_0);
            CloseHandle(t);
        }
        CloseHandle(e);
    }
}

TEST_P(Sync, WaitAllTakesEverythingAtOnceOrNothing) {
    HANDLE a = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE b = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE both[2] = {a, b};
    // Only a is set, so the wait for both cannot complete.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
    SetEvent(b);
    // a was not taken by the failed wait: both are there now, and both are taken.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    // Both events are auto-reset and were used up by the wait before.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
    // Waiting for any takes the first signalled one only.
    SetEvent(a);
    SetEvent(b);
    // The lowest index goes first: a gives index 0 and is used up, then b, still set, gives index
    // 1.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    // A parked wait for all completes only when the last one arrives.
    std::atomic<DWORD> result{0xDEAD};
    std::function<DWORD()> waiter = [&] {
        result = WaitForMultipleObjects(2, both, TRUE, INFINITE);
        return 0;
    };
    HANDLE t = StartThread(waiter);
    ASSERT_TRUE(WaitParked(1));
    SetEvent(a);
    // a alone does not complete the wait, so the thread still counts as parked, and the untouched
    // 0xDEAD shows that the call has not returned.
    EXPECT_TRUE(WaitParked(1));
    EXPECT_EQ(result.load(), 0xDEADu);
    SetEvent(b);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
    // The completed wait used up a as well, although a was set well before b.
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
    CloseHandle(t);
    CloseHandle(a);
    CloseHandle(b);
}

TEST_P(Sync, MutexBelongsToOneThreadAndCountsRecursion) {
    HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); // held twice now
    // Each failing step returns its own number, so the exit code tells which one went wrong.
    std::function<DWORD()> other = [&] {
        if (WaitForSingleObject(m, 0) != WAIT_TIMEOUT) return 1u;
        if (ReleaseMutex(m) || GetLastError() != ERROR_NOT_OWNER) return 2u;
        return 0u;
    };
    HANDLE t = StartThread(other);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    // Starts at a value the thread does not return, so a failed GetExitCodeThread cannot pass for
    // success.
    DWORD code = 99;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(t);
    // Two releases match the initial ownership and the one wait. The third finds the mutex without
    // an owner and fails.
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_OWNER);
    CloseHandle(m);
}

TEST_P(Sync, MutexLeftHeldByAnEndedThreadIsAbandoned) {
    HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
    std::function<DWORD()> taker = [&] { return WaitForSingleObject(m, 0); };
    HANDLE t = StartThread(taker);
    // The mutex is abandoned when its owner ends, so the thread must be over before the mutex is
    // waited on.
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, WAIT_OBJECT_0); // it took the mutex and ended holding it
    HANDLE both[2] = {CreateEventW(nullptr, TRUE, TRUE, nullptr), m};
    // The event at index 0 was signalled normally; the result points to the abandoned mutex at
    // index 1.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 5000), WAIT_ABANDONED_0 + 1);
    // Whoever took it owns it now, and is told only once.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    // One release for the wait on both objects and one for the recursive wait after it.
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(both[0]);
    CloseHandle(t);
    CloseHandle(m);
}

TEST_P(Sync, NamesShareOneObjectUntilTheLastHandleCloses) {
    const WCHAR* name = u"KernelTestName";
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, name);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    HANDLE second = CreateEventW(nullptr, FALSE, TRUE, name); // kind and state are kept
    ASSERT_NE(second, 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    // Opening gives a handle value of its own, so each one needs its own CloseHandle.
    EXPECT_NE(second, first);
    // The second call asked for a set event, but the object keeps the unset state it was created
    // with.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
    SetEvent(first);
    // Set through one handle and seen through the other: both lead to the same object.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0); // still manual reset

    EXPECT_EQ(CreateMutexW(nullptr, FALSE, name), 0u); // the name is an event's
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);

    HANDLE m1 = CreateMutexW(nullptr, FALSE, u"KernelTestMutex");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    HANDLE m2 = CreateMutexW(nullptr, TRUE, u"KernelTestMutex");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(ReleaseMutex(m2)); // opening did not take it
    CloseHandle(m1);
    CloseHandle(m2);

    CloseHandle(first);
    CloseHandle(second);
    // With both handles closed the name is free again. The old event was left set, so the timeout
    // below shows that this is a new object.
    HANDLE again = CreateEventW(nullptr, TRUE, FALSE, name);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_TIMEOUT);
    CloseHandle(again);
}

TEST_P(Sync, BadHandlesAndCountsFail) {
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE bogus = 0x1234;
    // One more than the limit: 65 entries are refused below, while the first 64 are accepted. The
    // same handle may appear more than once.
    HANDLE many[MAXIMUM_WAIT_OBJECTS + 1] = {};
    for (HANDLE& h : many)
        h = e;
    struct Case {
        const char* what;
        DWORD count;
        const HANDLE* handles;
        DWORD error;
    } cases[] = {
        {"unknown handle", 1, &bogus, ERROR_INVALID_HANDLE},
        {"no handles", 0, &e, ERROR_INVALID_PARAMETER},
        {"too many", MAXIMUM_WAIT_OBJECTS + 1, many, ERROR_INVALID_PARAMETER},
        {"null list", 1, nullptr, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that an error left by the case before cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, FALSE, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Exactly at the limit, so the count is accepted and the unset event makes the wait time out
    // instead of failing.
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many, TRUE, 0), WAIT_TIMEOUT);
    // A live handle of the wrong kind is reported like an unknown one, here a mutex used as an
    // event and below an event used as a mutex.
    EXPECT_FALSE(SetEvent(m));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReleaseMutex(e));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    // 7 is none of EVENT_PULSE, EVENT_RESET and EVENT_SET.
    EXPECT_FALSE(EventModify(e, 7));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

    // A handle closed under a waiter fails its wait.
    std::atomic<DWORD> result{0}, error{0};
    std::function<DWORD()> waiter = [&] {
        result = WaitForSingleObject(e, INFINITE);
        // Read in the waiting thread right after its wait, before another call there can change
        // it.
        error = GetLastError();
        return 0;
    };
    HANDLE t = StartThread(waiter);
    // Without this the close might come before the wait began, and the test would show only a wait
    // on a handle already closed.
    ASSERT_TRUE(WaitParked(1));
    EXPECT_TRUE(CloseHandle(e));
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(result.load(), WAIT_FAILED);
    EXPECT_EQ(error.load(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(e));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    CloseHandle(t);
    CloseHandle(m);
}

} // namespace
