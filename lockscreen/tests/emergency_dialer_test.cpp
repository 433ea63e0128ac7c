// The emergency dialer: only listed numbers are dialled, the service's reports change
// its state and buttons, and leaving it ends a call being placed.
#include "emergency_dialer.h"
#include "lock_timers.h"
#include "lock_window_fixture.h"
#include "password_pad.h"
#include "registry/state.h"
#include "time/time.h"

#include <string>

namespace {

// Drives the dialer from key to call: keys build up the number, DialEmergencyNumber posts
// WM_DialNumber to the service, and the service's reports, fed in as messages, move the call state
// on. EmergencyCallPlaced marks a request that has no report yet; the dialing report or leaving
// the dialer clears it. WM_DialNumber carries 0 to dial and 1 to hang up, and Posts tells them
// apart by that value. ShowDialer has to run before keys are pressed, and tests that loop over
// rows restore and unload the pad before showing it again.
class DialerTest : public LockWindowTest {
  protected:
    void ShowDialer() {
        g.modes.ScreenState = ScreenPasswordPad;
        // The pad comes first because the dialer is built over it and RestorePadFromDialer goes
        // back to it.
        BuildPasswordPad(g);
        // The backspace icon (no theme here) gives the back key its touch area.
        CreateBlankImage(g.gfx.ClockImages[13], g.display, 20, 10, 0, TRUE, AlphaOpaque);
        BuildEmergencyDialer(g);
        g.modes.ScreenState = ScreenEmergencyDialer;
        // Drops what was recorded while building, so that Posts counts from the first key on.
        g_recorded.clear();
    }
    // Takes digits alone: the key value is the distance from '0', so '7' presses key 7.
    void Dial(const std::u16string& number) {
        for (char16_t c : number)
            DialerKeyPress(g, c - u'0');
    }
    std::u16string Number() const { return g.dialer.DialNumberText; }
    int Posts(UINT msg, WPARAM w) {
        int n = 0;
        for (const auto& s : SeenBy(service))
            n += s.msg == msg && s.w == w;
        return n;
    }
};

// The list is texts laid end to end and closed by an empty one, which the literal's own terminator
// supplies. The empty number must not match that closing text, and neither the shorter 11 nor the
// longer 1120 may match 112.
TEST(DialerList, OnlyWholeEntriesMatch) {
    const WCHAR list[] = u"112\0"
                         u"911\0";
    struct Row {
        const char16_t* number;
        bool listed;
    } rows[] = {{u"112", true}, {u"911", true}, {u"1120", false}, {u"11", false}, {u"", false}};
    for (const Row& r : rows)
        EXPECT_EQ(IsListedNumber(r.number, list, std::size(list)), r.listed)
            << (const char*)r.number;
    // A buffer filled to its end without the closing texts is walked no further.
    const WCHAR full[] = {u'1', u'1', u'2'};
    // The three characters equal the number, but no terminator follows within the given size, so
    // they are not an entry.
    EXPECT_FALSE(IsListedNumber(u"112", full, std::size(full)));
}

// Hours appear once there is one: 3599 stays 59:59, while 3605 = 3600 + 5 gives 01:00:05.
TEST(DialerDuration, MinutesAndHours) {
    struct Row {
        DWORD seconds;
        std::u16string text;
    } rows[] = {{0, u"00:00"}, {75, u"01:15"}, {3599, u"59:59"}, {3605, u"01:00:05"}};
    for (const Row& r : rows) {
        WCHAR out[16];
        FormatDuration(r.seconds, out, 16);
        EXPECT_EQ(std::u16string(out), r.text) << r.seconds;
    }
}

TEST_F(DialerTest, ListedNumbersAreDialledOthersShowInvalid) {
    struct Row {
        std::u16string number;
        bool dialled;
    } rows[] = {{u"112", true}, {u"1120", false}, {u"11", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.number.begin(), r.number.end()));
        ShowDialer();
        Dial(r.number);
        // Each number in the table holds two 1 keys, so two of these tones are due in each row.
        EXPECT_EQ(Posts(WM_PlayDtmf, '1'), 2) << "each key a tone";
        g_recorded.clear();
        DialEmergencyNumber(g);
        EXPECT_EQ(Posts(WM_DialNumber, 0), r.dialled ? 1 : 0);
        EXPECT_EQ(g.modes.EmergencyCallPlaced, r.dialled ? 1 : 0);
        EXPECT_EQ(g.gfx.DialerStatusImage.width > 0, !r.dialled) << "the invalid status";
        if (r.dialled) {
            WCHAR stored[16] = {};
            RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"DialNumber", stored, 16);
            EXPECT_EQ(std::u16string(stored), u"112");
        }
        RestorePadFromDialer(g);
        UnloadPasswordPad(g);
    }
}

TEST_F(DialerTest, BackspaceTakesOneCharacterOrAllOnALongPress) {
    Ctl({"clock", "freeze"}); // each press lasts exactly its row's time
    struct Row {
        const char* name;
        std::u16string before;
        DWORD held_ms;
        std::u16string after;
    } rows[] = {
        {"a short press", u"1120", 100, u"112"},
        {"a long press", u"1120", 300, u""},
        {"the last character", u"1", 100, u""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ShowDialer();
        Dial(r.before);
        const Image& back = g.gfx.ClockImages[13];
        g.content.PenX = g.dialer.DialerBackKeyX;
        // The pen lands a full icon height, 10, below DialerBackKeyY, so the touch area must reach
        // at least that far.
        g.content.PenY = g.dialer.DialerBackKeyY + back.height;
        ASSERT_TRUE(DialerPenDown(g)) << "the back key's touch area";
        // Set after DialerPenDown so that the pen-down cannot replace it. With the clock frozen,
        // DialerPenUp sees a press of exactly held_ms: 100 takes one character, 300 takes them
        // all.
        g.content.TouchDownTick = GetTickCount() - r.held_ms;
        ASSERT_TRUE(DialerPenUp(g));
        EXPECT_EQ(Number(), r.after);
        RestorePadFromDialer(g);
        UnloadPasswordPad(g);
    }
}

// A full number takes no more digits, yet the key still sounds: 50 tones against DIAL_NUMBER_MAX
// digits.
TEST_F(DialerTest, TheFiftiethKeyOnlySounds) {
    ShowDialer();
    for (int i = 0; i < 50; i++)
        DialerKeyPress(g, 5);
    EXPECT_EQ(Number().size(), DIAL_NUMBER_MAX);
    EXPECT_EQ(Posts(WM_PlayDtmf, '5'), 50);
}

TEST_F(DialerTest, ReportsChangeStateStatusAndButtons) {
    ShowDialer();
    Dial(u"112");
    DialEmergencyNumber(g);
    Feed(WM_CallDialing);
    EXPECT_EQ(g.modes.EmergencyCallState, EmergencyDialing);
    // Dialling had set this to 1; the first report ends the pending request and EmergencyCallState
    // takes over.
    EXPECT_EQ(g.modes.EmergencyCallPlaced, 0);
    EXPECT_GT(g.gfx.IgnoreLabelImage.width, 0) << "the End Call button";
    DialerKeyPress(g, 7);
    EXPECT_EQ(Number(), u"112") << "no keys while dialing";
    Feed(WM_CallConnection);
    EXPECT_EQ(g.modes.EmergencyCallState, EmergencyConnected);
    EXPECT_TRUE(TimerRan(EMERGENCY_TIMER));
    // One tick counts one second, so 75 ticks make 75.
    for (int i = 0; i < 75; i++)
        EmergencyTimerTick(g);
    EXPECT_EQ(g.dialer.EmergencyCallSeconds, 75u);
    g_recorded.clear();
    HangUpEmergencyCall(g);
    EXPECT_EQ(Posts(WM_DialNumber, 1), 1);
    Feed(WM_CallDisconnected);
    EXPECT_EQ(g.modes.EmergencyCallState, EmergencyReady);
    EXPECT_EQ(g.gfx.IgnoreLabelImage.width, 0);
    EXPECT_GT(g.gfx.DialerStatusImage.width, 0) << "the duration stays shown";
    // A report that comes during the pause after the call is taken at once.
    Feed(WM_CallBusy);
    EXPECT_EQ(g.modes.EmergencyCallState, EmergencyReady);
    EXPECT_TRUE(TimerRan(EMERGENCY_END_TIMER));
    for (int i = 0; i < 4; i++)
        EmergencyTimerTick(g);
    EXPECT_EQ(g.gfx.DialerStatusImage.width, 0) << "cleared after four ticks";
}

// No report is fed here, so the pending request alone has to count as a call. Leaving must then
// post the hang-up as well as the return to the pad, or the service could go on placing the call.
TEST_F(DialerTest, CancelWithARequestPendingHangsUp) {
    ShowDialer();
    Dial(u"911");
    DialEmergencyNumber(g);
    ASSERT_EQ(g.modes.EmergencyCallPlaced, 1);
    EXPECT_TRUE(DialerCallInProgress(g)) << "a request without a report is a call";
    g_recorded.clear();
    DialerToPad(g);
    EXPECT_EQ(Posts(WM_DialNumber, 1), 1);
    EXPECT_EQ(Posts(WM_EmergencyPad, 0), 1);
    EXPECT_EQ(g.modes.ScreenState, ScreenPasswordPad);
    EXPECT_EQ(g.modes.EmergencyCallPlaced, 0);
}

} // namespace
