// Tests of the high-resolution layout: a program reads the screen's dpi once, before main, so
// a test process started without a phone draws at normal dpi. These run the tests of a
// filter again in a copy of the test program started on a phone of the default profile
// (192 dpi), where every design length is doubled from the start.
#pragma once

#include "test_phone.h"

#include <unistd.h>

#include <climits>
#include <string>

// True when every test of filter passed in the 192-dpi copy.
inline bool RunAtHighDpi(const std::string& filter) {
    ScopedTestPhone phone{"default", false};
    if (!phone.ok) return false;
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    int pid = TestPhoneSpawn(phone.phone, self, {"--gtest_filter=" + filter});
    return TestPhoneWaitExit(pid, 60000) == 0;
}

// The first line of a test that only the copy runs: skipped at normal dpi.
#define REQUIRE_HIGH_DPI_COPY()                                                                    \
    do {                                                                                           \
        if (ScaleForDpi(1) != 2) GTEST_SKIP() << "runs in the 192 dpi copy";                       \
    } while (0)
