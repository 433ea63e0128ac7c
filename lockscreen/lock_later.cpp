// The placeholders of lock_later.h. Each counts its call by name and does nothing more;
// the weather worker waits for its quit event so that start-up and exit run as they will.
#include "lock_later.h"

#include "kernel/kernel.h"
#include "lock_globals.h"

#include <atomic>
#include <cstring>

namespace {

struct LaterCall {
    const char* name;
    std::atomic<int> calls;
};

LaterCall g_later[] = {
    {"SliderTick", 0},
    {"GlideStep", 0},
    {"SetUnlockSlider", 0},
    {"SetSlideTarget", 0},
    {"SlideUnlockDone", 0},
    {"CloseCurtains", 0},
    {"OpenCurtains", 0},
    {"PadSlideOut", 0},
    {"LeavePadScreen", 0},
    {"UnloadPasswordPad", 0},
    {"DrawPasswordScreen", 0},
    {"HangUpEmergencyCall", 0},
    {"RestorePadFromDialer", 0},
    {"DialerCallDialing", 0},
    {"DialerCallConnected", 0},
    {"DialerCallDisconnected", 0},
    {"DialerCallBusy", 0},
    {"EmergencyTimerTick", 0},
    {"DrawPanelBox", 0},
    {"PenDown", 0},
    {"PenMove", 0},
    {"PenUp", 0},
    {"KeyDown", 0},
    {"KeyUp", 0},
    {"SeekRepeat", 0},
    {"RunIncomingCaller", 0},
    {"RunDialingScreen", 0},
    {"AwakeCallerID", 0},
    {"EndCaller", 0},
    {"IgnoreCall", 0},
    {"UpdateIncomingCaller", 0},
    {"UpdateIncomingProperty", 0},
    {"HideCallWindows", 0},
    {"DrawCallerScreen", 0},
    {"FindElapsedTimeWindow", 0},
    {"CallerNumberChanged", 0},
    {"CallerNameChanged", 0},
    {"UpdateInCallPanel", 0},
    {"UpdateLastCallPanel", 0},
    {"OpenVolumeOverlay", 0},
    {"ClosePhoneDevice", 0},
    {"DrawRingerVolume", 0},
    {"DrawInCallVolume", 0},
    {"ShowPowerOffScreen", 0},
    {"AnimateShutDown", 0},
    {"DrawPowerOffScreen", 0},
    {"FreePowerOffImages", 0},
    {"PulseSystemLock", 0},
    {"ShowBusySmsPrompt", 0},
    {"UnloadBusySmsPrompt", 0},
    {"LoadReminderPanel", 0},
    {"LoadMessagePanel", 0},
    {"LoadTaskPanel", 0},
    {"LoadMissedCallPanel", 0},
    {"UnloadReminderPanel", 0},
    {"UnloadMessagePanel", 0},
    {"UnloadTaskPanel", 0},
    {"UnloadMissedCallPanel", 0},
    {"GetAP", 0},
    {"UpdateMusicTitle", 0},
    {"DrawMusicControls", 0},
    {"DrawPressedHighlight", 0},
    {"LaunchReminder", 0},
    {"LaunchMessaging", 0},
    {"LaunchCallLog", 0},
    {"LaunchPhone", 0},
    {"LaunchFlexMail", 0},
    {"LaunchWindowsLive", 0},
    {"LaunchTasks", 0},
    {"LaunchTargetOverride", 0},
    {"SendBusySms", 0},
};

void Count(const char* name) {
    for (LaterCall& c : g_later)
        if (strcmp(c.name, name) == 0) {
            c.calls++;
            return;
        }
}

} // namespace

int LaterCalls(const char* name) {
    for (const LaterCall& c : g_later)
        if (strcmp(c.name, name) == 0) return c.calls;
    return -1;
}

void ResetLaterCalls() {
    for (LaterCall& c : g_later)
        c.calls = 0;
}

void SliderTick(LockGlobals&) {
    Count("SliderTick");
}
void GlideStep(LockGlobals&) {
    Count("GlideStep");
}
void SetUnlockSlider(LockGlobals&) {
    Count("SetUnlockSlider");
}
void SetSlideTarget(LockGlobals&, BYTE, bool) {
    Count("SetSlideTarget");
}
void SlideUnlockDone(LockGlobals&, bool) {
    Count("SlideUnlockDone");
}
void CloseCurtains(LockGlobals&, bool) {
    Count("CloseCurtains");
}
void OpenCurtains(LockGlobals&, bool, bool) {
    Count("OpenCurtains");
}
void PadSlideOut(LockGlobals&, bool) {
    Count("PadSlideOut");
}
void LeavePadScreen(LockGlobals&, bool, bool) {
    Count("LeavePadScreen");
}
void UnloadPasswordPad(LockGlobals&) {
    Count("UnloadPasswordPad");
}
void DrawPasswordScreen(LockGlobals&, BYTE, BYTE) {
    Count("DrawPasswordScreen");
}
void HangUpEmergencyCall(LockGlobals&) {
    Count("HangUpEmergencyCall");
}
void RestorePadFromDialer(LockGlobals&) {
    Count("RestorePadFromDialer");
}
void DialerCallDialing(LockGlobals&) {
    Count("DialerCallDialing");
}
void DialerCallConnected(LockGlobals&) {
    Count("DialerCallConnected");
}
void DialerCallDisconnected(LockGlobals&) {
    Count("DialerCallDisconnected");
}
void DialerCallBusy(LockGlobals&) {
    Count("DialerCallBusy");
}
void EmergencyTimerTick(LockGlobals&) {
    Count("EmergencyTimerTick");
}
void DrawPanelBox(LockGlobals&, BYTE) {
    Count("DrawPanelBox");
}
void PenDown(LockGlobals&, LONG, LONG) {
    Count("PenDown");
}
void PenMove(LockGlobals&, LONG, LONG) {
    Count("PenMove");
}
void PenUp(LockGlobals&, LONG, LONG) {
    Count("PenUp");
}
void KeyDown(LockGlobals&, UINT) {
    Count("KeyDown");
}
void KeyUp(LockGlobals&, UINT) {
    Count("KeyUp");
}
void SeekRepeat(LockGlobals&) {
    Count("SeekRepeat");
}
void RunIncomingCaller(LockGlobals&) {
    Count("RunIncomingCaller");
}
void RunDialingScreen(LockGlobals&, WPARAM) {
    Count("RunDialingScreen");
}
void AwakeCallerID(LockGlobals&) {
    Count("AwakeCallerID");
}
void EndCaller(LockGlobals&, WPARAM) {
    Count("EndCaller");
}
void IgnoreCall(LockGlobals&, WPARAM) {
    Count("IgnoreCall");
}
void UpdateIncomingCaller(LockGlobals&) {
    Count("UpdateIncomingCaller");
}
void UpdateIncomingProperty(LockGlobals&) {
    Count("UpdateIncomingProperty");
}
void HideCallWindows(LockGlobals&) {
    Count("HideCallWindows");
}
void DrawCallerScreen(LockGlobals&, BYTE) {
    Count("DrawCallerScreen");
}
HWND FindElapsedTimeWindow(LockGlobals&) {
    Count("FindElapsedTimeWindow");
    return 0;
}
void CallerNumberChanged(LockGlobals&) {
    Count("CallerNumberChanged");
}
void CallerNameChanged(LockGlobals&) {
    Count("CallerNameChanged");
}
void UpdateInCallPanel(LockGlobals&) {
    Count("UpdateInCallPanel");
}
void UpdateLastCallPanel(LockGlobals&) {
    Count("UpdateLastCallPanel");
}
void OpenVolumeOverlay(LockGlobals&) {
    Count("OpenVolumeOverlay");
}
void ClosePhoneDevice(LockGlobals&) {
    Count("ClosePhoneDevice");
}
void DrawRingerVolume(LockGlobals&, BYTE) {
    Count("DrawRingerVolume");
}
void DrawInCallVolume(LockGlobals&, BYTE) {
    Count("DrawInCallVolume");
}
void ShowPowerOffScreen(LockGlobals&) {
    Count("ShowPowerOffScreen");
}
void AnimateShutDown(LockGlobals&, int, int) {
    Count("AnimateShutDown");
}
void DrawPowerOffScreen(LockGlobals&, BYTE) {
    Count("DrawPowerOffScreen");
}
void FreePowerOffImages(LockGlobals&) {
    Count("FreePowerOffImages");
}
void PulseSystemLock(LockGlobals&) {
    Count("PulseSystemLock");
}
void ShowBusySmsPrompt(LockGlobals&, bool) {
    Count("ShowBusySmsPrompt");
}
void UnloadBusySmsPrompt(LockGlobals&, bool) {
    Count("UnloadBusySmsPrompt");
}
void LoadReminderPanel(LockGlobals&) {
    Count("LoadReminderPanel");
}
bool LoadMessagePanel(LockGlobals&, LPCWSTR) {
    Count("LoadMessagePanel");
    return false;
}
void LoadTaskPanel(LockGlobals&) {
    Count("LoadTaskPanel");
}
void LoadMissedCallPanel(LockGlobals&) {
    Count("LoadMissedCallPanel");
}
void UnloadReminderPanel(LockGlobals&) {
    Count("UnloadReminderPanel");
}
void UnloadMessagePanel(LockGlobals&) {
    Count("UnloadMessagePanel");
}
void UnloadTaskPanel(LockGlobals&) {
    Count("UnloadTaskPanel");
}
void UnloadMissedCallPanel(LockGlobals&) {
    Count("UnloadMissedCallPanel");
}
void GetAP(LockGlobals&) {
    Count("GetAP");
}
void UpdateMusicTitle(LockGlobals&) {
    Count("UpdateMusicTitle");
}
void DrawMusicControls(LockGlobals&, BYTE) {
    Count("DrawMusicControls");
}
void DrawPressedHighlight(LockGlobals&, BYTE, LONG, LONG, LONG, LONG, BYTE) {
    Count("DrawPressedHighlight");
}
void LaunchReminder(LockGlobals&) {
    Count("LaunchReminder");
}
void LaunchMessaging(LockGlobals&, int) {
    Count("LaunchMessaging");
}
void LaunchCallLog(LockGlobals&) {
    Count("LaunchCallLog");
}
void LaunchPhone(LockGlobals&) {
    Count("LaunchPhone");
}
void LaunchFlexMail(LockGlobals&) {
    Count("LaunchFlexMail");
}
void LaunchWindowsLive(LockGlobals&) {
    Count("LaunchWindowsLive");
}
void LaunchTasks(LockGlobals&) {
    Count("LaunchTasks");
}
bool LaunchTargetOverride(LockGlobals&, BYTE) {
    Count("LaunchTargetOverride");
    return false;
}
void SendBusySms(LockGlobals&) {
    Count("SendBusySms");
}
