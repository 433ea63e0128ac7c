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
