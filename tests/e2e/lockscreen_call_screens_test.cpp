// The caller screens on a real phone with the phone program running: a locked call
// answered by the slider and the lock screen back after it, and the busy-SMS offer after an
// ignored call.
#include "lockscreen_shot.h"
#include "protocol/protocol.h"
#include "registry/state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* LOCK = "veyra.exe";
const char* SERVICE = "Corvel2.exe";

theme::DecodedImage Picture(const TestPhone& p, const std::string& name) {
    theme::DecodedImage image;
    std::string error;
    EXPECT_TRUE(theme::read_png(InstallDir(p) + "/gfx/" + name, image, error)) << error;
    return image;
}

bool PostedWith(const TestPhone& p, const char* from, const char* to, unsigned msg,
                unsigned long long w, long long l) {
    for (const JournalPost& j : Posts(p, from, to, msg))
        if (j.w == w && (l < 0 || j.l == l)) return true;
    return false;
}

// The bottom bar as the lock screen lays it out on a 480 × 800 phone at 192 dpi.
struct Bar {
    int s = 2;
    int track_x = 0, track_y = 0, knob_start = 0, knob_end = 0, knob_y = 0;
    Bar(const theme::DecodedImage& track, const theme::DecodedImage& knob) {
        const int bottom = 800 - 60 * s;
        track_y = bottom + (60 * s - track.height) / 2;
        track_x = (480 - track.width) / 2;
        knob_start = 240 - 100 * s;
        knob_end = knob_start + 152 * s;
        knob_y = track_y + (track.height - knob.height) / 2;
    }
};

struct CallScreens {
    LockPhone lock;
    TestPhone& p = lock.phone;
    HWND veyra = 0;

    void Start(bool locked) {
        ASSERT_TRUE(lock.ok());
        PresetSetting(u"CallerID", 1);
        PresetSetting(u"InCallLock", 0);
        ASSERT_EQ(TestPhoneCtl(p, {"contact", "add", "Ann Example", "5551234"}), 0);
        if (locked) {
            ASSERT_EQ(StartService(p, {"-show"}), 0);
            ASSERT_TRUE(WaitForPost(p, LOCK, "Corvel2", WM_Locked));
            ASSERT_TRUE(WaitForServiceLine(p, "Locked "));
        } else {
            StartServiceWithLockScreen(p);
        }
        ASSERT_TRUE(WaitForServiceLine(p, "TAPI: 0 Handle"));
        veyra = FindWindowW(u"Veyra", u"Veyra");
        ASSERT_NE(veyra, 0u);
    }
    void Ctl(const std::vector<std::string>& args) { ASSERT_EQ(TestPhoneCtl(p, args), 0); }
    void Tap(int x, int y) { Ctl({"touch", std::to_string(x), std::to_string(y)}); }
};

TEST(LockScreenCallScreens, ALockedCallAnsweredBySlidingComesBackToTheLockScreen) {
    CallScreens c;
    PresetSetting(u"Slide2Answer", 1);
    PresetSetting(u"PasswordLock", 1);
    PresetDword(u"PasswordTime", 0);
    c.Start(true);
    ASSERT_FALSE(::testing::Test::HasFailure());
    HKEY key = 0;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, KEY_ALL_ACCESS, &key),
        ERROR_SUCCESS);
    RegSetValueExW(key, u"SavedPassword", 0, REG_BINARY, (const BYTE*)"2468", 4);
    RegCloseKey(key);
    const LONGLONG locked_at = LastLockTime();
    ASSERT_GT(locked_at, 0);

    c.Ctl({"call", "incoming", "5551234"});
    ASSERT_TRUE(WaitFor([&] { return !Posts(c.p, SERVICE, "Veyra", WM_RunCaller).empty(); }));
    EXPECT_EQ(Posts(c.p, SERVICE, "Veyra", WM_RunCaller).front().l, 1);
    // The fallback picture in the middle of the screen, the answer knob on the track.
    theme::DecodedImage nopic = Picture(c.p, "nopic.png");
    PictureCheck check;
    check.png = InstallDir(c.p) + "/gfx/nopic.png";
    check.x = (480 - nopic.width) / 2;
    check.y = (800 - nopic.height) / 2;
    check.clear = false;
    Shot shot;
    std::string why;
    EXPECT_TRUE(WaitFor([&] {
        return TakeShot(c.p, shot) && (why = CheckPicture(shot, check)).empty();
    })) << why;

    Bar bar(Picture(c.p, "sliden.png"), Picture(c.p, "arrows.png"));
    const int knob_w = Picture(c.p, "arrows.png").width / 2;
    const int mid = bar.knob_y + 20;
    c.Ctl({"drag", std::to_string(bar.knob_start + knob_w / 2), std::to_string(mid),
           std::to_string(bar.knob_end + knob_w), std::to_string(mid), "600"});
    ASSERT_TRUE(WaitFor([&] { return PostedWith(c.p, LOCK, "Corvel2", WM_PhoneKey, 0x70, -1); }));
    EXPECT_TRUE(WaitFor([&] {
        for (const std::string& line : CtlLines(c.p, {"call", "list"}))
            if (line.find("connected") != std::string::npos) return true;
        return false;
    }));
    EXPECT_TRUE(WaitFor([&] { return !FlagsOf(c.p, "Veyra").visible; }))
        << "out of the way while the call goes on";

    c.Ctl({"call", "hangup"});
    EXPECT_TRUE(WaitFor([&] { return FlagsOf(c.p, "Veyra").foreground; }))
        << "back by itself when the call is over";
    EXPECT_EQ(LastLockTime(), locked_at) << "still the same lock";
    // The next slide asks for the password (a slide during the return transition may
    // not take: the knob is tried again).
    bool pad = false;
    for (int tries = 0; tries < 5 && !pad; tries++) {
        c.Ctl({"drag", std::to_string(bar.knob_start + knob_w / 2), std::to_string(mid),
               std::to_string(bar.knob_end + knob_w), std::to_string(mid), "600"});
        pad = WaitFor([&] { return HasLine(VeyraLog(c.p), "PW Keys loading gfx"); }, 3000);
    }
    EXPECT_TRUE(pad);
    EXPECT_LT(PostIndex(c.p, WM_Unlocked), 0);
}

// The busy-SMS offer's places (the ignore button, the box and its buttons) and a call rung
// and ignored.
struct BusySms : CallScreens {
    theme::DecodedImage buttons, box, pt;
    int ignore_x = 0, ignore_y = 0, box_x = 0, box_y = 0, send_x = 0, cancel_x = 0, buttons_y = 0;
    int calls = 0;
    Shot reference; // the screen without the box

    void Begin(bool locked) {
        PresetSetting(u"SendBusySMS", 1);
        PresetSetting(u"OffLCD", 120); // no display-off while the clock is stepped
        Start(locked);
        buttons = Picture(p, "buttons.png");
        box = Picture(p, "ptbox.png");
        pt = Picture(p, "ptbutton.png");
        Bar bar(Picture(p, "sliden.png"), Picture(p, "arrows.png"));
        ignore_x = 480 - bar.track_x - buttons.width / 8;
        ignore_y = bar.track_y + buttons.height / 2;
        box_x = (480 - box.width) / 2;
        box_y = (800 - box.height) / 2;
        const int gap = (box.width - pt.width) / 3;
        send_x = box_x + gap + pt.width / 4;
        cancel_x = send_x + pt.width / 2 + gap;
        buttons_y = box_y + box.height - pt.height - 6 * bar.s + pt.height / 2;
    }
    // ptbox.png is a tinted glass: the box shows as the screen changed under it, in a band
    // below its question and above its buttons.
    bool Changed(const Shot& shot) const {
        int n = 0, total = 0;
        for (int y = box_y + box.height / 2; y < box_y + box.height / 2 + 20; y++)
            for (int x = box_x + 40; x < box_x + box.width - 40; x++, total++)
                n += shot.at(x, y) != reference.at(x, y);
        return n * 10 > total * 9;
    }
    bool Shown() {
        Shot shot;
        return TakeShot(p, shot) && Changed(shot);
    }
    bool Gone() {
        Shot shot;
        return TakeShot(p, shot) && !Changed(shot);
    }
    int Lines(const std::string& text) {
        int n = 0;
        for (const std::string& line : VeyraLog(p))
            n += line == text;
        return n;
    }
    void RingAndIgnore(const char* number, bool withheld) {
        std::vector<std::string> args = {"call", "incoming", number};
        if (withheld) args.push_back("--withheld");
        Ctl(args);
        calls++;
        ASSERT_TRUE(
            WaitFor([&] { return (int)Posts(p, SERVICE, "Veyra", WM_RunCaller).size() == calls; }));
        // The fold-in runs inside the message: a later mark is taken after it.
        ASSERT_TRUE(WaitFor([&] { return Lines("AwakeCallerID") == calls; }));
        ASSERT_TRUE(SyncWithVeyra(p, 30 + calls));
        Tap(ignore_x, ignore_y);
        ASSERT_TRUE(WaitFor([&] {
            int n = 0;
            for (const JournalPost& j : Posts(p, LOCK, "Corvel2", WM_PhoneKey))
                n += j.w == 0x71;
            return n == calls;
        }));
        ASSERT_TRUE(
            WaitFor([&] { return (int)Posts(p, SERVICE, "Veyra", WM_EndCaller).size() == calls; }));
    }
};

TEST(LockScreenCallScreens, AnIgnoredKnownCallerIsOfferedTheBusySmsOverTheLockScreen) {
    BusySms c;
    c.Begin(true);
    ASSERT_FALSE(::testing::Test::HasFailure());
    // A withheld caller gets no offer.
    int returns = c.Lines("FadeInStart 1");
    c.RingAndIgnore("5550000", true);
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_TRUE(WaitFor([&] { return HasLine(VeyraLog(c.p), "EndCaller: 1 R=0"); }));
    ASSERT_TRUE(WaitFor([&] { return c.Lines("FadeInStart 1") == returns + 1; }));
    ASSERT_TRUE(SyncWithVeyra(c.p, 20));
    ASSERT_TRUE(TakeShot(c.p, c.reference));

    // The known caller: the prompt over the lock screen; Cancel closes it.
    c.RingAndIgnore("5551234", false);
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_TRUE(WaitFor([&] { return c.Lines("EndCaller: 1 R=1") == 1; }));
    EXPECT_TRUE(WaitFor([&] { return c.Shown(); })) << "ptbox.png over the lock screen";
    // A press beside Send released inside it sends nothing.
    c.Ctl({"drag", std::to_string(c.box_x + 4), std::to_string(c.buttons_y),
           std::to_string(c.send_x), std::to_string(c.buttons_y), "200"});
    ASSERT_TRUE(SyncWithVeyra(c.p, 21));
    EXPECT_TRUE(c.Shown()) << "the prompt stays";
    c.Tap(c.cancel_x, c.buttons_y);
    EXPECT_TRUE(WaitFor([&] { return c.Gone(); })) << "Cancel closes it";

    // A second time, twelve seconds without an answer close it.
    returns = c.Lines("FadeInStart 1");
    c.RingAndIgnore("5551234", false);
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_TRUE(WaitFor([&] { return c.Lines("EndCaller: 1 R=1") == 2; }));
    // The return transition paces its frames on the phone's clock: it is over first.
    ASSERT_TRUE(WaitFor([&] { return c.Lines("FadeInStart 1") == returns + 1; }));
    ASSERT_TRUE(SyncWithVeyra(c.p, 22));
    EXPECT_TRUE(WaitFor([&] { return c.Shown(); }));
    c.Ctl({"clock", "freeze"});
    c.Ctl({"clock", "advance", "12000"});
    // The box fades out a frame at a time.
    EXPECT_TRUE(WaitFor([&] {
        TestPhoneCtl(c.p, {"clock", "advance", "100"});
        return c.Gone();
    }));
    c.Ctl({"clock", "run"});
}

TEST(LockScreenCallScreens, UnlockedTheOfferComesOverTheApplicationInFront) {
    BusySms c;
    c.Begin(false);
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_TRUE(TakeShot(c.p, c.reference));
    c.RingAndIgnore("5551234", false);
    ASSERT_FALSE(::testing::Test::HasFailure());
    // The offer waits 1500 ms of the phone's clock: held until the desktop is in front.
    c.Ctl({"clock", "freeze"});
    ASSERT_TRUE(WaitFor([&] { return c.Lines("EndCaller: 0 R=1") == 1; }));
    ASSERT_TRUE(WaitFor([&] { return !FlagsOf(c.p, "Veyra").visible; }));
    // The shell puts the desktop in front again once the caller screen is gone (the phone
    // leaves that to it).
    SetForegroundWindow(FindWindowW(u"DesktopExplorerWindow", nullptr));
    ASSERT_TRUE(WaitFor([&] { return FlagsOf(c.p, "DesktopExplorerWindow").foreground; }));
    c.Ctl({"clock", "advance", "1500"});
    EXPECT_TRUE(WaitFor([&] { return HasLine(VeyraLog(c.p), "Pt loading gfx"); }));
    c.Ctl({"clock", "run"});
    EXPECT_TRUE(WaitFor([&] { return FlagsOf(c.p, "Veyra").foreground; }));
    EXPECT_TRUE(WaitFor([&] { return c.Shown(); })) << "the box over the dimmed desktop";
    c.Tap(c.send_x, c.buttons_y);
    EXPECT_TRUE(WaitFor([&] { return FlagsOf(c.p, "DesktopExplorerWindow").foreground; }))
        << "Send closes it";
    EXPECT_TRUE(WaitFor([&] { return !FlagsOf(c.p, "Veyra").visible; }));
}

TEST(LockScreenCallScreens, ADialledCallShowsTheDialingScreenUntilItConnects) {
    CallScreens c;
    PresetSetting(u"DialedID", 1);
    c.Start(false);
    ASSERT_FALSE(::testing::Test::HasFailure());
    Bar bar(Picture(c.p, "sliden.png"), Picture(c.p, "arrows.png"));
    theme::DecodedImage button = Picture(c.p, "buttonD.png");
    PictureCheck check;
    check.png = InstallDir(c.p) + "/gfx/buttonD.png";
    check.x = bar.track_x;
    check.y = bar.track_y;
    check.width = button.width / 2;
    check.clear = false;
    std::string why;
    auto button_shown = [&] {
        Shot shot;
        return TakeShot(c.p, shot) && (why = CheckPicture(shot, check)).empty();
    };
    auto dialing_posts = [&] {
        int n = 0;
        for (const JournalPost& j : Posts(c.p, SERVICE, "Veyra", WM_RunCaller))
            n += j.l == 4;
        return n;
    };

    c.Ctl({"call", "dial", "5551234", "--outcome", "connect", "--after", "2000"});
    ASSERT_TRUE(WaitFor([&] { return dialing_posts() == 1; }));
    EXPECT_TRUE(WaitFor(button_shown)) << why;
    EXPECT_TRUE(WaitFor([&] { return PostedWith(c.p, SERVICE, "Veyra", WM_EndCaller, 0, 0); }))
        << "the connect ends the dialing screen";
    EXPECT_TRUE(WaitFor([&] { return !FlagsOf(c.p, "Veyra").visible; }));
    c.Ctl({"call", "hangup"});
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& line : CtlLines(c.p, {"call", "list"}))
            if (line.find("connected") != std::string::npos) return false;
        return true;
    }));

    c.Ctl({"call", "dial", "5551234", "--outcome", "noanswer", "--after", "60000"});
    ASSERT_TRUE(WaitFor([&] { return dialing_posts() == 2; }));
    EXPECT_TRUE(WaitFor(button_shown)) << "shown again: " << why;
    c.Tap(bar.track_x + button.width / 4, bar.track_y + button.height / 2);
    EXPECT_TRUE(
        WaitFor([&] { return PostedWith(c.p, LOCK, "Corvel2", WM_EndCallerKey, 0x73, -1); }));
}

} // namespace
