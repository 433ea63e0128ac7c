// The password rule of the unlock, the unlock itself and the transitions' frames.
#include "ipc/link.h"
#include "lock_show.h"
#include "process/process_ops.h"
#include "lock_window_fixture.h"
#include "registry/registry.h"
#include "time/time.h"
#include "transitions.h"
#include "unlock.h"

namespace {

TEST(PasswordDue, ByLockTimeAndClock) {
    // Any base other than 0 will do, because a last lock time of 0 has its own meaning: not locked
    // before.
    const LONGLONG t = 1000000;
    struct Row {
        const char* name;
        BYTE lock;
        LONGLONG time, last, now;
        bool due;
    } rows[] = {
        {"no password lock", 0, 300, t, t + 5000, false},
        {"299 s after locking", 1, 300, t, t + 299, false},
        {"300 s after locking", 1, 300, t, t + 300, false},
        {"301 s after locking", 1, 300, t, t + 301, true},
        {"time 0: always, even in the same second", 1, 0, t, t, true},
        {"not locked before (last 0)", 1, 300, 0, t, true},
        {"the clock went back an hour", 1, 300, t, t - 3600, true},
        {"right after the password was asked for", 1, 300, t - 300 - 1, t, true},
    };
    // The password is due once more than the set time has passed: 300 s is not yet due and 301 s
    // is. Time 0 needs a rule of its own, as 0 s passed is not more than 0. A clock behind the
    // lock time counts as due, so setting it back does not avoid the password.
    for (const Row& r : rows)
        EXPECT_EQ(IsPasswordDue(r.lock, r.time, r.last, r.now), r.due) << r.name;
}

TEST(Transitions, AlphasPerFrame) {
    struct Row {
        TransitionKind kind;
        bool fade;
        // One alpha for each frame. The fast opening falls by 8 from 32 and the normal one by 5
        // from 30, with the wallpaper a frame ahead of the content and held at 0. Without the fade
        // the wallpaper stays at 32.
        std::vector<int> content, wallpaper;
    } rows[] = {
        {OpenCurtainsFastKind, true, {24, 16, 8, 0}, {16, 8, 0, 0}},
        {OpenCurtainsKind, true, {25, 20, 15, 10, 5, 0}, {20, 15, 10, 5, 0, 0}},
        {OpenCurtainsKind, false, {25, 20, 15, 10, 5, 0}, {32, 32, 32, 32, 32, 32}},
        {CloseCurtainsKind, true, {4, 8, 12, 16, 20, 24, 28}, {4, 8, 12, 16, 20, 24, 28}},
        {PadInKind, false, {28, 24, 20, 16, 12, 8, 4, 0}, {32, 32, 32, 32, 32, 32, 32, 32}},
        {PadOutKind, true, {4, 8, 12, 16, 20, 24, 28, 32}, {4, 8, 12, 16, 20, 24, 28, 32}},
    };
    for (const Row& r : rows) {
        // The vectors are indexed by frame below, so a wrong frame count has to end the test here.
        ASSERT_EQ(TransitionFrames(r.kind), (int)r.content.size());
        for (int k = 1; k <= TransitionFrames(r.kind); k++) {
            TransitionAlphas a = TransitionFrameAlphas(r.kind, r.fade, k);
            // Frames are numbered from 1 and the vectors from 0: frame 1 of the fast opening is
            // content[0], 24.
            EXPECT_EQ(a.content, r.content[k - 1]) << int(r.kind) << " frame " << k;
            EXPECT_EQ(a.wallpaper, r.wallpaper[k - 1]) << int(r.kind) << " frame " << k;
        }
    }
}

class UnlockTest : public LockWindowTest {
  protected:
    void SetPassword(BYTE lock) {
        HKEY key = 0;
        // A failed assertion in this helper returns from the helper only; the test that called it
        // goes on and is marked as failed.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, u"PasswordLock", 0, REG_BINARY, &lock, 1);
        // Four bytes without a final null. The password is stored for lock 0 as well, so only the
        // PasswordLock byte tells the two cases apart.
        RegSetValueExW(key, u"SavedPassword", 0, REG_BINARY, (const BYTE*)"1234", 4);
        RegCloseKey(key);
    }
};

TEST_F(UnlockTest, EveryFrameOfATransitionLastsFiftyMilliseconds) {
    struct Row {
        const char* name;
        std::function<void()> run;
        // The frames that are padded to 50 ms. The pad has 8 frames but its last is not padded, so
        // 7 are counted.
        DWORD frames;
    } rows[] = {
        {"curtains open", [&] { OpenCurtains(g, true, false); }, 6},
        {"curtains open fast", [&] { OpenCurtains(g, true, true); }, 4},
        {"curtains close", [&] { CloseCurtains(g, true); }, 7},
        {"pad slides in (last frame not padded)", [&] { PadSlideIn(g, false); }, 7},
    };
    for (const Row& r : rows) {
        DWORD start = GetTickCount();
        r.run();
        // Only a lower bound, since a slow run may take longer: 6 frames need at least 300 ms. The
        // unsigned difference stays right even if the tick count wraps in between.
        EXPECT_GE(GetTickCount() - start, 50 * r.frames) << r.name;
    }
}

TEST_F(UnlockTest, AStalePasswordAcceptedNeverUnlocks) {
    SetPassword(1);
    g.modes.LockedFlag = 1;
    SaveLastLockTime(GetLocalSeconds() - 1000);
    g.modes.PasswordAccepted = 1; // left from an earlier pad
    SlideUnlockDone(g, false);
    EXPECT_EQ(g.modes.ScreenState, ScreenPasswordPad) << "the pad asks";
    EXPECT_EQ(g.modes.LockedFlag, 1);
    // The old flag must be cleared as the pad opens, or it would pass for the answer to this new
    // question.
    EXPECT_EQ(g.modes.PasswordAccepted, 0);
    EXPECT_EQ(Count(service, WM_Unlocked), 0);
}

TEST_F(UnlockTest, UnlockWithoutPasswordClearsTheLockTimeAndHides) {
    SetPassword(0);
    Front();
    g.modes.LockedFlag = 1;
    SaveLastLockTime(GetLocalSeconds());
    SlideUnlockDone(g, false);
    // IsPasswordDue takes a last lock time of 0 as not locked before.
    EXPECT_EQ(LoadLastLockTime(), 0);
    EXPECT_EQ(g.modes.LockedFlag, 0);
    EXPECT_EQ(g.modes.KnobLocked, 0);
    EXPECT_FALSE(IsWindowVisible(g.LockWindow));
    EXPECT_EQ(Count(service, WM_Unlocked), 1);
}

// Starts of the phone program (the voicemail target) the phone recorded.
int PhoneProgramStarts() {
    std::vector<uint8_t> reply;
    // A failed call gives -1, which can equal neither the 0 nor the 1 that the test expects.
    if (!LinkCall(OP_PROC_STARTED, WireWriter{}, reply)) return -1;
    WireReader r = WireReaderOf(reply);
    int n = 0;
    for (const ProcStartRecord& s : ProcGetStartedList(r).records)
        n += s.file.size() >= 9 && s.file.compare(s.file.size() - 9, 9, u"cprog.exe") == 0;
    return n;
}

TEST_F(UnlockTest, ForcedUnlockOpensNoTarget) {
    SetPassword(0);
    g.modes.LockedFlag = 1;
    g.modes.SlideTarget = TargetVoicemail;
    // The 1 in wParam makes the unlock a forced one; the target chosen by the slide must then be
    // ignored.
    Feed(WM_Unlocked, 1, 0);
    EXPECT_EQ(g.modes.LockedFlag, 0);
    EXPECT_EQ(PhoneProgramStarts(), 0);
    // Not forced: the target opens.
    g.modes.LockedFlag = 1;
    // Lock and target are set up again, so the two unlocks differ only in being forced or not.
    g.modes.SlideTarget = TargetVoicemail;
    SlideUnlockDone(g, false);
    EXPECT_TRUE(WaitFor([] { return PhoneProgramStarts() == 1; }));
    // The target is used up by the unlock, so the next one does not open it again.
    EXPECT_EQ(g.modes.SlideTarget, TargetNone);
}

} // namespace
