// The lock screen's overlays on a real phone: a caller screen closed with no call left,
// the power-off screen from a long press of the power key, and the volume overlay from
// the volume keys.
#include "lockscreen_shot.h"
#include "protocol/protocol.h"
#include "registry/state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

const char* LOCK = "veyra.exe";
const char* SERVICE = "Corvel2.exe";

int PostsWith(const TestPhone& p, const char* from, const char* to, unsigned msg,
              unsigned long long w) {
    int n = 0;
    for (const JournalPost& j : Posts(p, from, to, msg))
        n += j.w == w;
    return n;
}

int Sends(const TestPhone& p, const char* from, const char* to, unsigned msg) {
    int n = 0;
    for (const JournalPost& j : Journal(p))
        n += j.kind == "send" && j.from == from && j.to_class == to && j.msg == msg;
    return n;
}

theme::DecodedImage Picture(const TestPhone& p, const std::string& name) {
    theme::DecodedImage image;
    std::string error;
    EXPECT_TRUE(theme::read_png(InstallDir(p) + "/gfx/" + name, image, error)) << error;
    return image;
}

// Every pixel of the rows y0..y1 grey: red, green and blue equal within RGB565's steps.
bool GreyRows(const Shot& shot, int y0, int y1) {
    for (int y = y0; y < y1; y++)
        for (int x = 0; x < shot.width; x++) {
            uint16_t v = shot.at(x, y);
            int r = (v >> 11) * 255 / 31, g = ((v >> 5) & 63) * 255 / 63, b = (v & 31) * 255 / 31;
            if (std::max({r, g, b}) - std::min({r, g, b}) > 9) return false;
        }
    return true;
}

struct Overlays {
    LockPhone lock;
    TestPhone& p = lock.phone;
    HWND veyra = 0;

    void Unlocked() {
        ASSERT_TRUE(lock.ok());
        StartServiceWithLockScreen(p);
        ASSERT_TRUE(WaitFor([&] { return (veyra = FindWindowW(u"Veyra", u"Veyra")) != 0; }));
    }
    void Locked() {
        ASSERT_TRUE(lock.ok());
        ASSERT_EQ(StartService(p, {"-show"}), 0);
        ASSERT_TRUE(WaitForPost(p, LOCK, "Corvel2", WM_Locked));
        ASSERT_TRUE(WaitForServiceLine(p, "Locked "));
        veyra = FindWindowW(u"Veyra", u"Veyra");
        ASSERT_NE(veyra, 0u);
    }
    void Ctl(const std::vector<std::string>& args) { ASSERT_EQ(TestPhoneCtl(p, args), 0); }
};

TEST(LockScreenCallOverlays, ACallerScreenEndedWithNoCallLeavesTheLockScreenUp) {
    Overlays o;
    o.Locked();
    ASSERT_FALSE(::testing::Test::HasFailure());
    PostMessageW(o.veyra, WM_RunCaller, 0, 1);
    ASSERT_TRUE(SyncWithVeyra(o.p, 11));
    PostMessageW(o.veyra, WM_EndCaller, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return HasLine(VeyraLog(o.p), "EndCaller: 1 R=0"); }));
    ASSERT_TRUE(SyncWithVeyra(o.p, 12));
    WindowFlags f = FlagsOf(o.p, "Veyra");
    EXPECT_TRUE(f.visible);
    EXPECT_TRUE(f.foreground);
    EXPECT_EQ(PostIndex(o.p, WM_UnhideTaskBar), -1) << "the shell's bars stay hidden";
    EXPECT_EQ(PostIndex(o.p, WM_Unlocked), -1);
}

TEST(LockScreenCallOverlays, AHeldPowerKeyOpensThePowerOffScreen) {
    Overlays o;
    o.Unlocked();
    ASSERT_FALSE(::testing::Test::HasFailure());
    mkdir((o.p.folder + "/fs/Windows").c_str(), 0755);
    std::ofstream(o.p.folder + "/fs/Windows/offnow.exe") << "MZ";
    auto repeats = [&] {
        int n = 0;
        for (const std::string& line : VeyraLog(o.p))
            n += line.rfind("WM_StartRepeatCallerLock", 0) == 0;
        return n;
    };
    auto open = [&](int n) {
        const int before = repeats();
        o.Ctl({"key", "power", "hold", "2500"});
        ASSERT_TRUE(WaitFor([&] { return PostsWith(o.p, LOCK, "Veyra", WM_ShutDown, 0) == n; }))
            << "the second veyra passes -po on";
        ASSERT_TRUE(WaitFor([&] { return PostsWith(o.p, LOCK, "Corvel2", WM_ShutDown, 0) == n; }));
        // The fold-in is over once the lock window is brought forward again.
        ASSERT_TRUE(WaitFor([&] { return repeats() > before; }));
    };
    open(1);
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_EQ(PostIndex(o.p, WM_Unlocked), -1);
    EXPECT_TRUE(FlagsOf(o.p, "Veyra").foreground);
    Shot shot;
    ASSERT_TRUE(TakeShot(o.p, shot));
    EXPECT_TRUE(GreyRows(shot, shot.height * 3 / 8, shot.height * 3 / 4))
        << "grey between the slider and Cancel";

    // Cancel at the bottom, half of buttonG.png.
    theme::DecodedImage cancel = Picture(o.p, "buttonG.png");
    const int scale = shot.width / 240;
    const int cancel_y = shot.height - 47 * scale + cancel.height / 2;
    o.Ctl({"touch", std::to_string(shot.width / 2 - cancel.width / 8), std::to_string(cancel_y)});
    EXPECT_TRUE(WaitFor([&] { return PostsWith(o.p, LOCK, "Corvel2", WM_ShutDown, 1) == 1; }));

    // Left alone it closes after 20 s.
    open(2);
    ASSERT_FALSE(::testing::Test::HasFailure());
    o.Ctl({"clock", "freeze"});
    o.Ctl({"clock", "advance", "20000"});
    // The fold-out paces its frames on the phone's clock.
    EXPECT_TRUE(WaitFor([&] {
        TestPhoneCtl(o.p, {"clock", "advance", "100"});
        return PostsWith(o.p, LOCK, "Corvel2", WM_ShutDown, 1) == 2;
    }));
    o.Ctl({"clock", "run"});

    // The knob to the end: the service is asked synchronously and runs ShutDownEXE.
    RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"ShutDownEXE",
                      u"\\Windows\\offnow.exe");
    open(3);
    ASSERT_FALSE(::testing::Test::HasFailure());
    theme::DecodedImage knob = Picture(o.p, "arrowR.png");
    ASSERT_TRUE(TakeShot(o.p, shot));
    int kx = -1, ky = -1;
    for (int y = 0; y < shot.height / 4 && kx < 0; y++)
        for (int x = 0; x < shot.width / 2 && kx < 0; x++) {
            // One frame: the whole picture is the knob.
            bool shown = true;
            int opaque = 0;
            for (int j = 0; j < knob.height && shown; j++)
                for (int i = 0; i < knob.width && shown; i++) {
                    const uint8_t* px = knob.pixel(i, j);
                    if (px[3] != 255) continue;
                    opaque++;
                    if (x + i >= shot.width || y + j >= shot.height ||
                        shot.at(x + i, y + j) != To565(px))
                        shown = false;
                }
            if (shown && opaque > 0) {
                kx = x;
                ky = y;
            }
        }
    ASSERT_GE(kx, 0) << "the knob at the top";
    const int mid = ky + knob.height / 2;
    o.Ctl({"drag", std::to_string(kx + knob.width / 2), std::to_string(mid),
           std::to_string(shot.width - 4), std::to_string(mid), "600"});
    EXPECT_TRUE(WaitFor([&] { return Sends(o.p, LOCK, "Corvel2", WM_DeviceOff) == 1; }));
    EXPECT_TRUE(WaitFor([&] {
        for (const std::string& line : CtlLines(o.p, {"started"}))
            if (line.find("\\Windows\\offnow.exe") != std::string::npos) return true;
        return false;
    }));
}

TEST(LockScreenCallOverlays, VolumeKeysOpenTheOverlayWhichSetsVolumeAndProfile) {
    Overlays o;
    PresetSetting(u"VolumeControl", 1);
    PresetSetting(u"NoKeyBoardHook", 0);
    PresetDword(u"DelayBootUpMS", 500); // the key hook comes with the boot services
    o.Unlocked();
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_TRUE(WaitForServiceLine(o.p, "Turn on Key Hook "));
    o.Ctl({"key", "volup"});
    ASSERT_TRUE(WaitFor([&] { return PostsWith(o.p, LOCK, "Corvel2", WM_VolumeControl, 1) == 1; }));
    ASSERT_TRUE(WaitFor([&] { return FlagsOf(o.p, "Veyra").foreground; }));
    // The bars at both places: vcbar.png's filled row under each.
    theme::DecodedImage bar = Picture(o.p, "vcbar.png");
    theme::DecodedImage button = Picture(o.p, "vcbutton.png");
    Shot shot;
    const int step = bar.height / 4;
    int top = 0;
    // The lowest step of both bars drawn over the background once the overlay shows (the
    // bars are blended, so their colour is told from the background beside them).
    auto filled_at = [&](const Shot& sh, int bar_x) {
        const int y = top + 14 * step + step / 2;
        return sh.at(bar_x + bar.width / 2, y) != sh.at(bar_x - 6, y);
    };
    EXPECT_TRUE(WaitFor([&] {
        if (!TakeShot(o.p, shot)) return false;
        top = (shot.height - 4 * bar.height - 2 * button.height) / 2;
        const int left = ((shot.width / 2 - bar.width) >> 1) + 10;
        const int right = shot.width / 2 + left - 10;
        return filled_at(shot, left) && filled_at(shot, right);
    })) << "vcbar.png's filled rows at both bars";

    o.Ctl({"sounds", "clear"});
    o.Ctl({"key", "volup"});
    EXPECT_TRUE(WaitFor([&] {
        std::string out;
        TestPhoneCtl(o.p, {"sounds", "volume"}, &out);
        return out.find("wave 0xFFFFFFFF\n") != std::string::npos;
    }));
    EXPECT_TRUE(WaitFor([&] {
        std::string out;
        TestPhoneCtl(o.p, {"sounds"}, &out);
        return out.find(" beep veyra.exe 1 wave ") != std::string::npos;
    }));

    // The Vibrate button under the bars.
    const int text = 14 * (shot.width / 240); // the text size of a fresh phone
    const int vibrate_y = 15 * step + top + text + button.height + button.height / 2;
    o.Ctl({"touch", std::to_string(shot.width / 2), std::to_string(vibrate_y)});
    EXPECT_TRUE(WaitFor([&] {
        DWORD mode = 9;
        RegistryGetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\ShellOverrides", u"Mode",
                         &mode);
        return mode == 1;
    }));
    EXPECT_TRUE(WaitForPost(o.p, SERVICE, "Veyra", WM_CHANGE_SN_PHONERINGER));

    o.Ctl({"clock", "freeze"});
    o.Ctl({"clock", "advance", "3000"});
    EXPECT_TRUE(WaitFor([&] { return PostsWith(o.p, LOCK, "Corvel2", WM_VolumeControl, 0) >= 1; }));
    EXPECT_TRUE(WaitFor([&] { return !FlagsOf(o.p, "Veyra").visible; }));
    EXPECT_TRUE(WaitFor([&] { return FlagsOf(o.p, "DesktopExplorerWindow").foreground; }));
    o.Ctl({"clock", "run"});
}

TEST(LockScreenCallOverlays, InACallTheVolumeKeysMoveTheCarryingDevicesVolume) {
    Overlays o;
    PresetSetting(u"VolumeControl", 1);
    PresetSetting(u"InCallVolumeControl", 1);
    PresetSetting(u"NoKeyBoardHook", 0);
    PresetSetting(u"CallerID", 1);
    PresetDword(u"DelayBootUpMS", 500);
    o.Unlocked();
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_TRUE(WaitForServiceLine(o.p, "Turn on Key Hook "));
    ASSERT_TRUE(WaitForServiceLine(o.p, "TAPI: 0 Handle"));
    o.Ctl({"call", "incoming", "5551234"});
    ASSERT_TRUE(WaitForPost(o.p, SERVICE, "Veyra", WM_RunCaller));
    o.Ctl({"call", "answer"});
    ASSERT_TRUE(WaitFor([&] { return PostsWith(o.p, SERVICE, "Veyra", WM_SetTalking, 1) >= 1; }));
    ASSERT_TRUE(WaitFor([&] { return PostsWith(o.p, SERVICE, "Veyra", WM_EndCaller, 0) >= 1; }));
    // Out of the way for the call; a volume key on the lock screen in front would be its own.
    ASSERT_TRUE(WaitFor([&] { return !FlagsOf(o.p, "Veyra").visible; }));
    auto report = [&] {
        std::string out;
        TestPhoneCtl(o.p, {"sounds", "volume"}, &out);
        return out;
    };
    auto raise = [&](int opens, const char* device) {
        // The service leaves a volume key to the lock screen while that is in front, hidden
        // or not: the key goes once the call's own window has come forward.
        ASSERT_TRUE(WaitFor([&] { return !FlagsOf(o.p, "Veyra").foreground; }));
        o.Ctl({"key", "volup"});
        ASSERT_TRUE(
            WaitFor([&] { return PostsWith(o.p, LOCK, "Corvel2", WM_VolumeControl, 1) == opens; }));
        ASSERT_TRUE(WaitFor([&] { return report().find("phone open 1\n") != std::string::npos; }))
            << report();
        ASSERT_TRUE(WaitFor([&] { return FlagsOf(o.p, "Veyra").foreground; }));
        o.Ctl({"key", "volup"});
        const std::string want = std::string(device) + " volume 0xCCCC gain 0xCCCC\n";
        EXPECT_TRUE(WaitFor([&] { return report().find(want) != std::string::npos; })) << report();
        // Closed 3 s after the last key, with the phone device.
        EXPECT_TRUE(
            WaitFor([&] { return PostsWith(o.p, LOCK, "Corvel2", WM_VolumeControl, 0) == opens; }));
        EXPECT_TRUE(WaitFor([&] { return report().find("phone open 0\n") != std::string::npos; }));
    };
    raise(1, "handset");
    ASSERT_FALSE(::testing::Test::HasFailure());
    o.Ctl({"sounds", "hook", "speaker"});
    raise(2, "speaker");
}

} // namespace
