/*
 * Checks the initialisation count of a thread and the conditions object creation puts on it, on
 * the class and on the interface. Each test brings the count back to 0, because tests on one
 * thread share it and others assert or rely on that start.
 */
#include "com/com.h"
#include "pim/pim.h"

#include <gtest/gtest.h>
#include <thread>

TEST(ComInit, CountsPerThreadAndBalances) {
    ASSERT_EQ(ComThreadInitCount(), 0);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    EXPECT_EQ(ComThreadInitCount(), 2);
    // The new thread has a count of its own, so it sees 0 while this one stands at 2.
    std::thread([] { EXPECT_EQ(ComThreadInitCount(), 0); }).join();
    CoUninitialize();
    CoUninitialize();
    CoUninitialize(); // one too many does nothing
    EXPECT_EQ(ComThreadInitCount(), 0);
}

TEST(ComInit, RefusesOtherModelsAndReservedPointer) {
    int reserved = 0;
    EXPECT_EQ(CoInitializeEx(&reserved, COINIT_MULTITHREADED), E_INVALIDARG);
    EXPECT_EQ(CoInitializeEx(nullptr, 0x2), E_INVALIDARG);
    EXPECT_EQ(ComThreadInitCount(), 0);
}

TEST(ComCreate, NeedsInitialisationAndAKnownClass) {
    // Not null at first, to show that the refused call itself clears it.
    void* out = (void*)1;
    EXPECT_EQ(
        CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2, &out),
        CO_E_NOTINITIALIZED);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(CoInitializeEx(nullptr, 0), S_OK);
    const GUID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IStream, &out),
              E_NOINTERFACE);
    ASSERT_EQ(
        CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2, &out),
        S_OK);
    // 0 shows that the caller held the only reference.
    EXPECT_EQ(((IUnknown*)out)->Release(), 0u);
    CoUninitialize();
}
