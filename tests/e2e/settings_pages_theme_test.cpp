// The Theme page on the real programs: a theme saved with its overlay, the End key during
// a second save leaving the first package, a package loaded through the browser's
// stand-in that restarts the suite on it, and a package missing a picture refused.
#include "image_read.h"
#include "settings_pages_phone.h"
#include "test_pictures.h"

#include "kernel/handle.h"
#include "kernel/sync.h"
#include "test_files.h"

#include <map>

using namespace pages;
namespace fs = std::filesystem;

namespace {

constexpr uint16_t RECOLOURED = 0xF81F;

// The page's places from its pictures, as its loader puts them.
struct ThemeLayout {
    int button_x = 0, half = 0, button_h = 0, save_y = 0, load_y = 0;
    int panel_x = 0, panel_y = 0, panel_h = 0, bar_x = 0, bar_y = 0;
    int cancel_half = 0, cancel_h = 0;
    std::string error;
    explicit ThemeLayout(const PagesPhone& pp) {
        theme::DecodedImage button, panel, bar, cancel;
        if (!theme::read_png(pp.Gfx("buttonG.png"), button, error) ||
            !theme::read_png(pp.Gfx("ptbox.png"), panel, error) ||
            !theme::read_png(pp.Gfx("tbaroff.png"), bar, error) ||
            !theme::read_png(pp.Gfx("ptbuttonL.png"), cancel, error))
            return;
        half = button.width / 2;
        button_h = button.height;
        button_x = (W - half) / 2;
        save_y = ROW + ROW / 2;
        load_y = ROW + save_y + ROW / 2;
        panel_x = (W - panel.width) / 2;
        panel_y = (H - panel.height) / 2;
        panel_h = panel.height;
        bar_x = (W - bar.width) / 2;
        bar_y = panel_y + 60 + ROW / 2;
        cancel_half = cancel.width / 2;
        cancel_h = cancel.height;
    }
    Point Save() const { return {button_x + half / 2, save_y + button_h / 2}; }
    Point Load() const { return {button_x + half / 2, load_y + button_h / 2}; }
};

std::string ProbeEnv(const TestPhone& p, const std::string& module) {
    return "VEYRA_DEVICE='" + p.folder + "' VEYRA_MODULE='\\Program Files\\Veyra\\" + module + "' ";
}

int Shell(const std::string& cmd, std::string* out = nullptr) {
    return RunShellCommand(cmd + " 2>&1", out);
}

std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).generic_string()] = FileBytes(e);
    return out;
}

// The picture's left edge (its first columns, clear of any text drawn over it).
std::string EdgeShown(PagesPhone& pp, const Shot& shot, const std::string& png, int x, int y,
                      int source_x = 0, int height = 0) {
    return pp.Shows(shot, png, x, y, source_x, 0, 12, height);
}

// The named lock a theme job takes before it writes, held by the test.
struct SwapLock {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, THEME_SWAP_MUTEX);
    bool held = false;
    bool Take() { return mutex && (held = WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0); }
    void Release() {
        if (held) ReleaseMutex(mutex);
        held = false;
    }
    ~SwapLock() {
        Release();
        if (mutex) CloseHandle(mutex);
    }
};

// The panel over the dimmed page (its texts, bar and button drawn over part of it).
bool PanelShown(PagesPhone& pp, const Shot& shot, const ThemeLayout& at) {
    return BlendedShare(shot, pp.Gfx("ptbox.png"), at.panel_x, at.panel_y) > 0.6;
}

bool OpenThemePage(PagesPhone& pp) {
    return pp.Open(CATEGORY_THEME) && LogHasPrefix(pp.p, "Pressed ");
}

// A package of this phone's theme made while its background was recoloured; the phone's
// own background put back afterwards. It lies at "\My Documents\<name>".
std::string MakeRecolouredPackage(PagesPhone& pp, const std::string& name) {
    const fs::path dir = InstallDir(pp.p);
    const std::string original = FileBytes(dir / "gfx/stbg.png");
    EXPECT_TRUE(WritePhonePicture(pp.p, "\\Program Files\\Veyra\\gfx\\stbg.png",
                                  SolidTestPicture(W, H, RECOLOURED), PictureFormat::Png));
    const std::string recoloured = FileBytes(dir / "gfx/stbg.png");
    std::string out;
    EXPECT_EQ(Shell(ProbeEnv(pp.p, "settings_probe.exe") + "'" + TestBinDir() +
                        "/settings_probe' theme save",
                    &out),
              0)
        << out;
    std::ofstream(dir / "gfx/stbg.png", std::ios::binary) << original;
    fs::create_directories(pp.p.folder + "/fs/My Documents");
    fs::rename(dir / "theme.veyra", pp.p.folder + "/fs/My Documents/" + name);
    return recoloured;
}

// A copy of a package without one entry, written by Python's zipfile.
void DropEntry(const fs::path& from, const fs::path& to, const std::string& entry) {
    const fs::path script = from.parent_path() / "drop.py";
    std::ofstream(script) << R"PY(
import sys, zipfile
src, dst, drop = sys.argv[1:4]
zin = zipfile.ZipFile(src)
with zipfile.ZipFile(dst, 'w', zipfile.ZIP_DEFLATED) as zout:
    for info in zin.infolist():
        if info.filename != drop:
            zout.writestr(info.filename, zin.read(info.filename))
)PY";
    ASSERT_EQ(Shell("/usr/bin/python3 '" + script.string() + "' '" + from.string() + "' '" +
                    to.string() + "' '" + entry + "'"),
              0);
}

bool SameRows(const Shot& a, const Shot& b, int top, int bottom) {
    for (int y = top; y < bottom; y++)
        for (int x = 0; x < a.width; x++)
            if (a.at(x, y) != b.at(x, y)) return false;
    return a.width == b.width;
}

int RecolouredPixels(const Shot& shot) {
    return (int)std::count(shot.pixels.begin(), shot.pixels.end(), RECOLOURED);
}

// Load Theme pressed: the browser's stand-in asked (started or brought back) for packages.
bool AskBrowserForTheme(PagesPhone& pp, const ThemeLayout& at, size_t record_lines) {
    const Point load = at.Load();
    return pp.Hold(load.x, load.y) &&
           WaitFor([&] { return BrowserStandInRecord(pp.p).size() > record_lines; }) &&
           WaitFor([&] { return FlagsOf(pp.p, "VeyraC").foreground; });
}

// The chosen package written where the browser writes it, and the browser's hand-back.
bool ChoosePackage(PagesPhone& pp, const std::string& phone_path) {
    if (!pp.Ctl({"reg", "set", SETTINGS_KEY_PATH, "LoadTheme", "sz", phone_path})) return false;
    HWND browser = FindWindowW(u"VeyraC", u"VeyraC");
    return browser && PostMessageW(browser, STANDIN_CHOICE, 1, 1) &&
           WaitFor([&] { return FlagsOf(pp.p, "VeyraSettings").foreground; });
}

} // namespace

TEST(SettingsThemePage, ASavedThemeIsAWholePackageAndTheEndKeyKeepsIt) {
    PagesPhone pp;
    ASSERT_TRUE(pp.ok);
    TestPhone& p = pp.p;
    ThemeLayout at(pp);
    ASSERT_EQ(at.error, "");
    const fs::path dir = InstallDir(p);
    ASSERT_TRUE(pp.Start());
    ASSERT_TRUE(OpenThemePage(pp));
    Shot page;
    ASSERT_TRUE(pp.Still(page));
    EXPECT_EQ(EdgeShown(pp, page, "buttonG.png", at.button_x, at.save_y), "");
    EXPECT_EQ(EdgeShown(pp, page, "buttonG.png", at.button_x, at.load_y), "");

    // The test holds the theme's swap lock, so the save waits for it while the overlay
    // comes up (the job itself takes no phone time and would be over at once).
    SwapLock lock;
    ASSERT_TRUE(lock.Take());
    const Point save = at.Save();
    ASSERT_TRUE(pp.Hold(save.x, save.y));
    // The overlay fades in over the page, dimmed around it.
    Shot shot;
    ASSERT_TRUE(pp.StepUntil([&] { return pp.Still(shot) && PanelShown(pp, shot, at); }, 12));
    int r0, g0, b0, r1, g1, b1;
    Rgb(page.at(W / 2, H - 100), r0, g0, b0);
    Rgb(shot.at(W / 2, H - 100), r1, g1, b1);
    EXPECT_LT(r1 + g1 + b1, r0 + g0 + b0) << "the page dimmed";
    // Let go, the save runs; the frame after its end shows the bar full.
    lock.Release();
    ASSERT_TRUE(pp.StepUntil([&] {
        return LogHasPrefix(p, "Theme saved") && pp.Still(shot) &&
               pp.Shows(shot, "tbaron.png", at.bar_x, at.bar_y) == "";
    }));
    EXPECT_TRUE(fs::exists(dir / "theme.veyra"));
    EXPECT_FALSE(fs::exists(dir / "theme.reg"));
    EXPECT_FALSE(fs::exists(dir / "~theme.veyra.part"));
    std::string list;
    EXPECT_EQ(Shell(ProbeEnv(p, "zip_probe.exe") + "'" + TestBinDir() +
                        "/zip_probe' list '\\Program Files\\Veyra\\theme.veyra'",
                    &list),
              0)
        << list;
    EXPECT_NE(list.find("gfx/stbox.png"), std::string::npos) << list;
    // The overlay fades out, and the page takes the pen again.
    ASSERT_TRUE(pp.Settle());
    const std::string first = FileBytes(dir / "theme.veyra");

    // The End key during a second save (held at the lock) ends the program at once; the
    // lock goes once the save has given up on it.
    ASSERT_TRUE(lock.Take());
    const int starts = LogCount(p, "Start: SaveThemeEvent");
    ASSERT_TRUE(pp.Hold(save.x, save.y));
    ASSERT_TRUE(WaitFor([&] { return LogCount(p, "Start: SaveThemeEvent") > starts; }));
    ASSERT_TRUE(pp.Ctl({"key", "end"}));
    ASSERT_TRUE(pp.AdvanceUntil([&] { return LogHasPrefix(p, "Theme not saved: busy"); }));
    lock.Release();
    // Its last line written and its window gone, the program has done all it does.
    ASSERT_TRUE(pp.AdvanceUntil(
        [&] { return LogHasPrefix(p, "quit") && WindowsOf(p, "VeyraSettings").empty(); }));
    EXPECT_EQ(FileBytes(dir / "theme.veyra"), first);
    EXPECT_FALSE(fs::exists(dir / "theme.reg"));
    EXPECT_FALSE(fs::exists(dir / "~theme.veyra.part"));
}

TEST(SettingsThemePage, APackageChosenInTheBrowserBecomesTheTheme) {
    PagesPhone pp;
    ASSERT_TRUE(pp.ok);
    TestPhone& p = pp.p;
    ThemeLayout at(pp);
    ASSERT_EQ(at.error, "");
    const fs::path dir = InstallDir(p), docs = p.folder + "/fs/My Documents";
    const std::string recoloured = MakeRecolouredPackage(pp, "t.veyra");
    DropEntry(docs / "t.veyra", docs / "bad.veyra", "gfx/stbox.png");

    ASSERT_TRUE(pp.Start());
    Shot shot;
    ASSERT_TRUE(pp.Still(shot));
    EXPECT_EQ(RecolouredPixels(shot), 0);
    ASSERT_TRUE(OpenThemePage(pp));
    ASSERT_TRUE(AskBrowserForTheme(pp, at, 0));
    EXPECT_EQ(BrowserStandInRecord(p)[0], "COMMAND \\Program Files\\Veyra\\*.veyra");

    const size_t closes = Posts(p, SETTINGS_MODULE, "Corvel2", WM_CLOSE).size();
    ASSERT_TRUE(ChoosePackage(pp, "\\My Documents\\t.veyra"));
    ASSERT_TRUE(pp.AdvanceUntilEnded());
    EXPECT_FALSE(Posts(p, SETTINGS_MODULE, "Veyra", WM_CLOSE).empty());
    EXPECT_GT(Posts(p, SETTINGS_MODULE, "Corvel2", WM_CLOSE).size(), closes);
    EXPECT_TRUE(pp.StepUntil([&] { return Running(p, "Corvel2.exe"); }));
    EXPECT_EQ(FileBytes(dir / "gfx/stbg.png"), recoloured);

    ASSERT_TRUE(pp.Start());
    ASSERT_TRUE(pp.Still(shot));
    EXPECT_GT(RecolouredPixels(shot), W * H / 20) << "the new background";

    // A package without a picture the suite needs: refused, the theme as it was.
    const auto gfx_loaded = Tree(dir / "gfx");
    ASSERT_TRUE(OpenThemePage(pp));
    Shot page;
    ASSERT_TRUE(pp.Still(page));
    ASSERT_TRUE(AskBrowserForTheme(pp, at, BrowserStandInRecord(p).size()));
    ASSERT_TRUE(ChoosePackage(pp, "\\My Documents\\bad.veyra"));
    ASSERT_TRUE(pp.StepUntil([&] { return LogHasPrefix(p, "Theme loaded 1"); }));
    EXPECT_TRUE(LogHasPrefix(p, "Theme refused: gfx/stbox.png"));
    ASSERT_TRUE(pp.Settle());
    ASSERT_TRUE(pp.Still(shot));
    EXPECT_NE(pp.Shows(shot, "tbaroff.png", at.bar_x, at.bar_y), "") << "no bar";
    const int cancel_x = (W - at.cancel_half) / 2;
    int cancel_y = -1;
    for (int y = at.panel_y; y + at.cancel_h <= at.panel_y + at.panel_h && cancel_y < 0; y++)
        if (EdgeShown(pp, shot, "ptbuttonL.png", cancel_x + 12, y, 12, at.cancel_h) == "")
            cancel_y = y;
    ASSERT_GE(cancel_y, 0) << "the Cancel button";
    ASSERT_TRUE(pp.Hold(cancel_x + at.cancel_half / 2, cancel_y + at.cancel_h / 2));
    // The overlay fades out in four frames, the page as it was before the load.
    int steps = -1;
    EXPECT_TRUE(pp.StepUntil(
        [&] {
            steps++;
            return pp.Still(shot) && SameRows(shot, page, at.panel_y, at.panel_y + at.panel_h);
        },
        12));
    EXPECT_LE(steps, 5);
    EXPECT_EQ(Tree(dir / "gfx"), gfx_loaded);
}
