// The lock screen's content at 480 × 800 with the installed default theme on a memory
// display: the once-a-second clock update (a digit clock with one digit reloaded and with
// no change, an analog clock's second hand loaded and turned), and per frame the status
// bar with every icon on, the charging screen, a full-screen ten-frame GIF wallpaper, six
// appointment lines and the credit line; the music bar with a fading highlight, the
// missed-call panel of five callers with pictures and the six appointment lines rebuilt
// from the cache. Read against common_present_bench's frame.
#include "common/display.h"
#include "common/image.h"
#include "common/tests/test_display.h"
#include "font/font.h"
#include "lock_content.h"
#include "lock_globals.h"
#include "lock_screen_draw.h"
#include "music_controls.h"
#include "appointments.h"
#include "detail_panels.h"
#include "registry/registry.h"
#include "time/time.h"
#include "picture_files.h"
#include "test_phone.h"
#include "text/wstring.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Times the parts of the lock screen one by one against a started test phone. main fills the phone
// first: it freezes the clock, writes the GIF and lets FillPhone store the appointments and calls
// that the later benchmarks load. A benchmark then calls Prepare for a freshly reset g_lock, sets
// the few fields its part needs, and loops over the update or draw calls. All of them share
// g_lock, so they must run one after another, and each resets it after its loop.
TestPhone g_phone;

// Brings g_lock to a drawable state in a fixed order: the reset comes first because it would undo
// the rest, then the install folder, display and clock path, which have to be there before the
// graphics are loaded. The first UpdateClock gives the clock benchmarks a previous time to compare
// with. The caller picks the clock by its path, such as the analog one with aclock.
LockGlobals& Prepare(const char16_t* clock_path = u"clock\\") {
    LockGlobals& g = g_lock;
    ResetLockGlobals(g);
    const char16_t dir[] = u"\\Program Files\\Veyra";
    // The element count includes the closing null: 20 characters and the null make 21 elements, so
    // InstallDir ends properly.
    std::copy(dir, dir + sizeof dir / sizeof dir[0], g.InstallDir);
    g.ScreenWidth = 480;
    g.ScreenHeight = 800;
    MakeTestDisplay(g.display, 480, 800);
    std::u16string path = clock_path;
    std::copy(path.begin(), path.end() + 1, g.settings.ClockPath);
    LoadGraphics(g);
    LoadLangStrings(g);
    UpdateClock(g, true);
    LayoutScreen(g);
    LayoutTopBar(g);
    return g;
}

void BM_ClockOneDigitReloaded(benchmark::State& state) {
    LockGlobals& g = Prepare();
    LockClockState& c = g.clock;
    // Needs the text that UpdateClock left during Prepare, as an empty one would make the index
    // wrap round. A text of four characters gives 3.
    const size_t last = wcslen(c.LastTimeText) - 1;
    for (auto _ : state) {
        // As if the last digit had been another one a second ago.
        c.LastTimeText[last] = c.LastClockChars[last] = u'x';
        UpdateClock(g, true);
    }
    ResetLockGlobals(g);
}
BENCHMARK(BM_ClockOneDigitReloaded)->Unit(benchmark::kMicrosecond);

void BM_ClockNoChange(benchmark::State& state) {
    LockGlobals& g = Prepare();
    // The phone's clock is frozen and Prepare has already drawn this time, so each pass measures
    // the check that finds nothing to do.
    for (auto _ : state)
        UpdateClock(g, true);
    ResetLockGlobals(g);
}
BENCHMARK(BM_ClockNoChange)->Unit(benchmark::kMicrosecond);

void BM_AnalogSecondHand(benchmark::State& state) {
    LockGlobals& g = Prepare(u"aclock\\");
    // A theme without the analog clock would leave another kind loaded, and the loop would then
    // time the wrong clock.
    if (g.gfx.ClockKind != 0) {
        state.SkipWithError("the theme has no analog clock");
        return;
    }
    // With the clock frozen the time never moves on by itself, so the remembered text is emptied
    // in each pass to force the work.
    for (auto _ : state) {
        g.clock.LastTimeText[0] = 0; // a new second: the second hand again
        UpdateClock(g, true);
    }
    ResetLockGlobals(g);
}
BENCHMARK(BM_AnalogSecondHand)->Unit(benchmark::kMicrosecond);

void BM_StatusBar(benchmark::State& state) {
    LockGlobals& g = Prepare();
    LockContent& c = g.content;
    const BYTE icons[5] = {3, 4, 5, 9, 7};
    std::copy(icons, icons + 5, c.StatusIcons);
    c.SignalLevel = 5;
    c.DataConnectionLevel = 4;
    UpdateOperatorName(g);
    UpdateBattery(g, 80, 0);
    for (auto _ : state) {
        DrawStatusBarBand(g, 12);
        DrawStatusBarIcons(g);
        DrawStatusBarCentre(g);
    }
    ResetLockGlobals(g);
}
BENCHMARK(BM_StatusBar)->Unit(benchmark::kMicrosecond);

void BM_ChargingBattery(benchmark::State& state) {
    LockGlobals& g = Prepare();
    UpdateWallpaper(g);
    LoadWallpaper(g);
    UpdateBattery(g, 50, 1);
    for (auto _ : state)
        DrawChargingBattery(g, AlphaOpaque);
    ResetLockGlobals(g);
}
BENCHMARK(BM_ChargingBattery)->Unit(benchmark::kMicrosecond);

void BM_AnimatedWallpaper(benchmark::State& state) {
    LockGlobals& g = Prepare();
    // The phone's own path of the file that main writes under the fs directory of the phone's
    // folder.
    const char16_t gif[] = u"\\My Documents\\bench.gif";
    std::copy(gif, gif + sizeof gif / sizeof gif[0], g.settings.Wallpaper);
    g.settings.GifEndless = 1;
    LoadWallpaper(g);
    // main writes ten frames, so any other count means that this picture is not the one loaded.
    if (g.gfx.WallpaperFrameCount != 10) {
        state.SkipWithError("the GIF did not load");
        return;
    }
    // Drawing comes before stepping: the first pass shows the frame that loading left current, and
    // later passes show the one the step before chose.
    for (auto _ : state) {
        DrawAnimatedWallpaper(g, AlphaOpaque);
        StepAnimatedWallpaper(g);
    }
    ResetLockGlobals(g);
}
BENCHMARK(BM_AnimatedWallpaper)->Unit(benchmark::kMicrosecond);

void BM_AppointmentLines(benchmark::State& state) {
    LockGlobals& g = Prepare();
    LockGraphics& x = g.gfx;
    g.settings.ShowAppointment = 1;
    g.settings.AppointmentLine = 1;
    // The texts are rendered straight into the line images, without the cache, so the loop below
    // measures just the drawing of finished images.
    for (int i = 0; i < APPOINTMENT_LINES; i++) {
        g.gfx.RenderLabelText(x.AppointmentSubjectImages[i], g.settings.TextFontSize, 400, 0xFFFFFF,
                              u"Team meeting in room 4", DT_SINGLELINE, 0, 0, 0, 0);
        g.gfx.RenderLabelText(x.AppointmentTimeImages[i], g.settings.TextFontSize, 400, 0xFFFFFF,
                              u"10:00 - 11:00", DT_SINGLELINE, 0, 0, 0, 0);
    }
    g.content.AppointmentLineCount = APPOINTMENT_LINES;
    g.content.AppointmentFade = AlphaOpaque;
    // Prepare laid the bar out before there were any appointment lines, so it is laid out again
    // now that their count is set.
    LayoutTopBar(g);
    for (auto _ : state)
        DrawAppointmentLines(g, AlphaOpaque);
    ResetLockGlobals(g);
}
BENCHMARK(BM_AppointmentLines)->Unit(benchmark::kMicrosecond);

void BM_CreditTicker(benchmark::State& state) {
    LockGlobals& g = Prepare();
    for (auto _ : state) {
        g.content.CreditX = 50.0; // kept on screen
        StepCreditTicker(g);
    }
    ResetLockGlobals(g);
}
BENCHMARK(BM_CreditTicker)->Unit(benchmark::kMicrosecond);

void BM_MusicControlsFading(benchmark::State& state) {
    LockGlobals& g = Prepare();
    LoadMusicControls(g);
    g.content.MusicShown = 1;
    g.content.MusicFade = AlphaOpaque;
    g.content.MusicVolume = 50;
    PlaceTopBarItems(g, 300);
    // Counts the passes: 0, 5 and 10 set PlayPressed, while 1 to 4 and 6 to 9 clear it, so the
    // average covers both the pressed and the fading highlight.
    int frame = 0;
    for (auto _ : state) {
        // A press every fifth frame, then its highlight fades.
        g.modes.PlayPressed = frame++ % 5 == 0;
        DrawMusicControls(g, AlphaOpaque);
    }
    ResetLockGlobals(g);
}
BENCHMARK(BM_MusicControlsFading)->Unit(benchmark::kMicrosecond);

void BM_MissedCallPanel(benchmark::State& state) {
    LockGlobals& g = Prepare();
    g.layout.TrackY = 700;
    // Loading and unloading are timed together; the unload also lets the next pass begin without
    // the previous panel. The 5 matches the number of calls that FillPhone makes.
    for (auto _ : state) {
        if (!LoadMissedCallPanel(g, 5)) {
            state.SkipWithError("the call log did not open");
            // Leaves the loop but not the function, so the reset below still runs.
            break;
        }
        UnloadMissedCallPanel(g);
    }
    ResetLockGlobals(g);
}
BENCHMARK(BM_MissedCallPanel)->Unit(benchmark::kMillisecond);

void BM_AppointmentsFromTheCache(benchmark::State& state) {
    LockGlobals& g = Prepare();
    g.settings.ShowAppointment = APPOINTMENT_LINES;
    for (auto _ : state)
        GetAP(g);
    ResetLockGlobals(g);
}
BENCHMARK(BM_AppointmentsFromTheCache)->Unit(benchmark::kMicrosecond);

// Six cached appointments and five missed calls from contacts with pictures.
void FillPhone() {
    for (int i = 0; i < APPOINTMENT_LINES; i++) {
        // The key ends in a single digit, 0 for the first appointment, which works for at most ten
        // lines.
        std::u16string key =
            u"Software\\Kestrin\\Veyra\\Appointments\\" + std::u16string(1, (char16_t)(u'0' + i));
        HKEY k = 0;
        RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                        nullptr);
        const char16_t subject[] = u"Team meeting", location[] = u"Room 1";
        // The registry takes sizes in bytes with the closing null: "Team meeting" is 13 elements
        // of two bytes, so 26.
        RegSetValueExW(k, u"Subject", 0, REG_SZ, (const BYTE*)subject, sizeof subject);
        RegSetValueExW(k, u"Location", 0, REG_SZ, (const BYTE*)location, sizeof location);
        SYSTEMTIME st{};
        GetLocalTime(&st);
        // Today's date is kept and the hour replaced, so the appointments do not overlap: the
        // first runs from 9:00 to 9:30, the second from 10:00 to 10:30. The conversion to FILETIME
        // applies no time zone, so the stored values remain local time.
        st.wHour = (WORD)(9 + i);
        st.wMinute = st.wSecond = st.wMilliseconds = 0;
        FILETIME start{}, end{};
        SystemTimeToFileTime(&st, &start);
        st.wMinute = 30;
        SystemTimeToFileTime(&st, &end);
        BYTE all_day = 0;
        RegSetValueExW(k, u"StartTime", 0, REG_BINARY, (const BYTE*)&start, 8);
        RegSetValueExW(k, u"EndTime", 0, REG_BINARY, (const BYTE*)&end, 8);
        RegSetValueExW(k, u"AllDayEvent", 0, REG_BINARY, &all_day, 1);
        RegCloseKey(k);
    }
    const std::string face = g_phone.folder + "/face.png";
    WriteBytes(face, PngBytes(SolidPicture(120, 160, 0xFF20A040u), false));
    for (int i = 0; i < 5; i++) {
        std::string name = "Caller " + std::to_string(i), number = "+1555000" + std::to_string(i);
        // The contact is added before its call, so the number already has a name and picture when
        // it rings. Hanging up unanswered leaves a missed call; the first number is +15550000.
        TestPhoneCtl(g_phone, {"contact", "add", name, number, face});
        TestPhoneCtl(g_phone, {"call", "incoming", number});
        TestPhoneCtl(g_phone, {"call", "hangup"});
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Everything below writes to the phone or its folder, so a failed start ends the run here,
    // after stopping whatever did start.
    if (!TestPhoneStart(g_phone, "default", true)) {
        fprintf(stderr, "lockscreen_content_bench: no phone\n");
        TestPhoneStop(g_phone);
        return 1;
    }
    // Frozen before FillPhone and the benchmarks, which keeps the date and the clock's digits the
    // same for the whole run.
    TestPhoneCtl(g_phone, {"clock", "freeze"});
    std::vector<GifFrameSpec> frames;
    // Ten opaque greys, each different: i = 0 is black and i = 9 gives 0xBDBDBD. Since 9 * 0x15 is
    // 0xBD, no colour byte carries into the next.
    for (uint32_t i = 0; i < 10; i++)
        frames.push_back({SolidPicture(480, 800, 0xFF000000u | (i * 0x151515u)), 10});
    std::filesystem::create_directories(g_phone.folder + "/fs/My Documents");
    WriteBytes(g_phone.folder + "/fs/My Documents/bench.gif", GifBytes(480, 800, frames));
    FillPhone();
    benchmark::RunSpecifiedBenchmarks();
    // The phone is stopped after the last benchmark, because they read its registry, files and
    // call log while running.
    TestPhoneStop(g_phone);
    benchmark::Shutdown();
    return 0;
}
