// The placeholders of lock_later.h. Each counts its call by name and does nothing more;
// the weather worker waits for its quit event so that start-up and exit run as they will.
#include "lock_later.h"

#include "kernel/kernel.h"
#include "lock_globals.h"

#include <atomic>
#include <cstring>

namespace {

// Tracks how often each placeholder is reached, through one static table of names and counters. A
// placeholder passes its own name to Count, which finds the row by strcmp and raises it;
// LaterCalls reads that row and ResetLaterCalls zeroes them all. The name string is the only link
// between a function and its row, so the two spellings must agree. The counters are atomic, so
// calls from several threads lose no increment, but a reset clears them one after another, not in
// a single step.
struct LaterCall {
    const char* name;
    std::atomic<int> calls;
};

// Loops over the table are range-based, so a row can come or go with no count to keep in step.
// Once a row is removed, LaterCalls answers -1 for its name.
LaterCall g_later[] = {
    {"LoadReminderPanel", 0},   {"LoadMessagePanel", 0},      {"LoadTaskPanel", 0},
    {"LoadMissedCallPanel", 0}, {"UnloadReminderPanel", 0},   {"UnloadMessagePanel", 0},
    {"UnloadTaskPanel", 0},     {"UnloadMissedCallPanel", 0}, {"GetAP", 0},
    {"UpdateMusicTitle", 0},    {"DrawMusicControls", 0},     {"DrawPressedHighlight", 0},
    {"LaunchReminder", 0},      {"LaunchMessaging", 0},       {"LaunchCallLog", 0},
    {"LaunchPhone", 0},         {"LaunchFlexMail", 0},        {"LaunchWindowsLive", 0},
    {"LaunchTasks", 0},         {"LaunchTargetOverride", 0},  {"SendBusySms", 0},
};

void Count(const char* name) {
    // A name without a row falls out of the loop uncounted and unreported, so a new placeholder
    // needs its row as well.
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

void LoadReminderPanel(LockGlobals&) {
    Count("LoadReminderPanel");
}
bool LoadMessagePanel(LockGlobals&, LPCWSTR) {
    Count("LoadMessagePanel");
    // The key is not looked at, so the answer is the same for each message.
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
// Calls for different kinds add up in one counter; the kind is not recorded.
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
