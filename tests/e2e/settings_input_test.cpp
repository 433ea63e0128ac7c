// What a user's touches and keys do in the settings program on the default phone (480 x
// 800, two pixels a design unit), with the suite installed, the browser's stand-in as
// veyrac.exe and the phone's clock frozen: a saved change, quitting without saving, a
// save that fails, and a browse row handing over to the browser and back.
#include "screen_checks.h"
#include "settings_phone.h"
#include "standin_messages.h"
#include "test_screen.h"

#include "protocol/protocol.h"
#include "window/message.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

constexpr int KIND_WALLPAPER = 61;
constexpr int BAR_SAVE = 1, BAR_EXIT = 3;

std::string RegistryDump(TestPhone& p) {
    std::string out;
    TestPhoneCtl(p, {"reg", "dump", "HKCU\\Software\\Kestrin\\Veyra"}, &out);
    return out;
}

int PenDowns(const TestPhone& p) {
    int n = 0;
    for (const std::string& line : SettingsLog(p))
        n += line.rfind("x=", 0) == 0;
    return n;
}

struct SettingsInput {
    SettingsPhone sp;
    TestPhone& p = sp.phone;
    SettingsPlaces places;
    bool ok = sp.ok() && InstallBrowserStandIn(p) && places.Load(p) && Ctl({"clock", "freeze"});
    bool Ctl(const std::vector<std::string>& args) { return TestPhoneCtl(p, args) == 0; }
    // A screen that stays the same above the credit line from one look to the next.
    bool Still(Shot& shot) {
        Shot last;
        return WaitFor(
            [&] {
                if (!TakeShot(p, shot)) return false;
                bool same = last.pixels.size() == shot.pixels.size() &&
                            std::equal(shot.pixels.begin(),
                                       shot.pixels.begin() + (size_t)CreditTop() * shot.width,
                                       last.pixels.begin());
                last = shot;
                return same;
            },
            10000);
    }
    // Steps the clock 50 ms at a time until a step changes nothing above the credit line:
    // a slide or a glide has ended. Each step waits for its frame (the tick draws one).
    bool Settle() {
        Shot before, after;
        if (!Still(before)) return false;
        for (int i = 0; i < 100; i++) {
            const uint32_t frames = ScreenFramesPresented();
            if (!Ctl({"clock", "advance", "50"})) return false;
            WaitFor([&] { return ScreenFramesPresented() > frames; }, 2000);
            if (!Still(after)) return false;
            if (std::equal(after.pixels.begin(),
                           after.pixels.begin() + (size_t)CreditTop() * after.width,
                           before.pixels.begin()))
                return true;
            before = after;
        }
        return false;
    }
    bool Start() {
        if (StartSettings(p) != 0) return false;
        for (int i = 0; i < 100 && !LogHasPrefix(p, "SetAllTimer"); i++)
            if (!Ctl({"clock", "advance", "50"})) return false;
        return LogHasPrefix(p, "SetAllTimer") && Settle();
    }
    // The pen held ms phone milliseconds: the clock moves once the program has the press.
    bool Hold(int x, int y, int ms = 150) {
        const int before = PenDowns(p);
        int status = -1;
        std::thread pen([&] {
            status = TestPhoneCtl(
                p, {"touch", std::to_string(x), std::to_string(y), std::to_string(ms)});
        });
        bool pressed = WaitFor([&] { return PenDowns(p) > before; }, 10000);
        bool advanced = Ctl({"clock", "advance", std::to_string(ms)});
        pen.join();
        return pressed && advanced && status == 0;
    }
    // Quitting takes phone time (the service is polled, the slide runs): the clock steps
    // until the program has ended.
    bool AdvanceUntilEnded() {
        return WaitFor(
            [&] {
                return WaitForEnded(p, SETTINGS_MODULE, 1, 100) ||
                       (Ctl({"clock", "advance", "50"}) && false);
            },
            90000);
    }
    bool Tap(SettingsPlaces::Point at, int ms = 150) { return at.ok() && Hold(at.x, at.y, ms); }
    // The credit line runs below this; the rest of the screen settles.
    int CreditTop() const { return places.height - 13 * places.scale; }
    bool Open(int row) { return places.menu.count(row) && Tap(places.menu[row]) && Settle(); }
    // The page of a setting's row, opened from the menu.
    bool OpenPageOf(const std::string& setting) { return Open(places.Row(setting).first); }
    bool FlipSwitch(const std::string& setting) {
        auto [c, i] = places.Row(setting);
        return Tap(places.Box(c, i, "switch")) && Settle();
    }
    bool FlipBottomCurtain() { return OpenPageOf("BottomCurtain") && FlipSwitch("BottomCurtain"); }
    // A bottom-bar button, then the question's Yes.
    bool AnswerYesTo(int bar) { return Tap(places.bar[bar]) && Settle() && Tap(places.yes); }
};

// A UTF-16 file of plain text as bytes of its ASCII characters.
std::string NarrowFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        if (bytes[i + 1] == 0 && bytes[i] != 0) out += bytes[i];
    return out;
}

TEST(SettingsInput, ASavedChangeRestartsTheSuiteWithIt) {
    SettingsInput si;
    ASSERT_TRUE(si.ok);
    TestPhone& p = si.p;
    ASSERT_TRUE(si.Start());
    ASSERT_TRUE(si.FlipBottomCurtain());
    ASSERT_TRUE(si.AnswerYesTo(BAR_SAVE));
    ASSERT_TRUE(si.AdvanceUntilEnded());
    int lock = -1, service = -1, i = 0;
    for (const JournalPost& j : Journal(p)) {
        if (j.from == SETTINGS_MODULE && j.msg == WM_CLOSE && j.to_class == "Veyra" && lock < 0)
            lock = i;
        if (j.from == SETTINGS_MODULE && j.msg == WM_CLOSE && j.to_class == "Corvel2" &&
            service < 0)
            service = i;
        i++;
    }
    ASSERT_GE(lock, 0);
    ASSERT_GE(service, 0);
    EXPECT_LT(lock, service);
    // The old service had gone before the program ended: a running one is new.
    bool restarted = false;
    for (int i = 0; i < 100 && !restarted; i++) {
        restarted = Running(p, "Corvel2.exe") && Running(p, "veyra.exe");
        if (!restarted) {
            ASSERT_TRUE(si.Ctl({"clock", "advance", "50"}));
        }
    }
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(WindowsOf(p, "VeyraSettings").empty());
    std::string value;
    TestPhoneCtl(p, {"reg", "get", "HKCU\\Software\\Kestrin\\Veyra", "BottomCurtain"}, &value);
    EXPECT_EQ(value.substr(0, value.find('\n')), "binary 00");
    EXPECT_NE(NarrowFile(InstallDir(p) + "/veyra Settings.reg").find("\"BottomCurtain\"=hex:00"),
              std::string::npos);
}

TEST(SettingsInput, TheEndKeyQuitsWithoutSaving) {
    SettingsInput si;
    ASSERT_TRUE(si.ok);
    TestPhone& p = si.p;
    const std::string before = RegistryDump(p);
    ASSERT_TRUE(si.Start());
    ASSERT_TRUE(si.FlipBottomCurtain());
    ASSERT_TRUE(si.Ctl({"key", "end"}));
    EXPECT_TRUE(WaitForPost(p, SETTINGS_MODULE, "Corvel2", WM_RemoveClient, 10000));
    EXPECT_TRUE(si.AdvanceUntilEnded());
    EXPECT_EQ(RegistryDump(p), before);
}

TEST(SettingsInput, ExitAndYesQuitWithoutSaving) {
    SettingsInput si;
    ASSERT_TRUE(si.ok);
    TestPhone& p = si.p;
    const std::string before = RegistryDump(p);
    ASSERT_TRUE(si.Start());
    ASSERT_TRUE(si.FlipBottomCurtain());
    ASSERT_TRUE(si.AnswerYesTo(BAR_EXIT));
    EXPECT_TRUE(si.AdvanceUntilEnded());
    EXPECT_FALSE(Posts(p, SETTINGS_MODULE, "Corvel2", WM_RemoveClient).empty());
    EXPECT_TRUE(Posts(p, SETTINGS_MODULE, "Corvel2", WM_CLOSE).empty());
    EXPECT_EQ(RegistryDump(p), before);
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

TEST(SettingsInput, AWallpaperRowStartsTheBrowserAndTakesItsChoiceBack) {
    SettingsInput si;
    ASSERT_TRUE(si.ok);
    TestPhone& p = si.p;
    ASSERT_TRUE(si.Start());
    const auto [page, row] = si.places.Kind(KIND_WALLPAPER);
    ASSERT_TRUE(si.Open(page));
    ASSERT_TRUE(si.Tap(si.places.Box(page, row, "row")));
    ASSERT_TRUE(WaitFor([&] {
        auto record = BrowserStandInRecord(p);
        return !record.empty() && FlagsOf(p, "VeyraC").foreground;
    }));
    EXPECT_EQ(BrowserStandInRecord(p)[0], "COMMAND \\Program Files\\Veyra\\gfx\\wallpaper.jpg");
    RECT bar{};
    if (HWND h = FindWindowW(u"HHTaskBar", nullptr)) GetWindowRect(h, &bar);
    EXPECT_LT(bar.bottom, 0) << "the task bar stays away";

    Shot before;
    ASSERT_TRUE(si.Still(before));
    ASSERT_TRUE(si.Ctl({"reg", "set", "HKCU\\Software\\Kestrin\\Veyra", "Wallpaper", "sz", ""}));
    ASSERT_TRUE(si.Ctl({"clock", "advance", "100"}));
    ASSERT_TRUE(si.Ctl({"reg", "set", "HKCU\\Software\\Kestrin\\Veyra", "Wallpaper", "sz",
                        "\\My Documents\\My Pictures\\a.GIF"}));
    HWND browser = FindWindowW(u"VeyraC", u"VeyraC");
    ASSERT_NE(browser, 0u);
    PostMessageW(browser, STANDIN_CHOICE, 0, 1);
    EXPECT_TRUE(WaitFor([&] { return FlagsOf(p, "VeyraSettings").foreground; }));
}

} // namespace
