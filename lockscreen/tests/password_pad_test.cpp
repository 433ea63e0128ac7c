// The password pad: what touches and keys enter, the check against the stored record,
// the legacy digits replaced by a record, and the wait after repeated wrong entries.
#include "lock_settings.h"
#include "lock_show.h"
#include "lock_window_fixture.h"
#include "pad_input.h"
#include "password.h"
#include "password_pad.h"
#include "registry/registry.h"
#include "time/time.h"

#include <string>
#include <vector>

namespace {

// Puts the pad on a lock window, feeds it codes and keys, and reads the outcome from the globals
// and the registry. ShowPad stores a password value, loads it into the settings, marks the phone
// locked and builds the pad; the steps that follow work on the entry in g.pad, where the fourth
// digit sets off the check. A right entry clears LockedFlag, while wrong ones in a row lead to a
// wait that grows with their number. Time is moved by writing older ticks into the globals, so the
// waits are tested without sleeping.
constexpr UINT VK_END_KEY = 0x73;

// ShowPad must run before Press or Entry, since both work on the pad it builds.
class PadTest : public LockWindowTest {
  protected:
    // Writes the password as raw bytes without a terminator, next to the PasswordLock switch. A
    // failed ASSERT leaves only this helper: the calling test goes on with the failure recorded.
    void StorePassword(const std::vector<BYTE>& value) {
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        BYTE on = 1;
        RegSetValueExW(key, u"PasswordLock", 0, REG_BINARY, &on, 1);
        RegSetValueExW(key, u"SavedPassword", 0, REG_BINARY, value.data(), (DWORD)value.size());
        RegCloseKey(key);
    }
    std::vector<BYTE> StoredPassword() {
        HKEY key = 0;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);
        // The query replaces size with the length of the stored value, so the resize cuts the
        // 64-byte buffer down to it and two results can be compared whole.
        std::vector<BYTE> v(64);
        DWORD type = 0, size = 64;
        RegQueryValueExW(key, u"SavedPassword", nullptr, &type, v.data(), &size);
        RegCloseKey(key);
        v.resize(size);
        return v;
    }
    // The pad showing, locked some time ago, with "1234" stored as plain digits.
    void ShowPad(const std::vector<BYTE>& value = {'1', '2', '3', '4'}) {
        StorePassword(value);
        // Has to follow StorePassword, so that the settings come from the value just written.
        LoadPasswordSettings(g);
        g.modes.LockedFlag = 1;
        SaveLastLockTime(GetLocalSeconds() - 1000);
        g.modes.ScreenState = ScreenPasswordPad;
        BuildPasswordPad(g);
    }
    std::u16string Entry() const { return std::u16string(g.pad.PadEntry); }
    void Press(const std::vector<int>& codes) {
        for (int c : codes)
            PadKeyPress(g, c);
    }
};

TEST_F(PadTest, SequencesOfTouchesAndKeys) {
    const DWORD long_ago = 1000, just_now = 0;
    struct Step {
        enum { Code, HardKey, KeyUp } kind;
        int value;
        DWORD touched_ms_ago; // the last touch before this step
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::u16string entry;
        BYTE state;
        // Cancelling and unlocking both end on ScreenLock, so the state alone cannot tell them
        // apart; LockedFlag does.
        bool unlocked, wrong;
    } rows[] = {
        {"the right four digits unlock",
         {{Step::Code, 1, 0}, {Step::Code, 2, 0}, {Step::Code, 3, 0}, {Step::Code, 4, 0}},
         u"",
         ScreenLock,
         true,
         false},
        {"a wrong last digit shakes and empties",
         {{Step::Code, 1, 0}, {Step::Code, 2, 0}, {Step::Code, 3, 0}, {Step::Code, 5, 0}},
         u"",
         ScreenPasswordPad,
         false,
         true},
        {"a short backspace takes one digit",
         {{Step::Code, 1, 0}, {Step::Code, 2, 0}, {Step::Code, 13, just_now}},
         u"1",
         ScreenPasswordPad,
         false,
         false},
        {"a long backspace takes them all",
         {{Step::Code, 1, 0}, {Step::Code, 2, 0}, {Step::Code, 13, long_ago}},
         u"",
         ScreenPasswordPad,
         false,
         false},
        {"End with nothing entered cancels",
         {{Step::HardKey, VK_END_KEY, long_ago}},
         u"",
         ScreenLock,
         false,
         false},
        {"End after two digits clears them",
         {{Step::Code, 1, 0}, {Step::Code, 2, 0}, {Step::HardKey, VK_END_KEY, long_ago}},
         u"",
         ScreenPasswordPad,
         false,
         false},
        {"a digit key then End in one tick deletes instead of cancelling",
         {{Step::KeyUp, 0x31, long_ago}, {Step::HardKey, VK_END_KEY, long_ago}},
         u"",
         ScreenPasswordPad,
         false,
         false},
        {"star matches no digit",
         {{Step::Code, 1, 0}, {Step::Code, 2, 0}, {Step::Code, 3, 0}, {Step::KeyUp, 0x77, 0}},
         u"",
         ScreenPasswordPad,
         false,
         true},
        {"keypad digits count as digits",
         {{Step::KeyUp, 0x61, 0}, {Step::KeyUp, 0x32, 0}},
         u"12",
         ScreenPasswordPad,
         false,
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ShowPad();
        for (const Step& s : r.steps) {
            // Sets the age of the last touch for this step alone: 1000 ms makes code 13 a long
            // backspace, 0 a short one. The unsigned subtraction may wrap, but the difference
            // taken later still comes out as the same age.
            g.content.TouchDownTick = GetTickCount() - s.touched_ms_ago;
            if (s.kind == Step::Code)
                PadKeyPress(g, s.value);
            else if (s.kind == Step::HardKey)
                PadHardwareKey(g, (UINT)s.value);
            else
                PadKeyRelease(g, (UINT)s.value);
        }
        EXPECT_EQ(Entry(), r.entry);
        EXPECT_EQ(g.modes.ScreenState, r.state);
        EXPECT_EQ(g.modes.LockedFlag, r.unlocked ? 0 : 1);
        EXPECT_EQ(g.pad.PadPromptShowsWrong, r.wrong ? 1 : 0);
        // Rows that unlocked or cancelled have already left the pad screen; only a pad still
        // showing is unloaded here.
        if (g.modes.ScreenState == ScreenPasswordPad) UnloadPasswordPad(g);
        // Drops the entry, the wrong-entry count and the prompt flags, so that a row with a wrong
        // entry does not affect the next one.
        g.pad = PadState{};
        g.modes.ScreenState = ScreenLock;
    }
}

TEST_F(PadTest, TheGridCodesAndItsEdgesAreHalfOpen) {
    ShowPad();
    const Image& key = g.gfx.PadKeyImage;
    // The three columns are centred on the screen, and PadY is the top of the fourth row, three
    // key heights below the first.
    const LONG left = (g.ScreenWidth - 3 * key.width) / 2, top = g.layout.PadY - 3 * key.height;
    struct Row {
        LONG x, y;
        // Cells count from the bottom left, to the right and then upwards: 0 to 2 is the bottom
        // row, 9 to 11 the top one. -1 means no key.
        int cell;
    } rows[] = {
        {left, top, 9},                      // "1"
        {left + 3 * key.width - 1, top, 11}, // "3"
        {left + 3 * key.width, top, -1},     // past the right edge
        {left, top + 4 * key.height - 1, 0}, // Emergency
        {left, top + 4 * key.height, -1},    // past the bottom edge
        {left - 1, top, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PadCellAt(g, r.x, r.y), r.cell) << r.x << "," << r.y;
    // Bottom row: Emergency, 0, and Cancel that turns into backspace once a digit is in.
    EXPECT_EQ(PadKeyCode(g, 0), PAD_CODE_EMERGENCY);
    EXPECT_EQ(PadKeyCode(g, 1), 0);
    EXPECT_EQ(PadKeyCode(g, 2), PAD_CODE_CANCEL);
    PadKeyPress(g, 7);
    EXPECT_EQ(PadKeyCode(g, 2), PAD_CODE_BACKSPACE);
    // The cell number is not the digit: the top left cell 9 enters 1.
    EXPECT_EQ(PadKeyCode(g, 9), 1);
}

TEST_F(PadTest, ARightEntryReplacesThePlainDigitsByARecord) {
    ShowPad();
    Press({1, 2, 3, 4});
    ASSERT_EQ(g.modes.LockedFlag, 0);
    std::vector<BYTE> stored = StoredPassword();
    // An ASSERT, because the next line reads the first byte and needs a value that has one.
    ASSERT_EQ(stored.size(), PASSWORD_RECORD_BYTES);
    EXPECT_EQ(stored[0], PASSWORD_RECORD_FORMAT);
    EXPECT_TRUE(VerifyPassword(stored.data(), stored.size(), u"1234"));
    // The record keeps unlocking.
    ShowPad(stored);
    Press({1, 2, 3, 4});
    EXPECT_EQ(g.modes.LockedFlag, 0);
    EXPECT_EQ(StoredPassword(), stored) << "a record stays as it is";
}

TEST_F(PadTest, WrongEntriesInARowStartAWait) {
    // The wait starts at the fifth wrong entry and doubles with each further one: the ninth gives
    // 30000 * 16 = 480000 ms. The tenth would give 960000 and is held at 900000; 40 checks that
    // the limit still holds where plain doubling would overflow 32 bits.
    struct Row {
        DWORD wrong;
        DWORD ms;
    } waits[] = {{4, 0},      {5, 30000},   {6, 60000},  {7, 120000},
                 {9, 480000}, {10, 900000}, {40, 900000}};
    for (const Row& r : waits)
        EXPECT_EQ(PadWaitMs(r.wrong), r.ms) << r.wrong;

    ShowPad();
    for (int i = 0; i < 5; i++)
        Press({9, 9, 9, 9});
    ASSERT_TRUE(IsPadWaiting(g));
    EXPECT_EQ(g.pad.WaitMs, 30000u);
    // These are the right digits, so a phone that is still locked shows that the wait blocks the
    // check itself and not just wrong entries.
    Press({1, 2, 3, 4});
    EXPECT_EQ(Entry(), u"") << "the digits fill nothing during the wait";
    EXPECT_EQ(g.modes.LockedFlag, 1);
    // The clock moves past the wait: the prompt comes back, the right entry is taken.
    g.pad.WaitStartTick = GetTickCount() - 30001;
    PadClockTick(g);
    EXPECT_EQ(g.pad.PromptShowsWait, 0);
    Press({9, 9, 9, 9});
    EXPECT_EQ(g.pad.WaitMs, 60000u) << "a sixth wrong entry doubles it";
    // PadClockTick is not called this time: the entry is taken because the wait has run out, even
    // though the prompt was not refreshed first.
    g.pad.WaitStartTick = GetTickCount() - 60001;
    Press({1, 2, 3, 4});
    EXPECT_EQ(g.modes.LockedFlag, 0);
    EXPECT_EQ(g.pad.WrongCount, 0u) << "a right entry resets the count";
}

// A text passes only if a single number can be formatted with it: a second conversion would read
// an argument that was not passed, and %s would take the number for a pointer. In "100% in %d" the
// "% i" is itself a printf conversion, which makes two.
TEST(PadTexts, TheWaitTextNeedsExactlyOneNumber) {
    struct Row {
        const char16_t* text;
        bool ok;
    } rows[] = {{u"Try again in %d s", true}, {u"%d", true},  {u"no number", false},
                {u"%d and %d", false},        {u"%s", false}, {u"100% in %d", false}};
    for (const Row& r : rows)
        EXPECT_EQ(IsOneNumberFormat(r.text), r.ok);
}

} // namespace
