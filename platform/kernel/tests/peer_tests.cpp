// Named objects between two programs of one phone.
#include "base/errors.h"
#include "ipc/link.h"
#include "kernel/kernel.h"
#include "test_phone.h"

#include <gtest/gtest.h>

namespace {

TEST(KernelPeer, NamedObjectsReachAcrossProgramsAndOutliveTheirOwner) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"peer.mutex.ready");
    HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, u"peer.mutex.quit");
    int pid = TestPhoneSpawn(p.phone, KERNEL_PEER, {"hold", "peer.mutex"});
    // The other program's SetEvent wakes this one's wait.
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);

    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"peer.mutex");
    ASSERT_NE(mutex, 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT); // the other program holds it
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_OWNER);

    // It ends without releasing: the mutex comes to this program abandoned.
    SetEvent(quit);
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_ABANDONED_0);
    EXPECT_EQ(TestPhoneWaitExit(pid), 0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    for (HANDLE h : {mutex, ready, quit})
        EXPECT_TRUE(CloseHandle(h));
}

} // namespace
