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
#include "high_dpi_copy.h"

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
