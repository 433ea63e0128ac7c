// What a user's touches and keys do in the settings program on the default phone, with
// the suite installed, the browser's stand-in as veyrac.exe and the phone's clock frozen:
// a saved change reaching the lock screen, quitting without saving, a save that fails,
// the browse rows handing over to the browser and back, and the menu's special rows.
#include "lockscreen_shot.h"
#include "settings_input_phone.h"
#include "standin_messages.h"

#include "protocol/protocol.h"
#include "window/message.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int KIND_WALLPAPER = 61, KIND_LOCK_SOUND = 63, KIND_WEB_LINK = 98, KIND_DONATE = 99;
constexpr int LANGUAGE_ROW = 10, ABOUT_ROW = 13;
constexpr const char* SETTINGS_KEY = "HKCU\\Software\\Kestrin\\Veyra";

bool Near(uint16_t a, uint16_t b, int tolerance) {
    auto far = [&](int shift, int mask) {
        return std::abs(((a >> shift) & mask) - ((b >> shift) & mask)) > tolerance;
    };
    return !far(11, 31) && !far(5, 63) && !far(0, 31);
}

// The pixels of a region that differ between two screenshots.
int Changed(const Shot& a, const Shot& b, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, a.height); y++)
        for (int x = std::max(left, 0); x < std::min(right, a.width); x++)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

int Brightness(const Shot& s, int left, int top, int right, int bottom) {
    int sum = 0;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++) {
            const uint16_t c = s.at(x, y);
            sum += (c >> 11) + ((c >> 5) & 63) / 2 + (c & 31);
        }
    return sum;
}

TEST(SettingsInput, ASavedChangeReachesTheLockScreen) {
    SettingsInput si;
    ASSERT_TRUE(si.ok);
    TestPhone& p = si.p;
    const SettingsPlaces& at = si.places;
    const std::string gfx = InstallDir(p) + "/gfx/";
    ASSERT_TRUE(si.Start());
    ASSERT_TRUE(si.OpenPageOf("BottomCurtain"));
    Shot page;
    ASSERT_TRUE(si.Still(page));
    ASSERT_TRUE(si.FlipSwitch("BottomCurtain"));

    // The switch shows its right half: off.
    auto [c, i] = at.Row("BottomCurtain");
    theme::DecodedImage onoff, button;
    std::string error;
    ASSERT_TRUE(theme::read_png(gfx + "stonoff.png", onoff, error)) << error;
    ASSERT_TRUE(theme::read_png(gfx + "stbutton.png", button, error)) << error;
    Shot shot;
    ASSERT_TRUE(si.Still(shot));
    PictureCheck off;
    off.png = gfx + "stonoff.png";
    off.x = at.width - onoff.width / 2 - at.side_margin;
    off.y = at.DrawnTop(c, i) + (at.row_height - onoff.height) / 2;
    off.source_x = onoff.width / 2;
    off.width = onoff.width / 2;
    off.clear = false;
    EXPECT_EQ(CheckPicture(shot, off), "");

    // Save asks: the page dimmed behind the question, its buttons at their places.
    ASSERT_TRUE(si.Tap(at.bar.at(BAR_SAVE)));
    ASSERT_TRUE(si.Settle());
    ASSERT_TRUE(si.Still(shot));
    const int row_top = at.DrawnTop(c, 0);
    EXPECT_LT(Brightness(shot, 0, row_top, at.width, row_top + at.row_height),
              Brightness(page, 0, row_top, at.width, row_top + at.row_height));
    const int button_width = button.width / 3;
    for (SettingsPlaces::Point centre : {at.yes, at.no}) {
        PictureCheck b;
        b.png = gfx + "stbutton.png";
        b.x = centre.x - (button_width - 1) / 2;
        b.y = at.confirm_y;
        b.width = 8 * at.scale; // its left edge: the text lies in the middle
        b.clear = false;
        EXPECT_EQ(CheckPicture(shot, b), "") << centre.x;
    }

    ASSERT_TRUE(si.Tap(at.yes));
    ASSERT_TRUE(si.AdvanceUntilEnded());
    int lock = -1, service = -1, n = 0;
    for (const JournalPost& j : Journal(p)) {
        if (j.from == SETTINGS_MODULE && j.msg == WM_CLOSE && j.to_class == "Veyra" && lock < 0)
            lock = n;
        if (j.from == SETTINGS_MODULE && j.msg == WM_CLOSE && j.to_class == "Corvel2" &&
            service < 0)
            service = n;
        n++;
    }
    ASSERT_GE(lock, 0);
    ASSERT_GE(service, 0);
    EXPECT_LT(lock, service);
    EXPECT_TRUE(WindowsOf(p, "VeyraSettings").empty());
    EXPECT_EQ(SettingsRegistryValue(p, "BottomCurtain"), "binary 00");
    EXPECT_NE(NarrowFile(InstallDir(p) + "/veyra Settings.reg").find("\"BottomCurtain\"=hex:00"),
              std::string::npos);

    // The old service had gone before the program ended: running ones are new.
    EXPECT_TRUE(AdvanceClockUntil(
        si.p, [&] { return Running(p, "Corvel2.exe") && Running(p, "veyra.exe"); }, 20000));

    // Closed and started again to show the lock screen, the suite draws the band above the
    // slider's track (the lock screen's bottom bar starts 60 design pixels above the
    // bottom) with the wallpaper's own pixels: no curtain darkens them.
    PostMessageW(FindWindowW(u"Veyra", u"Veyra"), WM_CLOSE, 0, 0);
    PostMessageW(FindWindowW(u"Corvel2", nullptr), WM_CLOSE, 0, 0);
    ASSERT_TRUE(AdvanceClockUntil(
        si.p, [&] { return !Running(p, "Corvel2.exe") && !Running(p, "veyra.exe"); }, 20000));
    ASSERT_EQ(StartService(p, {"-show"}), 0);
    theme::DecodedImage wallpaper;
    ASSERT_TRUE(theme::read_jpeg(gfx + "wallpaper.jpg", wallpaper, error)) << error;
    const int left = (at.width - wallpaper.width) / 2, top = (at.height - wallpaper.height) / 2;
    const int band = at.height - 60 * at.scale;
    auto uncovered = [&](const Shot& s) {
        for (int y = band + 1; y < band + 5 * at.scale; y++)
            for (int x = 2; x < 15 * at.scale; x++)
                if (!Near(s.at(x, y), To565(wallpaper.pixel(x - left, y - top)), 2)) return false;
        return true;
    };
    EXPECT_TRUE(AdvanceClockUntil(
        si.p, [&] { return TakeShot(p, shot) && uncovered(shot); }, 20000));
}

TEST(SettingsInput, TheEndKeyQuitsWithoutSaving) {
    SettingsInput si;
    ASSERT_TRUE(si.ok);
    TestPhone& p = si.p;
    const std::string before = SettingsRegistryDump(p);
    ASSERT_TRUE(si.Start());
    ASSERT_TRUE(si.FlipBottomCurtain());
    ASSERT_TRUE(si.Ctl({"key", "end"}));
    EXPECT_TRUE(WaitForPost(p, SETTINGS_MODULE, "Corvel2", WM_RemoveClient, 10000));
    EXPECT_TRUE(si.AdvanceUntilEnded());
    EXPECT_EQ(SettingsRegistryDump(p), before);
}

TEST(SettingsInput, ExitAndYesQuitWithoutSaving) {
    SettingsInput si;
    ASSERT_TRUE(si.ok);
    TestPhone& p = si.p;
    const std::string before = SettingsRegistryDump(p);
    ASSERT_TRUE(si.Start());
    ASSERT_TRUE(si.FlipBottomCurtain());
    ASSERT_TRUE(si.AnswerYesTo(BAR_EXIT));
    EXPECT_TRUE(si.AdvanceUntilEnded());
    EXPECT_FALSE(Posts(p, SETTINGS_MODULE, "Corvel2", WM_RemoveClient).empty());
    EXPECT_TRUE(Posts(p, SETTINGS_MODULE, "Corvel2", WM_CLOSE).empty());
    EXPECT_EQ(SettingsRegistryDump(p), before);
}

TEST(SettingsInput, ASaveThatFailsKeepsThePage) {
    SettingsInput si;
    ASSERT_TRUE(si.ok);
    TestPhone& p = si.p;
    ASSERT_TRUE(si.Start());
    ASSERT_TRUE(si.FlipBottomCurtain());
    ASSERT_TRUE(si.Ctl({"reg", "fail-writes", "on"}));
    ASSERT_TRUE(si.AnswerYesTo(BAR_SAVE));
    std::string box;
    ASSERT_TRUE(WaitForMessageBox(p, &box));
    EXPECT_NE(box.find("Cannot save the settings."), std::string::npos) << box;
    ASSERT_TRUE(si.Ctl({"msgbox", "answer", box.substr(0, box.find_first_of(" \t")), "ok"}));
    ASSERT_TRUE(si.Ctl({"reg", "fail-writes", "off"}));
    EXPECT_TRUE(si.Settle());
    EXPECT_TRUE(WaitFor([&] { return FlagsOf(p, "VeyraSettings").foreground; }));
    EXPECT_TRUE(Posts(p, SETTINGS_MODULE, "Veyra", WM_CLOSE).empty());
    EXPECT_TRUE(Posts(p, SETTINGS_MODULE, "Corvel2", WM_CLOSE).empty());
}

// The browser writes its answer (empty first, then the path a moment later) and hands the
// settings window the front.
void HandBack(SettingsInput& si, const std::string& name, const std::string& path) {
    ASSERT_TRUE(si.Ctl({"reg", "set", SETTINGS_KEY, name, "sz", ""}));
    ASSERT_TRUE(si.Ctl({"clock", "advance", "100"}));
    ASSERT_TRUE(si.Ctl({"reg", "set", SETTINGS_KEY, name, "sz", path}));
    HWND browser = FindWindowW(u"VeyraC", u"VeyraC");
    ASSERT_NE(browser, 0u);
    PostMessageW(browser, STANDIN_CHOICE, 0, 1);
    ASSERT_TRUE(WaitFor([&] { return FlagsOf(si.p, "VeyraSettings").foreground; }));
    ASSERT_TRUE(si.Settle());
}

TEST(SettingsInput, AWallpaperRowStartsTheBrowserAndTakesItsChoiceBack) {
    SettingsInput si;
    ASSERT_TRUE(si.ok);
    TestPhone& p = si.p;
    const SettingsPlaces& at = si.places;
    const auto [page, row] = at.Kind(KIND_WALLPAPER);
    ASSERT_TRUE(si.Start());
    ASSERT_TRUE(si.Open(page));
    Shot before;
    ASSERT_TRUE(si.Still(before));
    ASSERT_TRUE(si.Tap(at.Box(page, row, "row")));
    ASSERT_TRUE(WaitFor([&] {
        auto record = BrowserStandInRecord(p);
        return !record.empty() && FlagsOf(p, "VeyraC").foreground;
    }));
    EXPECT_EQ(BrowserStandInRecord(p)[0], "COMMAND \\Program Files\\Veyra\\gfx\\wallpaper.jpg");
    RECT bar{};
    if (HWND h = FindWindowW(u"HHTaskBar", nullptr)) GetWindowRect(h, &bar);
    EXPECT_LT(bar.bottom, 0) << "the task bar stays away";

    HandBack(si, "Wallpaper", "\\My Documents\\My Pictures\\a.GIF");
    Shot after;
    ASSERT_TRUE(si.Still(after));
    // The row's second line shows the new path; its first line stays as it was.
    const int first = at.DrawnTop(page, row), second = first + at.row_height;
    // Left of the scroll bar, which fades on its own after the press.
    const int right = at.width - 5 * at.scale;
    EXPECT_TRUE(SameRegion(before, after, 0, first, right, second));
    EXPECT_GT(Changed(before, after, 0, second, at.width, second + at.row_height), 20);
    // The two GIF rows lose their veil.
    for (const char* gif : {"GifSpeed", "GifEndless"}) {
        SCOPED_TRACE(gif);
        const auto [gif_page, item] = at.Row(gif);
        ASSERT_EQ(gif_page, page);
        const int y = at.DrawnTop(page, item);
        EXPECT_GT(Changed(before, after, 0, y, at.width, y + at.row_height),
                  at.width * at.row_height / 4);
    }
}

TEST(SettingsInput, TheLockSoundRowAsksTheRunningBrowserAndForgetsTheSound) {
    SettingsInput si;
    ASSERT_TRUE(si.ok);
    TestPhone& p = si.p;
    const SettingsPlaces& at = si.places;
    ASSERT_TRUE(si.Ctl({"reg", "set", SETTINGS_KEY, "LockSound", "sz", ""}));
    ASSERT_TRUE(si.Start());
    // The browser already runs, behind the settings window.
    ASSERT_EQ(TestPhoneCtl(p, {"start", "\\Program Files\\Veyra\\VeyraC.exe"}), 0);
    ASSERT_TRUE(WaitFor([&] { return FlagsOf(p, "VeyraC").foreground; }));
    PostMessageW(FindWindowW(u"VeyraC", u"VeyraC"), STANDIN_CHOICE, 0, 1);
    ASSERT_TRUE(WaitFor([&] { return FlagsOf(p, "VeyraSettings").foreground; }));

    const auto [page, row] = at.Kind(KIND_LOCK_SOUND);
    ASSERT_TRUE(si.Open(page));
    const int top = at.DrawnTop(page, row);
    Shot off, shot;
    ASSERT_TRUE(si.Still(off));
    ASSERT_TRUE(si.Tap(at.Box(page, row, "row")));
    ASSERT_TRUE(WaitFor([&] {
        auto r = BrowserStandInRecord(p);
        return std::find(r.begin(), r.end(), "WM_BrowseMode 0x2 0x0") != r.end() &&
               FlagsOf(p, "VeyraC").foreground;
    }));
    // Handed back, the row shows On; the switch stayed off until then.
    HandBack(si, "LockSound", "\\Windows\\Alarm1.wav");
    ASSERT_TRUE(si.Still(shot));
    EXPECT_GT(Changed(off, shot, 0, top, at.width, top + at.row_height), 20) << "On";

    // Tapped again: the sound is forgotten and the row shows Off as before.
    ASSERT_TRUE(si.Tap(at.Box(page, row, "row")));
    ASSERT_TRUE(si.Settle());
    EXPECT_EQ(SettingsRegistryValue(p, "LockSound"), "sz \"\\0\"") << "the empty text";
    ASSERT_TRUE(si.Still(shot));
    EXPECT_TRUE(SameRegion(off, shot, 0, top, at.width - 5 * at.scale, top + at.row_height));
}

TEST(SettingsInput, AMissingLanguagePackIsReported) {
    SettingsInput si;
    ASSERT_TRUE(si.ok);
    TestPhone& p = si.p;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(InstallDir(p)))
        if (entry.path().filename() == "VeyraLanguagePack.zip")
            std::filesystem::remove(entry.path(), ec);
    ASSERT_TRUE(si.Start());
    ASSERT_TRUE(si.ScrollMenuToEnd());
    ASSERT_TRUE(si.Tap(si.places.menu_end[LANGUAGE_ROW]));
    std::string box;
    ASSERT_TRUE(WaitForMessageBox(p, &box));
    EXPECT_NE(box.find("Language Pack (VeyraLanguagePack.zip) does not exist. Please reinstall "
                       "Veyra."),
              std::string::npos)
        << box;
}

TEST(SettingsInput, TheAboutPageOpensTheProductSiteAndTheDonationPage) {
    SettingsInput si;
    ASSERT_TRUE(si.ok);
    TestPhone& p = si.p;
    const SettingsPlaces& at = si.places;
    ASSERT_TRUE(si.Start());
    ASSERT_TRUE(si.OpenFromMenuEnd(ABOUT_ROW));
    auto started = [&] {
        std::string out;
        TestPhoneCtl(p, {"started"}, &out);
        return out;
    };
    ASSERT_TRUE(si.Tap(at.Box(ABOUT_ROW, at.Item(ABOUT_ROW, KIND_WEB_LINK), "link")));
    EXPECT_TRUE(WaitFor([&] {
        return started().find("http://www.kestrin.example/veyra\t") != std::string::npos;
    })) << started();
    ASSERT_TRUE(si.Tap(at.Box(ABOUT_ROW, at.Item(ABOUT_ROW, KIND_DONATE), "donate")));
    EXPECT_TRUE(WaitFor([&] {
        return started().find("http://www.kestrin.example/veyra/donate\t") != std::string::npos;
    })) << started();
}

} // namespace
