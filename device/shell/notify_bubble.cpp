// The notification bubble: hidden until a system notification pops it, which it does
// only for a class whose HKCU ControlPanel\Notifications "Options" has the pop-up bit
// (8). Shown, it is told the class (WM_NOTIFY through its chain); a tap on it
// (WM_COMMAND 1) or the dismiss command of its soft key (WM_COMMAND 0x200B) hides it.
#include "shell/notify_bubble.h"

#include "apps/apps.h"
#include "core/device.h"
#include "power/power_device.h"
#include "registry/registry_store.h"
#include "window/message.h"
#include "window/window.h"
#include "windows/windows.h"

#include <cstring>
#include <deque>
#include <string>

namespace {

constexpr uint64_t kTapCommand = 1;
constexpr uint64_t kDismissCommand = 0x200B;
constexpr uint32_t kPopUpBit = 8;
// Record drops the oldest line before it adds one at this size, so the history never holds more
// than 256 lines.
constexpr size_t kPopupsKept = 256;

struct NotifyClass {
    const char* kind;
    const char16_t* key;
};
// A row's position is the class number: ClassOf returns it and ShellBubblePop posts it as the
// wparam of WM_NOTIFY, so "email" arrives as 3. Reordering the rows changes what the receiver is
// told.
const NotifyClass kClasses[] = {
    {"reminder", u"HKCU\\ControlPanel\\Notifications\\{15F11F90-8A5F-454c-89FC-BA9B7AAB0CAD}"},
    {"sms", u"HKCU\\ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}"},
    {"mms", u"HKCU\\ControlPanel\\Notifications\\{C3465585-39EF-4c9b-B2A3-5558BF27BFB0}"},
    {"email", u"HKCU\\ControlPanel\\Notifications\\{A877D65A-239C-47a7-9304-0D347F580408}"},
    {"missed-call", u"HKCU\\ControlPanel\\Notifications\\{A877D660-239C-47a7-9304-0D347F580408}"},
};

// There is one bubble, so one record: a new pop overwrites the item that was showing, and the
// callback of the replaced item is not run.
struct Shown {
    bool showing = false;
    std::string kind;
    uint32_t item = 0;
    void (*dismissed)(uint32_t) = nullptr;
} g_shown;
std::deque<std::string> g_popups; // "TICK CLASS shown|suppressed"

int ClassOf(const char* kind) {
    for (int i = 0; i < (int)(sizeof kClasses / sizeof kClasses[0]); i++)
        if (strcmp(kClasses[i].kind, kind) == 0) return i;
    return -1;
}

// Looked up afresh at each use; the callers test for 0 and then leave the window alone.
uint32_t Bubble() {
    return WinFindWindow(u"WinCENotify", u"WinCENotify");
}

void Record(const std::string& kind, const char* what) {
    if (g_popups.size() >= kPopupsKept) g_popups.pop_front();
    g_popups.push_back(std::to_string(DeviceTick()) + " " + kind + " " + what);
}

void Hide(uint32_t hwnd, const char* how) {
    // The state is copied and cleared before the callback runs. A callback that calls
    // ShellBubbleClose then finds nothing showing and returns at once, and one that pops the next
    // item keeps its bubble, because the clearing and the hiding are already done.
    Shown was = g_shown;
    g_shown = Shown{};
    WinDeviceShowWindow(hwnd, SW_HIDE);
    JournalWrite(std::string("bubble ") + how + " " + was.kind + " " + std::to_string(was.item));
    if (was.dismissed) was.dismissed(was.item);
}

int64_t BubbleProc(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
    // The command id is the low word of wparam; the high word can carry a notification code, so
    // 0x1200B still counts as 0x200B.
    uint64_t command = wparam & 0xFFFF;
    if (msg == WM_COMMAND && g_shown.showing &&
        (command == kDismissCommand || command == kTapCommand)) {
        Hide(hwnd, command == kTapCommand ? "tap" : "dismiss");
        return 0;
    }
    return SysWindowDefProc(hwnd, msg, wparam, lparam);
}

const SysWindowDef kBubble = [] {
    SysWindowDef d;
    d.cls = u"WinCENotify";
    d.title = u"WinCENotify";
    d.proc = BubbleProc;
    d.visible = false;
    d.topmost = true;
    return d;
}();
DEVICE_SYSTEM_WINDOW(kBubble);

void Reset(uint32_t) {
    g_shown = Shown{};
    g_popups.clear();
}
DEVICE_HOOK(HOOK_START, 5, Reset);

// Items popped by the command get numbers from here upwards. Reset leaves the counter alone, so
// numbers go on across a phone restart.
uint32_t g_next_item = 0x70000000;

// Gives 0 when the command was carried out, 1 when there is no bubble to tap or dismiss, and 2 for
// wrong arguments or an unknown class. A suppressed popup also gives 0; the "popups" list tells
// the two apart.
int CmdNotify(const std::vector<std::string>& args, std::string& out) {
    if (args.size() == 2 && args[0] == "popup") {
        if (ClassOf(args[1].c_str()) < 0) return 2;
        ShellBubblePop(args[1].c_str(), g_next_item++);
        return 0;
    }
    if (args.size() == 1 && (args[0] == "tap" || args[0] == "dismiss")) {
        uint32_t hwnd = Bubble();
        if (!hwnd || !g_shown.showing) {
            out = "the bubble is not shown";
            return 1;
        }
        // Through the bubble's chain, as the user's tap on it would go.
        WinDevicePost(hwnd, WM_COMMAND, args[0] == "tap" ? kTapCommand : kDismissCommand, 0);
        return 0;
    }
    if (args.size() == 1 && args[0] == "popups") {
        for (const std::string& line : g_popups)
            out += line + "\n";
        return 0;
    }
    return 2;
}
DEVICE_APP_COMMAND("notify", CmdNotify);

} // namespace

void ShellBubblePop(const char* kind, uint32_t item, void (*dismissed)(uint32_t)) {
    int cls = ClassOf(kind);
    uint32_t options = 0;
    // A missing Options value suppresses just as a clear bit does: 9 & 8 is 8 and shows, 3 & 8 is
    // 0 and does not. A kind outside the table skips this check and is shown, but gets no
    // WM_NOTIFY, as it has no class number. Suppression leaves a bubble already on the screen as
    // it was.
    if (cls >= 0 &&
        (!RegStoreGetDword(kClasses[cls].key, u"Options", &options) || !(options & kPopUpBit))) {
        Record(kind, "suppressed");
        JournalWrite(std::string("bubble suppressed ") + kind + " " + std::to_string(item));
        return;
    }
    g_shown = Shown{true, kind, item, dismissed};
    Record(kind, "shown");
    JournalWrite(std::string("bubble pop ") + kind + " " + std::to_string(item));
    if (uint32_t hwnd = Bubble()) {
        WinDeviceShowWindow(hwnd, SW_SHOWNA);
        if (cls >= 0) WinDevicePost(hwnd, WM_NOTIFY, (uint64_t)cls, 0);
    }
}

void ShellBubbleClose(uint32_t item) {
    // The item must match, so a late close for item 5 does not hide the bubble that now shows item
    // 6. Unlike Hide, this path runs no callback and writes no journal line.
    if (!g_shown.showing || g_shown.item != item) return;
    g_shown = Shown{};
    if (uint32_t hwnd = Bubble()) WinDeviceShowWindow(hwnd, SW_HIDE);
}
