// Notification previews: the slider form a target gets, the tap on each notice icon,
// dismissing with mark-read and notification removal, and the panel's fade.
#include "lock_input.h"
#include "lock_timers.h"
#include "lock_window_fixture.h"
#include "panel_calls.h"
#include "previews.h"
#include "registry/registry.h"
#include "slider_forms.h"
#include "time/time.h"

namespace {

// Sets the modes and settings by hand, calls the preview functions directly and checks the slider
// target, the screen state, the messages sent and the notification keys left in the registry. The
// tests follow a notice from the tap on its icon, which picks a slider target or asks for a
// preview, to its dismissal and the fade that ends with the panel unloaded. Rows share the
// globals, so each one sets the fields it depends on. The last fixture taps on the clock of the
// main screen.
class PreviewTest : public LockWindowTest {
  protected:
    // A notification is a subkey under the key of its message kind, named by its id; no values are
    // needed for it to count.
    void AddNotification(BYTE message_kind, LPCWSTR id) {
        std::u16string path = std::u16string(MessageNotificationKey(message_kind)) + u"\\" + id;
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Opens without creating, so asking does not add the key it looks for.
    bool HasNotification(BYTE message_kind, LPCWSTR id) {
        std::u16string path = std::u16string(MessageNotificationKey(message_kind)) + u"\\" + id;
        HKEY key = 0;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
};

TEST_F(PreviewTest, TheTwoLabelSliderOffersDismissOnlyWhereDismissingDoesSomething) {
    struct Row {
        const char* name;
        // The rows use message kind 0 for SMS, 1 for MMS and 2 for e-mail. Each mark option counts
        // for its own kind only, and for messages only: a reminder with the SMS option on still
        // offers no dismissal.
        BYTE target, message_kind, auto_dismiss, mark_sms, mark_email, slide2dismiss;
        BYTE dual;
        bool dismiss;
    } rows[] = {
        {"SMS marked read", TargetMessage, 0, 0, 1, 0, 1, 1, true},
        {"SMS not marked", TargetMessage, 0, 0, 0, 0, 1, 1, false},
        {"e-mail marked read", TargetMessage, 2, 0, 0, 1, 1, 1, true},
        {"MMS has no mark-read", TargetMessage, 1, 0, 1, 1, 1, 1, false},
        {"a reminder with the SMS option still cancels", TargetReminder, 0, 0, 1, 0, 1, 1, false},
        {"a reminder with auto-dismiss", TargetReminder, 0, 1, 0, 0, 1, 1, true},
        {"Slide2Dismiss off: one label", TargetMessage, 0, 0, 1, 0, 0, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        g.settings.AutoDismissNotification = r.auto_dismiss;
        g.settings.AutoMarkReadSMS = r.mark_sms;
        g.settings.AutoMarkReadEmail = r.mark_email;
        g.settings.Slide2Dismiss = r.slide2dismiss;
        g.modes.MessageKind = r.message_kind;
        // Two separate answers: Slide2Dismiss alone decides on the two labels, while the offer
        // depends on the options for the target. The last row would dismiss but shows one label;
        // "SMS not marked" shows two without offering it.
        EXPECT_EQ(OffersDismiss(g, r.target), r.dismiss);
        SetSlideTarget(g, r.target, true);
        EXPECT_EQ(g.modes.DualLabels, r.dual);
        EXPECT_EQ(g.modes.SlideTarget, r.target);
        SetUnlockSlider(g);
        EXPECT_EQ(g.modes.SlideTarget, TargetNone);
        EXPECT_EQ(g.modes.DualLabels, 0);
    }
}

// A tap sets the target at once when there is no preview to show, and a tap on the current target
// takes it back. When a preview is asked for, the target stays as it was: the reminder row keeps
// voicemail.
TEST_F(PreviewTest, ATappedIconSetsItsTargetOrAsksForItsPreview) {
    struct Row {
        const char* name;
        BYTE kind, lock_notification, target_before;
        BYTE target;
        UINT posted; // to the lock window itself, 0 none
    } rows[] = {
        {"voicemail", NotifyVoicemail, 0, TargetNone, TargetVoicemail, 0},
        {"SMS without previews", NotifySms, 0, TargetNone, TargetMessage, 0},
        {"SMS with previews", NotifySms, 1, TargetNone, TargetNone, WM_ShowMessage},
        {"a second tap goes back to unlocking", NotifyVoicemail, 0, TargetVoicemail, TargetNone, 0},
        {"reminders always ask", NotifyReminder, 0, TargetVoicemail, TargetVoicemail,
         WM_ShowNotification},
        {"tasks", NotifyTask, 0, TargetNone, TargetTasks, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        g.settings.LockNotification = r.lock_notification;
        g.modes.SlideTarget = r.target_before;
        g.modes.NoticePressed[r.kind] = 1;
        g_recorded.clear();
        // Empties the queue, so that a message found below was posted by this row.
        PumpMessages();
        UnreadAction(g, r.kind);
        EXPECT_EQ(g.modes.SlideTarget, r.target);
        EXPECT_EQ(g.modes.NoticePressed[r.kind], 0);
        MSG msg{};
        // For rows that expect nothing, posted is 0 and the filter 0, 0 lets every message
        // through, so the result is only used when a message is expected.
        bool posted = PeekMessageW(&msg, g.LockWindow, r.posted, r.posted, PM_REMOVE) != 0;
        if (r.posted) {
            EXPECT_TRUE(posted);
        }
        SetUnlockSlider(g);
    }
}

TEST_F(PreviewTest, DismissingAMessagePreviewMarksReadAndRemovesTheNotification) {
    struct Row {
        const char* name;
        BYTE message_kind, mark_sms, mark_email, auto_dismiss;
        int mark_read; // WM_MarkReadMessage's wParam, -1 none
        // Marking as read also removes the notification: the first two rows have auto-dismiss off
        // and still lose it. MMS has no mark message even with both options on, and goes by
        // auto-dismiss alone.
        bool removed;
    } rows[] = {
        {"SMS marked read", 0, 1, 0, 0, 2, true},
        {"e-mail marked read", 2, 0, 1, 0, 4, true},
        {"MMS only dismissed", 1, 1, 1, 1, -1, true},
        {"nothing asked", 0, 0, 0, 0, -1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AddNotification(r.message_kind, u"7");
        g.modes.ScreenState = ScreenMessagePreview;
        g.modes.MessageKind = r.message_kind;
        g.settings.AutoMarkReadSMS = r.mark_sms;
        g.settings.AutoMarkReadEmail = r.mark_email;
        g.settings.AutoDismissNotification = r.auto_dismiss;
        g_recorded.clear();
        DismissPreview(g);
        auto seen = SeenBy(service);
        int marks = 0;
        for (const auto& s : seen)
            if (s.msg == WM_MarkReadMessage) {
                marks++;
                // The wParam depends on the kind, 2 for SMS and 4 for e-mail. In a row that
                // expects none, -1 makes any such message fail here as well.
                EXPECT_EQ((int)s.w, r.mark_read);
            }
        EXPECT_EQ(marks, r.mark_read >= 0 ? 1 : 0);
        EXPECT_EQ(HasNotification(r.message_kind, u"7"), !r.removed);
        // Cleans up after the row that keeps its notification; in the others the key is already
        // gone and the failed delete is ignored.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE,
                      (std::u16string(MessageNotificationKey(r.message_kind)) + u"\\7").c_str());
    }
    // A subkey whose name is not a number removes nothing.
    AddNotification(0, u"x7");
    g.modes.MessageKind = 0;
    EXPECT_FALSE(RemoveMessageNotification(g));
    EXPECT_TRUE(HasNotification(0, u"x7"));
}

TEST_F(PreviewTest, APanelFadesOutFromWhereItWasAndIsUnloaded) {
    // Must exist before the drawing starts, because PanelCalls counts the debug lines that this
    // object captures.
    PanelLog log(g);
    g.modes.SlideTarget = TargetReminder;
    g.modes.ScreenState = ScreenLock;
    g.modes.PanelFade = 20;
    // On the lock screen a fade above 0 runs down by 6 with each drawing: 20, 14, 8, 2. The panel
    // must stay loaded all that time, as it is still being drawn.
    for (BYTE want : {14, 8, 2}) {
        DrawPanelBox(g, 32);
        EXPECT_EQ(g.modes.PanelFade, want);
        EXPECT_EQ(PanelCalls("UnloadReminderPanel"), 0);
    }
    DrawPanelBox(g, 32);
    // 2 - 6 would fall below zero, so the fade ends at 0. Only this step unloads the panel and
    // clears the target.
    EXPECT_EQ(g.modes.PanelFade, 0);
    EXPECT_EQ(PanelCalls("UnloadReminderPanel"), 1);
    EXPECT_EQ(g.modes.SlideTarget, TargetNone);
    // A preview fades in by 6; the busy-SMS prompt over an application keeps its fade.
    g.modes.ScreenState = ScreenReminderPreview;
    g.modes.PanelFade = 2;
    DrawPanelBox(g, 32);
    EXPECT_EQ(g.modes.PanelFade, 8);
    g.modes.ScreenState = ScreenBusySmsOverApp;
    DrawPanelBox(g, 32);
    EXPECT_EQ(g.modes.PanelFade, 8);
}

TEST_F(PreviewTest, TapsOnAPreviewAndOnTheLockScreen) {
    // Frozen, so each row's press lasts exactly its time (160 ms is the limit).
    Ctl({"clock", "freeze"});
    struct Row {
        const char* name;
        DWORD held_ms;
        // The limit itself counts as moved away: ScaleForDpi(20) is too far, one pixel less is
        // still in place.
        LONG moved;
        BYTE dual;
        bool dismissed, lock_tap;
    } rows[] = {
        {"a quick tap", 160, 0, 0, false, true},
        {"held in place", 161, 0, 0, true, true},
        {"held but moved away", 400, ScaleForDpi(20), 0, false, false},
        {"held, moved a little", 400, ScaleForDpi(20) - 1, 0, true, true},
        {"the two-label slider dismisses instead", 400, 0, 1, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        g.modes.ScreenState = ScreenReminderPreview;
        g.modes.DualLabels = r.dual;
        g.content.PressPointX = 100;
        g.content.PressPointY = 100;
        g.content.PenX = 100 + r.moved;
        g.content.PenY = 100;
        g.content.TouchDownTick = GetTickCount() - r.held_ms;
        // Asked before PreviewTap, which may change the screen state. A quick tap counts here, and
        // so does a longer one held in place.
        EXPECT_EQ(IsLockTap(g), r.lock_tap);
        // The return value says whether the tap was the preview's to handle, not whether it
        // dismissed: with one label it is true even for a quick tap that leaves the preview open.
        EXPECT_EQ(PreviewTap(g), !r.dual);
        EXPECT_EQ(g.modes.ScreenState == ScreenLock, r.dismissed);
    }
}

// A repeat needs the lock screen and a pressed music button. The dialer has its own back flag, and
// a music flag that is still set while the dialer shows must not seek either.
TEST_F(PreviewTest, HeldMusicButtonsRepeatOnlyOnTheLockScreen) {
    g.content.MusicShown = 1;
    struct Row {
        const char* name;
        BYTE state, forward, backward, dialer_back;
        int repeats;
    } rows[] = {
        {"forward held", ScreenLock, 1, 0, 0, 1},
        {"backward held", ScreenLock, 0, 1, 0, 1},
        {"the dialer's back key is not the music bar's", ScreenEmergencyDialer, 0, 0, 1, 0},
        {"a music flag left over off the lock screen", ScreenEmergencyDialer, 0, 1, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        g.modes.ScreenState = r.state;
        g.modes.ForwardPressed = r.forward;
        g.modes.BackwardPressed = r.backward;
        g.modes.DialerBackPressed = r.dialer_back;
        // Each row starts counting from 0, so repeats is what a single call adds.
        g.content.SeekRepeatCount = 0;
        SeekRepeat(g);
        EXPECT_EQ(g.content.SeekRepeatCount, r.repeats);
    }
}

} // namespace

namespace {

class TapTest : public LockWindowTest {};

TEST_F(TapTest, TheClockSwitchesBetweenItsTwoStyles) {
    Ctl({"clock", "freeze"}); // each tap lasts exactly 100 ms
    // Copies up to and including the terminator without checking the room, so the text must fit
    // the settings field.
    auto copy = [](WCHAR* to, const char16_t* from) {
        for (; *from; from++)
            *to++ = *from;
        *to = 0;
    };
    // Acts as one press and release in the same place, 100 ms long. The point is at half the
    // height of DateY, above the date and therefore on the clock.
    auto tap = [&] {
        g.layout.DateY = ScaleForDpi(100);
        g.content.PenX = g.content.PressPointX = 50;
        g.content.PenY = g.content.PressPointY = ScaleForDpi(50);
        g.content.TouchDownTick = GetTickCount() - 100;
        MainScreenTap(g);
    };
    g.settings.Clock2Path[0] = 0;
    tap();
    EXPECT_EQ(g.modes.ClockChoice, 0) << "no second clock: nothing changes";
    copy(g.settings.Clock2Path, u"clock2\\");
    // Deliberately differs from the format expected after the tap, which shows that loading the
    // second style sets TimeFormat again.
    copy(g.settings.Time2Format, u"hh':'mm");
    tap();
    EXPECT_EQ(g.modes.ClockChoice, 1);
    EXPECT_EQ(std::u16string(g.settings.ClockPath), u"clock2\\");
    // The second style's format, as loading its pictures leaves it (this phone has no
    // "clock2" folder: the hands' style, whose format has no leading zero).
    EXPECT_EQ(std::u16string(g.settings.TimeFormat), u"H':'mm");
    // The same tap leads back: the choice returns to 0 and the path to the first clock's folder.
    tap();
    EXPECT_EQ(g.modes.ClockChoice, 0);
    EXPECT_EQ(std::u16string(g.settings.ClockPath), u"clock\\");
    EXPECT_EQ(std::u16string(g.settings.TimeFormat), u"H':'mm");
}

} // namespace
