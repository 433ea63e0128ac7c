// The volume overlay on a phone: the keys by sound profile, the linked mode, the pen on
// the bars, the in-call volume through the phone device, and the ring preview's volume.
#include "call_screens.h"
#include "common/sound_profile.h"
#include "lock_test_support.h"
#include "lock_timers.h"
#include "lock_window_fixture.h"
#include "registry/state.h"
#include "sound/wave_out.h"

#include <string>

namespace {

// The two keys the tests watch: Mode under the first is the sound profile (0 normal, 1 vibrate, 2
// silent) and InitVol under the second is the ring level.
constexpr LPCWSTR kShell = u"ControlPanel\\Notifications\\ShellOverrides";
constexpr LPCWSTR kRing = u"ControlPanel\\SoundCategories\\Ring";

// Gives every test a 480 by 800 screen with the ringer overlay's state set and bars at known
// places, so pen positions can be worked out from step numbers. Results are read back from the
// registry and from the phone's own sound report.
class VolumeTest : public LockWindowTest {
  protected:
    void SetUp() override {
        LockWindowTest::SetUp();
        UseTestScreen(g, 480, 800);
        Bars();
        g.modes.ScreenState = ScreenRingerVolume;
    }

    // The bars 40 pixels wide with steps of 10 from y 100 (the theme is not installed).
    void Bars() {
        LockLayout& l = g.layout;
        // The pen tests count on these numbers: step p covers the rows from 100 + 10 * p to 109 +
        // 10 * p.
        FlatImage(g.gfx.VolumeBarImage, g.display, 40, 40, 0xFFFF);
        l.VolumeBarStep = 10;
        l.VolumeTop = 100;
        l.VolumeLeftX = 50;
        l.VolumeRightX = 300;
        l.VolumeBarX = 200;
    }

    static void Mode(DWORD mode) {
        ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kShell, u"Mode", mode), S_OK);
    }
    static DWORD ModeNow() {
        // No profile has the number 99, so a failed read shows up as a mismatch instead of passing
        // for a real mode.
        DWORD v = 99;
        RegistryGetDWORD(HKEY_CURRENT_USER, kShell, u"Mode", &v);
        return v;
    }
    static DWORD RingNow() {
        DWORD v = 99;
        RegistryGetDWORD(HKEY_CURRENT_USER, kRing, u"InitVol", &v);
        return v;
    }
    void Profile(DWORD mode, DWORD wave) {
        Mode(mode);
        // Runs after the mode is in the registry, so that the lock screen takes up the new profile
        // before a key or the pen acts on it.
        UpdateSoundProfile(&g.content.StatusIcons[0]);
        // The low and the high word are the two channels, so 0x6666 is set as 0x66666666. The
        // sound log is cleared afterwards, which lets Beeps count from zero.
        ASSERT_EQ(waveOutSetVolume(0, wave | (wave << 16)), MMSYSERR_NOERROR);
        TestPhoneCtl(phone.phone, {"sounds", "clear"});
    }
    int Beeps() {
        std::string out;
        TestPhoneCtl(phone.phone, {"sounds"}, &out);
        int n = 0;
        for (size_t at = out.find(" beep "); at != std::string::npos;
             at = out.find(" beep ", at + 1))
            n++;
        return n;
    }
    std::string Report() {
        std::string out;
        TestPhoneCtl(phone.phone, {"sounds", "volume"}, &out);
        return out;
    }
    // The pen on the left bar at step p.
    void PenAtStep(LONG bar_x, LONG p) {
        // A little inside the bar and the step, not on an edge: step 7 on the left bar is x 55, y
        // 172.
        g.content.PenX = bar_x + 5;
        g.content.PenY = g.layout.VolumeTop + p * g.layout.VolumeBarStep + 2;
    }
};

TEST_F(VolumeTest, KeysFollowTheSoundProfile) {
    struct Row {
        const char* name;
        DWORD mode, wave;
        UINT key;
        DWORD wave_after, mode_after;
        int beeps;
    } rows[] = {
        {"vibrate: down does nothing", 1, 0x6666, 0x76, 0x6666, 1, 0},
        {"vibrate: up turns silent", 1, 0x6666, 0x75, 0x6666, 2, 0},
        {"silent: up turns the sound on, a fifth up", 2, 0, 0x75, 13107, 0, 1},
        {"normal: up a fifth", 0, 26214, 0x26, 39321, 0, 1},
        {"normal: up stops at the top", 0, 0xF000, 0x21, 0xFFFF, 0, 1},
        {"normal: down a fifth", 0, 26214, 0x28, 13107, 0, 1},
        {"normal at a fifth: down to silent", 0, 13107, 0x76, 0, 2, 0},
        {"normal below a fifth: down to silent", 0, 4369, 0x22, 0, 2, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Profile(r.mode, r.wave);
        VolumeKeyDown(g, r.key);
        EXPECT_EQ(ReadWaveVolume(), r.wave_after);
        EXPECT_EQ(ModeNow(), r.mode_after);
        EXPECT_EQ(Beeps(), r.beeps);
        EXPECT_TRUE(TimerRan(VOLUME_CLOSE_TIMER)) << "every key restarts the close";
    }
}

TEST_F(VolumeTest, LinkedModeMovesTheRingLevelWithTheSystemVolume) {
    Profile(0, 0x9999);
    struct Row {
        // Volume against ring level: 8738 is less than a fifth yet gives level 1, 45875 is just
        // over three and a half fifths and gives 3, and the full 65535 gives 5. So the level is
        // not simply rounded to the nearest fifth.
        DWORD volume, ring;
    } rows[] = {{2 * 4369, 1}, {15 * 4369, 5}, {0x8000 + 13107, 3}};
    for (const Row& r : rows) {
        // Level 0 is none of the expected levels, so finding it again shows that the ring level
        // was left alone.
        ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kRing, u"InitVol", 0), S_OK);
        SetSystemVolumeLinked(g, r.volume);
        EXPECT_EQ(RingNow(), 0u) << "not linked without SimpleMode";
    }
    ASSERT_EQ(
        RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Software\\HTC\\VolumeOverlay", u"SimpleMode", 1),
        S_OK);
    for (const Row& r : rows) {
        SetSystemVolumeLinked(g, r.volume);
        EXPECT_EQ(RingNow(), r.ring) << r.volume;
        EXPECT_EQ(ReadWaveVolume(), r.volume);
    }
    // The link works the other way too: level 2 gives 2 * 0x3333 = 0x6666, and the shell's Ringer
    // value gets the same for both channels, 0x66666666.
    SetRingLevelLinked(g, 2);
    EXPECT_EQ(ReadWaveVolume(), 2u * 0x3333) << "the system volume follows the ring level";
    DWORD shell = 0;
    RegistryGetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Ringer", &shell);
    EXPECT_EQ(shell, 2u * 0x33333333u);
}

TEST_F(VolumeTest, ThePenOnTheSystemBarHasADeadZoneAroundTheFill) {
    struct Row {
        const char* name;
        DWORD wave;
        LONG step;
        DWORD wave_after, mode_after;
    } rows[] = {
        {"just above the fill: nothing", 6 * 4369, 9, 6 * 4369, 0},
        {"on the fill's top: nothing", 6 * 4369, 10, 6 * 4369, 0},
        {"below it: one step down", 6 * 4369, 11, 5 * 4369, 0},
        {"two above: one step up", 6 * 4369, 7, 7 * 4369, 0},
        {"the last step down turns silent", 4369, 16, 4369, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Profile(0, r.wave);
        PenAtStep(g.layout.VolumeLeftX, r.step);
        RingerPenMove(g, g.content.PenX, g.content.PenY);
        EXPECT_EQ(ReadWaveVolume(), r.wave_after);
        EXPECT_EQ(ModeNow(), r.mode_after);
    }
    // A drag off both bars closes the overlay at once.
    Profile(0, 0x9999);
    Front();
    g.PrevFrontWindow = g.LockWindow;
    // The point 5, 5 is left of both bars, which begin at x 50 and 300, and above their top at
    // 100.
    RingerPenMove(g, 5, 5);
    EXPECT_TRUE(PumpUntil([&] { return g.modes.ScreenState == ScreenLock; }));
}

TEST_F(VolumeTest, ARingBarReleasePlaysThePreviewAtTheRingVolume) {
    Profile(0, 0x2222);
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kRing, u"InitVol", 4), S_OK);
    // Marks the pen as having been on the ring bar, so that its release plays the preview.
    g.call.RingBarTouched = 1;
    VolumePenUp(g);
    // Ring level 4 is 52428, or 0xCCCC, well apart from the system volume 0x2222, so it is clear
    // which of the two is set.
    const DWORD preview = 4 * 13107;
    EXPECT_EQ(ReadWaveVolume(), preview) << "the beep sounds at the ring volume";
    std::string out;
    TestPhoneCtl(phone.phone, {"sounds"}, &out);
    char line[64];
    // The shift binds before the or, so both channels carry the value: 0xCCCCCCCC.
    snprintf(line, sizeof line, "wave 0x%08X 0x%08X", preview | preview << 16,
             preview | preview << 16);
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_TRUE(TimerRan(RING_PREVIEW_TIMER));
    EndRingPreview(g);
    EXPECT_EQ(ReadWaveVolume(), 0x2222u) << "put back once it has sounded";

    // Changed meanwhile by another program: that volume stands.
    PlayRingPreview(g);
    // The volume is no longer the one the preview set, so the end of the preview must not write
    // the old 0x2222 over it.
    TestPhoneCtl(phone.phone, {"sounds", "volume", "wave", "0x44444444"});
    EndRingPreview(g);
    EXPECT_EQ(ReadWaveVolume(), 0x4444u);

    // Closing the overlay puts it back at once.
    g.modes.ScreenState = ScreenRingerVolume;
    Profile(0, 0x2222);
    PlayRingPreview(g);
    g.PrevFrontWindow = g.LockWindow;
    Front();
    // The timer's handler is called directly instead of waiting for it. Closing has to end the
    // preview as well, or the ring volume would stay as the system volume.
    OnLockTimer(g, VOLUME_CLOSE_TIMER);
    EXPECT_EQ(ReadWaveVolume(), 0x2222u);
}

TEST_F(VolumeTest, InCallVolumeAndGainMoveOnTheDeviceThatCarriesTheCall) {
    g.modes.IsTalking = 1;
    g.PrevFrontWindow = g.LockWindow;
    OpenVolumeOverlay(g);
    ASSERT_EQ(g.modes.ScreenState, ScreenInCallVolume);
    // The bars are set again after the overlay has opened, because PenAtStep works from these
    // layout numbers.
    Bars();
    EXPECT_NE(Report().find("phone open 1\n"), std::string::npos);
    VolumeKeyDown(g, 0x75);
    EXPECT_NE(Report().find("handset volume 0xCCCC gain 0xCCCC\n"), std::string::npos) << Report();
    VolumeKeyDown(g, 0x76);
    VolumeKeyDown(g, 0x76);
    // Each key moves volume and gain together by 0x3333: two steps down from 0xCCCC give 0x6666.
    EXPECT_NE(Report().find("handset volume 0x6666 gain 0x6666\n"), std::string::npos) << Report();
    // The pen moves by one bar step.
    LONG t = (LONG)(GetInCallVolume(g) / 4369);
    PenAtStep(g.layout.VolumeBarX, 17 - t);
    InCallPenMove(g, g.content.PenX, g.content.PenY);
    EXPECT_EQ(GetInCallVolume(g), 0x6666u - 4369);
    Front();
    OnLockTimer(g, VOLUME_CLOSE_TIMER);
    EXPECT_NE(Report().find("phone open 0\n"), std::string::npos) << "closed with the overlay";

    TestPhoneCtl(phone.phone, {"sounds", "hook", "speaker"});
    OpenVolumeOverlay(g);
    // The device is chosen again at each opening; with the call on the speaker the next key must
    // move the speaker's volume, not the handset's.
    ASSERT_EQ(g.call.HookDevice, 2u);
    VolumeKeyDown(g, 0x75);
    EXPECT_NE(Report().find("speaker volume 0xCCCC gain 0xCCCC\n"), std::string::npos) << Report();
    Front();
    OnLockTimer(g, VOLUME_CLOSE_TIMER);

    TestPhoneCtl(phone.phone, {"sounds", "fail", "phone-open"});
    // Put to a known state, so that finding it unchanged shows the failed opening did not switch
    // the screen.
    g.modes.ScreenState = ScreenLock;
    OpenVolumeOverlay(g);
    EXPECT_EQ(g.modes.ScreenState, ScreenLock) << "no in-call overlay without the device";
    // The record is not cleared in this test, so the count covers it all: the failed opening must
    // not add a fifth message.
    EXPECT_EQ(Count(service, WM_VolumeControl), 4) << "two opens and two closes told";
}

} // namespace
