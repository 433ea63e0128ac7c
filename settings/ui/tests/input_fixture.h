// The settings window in-process with the installed theme laid out, driven by pen, key
// and tick messages on a frozen phone clock.
#pragma once

#include "window_fixture.h"

#include "backgrounds.h"
#include "layout.h"
#include "press_release.h"
#include "settings_ids.h"

#include "common/scale.h"
#include "time/time.h"

#include <string>
#include <utility>

class InputTest : public SettingsWindowTest {
  protected:
    void SetUp() override {
        SettingsWindowTest::SetUp();
        // As the start-up has them: the row height from the pictures before the texts.
        LoadPageGraphics();
        Build();
        ComputeSettingsLayout();
        ASSERT_TRUE(BuildMenuBackground());
        g_settings.ui.PageState = State_Menu;
        g_settings.ui.ScrollOffset = 0;
        Ctl({"clock", "freeze"});
        SeenMessages().clear();
    }
    // The way out fades the screen on the phone's clock.
    void TearDown() override {
        TestPhoneCtl(phone.phone, {"clock", "run"});
        SettingsWindowTest::TearDown();
    }
    void Ctl(const std::vector<std::string>& args) {
        ASSERT_EQ(TestPhoneCtl(phone.phone, args), 0);
    }
    void Advance(DWORD ms) { Ctl({"clock", "advance", std::to_string(ms)}); }
    static LPARAM At(LONG x, LONG y) { return (LPARAM)(((DWORD)(WORD)y << 16) | (WORD)x); }
    void Down(LONG x, LONG y) { Send(WM_LBUTTONDOWN, 0, At(x, y)); }
    void Move(LONG x, LONG y) { Send(WM_MOUSEMOVE, 0, At(x, y)); }
    void Up(LONG x, LONG y) { Send(WM_LBUTTONUP, 0, At(x, y)); }
    void Tick() { Send(WM_TIMER, SettingsTimerTick); }
    // A touch held ms on the frozen clock. A release that opens a page runs its slide on
    // the phone's clock, so the clock runs again before it.
    void Touch(LONG x, LONG y, DWORD ms, bool slides = false) {
        Down(x, y);
        Advance(ms);
        if (slides) Ctl({"clock", "run"});
        Up(x, y);
        if (slides) Ctl({"clock", "freeze"});
    }
    // The first row of that kind in the table: (category, item).
    std::pair<int, int> FindKind(BYTE kind) {
        for (int c = 0; c < CATEGORY_COUNT; c++)
            for (int i = 0; i < g_settings.table.categories[c].count; i++)
                if (g_settings.table.items[c][i].kind == kind) return {c, i};
        return {-1, -1};
    }
    void OpenPage(int category) {
        PageUiState& ui = g_settings.ui;
        ui.CurrentCategory = (BYTE)category;
        ASSERT_TRUE(BuildPageBackground(category));
        ui.PageState = State_Settings;
        ui.ScrollOffset = 0;
    }
    // Where the hit walk puts an item's row on the page shown; -1 when it takes no touch.
    LONG RowTop(int item) {
        LONG found = -1;
        WalkTouchRows([&](int i, LONG top) {
            if (i == item) found = top;
            return i == item;
        });
        return found;
    }
    LONG MinusX() { return g_settings.ui.ControlX; }
    LONG PlusX() { return g_settings.ui.ControlX + g_settings.ui.ControlHalfWidth; }
    LONG MenuRowY(int row) {
        const PageUiState& ui = g_settings.ui;
        return ui.ScrollOffset + ScaleForDpi(40) + row * ui.RowHeight + ui.RowHeight / 2;
    }
    SettingsItem& Item(std::pair<int, int> at) { return Row(at.first, at.second); }
};
