// CloseHandle's dispatch of program-local handles to the areas that made them.
#include "base/errors.h"
#include "kernel/kernel.h"

#include <gtest/gtest.h>

namespace {

int g_asked = 0;

bool FirstCloser(HANDLE h) {
    g_asked++;
    return h == LOCAL_HANDLE_BASE + 8;
}
bool SecondCloser(HANDLE h) {
    return h == LOCAL_HANDLE_BASE + 16;
}

TEST(CloseHandle, LocalHandlesGoToTheAreaThatMadeThem) {
    PlatformRegisterLocalCloser(FirstCloser);
    PlatformRegisterLocalCloser(FirstCloser); // once is enough
    PlatformRegisterLocalCloser(SecondCloser);
    EXPECT_TRUE(CloseHandle(LOCAL_HANDLE_BASE + 8));
    EXPECT_TRUE(CloseHandle(LOCAL_HANDLE_BASE + 16));
    // FirstCloser is asked first both times, once for each close. Had it been registered twice,
    // the second close would have asked it twice and the count would be 3.
    EXPECT_EQ(g_asked, 2);
    for (HANDLE h : {LOCAL_HANDLE_BASE + 24, INVALID_HANDLE_VALUE, NULL_HANDLE}) {
        SCOPED_TRACE(h);
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    }
    // Two more: the first and second values lie in the local range, while NULL_HANDLE is below it
    // and reaches no closer.
    EXPECT_EQ(g_asked, 4);
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));
}

} // namespace
