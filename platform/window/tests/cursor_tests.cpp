// The standard cursors: one fixed handle each, and the last one set kept per thread.
#include "window/cursor.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Cursor, StandardCursorsHaveFixedHandlesAndEachThreadKeepsItsOwn) {
    HCURSOR wait = LoadCursorW(0, IDC_WAIT), arrow = LoadCursorW(0, IDC_ARROW);
    EXPECT_NE(wait, 0u);
    EXPECT_NE(arrow, 0u);
    EXPECT_NE(wait, arrow);
    EXPECT_EQ(LoadCursorW(0, IDC_WAIT), wait);
    EXPECT_EQ(LoadCursorW(0, (LPCWSTR)(uintptr_t)1), 0u);

    EXPECT_EQ(SetCursor(wait), 0u);
    std::thread other([&] { EXPECT_EQ(SetCursor(arrow), 0u); });
    other.join();
    EXPECT_EQ(SetCursor(arrow), wait);
    EXPECT_EQ(SetCursor(0), arrow);
}
