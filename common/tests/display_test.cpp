// The Display on a phone: modes × start orientation × followed or ignored turns, mode
// selection and fallbacks, round trips, lost surfaces, suspension, the fade and teardown.
#include "common/display.h"
#include "common/draw.h"
#include "common/scale.h"
#include "ddraw/ddraw.h"
#include "gdi/gdi.h"
#include "ipc/link.h"
#include "process/modules.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "screen/snapshot.h"
#include "system/system.h"
#include "test_phone.h"
#include "time/time.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Runs the display code against a simulated phone and checks what reaches its screen. The fixture
// starts the phone, waits until the screen can be reached and creates a window; most tests then
// initialise a Display in a chosen mode, draw into its back buffer, present it and close it.
// Results are read from the panel's raw pixels, the picture as the user sees it, and counters of
// locks, restores and live objects. Failures are produced by setting switches on the phone's
// screen, which the display code meets in its ordinary calls. The tests of the device table, the
// angles and the rotation geometry need no phone.
LRESULT CALLBACK Plain(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

struct DisplayOnPhone : ::testing::Test {
    ScopedTestPhone phone;
    HWND window = 0;
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        // Native and NativeCount use the result of ScreenMap without a null test, so no test body
        // may run before the map exists.
        ASSERT_TRUE(WaitFor([] { return ScreenMap() != nullptr; }));
        WNDCLASSW wc{};
        wc.lpfnWndProc = Plain;
        wc.lpszClassName = u"DisplayTest";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"DisplayTest", u"DisplayTest", 0, CW_USEDEFAULT, 0,
                                 CW_USEDEFAULT, 0, 0, 0, 0, nullptr);
        ASSERT_NE(window, 0u);
        ShowWindow(window, SW_SHOW);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when the window may still be 0. It comes before
        // the members are destroyed, so the phone is still there for this call.
        if (window) DestroyWindow(window);
    }
};

// A byte comparison takes in a counter added to GdiCounts later without a change here.
bool SameCounts(const GdiCounts& a, const GdiCounts& b) {
    return memcmp(&a, &b, sizeof a) == 0;
}

// These pixels are in the panel's own layout and do not turn with the screen, unlike the user
// snapshot that ShowsFixture reads.
WORD* Native() {
    return ScreenPagePixels(ScreenMap());
}
// Counts pixels, not bytes: 480 × 800 gives 384000, and callers double it for memset. The cast
// comes first so that the product is computed as size_t.
size_t NativeCount() {
    return (size_t)ScreenMap()->native_width * ScreenMap()->native_height;
}

// The fixture of the acceptance table, in logical coordinates.
void DrawFixture(Display& d) {
    // Clearing first means the black points checked by ShowsFixture cannot be spoiled by a fixture
    // drawn earlier in another orientation.
    ClearBackBuffer(d, 0);
    Brush b;
    SelectBrush(d, &b);
    const LONG w = d.logical_width, h = d.logical_height;
    // The display keeps a pointer to the selected brush, so giving b a new colour affects the next
    // fill without selecting it again.
    InitBrush(b, RgbToPixel(d, 255, 0, 0));
    FillDisplayRect(d, 0, 0, 1, 1, 32);
    InitBrush(b, RgbToPixel(d, 0, 255, 0));
    FillDisplayRect(d, w - 1, 0, w, 1, 32);
    InitBrush(b, RgbToPixel(d, 0, 0, 255));
    FillDisplayRect(d, 0, h - 1, 1, h, 32);
    InitBrush(b, RgbToPixel(d, 255, 255, 255));
    // Right and bottom are exclusive: this covers x 10 to 12 and y 20 to 22, so (12, 22) is white
    // and (13, 23) stays black.
    FillDisplayRect(d, 10, 20, 13, 23, 32);
    SelectBrush(d, nullptr);
    // Selecting null leaves the earlier brush in place, so the pointer is cleared directly;
    // otherwise the display would keep the address of a local that is about to go.
    d.brush = nullptr;
}

// The user view shows the fixture upright at the display's logical size.
::testing::AssertionResult ShowsFixture(const Display& d) {
    ScreenPicture p;
    if (!ScreenUserSnapshot(&p)) return ::testing::AssertionFailure() << "no screen";
    // The size is compared before any pixel is read, because the points below are computed from it
    // and index the picture directly.
    if (p.width != d.logical_width || p.height != d.logical_height)
        return ::testing::AssertionFailure()
               << "user view " << p.width << "x" << p.height << ", logical " << d.logical_width
               << "x" << d.logical_height;
    auto at = [&](int x, int y) { return p.pixels[(size_t)y * p.width + x]; };
    const int w = p.width, h = p.height;
    // Three corners have different colours and the fourth is black, so a wrong turn or a mirrored
    // picture fails. The black neighbours (1, 0) and (0, 1) show that the corner mark is a single
    // pixel.
    struct Want {
        int x, y;
        WORD colour;
    } wants[] = {{0, 0, 0xF800},   {w - 1, 0, 0x07E0}, {0, h - 1, 0x001F}, {10, 20, 0xFFFF},
                 {12, 22, 0xFFFF}, {13, 23, 0},        {5, 5, 0},          {w - 1, h - 1, 0},
                 {1, 0, 0},        {0, 1, 0}};
    for (const Want& want : wants)
        if (at(want.x, want.y) != want.colour)
            return ::testing::AssertionFailure()
                   << "pixel (" << want.x << ", " << want.y << ") is " << at(want.x, want.y);
    return ::testing::AssertionSuccess();
}

// The system metrics must follow a turn of the screen for the rotated rows.
bool MetricsFollowTurns() {
    ScreenRotate(1);
    // The panel is 480 wide and 800 high, so after a quarter turn the reported width must be 800.
    // The answer is stored before the screen is turned back.
    bool follows = GetSystemMetrics(SM_CXSCREEN) == 800;
    ScreenRotate(0);
    return follows;
}

const char* ModeName(BYTE m) {
    return m == DisplayModeRawBuffer ? "raw" : m == DisplayModeDirectDraw ? "ddraw" : "gdi";
}

TEST_F(DisplayOnPhone, ModesByStartOrientationFollowingOrIgnoringTurns) {
    if (!MetricsFollowTurns())
        GTEST_SKIP() << "GetSystemMetrics does not follow the screen's turns";
    const BYTE modes[] = {DisplayModeRawBuffer, DisplayModeDirectDraw, DisplayModeGdi};
    // Three quarter turns have code 4, not 3, matching AngleToQuarterTurn, which maps 270 to 4.
    const BYTE codes[] = {0, 1, 2, 4};
    int rows = 0;
    for (BYTE mode : modes)
        for (BYTE start : codes)
            for (BYTE turn : codes)
                for (bool follow : {true, false}) {
                    // Leaves three turns for each start, hence 3 modes × 4 starts × 3 turns × 2 =
                    // 72 rows.
                    if (turn == start) continue;
                    SCOPED_TRACE(std::string(ModeName(mode)) + " start " + std::to_string(start) +
                                 " turn " + std::to_string(turn) +
                                 (follow ? " follow" : " ignore"));
                    ASSERT_TRUE(ScreenRotate(start));
                    // Blanks the panel so that a present which writes nothing cannot pass on the
                    // picture left by the previous row.
                    memset(Native(), 0, NativeCount() * 2);
                    Display d;
                    BYTE used = mode;
                    ASSERT_EQ(InitDisplay(d, window, &used), 1);
                    // InitDisplay writes back the mode it settled on; without this check a silent
                    // fallback would test another mode under this row's name.
                    ASSERT_EQ(used, mode);
                    if (used == DisplayModeGdi) SetDisplayRotation(d, 0);
                    DrawFixture(d);
                    ASSERT_TRUE(PresentFrame(d));
                    ASSERT_TRUE(ShowsFixture(d));
                    std::vector<WORD> before(Native(), Native() + NativeCount());

                    ASSERT_TRUE(ScreenRotate(turn));
                    BYTE angle = GetScreenAngle();
                    ASSERT_EQ(angle, turn);
                    // Both branches pass the new angle, but only the first turns the drawing with
                    // the screen. After the second, the same fixture must land on exactly the same
                    // native pixels as before.
                    if (follow)
                        ApplyDisplayRotation(d, angle);
                    else
                        SetDisplayOrientation(d, angle);
                    DrawFixture(d);
                    ASSERT_TRUE(PresentFrame(d));
                    if (follow) {
                        EXPECT_TRUE(ShowsFixture(d));
                    } else {
                        // The picture keeps its place on the glass.
                        EXPECT_TRUE(std::equal(before.begin(), before.end(), Native()));
                    }
                    CloseDisplay(d);
                    rows++;
                }
    EXPECT_EQ(rows, 3 * 4 * 3 * 2);
    ScreenRotate(0);
}

TEST(DisplayModes, TheDeviceTable) {
    struct Case {
        const WCHAR* oem;
        BYTE request, mode;
    } cases[] = {
        {u"HTC Touch HD2", 2, 2},
        {u"htc diamond", 2, 1},
        {u"Palm Treo 800w", 1, 3},
        {u"SAMSUNG SCH-i770", 1, 2},
        {u"SAMSUNG SGH-i900", 2, 1},
        {u"Emulated Phone", 2, 2},
        {u"HT", 2, 2},
        {u"xda orbit", 3, 1},
        {u"Asus CANNES", 1, 2},
    };
    // The failure message gives the row's index in the table. Matching ignores case, as the
    // lower-case "htc diamond" row shows, and a text as short as "HT" leaves the request
    // unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(OverrideDisplayMode(c.oem, c.request), c.mode) << (int)(&c - cases);
}

TEST_F(DisplayOnPhone, FallbacksAndFailures) {
    // Raw and DirectDraw stand in for each other, and GDI falls back to raw. GDI is not a
    // fallback: with raw and DirectDraw both failing the result is -100, although GDI was left
    // working. The mode column is compared only for rows that succeed.
    struct Case {
        const char* what;
        BYTE request;
        std::vector<std::pair<ScreenSwitch, uint32_t>> switches;
        int result;
        BYTE mode;
    } cases[] = {
        {"GDI by request", 3, {}, 1, 3},
        {"raw", 1, {}, 1, 1},
        {"DirectDraw", 2, {}, 1, 2},
        {"no raw escape", 1, {{SW_RAW_UNSUPPORTED, 1}}, 1, 2},
        {"padded raw rows", 1, {{SW_RAW_PADDED, 1}}, 1, 2},
        {"unknown raw format", 1, {{SW_RAW_FORMAT, 9}}, 1, 2},
        {"no DirectDraw object", 2, {{SW_DDRAW_CREATE_FAIL, 1}}, 1, 1},
        {"no cooperation", 2, {{SW_DDRAW_COOP_FAIL, 1}}, 1, 1},
        {"no primary surface cap", 2, {{SW_DDRAW_CAPS, 0x180}}, 1, 1},
        {"no memory cap", 2, {{SW_DDRAW_CAPS, 0x40}}, 1, 1},
        {"little video memory", 2, {{SW_DDRAW_VIDMEM_FREE, 100}}, 1, 2},
        {"no surface", 2, {{SW_DDRAW_SURFACE_FAIL, 1}}, 1, 1},
        {"no lock", 2, {{SW_DDRAW_LOCK_FAIL, 1}}, 1, 1},
        {"no GDI bitmap", 3, {{SW_GDI_CREATEBITMAP_FAIL, 1}}, 1, 1},
        {"nothing works", 1, {{SW_RAW_UNSUPPORTED, 1}, {SW_DDRAW_CREATE_FAIL, 1}}, -100, 1},
        {"no such mode", 0, {}, -100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Switches outlast a Display, so each case resets them all before setting its own;
        // otherwise one row's failure would leak into the next.
        for (int i = 0; i < (int)SW_COUNT; i++)
            ScreenSetSwitch((ScreenSwitch)i, 0);
        ScreenSetSwitch(SW_RAW_FORMAT, 1);
        // Zero would not be a working baseline here. 0x1C0 holds every bit the capability rows
        // take away: 0x180 is it without 0x40, and 0x40 is it without 0x180.
        ScreenSetSwitch(SW_DDRAW_CAPS, 0x1C0);
        ScreenSetSwitch(SW_DDRAW_VIDMEM_FREE, 8u << 20);
        for (auto& [s, v] : c.switches)
            ScreenSetSwitch(s, v);
        Display d;
        BYTE mode = c.request;
        // Cleared so that a non-zero error after a failed start must have been set during
        // InitDisplay.
        SetLastError(0);
        int result = InitDisplay(d, window, &mode);
        EXPECT_EQ(result, c.result);
        if (result == 1) {
            EXPECT_EQ(mode, c.mode);
            EXPECT_EQ(d.mode, c.mode);
            EXPECT_NE(d.back_buffer, nullptr);
        } else {
            EXPECT_EQ(d.last_error, (DWORD)DisplayErrorNoMode);
            EXPECT_NE(GetLastError(), 0u); // there is a text for the message box
        }
        CloseDisplay(d);
    }
    // Checked after all rows, including those where DirectDraw fails partway, so objects created
    // before the failing step must have been released too.
    EXPECT_EQ(DirectDrawLiveObjects(), 0);
}

TEST_F(DisplayOnPhone, RawBufferInRgb555) {
    ScreenSetSwitch(SW_RAW_FORMAT, 2);
    Display d;
    BYTE mode = 1;
    ASSERT_EQ(InitDisplay(d, window, &mode), 1);
    EXPECT_EQ(d.spread_shift, 15);
    EXPECT_EQ(d.format_flag, 0x40u);
    EXPECT_EQ(d.imaging_format, 0x21005u);
    // Five bits for each colour fill 15 bits, so white is 0x7FFF and the top bit stays clear.
    EXPECT_EQ(RgbToPixel(d, 255, 255, 255), 0x7FFF);
    CloseDisplay(d);
}

// A raw buffer in landscape on a portrait panel is laid out as the panel.
TEST_F(DisplayOnPhone, RawBufferStartingInLandscape) {
    if (!MetricsFollowTurns())
        GTEST_SKIP() << "GetSystemMetrics does not follow the screen's turns";
    ASSERT_TRUE(ScreenRotate(1));
    Display d;
    BYTE mode = 1;
    ASSERT_EQ(InitDisplay(d, window, &mode), 1);
    EXPECT_EQ(d.screen_width, 480);
    EXPECT_EQ(d.screen_height, 800);
    EXPECT_EQ(d.x_step, 2);
    // One panel row is 480 pixels of 2 bytes, 960 bytes, even though the user sees a screen 800
    // wide.
    EXPECT_EQ(d.y_step, 960);
    EXPECT_EQ(d.logical_width, 800);
    // One logical step right moves up one panel row, and one logical step down moves one pixel
    // along the row.
    EXPECT_EQ(d.logical_x_step, -960);
    EXPECT_EQ(d.logical_y_step, 2);
    CloseDisplay(d);
}

// The multiplier is odd, so any 65536 consecutive pixels hold different values; a copy shifted by
// a few pixels or a row cannot match.
void Pattern() {
    WORD* n = Native();
    for (size_t i = 0; i < NativeCount(); i++)
        n[i] = (WORD)(i * 40503u);
}

TEST_F(DisplayOnPhone, CaptureAndCopyBackRoundTrips) {
    for (BYTE mode : {DisplayModeRawBuffer, DisplayModeDirectDraw, DisplayModeGdi}) {
        SCOPED_TRACE(ModeName(mode));
        Display d;
        BYTE used = mode;
        ASSERT_EQ(InitDisplay(d, window, &used), 1);
        Pattern();
        std::vector<WORD> before(Native(), Native() + NativeCount());
        // Counted after InitDisplay, so the display's own objects belong to the baseline and only
        // leftovers of the capture and the copy would show.
        GdiCounts objects = GdiLiveObjects();
        Image shot;
        ASSERT_TRUE(CaptureScreen(shot, d));
        EXPECT_EQ(GetImageSize(shot).cx, 480);
        EXPECT_EQ(shot.pixel_bytes, d.back_buffer_bytes);
        // Wipes the panel so that the match below can come only from copying the image back and
        // presenting it.
        memset(Native(), 0, NativeCount() * 2);
        ASSERT_TRUE(CopyImageToBackBuffer(shot, d, 32));
        ASSERT_TRUE(PresentFrame(d));
        EXPECT_TRUE(SameCounts(objects, GdiLiveObjects()));
        // GDI captures through a 555 section: only the lowest green bit is lost.
        WORD mask = mode == DisplayModeGdi ? 0xFFDF : 0xFFFF;
        // Differences are counted and checked once, since one failure per pixel could mean 384000
        // messages.
        size_t differ = 0;
        for (size_t i = 0; i < NativeCount(); i++)
            differ += Native()[i] != (WORD)(before[i] & mask);
        EXPECT_EQ(differ, 0u);
        CloseDisplay(d);
    }
}

TEST_F(DisplayOnPhone, FailedGdiCaptureIsBlack) {
    Display d;
    BYTE mode = 3;
    ASSERT_EQ(InitDisplay(d, window, &mode), 1);
    Image shot;
    // The image starts out white, so the black pixels below show that a failed capture clears it
    // instead of leaving old contents.
    CreateBlankImage(shot, d, 0, 0, 0xFF, FALSE, 0);
    ScreenSetSwitch(SW_GDI_DIBSECTION_FAIL, 1);
    EXPECT_FALSE(CaptureScreen(shot, d));
    EXPECT_EQ(shot.pixels[0], 0);
    EXPECT_EQ(shot.pixels[480 * 800 - 1], 0);
    CloseDisplay(d);
}

TEST_F(DisplayOnPhone, CopyToBackBufferStaysInsideIt) {
    Display d;
    BYTE mode = 1;
    ASSERT_EQ(InitDisplay(d, window, &mode), 1);
    Image big, small;
    // Larger than the 480 × 800 back buffer in both directions, so copying by the image's own size
    // would run past the end.
    ASSERT_TRUE(CreateBlankImage(big, d, 600, 900, 0xFF, FALSE, 0));
    ASSERT_TRUE(CopyImageToBackBuffer(big, d, 32));
    EXPECT_EQ(d.back_buffer[480 * 800 - 1], 0xFFFF);
    ASSERT_TRUE(CopyImageToBackBuffer(big, d, 16));
    ASSERT_TRUE(CreateBlankImage(small, d, 10, 10, 0xFF, FALSE, 0));
    ASSERT_TRUE(CopyImageToBackBuffer(small, d, 32));
    // The copy is one continuous run, not a block placed row by row: 10 × 10 pixels fill indexes 0
    // to 99, all within the first screen row.
    EXPECT_EQ(d.back_buffer[99], 0xFFFF);
    EXPECT_EQ(d.back_buffer[100], 0); // the rest is cleared
    // Brightness 16 halves each field of white.
    ASSERT_TRUE(CopyImageToBackBuffer(small, d, 16));
    // Brightness is out of 32 and rounds down: 31 × 16 / 32 gives 15, and green's 63 gives 31.
    EXPECT_EQ(d.back_buffer[0], (15 << 11) | (31 << 5) | 15);
    Image empty;
    // An empty image is refused, yet the back buffer is still cleared: pixel 0 was dimmed white
    // just before.
    EXPECT_FALSE(CopyImageToBackBuffer(empty, d, 32));
    EXPECT_EQ(d.back_buffer[0], 0);
    CloseDisplay(d);
}

TEST_F(DisplayOnPhone, LostSurfacesAtPresentAndResume) {
    Display d;
    BYTE mode = 2;
    ASSERT_EQ(InitDisplay(d, window, &mode), 1);
    ClearBackBuffer(d, 0xFF);
    // Raising lost_seq in this page is how the test makes the surfaces count as lost.
    ScreenPage* page = ScreenMap();
    // Lost at present: one restore, and the frame is shown.
    page->lost_seq++;
    uint32_t restores = ScreenCounterValue(CNT_DDRAW_RESTORES);
    EXPECT_TRUE(PresentFrame(d));
    EXPECT_EQ(ScreenCounterValue(CNT_DDRAW_RESTORES), restores + 1);
    EXPECT_EQ(Native()[0], 0xFFFF);
    // The restore fails: nothing is written and the frame is dropped; the next one works.
    ClearBackBuffer(d, 0x11);
    page->lost_seq++;
    ScreenSetSwitch(SW_DDRAW_RESTORE_FAIL, 1);
    EXPECT_FALSE(PresentFrame(d));
    EXPECT_EQ(Native()[0], 0xFFFF);
    ScreenSetSwitch(SW_DDRAW_RESTORE_FAIL, 0);
    // The loss is still pending after the failed restore, so this present restores first and then
    // shows the 0x11 frame, which stayed in the back buffer.
    EXPECT_TRUE(PresentFrame(d));
    EXPECT_EQ(Native()[0], 0x1111);
    // Resume restores only what is lost.
    SuspendDisplay(d);
    // Read again because the presents above have moved the counter.
    restores = ScreenCounterValue(CNT_DDRAW_RESTORES);
    ResumeDisplay(d);
    EXPECT_EQ(ScreenCounterValue(CNT_DDRAW_RESTORES), restores);
    SuspendDisplay(d);
    page->lost_seq++;
    ResumeDisplay(d);
    EXPECT_EQ(ScreenCounterValue(CNT_DDRAW_RESTORES), restores + 1);
    CloseDisplay(d);
}

TEST_F(DisplayOnPhone, SuspendedFramesDoNotReachTheScreen) {
    for (BYTE mode : {DisplayModeRawBuffer, DisplayModeDirectDraw, DisplayModeGdi}) {
        SCOPED_TRACE(ModeName(mode));
        Display d;
        BYTE used = mode;
        ASSERT_EQ(InitDisplay(d, window, &used), 1);
        memset(Native(), 0, NativeCount() * 2);
        SuspendDisplay(d);
        EXPECT_TRUE(IsDisplaySuspended(d));
        EXPECT_FALSE(BeginFrame(d));
        EXPECT_EQ(d.last_error, (DWORD)DisplayErrorSuspended);
        ClearBackBuffer(d, 0xFF); // drawing into the back buffer still works
        EXPECT_EQ(d.back_buffer[0], 0xFFFF);
        EXPECT_FALSE(EndFrame(d));
        EXPECT_FALSE(PresentFrame(d));
        EXPECT_EQ(Native()[0], 0);
        ResumeDisplay(d);
        EXPECT_TRUE(BeginFrame(d));
        EXPECT_TRUE(PresentFrame(d));
        // This white was drawn during the suspension, so the back buffer's contents survive it and
        // appear with the first present after resuming.
        EXPECT_EQ(Native()[0], 0xFFFF);
        CloseDisplay(d);
    }
}

// Fades on a frozen clock, stepping it through each pause as the pause begins; the phone
// milliseconds the fade paused in all.
uint64_t FadeOnAFrozenClock(TestPhone& phone, Display& d, BYTE step) {
    // Frozen before the thread starts, so that no pause of the fade can end without an advance
    // from here.
    EXPECT_EQ(TestPhoneCtl(phone, {"clock", "freeze"}), 0);
    std::atomic<bool> done{false};
    // The fade blocks in its pauses, so it needs its own thread while this one moves the clock.
    std::thread fade([&] {
        FadeOutDisplay(d, step);
        done = true;
    });
    uint64_t paused = 0;
    for (;;) {
        bool asleep = false;
        // Ends when the fade has finished or is the one sleeper; if neither happens in time, both
        // flags stay false and the loop is left.
        WaitFor([&] { return done || (asleep = TestPhoneStatusCount("sleeps") == 1); });
        if (done || !asleep) break;
        EXPECT_EQ(TestPhoneCtl(phone, {"clock", "advance", "50"}), 0);
        paused += 50;
    }
    EXPECT_TRUE(done) << "the fade neither ended nor paused";
    // The clock must run again before the join, or a fade still asleep would never wake and the
    // join would hang.
    EXPECT_EQ(TestPhoneCtl(phone, {"clock", "run"}), 0);
    fade.join();
    return paused;
}

TEST_F(DisplayOnPhone, FadeSteps) {
    Display d;
    BYTE mode = 2; // DirectDraw: each present is one lock
    ASSERT_EQ(InitDisplay(d, window, &mode), 1);
    struct Case {
        BYTE step;
        uint32_t presents;
        uint64_t paused_ms; // 50 ms a pass, none after the last dim
    } cases[] = {{1, 27, 26 * 50}, {10, 4, 2 * 50}, {31, 2, 0}, {40, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.step);
        ClearBackBuffer(d, 0xFF);
        // The counter also includes locks from before this case, so only the difference is
        // compared.
        uint32_t locks = ScreenCounterValue(CNT_DDRAW_LOCKS);
        EXPECT_EQ(FadeOnAFrozenClock(phone.phone, d, c.step), c.paused_ms);
        EXPECT_EQ(ScreenCounterValue(CNT_DDRAW_LOCKS) - locks, c.presents);
        EXPECT_EQ(Native()[0], 0);
    }
    CloseDisplay(d);
}

TEST_F(DisplayOnPhone, GreyAndClear) {
    Display d;
    BYTE mode = 1;
    ASSERT_EQ(InitDisplay(d, window, &mode), 1);
    d.back_buffer[0] = 0xF800;
    GreyBackBuffer(d);
    // Pure red has 31 in its field. The expected grey has 10 in red and blue, a third rounded
    // down, and 20 in green, whose field is one bit wider.
    EXPECT_EQ(d.back_buffer[0], (10 << 11) | (20 << 5) | 10);
    ClearBackBuffer(d, 0x12);
    EXPECT_EQ(d.back_buffer[5], 0x1212);
    CloseDisplay(d);
}

TEST_F(DisplayOnPhone, TeardownReleasesEverything) {
    // Taken before any Display exists and compared after each one is destroyed, so every mode must
    // return to the same starting point.
    GdiCounts objects = GdiLiveObjects();
    for (BYTE mode : {DisplayModeDirectDraw, DisplayModeGdi, DisplayModeRawBuffer}) {
        SCOPED_TRACE(ModeName(mode));
        HMODULE ddraw = 0;
        {
            Display d;
            BYTE used = mode;
            ASSERT_EQ(InitDisplay(d, window, &used), 1);
            // Copied out because the check that the module was unloaded comes after d is gone.
            ddraw = d.ddraw_module;
            ScreenInputState keys{};
            ASSERT_TRUE(ScreenGetInputState(&keys));
            EXPECT_EQ(keys.capture_pid, LinkProcessId()); // AllKeys: GX.dll is absent here
            EXPECT_EQ(d.gx_module, 0u);
            PresentFrame(d);
            CloseDisplay(d);
            ASSERT_TRUE(ScreenGetInputState(&keys));
            // Closing alone must give the keys back; ShutdownDisplay has not run yet.
            EXPECT_EQ(keys.capture_pid, 0u);
            EXPECT_EQ(DirectDrawLiveObjects(), 0);
            ShutdownDisplay(d);
            ShutdownDisplay(d); // and again: nothing is released twice
        }
        EXPECT_TRUE(SameCounts(objects, GdiLiveObjects()));
        if (ddraw) {
            WCHAR name[MAX_PATH];
            GetModuleFileNameW(ddraw, name, MAX_PATH);
            EXPECT_NE(std::u16string(name), u"\\Windows\\ddraw.dll"); // no longer loaded
        }
    }
}

TEST_F(DisplayOnPhone, ScreenDpiAndAngle) {
    EXPECT_EQ(QueryScreenDpi(LOGPIXELSX), 192);
    ScreenSetSwitch(SW_GDI_NO_SCREEN_DC, 1);
    // A missing screen DC is reported as -1, so callers can tell it from a real dpi.
    EXPECT_EQ(QueryScreenDpi(LOGPIXELSX), -1);
    ScreenRotate(2);
    EXPECT_EQ(GetScreenAngle(), 2);
    EXPECT_EQ(GetDisplayOrientation(), 2);
    ScreenSetSwitch(SW_CDS_FAIL, 1);
    // The screen still stands at 2, so 0 from this function can mean a failed query as well as an
    // upright screen.
    EXPECT_EQ(GetDisplayOrientation(), 0);
    ScreenRotate(0);
}

TEST(Display, AngleToQuarterTurn) {
    // Angles wrap to one full turn first: -90 becomes 270 and gives 4, 450 becomes 90 and gives 1.
    // One that is no multiple of 90, such as 45, counts as no turn.
    const int cases[][2] = {{-90, 4}, {450, 1}, {360, 0}, {45, 0},  {720, 0},
                            {90, 1},  {180, 2}, {270, 4}, {-180, 2}};
    for (auto& c : cases)
        EXPECT_EQ(AngleToQuarterTurn(c[0]), c[1]) << c[0];
}

TEST(Display, RotationTableOfARawBuffer) {
    Display d;
    d.mode = DisplayModeRawBuffer;
    d.screen_width = 480;
    d.screen_height = 800;
    d.x_step = 2;
    d.y_step = 960;
    d.back_buffer = (WORD*)calloc(480 * 800, 2);
    d.back_buffer_bytes = 480 * 800 * 2;
    // The origins are addresses in the back buffer worked out from its size and steps, so those
    // fields are filled in first and the rotation is chosen afterwards.
    ComputeDisplayOrigins(d);
    SetDisplayRotation(d, 1);
    EXPECT_EQ(d.logical_width, 800);
    EXPECT_EQ(d.logical_height, 480);
    EXPECT_EQ(d.logical_x_step, -960);
    EXPECT_EQ(d.logical_y_step, 2);
    // Logical (0, 0) is the start of the last panel row, 799 × 960 bytes in. Going right 799 times
    // at -960 bytes ends at the first byte of the buffer.
    EXPECT_EQ(d.current_origin, (BYTE*)d.back_buffer + 799 * 960);
    EXPECT_TRUE(d.axes_swapped);
}

} // namespace
