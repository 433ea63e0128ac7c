// The Theme page and the overlay of a theme job in-process: the positions, the panel's
// stretch, the panel button's fallback, the progress bar's columns, the Cancel button by
// job state, the overlay's fade, the buttons' presses and the end of the program while a
// job runs.
#include "draw_fixture.h"

#include "special_pages.h"

#include "programs.h"
#include "settings_paths.h"
#include "store_ui.h"
#include "theme_package.h"
#include "theme_swap.h"

#include "common/draw.h"
#include "registry/state.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "<none>";
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The tests work on the program's global state: p is a reference into g_settings, so it shows what
// loading, drawing and the pen calls leave there without being fetched again.
class ThemePageTest : public DrawTest {
  protected:
    ThemePage& p = g_settings.special.theme;
    fs::path gfx;
    // The base class goes first because the folder of the phone is needed for gfx, which is the
    // host's path to the installed pictures, not a path on the phone.
    void SetUp() override {
        DrawTest::SetUp();
        gfx = fs::path(InstallFolder(phone.phone)) / "gfx";
    }
    // The order matters: the hooks go first, then both jobs are marked failed, and only then are
    // the threads stopped. Hold and HoldSave spin until those flags are set, so a worker still
    // held there by a failed test could not end otherwise.
    void TearDown() override {
        ThemeJob& job = g_theme_job;
        g_theme_milestone_hook = nullptr;
        g_theme_progress_hook = nullptr;
        job.SaveFailed = job.LoadFailed = 1;
        if (job.SaveThread) StopThemeThread(&job.SaveThread, job.SaveQuitEvent);
        if (job.LoadThread) StopThemeThread(&job.LoadThread, job.LoadQuitEvent);
        job.ThemeJobState = ThemeIdle;
        g_store.BrowserLaunched = 0;
    }
    void Open() { ASSERT_TRUE(LoadThemePageGraphics()); }
    // A PNG of w x h opaque grey pixels in place of a theme picture.
    void WritePng(const char* name, int w, int h) {
        // Each raw row is a filter byte of 0 followed by w RGBA pixels. The four backslashes
        // become two in the C++ string and one after the shell's double quotes, which is what
        // Python must read. The target path is in single quotes because "Program Files" holds a
        // space.
        const std::string cmd =
            "/usr/bin/python3 -c \"import struct,zlib,sys\n"
            "w,h=" +
            std::to_string(w) + "," + std::to_string(h) +
            "\n"
            "def c(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))\n"
            "raw=b''.join(b'\\\\x00'+b'\\\\x80\\\\x80\\\\x80\\\\xff'*w for _ in range(h))\n"
            "sys.stdout.buffer.write(b'\\\\x89PNG\\\\r\\\\n\\\\x1a\\\\n'+c(b'IHDR',struct.pack('>"
            "IIBBBBB',w,h,8,6,0,0,0))"
            "+c(b'IDAT',zlib.compress(raw))+c(b'IEND',b''))\" > '" +
            (gfx / name).string() + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // The pixels are in row order, so the pixel (i, j) of the area is at j * w + i: with w = 10,
    // the pixel (3, 2) is at 23.
    std::vector<WORD> Area(LONG x, LONG y, LONG w, LONG h) {
        std::vector<WORD> out;
        for (LONG j = 0; j < h; j++)
            for (LONG i = 0; i < w; i++)
                out.push_back(Px(x + i, y + j));
        return out;
    }
    // The overlay drawn at full alpha over a black screen.
    void DrawOverlay(BYTE state, double progress) {
        // State, alpha and background are set anew for each drawing, because DrawProgressOverlay
        // itself moves the alpha and blends with what is already on the screen. Two areas taken
        // after this call therefore differ only by state, progress or the job's flags.
        g_theme_job.ThemeJobState = state;
        g_theme_job.ThemeProgress = progress;
        p.ThemeOverlayAlpha = AlphaOpaque;
        Fill(kBlack);
        DrawProgressOverlay();
    }
};

// The expected values are worked out from the loaded pictures and the row height, so the test
// holds for other picture sizes too. With a RowHeight of 60 the Save Theme button is at 60 + 30 =
// 90 and the Load Theme button at 60 + 90 + 30 = 180.
TEST_F(ThemePageTest, ThePositionsFollowTheirFormulas) {
    Open();
    const PageUiState& ui = g_settings.ui;
    const LONG W = ui.ScreenWidth, H = ui.ScreenHeight, R = ui.RowHeight;
    const Image& panel = g_settings.images.PanelImage;
    const LONG bh = p.ThemeButtonImage.height;
    // A button takes up half the width of its picture on the screen, so the centring below uses
    // the half width and not the picture's.
    EXPECT_EQ(ui.ButtonHalfWidth, p.ThemeButtonImage.width / 2);
    EXPECT_EQ(p.PanelX, (W - panel.width) / 2);
    EXPECT_EQ(p.PanelY, (H - panel.height) / 2);
    EXPECT_EQ(p.PanelButtonHalfWidth, p.PanelButtonImage.width / 2);
    EXPECT_EQ(p.CancelButtonX, (W - p.PanelButtonHalfWidth) / 2);
    EXPECT_EQ(p.CancelButtonY, p.PanelY + panel.height - s(6) - ui.ButtonHeight);
    EXPECT_EQ(p.SaveThemeButtonX, (W - ui.ButtonHalfWidth) / 2);
    EXPECT_EQ(p.SaveThemeButtonY, R + R / 2);
    EXPECT_EQ(p.SaveThemeTextX, (W - p.SaveThemeTextImage.width) / 2);
    // The text is centred in the height of the button: a text 20 high in a button 48 high starts
    // (48 - 20) / 2 = 14 below the button's top.
    EXPECT_EQ(p.SaveThemeTextY, (bh - p.SaveThemeTextImage.height) / 2 + p.SaveThemeButtonY);
    EXPECT_EQ(p.LoadThemeButtonX, p.SaveThemeButtonX);
    EXPECT_EQ(p.LoadThemeButtonY, R + p.SaveThemeButtonY + R / 2);
    EXPECT_EQ(p.LoadThemeTextX, (W - p.LoadThemeTextImage.width) / 2);
    EXPECT_EQ(p.LoadThemeTextY, (bh - p.LoadThemeTextImage.height) / 2 + p.LoadThemeButtonY);
    EXPECT_EQ(p.ProgressBarX, (W - p.ProgressOffImage.width) / 2);
    EXPECT_EQ(p.ProgressBarY, p.PanelY + s(30) + R / 2);
    // The formulas above would also hold for a panel of size 0, so this shows that the picture was
    // really loaded.
    EXPECT_GT(panel.height, 0);
    // The page image is the screen's size, flattened.
    EXPECT_EQ(g_settings.images.SpecialPageImage.width, W);
    EXPECT_EQ(g_settings.images.SpecialPageImage.alpha_bytes, 0u);
    UnloadThemePageGraphics();
    EXPECT_EQ(g_settings.images.SpecialPageImage.width, 0);
    // panel is a reference to the global image, so it shows the emptied image after the unload.
    EXPECT_EQ(panel.width, 0);
}

// The panel picture is replaced before each Open, since Open is what reads it. A picture 40 high
// is below the lowest height and is stretched to it in height only, its width staying 300; one
// that is 30 above the lowest height keeps its own.
TEST_F(ThemePageTest, ALowPanelIsStretchedAndTheButtonFallsBack) {
    const PageUiState& ui = g_settings.ui;
    const LONG lowest = ui.RowHeight + ui.ButtonHeight + s(40);
    WritePng("ptbox.png", 300, 40);
    Open();
    EXPECT_EQ(g_settings.images.PanelImage.height, lowest);
    EXPECT_EQ(g_settings.images.PanelImage.width, 300);
    UnloadThemePageGraphics();
    WritePng("ptbox.png", 300, lowest + 30);
    Open();
    EXPECT_EQ(g_settings.images.PanelImage.height, lowest + 30);
    UnloadThemePageGraphics();
    // Without ptbuttonL.png the panel button is ptbutton.png.
    Image plain;
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(GfxPath(u"ptbutton.png", path));
    // The reference is loaded directly from ptbutton.png with no fitting, so its size and pixels
    // can be compared with what the page chose.
    ASSERT_TRUE(LoadImageFile(plain, g_settings.display, path, FitNone, 0, 0, FALSE));
    fs::remove(gfx / "ptbuttonL.png");
    Open();
    EXPECT_EQ(p.PanelButtonImage.width, plain.width);
    EXPECT_EQ(p.PanelButtonImage.height, plain.height);
    EXPECT_EQ(memcmp(p.PanelButtonImage.pixels, plain.pixels, plain.pixel_bytes), 0);
}

// The drawings at 0 and 100 percent serve as references, and each pixel of the partly filled bar
// must equal one or the other depending on its column.
TEST_F(ThemePageTest, TheBarShowsTheProgressColumnsAndCancelFollowsTheState) {
    Open();
    const Image& bar = p.ProgressOffImage;
    const LONG x = p.ProgressBarX, y = p.ProgressBarY, w = bar.width, h = bar.height;
    DrawOverlay(ThemeLoading, 0.0);
    const auto empty = Area(x, y, w, h);
    DrawOverlay(ThemeLoading, 100.0);
    const auto full = Area(x, y, w, h);
    EXPECT_NE(empty, full);
    DrawOverlay(ThemeLoading, 37.5);
    const auto part = Area(x, y, w, h);
    // The number of filled columns is cut down to a whole number: a picture 201 wide at 37.5
    // percent gives 75.375, so columns 0 to 74 come from the full bar and the rest from the empty
    // one.
    const LONG n = (LONG)(p.ProgressOnImage.width * 0.375);
    // Mismatches are counted, so a wrong bar gives one failure with a number instead of one for
    // every pixel.
    int wrong = 0;
    for (LONG j = 0; j < h; j++)
        for (LONG i = 0; i < w; i++) {
            const size_t at = (size_t)j * w + i;
            wrong += part[at] != (i < n ? full[at] : empty[at]);
        }
    EXPECT_EQ(wrong, 0);

    // Cancel while saving and after a missing file, not while loading; pressed while the
    // save is marked failed.
    const LONG cx = p.CancelButtonX, cy = p.CancelButtonY;
    const LONG cw = p.PanelButtonHalfWidth, ch = p.PanelButtonImage.height;
    // The three drawings use the same progress, which leaves the job's state as the only
    // difference between the areas. Loading comes first as the picture of the place without a
    // Cancel button.
    DrawOverlay(ThemeLoading, 0.0);
    const auto none = Area(cx, cy, cw, ch);
    DrawOverlay(ThemeSaving, 0.0);
    const auto saving = Area(cx, cy, cw, ch);
    DrawOverlay(ThemeMissingFile, 0.0);
    const auto missing = Area(cx, cy, cw, ch);
    EXPECT_NE(saving, none);
    EXPECT_EQ(saving, missing);
    g_theme_job.SaveFailed = 1;
    DrawOverlay(ThemeSaving, 0.0);
    EXPECT_NE(Area(cx, cy, cw, ch), saving);
    // The flag is cleared so that it has no part in the drawing below.
    g_theme_job.SaveFailed = 0;
    // ptbox.png at the panel's place: its top rows, above the texts, as blended on black.
    const Image& panel = g_settings.images.PanelImage;
    Fill(kBlack);
    DrawImageRect(panel, g_settings.display, p.PanelX, p.PanelY, 0, 0, 0, 0, BlitCopy, AlphaOpaque);
    const auto alone = Area(p.PanelX, p.PanelY, panel.width, s(5));
    DrawOverlay(ThemeLoading, 0.0);
    EXPECT_EQ(Area(p.PanelX, p.PanelY, panel.width, s(5)), alone);
    // Two black areas would be equal as well, so this makes sure that the panel has left something
    // to compare.
    EXPECT_NE(alone, std::vector<WORD>(alone.size(), kBlack));
}

// Each call of DrawProgressOverlay moves the alpha by one step. From the starting 2 it rises by 6
// while the state is not idle, 2, 8, 14, 20, 26, 32, and then stays at 32. Once the state is idle
// it falls by 8: 24, 16, 8, 0.
TEST_F(ThemePageTest, TheOverlayFadesInWhileAJobRunsAndOutAfter) {
    Open();
    StartThemeOverlay();
    EXPECT_EQ(p.ThemeOverlayAlpha, 2);
    SetThemeText((int)ThemeTextLine::Message, u"Invalid theme, missed file gfx/stbox.png");
    EXPECT_GT(p.ThemeMessageImage.width, 0);
    // A missing file is no longer a running worker, but the state is not idle, so the overlay
    // keeps fading in and its message can be read.
    g_theme_job.ThemeJobState = ThemeMissingFile;
    const BYTE in[] = {8, 14, 20, 26, 32, 32};
    for (BYTE a : in) {
        DrawProgressOverlay();
        EXPECT_EQ(p.ThemeOverlayAlpha, a);
    }
    g_theme_job.ThemeJobState = ThemeIdle;
    const BYTE out[] = {24, 16, 8, 0};
    for (BYTE a : out) {
        // Checked before each drawing, the last one included: the message has to stay while the
        // overlay fades and goes only with the drawing that brings the alpha to 0.
        EXPECT_GT(p.ThemeMessageImage.width, 0);
        DrawProgressOverlay();
        EXPECT_EQ(p.ThemeOverlayAlpha, a);
    }
    EXPECT_EQ(p.ThemeMessageImage.width, 0) << "emptied when the overlay is gone";
    // Idle at 0: nothing is drawn.
    Fill(kRed);
    DrawProgressOverlay();
    EXPECT_EQ(Px(p.PanelX + 5, p.PanelY + 5), kRed);
    // An empty text resets its line.
    SetThemeText((int)ThemeTextLine::Status, u"Saving");
    EXPECT_GT(p.ThemeStatusImage.width, 0);
    SetThemeText((int)ThemeTextLine::Status, u"");
    EXPECT_EQ(p.ThemeStatusImage.width, 0);
}

TEST_F(ThemePageTest, TheButtonsPressAndLoadIsDeafWhileTheBrowserIsAsked) {
    Open();
    const PageUiState& ui = g_settings.ui;
    const LONG lx = p.LoadThemeButtonX + 4, ly = p.LoadThemeButtonY + 4;
    const LONG half = ui.ButtonHalfWidth, bh = p.ThemeButtonImage.height;
    DrawThemePage();
    const auto up = Area(p.LoadThemeButtonX, p.LoadThemeButtonY, half, bh);
    // The flag alone stands for a browser that is still open. It has two effects to tell apart:
    // the pen does not set LoadThemePressed, yet the button is drawn as pressed.
    g_store.BrowserLaunched = 1;
    ThemePagePenDown(lx, ly);
    EXPECT_EQ(p.LoadThemePressed, 0);
    DrawThemePage();
    const auto shown = Area(p.LoadThemeButtonX, p.LoadThemeButtonY, half, bh);
    EXPECT_NE(shown, up) << "shown pressed while the browser is asked";
    // The old value is a marker: a release that made a request would empty it, as the second press
    // below does.
    SetSetting(u"LoadTheme", u"\\Program Files\\Veyra\\old.veyra");
    ThemePagePenUp(lx, ly);
    WCHAR value[MAX_PATH] = {};
    RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LoadTheme", value, MAX_PATH);
    EXPECT_EQ(Str(value), u"\\Program Files\\Veyra\\old.veyra") << "no new request";
    // The same press and release now go through, which shows that the flag was what held them
    // back.
    g_store.BrowserLaunched = 0;
    ThemePagePenDown(lx, ly);
    EXPECT_EQ(p.LoadThemePressed, 1);
    DrawThemePage();
    EXPECT_EQ(Area(p.LoadThemeButtonX, p.LoadThemeButtonY, half, bh), shown);
    ThemePagePenUp(lx, ly);
    RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LoadTheme", value, MAX_PATH);
    EXPECT_EQ(Str(value), u"") << "emptied before the browser is asked";
    EXPECT_EQ(g_store.BrowseRequestOut, RequestTheme);
    EXPECT_EQ(p.LoadThemePressed, 0);

    // Save Theme starts the save with the overlay's two lines.
    g_store.BrowserLaunched = 0;
    ThemePagePenDown(p.SaveThemeButtonX + 4, p.SaveThemeButtonY + 4);
    EXPECT_EQ(p.SaveThemePressed, 1);
    ThemePagePenUp(p.SaveThemeButtonX + 4, p.SaveThemeButtonY + 4);
    // This fixture starts no worker, unlike ThemeEndTest, so the job stays in ThemeSaving for the
    // checks that follow.
    EXPECT_EQ(g_theme_job.ThemeJobState, ThemeSaving);
    EXPECT_GT(p.ThemeStatusImage.width, 0);
    EXPECT_GT(p.ThemeFileImage.width, 0);
    // While it runs the two buttons are deaf; Cancel marks it failed.
    ThemePagePenDown(p.SaveThemeButtonX + 4, p.SaveThemeButtonY + 4);
    EXPECT_EQ(p.SaveThemePressed, 0);
    ThemePagePenDown(p.CancelButtonX + 4, p.CancelButtonY + 4);
    EXPECT_EQ(p.CancelPressed, 1);
    ThemePagePenUp(p.CancelButtonX + 4, p.CancelButtonY + 4);
    // Cancel marks both jobs failed, whichever of them is running.
    EXPECT_EQ(g_theme_job.SaveFailed, 1);
    EXPECT_EQ(g_theme_job.LoadFailed, 1);
}

// The end of the program while a job runs: the workers stopped and joined, a save's part
// and theme.reg removed, a load past its swap followed by the service's restart.
class ThemeEndTest : public ThemePageTest {
  protected:
    fs::path dir;
    // Written by the worker in a hook and polled by the test's thread, hence atomic. It is -1
    // while nothing is held, the milestone's number in Hold and 100 in HoldSave. The members are
    // static because the hooks are plain functions without an object.
    static inline std::atomic<int> held_at{-1};
    // Set by the test before the request that sets the worker going, and only read by Hold.
    static inline int hold_at = -1;
    // Keeps the load worker at the chosen milestone until the load is marked failed, so
    // EndThemeJobs meets it at a known point and has to release it through the flag.
    static void Hold(ThemeMilestone m) {
        if ((int)m != hold_at) return;
        held_at = (int)m;
        while (!g_theme_job.LoadFailed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Lets the first call with a progress of 0 pass, so the save is caught after it has made some
    // progress and not before it has begun.
    static void HoldSave(double progress) {
        if (progress <= 0 || g_theme_job.ThemeJobState != ThemeSaving) return;
        held_at = 100;
        while (!g_theme_job.SaveFailed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void SetUp() override {
        ThemePageTest::SetUp();
        dir = InstallFolder(phone.phone);
        // A static keeps its value from one test to the next, so an earlier hold would end
        // WaitHeld at once.
        held_at = -1;
        ThemeJob& job = g_theme_job;
        // The event pairs come before the workers that use them.
        ASSERT_TRUE(CreateThemeEventPair(&job.SaveStartEvent, &job.SaveQuitEvent));
        ASSERT_TRUE(CreateThemeEventPair(&job.LoadStartEvent, &job.LoadQuitEvent));
        ASSERT_EQ(StartSaveThemeEvent(), 0);
        ASSERT_EQ(StartLoadThemeEvent(), 0);
    }
    bool WaitHeld(int at) {
        return WaitFor([&] { return held_at == at; }, 30000);
    }
};

// The earlier package is there before the save starts, and the end comes while the save is held
// midway. The old file must be unchanged, and neither the part file nor theme.reg may be left
// behind.
TEST_F(ThemeEndTest, AnEndDuringASaveLeavesTheEarlierPackage) {
    std::ofstream(dir / "theme.veyra", std::ios::binary) << "the earlier package";
    g_theme_progress_hook = HoldSave;
    ASSERT_TRUE(RequestThemeSave());
    ASSERT_TRUE(WaitHeld(100));
    EndThemeJobs();
    EXPECT_EQ(g_theme_job.SaveThread, (HANDLE)0) << "joined";
    EXPECT_EQ(Bytes(dir / "theme.veyra"), "the earlier package");
    EXPECT_FALSE(fs::exists(dir / "~theme.veyra.part"));
    EXPECT_FALSE(fs::exists(dir / "theme.reg"));
    EXPECT_FALSE(IsCorvel2Running());
}

TEST_F(ThemeEndTest, AnEndAfterALoadsSwapRestartsTheServiceAndNotBefore) {
    // A package of the installed theme, made by the save job on this thread.
    ThemeJob& job = g_theme_job;
    // The save worker is stopped so that the three save calls below run on this thread, one after
    // the other, with no worker taking the same request.
    StopThemeThread(&job.SaveThread, job.SaveQuitEvent);
    ASSERT_TRUE(RequestThemeSave());
    SaveThemeEvent();
    SaveThemeDone();
    ASSERT_TRUE(fs::exists(dir / "theme.veyra"));
    fs::copy_file(dir / "theme.veyra", dir / "mine.veyra");
    // This is the phone's path of the mine.veyra just copied into dir.
    SetSetting(u"LoadTheme", u"\\Program Files\\Veyra\\mine.veyra");

    hold_at = (int)ThemeMilestone::Staged;
    g_theme_milestone_hook = Hold;
    ASSERT_TRUE(LoadChosenTheme());
    ASSERT_TRUE(WaitHeld(hold_at));
    EndThemeJobs();
    EXPECT_EQ(job.LoadThread, (HANDLE)0);
    EXPECT_FALSE(IsCorvel2Running()) << "a load stopped before its swap changed nothing";

    // The first end has stopped the load worker, so the second load needs an idle state, a new
    // pair of events and a new worker.
    job.ThemeJobState = ThemeIdle;
    held_at = -1;
    ASSERT_TRUE(CreateThemeEventPair(&job.LoadStartEvent, &job.LoadQuitEvent));
    ASSERT_EQ(StartLoadThemeEvent(), 0);
    // This time the worker is held after the swap, when the theme's files have already changed, so
    // the end has to bring the service back.
    hold_at = (int)ThemeMilestone::Swapped;
    ASSERT_TRUE(LoadChosenTheme());
    ASSERT_TRUE(WaitHeld(hold_at));
    EndThemeJobs();
    EXPECT_TRUE(WaitFor([] { return IsCorvel2Running(); }, 20000));
    std::string out;
    TestPhoneCtl(phone.phone, {"processes"}, &out);
    // Counts the service's name in the phone's process list: exactly one means that it was
    // started, and not started twice.
    size_t count = 0;
    for (size_t at = out.find("Corvel2.exe"); at != std::string::npos;
         at = out.find("Corvel2.exe", at + 1))
        count++;
    EXPECT_EQ(count, 1u) << out;
}

} // namespace
