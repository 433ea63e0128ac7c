// Runs each kernel test twice: on a real phone and in-process without one.
#pragma once

#include "ipc/link.h"
#include "kernel/kernel.h"
#include "kernel/local_objects.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <functional>

// Threads blocked in a wait on the phone right now.
inline int PhoneParkedWaits() {
    return (int)TestPhoneStatusCount("waits");
}

class KernelTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (OnPhone())
            ASSERT_TRUE(TestPhoneStart(phone_));
        else
            LinkSetDeviceFolder("");
    }
    void TearDown() override {
        if (OnPhone()) TestPhoneStop(phone_);
    }
    bool OnPhone() const { return GetParam(); }

    // Threads blocked in a wait right now.
    int ParkedWaits() { return OnPhone() ? PhoneParkedWaits() : LocalParkedWaits(); }
    bool WaitParked(int n) {
        return WaitFor([&] { return ParkedWaits() == n; });
    }

    TestPhone phone_;
};

// A thread made with CreateThread that runs fn; fn must outlive it.
inline DWORD WINAPI RunFunction(LPVOID param) {
    return (*(std::function<DWORD()>*)param)();
}
inline HANDLE StartThread(std::function<DWORD()>& fn, DWORD* tid = nullptr) {
    return CreateThread(nullptr, 0, RunFunction, &fn, 0, tid);
}

#define KERNEL_TEST_MODES(suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(, suite, ::testing::Bool(),                                           \
                             [](const auto& info) { return info.param ? "Phone" : "InProcess"; })
