// The settings pages drawn in-process into a screenless 480 x 800 back buffer with the
// installed theme, and the same tests run again by a copy of the test program started on
// a phone of 192 dpi (the dpi is read before main, so the copy sees it from the start).
#pragma once

#include "backgrounds.h"
#include "layout.h"
#include "page_drawing.h"
#include "ui_fixture.h"

#include "common/draw.h"
#include "common/image_transform.h"
#include "common/scale.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

class DrawTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        LoadPageGraphics();
        Build();
        ComputeSettingsLayout();
    }
    static LONG s(LONG n) { return ScaleForDpi(n); }
    WORD Px(LONG x, LONG y) { return LogicalPixel(g_settings.display, x, y); }
    void Fill(WORD colour) {
        Display& d = g_settings.display;
        for (DWORD i = 0; i < d.pixel_count; i++)
            d.back_buffer[i] = colour;
    }
    // A turn of the screen as the window's rotation sees it (no layout yet).
    void Turn(LONG w, LONG h, BYTE orientation) {
        MakeTestDisplay(g_settings.display, w, h);
        g_settings.ui.ScreenOrientation = orientation;
    }
};

// Runs the tests of filter in a copy of this program on a phone of the default profile
// (192 dpi); true when they all pass.
inline bool RunAtHighDpi(const std::string& filter) {
    ScopedTestPhone phone{"default", false};
    if (!phone.ok) return false;
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    int pid = TestPhoneSpawn(phone.phone, self, {"--gtest_filter=" + filter});
    return TestPhoneWaitExit(pid, 60000) == 0;
}

// In the tests the copy runs: skipped in any process that started at 96 dpi.
#define REQUIRE_HIGH_DPI()                                                                         \
    do {                                                                                           \
        if (ScaleForDpi(1) != 2) GTEST_SKIP() << "runs in the 192 dpi copy";                       \
    } while (0)
