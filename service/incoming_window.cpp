// The takeover of the phone's incoming-call dialog. Everything here runs on the
// service's main thread; the replaced procedures too (the phone program's messages to
// its windows wait in their queue until this thread passes them on), so the waits of
// HideIncomingWindow hold the dialog's messages back and never the phone program.
#include "incoming_window.h"

#include "lock_screen.h"
#include "phone_line.h"
#include "protocol/protocol.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"
#include "window/keyboard.h"

#include <cstring>

namespace {

constexpr WCHAR kPhoneNotificationKey[] = u"ControlPanel\\Notifications\\Phone";
// Counted from one start tick for the whole of HideIncomingWindow, not for each search: a dialog
// found after 4000 ms leaves the bar at most 5000.
constexpr DWORD kHideDeadlineMs = 9000;
// SoftKeyCommand sends this to the bar with 1 before a command and 0 after it.
constexpr UINT kSoftKeyBracket = 0xC001;

// Only the length of the prefix is compared, so "Dialog" also accepts a longer class name that
// starts with it. A window whose class cannot be read never matches.
bool ClassBegins(HWND hwnd, LPCWSTR prefix, bool ignore_case) {
    WCHAR cls[64];
    if (GetClassNameW(hwnd, cls, 64) <= 0) return false;
    size_t n = wcslen(prefix);
    return ignore_case ? _wcsnicmp(cls, prefix, n) == 0 : wcsncmp(cls, prefix, n) == 0;
}

bool TitleBegins(HWND hwnd, LPCWSTR prefix) {
    WCHAR title[INCOMING_TEXT_CHARS];
    // The result needs no test: on failure the title is left empty, which matches no prefix but an
    // empty one.
    GetWindowTextW(hwnd, title, INCOMING_TEXT_CHARS);
    return _wcsnicmp(title, prefix, wcslen(prefix)) == 0;
}

DWORD ProcessOf(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

// Stops at the first hit and hands it back through g.IncomingWindow. The caller must build
// IncomingTitlePrefix and clear IncomingWindow beforehand.
BOOL CALLBACK FindByPrefix(HWND hwnd, LPARAM) {
    ServiceGlobals& g = g_service;
    if (!ClassBegins(hwnd, u"Dialog", true) || !TitleBegins(hwnd, g.IncomingTitlePrefix))
        return TRUE;
    g.IncomingWindow = hwnd;
    return FALSE;
}

struct BarSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindBar(HWND hwnd, LPARAM lparam) {
    BarSearch* s = (BarSearch*)lparam;
    // The process is compared because other programs can have a bar of the same class.
    if (!ClassBegins(hwnd, u"menu_worker", false) || ProcessOf(hwnd) != s->pid) return TRUE;
    if (!(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_ABOVESTARTUP)) return TRUE;
    s->found = hwnd;
    return FALSE;
}

struct SkinSearch {
    DWORD pid;
    bool by_title;
    HWND found;
};

// Takes a dialog of the phone's process that has no child windows; FindDialogTitled asks for the
// opposite. The title must be empty, or begin with the phone title when by_title is set.
BOOL CALLBACK FindSkin(HWND hwnd, LPARAM lparam) {
    SkinSearch* s = (SkinSearch*)lparam;
    if (ProcessOf(hwnd) != s->pid || GetWindow(hwnd, GW_CHILD) ||
        !ClassBegins(hwnd, u"Dialog", true))
        return TRUE;
    WCHAR title[INCOMING_TEXT_CHARS];
    GetWindowTextW(hwnd, title, INCOMING_TEXT_CHARS);
    bool hit = s->by_title
                   ? _wcsnicmp(title, g_service.PhoneTitle, wcslen(g_service.PhoneTitle)) == 0
                   : title[0] == 0;
    if (!hit) return TRUE;
    s->found = hwnd;
    return FALSE;
}

// Remembers the window by which the dialog was found and takes it over.
HWND Found(HWND hwnd) {
    ServiceGlobals& g = g_service;
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"IncomingText", g.IncomingText);
    WriteServiceLog(u"IncomingTEXT: %s", g.IncomingText);
    SubclassIncomingWindow(hwnd);
    return hwnd;
}

HWND FindDialogTitled(LPCWSTR title) {
    HWND hwnd = FindWindowW(u"Dialog", title);
    return (hwnd && GetWindow(hwnd, GW_CHILD)) ? hwnd : 0;
}

// Sends the press and the release together. No window is named, so callers bring the intended one
// to the front first.
void PressKey(BYTE key) {
    keybd_event(key, 0, KEYEVENTF_SILENT, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
}

// Looks for the bar until the deadline and shrinks it away once found; a bar found by
// an earlier call is neither searched nor shrunk again.
void SearchSoftKeyBar(DWORD deadline_start, DWORD sleep_ms) {
    ServiceGlobals& g = g_service;
    DebugLog(u"Finding incoming menu_worker...");
    // The start tick is the caller's, so the time already spent on the dialog counts: with 9200 ms
    // gone the loop does not run even once. The unsigned difference stays right when the tick
    // count wraps. The search also ends as soon as g.Incoming clears.
    while (g.Incoming && GetTickCount() - deadline_start < kHideDeadlineMs) {
        FindSoftKeyBar(g.IncomingWindow);
        if (g.SoftKeyBar) break;
        Sleep(sleep_ms);
    }
    if (!g.SoftKeyBar) {
        WriteServiceLog(u"Incoming no menu_worker!");
        return;
    }
    // Zero size just outside the corner takes the bar off the screen while it stays able to
    // receive the commands of SoftKeyCommand.
    MoveWindow(g.SoftKeyBar, -1, -1, 0, 0, FALSE);
}

} // namespace

// Run before the stored handles are used, since the phone program may have closed its windows
// since they were found.
void ForgetGonePhoneWindows() {
    ServiceGlobals& g = g_service;
    if (g.IncomingWindow && !IsWindow(g.IncomingWindow)) {
        // The saved procedure goes with its window. If it stayed, SubclassIncomingWindow would
        // take the next dialog for one already taken over and refuse it.
        if (g.IncomingSubclassWindow == g.IncomingWindow) {
            g.IncomingSubclassWindow = 0;
            g.IncomingOldProc = 0;
        }
        g.IncomingWindow = 0;
    }
    if (g.SoftKeyBar && !IsWindow(g.SoftKeyBar)) g.SoftKeyBar = 0;
    if (g.CallDialog && !IsWindow(g.CallDialog)) g.CallDialog = 0;
    if (g.SkinWindow && !IsWindow(g.SkinWindow)) {
        if (g.SkinSubclassWindow == g.SkinWindow) {
            g.SkinSubclassWindow = 0;
            g.SkinOldProc = 0;
        }
        g.SkinWindow = 0;
        // Lets FindSkinWindow search again for the next call's skin.
        if (g.PhoneSkinned) g.SkinSearchDone = 0;
    }
}

void ReadPhoneTitle() {
    ServiceGlobals& g = g_service;
    g.PhoneTitle[0] = 0;
    WCHAR text[INCOMING_TEXT_CHARS] = {};
    // The value is any program's: read at most what the buffer holds.
    if (SUCCEEDED(RegistryGetString(HKEY_CURRENT_USER, kPhoneNotificationKey, u"Default", text,
                                    INCOMING_TEXT_CHARS))) {
        // The title is the part before the first colon, or before the first space when there is no
        // colon: "Phone: Anna" and "Phone Anna" both give "Phone". Text with neither leaves the
        // title empty.
        const WCHAR* end = wcschr(text, u':');
        if (!end) end = wcschr(text, u' ');
        if (end) {
            size_t n = (size_t)(end - text);
            memcpy(g.PhoneTitle, text, n * sizeof(WCHAR));
            g.PhoneTitle[n] = 0;
        }
    }
    WriteServiceLog(u"PT (%s)", g.PhoneTitle);
    // Must follow the title, which FindCallDialog searches by.
    FindCallDialog();
}

// Tries the phone title, the same title with a space after it, then a fixed title. CallDialog is
// overwritten either way, so a miss clears an earlier handle.
bool FindCallDialog() {
    ServiceGlobals& g = g_service;
    HWND hwnd = FindDialogTitled(g.PhoneTitle);
    if (!hwnd) {
        WCHAR spaced[INCOMING_TEXT_CHARS];
        if (swprintf(spaced, INCOMING_TEXT_CHARS, u"%s ", g.PhoneTitle) > 0)
            hwnd = FindDialogTitled(spaced);
    }
    if (!hwnd) hwnd = FindDialogTitled(u"PhonEx");
    g.CallDialog = hwnd;
    return hwnd != 0;
}

void DefaultIncomingText() {
    ServiceGlobals& g = g_service;
    g.IncomingText[0] = 0;
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, kPhoneNotificationKey, u"Default",
                                 g.IncomingText, INCOMING_TEXT_CHARS)))
        g.IncomingText[0] = 0;
    // Gives the searches by exact title some text to work with when the registry has none.
    if (!g.IncomingText[0]) StringCchCopyW(g.IncomingText, INCOMING_TEXT_CHARS, u"Nothing");
}

// A value that is missing or cannot be read counts as disabled.
DWORD IsPhoneSkinEnabled() {
    DWORD enabled = 0;
    if (FAILED(
            RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"Security\\Phone\\Skin", u"Enabled", &enabled)))
        return 0;
    return enabled;
}

// Tries the remembered text as an exact title, then any dialog whose title begins with the phone
// title and a separator. For "Phone" the prefixes are "Phone -" and "Phone: ".
HWND FindIncomingWindowByText() {
    ServiceGlobals& g = g_service;
    if (g.IncomingText[0]) {
        if (HWND hwnd = FindWindowW(u"Dialog", g.IncomingText)) return Found(hwnd);
    }
    // Each prefix is built only when it fits; a prefix that does not fit is not tried.
    static const LPCWSTR kFormats[] = {u"%s -", u"%s: "};
    for (LPCWSTR format : kFormats) {
        // Both formats add two characters, and the third place is for the terminator.
        if (wcslen(g.PhoneTitle) + 3 > INCOMING_TEXT_CHARS) continue;
        swprintf(g.IncomingTitlePrefix, INCOMING_TEXT_CHARS, format, g.PhoneTitle);
        // Cleared so that a handle after the enumeration can only come from this prefix.
        g.IncomingWindow = 0;
        EnumWindows(FindByPrefix, 0);
        if (g.IncomingWindow) {
            HWND hwnd = g.IncomingWindow;
            // The full title replaces the remembered text, so the next search can succeed on the
            // exact match.
            GetWindowTextW(hwnd, g.IncomingText, INCOMING_TEXT_CHARS);
            return Found(hwnd);
        }
    }
    return 0;
}

HWND FindIncomingWindowTitle() {
    ServiceGlobals& g = g_service;
    if (g.IncomingText[0]) {
        if (HWND hwnd = FindWindowW(u"Dialog", g.IncomingText)) return Found(hwnd);
        WCHAR dotted[INCOMING_TEXT_CHARS];
        // Three dots and the terminator need four places beyond the text.
        if (wcslen(g.IncomingText) + 4 <= INCOMING_TEXT_CHARS) {
            swprintf(dotted, INCOMING_TEXT_CHARS, u"%s...", g.IncomingText);
            if (HWND hwnd = FindWindowW(u"Dialog", dotted)) {
                StringCchCopyW(g.IncomingText, INCOMING_TEXT_CHARS, dotted);
                return Found(hwnd);
            }
        }
    }
    for (LPCWSTR title : IncomingTitles)
        if (HWND hwnd = FindWindowW(u"Dialog", title)) {
            StringCchCopyW(g.IncomingText, INCOMING_TEXT_CHARS, title);
            return Found(hwnd);
        }
    return 0;
}

// Leaves g.SoftKeyBar as it was when nothing is found, so SearchSoftKeyBar can call it again and
// again.
void FindSoftKeyBar(HWND window) {
    ServiceGlobals& g = g_service;
    if (!window) return;
    BarSearch s{ProcessOf(window), 0};
    EnumWindows(FindBar, (LPARAM)&s);
    if (!s.found) return;
    g.SoftKeyBar = s.found;
    DebugLog(u"Found Incoming menu_worker %0X", s.found);
}

void FindSkinWindow() {
    ServiceGlobals& g = g_service;
    // The skin is recognised by the dialog's process, so the dialog must be known first. A skin
    // already taken over is not searched for again.
    if (g.SkinSearchDone || g.SkinOldProc || !g.IncomingWindow) return;
    SkinSearch s{ProcessOf(g.IncomingWindow), false, 0};
    EnumWindows(FindSkin, (LPARAM)&s);
    // With an empty phone title the comparison would cover zero characters and accept every title,
    // so the second pass is left out.
    if (!s.found && g.PhoneTitle[0]) {
        s.by_title = true;
        EnumWindows(FindSkin, (LPARAM)&s);
    }
    g.SkinWindow = s.found;
    DebugLog(u"found skin %0X", s.found);
    if (s.found) SubclassSkinWindow(s.found);
}

bool SubclassSkinWindow(HWND window) {
    ServiceGlobals& g = g_service;
    g.SkinSubclassWindow = window;
    SetLastError(0);
    LONG_PTR old = SetWindowLongW(window, GWL_WNDPROC, (LONG_PTR)SkinnedIncomingWndProc);
    // A zero former procedure counts as failure, because there would be nothing to pass messages
    // on to.
    if (!old) {
        DebugLog(u"Incoming Skin SC fail:%d", (int)GetLastError());
        return false;
    }
    // Storing it after the exchange is early enough: the window's messages wait until this thread
    // passes them on.
    g.SkinOldProc = old;
    DebugLog(u"Incoming Skin SC OK");
    return true;
}

LRESULT CALLBACK SkinnedIncomingWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    ServiceGlobals& g = g_service;
    // While a call comes in, erase and timer messages hide the window and never reach the phone's
    // own procedure, so it cannot draw itself back. Once g.Incoming clears, everything is passed
    // on.
    if (g.Incoming && msg == WM_ERASEBKGND) {
        ShowWindow(hwnd, SW_HIDE);
        DebugLog(u"Incoming WM_EBG (%0X) Ignored", hwnd);
        return 0;
    }
    if (g.Incoming && msg == WM_TIMER) {
        ShowWindow(hwnd, SW_HIDE);
        DebugLog(u"Incoming WM_TMR Ignored");
        // g.Incoming is tested again because ShowWindow can run this thread's window procedures
        // before it returns.
        if (g.Incoming && g.LockScreenWindow) SetForegroundWindow(g.LockScreenWindow);
        return 0;
    }
    return CallWindowProcW((WNDPROC)g.SkinOldProc, hwnd, msg, wparam, lparam);
}

bool SubclassIncomingWindow(HWND window) {
    ServiceGlobals& g = g_service;
    // A second exchange on the same window would save IncomingWndProc as its own former procedure,
    // and passing a message on would then never end.
    if (g.IncomingOldProc || !window) return false;
    g.IncomingSubclassWindow = window;
    SetLastError(0);
    LONG_PTR old = SetWindowLongW(window, GWL_WNDPROC, (LONG_PTR)IncomingWndProc);
    if (!old) {
        DebugLog(u"SC WMIncoming fail:%d", (int)GetLastError());
        return false;
    }
    g.IncomingOldProc = old;
    DebugLog(u"SC WMIncoming OK");
    return true;
}

LRESULT CALLBACK IncomingWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    ServiceGlobals& g = g_service;
    // Unlike the skin's procedure, this one hides the window and still passes the message on.
    if (msg == WM_NCACTIVATE && g.Incoming) {
        ShowWindow(hwnd, SW_HIDE);
        DebugLog(u"Hide WMIncoming");
    }
    return CallWindowProcW((WNDPROC)g.IncomingOldProc, hwnd, msg, wparam, lparam);
}

void RestoreIncomingWindow() {
    ServiceGlobals& g = g_service;
    if (!g.IncomingOldProc) return;
    // The procedure is put back only into a window that still exists and is the one it was taken
    // from.
    if (g.IncomingWindow && g.IncomingWindow == g.IncomingSubclassWindow &&
        IsWindow(g.IncomingWindow))
        SetWindowLongW(g.IncomingWindow, GWL_WNDPROC, g.IncomingOldProc);
    // Cleared even when nothing was put back, so that the next dialog can be taken over.
    g.IncomingOldProc = 0;
}

void RestoreSkinnedIncomingWindow() {
    ServiceGlobals& g = g_service;
    if (!g.SkinOldProc) return;
    if (g.SkinSubclassWindow && IsWindow(g.SkinSubclassWindow))
        SetWindowLongW(g.SkinSubclassWindow, GWL_WNDPROC, g.SkinOldProc);
    g.SkinOldProc = 0;
}

// Waits for the dialog, then for the skin if the phone has one, then for the soft key bar, and
// hides the dialog last. It blocks the calling thread for up to about nine seconds and gives up
// early when g.Incoming clears.
void HideIncomingWindow() {
    ServiceGlobals& g = g_service;
    // A handle left from an earlier call would otherwise pass for a dialog already found.
    ForgetGonePhoneWindows();
    DWORD start = GetTickCount();
    while (g.Incoming) {
        if (!g.IncomingWindow) {
            HWND hwnd = FindIncomingWindowByText();
            if (!hwnd) hwnd = FindIncomingWindowTitle();
            g.IncomingWindow = hwnd;
            if (!hwnd) {
                if (GetTickCount() - start >= kHideDeadlineMs) {
                    if (!g.SoftKeyBar) WriteServiceLog(u"Incoming no menu_worker!");
                    return;
                }
                Sleep(100);
                continue;
            }
        }
        if (g.PhoneSkinned) {
            DebugLog(u"Phone is skin");
            FindSkinWindow();
            if (g.SkinWindow && !g.SoftKeyBar) {
                // Set before the bar search, so later calls do not look for the skin again until
                // ForgetGonePhoneWindows finds it closed.
                g.SkinSearchDone = 1;
                SearchSoftKeyBar(start, 200);
                break;
            }
            if (g.SoftKeyBar) break;
            // No skin window yet: look again after a pause rather than spin.
            if (GetTickCount() - start >= kHideDeadlineMs) return;
            Sleep(100);
            continue;
        }
        if (!g.SoftKeyBar) SearchSoftKeyBar(start, 100);
        g.SkinSearchDone = 1;
        break;
    }
    // The call may have ended during the waits, and the dialog is then left as it is.
    if (!g.Incoming || !g.IncomingWindow) return;
    SetWindowPos(g.IncomingWindow, HWND_BOTTOM, -1, -1, 0, 0, SWP_HIDEWINDOW);
    DebugLog(u"hidden incoming");
}

void SoftKeyCommand(WPARAM command) {
    ServiceGlobals& g = g_service;
    HWND softkey = FindWindowW(u"MS_SOFTKEY_CE_1.0", nullptr);
    if (softkey) {
        // The command goes between the two bracket messages. SendMessageW returns only after each
        // is handled, which keeps the order.
        SendMessageW(g.SoftKeyBar, kSoftKeyBracket, 1, (LPARAM)softkey);
        SendMessageW(g.SoftKeyBar, WM_COMMAND, command, (LPARAM)softkey);
        SendMessageW(g.SoftKeyBar, kSoftKeyBracket, 0, (LPARAM)softkey);
    } else {
        SendMessageW(g.SoftKeyBar, WM_COMMAND, command, 0);
    }
}

// 0x70 and 0x71 become soft key commands, and 0x73 with a call waiting ends one call and answers
// the other. Any other key is pressed with the incoming dialog in front.
void SendPhoneKey(WPARAM key) {
    ServiceGlobals& g = g_service;
    DebugLog(u"Phone Key %0X", (DWORD)key);
    ForgetGonePhoneWindows();
    if (key == 0x70) {
        SoftKeyCommand(1);
        return;
    }
    if (key == 0x71) {
        if (g.CallWaiting) {
            SoftKeyCommand(2);
            DebugLog(u"End Call %0X", g.OfferedCall.get());
        } else if (!DropOfferedCall()) {
            SoftKeyCommand(2);
        }
        return;
    }
    // Without a known call dialog, 0x73 takes the general path below.
    if (key == 0x73 && g.CallWaiting && g.CallDialog) {
        SetForegroundWindow(g.CallDialog);
        Sleep(50);
        // Set before the key: the disconnect and the connect that follow may come at once.
        g.EndAndAnswer = 1;
        PressKey(0x73);
        Sleep(g.CallerIDKeyDelay);
        DebugLog(u"End Call & Answer - %0X", g.OfferedCall.get());
        SoftKeyCommand(1);
        return;
    }
    if (g.IncomingWindow) SetForegroundWindow(g.IncomingWindow);
    // Gives the dialog time to come to the front before the key goes out.
    Sleep(50);
    PressKey((BYTE)(key & 0xFF));
    Sleep(g.CallerIDKeyDelay);
    // The dialog was in front for the key, so the lock screen is shown again and told to take the
    // focus.
    if (g.LockScreenWindow) {
        ShowWindow(g.LockScreenWindow, SW_SHOW);
        PostMessageW(g.LockScreenWindow, WM_SETFOCUS, 1, 0);
    }
}

void EndCallerKey(WPARAM key) {
    ServiceGlobals& g = g_service;
    PostToLockScreen(WM_EndCaller, 0);
    RestoreLongSend();
    // Set before the key is pressed, so whatever the key sets off already finds it.
    g.DialCallerClosed = 1;
    PressKey((BYTE)(key & 0xFF));
    Sleep(100);
    WakeLockScreen(true, false);
}
