// Unlocking the real lock screen with the pen: a drag of the knob to the end unlocks, a
// short drag springs back.
#include "lockscreen_shot.h"
#include "registry/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

struct UnlockPhone {
    LockPhone lock;
    TestPhone& p = lock.phone;
    theme::DecodedImage picture;
    Knob knob;
    Shot rest;
    int scale = 1; // the design is 240 pixels wide

    explicit UnlockPhone(const std::function<void()>& before_start = nullptr) {
        EXPECT_TRUE(lock.ok());
        if (before_start) before_start();
        std::string error;
        EXPECT_TRUE(theme::read_png(InstallDir(p) + "/gfx/arrows.png", picture, error)) << error;
        EXPECT_EQ(StartService(p, {"-show"}), 0);
        EXPECT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_Locked, 10000));
        // The knob fades in: wait until the whole of it shows at one place in two shots in
        // a row (the label's highlight and the credit line move on their own).
        Knob last;
        EXPECT_TRUE(WaitFor(
            [&] {
                if (!TakeShot(p, rest)) return false;
                Knob found = FindKnob(rest, picture);
                bool same = found.x >= 0 && found.x == last.x && found.y == last.y;
                last = found;
                if (same) knob = found;
                return same;
            },
            20000));
        scale = rest.width / 240;
    }
    int MidY() const { return knob.y + knob.height / 2; }
    int EndX() const { return knob.x + 152 * scale; } // the knob's left edge at the far end
};

TEST(LockScreenUnlock, DraggingTheKnobToTheEndUnlocks) {
    UnlockPhone u;
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_NE(LastLockTime(), 0) << "the lock time recorded";
    mkdir((u.p.folder + "/fs/Windows").c_str(), 0755);
    std::ofstream(u.p.folder + "/fs/Windows/unlock.wav") << "RIFF";
    HKEY key = 0;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, KEY_ALL_ACCESS, &key),
        ERROR_SUCCESS);
    const char16_t sound[] = u"\\Windows\\unlock.wav";
    RegSetValueExW(key, u"UnlockSound", 0, REG_SZ, (const BYTE*)sound, sizeof sound);
    RegCloseKey(key);
    const int from = u.knob.x + u.knob.width / 2;
    const int to = u.EndX() + u.knob.width / 2 + u.knob.width / 2;
    ASSERT_EQ(TestPhoneCtl(u.p, {"drag", std::to_string(from), std::to_string(u.MidY()),
                                 std::to_string(to), std::to_string(u.MidY())}),
              0);
    EXPECT_TRUE(WaitFor([&] { return PostIndex(u.p, WM_Unlocked) >= 0; }));
    EXPECT_TRUE(WaitFor([&] { return !FlagsOf(u.p, "Veyra").visible; }));
    EXPECT_EQ(LastLockTime(), 0);
    EXPECT_TRUE(WaitFor([&] {
        std::string out;
        TestPhoneCtl(u.p, {"sounds"}, &out);
        return out.find(" play veyra.exe \"\\Windows\\unlock.wav\" async nodefault") !=
               std::string::npos;
    }));
}

TEST(LockScreenUnlock, AShortDragSpringsBack) {
    UnlockPhone u;
    ASSERT_FALSE(::testing::Test::HasFailure());
    const int from = u.knob.x + u.knob.width / 2;
    ASSERT_EQ(TestPhoneCtl(u.p, {"drag", std::to_string(from), std::to_string(u.MidY()),
                                 std::to_string(from + 60), std::to_string(u.MidY())}),
              0);
    // Once the spring back is over the knob is where it was, in two screenshots in a row
    // (the label's sweep may go on around it, so the rest of the screen is not compared).
    Shot shot;
    int shown = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!TakeShot(u.p, shot)) return false;
            shown = KnobShown(shot, u.picture, u.knob.x, u.knob.y) ? shown + 1 : 0;
            return shown >= 2;
        },
        10000));
    EXPECT_LT(PostIndex(u.p, WM_Unlocked), 0);
    EXPECT_TRUE(FlagsOf(u.p, "Veyra").visible);
}

} // namespace

namespace {

std::vector<BYTE> SavedPassword() {
    HKEY key = 0;
    std::vector<BYTE> v(64);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return {};
    DWORD type = 0, size = 64;
    if (RegQueryValueExW(key, u"SavedPassword", nullptr, &type, v.data(), &size) != ERROR_SUCCESS)
        size = 0;
    RegCloseKey(key);
    v.resize(size);
    return v;
}

// Where the pad's digit keys are: the grid of pwkey.png cells centred at the bottom.
struct PadKeys {
    int kw = 0, kh = 0, left = 0, bottom_row = 0;
    std::pair<int, int> Digit(int d) const {
        static const int cells[10] = {1, 9, 10, 11, 6, 7, 8, 3, 4, 5};
        int cell = cells[d];
        return {left + (cell % 3) * kw + kw / 2, bottom_row - (cell / 3) * kh + kh / 2};
    }
};

TEST(LockScreenUnlock, ThePasswordPadAsksAndAcceptsTheRightPin) {
    LockPhone lock;
    ASSERT_TRUE(lock.ok());
    TestPhone& p = lock.phone;
    PresetSetting(u"PasswordLock", 1);
    {
        HKEY key = 0;
        ASSERT_EQ(
            RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
        RegSetValueExW(key, u"SavedPassword", 0, REG_BINARY, (const BYTE*)"1234", 4);
        RegCloseKey(key);
    }
    theme::DecodedImage arrows, pwkey;
    std::string error;
    ASSERT_TRUE(theme::read_png(InstallDir(p) + "/gfx/arrows.png", arrows, error)) << error;
    ASSERT_TRUE(theme::read_png(InstallDir(p) + "/gfx/pwkey.png", pwkey, error)) << error;
    ASSERT_EQ(StartService(p, {"-show"}), 0);
    ASSERT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_Locked, 10000));
    Shot shot;
    Knob knob;
    ASSERT_TRUE(WaitFor([&] {
        if (!TakeShot(p, shot)) return false;
        knob = FindKnob(shot, arrows);
        return knob.x >= 0;
    }));
    const int scale = shot.width / 240, y = knob.y + knob.height / 2;
    auto drag = [&] {
        return TestPhoneCtl(p,
                            {"drag", std::to_string(knob.x + knob.width / 2), std::to_string(y),
                             std::to_string(knob.x + 152 * scale + knob.width), std::to_string(y)});
    };
    ASSERT_EQ(drag(), 0);
    ASSERT_TRUE(WaitFor([&] { return HasLine(VeyraLog(p), "PW Keys loading gfx"); }));
    EXPECT_LT(PostIndex(p, WM_Unlocked), 0) << "the pad asks first";
    PadKeys keys{pwkey.width, pwkey.height, (shot.width - 3 * pwkey.width) / 2,
                 shot.height - pwkey.height};
    auto enter = [&](const char* pin) {
        for (const char* c = pin; *c; c++) {
            auto [kx, ky] = keys.Digit(*c - '0');
            ASSERT_EQ(TestPhoneCtl(p, {"touch", std::to_string(kx), std::to_string(ky)}), 0);
        }
    };
    enter("1235");
    // The band under the status bar is tinted red.
    EXPECT_TRUE(WaitFor([&] {
        if (!TakeShot(p, shot)) return false;
        uint16_t c = shot.at(shot.width / 2, 16 * scale + 1);
        int r = (c >> 11) * 255 / 31, g = ((c >> 5) & 63) * 255 / 63, b = (c & 31) * 255 / 31;
        return r > g + 40 && r > b + 40;
    }));
    EXPECT_LT(PostIndex(p, WM_Unlocked), 0);
    enter("1234");
    ASSERT_TRUE(WaitFor([&] { return PostIndex(p, WM_Unlocked) >= 0; }));
    EXPECT_TRUE(WaitFor([&] { return !FlagsOf(p, "Veyra").visible; }));
    std::vector<BYTE> stored = SavedPassword();
    ASSERT_EQ(stored.size(), 49u) << "the plain digits replaced by a record";
    EXPECT_EQ(stored[0], 1);
}

} // namespace

namespace {

bool JournalLine(const TestPhone& p, const std::string& part) {
    std::ifstream in(p.folder + "/run/journal.log");
    std::string line;
    while (std::getline(in, line))
        if (line.find(part) != std::string::npos) return true;
    return false;
}

void SetText(LPCWSTR name, const std::u16string& text) {
    HKEY key = 0;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, KEY_ALL_ACCESS, &key),
        ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)text.c_str(),
                   (DWORD)((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

void DragToTheEnd(UnlockPhone& u) {
    ASSERT_EQ(TestPhoneCtl(u.p, {"drag", std::to_string(u.knob.x + u.knob.width / 2),
                                 std::to_string(u.MidY()), std::to_string(u.EndX() + u.knob.width),
                                 std::to_string(u.MidY())}),
              0);
}

// Turns the password lock on with the four-digit password, slides the knob to the end and
// waits for the pad; keys then lies on the pad's keys.
void OpenPasswordPad(UnlockPhone& u, const char* password, PadKeys& keys) {
    HKEY key = 0;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, KEY_ALL_ACCESS, &key),
        ERROR_SUCCESS);
    BYTE on = 1;
    RegSetValueExW(key, u"PasswordLock", 0, REG_BINARY, &on, 1);
    RegSetValueExW(key, u"SavedPassword", 0, REG_BINARY, (const BYTE*)password, 4);
    RegCloseKey(key);
    theme::DecodedImage pwkey;
    std::string error;
    ASSERT_TRUE(theme::read_png(InstallDir(u.p) + "/gfx/pwkey.png", pwkey, error)) << error;
    DragToTheEnd(u);
    ASSERT_TRUE(WaitFor([&] { return HasLine(VeyraLog(u.p), "PW Keys loading gfx"); }));
    keys = PadKeys{pwkey.width, pwkey.height, (u.rest.width - 3 * pwkey.width) / 2,
                   u.rest.height - pwkey.height};
}

TEST(LockScreenUnlock, TheUnlockProgramStarts) {
    UnlockPhone u;
    ASSERT_FALSE(::testing::Test::HasFailure());
    mkdir((u.p.folder + "/fs/Windows").c_str(), 0755);
    std::ofstream(u.p.folder + "/fs/Windows/after.exe") << "MZ";
    SetText(u"UnlockRunEXE", u"\\Windows\\after.exe");
    DragToTheEnd(u);
    ASSERT_TRUE(WaitFor([&] { return PostIndex(u.p, WM_Unlocked) >= 0; }));
    EXPECT_TRUE(WaitFor([&] {
        for (const std::string& line : CtlLines(u.p, {"started"}))
            if (line.find("\\Windows\\after.exe") != std::string::npos) return true;
        return false;
    }));
}

TEST(LockScreenUnlock, ASlideToTheSmsRemovesItsNotification) {
    UnlockPhone u;
    ASSERT_FALSE(::testing::Test::HasFailure());
    const char* key = "HKLM\\System\\State\\Shell\\Notifications\\"
                      "{A877D65B-239C-47a7-9304-0D347F580408}\\7";
    ASSERT_EQ(TestPhoneCtl(u.p, {"reg", "set", key, "Marker", "dword", "1"}), 0);
    ASSERT_EQ(TestPhoneCtl(u.p, {"state", "set", "sms", "1"}), 0);
    // The SMS icon is what appears above the bottom bar.
    Shot shot;
    int x0 = shot.width, y0 = 0, x1 = -1, y1 = 0;
    ASSERT_TRUE(WaitFor([&] {
        if (!TakeShot(u.p, shot)) return false;
        x0 = shot.width, x1 = -1;
        for (int y = u.knob.y - 40 * u.scale; y < u.knob.y - 4; y++)
            for (int x = 0; x < shot.width; x++)
                if (shot.at(x, y) != u.rest.at(x, y)) {
                    if (x1 < 0) y0 = y;
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y1 = y;
                }
        return x1 >= 0 && y1 - y0 >= 10 * u.scale;
    }));
    ASSERT_EQ(TestPhoneCtl(u.p, {"touch", std::to_string((x0 + x1) / 2),
                                 std::to_string((y0 + y1) / 2), "100"}),
              0);
    ASSERT_TRUE(WaitFor([&] { return HasLine(VeyraLog(u.p), "UnreadAction 2"); }));
    DragToTheEnd(u);
    ASSERT_TRUE(WaitFor([&] { return PostIndex(u.p, WM_Unlocked) >= 0; }));
    EXPECT_TRUE(WaitFor([&] {
        return JournalLine(u.p, "shnotify remove {A877D65B-239C-47A7-9304-0D347F580408} 7");
    }));
}

} // namespace

namespace {

// The log lines a PIN entry leaves while the pad shows (the time in front cut off).
std::vector<std::string> PadLogFor(const char* pin) {
    UnlockPhone u;
    EXPECT_FALSE(::testing::Test::HasFailure());
    PadKeys keys;
    OpenPasswordPad(u, "5555", keys);
    if (::testing::Test::HasFailure()) return {};
    size_t from = VeyraLog(u.p).size();
    for (const char* c = pin; *c; c++) {
        auto [kx, ky] = keys.Digit(*c - '0');
        EXPECT_EQ(TestPhoneCtl(u.p, {"touch", std::to_string(kx), std::to_string(ky)}), 0);
    }
    EXPECT_TRUE(WaitFor([&] { return HasLine(VeyraLog(u.p), "PW Pressed 3"); }));
    std::vector<std::string> lines = VeyraLog(u.p);
    std::vector<std::string> pad(lines.begin() + (long)from, lines.end());
    // Input messages show no key, place or character; the pad's own lines (compared by the
    // caller) must not depend on the digits. Timer and redraw lines come as the clock runs.
    std::vector<std::string> kept;
    for (const std::string& line : pad) {
        if (line.rfind("Message:0x20", 0) == 0 || line.rfind("Message:0x10", 0) == 0) {
            EXPECT_NE(line.find("(pad)"), std::string::npos) << line;
        }
        if (line.rfind("PW ", 0) == 0 || line.rfind("CheckReleasedButton", 0) == 0)
            kept.push_back(line);
    }
    return kept;
}

TEST(LockScreenUnlock, ThePadLogsNothingOfThePin) {
    std::vector<std::string> a = PadLogFor("1111"), b = PadLogFor("9876");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

} // namespace

namespace {

int CountPosts(const TestPhone& p, const std::string& to_class, unsigned msg,
               unsigned long long w) {
    int n = 0;
    for (const JournalPost& j : Journal(p))
        n += j.kind == "post" && j.from == "veyra.exe" && j.to_class == to_class && j.msg == msg &&
             j.w == w;
    return n;
}

LRESULT CALLBACK PhoneProgramProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

TEST(LockScreenUnlock, TheEmergencyDialerCallsListedNumbersOnly) {
    UnlockPhone u;
    ASSERT_FALSE(::testing::Test::HasFailure());
    PadKeys pad;
    OpenPasswordPad(u, "5555", pad);
    ASSERT_FALSE(::testing::Test::HasFailure());
    auto touch = [&](std::pair<int, int> at) {
        ASSERT_EQ(TestPhoneCtl(u.p, {"touch", std::to_string(at.first), std::to_string(at.second)}),
                  0);
    };
    // Emergency is the pad's bottom-left key.
    touch({pad.left + pad.kw / 2, pad.bottom_row + pad.kh / 2});
    ASSERT_TRUE(WaitFor([&] { return CountPosts(u.p, "Corvel2", WM_EmergencyPad, 1) == 1; }));
    // The dialer's grid stands higher, above its buttons.
    PadKeys dialer = pad;
    dialer.bottom_row -= 60 * u.scale;
    auto dial = [&](const char* number) {
        for (const char* c = number; *c; c++)
            touch(dialer.Digit(*c - '0'));
    };
    auto send = [&](const char* name) { ASSERT_EQ(TestPhoneCtl(u.p, {"key", name}), 0); };
    dial("99");
    send("talk");
    EXPECT_EQ(CountPosts(u.p, "Corvel2", WM_DialNumber, 0), 0) << "99 is not listed";
    // Keys come in order behind the touches: the check's log line says the Call was seen.
    ASSERT_TRUE(WaitFor([&] { return HasLine(VeyraLog(u.p), "Validate EC 0"); }));
    EXPECT_EQ(CountPosts(u.p, "Corvel2", WM_DialNumber, 0), 0) << "99 is not listed";
    EXPECT_EQ(CountPosts(u.p, "Corvel2", WM_PlayDtmf, '9'), 2);
    send("end"); // back to the pad, and in again with an empty number
    ASSERT_TRUE(WaitFor([&] { return CountPosts(u.p, "Corvel2", WM_EmergencyPad, 0) == 1; }));
    touch({pad.left + pad.kw / 2, pad.bottom_row + pad.kh / 2});
    ASSERT_TRUE(WaitFor([&] { return CountPosts(u.p, "Corvel2", WM_EmergencyPad, 1) == 2; }));
    dial("112");
    send("talk");
    ASSERT_TRUE(WaitFor([&] { return CountPosts(u.p, "Corvel2", WM_DialNumber, 0) == 1; }));
    WCHAR number[16] = {};
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, size = sizeof number;
    RegQueryValueExW(key, u"DialNumber", nullptr, &type, (BYTE*)number, &size);
    RegCloseKey(key);
    EXPECT_EQ(std::u16string(number), u"112");
    // The service reports the call; a key then goes to the phone program as a tone.
    WNDCLASSW wc{};
    wc.lpfnWndProc = PhoneProgramProc;
    wc.lpszClassName = u"MSCprog";
    RegisterClassW(&wc);
    HWND phone = CreateWindowExW(0, u"MSCprog", u"Phone", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    ASSERT_NE(phone, 0u);
    HWND veyra = FindWindowW(u"Veyra", u"Veyra");
    // The service's own reports of the call come first, so that they cannot follow the
    // ones posted here; the phone program's call window steps in front meanwhile, and the
    // lock screen takes the front back.
    ASSERT_TRUE(WaitForPost(u.p, "Corvel2.exe", "Veyra", WM_CallDialing));
    ASSERT_TRUE(WaitForPost(u.p, "Corvel2.exe", "Veyra", WM_CallConnection));
    ASSERT_TRUE(SyncWithVeyra(u.p, 7));
    PostMessageW(veyra, WM_CallDialing, 0, 0);
    PostMessageW(veyra, WM_CallConnection, 0, 0);
    ASSERT_TRUE(SyncWithVeyra(u.p, 2));
    ASSERT_TRUE(WaitFor([&] { return FlagsOf(u.p, "Veyra").foreground; }));
    touch(dialer.Digit(5));
    EXPECT_TRUE(WaitFor([&] { return CountPosts(u.p, "MSCprog", WM_APP + 3, '5') == 1; }));
    send("end");
    EXPECT_TRUE(WaitFor([&] { return CountPosts(u.p, "Corvel2", WM_DialNumber, 1) == 1; }));
    PostMessageW(veyra, WM_CallDisconnected, 0, 0);
    ASSERT_TRUE(SyncWithVeyra(u.p, 3));
    send("end");
    EXPECT_TRUE(WaitFor([&] { return CountPosts(u.p, "Corvel2", WM_EmergencyPad, 0) == 2; }));
    DestroyWindow(phone);
}

} // namespace

namespace {

TEST(LockScreenUnlock, FiveWrongEntriesMakeTheRightOneWait) {
    // The display stays on through the wait, so the pad stays.
    UnlockPhone u([] { PresetSetting(u"OffLCD", 0); });
    ASSERT_FALSE(::testing::Test::HasFailure());
    PadKeys keys;
    OpenPasswordPad(u, "1234", keys);
    ASSERT_FALSE(::testing::Test::HasFailure());
    int pressed = 0; // "PW Pressed" lines so far
    auto count_pressed = [&] {
        int n = 0;
        for (const std::string& line : VeyraLog(u.p))
            n += line.rfind("PW Pressed", 0) == 0;
        return n;
    };
    auto enter = [&](const char* pin, int fills) {
        for (const char* c = pin; *c; c++) {
            auto [kx, ky] = keys.Digit(*c - '0');
            ASSERT_EQ(TestPhoneCtl(u.p, {"touch", std::to_string(kx), std::to_string(ky)}), 0);
        }
        // The positions filled say so.
        ASSERT_TRUE(WaitFor([&] { return count_pressed() == pressed + fills; }));
        pressed += fills;
    };
    for (int i = 0; i < 5; i++)
        enter("9999", 4);
    enter("1234", 0); // the wait: the digits fill nothing
    ASSERT_TRUE(WaitFor([&] {
        int released = 0;
        for (const std::string& line : VeyraLog(u.p))
            released += line == "PW Released";
        return released == 24;
    }));
    EXPECT_LT(PostIndex(u.p, WM_Unlocked), 0);
    ASSERT_EQ(TestPhoneCtl(u.p, {"clock", "advance", "30000"}), 0);
    enter("1234", 4);
    EXPECT_TRUE(WaitFor([&] { return PostIndex(u.p, WM_Unlocked) >= 0; }));
}

} // namespace
