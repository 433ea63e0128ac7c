// Unlocking the real lock screen with the pen: a drag of the knob to the end unlocks, a
// short drag springs back.
#include "lockscreen_shot.h"
#include "registry/registry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Knob {
    int x = -1, y = -1, width = 0, height = 0;
};

// The knob where the screen shows it: its picture searched in the bottom bar.
Knob FindKnob(const Shot& shot, const theme::DecodedImage& picture) {
    Knob k;
    k.width = picture.width / 2;
    k.height = picture.height;
    for (int y = shot.height - shot.height / 5; y + k.height <= shot.height; y++)
        for (int x = 0; x < shot.width / 2; x++)
            if (KnobShown(shot, picture, x, y)) {
                k.x = x;
                k.y = y;
                return k;
            }
    return k;
}

struct UnlockPhone {
    LockPhone lock;
    TestPhone& p = lock.phone;
    theme::DecodedImage picture;
    Knob knob;
    Shot rest;
    int scale = 1; // the design is 240 pixels wide

    UnlockPhone() {
        EXPECT_TRUE(lock.ok());
        std::string error;
        EXPECT_TRUE(theme::read_png(InstallDir(p) + "/gfx/arrows.png", picture, error)) << error;
        EXPECT_EQ(StartService(p, {"-show"}), 0);
        EXPECT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_Locked, 10000));
        // The knob fades in: wait until the screen shows all of it and stays still.
        Shot last;
        EXPECT_TRUE(WaitFor(
            [&] {
                if (!TakeShot(p, rest)) return false;
                bool still = rest.pixels == last.pixels;
                last = rest;
                if (!still) return false;
                knob = FindKnob(rest, picture);
                return knob.x >= 0;
            },
            10000));
        scale = rest.width / 240;
    }
    int MidY() const { return knob.y + knob.height / 2; }
    int EndX() const { return knob.x + 152 * scale; } // the knob's left edge at the far end
};

LONGLONG LastLockTime() {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return -1;
    BYTE bytes[8] = {};
    DWORD type = 0, size = 8;
    LONG rc = RegQueryValueExW(key, u"LastLockTime", nullptr, &type, bytes, &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return -1;
    LONGLONG v = 0;
    for (int i = 0; i < 8; i++)
        v |= (LONGLONG)bytes[i] << (8 * i);
    return v;
}

TEST(LockScreenUnlock, DraggingTheKnobToTheEndUnlocks) {
    UnlockPhone u;
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_NE(LastLockTime(), 0) << "the lock time recorded";
    const int from = u.knob.x + u.knob.width / 2;
    const int to = u.EndX() + u.knob.width / 2 + u.knob.width / 2;
    ASSERT_EQ(TestPhoneCtl(u.p, {"drag", std::to_string(from), std::to_string(u.MidY()),
                                 std::to_string(to), std::to_string(u.MidY())}),
              0);
    EXPECT_TRUE(WaitFor([&] { return PostIndex(u.p, WM_Unlocked) >= 0; }));
    EXPECT_TRUE(WaitFor([&] { return !FlagsOf(u.p, "Veyra").visible; }));
    EXPECT_EQ(LastLockTime(), 0);
}

TEST(LockScreenUnlock, AShortDragSpringsBack) {
    UnlockPhone u;
    ASSERT_FALSE(::testing::Test::HasFailure());
    const int from = u.knob.x + u.knob.width / 2;
    ASSERT_EQ(TestPhoneCtl(u.p, {"drag", std::to_string(from), std::to_string(u.MidY()),
                                 std::to_string(from + 60), std::to_string(u.MidY())}),
              0);
    // Once the spring back and the label's sweep are over the knob is where it was.
    Shot shot, last;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!TakeShot(u.p, shot)) return false;
            bool still = shot.pixels == last.pixels;
            last = shot;
            return still && KnobShown(shot, u.picture, u.knob.x, u.knob.y);
        },
        10000));
    EXPECT_LT(PostIndex(u.p, WM_Unlocked), 0);
    EXPECT_TRUE(FlagsOf(u.p, "Veyra").visible);
}

} // namespace
