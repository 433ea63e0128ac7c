// The phone program "cprog.exe", running from boot. Its windows are made hidden in one
// order, so that their handles rise: "MSCprog"; the call dialog with the caller's
// details and the call's elapsed time; the incoming-call dialog with one child; its
// soft-key bar; on a skinned phone the skin's window. They show as the calls go.
#include "phone/phone_program.h"

#include "apps/apps.h"
#include "core/device.h"
#include "file/path_map.h"
#include "phone/phone_line.h"
#include "registry/registry_store.h"
#include "shell/shell_device.h"
#include "text/utf.h"
#include "window/message.h"
#include "window/window.h"

#include <cstdio>
#include <fstream>

namespace {

constexpr uint32_t kAddDigit = WM_APP + 0x03;
constexpr uint32_t kShowPhone = WM_APP + 0x1A;
constexpr uint32_t kSoftKeyBracket = 0xC001;
// These are the values of VK_F1 to VK_F4. ShellKeyKept turns the first two into commands for a
// soft-key bar and passes the other two on as key messages.
constexpr uint32_t kSoftKeyLeft = 0x70, kSoftKeyRight = 0x71, kTalk = 0x72, kEnd = 0x73;
// ShellKeyKept posts these as the plain numbers 1 (left key) and 2 (right key), so a change here
// must be made there too.
constexpr uint64_t kAnswerCommand = 1, kIgnoreCommand = 2;
constexpr uint64_t kSkinTimerMs = 500;
constexpr uint64_t kSkinTimerId = 1;

// The window handles and what the windows show at the moment. Started fills in the handles,
// PhoneProgramCallsChanged compares g_lines with ringing, shown_call and shown_state and changes
// the windows where they differ, and Ended empties the whole record. A pid of 0 means the program
// is not running; call changes and the Talk and End keys are then passed over.
struct Program {
    uint32_t pid = 0;
    uint32_t main = 0, call_dialog = 0, caller_info = 0, elapsed = 0;
    uint32_t incoming = 0, incoming_child = 0, bar = 0, skin = 0;
    uint32_t ringing = 0;                     // the call the incoming dialog shows
    uint32_t shown_call = 0, shown_state = 0; // the call the call dialog shows, its state then
    // A scheduled tick carries the number that was current when it was scheduled and stops once
    // the number has moved on. Raising the number therefore ends a chain of ticks without
    // unscheduling anything.
    uint64_t elapsed_generation = 0, skin_generation = 0;
    // Set while PhoneProgramCallsChanged is at work, so that a call back into it from a window
    // change returns at once.
    bool updating = false;
};
Program g_program;

bool Skinned() {
    return ProfileBool(g_device.profile, "phone.skinned", false);
}

// Data calls stay out of the dialogs and away from the keys, because both find their calls through
// FirstVoice.
bool IsVoice(const PhoneCall& c) {
    return !c.data;
}

// The map is walked in key order, so of two calls in the same state the one with the lower key is
// found. The pointer leads into g_lines.calls and holds until that entry is erased.
PhoneCall* FirstVoice(uint32_t state) {
    for (auto& [id, c] : g_lines.calls)
        if (IsVoice(c) && c.state == state) return &c;
    return nullptr;
}

// The call the call dialog is about: the connected one, else the one being dialled,
// else a held one.
PhoneCall* ActiveCall() {
    // A busy call ranks between one being dialled and a held one. With one call connected and
    // another held the connected one is returned; a ringing call alone gives null.
    if (PhoneCall* c = FirstVoice(CALL_CONNECTED)) return c;
    if (PhoneCall* c = FirstVoice(CALL_DIALING)) return c;
    if (PhoneCall* c = FirstVoice(CALL_BUSY)) return c;
    return FirstVoice(CALL_ONHOLD);
}

// Whole seconds, rounded down, with hours from 3600 seconds on: 65000 ms gives "1:05", and 3725000
// ms is 3725 s and gives "1:02:05".
std::u16string ElapsedText(uint64_t ms) {
    uint64_t s = ms / 1000;
    char text[32];
    if (s >= 3600)
        snprintf(text, sizeof text, "%llu:%02llu:%02llu", (unsigned long long)(s / 3600),
                 (unsigned long long)(s / 60 % 60), (unsigned long long)(s % 60));
    else
        snprintf(text, sizeof text, "%llu:%02llu", (unsigned long long)(s / 60),
                 (unsigned long long)(s % 60));
    return Utf8ToUtf16(text);
}

// While a call is connected its time goes up each phone second.
void TickElapsed(uint64_t generation) {
    Program& p = g_program;
    if (generation != p.elapsed_generation) return;
    // The call is looked up again by id because it may have ended since the tick was scheduled. If
    // it is gone or no longer connected the chain ends here, with the text left as it stands.
    PhoneCall* c = CallFind(p.shown_call);
    if (!c || c->state != CALL_CONNECTED) return;
    uint64_t ms = DeviceTick() - c->connected_at;
    WinDeviceSetText(p.elapsed, ElapsedText(ms));
    // Aims at the call's next full second instead of 1000 ms from now, so small delays do not add
    // up: at 12340 ms the next tick is due 660 ms later, at 13000.
    DeviceSchedule(DeviceTick() + 1000 - ms % 1000, [generation] { TickElapsed(generation); });
}

// The skin's window is told to draw while the call rings.
void TickSkin(uint64_t generation) {
    Program& p = g_program;
    // If the ringing stops and starts again within 500 ms, the generation goes from 1 through 2 to
    // 3. The old tick still carries 1 and drops out, so two chains do not run side by side.
    if (generation != p.skin_generation || !p.ringing) return;
    WinDevicePost(p.skin, WM_TIMER, kSkinTimerId, 0);
    DeviceSchedule(DeviceTick() + kSkinTimerMs, [generation] { TickSkin(generation); });
}

std::u16string CallerInfoText(const PhoneCall& c) {
    std::u16string number = Utf8ToUtf16(c.number);
    if (c.name.empty()) return number;
    return Utf8ToUtf16(c.name) + u"\r\n" + number;
}

// Behind every other window but the desktop, as windows made at boot lie.
void ToTheBack(uint32_t hwnd) {
    // Finds the last listed window that is neither this one nor the desktop, and goes behind it.
    // With no such window last stays 0 and the order is left alone.
    uint32_t last = 0;
    for (uint32_t h : WinTopLevelWindows()) {
        std::u16string cls;
        if (h != hwnd && WinWindowClass(h, cls) && cls != u"DesktopExplorerWindow") last = h;
    }
    if (last) WinDevicePlaceBehind(hwnd, last);
}

// The bar and the skin are made topmost and shown with SW_SHOWNA, which does not activate them.
// The incoming dialog is made the foreground window last, after everything else is up.
void ShowRinging() {
    Program& p = g_program;
    WinDeviceShowWindow(p.incoming, SW_SHOW);
    WinDeviceSetTopmost(p.bar, true);
    WinDeviceShowWindow(p.bar, SW_SHOWNA);
    if (p.skin) {
        WinDeviceSetTopmost(p.skin, true);
        WinDeviceShowWindow(p.skin, SW_SHOWNA);
        WinDevicePost(p.skin, WM_ERASEBKGND, 0, 0);
        uint64_t generation = ++p.skin_generation;
        DeviceSchedule(DeviceTick() + kSkinTimerMs, [generation] { TickSkin(generation); });
    }
    WinDeviceSetForeground(p.incoming);
}

// Undoes ShowRinging: the raised generation stops the skin's ticks, the bar and skin give up their
// topmost place, and the hidden windows go to the back. The skin's handle is 0 on a phone without
// a skin, hence the tests.
void HideRinging() {
    Program& p = g_program;
    p.skin_generation++;
    if (p.skin) {
        WinDeviceShowWindow(p.skin, SW_HIDE);
        WinDeviceSetTopmost(p.skin, false);
    }
    WinDeviceShowWindow(p.bar, SW_HIDE);
    WinDeviceSetTopmost(p.bar, false);
    WinDeviceShowWindow(p.incoming, SW_HIDE);
    for (uint32_t h : {p.incoming, p.bar, p.skin})
        if (h) ToTheBack(h);
}

// Brings the call dialog in line with ActiveCall. The shown id and state are remembered, so a
// change that does not touch them leaves the dialog alone and does not pull it to the front again.
void UpdateCallDialog(bool ringing) {
    Program& p = g_program;
    PhoneCall* c = ActiveCall();
    if (!c) {
        if (p.shown_call) {
            p.shown_call = p.shown_state = 0;
            p.elapsed_generation++;
            WinDeviceShowWindow(p.call_dialog, SW_HIDE);
            WinDeviceSetText(p.caller_info, u"");
            WinDeviceSetText(p.elapsed, u"");
        }
        return;
    }
    bool changed = c->id != p.shown_call || c->state != p.shown_state;
    if (!changed) return;
    // Worked out before shown_call is overwritten below. When call 3 goes from connected to held,
    // the id is the same and the dialog keeps its place; when call 4 is dialled next, it comes
    // forward.
    bool to_front = c->state == CALL_CONNECTED || c->state == CALL_DIALING || c->id != p.shown_call;
    p.shown_call = c->id;
    p.shown_state = c->state;
    WinDeviceSetText(p.caller_info, CallerInfoText(*c));
    // Raised for whichever state is shown next, so a call put on hold stops its clock. Its last
    // time stays on the dialog, while a call being dialled starts with an empty text.
    uint64_t generation = ++p.elapsed_generation;
    if (c->state == CALL_CONNECTED) {
        WinDeviceSetText(p.elapsed, ElapsedText(DeviceTick() - c->connected_at));
        uint64_t ms = DeviceTick() - c->connected_at;
        DeviceSchedule(DeviceTick() + 1000 - ms % 1000, [generation] { TickElapsed(generation); });
    } else if (c->state == CALL_DIALING) {
        WinDeviceSetText(p.elapsed, u"");
    }
    if (!WinWindowVisible(p.call_dialog)) WinDeviceShowWindow(p.call_dialog, SW_SHOWNA);
    // A ringing call keeps its dialog in front.
    if (to_front && !ringing) WinDeviceSetForeground(p.call_dialog);
}

// Puts the connected voice call on hold before connecting the ringing one, so the two are not
// connected at the same time. False when no voice call rings.
bool Answer() {
    PhoneCall* ringing = FirstVoice(CALL_OFFERING);
    if (!ringing) return false;
    uint32_t id = ringing->id;
    if (PhoneCall* talking = FirstVoice(CALL_CONNECTED)) CallSetState(*talking, CALL_ONHOLD);
    // Looked up again by id, since the state change above may have altered the calls and left the
    // earlier pointer without its entry.
    if (PhoneCall* c = CallFind(id)) CallSetState(*c, CALL_CONNECTED);
    return true;
}

// Ends the ringing voice call and leaves a connected or held one as it is.
bool Ignore() {
    PhoneCall* ringing = FirstVoice(CALL_OFFERING);
    if (!ringing) return false;
    CallSetState(*ringing, CALL_DISCONNECTED);
    return true;
}

// End: the connected call ends (a waiting call rings on, a held one stays held); without
// one, a ringing call is rejected, else a call being dialled ends.
void EndKey() {
    if (PhoneCall* c = FirstVoice(CALL_CONNECTED)) {
        CallSetState(*c, CALL_DISCONNECTED);
    } else if (PhoneCall* r = FirstVoice(CALL_OFFERING)) {
        CallSetState(*r, CALL_DISCONNECTED);
    } else if (PhoneCall* d = FirstVoice(CALL_DIALING)) {
        CallSetState(*d, CALL_DISCONNECTED);
    }
}

// Called for WM_KEYDOWN alone, so a press acts once and the release does nothing here. Talk
// without a ringing call has no effect, as Answer then returns false.
void Key(uint64_t vk) {
    if (vk == kTalk) Answer();
    if (vk == kEnd) EndKey();
}

int64_t MainProc(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (msg == kAddDigit) {
        PhoneCall* c = FirstVoice(CALL_CONNECTED);
        char ch = (char)wparam;
        bool digit = (ch >= '0' && ch <= '9') || ch == '*' || ch == '#';
        // The cast to char keeps just the low byte, so 0x131 would look like '1'; the test against
        // 0x80 on the full wparam turns it away. A digit without a connected voice call, or after
        // the 256th, is dropped, and the message still counts as handled.
        if (c && digit && wparam < 0x80 && c->digits.size() < 256) c->digits += ch;
        return 0;
    }
    if (msg == kShowPhone) {
        AppBringToFront(hwnd);
        return 0;
    }
    if (msg == WM_KEYDOWN) Key(wparam);
    return SysWindowDefProc(hwnd, msg, wparam, lparam);
}

// Shared by the call dialog, the incoming dialog and the skin's window, so Talk and End work the
// same in whichever of them gets the key.
int64_t DialogProc(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (msg == WM_KEYDOWN) Key(wparam);
    return SysWindowDefProc(hwnd, msg, wparam, lparam);
}

int64_t BarProc(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (msg == WM_COMMAND) {
        // The command is the low word of wparam; the high word is ignored.
        if ((wparam & 0xFFFF) == kAnswerCommand) Answer();
        if ((wparam & 0xFFFF) == kIgnoreCommand) Ignore();
        return 0;
    }
    if (msg == kSoftKeyBracket) return 0;
    return SysWindowDefProc(hwnd, msg, wparam, lparam);
}

// A strip along the bottom edge, 26 pixels high at 96 dpi. At 192 dpi on a screen 640 high it is
// 52 high and starts at 588.
void PlaceBar(int32_t& x, int32_t& y, int32_t& cx, int32_t& cy) {
    int32_t h = 26 * g_device.profile.dpi / 96;
    x = 0;
    y = g_device.profile.screen_height - h;
    cx = g_device.profile.screen_width;
    cy = h;
}

void PlaceChild(int32_t& x, int32_t& y, int32_t& cx, int32_t& cy) {
    x = 0;
    y = 0;
    cx = g_device.profile.screen_width;
    cy = 60 * g_device.profile.dpi / 96;
}

// The same size as PlaceChild and directly beneath it: at 96 dpi the first child covers rows 0 to
// 59 and this one starts at 60.
void PlaceChildBelow(int32_t& x, int32_t& y, int32_t& cx, int32_t& cy) {
    PlaceChild(x, y, cx, cy);
    y = cy;
}

// Windows start hidden by this default; Started sets visible on the children, so that they appear
// together with their dialog.
SysWindowDef Def(const char16_t* cls, const char16_t* title, SysWndProc proc) {
    SysWindowDef d;
    d.cls = cls;
    d.title = title;
    d.proc = proc;
    d.visible = false;
    return d;
}

// The phone's long-press Send shortcut, as a skinned phone ships it.
void PlaceLongSendShortcut() {
    std::string host;
    // A shortcut already there is kept, so one that was changed on the phone is not overwritten at
    // the next start. A path that does not resolve is passed over without a word.
    bool exists = false;
    if (PathResolveUnder(g_device.folder + "/fs", u"\\Windows\\long_send.lnk", true, host,
                         &exists) != 0 ||
        exists)
        return;
    std::ofstream(host, std::ios::binary) << "#\"\\Windows\\cprog.exe\" -longsend";
}

// Makes the windows for a new run of the program. The order of the AppAddWindow and AppAddChild
// calls matters: handles must rise in that order, and a child needs its parent's handle.
void Started(uint32_t pid, uint32_t main) {
    Program& p = g_program;
    p = Program{};
    p.pid = pid;
    p.main = main;
    WinDeviceShowWindow(main, SW_HIDE);
    std::u16string call_title =
        Utf8ToUtf16(ProfileValue(g_device.profile, "phone.call_title", "Phone"));
    std::u16string incoming_title =
        Utf8ToUtf16(ProfileValue(g_device.profile, "phone.incoming_title", "Phone - Incoming..."));
    p.call_dialog = AppAddWindow(pid, Def(u"Dialog", call_title.c_str(), DialogProc));
    SysWindowDef info = Def(u"MS_PHONE_CALLERIDINFO", u"", nullptr);
    info.visible = true;
    info.place = PlaceChild;
    p.caller_info = AppAddChild(pid, p.call_dialog, info);
    SysWindowDef time = Def(u"MS_PHONE_ELAPSEDTIME", u"", nullptr);
    time.visible = true;
    time.place = PlaceChildBelow;
    p.elapsed = AppAddChild(pid, p.call_dialog, time);
    p.incoming = AppAddWindow(pid, Def(u"Dialog", incoming_title.c_str(), DialogProc));
    SysWindowDef caller = Def(u"static", u"", nullptr);
    caller.visible = true;
    caller.place = PlaceChild;
    p.incoming_child = AppAddChild(pid, p.incoming, caller);
    SysWindowDef bar = Def(u"menu_worker", u"", BarProc);
    bar.place = PlaceBar;
    bar.exstyle = WS_EX_ABOVESTARTUP;
    p.bar = AppAddWindow(pid, bar);
    if (Skinned()) {
        p.skin = AppAddWindow(pid, Def(u"Dialog", u"", DialogProc));
        PlaceLongSendShortcut();
    }
    for (uint32_t h : {p.main, p.call_dialog, p.incoming, p.bar, p.skin})
        if (h) ToTheBack(h);
    // Comes last because it needs pid and the handles. A call that already exists when the program
    // starts, say one that is ringing, gets its windows here.
    PhoneProgramCallsChanged();
}

// The pid is compared so that the end of another process does not wipe the record of the running
// one.
void Ended(uint32_t pid) {
    if (g_program.pid == pid) g_program = Program{};
}

const AppKind kPhoneProgram = [] {
    AppKind k;
    k.exe = "cprog.exe";
    k.cls = u"MSCprog";
    k.title = u"Phone";
    k.proc = MainProc;
    k.started_by_path = true;
    k.started = Started;
    k.ended = Ended;
    return k;
}();
DEVICE_APP(kPhoneProgram);

void StartAtBoot(uint32_t) {
    // Clears the handles of the previous boot, so that call changes are passed over until Started
    // has set a new pid.
    g_program = Program{};
    if (Skinned()) RegStoreSetDword(u"HKLM\\Security\\Phone\\Skin", u"Enabled", 1);
    AppStartOptions options;
    options.background = true;
    AppStart("cprog.exe", options);
}
// After the shell's windows (50), the seeded values (60) and the home screen (95).
DEVICE_HOOK(HOOK_START, 96, StartAtBoot);

// The shell's soft-key window, which the soft-key bars' commands name.
bool HasSoftKeyWindow() {
    return ProfileBool(g_device.profile, "shell.softkey_ce", true);
}
const SysWindowDef kSoftKeyWindow = [] {
    SysWindowDef d;
    d.cls = u"MS_SOFTKEY_CE_1.0";
    d.title = u"";
    d.place = PlaceBar;
    d.visible = false;
    d.present = HasSoftKeyWindow;
    return d;
}();
DEVICE_SYSTEM_WINDOW(kSoftKeyWindow);

// The bar of the program that owns the window: its top-level "menu_worker".
uint32_t BarOf(uint32_t hwnd) {
    uint32_t pid = WinWindowPid(hwnd);
    if (!pid) return 0;
    // The phone's own bar is known by handle, so the search by class is for other programs. The
    // result is 0 when the window has no process or its program has no such bar.
    if (pid == g_program.pid) return g_program.bar;
    for (uint32_t h : WinTopLevelWindows()) {
        std::u16string cls;
        if (WinWindowPid(h) == pid && WinWindowClass(h, cls) && cls == u"menu_worker") return h;
    }
    return 0;
}

} // namespace

void PhoneProgramCallsChanged() {
    Program& p = g_program;
    if (!p.pid || p.updating) return;
    p.updating = true;
    PhoneCall* ringing = FirstVoice(CALL_OFFERING);
    uint32_t ringing_id = ringing ? ringing->id : 0;
    // Windows change just when ringing begins or stops. If call 3 stops while call 5 also rings,
    // the last branch stores 5 and the dialog stays up without being shown anew.
    if (ringing_id && !p.ringing) {
        p.ringing = ringing_id;
        ShowRinging();
    } else if (!ringing_id && p.ringing) {
        p.ringing = 0;
        HideRinging();
    } else {
        p.ringing = ringing_id;
    }
    UpdateCallDialog(ringing_id != 0);
    p.updating = false;
}

void ShellKeyKept(uint32_t vk, bool down) {
    Program& p = g_program;
    if (vk == kSoftKeyLeft || vk == kSoftKeyRight) {
        // Soft keys act on the press; the release is swallowed here so that the command is not
        // posted twice.
        if (!down) return;
        if (uint32_t bar = BarOf(WinForegroundWindow()))
            WinDevicePost(bar, WM_COMMAND, vk == kSoftKeyLeft ? 1 : 2, 0);
        return;
    }
    if ((vk != kTalk && vk != kEnd) || !p.pid) return;
    // The incoming dialog comes first, then a visible call dialog, then the main window, which
    // takes the key even while hidden.
    uint32_t target = p.ringing                         ? p.incoming
                      : WinWindowVisible(p.call_dialog) ? p.call_dialog
                                                        : p.main;
    // The repeat count is 1. For a release bits 30 and 31 are set as well, as WM_KEYUP has them:
    // the key was down before and is now going up.
    int64_t lparam = down ? 1 : (int64_t)0xC0000001u;
    WinDevicePostInput(target, down ? WM_KEYDOWN : WM_KEYUP, vk, lparam);
}

bool PhoneProgramAnswer() {
    return Answer();
}

bool PhoneProgramIgnore() {
    return Ignore();
}
